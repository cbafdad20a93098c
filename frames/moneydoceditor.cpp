/*
 * A modal dialog that adds or modifies one money document of the kind its descriptor names. The
 * private constructor only builds the widgets and wires the buttons and the date. forAdding or
 * forModifying then set the mode and the party or id, and formActivate fills the fields from the
 * clock, the number series or the stored document. A date change updates the shown number. save,
 * reached from the OK button or F5, sends one MoneyDocs add or modify and records the outcome for
 * result(), or shows the refusal and stays open.
 */
#include "moneydoceditor.h"

#include "clock.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "ledger/moneydocs.h"
#include "services/numbering.h"
#include "services/text.h"
#include "skins.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

MoneyDocEditor::MoneyDocEditor(const MoneyDocEditorDescriptor &d, QWidget *parent)
    : FormDialog(parent), m_d(d)
{
    setObjectName(d.formName);
    auto *outer = new QVBoxLayout(this);
    auto *group = new QGroupBox(d.groupCaption);
    auto *grid = new QGridLayout(group);
    m_name = new QLabel;
    m_name->setObjectName(u"lblName"_s);
    m_balance = new QLabel;
    m_balance->setObjectName(u"lblBalance"_s);
    m_number = new QLabel;
    m_number->setObjectName(u"gldjh"_s);
    m_date = new DateEdit;
    m_date->setObjectName(u"dateCg"_s);
    grid->addWidget(new QLabel(d.partyLabel), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(d.balanceLabel), 1, 0);
    grid->addWidget(m_balance, 1, 1);
    grid->addWidget(new QLabel(u"单据编号："_s), 2, 0);
    grid->addWidget(m_number, 2, 1);
    grid->addWidget(new QLabel(u"开单日期："_s), 3, 0);
    grid->addWidget(m_date, 3, 1);
    outer->addWidget(group);

    auto *fields = new QGridLayout;
    m_amount = new MoneyEdit;
    m_amount->setObjectName(u"tgsj"_s);
    QFont bold = m_amount->font();
    bold.setBold(true);
    m_amount->setFont(bold);
    Skins::setTone(m_amount, Skins::Tone::Warning);
    m_note = new QLineEdit;
    m_note->setObjectName(u"tnote"_s);
    m_note->setMaxLength(64);
    fields->addWidget(new QLabel(d.amountLabel), 0, 0);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(m_amount);
    amountRow->addWidget(new QLabel(u"元"_s));
    amountRow->addStretch();
    fields->addLayout(amountRow, 0, 1);
    fields->addWidget(new QLabel(u"备注："_s), 1, 0);
    fields->addWidget(m_note, 1, 1);
    outer->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(u"确定(F5)"_s);
    ok->setObjectName(u"btnOK"_s);
    auto *cancel = new QPushButton(u"退出(Esc)"_s);
    cancel->setObjectName(u"btnCancel"_s);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Errors::guard([this] { save(); }); });
    connect(cancel, &QPushButton::clicked, this, &MoneyDocEditor::reject);
    connect(m_date, &DateEdit::changed, this,
            [this] { Errors::guard([this] { dateChanged(); }); });
}

MoneyDocEditor *MoneyDocEditor::forAdding(const MoneyDocEditorDescriptor &d, const QString &party,
                                          QWidget *parent)
{
    // The mode and party are set only after construction and are first read in formActivate, so
    // the fields stay empty until the dialog is activated.
    auto *editor = new MoneyDocEditor(d, parent);
    editor->m_adding = true;
    editor->m_party = party;
    return editor;
}

MoneyDocEditor *MoneyDocEditor::forModifying(const MoneyDocEditorDescriptor &d, qint64 id,
                                             QWidget *parent)
{
    auto *editor = new MoneyDocEditor(d, parent);
    editor->m_adding = false;
    editor->m_id = id;
    return editor;
}

void MoneyDocEditor::formActivate()
{
    // Cleared on each activation, so a result from an earlier opening is never read as this one's.
    m_result = {};
    m_amount->useSessionDecimals();
    // What the user types first is the amount, also when the date is
    // first in the tab order.
    m_amount->setFocus();
    if (m_adding) {
        setWindowTitle(m_d.addCaption);
        showBalance();
        m_name->setText(MoneyDocs::partyName(m_d.kind, m_party));
        m_note->clear();
        m_amount->setValue(0);
        m_date->setValue(Clock::today());
        m_number->setText(Numbering::getNewDjNo(u"jxc_ysyfk"_s, u"gl_djh"_s, m_d.kind));
    } else {
        setWindowTitle(m_d.modifyCaption);
        const MoneyDocs::Voucher doc = MoneyDocs::voucher(m_id);
        // With no row for the id, the fields keep what they held and applyFormat is skipped,
        // because this returns before it.
        if (doc.rows.isEmpty())
            return;
        const Db::Row row = doc.rows[0];
        // The party comes from the stored row, so showBalance and partyName below must run after
        // this assignment.
        m_party = row.text(u"k_ghskh"_s);
        showBalance();
        m_name->setText(MoneyDocs::partyName(m_d.kind, m_party));
        m_storedNumber = row.text(u"gl_djh"_s);
        m_number->setText(m_storedNumber);
        // Only the first ten characters of k_rq reach the date edit; whatever follows them is
        // dropped.
        m_date->setValueText(row.text(u"k_rq"_s).left(10));
        m_note->setText(row.text(u"k_note"_s));
        m_amount->setValue(row.number(MoneyDocs::member(m_d.kind).amountColumn));
    }
    m_amount->applyFormat();
}

// The party's balance in the money format, as the windows show amounts.
void MoneyDocEditor::showBalance()
{
    const QString balance = MoneyDocs::latestBalance(m_d.kind, m_party);
    m_balance->setText(balance.isEmpty() ? balance : Text::formatMoney(balance.toDouble()));
}

void MoneyDocEditor::dateChanged()
{
    // A modified document keeps its number on its own day and is renumbered
    // for another (as its save does), so the label shows what will be saved.
    const QDate day = m_date->date();
    // The six characters after the first two of the stored number are compared with the chosen day
    // written as yyMMdd. A match restores the stored number. Any other day, and every day while
    // adding, asks the series for a fresh number for that date.
    if (!m_adding && m_storedNumber.mid(2, 6) == day.toString(u"yyMMdd"_s)) {
        m_number->setText(m_storedNumber);
        return;
    }
    m_number->setText(
        Numbering::getNewDjNoForDate(u"jxc_ysyfk"_s, u"gl_djh"_s, m_d.kind, m_date->dateText()));
}

bool MoneyDocEditor::formKeyDown(QKeyEvent *event)
{
    // F5 saves and is consumed here; every other key goes on to FormDialog.
    if (event->key() == Qt::Key_F5) {
        Errors::guard([this] { save(); });
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void MoneyDocEditor::save()
{
    // A modification passes only the id, so the party of a stored document cannot be changed here.
    const MoneyDocs::Saved saved =
        m_adding ? MoneyDocs::add(m_d.kind, m_party, m_date->dateText(), m_amount->value(),
                                  m_note->text())
                 : MoneyDocs::modify(m_id, m_date->dateText(), m_amount->value(), m_note->text());
    // On a refusal m_result stays as formActivate cleared it, and the dialog stays open for
    // another try.
    if (saved.refused()) {
        Dialogs::messages().information(saved.refusal);
        return;
    }
    // The saved number is handed back because a modification moved to another day can be
    // renumbered, and the caller locates the row by it.
    m_result = {true, saved.id, saved.number};
    accept();
}
