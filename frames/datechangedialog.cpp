/*
 * Edits the date, and optionally the party and note, of one pending document. formActivate reads
 * the document's header by m_kind and m_headerId, so setDocument must run before the dialog is
 * shown. Changing or leaving the date renumbers the shown number for that date, and going back to
 * the opening date restores the opening number. Save passes the edits to
 * Documents::changePendingHeader and keeps the returned number only on success; exit clears it.
 */
#include "datechangedialog.h"

#include "clock.h"
#include "combos.h"
#include "dialogs.h"
#include "edits.h"
#include "ledger/documentreads.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "services/numbering.h"
#include "skins.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Frames {

QString futureDateQuestion(const QString &date)
{
    return u"您选择的日期："_s + date + u"，"_s + u"\r\n\r\n"_s + u"大于计算机的当前日期："_s
         + Clock::todayText() + u"，"_s + u"\r\n\r\n"_s + u"确认继续吗？"_s;
}

DateChangeDialog::DateChangeDialog(DateChangeMember member, QWidget *parent)
    : FormDialog(parent), m_m(std::move(member)), m_kind(m_m.kind)
{
    setObjectName(m_m.formName);
    setWindowTitle(u"修改开单日期"_s);
    auto *form = new QFormLayout;
    m_number = new QLabel(this);
    m_number->setObjectName(u"gldjh"_s);
    m_number->setStyleSheet(u"font-weight: bold;"_s);
    Skins::setTone(m_number, Skins::Tone::Warning);
    form->addRow(u"单号："_s, m_number);
    // The party combo exists only when a caption is given; otherwise m_party stays null and every
    // later use checks it, as with m_note.
    if (!m_m.partyCaption.isEmpty()) {
        m_party = new CodeCombo(this);
        m_party->setObjectName(m_m.partyName);
        form->addRow(m_m.partyCaption, m_party);
    }
    m_date = new DateEdit(this);
    m_date->setObjectName(u"dateCg"_s);
    form->addRow(u"开单日期："_s, m_date);
    if (m_m.noteField) {
        m_note = new QLineEdit(this);
        m_note->setObjectName(u"tnote"_s);
        m_note->setMaxLength(100);
        form->addRow(u"备注："_s, m_note);
    }
    connect(m_date, &DateEdit::changed, this, &DateChangeDialog::dateCgChange);
    connect(m_date, &DateEdit::left, this, &DateChangeDialog::dateCgExit);

    auto *save = new QPushButton(u"保存(F5)"_s, this);
    save->setObjectName(u"btnSave"_s);
    auto *exit = new QPushButton(u"退出(Esc)"_s, this);
    exit->setObjectName(u"btnExit"_s);
    connect(save, &QPushButton::clicked, this, &DateChangeDialog::btnSaveClick);
    connect(exit, &QPushButton::clicked, this, &DateChangeDialog::btnExitClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(360, 200);
}

void DateChangeDialog::setDocument(const QString &kind, qint64 headerId)
{
    m_kind = kind;
    m_headerId = headerId;
}

void DateChangeDialog::formActivate()
{
    // Cleared on each activation so a reopened dialog never reports an earlier save.
    m_saved.reset();
    const Ledger::Kind &k = Ledger::kind(m_kind);
    const Db::Rows header = DocumentReads::pendingHeader(m_kind, m_headerId);
    // With no header row every field reads empty, so a vanished document shows no number and
    // today's date.
    auto field = [&](const QString &column) {
        return header.isEmpty() ? QString() : header[0].text(column);
    };
    m_numberAtOpening = field(u"gl_djh"_s);
    m_number->setText(m_numberAtOpening);
    // The first ten characters keep the day part of a date column and drop any time of day.
    m_date->setValueText(header.isEmpty() ? Clock::todayText() : field(k.dateColumn).left(10));
    m_dateAtOpening = m_date->dateText();
    if (m_note)
        m_note->setText(field(k.noteColumn));
    if (m_party) {
        // The enabled parties, and the document's own when it is forbidden;
        // chosen by code, never by name.
        const QString own = field(k.partnerColumn);
        QList<Combos::Item> items;
        // A document without a party counts as listed, so no extra item is added for an empty
        // code.
        bool ownListed = own.isEmpty();
        const Db::Rows partners = DocumentReads::partners(m_kind);
        for (const Db::Row &p : partners) {
            const QString code = p.text(k.partnerColumn);
            items << Combos::Item{p.text(k.partnerNameColumn), code};
            ownListed = ownListed || code == own;
        }
        // The document's own party is missing from the enabled partners, so it is looked up alone;
        // when that finds no row, its code doubles as its name.
        if (!ownListed) {
            const Db::Rows p = DocumentReads::partner(m_kind, own);
            items << Combos::Item{p.isEmpty() ? own : p[0].text(k.partnerNameColumn), own};
        }
        m_party->setItems(items);
        m_party->selectCode(own);
    }
}

bool DateChangeDialog::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnSaveClick();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        btnExitClick();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void DateChangeDialog::dateCgChange()
{
    const QString date = m_date->dateText();
    // Dates are compared as texts. A No answer puts today back before the number is recomputed.
    if (date > Clock::todayText()
        && Dialogs::messages().question(futureDateQuestion(date)) != Dialogs::Answer::Yes) {
        m_date->setValue(Clock::today());
    }
    showNumberForDate();
}

void DateChangeDialog::dateCgExit()
{
    showNumberForDate();
}

void DateChangeDialog::showNumberForDate()
{
    const QString date = m_date->dateText();
    // Returning to the opening date shows the opening number again instead of asking for a new
    // one.
    if (date == m_dateAtOpening) {
        m_number->setText(m_numberAtOpening);
        return;
    }
    // The kind comes from the prefix of the number now shown, not from m_kind.
    const Ledger::Kind *k = Ledger::kindOfNumber(m_number->text());
    if (!k)
        return; // a prefix of no kind leaves the number
    m_number->setText(Numbering::getNewDjNoForDate(k->lines, u"gl_djh"_s, k->code, date));
}

void DateChangeDialog::btnSaveClick()
{
    Documents::HeaderChange change;
    change.date = m_date->dateText();
    if (m_party)
        change.partner = m_party->code();
    if (m_note)
        change.note = m_note->text().trimmed();
    const Documents::Pending p = Documents::changePendingHeader(m_kind, m_headerId, change);
    // Any status other than Done still closes the dialog with accept, but savedNumber stays empty.
    if (p.status == Documents::Pending::Status::Done)
        m_saved = p.number;
    accept();
}

void DateChangeDialog::btnExitClick()
{
    m_saved.reset();
    reject();
}

} // namespace Frames
