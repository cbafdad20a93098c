/*
 * Shows one pending document for review and runs the review when the user confirms it. The
 * constructor lays out the fields from the ReviewMember: value labels, the amount paid edit, a
 * settlement combo or a fixed settlement text, and a note. formActivate reloads the header row by
 * m_headerId each time the dialog shows, so setHeaderId must be called first. btnOKClick gathers
 * the entered values, runs Ledger::checkReview, asks its questions, then runs Ledger::review and
 * keeps the result for outcome(). F5 and Esc act as the two buttons.
 */
#include "reviewdialog.h"

#include "combos.h"
#include "db/numbers.h"
#include "dialogs.h"
#include "edits.h"
#include "ledger/documentreads.h"
#include "ledger/kinds.h"
#include "services/goods.h"
#include "services/session.h"
#include "services/text.h"
#include "skins.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Frames {

namespace {

// Builds an empty label that carries only an objectName; formActivate fills in its text.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

ReviewDialog::ReviewDialog(ReviewMember member, QWidget *parent)
    : FormDialog(parent), m_m(std::move(member))
{
    // Each member of the family gets its own form name, so its dialogs can be told apart by
    // objectName.
    setObjectName(m_m.formName);
    setWindowTitle(u"单据审核确认"_s);
    auto *box = new QGroupBox(u"待审核单据信息"_s, this);
    box->setObjectName(u"RzGroupBox_Check"_s);
    auto *form = new QFormLayout(box);
    m_number = valueLabel(u"gl_djh"_s, box);
    m_date = valueLabel(u"sh_rq"_s, box);
    m_party = valueLabel(u"ghs_name"_s, box);
    m_author = valueLabel(u"a_name"_s, box);
    m_due = valueLabel(u"sh_yfje"_s, box);
    form->addRow(u"单据编号："_s, m_number);
    form->addRow(u"开单日期："_s, m_date);
    form->addRow(m_m.partyCaption, m_party);
    form->addRow(u"操  作  员："_s, m_author);
    // The due and paid captions, and the paid unit label, are kept as members so formActivate can
    // hide them together with their values.
    m_dueCaption = new QLabel(m_m.dueCaption, box);
    form->addRow(m_dueCaption, m_due);

    m_paid = new MoneyEdit(box);
    m_paid->setObjectName(m_m.paidName);
    Skins::setTone(m_paid, Skins::Tone::Warning);
    auto *paidRow = new QHBoxLayout;
    paidRow->addWidget(m_paid);
    m_paidUnit = new QLabel(u"元"_s, box);
    paidRow->addWidget(m_paidUnit);
    m_paidCaption = new QLabel(m_m.paidCaption, box);
    form->addRow(m_paidCaption, paidRow);

    // An empty settlementWord means no combo is built and m_settlement stays null; every later use
    // checks for that.
    if (!m_m.settlementWord.isEmpty()) {
        m_settlement = new CodeCombo(box);
        m_settlement->setObjectName(u"comJsfs"_s);
        form->addRow(u"结算方式："_s, m_settlement);
    } else {
        form->addRow(u"结算方式："_s, new QLabel(m_m.settlementText, box));
    }
    m_note = new QPlainTextEdit(box);
    m_note->setObjectName(u"tnote"_s);
    m_note->setFixedHeight(60);
    form->addRow(u"单据备注："_s, m_note);

    auto *ok = new QPushButton(u"审核通过(F5)"_s, this);
    ok->setObjectName(u"btnOK"_s);
    auto *cancel = new QPushButton(u"取消(Esc)"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    connect(ok, &QPushButton::clicked, this, &ReviewDialog::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &ReviewDialog::btnCancelClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    resize(420, 360);
}

void ReviewDialog::formActivate()
{
    // Clearing the outcome here means outcome() reports nothing until btnOKClick runs a review
    // during this showing.
    m_outcome.reset();
    m_note->clear();
    // Visibility is only changed for members that ask for it; all other members always show the
    // amounts.
    if (m_m.amountsBySalePriceRight) {
        const bool shown = Session::isTrue(Session::state().rightShowSalePrice);
        for (QWidget *w : {static_cast<QWidget *>(m_due), static_cast<QWidget *>(m_dueCaption),
                           static_cast<QWidget *>(m_paid), static_cast<QWidget *>(m_paidCaption),
                           static_cast<QWidget *>(m_paidUnit)})
            w->setVisible(shown);
    }
    m_paid->applyFormat();
    // The items are refilled before the row sets the current index, so that index refers to the
    // fresh list.
    if (m_settlement)
        Combos::fillItems(m_settlement, Goods::fillSettlementCombo(m_m.settlementWord));

    // The kind supplies the column names and storedSign used to read this header row.
    const Ledger::Kind &k = Ledger::kind(m_m.kind);
    const Db::Rows header = DocumentReads::pendingHeader(m_m.kind, m_headerId);
    if (header.isEmpty())
        return; // gone meanwhile: the review then does nothing
    const Db::Row row = header[0];
    m_number->setText(row.text(u"gl_djh"_s));
    m_date->setText(row.text(k.dateColumn));
    m_party->setText(row.text(k.partnerNameColumn));
    m_author->setText(row.text(u"a_name"_s));
    // Amounts as the user thinks of them: a return's are stored negative.
    m_due->setText(Text::formatMoney(k.storedSign * row.number(k.dueColumn)));
    // The same sign is applied to the amount paid so the edit shows it as the user thinks of it.
    // For example, with a storedSign of -1, a stored -50.00 shows as 50.00.
    m_paid->setValue(k.storedSign * row.number(k.paidColumn));
    if (m_settlement)
        m_settlement->setCurrentIndex(row.text(k.settlementColumn) == u"0"_s ? 0 : 1);
    m_note->setPlainText(row.text(k.noteColumn));
}

bool ReviewDialog::formKeyDown(QKeyEvent *event)
{
    // Returning true marks the key as handled. Keys other than F5 and Escape go on to the base
    // class.
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void ReviewDialog::btnOKClick()
{
    // The dialog closes whatever the review does.
    struct Closer
    {
        ReviewDialog *dialog;
        ~Closer() { dialog->accept(); }
    } closer{this};

    Ledger::ReviewDialogInput dialog;
    dialog.paid = m_paid->value();
    // With no combo, 1 is sent, the same index that a non-"0" stored settlement selects.
    dialog.settlement = m_settlement ? m_settlement->currentIndex() : 1;
    dialog.note = m_note->toPlainText();
    // The questions follow what the dialog shows (a sale's prepayment: the
    // settlement and amount chosen here).
    const Ledger::Check check = Ledger::checkReview(m_m.kind, m_headerId, dialog);
    // A refusal from the check means the review never runs and m_outcome stays empty.
    if (check.refused()) {
        Dialogs::messages().information(check.refusal);
        return;
    }
    Ledger::ReviewInput input;
    // The questions are asked in order. The first answer that is not Yes stops everything, so the
    // review only runs when every question was accepted, and each accepted kind is passed on to
    // it.
    for (const Ledger::Question &q : check.questions) {
        if (Dialogs::messages().question(q.text) != Dialogs::Answer::Yes)
            return;
        input.answers.accepted << q.kind;
    }
    input.dialog = dialog;
    // The outcome is stored even when the review refuses, so the opener can still read that
    // refusal.
    m_outcome = Ledger::review(m_m.kind, m_headerId, input);
    if (m_outcome->refused())
        Dialogs::messages().information(m_outcome->refusal);
}

void ReviewDialog::btnCancelClick()
{
    // Rejecting leaves m_outcome empty.
    reject();
}

} // namespace Frames
