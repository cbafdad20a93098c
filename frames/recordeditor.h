#pragma once

#include "basedialog.h"
#include "db/datamodule.h"
#include "db/rows.h"
#include "services/combos.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class CodeCombo;
class NumberEdit;

// The add/modify editor of one record (an operator, a role, an account set,
// the logged-in operator's password, and in master data a supplier, a
// customer, a lookup value): a column of labelled fields, "确定(F5)" and
// "取消(Esc)". One class serves every kind; what differs is its descriptor
// (the fields, the checks, the save) or, for an editor with a control of its
// own (the role editor's tree of rights), a small subclass that adds it to
// bodyLayout().
//
// How a window uses it:
//
//     RecordEditor::Descriptor d;
//     d.formName = u"TF_Admin_Add"_s;               // class name = objectName
//     d.caption = u"增加操作员"_s;
//     d.groupCaption = u"操作员信息"_s;
//     d.fields = {
//         {.label = u"用户名称："_s, .objectName = u"tname"_s, .column = u"a_name"_s,
//          .maxLength = 16},
//         {.label = u"所属角色："_s, .objectName = u"comRole"_s, .kind = Field::Kind::Combo,
//          .column = u"r_name"_s, .items = [] { return Combos::codeComboItems(...); }},
//         {.label = u"抹零金额："_s, .objectName = u"tzreoje"_s, .kind = Field::Kind::Money,
//          .column = u"a_zreoje"_s, .decimals = 2},
//     };
//     d.validate = [](RecordEditor &e) -> QString {      // "" lets the save go on
//         return e.text(u"tname"_s).trimmed().isEmpty() ? u"用户名称必须填写！"_s : QString();
//     };
//     d.save = [](RecordEditor &e) { Users::addOperator(...); };  // inside the Tx
//     auto *editor = new RecordEditor(d, parent);
//
// The record list (recordlist.h) opens it in Add mode, or in Modify mode on
// a copy of its current row, and reads it again when the editor accepted.
//
// Opening (formActivate): every field is cleared (texts empty, checks off,
// money 0, combos refilled from their items with the first selected); in
// Modify mode each field with a column then takes the record's value; then
// the descriptor's prepare hook runs (select a default, disable a field).
//
// Saving (F5 or "确定(F5)"), as one command: first the descriptor's check
// (the record's core check) may refuse or ask, before anything opens; then a
// Db::Tx opens on the
// descriptor's database, validate() runs inside it so that a duplicate test
// sees what the save will see, and either its refusal text rolls the Tx
// back and is shown ("系统提示", the editor stays open with its input), or
// save() writes and the Tx commits. Then afterSave() runs (state outside the
// database: the login state, a pane) and the editor closes accepted. A
// database error rolls back, is shown by the application's handler and
// leaves the editor open. Esc or "取消(Esc)" closes without saving; Enter
// moves to the next field.
class RecordEditor : public FormDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Modify };

    struct Field
    {
        enum class Kind {
            Text,     // QLineEdit
            Filtered, // FilteredLineEdit: drops ! " % & ' , = ? @ [ ] \ ^ as typed
            Password, // masked QLineEdit
            FilteredPassword, // masked FilteredLineEdit (a new password)
            Combo,    // CodeCombo: items carrying their record's code
            Check,    // QCheckBox, its label as caption
            Money,    // MoneyEdit with `decimals` fixed
            Custom,   // the widget `make` builds
            Date,     // DateEdit; its text is "yyyy-MM-dd"
            Quantity, // QtyEdit with `decimals` fixed (-1: the login state's)
            Memo      // multi-line text of at most maxLength characters
        };
        QString label;               // "用户名称："; a check box's own text
        QString objectName;
        Kind kind = Kind::Text;
        // The record's column the field shows in Modify mode ("" none). A
        // combo selects the item whose text equals it, unless codeColumn
        // names the column of the code to select.
        QString column;
        QString codeColumn;
        int maxLength = 0;           // characters typed; 0 no limit (not Money, whose
                                     // length follows its decimals; a Quantity's
                                     // number, its point included)
        int decimals = 2;            // Money, Quantity
        std::function<QList<Combos::Item>()> items; // Combo, read at each opening
        std::function<QWidget *()> make;            // Custom
        bool readOnly = false;       // shown, never typed into
        // An auto-code field: read-only, it shows the new record's code this
        // proposes (e.g. Numbering::getNewSN) at every opening in Add mode.
        std::function<QString()> autoCode;
    };

    // What the record's core check found before the save (D33): a refusal
    // stops the save; each question is asked (Yes/No) and No stops it.
    struct Check
    {
        QString refusal;
        QStringList questions;
    };

    struct Descriptor
    {
        QString formName;            // class name and objectName ("TF_Admin_Add")
        QString caption;             // window title
        QString groupCaption;        // the box around the fields ("" none)
        QList<Field> fields;
        QString okName = QStringLiteral("btnOK");
        QString okCaption = QStringLiteral("确定(F5)");
        QString cancelName = QStringLiteral("btnCancel");
        QString cancelCaption = QStringLiteral("取消(Esc)");
        int labelWidth = 0;          // 0: as wide as the longest label
        int fieldWidth = 200;
        // The fields in this many columns of label and field pairs, filled
        // row by row (1 or 2).
        int fieldColumns = 1;
        // Tab and Enter go through the fields in this order of objectNames;
        // empty: the order of `fields`.
        QStringList tabOrder;
        // After a save the editor clears its fields, runs prepare again and
        // stays open for the next record.
        bool saveAndNext = false;
        // The database the save's Tx is opened on.
        Db::Target target = Db::Target::AccountSet;
        // The save opens its own transactions (a command that writes two
        // databases); validate and save then run without a Tx of the frame.
        bool saveOpensOwnTx = false;

        // After the fields are cleared and loaded, at every opening.
        std::function<void(RecordEditor &)> prepare;
        // Before the save's Tx: the record's core check, whose refusal is
        // shown and whose questions are asked; nothing is written unless
        // every answer is Yes.
        std::function<Check(RecordEditor &)> check;
        // Inside the Tx, the re-check: "" to go on, else the refusal shown.
        std::function<QString(RecordEditor &)> validate;
        // Writes the record; runs inside the Tx.
        std::function<void(RecordEditor &)> save;
        // After the commit, before the editor closes.
        std::function<void(RecordEditor &)> afterSave;
    };

    explicit RecordEditor(Descriptor descriptor, QWidget *parent = nullptr);
    ~RecordEditor() override;

    const Descriptor &descriptor() const { return m_descriptor; }

    // Set by the opener before the editor opens.
    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Modify mode: a copy of the row being modified (one row; empty in Add).
    void setRecord(const Db::Rows &record) { m_record = record; }
    bool hasRecord() const { return !m_record.isEmpty(); }
    // The row; throws DbError (Usage) when there is none.
    Db::Row record() const;

    // The key of the record saved last (set by the save hook), so that the
    // list can make it its current row.
    void setSavedKey(const QVariant &key) { m_savedKey = key; }
    QVariant savedKey() const { return m_savedKey; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    // Password fields forget what was typed once the editor closes.
    void formClose() override;

    // The save command (F5, "确定(F5)"): true when the record was saved.
    // With saveAndNext the editor then stays open, cleared.
    bool saveValue();

    // ---- Fields by objectName ------------------------------------------
    // Throw std::invalid_argument for a name the editor has no field for.
    QWidget *field(const QString &objectName) const;
    template<class T>
    T *fieldAs(const QString &objectName) const
    {
        return qobject_cast<T *>(field(objectName));
    }
    // Text and Password fields' text, a combo's shown text, a money
    // field's number as text.
    QString text(const QString &objectName) const;
    void setText(const QString &objectName, const QString &text);
    // A combo's current code ("" none).
    QString code(const QString &objectName) const;
    bool selectCode(const QString &objectName, const QString &code);
    bool checked(const QString &objectName) const;
    void setChecked(const QString &objectName, bool on);
    double money(const QString &objectName) const;
    void setMoney(const QString &objectName, double value);
    // A Quantity field's number (money() reads it too).
    double quantity(const QString &objectName) const { return money(objectName); }

    // The column under the fields' box, for the controls of a subclass.
    QVBoxLayout *bodyLayout() const { return m_body; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    // Clears every field and, in Modify mode, loads it from the record.
    virtual void loadFields();
    // Loads the fields, runs prepare and focuses the first field.
    void startRecord();

private:
    struct Slot
    {
        Field field;
        QWidget *widget = nullptr;
    };
    const Slot &slot(const QString &objectName) const;
    void build();
    void clearField(const Slot &slot);
    void loadField(const Slot &slot, const Db::Row &row);

    Descriptor m_descriptor;
    QList<Slot> m_slots;
    Mode m_mode = Mode::Add;
    Db::Rows m_record;
    QVariant m_savedKey;
    QVBoxLayout *m_body = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
