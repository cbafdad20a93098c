#pragma once

#include "services/combos.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QValidator>
#include <optional>

class QCalendarWidget;

// The edit controls the forms are built from: money and quantity edits,
// the date edit, the line edit that drops the characters typed text must
// not carry, the goods search box, and the two kinds of drop-down list.
// Values set by code never raise the signals a user's change raises, so a
// form's change handler runs only for what the user did.

// ---- Money and quantity edits ----------------------------------------------

// A number typed with at most `decimals` places, at most `maxLength`
// characters in all, and a leading "-" unless refused. Also accepts what
// a pasted display text holds besides the number: group separators, the
// currency sign and blanks are taken out.
class NumberValidator : public QValidator
{
public:
    explicit NumberValidator(QObject *parent = nullptr);

    void setDecimals(int decimals);
    void setMaxLength(int maxLength);
    void setRefuseMinus(bool refuse);

    State validate(QString &input, int &pos) const override;

private:
    int m_decimals = 2;
    int m_maxLength = 15;
    bool m_refuseMinus = false;
};

// A money or quantity edit. While it has the focus it shows the plain
// number for typing; otherwise the display format of its kind (money with
// the currency sign unless the login state hides it, quantities as
// "#0.00;-#.00"). The decimals come from the login state unless given;
// the maximum length is always decimals + 13. However it gains the focus it
// selects the whole number, so that what is typed replaces it: by Tab,
// Shift+Tab or Enter, by a shortcut, by the program, by a window opening or
// coming back with the focus in it, by a click (on its release, so that a
// drag keeps the part it covers). A click while it has the focus places the
// caret, and the closing of its own context menu keeps the caret or
// selection. setValue() keeps a whole selection.
class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum class Kind { Money, Quantity };

    explicit NumberEdit(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // Shows and reads the value as the other kind (a total box that holds
    // quantities).
    void setKind(Kind kind);

    // Fixed decimals instead of the login state's.
    void setDecimals(int decimals);
    // Back to the login state's decimals (the default).
    void useSessionDecimals();
    int decimals() const;
    int maxNumberLength() const;
    // At most this many characters typed (a count of up to three digits)
    // instead of decimals + 13; 0 goes back to that.
    void setMaxNumberLength(int length);

    // Refuses "-" as typed or pasted (quantities that cannot be negative).
    void setRefuseMinus(bool refuse);
    bool refusesMinus() const { return m_refuseMinus; }

    // While the user types, the number typed ("", "-" and "." read 0);
    // otherwise the value last set or typed.
    double value() const;
    // Sets the value without raising changed().
    void setValue(double value);

    // Shows the value again in the current format: a form's opening routine
    // calls it after the login state's decimals or currency sign changed.
    void applyFormat();

    // A value as this edit shows it without the focus.
    QString formatValue(double value) const;

signals:
    // The user changed the number (every keystroke, paste or cut).
    void changed(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void beginEditing();
    void endEditing();
    bool wholeSelected() const;
    QString editText() const;
    static double parse(const QString &text);

    Kind m_kind;
    std::optional<int> m_fixedDecimals;
    int m_maxNumberLength = 0;
    bool m_refuseMinus = false;
    double m_value = 0;
    bool m_editing = false;
    QString m_textAtFocus;
    bool m_selectOnRelease = false; // entered by a mouse press not yet released
    NumberValidator *m_validator;
};

class MoneyEdit : public NumberEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr) : NumberEdit(Kind::Money, parent) {}
};

class QtyEdit : public NumberEdit
{
    Q_OBJECT
public:
    explicit QtyEdit(QWidget *parent = nullptr) : NumberEdit(Kind::Quantity, parent) {}
};

// ---- Date edit ---------------------------------------------------------------

// A date ("yyyy-MM-dd"), or a date and time ("yyyy-MM-dd HH:mm:ss"), typed
// or chosen from a calendar that drops down.
//
// changed() is raised once for each date the user commits: by Enter or by
// leaving the edit after typing, or by closing the calendar on a new date.
// Typing and browsing the calendar raise nothing on the way. A value set by
// code (setValue, setValueText, or QDateTimeEdit's setters while the user
// is not in the edit) raises nothing and becomes the value later changes
// are measured from. closedUp() follows every closing of the calendar,
// after changed(); left() follows a focus loss to another control, after
// changed().
class DateEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    // A date edit showing Clock::today().
    explicit DateEdit(QWidget *parent = nullptr);

    // Shows and edits the time as well.
    void setWithTime(bool withTime);
    bool withTime() const { return m_withTime; }

    // The date as "yyyy-MM-dd" (Clock::dateText).
    QString dateText() const;
    // dateText(), or "yyyy-MM-dd HH:mm:ss" with the time.
    QString valueText() const;

    // Set without raising changed(). A date alone keeps the time shown.
    void setValue(const QDate &date);
    void setValue(const QDateTime &dateTime);
    // "yyyy-MM-dd", optionally followed by " HH:mm:ss" (a stored date);
    // false, and nothing changes, for a text that holds no valid date.
    bool setValueText(const QString &text);

    QCalendarWidget *calendar() const { return m_calendar; }
    bool isCalendarOpen() const { return m_calendarOpen; }

signals:
    void changed();
    void closedUp();
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commit();
    void adoptValueSetByCode();
    QDateTime current() const;

    QCalendarWidget *m_calendar;
    QDateTime m_committed;
    bool m_withTime = false;
    bool m_calendarOpen = false;
};

// ---- Filtered line edit and search box --------------------------------------

// A line edit that drops ! " % & ' , = ? @ [ ] \ ^ from what the user types,
// pastes or drops in, so that pasting "a'b" gives "ab". Text set by code is
// kept as it stands.
class FilteredLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit FilteredLineEdit(QWidget *parent = nullptr);

    // Lets every character through (a box that drops nothing).
    void setFilterEnabled(bool enabled);
    bool filterEnabled() const { return m_filterEnabled; }

    static bool isDropped(QChar c);
    static QString withoutDropped(const QString &text);

    // Inserts the clipboard's text without the dropped characters, the
    // way Ctrl+V and the context menu paste.
    void pasteFiltered();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class InsertionFilter;
    InsertionFilter *m_filter;
    bool m_filterEnabled = true;
};

// The goods search box: raises search() with its text trimmed and
// upper-cased at every change, or only on Enter when the login state's
// paramSearchOnEnter (cs_hcj) is on. Enter always searches. The characters
// of FilteredLineEdit are dropped unless the filter is switched off.
class SearchBox : public FilteredLineEdit
{
    Q_OBJECT
public:
    enum class Trigger {
        Parameter,  // per change, or on Enter when paramSearchOnEnter is on
        EveryChange // per change whatever the parameter (gift and kit pickers)
    };

    explicit SearchBox(QWidget *parent = nullptr);

    void setTrigger(Trigger trigger) { m_trigger = trigger; }
    Trigger trigger() const { return m_trigger; }
    // True when a change of the text searches now (the parameter read now).
    bool searchesWhileTyping() const;

    QString searchText() const;

signals:
    void search(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Trigger m_trigger = Trigger::Parameter;
};

// ---- Drop-down lists ----------------------------------------------------------

// A drop-down list whose items are chosen, never typed. Each item has a
// value: the one given for it, or its index ("0", "1", ...), which is what
// forms store for the settlement mode and the parameter choices. Setting
// the current item by code raises QComboBox's usual signals; `activated`
// is the user's choice alone.
class FixedListCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit FixedListCombo(QWidget *parent = nullptr);

    // Replaces the items, none selected, without signals.
    void setItems(const QStringList &texts, const QStringList &values = {});

    // The current item's value; "" with none selected.
    QString value() const;
    // Selects the item with that value; none, and false, when no item has it.
    bool setValue(const QString &value);
    // Selects the item showing `text`, else the item at `fallback` (-1: none).
    void selectText(const QString &text, int fallback = -1);
};

// A drop-down list of records whose items carry their record's code (see
// services/combos.h and ui/combos.h).
class CodeCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit CodeCombo(QWidget *parent = nullptr);

    // Replaces the items, none selected, without signals.
    void setItems(const QList<Combos::Item> &items);

    // The current item's code; "" with none selected or an item without one.
    QString code() const;
    // Selects the first item carrying `code`; none, and false, when no item does.
    bool selectCode(const QString &code);
};
