#include "edits.h"

#include "clock.h"
#include "combos.h"
#include "db/numbers.h"
#include "services/session.h"
#include "services/text.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString dateFormat = u"yyyy-MM-dd"_s;
const QString dateTimeFormat = u"yyyy-MM-dd HH:mm:ss"_s;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// What a display text carries besides the number.
bool isNumberDecoration(QChar c)
{
    return c == u',' || c == u'￥' || c == u'¥' || c.isSpace();
}

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Focus that moves into a popup of the control itself (its calendar, its
// context menu) or into another window (a message box a change handler
// shows) has not left the control.
bool leavesControl(const QFocusEvent *event)
{
    return event->reason() != Qt::PopupFocusReason
        && event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

// ---- NumberValidator ----------------------------------------------------------------

NumberValidator::NumberValidator(QObject *parent)
    : QValidator(parent)
{
}

void NumberValidator::setDecimals(int decimals)
{
    m_decimals = std::max(0, decimals);
}

void NumberValidator::setMaxLength(int maxLength)
{
    m_maxLength = maxLength;
}

void NumberValidator::setRefuseMinus(bool refuse)
{
    m_refuseMinus = refuse;
}

QValidator::State NumberValidator::validate(QString &input, int &pos) const
{
    QString number;
    int numberPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (isNumberDecoration(input.at(i))) {
            if (i < pos)
                --numberPos;
            continue;
        }
        number.append(input.at(i));
    }
    if (number.size() > m_maxLength)
        return Invalid;

    qsizetype i = 0;
    if (i < number.size() && number.at(i) == u'-') {
        if (m_refuseMinus)
            return Invalid;
        ++i;
    }
    bool point = false;
    int decimals = 0;
    for (; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (isAsciiDigit(c)) {
            if (point)
                ++decimals;
        } else if (c == u'.' && !point && m_decimals > 0) {
            point = true;
        } else {
            return Invalid;
        }
    }
    if (decimals > m_decimals)
        return Invalid;

    input = number;
    pos = numberPos;
    return Acceptable;
}

// ---- NumberEdit -----------------------------------------------------------------------

NumberEdit::NumberEdit(Kind kind, QWidget *parent)
    : QLineEdit(parent)
    , m_kind(kind)
    , m_validator(new NumberValidator(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this] { emit changed(value()); });
    applyFormat();
}

void NumberEdit::setDecimals(int decimals)
{
    m_fixedDecimals = decimals;
    applyFormat();
}

void NumberEdit::useSessionDecimals()
{
    m_fixedDecimals.reset();
    applyFormat();
}

int NumberEdit::decimals() const
{
    if (m_fixedDecimals)
        return *m_fixedDecimals;
    return m_kind == Kind::Money ? Text::moneyEditFormat().decimals
                                 : Text::qtyEditFormat().decimals;
}

int NumberEdit::maxNumberLength() const
{
    // The limit is on the number typed; the display text with its sign and
    // separators may be longer, so QLineEdit's own maximum stays unset.
    if (m_maxNumberLength > 0)
        return m_maxNumberLength;
    return Text::editFormat(decimals()).maxLength;
}

void NumberEdit::setKind(Kind kind)
{
    m_kind = kind;
    applyFormat();
}

void NumberEdit::setMaxNumberLength(int length)
{
    m_maxNumberLength = length;
    applyFormat();
}

void NumberEdit::setRefuseMinus(bool refuse)
{
    m_refuseMinus = refuse;
    applyFormat();
}

double NumberEdit::value() const
{
    if (m_editing && text() != m_textAtFocus)
        return parse(text());
    return m_value;
}

void NumberEdit::setValue(double value)
{
    m_value = value;
    if (m_editing) {
        // A number the user has not begun to replace stays selected, so that
        // a window that fills the field after giving it the focus does not
        // leave what is typed next appended to its number.
        const bool whole = wholeSelected();
        m_textAtFocus = editText();
        setText(m_textAtFocus);
        if (whole)
            selectAll();
    } else {
        setText(formatValue(m_value));
    }
}

void NumberEdit::applyFormat()
{
    m_validator->setDecimals(decimals());
    m_validator->setMaxLength(maxNumberLength());
    m_validator->setRefuseMinus(m_refuseMinus);
    if (!m_editing)
        setText(formatValue(m_value));
}

QString NumberEdit::formatValue(double value) const
{
    if (m_kind == Kind::Money)
        return Text::formatMoney(value, decimals(),
                                 Session::isTrue(Session::state().paramHideCurrencySign));
    return Text::formatQty(value, decimals());
}

void NumberEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Back from a popup of its own (the context menu) the edit is still
    // being edited and keeps the user's caret or selection. Any other way
    // in starts the editing, a popup that closes on a choice included.
    const bool returning = reason == Qt::PopupFocusReason && m_editing;
    beginEditing();
    QLineEdit::focusInEvent(event);
    // The press that gave the focus comes next and places the caret, which
    // clears any selection made now; its release selects instead.
    m_selectOnRelease = reason == Qt::MouseFocusReason;
    // The press finds the character under the pointer through the layout
    // of the last painting, which showed the formatted text: painted now,
    // the plain number is where the user points, so a drag starts there.
    if (m_selectOnRelease && m_editing)
        repaint();
    // Every other way in takes the whole number, so that what is typed
    // replaces it: Tab, Enter moving on, a window opening or coming back
    // with the focus here (after a message box), a shortcut, the program.
    if (!m_selectOnRelease && !returning && m_editing)
        selectAll();
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectOnRelease = false;
    // The base class raises editingFinished, whose handlers still read the
    // typed number through value().
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        endEditing();
}

void NumberEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    const bool entering = m_selectOnRelease && event->button() == Qt::LeftButton;
    m_selectOnRelease = false;
    // A click that entered the edit takes the whole number, as Tab does, so
    // that typing replaces it; a drag that selected part of it keeps that.
    if (entering && !hasSelectedText())
        selectAll();
}

void NumberEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() != QEvent::ReadOnlyChange)
        return;
    if (isReadOnly())
        endEditing();
    else if (hasFocus())
        beginEditing();
}

void NumberEdit::beginEditing()
{
    if (isReadOnly() || m_editing)
        return;
    m_editing = true;
    m_textAtFocus = editText();
    setText(m_textAtFocus);
    setValidator(m_validator);
}

void NumberEdit::endEditing()
{
    if (!m_editing)
        return;
    // An untouched text keeps the value as it was set, decimals beyond the
    // edit's included.
    if (text() != m_textAtFocus)
        m_value = parse(text());
    m_editing = false;
    setValidator(nullptr);
    setText(formatValue(m_value));
}

bool NumberEdit::wholeSelected() const
{
    return hasSelectedText() && selectionStart() == 0 && selectedText().size() == text().size();
}

QString NumberEdit::editText() const
{
    return Db::numberText(Db::round(m_value, std::max(0, decimals())));
}

double NumberEdit::parse(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0; // "", "-" and "." while typing
}

// ---- DateEdit --------------------------------------------------------------------------

DateEdit::DateEdit(QWidget *parent)
    : QDateTimeEdit(parent)
    , m_calendar(new QCalendarWidget)
{
    setCalendarPopup(true);
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(true);
    // The calendar lives in the edit's popup from here on; its show and
    // hide events tell when the popup opens and closes.
    setCalendarWidget(m_calendar);
    m_calendar->installEventFilter(this);
    setDisplayFormat(dateFormat);
    setDateTime(QDateTime(Clock::today(), QTime(0, 0)));
    m_committed = current();
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &DateEdit::adoptValueSetByCode);
}

void DateEdit::setWithTime(bool withTime)
{
    m_withTime = withTime;
    setDisplayFormat(withTime ? dateTimeFormat : dateFormat);
    m_committed = current();
}

QString DateEdit::dateText() const
{
    return Clock::dateText(date());
}

QString DateEdit::valueText() const
{
    return m_withTime ? Clock::dateTimeText(dateTime()) : dateText();
}

void DateEdit::setValue(const QDate &date)
{
    setDate(date);
    m_committed = current();
}

void DateEdit::setValue(const QDateTime &dateTime)
{
    setDateTime(dateTime);
    m_committed = current();
}

bool DateEdit::setValueText(const QString &text)
{
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t.left(dateFormat.size()), dateFormat);
    if (!date.isValid())
        return false;
    if (t.size() == dateFormat.size()) {
        setValue(date);
        return true;
    }
    const QDateTime dateTime = QDateTime::fromString(t, dateTimeFormat);
    if (!dateTime.isValid())
        return false;
    setValue(dateTime);
    return true;
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    // The base class takes the typed text and passes Enter on to the form.
    QDateTimeEdit::keyPressEvent(event);
    if (isEnter(event))
        commit();
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QDateTimeEdit::focusOutEvent(event);
    if (!leavesControl(event))
        return;
    commit();
    emit left();
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_calendar) {
        if (event->type() == QEvent::Show) {
            m_calendarOpen = true;
        } else if (event->type() == QEvent::Hide && m_calendarOpen) {
            // The popup has finished its own hiding by now: a popup closed
            // without a choice has put the date back already.
            m_calendarOpen = false;
            commit();
            emit closedUp();
        }
    }
    return QDateTimeEdit::eventFilter(watched, event);
}

void DateEdit::commit()
{
    const QDateTime now = current();
    if (now == m_committed)
        return;
    m_committed = now;
    emit changed();
}

void DateEdit::adoptValueSetByCode()
{
    // Neither typing nor the calendar: the date was set by code.
    if (!hasFocus() && !m_calendarOpen)
        m_committed = current();
}

QDateTime DateEdit::current() const
{
    if (m_withTime)
        return dateTime();
    return QDateTime(date(), QTime(0, 0));
}

// ---- FilteredLineEdit ----------------------------------------------------------------

// Drops the characters from the text the user inserts, not from the rest:
// text set by code may hold them and keeps them. Active only while the
// line edit handles a user's input event; `before` is the text before it.
class FilteredLineEdit::InsertionFilter : public QValidator
{
public:
    using QValidator::QValidator;

    bool active = false;
    mutable QString before;

    State validate(QString &input, int &pos) const override
    {
        if (!active)
            return Acceptable;
        // The inserted part is what lies between the common head and the
        // common tail of the text before and after.
        const qsizetype shorter = std::min(before.size(), input.size());
        qsizetype head = 0;
        while (head < shorter && before.at(head) == input.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head
               && before.at(before.size() - 1 - tail) == input.at(input.size() - 1 - tail))
            ++tail;
        const qsizetype end = input.size() - tail;

        QString kept;
        int keptPos = pos;
        for (qsizetype i = head; i < end; ++i) {
            if (FilteredLineEdit::isDropped(input.at(i))) {
                if (i < pos)
                    --keptPos;
            } else {
                kept.append(input.at(i));
            }
        }
        if (kept.size() != end - head) {
            input = input.left(head) + kept + input.mid(end);
            pos = keptPos;
        }
        before = input;
        return Acceptable;
    }
};

FilteredLineEdit::FilteredLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_filter(new InsertionFilter(this))
{
    setValidator(m_filter);
}

void FilteredLineEdit::setFilterEnabled(bool enabled)
{
    m_filterEnabled = enabled;
}

bool FilteredLineEdit::isDropped(QChar c)
{
    static const QString dropped = u"!\"%&',=?@[]\\^"_s;
    return dropped.contains(c);
}

QString FilteredLineEdit::withoutDropped(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isDropped(c))
            kept.append(c);
    }
    return kept;
}

void FilteredLineEdit::pasteFiltered()
{
    if (isReadOnly())
        return;
    // Filtered before inserting, so the maximum length counts what stays.
    QString clip = QGuiApplication::clipboard()->text();
    if (m_filterEnabled)
        clip = withoutDropped(clip);
    if (!clip.isEmpty() || hasSelectedText())
        insert(clip);
}

bool FilteredLineEdit::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease: { // the middle button pastes the X11 selection
        const bool wasActive = m_filter->active;
        const QString wasBefore = m_filter->before;
        m_filter->active = m_filterEnabled;
        m_filter->before = text();
        const bool result = QLineEdit::event(event);
        m_filter->active = wasActive;
        m_filter->before = wasBefore;
        return result;
    }
    default:
        return QLineEdit::event(event);
    }
}

void FilteredLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteFiltered();
        event->accept();
        return;
    }
    // A dropped character typed is swallowed before it reaches the text,
    // so the form hears of no change at all.
    const QString typed = event->text();
    if (m_filterEnabled && !typed.isEmpty()
        && std::all_of(typed.cbegin(), typed.cend(), &FilteredLineEdit::isDropped)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FilteredLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // The paste item is the one action wired to QLineEdit::paste (by name
    // in Qt 6.4, which the second form covers should that change).
    for (QAction *action : menu->actions()) {
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste()))
            || disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
            connect(action, &QAction::triggered, this, &FilteredLineEdit::pasteFiltered);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- SearchBox ----------------------------------------------------------------------------

SearchBox::SearchBox(QWidget *parent)
    : FilteredLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (searchesWhileTyping())
            emit search(searchText());
    });
}

bool SearchBox::searchesWhileTyping() const
{
    return m_trigger == Trigger::EveryChange
        || !Session::isTrue(Session::state().paramSearchOnEnter);
}

QString SearchBox::searchText() const
{
    // Latin letters only: the filters compare without case anyway, and a
    // full upper-casing would turn "ß" into "SS", which no longer matches.
    QString t = text().trimmed();
    for (QChar &c : t) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return t;
}

void SearchBox::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event))
        emit search(searchText());
    FilteredLineEdit::keyPressEvent(event);
}

// ---- FixedListCombo, CodeCombo -------------------------------------------------------

FixedListCombo::FixedListCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
}

void FixedListCombo::setItems(const QStringList &texts, const QStringList &values)
{
    const QSignalBlocker blocker(this);
    clear();
    for (qsizetype i = 0; i < texts.size(); ++i)
        addItem(texts.at(i), i < values.size() ? values.at(i) : QString::number(i));
    setCurrentIndex(-1);
}

QString FixedListCombo::value() const
{
    if (currentIndex() < 0)
        return {};
    return itemData(currentIndex()).toString();
}

bool FixedListCombo::setValue(const QString &value)
{
    const int index = findData(value);
    setCurrentIndex(index);
    return index >= 0;
}

void FixedListCombo::selectText(const QString &text, int fallback)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index >= 0 ? index : (fallback < count() ? fallback : -1));
}

CodeCombo::CodeCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
}

void CodeCombo::setItems(const QList<Combos::Item> &items)
{
    Combos::fillItems(this, items);
}

QString CodeCombo::code() const
{
    if (currentIndex() < 0)
        return {};
    return Combos::getComboCode(this, currentIndex());
}

bool CodeCombo::selectCode(const QString &code)
{
    for (int i = 0; i < count(); ++i) {
        if (Combos::getComboCode(this, i) == code) {
            setCurrentIndex(i);
            return true;
        }
    }
    setCurrentIndex(-1);
    return false;
}
