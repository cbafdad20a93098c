// The pending tab of the document window (pendingtab.h) and the window's
// pending methods that forward to it; the frame, panels and hooks are the window's.
#include "pendingtab.h"

#include "datagrid.h"
#include "datechangedialog.h"
#include "documentframe.h"
#include "documentwindow.h"
#include "edits.h"
#include "ledger/documentreads.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "listprint.h"
#include "lookuppanel.h"
#include "reviewdialog.h"
#include "skins.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace Frames {

using namespace DocumentFrame;

// Holds references to the window and the descriptor, so both must outlive the tab; build() must
// run before the other methods, because every widget pointer starts null.
PendingTab::PendingTab(DocumentWindow &window, const DocumentDescriptor &descriptor)
    : m_w(window), m_d(descriptor)
{
}

QWidget *PendingTab::build()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"cxTab2"_s);

    m_key = new FilteredLineEdit;
    m_key->setObjectName(u"tchkKey"_s);
    m_party = new FilteredLineEdit;
    m_party->setObjectName(u"tGhsName"_s);
    QToolButton *partyButton =
        partyChooserButton(u"btnSeleGhs2"_s, m_w, m_party);
    auto *search = new QHBoxLayout;
    search->addWidget(label(DocumentTexts::searchLabel));
    search->addWidget(m_key);
    search->addSpacing(12);
    QLabel *pendingCaption = label(m_d.pendingPartyCaption);
    search->addWidget(pendingCaption);
    search->addWidget(m_party);
    search->addWidget(partyButton);
    // Without a pending party box, the caption, box and chooser are still built but hidden, so
    // m_party exists for entered() and partyText().
    if (!m_d.pendingPartyBox) {
        for (QWidget *w : {static_cast<QWidget *>(pendingCaption), static_cast<QWidget *>(m_party),
                           static_cast<QWidget *>(partyButton)})
            w->hide();
    }
    search->addWidget(m_w.makeButton(u"btnSearch2"_s, u"查询(F2)"_s, &DocumentWindow::btnSearch2Click));
    search->addStretch();

    m_grid = m_w.makeGrid(m_d.pendingGrid);
    // Each row change refills the lines inside the window's command() wrapper.
    connect(m_grid, &DataGrid::currentRowChanged, this, [this] { m_w.command([&] { setShspList(); }); });
    // Double clicks run the 查看单据 and 修改商品 commands by object name, the same as pressing those
    // buttons.
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this] { m_w.runFrameCommand(u"btn_ChaKan"_s); });

    // The lines of the document under the cursor.
    m_lower = new QWidget;
    m_lower->setObjectName(u"RzPanel_Bott1"_s);
    m_partyLabel = new QLabel;
    m_partyLabel->setObjectName(u"ghsname"_s);
    Skins::setTone(m_partyLabel, Skins::Tone::Note);
    auto *lineCommands = new QHBoxLayout;
    lineCommands->addWidget(label(m_d.pendingPartyLabel));
    lineCommands->addWidget(m_partyLabel, 1);
    lineCommands->addWidget(m_w.makeButton(u"btnAdd"_s, u"新增商品"_s, &DocumentWindow::btnAddClick));
    // Extra commands for this tab sit between 新增商品 and 修改商品, and setShspList() enables them on the
    // same condition as 新增商品.
    m_w.addExtraCommands(lineCommands, DocumentWindow::PendingTab);
    lineCommands->addWidget(
        m_w.makeButton(u"btnTab2Modi"_s, u"修改商品"_s, &DocumentWindow::btnTab2ModiClick));
    lineCommands->addWidget(m_w.makeButton(u"btnDele"_s, u"删除商品"_s, &DocumentWindow::btnDeleClick));
    m_lines = m_w.makeGrid(m_d.pendingLinesGrid);
    connect(m_lines, &DataGrid::rowDoubleClicked, this, [this] { m_w.runFrameCommand(u"btnTab2Modi"_s); });
    auto *lower = new QVBoxLayout(m_lower);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addLayout(lineCommands);
    lower->addWidget(m_lines, 1);

    auto *lists = new QVBoxLayout;
    lists->addWidget(m_grid, 1);
    lists->addWidget(m_lower);

    // Commands and the explanation.
    auto *side = new QVBoxLayout;
    side->addWidget(m_w.makeButton(u"btn_ChaKan"_s, u"查看单据"_s, &DocumentWindow::btn_ChaKanClick));
    side->addWidget(m_w.makeButton(u"btn_Check"_s, u"审核数据"_s, &DocumentWindow::btn_CheckClick));
    side->addWidget(m_w.makeButton(u"btn_Date"_s, m_d.dateButtonCaption, &DocumentWindow::btn_DateClick));
    side->addWidget(m_w.makeButton(u"btn_Dele"_s, u"删除单据"_s, &DocumentWindow::btn_DeleClick));
    side->addWidget(m_w.makeButton(u"btn_Prin"_s, u"打印"_s, &DocumentWindow::btn_PrinClick));
    side->addWidget(m_w.makeButton(u"btn_Export"_s, u"导出"_s, &DocumentWindow::btn_ExportClick));
    side->addWidget(m_w.makeButton(u"btn_Exit"_s, u"退出"_s, &DocumentWindow::btn_ExitClick));
    side->addSpacing(16);
    // Object names are numbered from 1, so the third explanation line is lExplain3.
    for (qsizetype i = 0; i < m_d.explanation.size(); ++i) {
        QLabel *l = label(m_d.explanation.at(i));
        l->setObjectName(u"lExplain%1"_s.arg(i + 1));
        l->setWordWrap(true);
        Skins::setTone(l, Skins::Tone::Note);
        side->addWidget(l);
    }
    side->addStretch();
    auto *sideBox = new QWidget;
    sideBox->setObjectName(u"RzPanel_Cmd2"_s);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(170);

    m_w.makePopup(u"barPopupMenu2"_s, m_d.pendingPopup, m_grid);
    m_w.makePopup(u"barPopupMenu"_s, m_d.pendingLinesPopup, m_lines);

    auto *body = new QHBoxLayout;
    body->addLayout(lists, 1);
    body->addWidget(sideBox);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(search);
    layout->addLayout(body, 1);
    return tab;
}

void PendingTab::applyRights()
{
    // QHash::value() gives a null pointer for a missing name, so build() must already have made
    // both buttons.
    m_w.m_buttons.value(u"btn_Check"_s)->setEnabled(granted(m_w.kind().reviewRight));
    m_w.m_buttons.value(u"btn_Dele"_s)->setEnabled(granted(m_d.deleteRight));
}

void PendingTab::entered()
{
    // The window's second party panel is pointed at this tab's box, and both boxes are cleared, so
    // the list is read with empty key and party text on each entry.
    m_w.secondPartyPanel()->setBox(m_party);
    m_key->clear();
    m_party->clear();
    btnSearch2Click();
}

// ---- The list --------------------------------------------------------------------

QString PendingTab::partyText() const
{
    return partyFilter(m_party->text(), m_d);
}

void PendingTab::btnSearch2Click()
{
    // reload(0) keeps no document; focus moves to the grid only when the pending tab is the
    // current page.
    reload(0);
    if (m_w.page()->currentIndex() == DocumentWindow::PendingTab)
        m_grid->view()->setFocus();
}

void PendingTab::reload(qint64 keepHeaderId)
{
    // The party panel is hidden before the rows are replaced.
    m_w.secondPartyPanel()->hidePanel();
    // With memberPendingRows the window supplies the rows from the trimmed key; otherwise
    // DocumentReads filters the kind's pending headers by party text, key and pendingByDate.
    m_grid->setRows(m_d.memberPendingRows
                        ? m_w.pendingRows(m_key->text().trimmed())
                        : DocumentReads::pendingHeaders(m_d.kind, partyText(), m_key->text().trimmed(),
                                                        m_d.pendingByDate));
    // A positive id moves the cursor back to that document when it is still listed; setShspList()
    // then loads the lines for whatever row is current.
    if (keepHeaderId > 0)
        m_grid->locate(u"id"_s, QString::number(keepHeaderId));
    setShspList();
}

qint64 PendingTab::headerId() const
{
    // 0 means no document, and every caller here treats it as a reason to do nothing.
    if (m_grid->currentRow() < 0)
        return 0;
    return m_grid->currentValue(u"id"_s).toLongLong();
}

QString PendingTab::partner() const
{
    const QString column = m_w.kind().partnerColumn;
    // An empty partnerColumn on the kind, or no current row, gives an empty partner.
    if (column.isEmpty() || m_grid->currentRow() < 0)
        return {};
    return m_grid->currentText(column);
}

QString PendingTab::date() const
{
    // With no current row the window's entry date is returned; otherwise the first ten characters
    // of the date column, the yyyy-MM-dd part.
    if (m_grid->currentRow() < 0)
        return m_w.entryDate();
    return m_grid->currentText(m_w.kind().dateColumn).left(10);
}

QString PendingTab::number() const
{
    return m_grid->currentRow() < 0 ? QString() : m_grid->currentText(numberColumn);
}

void PendingTab::setShspList()
{
    // The label is cleared first, so it stays empty when no document is current.
    m_partyLabel->clear();
    const qint64 id = headerId();
    if (id == 0) {
        m_lines->clear();
    } else {
        m_partyLabel->setText(m_grid->currentText(m_w.kind().partnerNameColumn));
        m_lines->setRows(m_w.pendingLineRows(id));
    }
    // Line commands need a document and at least one line; 新增商品 and this tab's extra commands also
    // need addGoodsRight, while 修改商品 and 删除商品 need only the lines.
    const bool lines = id != 0 && m_lines->rowCount() > 0;
    m_w.m_buttons.value(u"btnAdd"_s)->setEnabled(lines && granted(m_d.addGoodsRight));
    for (const ExtraCommand &c : std::as_const(m_d.extraCommands)) {
        if (c.tab == DocumentWindow::PendingTab)
            m_w.m_buttons.value(c.objectName)->setEnabled(lines && granted(m_d.addGoodsRight));
    }
    m_w.m_buttons.value(u"btnTab2Modi"_s)->setEnabled(lines);
    m_w.m_buttons.value(u"btnDele"_s)->setEnabled(lines);
}

void PendingTab::updateCheckShdjYfje()
{
    const qint64 id = headerId();
    if (id == 0)
        return;
    // Retotals the document from its lines, then reloads with the cursor kept on it.
    Documents::retotal(m_d.kind, id);
    reload(id);
}

// ---- Commands on the lines -------------------------------------------------------

void PendingTab::btnAddClick()
{
    const qint64 id = headerId();
    // The picker opens on the current document, and the retotal follows only when openForm reports
    // success.
    if (id != 0 && m_w.openForm(m_d.pickerForm, id))
        updateCheckShdjYfje();
}

void PendingTab::btnTab2ModiClick()
{
    const qint64 id = headerId();
    if (id == 0 || m_lines->currentRow() < 0)
        return;
    const QString line = m_lines->currentText(u"id"_s);
    // The window picks the editor for the lines grid. After success the list is reloaded, and the
    // cursor returns to the edited line by its id, because reload replaced the rows.
    if (!m_w.openForm(m_w.lineEditorFor(*m_lines), id, line.toLongLong()))
        return;
    reload(id);
    m_lines->locate(u"id"_s, line);
}

void PendingTab::btnDeleClick()
{
    const qint64 id = headerId();
    if (id == 0 || m_lines->currentRow() < 0)
        return;
    const qint64 line = m_lines->currentValue(u"id"_s).toLongLong();
    // The document's last line is the document: deleting it is 删除单据,
    // with that command's right, question and log.
    const bool last = Documents::isLastPendingLine(m_d.kind, id, line);
    // A last line needs the document delete right; without it nothing is deleted.
    if (last && !granted(m_d.deleteRight)) {
        inform(DocumentTexts::deleteDocumentDenied);
        return;
    }
    if (!confirmed(last ? DocumentTexts::deleteDocument : DocumentTexts::deleteLine))
        return;
    // The mode tells the ledger whether this line may take its document with it.
    const Documents::Pending p = Documents::deletePendingLine(
        m_d.kind, id, line,
        last ? Documents::LastLine::DeleteDocument : Documents::LastLine::KeepDocument);
    if (p.documentKept) {
        // Its other lines went meanwhile: the line is now the document.
        reload(id);
        m_lines->locate(u"id"_s, QString::number(line));
        // The repeat call asks again, now as a last line, so the delete-document right and
        // question apply.
        btnDeleClick();
        return;
    }
    // When the document or its header is gone, the reload keeps no cursor; otherwise it returns to
    // the document.
    const bool gone = p.status == Documents::Pending::Status::Gone || p.headerDeleted;
    reload(gone ? 0 : id);
}

// ---- Commands on the documents ---------------------------------------------------

void PendingTab::btn_DateClick()
{
    const qint64 id = headerId();
    if (id == 0)
        return;
    // saved stays empty unless the form opened and its dialog reports a saved number.
    std::optional<QString> saved;
    // The callback hands a DateChangeDialog the kind and the id.
    const auto opened = FormRegistry::instance().openIfBuilt(m_d.dateForm, [&](FormDialog &form) {
        if (auto *dialog = qobject_cast<DateChangeDialog *>(&form))
            dialog->setDocument(m_d.kind, id);
    });
    if (opened) {
        if (auto *dialog = qobject_cast<DateChangeDialog *>(FormRegistry::instance().form(m_d.dateForm)))
            saved = dialog->savedNumber();
    }
    // The list follows the document only when the dialog saved it.
    if (saved)
        reload(id);
}

void PendingTab::reviewOneClick()
{
    const qint64 id = headerId();
    if (id == 0)
        return;
    // A non-empty reviewOneQuestion reviews at once after confirmation, without opening the review
    // form.
    if (!m_d.reviewOneQuestion.isEmpty()) {
        if (!confirmed(m_d.reviewOneQuestion))
            return;
        // The list is reloaded even when checkDj throws, and the exception then carries on to the
        // caller.
        try {
            m_w.checkDj(id);
        } catch (...) {
            reload(id);
            throw;
        }
        reload(id);
        return;
    }
    const auto opened = FormRegistry::instance().openIfBuilt(m_d.reviewForm, [&](FormDialog &form) {
        if (auto *dialog = qobject_cast<ReviewDialog *>(&form))
            dialog->setHeaderId(id);
    });
    if (opened)
        reload(id);
}

void PendingTab::btn_ChaKanClick()
{
    const QString n = number();
    // Only numbers that start with the descriptor's kind are previewed, from the stored document.
    if (n.startsWith(m_d.kind))
        m_w.setPrinPara(n, DocumentWindow::PrintSource::Stored, Report::Mode::Preview);
}

// Review all: every listed document, each its own command; a refusal is
// shown and that document stays pending while the others go on.
void PendingTab::btn_CheckClick()
{
    if (m_grid->shownRowCount() == 0)
        return;
    if (!confirmed(DocumentTexts::reviewAll))
        return;
    QList<qint64> ids;
    // Ids come only from the shown rows and are collected before any review runs.
    for (int row : m_grid->shownRows())
        ids << m_grid->value(row, u"id"_s).toLongLong();
    QString collected;
    try {
        for (qint64 id : std::as_const(ids)) {
            // With collectReviewRefusals, a refused document is skipped and its refusal text
            // appended with nothing between texts; without it, every id goes straight to checkDj.
            if (m_d.collectReviewRefusals) {
                const Ledger::Check check = Ledger::checkReview(m_d.kind, id);
                if (check.refused()) {
                    collected += check.refusal;
                    continue;
                }
            }
            m_w.checkDj(id);
        }
    } catch (...) {
        // An exception stops the loop; the list is reloaded and the exception is rethrown.
        reload(0);
        throw;
    }
    reload(0);
    // The collected refusals are shown once, together, after the reload.
    if (!collected.isEmpty())
        inform(collected);
}

void PendingTab::btn_DeleClick()
{
    const qint64 id = headerId();
    if (id != 0 && confirmed(DocumentTexts::deleteDocument))
        Documents::deletePendingDocument(m_d.kind, id);
    // Reloads even when nothing was deleted, for example after the question was declined.
    reload(0);
}

void PendingTab::btn_PrinClick()
{
    // Prints only when rows are shown, using the pending template and dataset.
    if (m_grid->shownRowCount() > 0)
        ListPrint::preview(m_d.pendingTemplate, *m_grid, m_d.pendingDataset, {}, &m_w);
}

void PendingTab::btn_ExportClick()
{
    // Export checks rowCount, not shownRowCount as printing does.
    if (m_grid->rowCount() > 0)
        m_grid->exportWithDialog();
}

} // namespace Frames

// ---- The window's pending methods, forwarded to the tab --------------------------

void DocumentWindow::btnSearch2Click()
{
    // Each window method below only forwards to m_pending, which must exist before any of them is
    // called.
    m_pending->btnSearch2Click();
}

void DocumentWindow::setShspList()
{
    m_pending->setShspList();
}

void DocumentWindow::updateCheckShdjYfje()
{
    m_pending->updateCheckShdjYfje();
}

qint64 DocumentWindow::pendingHeaderId() const
{
    return m_pending->headerId();
}

QString DocumentWindow::pendingPartner() const
{
    return m_pending->partner();
}

QString DocumentWindow::pendingDate() const
{
    return m_pending->date();
}

QString DocumentWindow::pendingNumber() const
{
    return m_pending->number();
}

void DocumentWindow::btnAddClick()
{
    m_pending->btnAddClick();
}

void DocumentWindow::btnTab2ModiClick()
{
    m_pending->btnTab2ModiClick();
}

void DocumentWindow::btnDeleClick()
{
    m_pending->btnDeleClick();
}

void DocumentWindow::btn_DateClick()
{
    m_pending->btn_DateClick();
}

void DocumentWindow::reviewOneClick()
{
    m_pending->reviewOneClick();
}

void DocumentWindow::btn_ChaKanClick()
{
    m_pending->btn_ChaKanClick();
}

void DocumentWindow::btn_CheckClick()
{
    m_pending->btn_CheckClick();
}

void DocumentWindow::btn_DeleClick()
{
    m_pending->btn_DeleClick();
}

void DocumentWindow::btn_PrinClick()
{
    m_pending->btn_PrinClick();
}

void DocumentWindow::btn_ExportClick()
{
    m_pending->btn_ExportClick();
}
