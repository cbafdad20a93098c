/*
 * A dialog that builds a form from a descriptor's field list, fills it from a record or from
 * defaults, and saves it through the descriptor's callbacks. The constructor builds every widget
 * once, and m_slots pairs each field with its widget in declaration order. Each activation runs
 * startRecord: loadFields clears all fields, loads the record in Modify mode, then the prepare
 * hook runs and focus goes to the first usable field. OK or F5 runs saveValue: the check hook,
 * then validate and save inside a transaction on the target connection unless the save opens its
 * own, then afterSave, then either a fresh Add record or accept. Fields are reached by object name
 * through slot(), which throws for an unknown name.
 */
#include "recordeditor.h"

#include "combos.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/tx.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "clock.h"
#include "services/session.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The Catalogue target uses the catalogue connection. Every other target uses the account-set
// connection.
Db::Connection &connectionOf(Db::Target target)
{
    return target == Db::Target::Catalogue ? Db::catalogue() : Db::accountSet();
}

} // namespace

// build() runs inside the constructor, so a Custom field without make throws from construction.
RecordEditor::RecordEditor(Descriptor descriptor, QWidget *parent)
    : FormDialog(parent)
    , m_descriptor(std::move(descriptor))
{
    setObjectName(m_descriptor.formName);
    setWindowTitle(m_descriptor.caption);
    setEnterMovesFocus(true);
    build();
}

RecordEditor::~RecordEditor() = default;

void RecordEditor::build()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // A labelWidth of 0 means the width is measured. It becomes the widest non-check label's
    // advance plus 4 px, because check boxes carry their own text.
    int labelWidth = m_descriptor.labelWidth;
    if (labelWidth == 0) {
        const QFontMetrics metrics(font());
        for (const Field &f : m_descriptor.fields)
            if (f.kind != Field::Kind::Check)
                labelWidth = std::max(labelWidth, metrics.horizontalAdvance(f.label) + 4);
    }

    // Field index goes across columns before rows. With fieldColumns 2, field 3 lands in row 1,
    // label column 2 and widget column 3. A fieldColumns below 1 counts as 1.
    const int pairs = std::max(1, m_descriptor.fieldColumns);
    int index = 0;
    for (const Field &f : m_descriptor.fields) {
        const int row = index / pairs;
        const int col = (index % pairs) * 2;
        QWidget *widget = nullptr;
        switch (f.kind) {
        case Field::Kind::Text:
            widget = new QLineEdit;
            break;
        case Field::Kind::Filtered:
            widget = new FilteredLineEdit;
            break;
        case Field::Kind::Password:
        case Field::Kind::FilteredPassword: {
            auto *edit = f.kind == Field::Kind::Password ? new QLineEdit : new FilteredLineEdit;
            edit->setEchoMode(QLineEdit::Password);
            widget = edit;
            break;
        }
        case Field::Kind::Combo: {
            // The combo starts empty. clearField fills it from the field's items callback on every
            // start.
            auto *combo = new CodeCombo;
            combo->setEditable(false);
            widget = combo;
            break;
        }
        case Field::Kind::Check:
            widget = new QCheckBox(f.label);
            break;
        case Field::Kind::Money: {
            auto *edit = new MoneyEdit;
            edit->setDecimals(f.decimals);
            widget = edit;
            break;
        }
        case Field::Kind::Custom:
            if (!f.make)
                throw std::invalid_argument("RecordEditor: a custom field without make");
            widget = f.make();
            break;
        case Field::Kind::Date:
            widget = new DateEdit;
            break;
        case Field::Kind::Quantity: {
            auto *edit = new QtyEdit;
            // Quantity decimals are set only when they are 0 or more. The length limit goes to the
            // digit count, not to the text length.
            if (f.decimals >= 0)
                edit->setDecimals(f.decimals);
            if (f.maxLength > 0)
                edit->setMaxNumberLength(f.maxLength);
            widget = edit;
            break;
        }
        case Field::Kind::Memo: {
            auto *memo = new QPlainTextEdit;
            memo->setTabChangesFocus(true);
            memo->setFixedHeight(60);
            // The memo has no built-in length limit, so each change that goes past the limit is
            // cut back. The blocker stops the cut from retriggering this slot. With a limit of 5,
            // pasting "abcdefg" leaves "abcde".
            if (f.maxLength > 0) {
                const int limit = f.maxLength;
                connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
                    const QString text = memo->toPlainText();
                    if (text.size() > limit) {
                        const QSignalBlocker block(memo);
                        memo->setPlainText(text.left(limit));
                        memo->moveCursor(QTextCursor::End);
                    }
                });
            }
            widget = memo;
            break;
        }
        }
        widget->setObjectName(f.objectName);
        // autoCode fields are locked like readOnly ones. Edit-type widgets become read-only, and
        // anything else is disabled, which also keeps it out of the focus choice in startRecord.
        if (f.readOnly || f.autoCode) {
            if (auto *edit = qobject_cast<QLineEdit *>(widget))
                edit->setReadOnly(true);
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
                memo->setReadOnly(true);
            else if (auto *date = qobject_cast<QDateTimeEdit *>(widget))
                date->setReadOnly(true);
            else
                widget->setEnabled(false);
        }
        // Money and Quantity fields are excluded because Quantity takes maxLength as a digit limit
        // and Money ignores it.
        if (auto *edit = qobject_cast<QLineEdit *>(widget);
            edit && f.maxLength > 0 && f.kind != Field::Kind::Money && f.kind != Field::Kind::Quantity)
            edit->setMaxLength(f.maxLength);
        if (f.kind != Field::Kind::Check && f.kind != Field::Kind::Custom)
            widget->setMinimumWidth(m_descriptor.fieldWidth);

        // A check box sits in the widget column with no separate label, since its text is its own
        // label.
        if (f.kind == Field::Kind::Check) {
            grid->addWidget(widget, row, col + 1);
        } else {
            auto *label = new QLabel(f.label);
            label->setMinimumWidth(labelWidth);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setBuddy(widget);
            grid->addWidget(label, row, col);
            grid->addWidget(widget, row, col + 1);
        }
        m_slots.append({f, widget});
        ++index;
    }
    // Only the widget columns stretch, so the labels keep their width when the dialog grows.
    for (int p = 0; p < pairs; ++p)
        grid->setColumnStretch(p * 2 + 1, 1);

    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    if (!m_descriptor.groupCaption.isEmpty()) {
        auto *box = new QGroupBox(m_descriptor.groupCaption);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(14, 16, 14, 12);
        inner->addLayout(grid);
        m_body->addWidget(box);
    } else if (!m_descriptor.fields.isEmpty()) {
        m_body->addLayout(grid);
    }

    m_ok = new QPushButton(m_descriptor.okCaption);
    m_ok->setObjectName(m_descriptor.okName);
    m_cancel = new QPushButton(m_descriptor.cancelCaption);
    m_cancel->setObjectName(m_descriptor.cancelName);
    // Qt::TabFocus lets the buttons take focus by Tab but not by a click, so clicking OK leaves
    // focus in the field.
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setMinimumWidth(90);
        b->setFocusPolicy(Qt::TabFocus);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(12);
    layout->addLayout(m_body, 1);
    layout->addLayout(buttons);

    // saveValue's result is ignored here. On a refusal the dialog stays open.
    connect(m_ok, &QPushButton::clicked, this, [this] { saveValue(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });

    // Tab, and Enter, go through the fields in the given order.
    QList<QWidget *> order;
    // Names in tabOrder go through slot(), which throws for an unknown name. Each consecutive pair
    // is chained, so the order starts at the first name.
    if (m_descriptor.tabOrder.isEmpty()) {
        for (const Slot &s : std::as_const(m_slots))
            order << s.widget;
    } else {
        for (const QString &name : std::as_const(m_descriptor.tabOrder))
            order << slot(name).widget;
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

Db::Row RecordEditor::record() const
{
    // Throws a Usage error when there is no record. Otherwise only the first row counts.
    if (m_record.isEmpty())
        throw DbError(DbError::Kind::Usage, u"RecordEditor"_s,
                      u"the editor has no record to modify"_s);
    return m_record.at(0);
}

const RecordEditor::Slot &RecordEditor::slot(const QString &objectName) const
{
    // A linear search in declaration order where the first matching objectName wins. An unknown
    // name throws invalid_argument.
    for (const Slot &s : m_slots)
        if (s.field.objectName == objectName)
            return s;
    throw std::invalid_argument("RecordEditor: no field " + objectName.toStdString());
}

QWidget *RecordEditor::field(const QString &objectName) const
{
    return slot(objectName).widget;
}

void RecordEditor::clearField(const Slot &s)
{
    // Resets each kind to its default: empty text, unchecked, 0, today, or a refilled combo with
    // its first item selected. Custom fields are left untouched.
    switch (s.field.kind) {
    case Field::Kind::Text:
    case Field::Kind::Filtered:
    case Field::Kind::Password:
    case Field::Kind::FilteredPassword:
        static_cast<QLineEdit *>(s.widget)->clear();
        break;
    case Field::Kind::Combo: {
        auto *combo = static_cast<CodeCombo *>(s.widget);
        combo->setItems(s.field.items ? s.field.items() : QList<Combos::Item>{});
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        break;
    }
    case Field::Kind::Check:
        static_cast<QCheckBox *>(s.widget)->setChecked(false);
        break;
    case Field::Kind::Money:
    case Field::Kind::Quantity:
        static_cast<NumberEdit *>(s.widget)->setValue(0);
        break;
    case Field::Kind::Date:
        static_cast<DateEdit *>(s.widget)->setValue(Clock::today());
        break;
    case Field::Kind::Memo:
        static_cast<QPlainTextEdit *>(s.widget)->clear();
        break;
    case Field::Kind::Custom:
        break;
    }
    // In Add mode an autoCode field gets a fresh code. This works only when the widget is a line
    // edit.
    if (s.field.autoCode && m_mode == Mode::Add)
        if (auto *edit = qobject_cast<QLineEdit *>(s.widget))
            edit->setText(s.field.autoCode());
}

void RecordEditor::loadField(const Slot &s, const Db::Row &row)
{
    const Field &f = s.field;
    // Fields with neither a column nor a codeColumn are not loaded, so they keep the defaults from
    // clearField.
    if (f.column.isEmpty() && f.codeColumn.isEmpty())
        return;
    switch (f.kind) {
    case Field::Kind::Text:
    case Field::Kind::Filtered:
    case Field::Kind::Password:
    case Field::Kind::FilteredPassword:
        static_cast<QLineEdit *>(s.widget)->setText(row.text(f.column));
        break;
    case Field::Kind::Combo: {
        auto *combo = static_cast<CodeCombo *>(s.widget);
        // A codeColumn selects by code. Otherwise the text is matched against the items, and a
        // missing text leaves the combo with no selection (index -1).
        if (!f.codeColumn.isEmpty())
            combo->selectCode(row.text(f.codeColumn));
        else
            combo->setCurrentIndex(combo->findText(row.text(f.column)));
        break;
    }
    case Field::Kind::Check:
        static_cast<QCheckBox *>(s.widget)->setChecked(Session::isTrue(row.text(f.column)));
        break;
    case Field::Kind::Money:
    case Field::Kind::Quantity:
        static_cast<NumberEdit *>(s.widget)->setValue(row.number(f.column));
        break;
    case Field::Kind::Date:
        static_cast<DateEdit *>(s.widget)->setValueText(row.text(f.column));
        break;
    case Field::Kind::Memo:
        static_cast<QPlainTextEdit *>(s.widget)->setPlainText(row.text(f.column));
        break;
    case Field::Kind::Custom:
        break;
    }
}

void RecordEditor::loadFields()
{
    // Every field is cleared first, so in Modify mode only fields with a column take record
    // values.
    for (const Slot &s : std::as_const(m_slots))
        clearField(s);
    if (m_mode == Mode::Modify && hasRecord()) {
        const Db::Row row = record();
        for (const Slot &s : std::as_const(m_slots))
            loadField(s, row);
    }
}

void RecordEditor::formActivate()
{
    // m_savedKey is reset on every activation before the form restarts.
    m_savedKey = QVariant();
    startRecord();
}

void RecordEditor::formClose()
{
    // Password fields are wiped on close, so a typed password is not shown the next time the
    // dialog opens.
    for (const Slot &s : std::as_const(m_slots))
        if (s.field.kind == Field::Kind::Password || s.field.kind == Field::Kind::FilteredPassword)
            static_cast<QLineEdit *>(s.widget)->clear();
}

void RecordEditor::startRecord()
{
    loadFields();
    // prepare runs after loading, so it can override loaded values. Focus then goes to the first
    // enabled, focusable widget in declaration order, which may differ from tabOrder.
    if (m_descriptor.prepare)
        m_descriptor.prepare(*this);
    for (const Slot &s : std::as_const(m_slots))
        if (s.widget->isEnabled() && s.widget->focusPolicy() != Qt::NoFocus) {
            s.widget->setFocus();
            break;
        }
}

bool RecordEditor::saveValue()
{
    // Exceptions in check are caught by Errors::guard and stop the save. A refusal is shown, and
    // every question must be answered Yes, or the save stops.
    if (m_descriptor.check) {
        Check found;
        if (!Errors::guard([&] { found = m_descriptor.check(*this); }))
            return false;
        if (!found.refusal.isEmpty()) {
            Dialogs::messages().information(found.refusal);
            return false;
        }
        for (const QString &question : std::as_const(found.questions))
            if (Dialogs::messages().question(question) != Dialogs::Answer::Yes)
                return false;
    }
    QString refusal;
    const bool done = Errors::guard([&] {
        // With saveOpensOwnTx set, validate and save run with no transaction here. A refusal from
        // validate skips save.
        if (m_descriptor.saveOpensOwnTx) {
            if (m_descriptor.validate)
                refusal = m_descriptor.validate(*this);
            if (refusal.isEmpty() && m_descriptor.save)
                m_descriptor.save(*this);
            return;
        }
        // The transaction opens before validate, so validate and save run in one transaction. A
        // refusal returns before commit, and commit comes only after save returns normally.
        Db::Tx tx(connectionOf(m_descriptor.target));
        if (m_descriptor.validate)
            refusal = m_descriptor.validate(*this);
        if (!refusal.isEmpty())
            return;
        if (m_descriptor.save)
            m_descriptor.save(*this);
        tx.commit();
    });
    if (!done)
        return false;
    if (!refusal.isEmpty()) {
        Dialogs::messages().information(refusal);
        return false;
    }
    // afterSave runs after the commit. Its failure returns false, but the saved data stays
    // committed.
    if (m_descriptor.afterSave && !Errors::guard([&] { m_descriptor.afterSave(*this); }))
        return false;
    // saveAndNext keeps the dialog open: it switches to Add, drops the record and restarts the
    // form for the next entry.
    if (m_descriptor.saveAndNext) {
        m_mode = Mode::Add;
        m_record = Db::Rows();
        startRecord();
        return true;
    }
    accept();
    return true;
}

bool RecordEditor::formKeyDown(QKeyEvent *event)
{
    // Only an unmodified F5 saves. Returning true marks the key as handled.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        saveValue();
        return true;
    }
    return false;
}

// ---- Field values ------------------------------------------------------------

QString RecordEditor::text(const QString &objectName) const
{
    const Slot &s = slot(objectName);
    // NumberEdit is tested before QLineEdit so that numeric fields return Db::numberText of their
    // value rather than raw text. Check boxes give "1" or "0", and other widgets give an empty
    // string.
    if (auto *edit = qobject_cast<NumberEdit *>(s.widget))
        return Db::numberText(edit->value());
    if (auto *edit = qobject_cast<QLineEdit *>(s.widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(s.widget))
        return combo->currentText();
    if (auto *box = qobject_cast<QCheckBox *>(s.widget))
        return box->isChecked() ? u"1"_s : u"0"_s;
    if (auto *date = qobject_cast<DateEdit *>(s.widget))
        return date->dateText();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(s.widget))
        return memo->toPlainText();
    return {};
}

void RecordEditor::setText(const QString &objectName, const QString &text)
{
    const Slot &s = slot(objectName);
    if (auto *number = qobject_cast<NumberEdit *>(s.widget))
        number->setValue(text.toDouble());
    else if (auto *edit = qobject_cast<QLineEdit *>(s.widget))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(s.widget))
        combo->setCurrentIndex(combo->findText(text));
    else if (auto *date = qobject_cast<DateEdit *>(s.widget))
        date->setValueText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(s.widget))
        memo->setPlainText(text);
}

QString RecordEditor::code(const QString &objectName) const
{
    // Returns the code only for a CodeCombo field. Any other widget gives an empty string.
    if (auto *combo = qobject_cast<CodeCombo *>(field(objectName)))
        return combo->code();
    return {};
}

bool RecordEditor::selectCode(const QString &objectName, const QString &code)
{
    // The result of the combo's selectCode is passed through. Any other widget gives false.
    if (auto *combo = qobject_cast<CodeCombo *>(field(objectName)))
        return combo->selectCode(code);
    return false;
}

bool RecordEditor::checked(const QString &objectName) const
{
    // For these accessors, a widget of the wrong type gives false, 0 or no change. An unknown name
    // still throws through slot().
    if (auto *box = qobject_cast<QCheckBox *>(field(objectName)))
        return box->isChecked();
    return false;
}

void RecordEditor::setChecked(const QString &objectName, bool on)
{
    if (auto *box = qobject_cast<QCheckBox *>(field(objectName)))
        box->setChecked(on);
}

double RecordEditor::money(const QString &objectName) const
{
    if (auto *edit = qobject_cast<NumberEdit *>(field(objectName)))
        return edit->value();
    return 0;
}

void RecordEditor::setMoney(const QString &objectName, double value)
{
    if (auto *edit = qobject_cast<NumberEdit *>(field(objectName)))
        edit->setValue(value);
}
