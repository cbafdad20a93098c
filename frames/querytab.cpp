// The query tab of the document window (querytab.h) and the window's query
// methods that forward to it; the frame, panels and hooks are the window's.
#include "querytab.h"

#include "clock.h"
#include "combos.h"
#include "datagrid.h"
#include "datepreset.h"
#include "documentframe.h"
#include "edits.h"
#include "ledger/documentreads.h"
#include "ledger/kinds.h"
#include "listprint.h"
#include "lookuppanel.h"
#include "services/session.h"
#include "skins.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Frames {

using namespace DocumentFrame;

// Only the two references are stored, so the window and the descriptor must outlive the tab. Every
// widget pointer stays null until build() runs, and the other methods dereference them without
// checks.
QueryTab::QueryTab(DocumentWindow &window, const DocumentDescriptor &descriptor)
    : m_w(window), m_d(descriptor)
{
}

QWidget *QueryTab::build()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"cxTab3"_s);

    m_from = new DateEdit;
    m_from->setObjectName(u"tdate1"_s);
    m_to = new DateEdit;
    m_to->setObjectName(u"tdate2"_s);
    m_presets = new DatePresetButton;
    m_presets->setObjectName(u"btnMenu1"_s);
    m_presets->setDateEdits(m_from, m_to);
    // Choosing a preset fills both date boxes and then reruns the query through the window's
    // command wrapper, just as the search button does.
    connect(m_presets, &DatePresetButton::presetChosen, this,
            [this] { m_w.command([&] { btnSearch1Click(); }); });
    m_party = new FilteredLineEdit;
    m_party->setObjectName(u"tGhsname3"_s);
    QToolButton *partyButton = partyChooserButton(u"btnSeleGhs3"_s, m_w, m_party,
                                                  m_d.queryChooserKeepsFilter);

    auto *selection = new QHBoxLayout;
    // An empty queryRangeCaption in the descriptor falls back to the shared
    // DocumentTexts::dateRange caption.
    selection->addWidget(
        label(m_d.queryRangeCaption.isEmpty() ? DocumentTexts::dateRange : m_d.queryRangeCaption));
    selection->addWidget(m_from);
    selection->addWidget(label(DocumentTexts::rangeTo));
    selection->addWidget(m_to);
    selection->addWidget(m_presets);
    selection->addSpacing(12);
    QLabel *keyLabel = label(m_d.queryPartyCaption);
    // The key label is kept in m_keyLabel only when the descriptor names it, and setView can
    // change its caption only in that case.
    if (!m_d.queryKeyLabel.isEmpty()) {
        keyLabel->setObjectName(m_d.queryKeyLabel);
        m_keyLabel = keyLabel;
    }
    selection->addWidget(keyLabel);
    selection->addWidget(m_party);
    selection->addWidget(partyButton);
    // A department combo hides the party chooser button but keeps the party box. Its presence also
    // sends btnSearch1Click and setGoodsList to the window's row hooks instead of DocumentReads.
    if (!m_d.queryDepartmentCombo.isEmpty()) {
        partyButton->hide();
        if (!m_d.queryDepartmentCaption.isEmpty())
            selection->addWidget(label(m_d.queryDepartmentCaption));
        m_department = new QComboBox;
        m_department->setObjectName(m_d.queryDepartmentCombo);
        m_department->setMinimumWidth(120);
        selection->addWidget(m_department);
    }
    selection->addWidget(m_w.makeButton(u"btnSearch1"_s, u"查询(F2)"_s, &DocumentWindow::btnSearch1Click));
    selection->addSpacing(12);
    // The button ids are the view indexes. Capturing i by value lets each radio call setView with
    // its own index.
    auto *radios = new QButtonGroup(&m_w);
    for (int i = 0; i < m_d.views.size(); ++i) {
        auto *r = new QRadioButton(m_d.views.at(i).caption);
        r->setObjectName(m_d.views.at(i).radioName);
        radios->addButton(r, i);
        selection->addWidget(r);
        m_viewRadios << r;
        connect(r, &QRadioButton::clicked, this, [this, i] { m_w.command([&] { setView(i); }); });
    }
    selection->addStretch();

    auto *commands = new QHBoxLayout;
    commands->addWidget(m_w.makeButton(u"btn_Chakan3"_s, u"查看单据"_s, &DocumentWindow::btn_Chakan3Click));
    commands->addWidget(m_w.makeButton(u"btn_UnChk"_s, u"取消审核"_s, &DocumentWindow::btn_UnChkClick));
    if (!m_d.wholeReturnCaption.isEmpty()) {
        commands->addWidget(
            m_w.makeButton(u"btn_Zdth"_s, m_d.wholeReturnCaption, &DocumentWindow::btnWholeReturnClick));
    }
    commands->addWidget(m_w.makeButton(u"btn_Prin3"_s, u"打印"_s, &DocumentWindow::btn_Prin3Click));
    commands->addWidget(m_w.makeButton(u"btn_Export3"_s, u"导出"_s, &DocumentWindow::btn_Export3Click));
    commands->addWidget(m_w.makeButton(u"btn_Exit3"_s, u"退出"_s, &DocumentWindow::btn_ExitClick));
    commands->addStretch();

    // Pages, radios, lower panels and lower labels are all appended in view order, so index i in
    // every list refers to view i.
    m_views = new QStackedWidget;
    m_views->setObjectName(u"RzPanel_Views"_s);
    for (int i = 0; i < m_d.views.size(); ++i) {
        const QueryView &v = m_d.views.at(i);
        auto *panel = new QWidget;
        panel->setObjectName(v.panelName);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        DataGrid *upper = m_w.makeGrid(v.grid);
        column->addWidget(upper, 1);
        // Only views marked upperPopup open the current document on a double-click and get a
        // popup. Its name is 1-based, so view 0 gets "barPopupMenu4_1".
        if (v.upperPopup) {
            connect(upper, &DataGrid::rowDoubleClicked, this,
                    [this] { m_w.runFrameCommand(u"btn_Chakan3"_s); });
            m_w.makePopup(u"barPopupMenu4_%1"_s.arg(i + 1), m_d.queryPopup, upper);
        }
        QWidget *lowerPanel = nullptr;
        QLabel *lowerLabel = nullptr;
        // A view gets a lower panel only when it names one. Its grid always opens the document on
        // a double-click, but only Summary views give it a popup, whose name has a "b" suffix.
        if (!v.lowerPanelName.isEmpty()) {
            lowerPanel = new QWidget;
            lowerPanel->setObjectName(v.lowerPanelName);
            lowerLabel = new QLabel;
            lowerLabel->setObjectName(v.lowerLabelName);
            Skins::setTone(lowerLabel, Skins::Tone::Note);
            auto *caption = new QHBoxLayout;
            caption->addWidget(label(v.lowerCaption));
            caption->addWidget(lowerLabel, 1);
            DataGrid *lower = m_w.makeGrid(v.lowerGrid);
            connect(lower, &DataGrid::rowDoubleClicked, this,
                    [this] { m_w.runFrameCommand(u"btn_Chakan3"_s); });
            if (v.source == QueryView::Source::Summary)
                m_w.makePopup(u"barPopupMenu4_%1b"_s.arg(i + 1), m_d.queryPopup, lower);
            auto *lowerColumn = new QVBoxLayout(lowerPanel);
            lowerColumn->setContentsMargins(0, 0, 0, 0);
            lowerColumn->addLayout(caption);
            lowerColumn->addWidget(lower, 1);
            column->addWidget(lowerPanel);
        }
        // Moving the current upper row refreshes the lower lists, using setDjDetailList for
        // Documents and setGoodsList for Summary. Detail views have no such link.
        if (v.source == QueryView::Source::Documents)
            connect(upper, &DataGrid::currentRowChanged, this,
                    [this] { m_w.command([&] { setDjDetailList(); }); });
        else if (v.source == QueryView::Source::Summary)
            connect(upper, &DataGrid::currentRowChanged, this,
                    [this] { m_w.command([&] { setGoodsList(); }); });
        // Views without a lower panel store null entries, so that the lists stay aligned with the
        // view indexes.
        m_lowerPanels << lowerPanel;
        m_lowerLabels << lowerLabel;
        m_views->addWidget(panel);
    }

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(selection);
    layout->addLayout(commands);
    layout->addWidget(m_views, 1);
    return tab;
}

// Returns the lower panels in view order, leaving out the null entries of views that have none.
QList<QWidget *> QueryTab::lowerPanels() const
{
    QList<QWidget *> panels;
    for (QWidget *p : std::as_const(m_lowerPanels)) {
        if (p)
            panels << p;
    }
    return panels;
}

// ---- Opening ---------------------------------------------------------------------

void QueryTab::resetRange()
{
    // The start date is firstOfMonth of today, or of the same day one month back when
    // rangeFromPreviousMonth is set. The end date is today.
    const QDate today = Clock::today();
    m_from->setValueText(firstOfMonth(m_d.rangeFromPreviousMonth ? today.addMonths(-1) : today));
    m_to->setValue(today);
}

// Each opening starts the query on its first view.
void QueryTab::resetView()
{
    // m_view resets even when there are no views. The guard keeps at(0) off an empty radio list.
    m_view = 0;
    if (!m_viewRadios.isEmpty()) {
        m_viewRadios.at(0)->setChecked(true);
        m_views->setCurrentIndex(0);
    }
}

// btn_UnChk is always created by build(), so it is used here without a null check. btn_Zdth exists
// only when the descriptor has a wholeReturnCaption.
void QueryTab::applyRights()
{
    // The popup items follow their buttons as the popups open.
    m_w.m_buttons.value(u"btn_UnChk"_s)->setEnabled(granted(m_w.kind().cancelRight));
    // Holding any one of wholeReturnRights enables the button. An empty list leaves it disabled,
    // because any_of on an empty range is false.
    if (QAbstractButton *whole = m_w.m_buttons.value(u"btn_Zdth"_s)) {
        whole->setEnabled(std::any_of(m_d.wholeReturnRights.cbegin(), m_d.wholeReturnRights.cend(),
                                      granted));
    }
}

// Does nothing without a department combo. After a refill, the first entry is selected.
void QueryTab::fillDepartments()
{
    if (!m_department)
        return;
    Combos::fillCodeCombo(m_department, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"id"_s,
                          m_d.allDepartmentsText);
    m_department->setCurrentIndex(0);
}

// Points the window's second-party panel at this tab's party box and clears that box. setView then
// reruns the query on the last view when queryKeepsView is set, or on view 0 otherwise.
void QueryTab::entered()
{
    m_w.secondPartyPanel()->setBox(m_party);
    m_party->clear();
    setView(m_d.queryKeepsView ? m_view : 0);
}

// ---- The views -------------------------------------------------------------------

DocumentWindow::QueryFilter QueryTab::filter() const
{
    // The party text is trimmed here. A department is added only when an entry is selected and its
    // code is not "-1", so "-1" means no department filter.
    DocumentWindow::QueryFilter f{m_from->dateText(), m_to->dateText(), m_party->text().trimmed(), {}};
    if (m_department && m_department->currentIndex() >= 0) {
        const QString code = Combos::getComboCode(m_department, m_department->currentIndex());
        if (code != u"-1"_s)
            f.department = code;
    }
    return f;
}

QString QueryTab::partyText() const
{
    // Only the DocumentReads queries use this text. The hook path gets the raw trimmed text
    // through filter() instead.
    return partyFilter(m_party->text(), m_d);
}

DataGrid *QueryTab::viewGrid(int view) const
{
    return m_w.grid(m_d.views.at(view).grid.name);
}

DataGrid *QueryTab::lowerGrid(int view) const
{
    const QueryView &v = m_d.views.at(view);
    // Returns null when the view names no lower grid. Callers skip such views.
    return v.lowerGrid.name.isEmpty() ? nullptr : m_w.grid(v.lowerGrid.name);
}

void QueryTab::setView(int index)
{
    // An out-of-range index is ignored. A view without a keyCaption leaves the key label with its
    // previous caption.
    if (index < 0 || index >= m_d.views.size())
        return;
    m_view = index;
    if (m_keyLabel && !m_d.views.at(index).keyCaption.isEmpty())
        m_keyLabel->setText(m_d.views.at(index).keyCaption);
    // Checks the radio and switches the page, then always runs a fresh query, even when the view
    // is unchanged.
    m_viewRadios.at(index)->setChecked(true);
    m_views->setCurrentIndex(index);
    btnSearch1Click();
}

void QueryTab::btnSearch1Click()
{
    // Hides the party panel and clears every lower caption before loading the current view's rows.
    m_w.secondPartyPanel()->hidePanel();
    for (QLabel *l : std::as_const(m_lowerLabels)) {
        if (l)
            l->clear();
    }
    const QueryView &v = m_d.views.at(m_view);
    DataGrid *g = viewGrid(m_view);
    // Every query starts unfiltered; a filter the user sets afterwards lasts
    // until the next query.
    g->clearFilter();
    // A department combo or memberQueryRows sends the query to the window's queryRows hook with
    // filter(). Every other case reads through DocumentReads with the descriptor's options.
    if (m_department || m_d.memberQueryRows) {
        g->setRows(m_w.queryRows(v, filter()));
        if (v.source == QueryView::Source::Documents)
            setDjDetailList();
        else if (v.source == QueryView::Source::Summary)
            setGoodsList();
        // Focus moves to the grid only when the query tab is the current page, so a query started
        // from another page leaves its focus alone.
        if (m_w.page()->currentIndex() == DocumentWindow::QueryTab)
            g->view()->setFocus();
        return;
    }
    DocumentReads::Range range{m_from->dateText(), m_to->dateText(), partyText()};
    range.partyMatchesNumber = m_d.queryMatchesNumber;
    range.unpaidAsEntered = m_d.queryUnpaidAsEntered;
    switch (v.source) {
    case QueryView::Source::Documents:
        g->setRows(DocumentReads::reviewedDocuments(m_d.kind, range));
        setDjDetailList();
        break;
    case QueryView::Source::Summary:
        // summaryByCode is set only for Summary and ledgerByDate only for Detail. The Detail query
        // also takes detailFlags.
        range.summaryByCode = m_d.summaryByCode;
        g->setRows(DocumentReads::goodsSummary(m_d.kind, range));
        setGoodsList();
        break;
    case QueryView::Source::Detail:
        range.ledgerByDate = m_d.detailByDate;
        g->setRows(DocumentReads::ledgerRows(m_d.kind, m_d.detailFlags, range));
        break;
    }
    if (m_w.page()->currentIndex() == DocumentWindow::QueryTab)
        g->view()->setFocus();
}

void QueryTab::setDjDetailList()
{
    // Refreshes every Documents view that has a lower grid, not only the current one. With no
    // current upper row, it clears the lower grid and skips the view.
    for (int i = 0; i < m_d.views.size(); ++i) {
        if (m_d.views.at(i).source != QueryView::Source::Documents)
            continue;
        DataGrid *upper = viewGrid(i);
        DataGrid *lower = lowerGrid(i);
        if (!lower)
            continue;
        if (m_lowerLabels.at(i))
            m_lowerLabels.at(i)->clear();
        if (upper->currentRow() < 0) {
            lower->clear();
            continue;
        }
        const QString number = upper->currentText(u"djh"_s);
        // The caption joins the djh number, the view's separator and the partner name column. For
        // example, number N1, separator " - " and partner P give "N1 - P".
        if (m_lowerLabels.at(i))
            m_lowerLabels.at(i)->setText(number + m_d.views.at(i).lowerLabelSeparator
                                          + upper->currentText(m_w.kind().partnerNameColumn));
        // lowerShowsLines picks between the window's documentLineRows hook and
        // DocumentReads::documentLedgerRows for the same number.
        lower->setRows(m_d.views.at(i).lowerShowsLines ? m_w.documentLineRows(number)
                                                        : DocumentReads::documentLedgerRows(number));
    }
}

void QueryTab::setGoodsList()
{
    for (int i = 0; i < m_d.views.size(); ++i) {
        if (m_d.views.at(i).source != QueryView::Source::Summary)
            continue;
        DataGrid *upper = viewGrid(i);
        DataGrid *lower = lowerGrid(i);
        if (!lower)
            continue;
        if (upper->currentRow() < 0) {
            lower->clear();
            if (m_lowerLabels.at(i))
                m_lowerLabels.at(i)->clear();
            continue;
        }
        // With a department combo, the caption becomes partner name plus "--" plus g_name, and the
        // rows come from the window's summaryLowerRows hook using the current filter and the upper
        // grid.
        if (m_department) {
            if (m_lowerLabels.at(i))
                m_lowerLabels.at(i)->setText(upper->currentText(m_w.kind().partnerNameColumn) + u"--"_s
                                              + upper->currentText(u"g_name"_s));
            lower->setRows(m_w.summaryLowerRows(filter(), *upper));
            continue;
        }
        if (m_lowerLabels.at(i))
            m_lowerLabels.at(i)->setText(upper->currentText(u"g_name"_s));
        // Otherwise the lower grid gets the ledger rows of the upper row's g_sn over the same
        // dates and party, with summaryFlags. summaryByCode and unpaidAsEntered are left unset
        // here.
        DocumentReads::Range range{m_from->dateText(), m_to->dateText(), partyText()};
        range.partyMatchesNumber = m_d.queryMatchesNumber;
        lower->setRows(DocumentReads::ledgerRows(m_d.kind, m_d.summaryFlags, range,
                                                 upper->currentText(u"g_sn"_s)));
    }
}

// ---- Commands on the documents ---------------------------------------------------

void QueryTab::btn_Chakan3Click()
{
    // The number comes from the upper grid's djh column in Documents views, the lower grid's
    // numberColumn in Summary views and the upper grid's numberColumn in Detail views. It stays
    // empty when the grid it reads has no current row.
    const QueryView &v = m_d.views.at(m_view);
    QString number;
    switch (v.source) {
    case QueryView::Source::Documents:
        if (viewGrid(m_view)->currentRow() >= 0)
            number = viewGrid(m_view)->currentText(u"djh"_s);
        break;
    case QueryView::Source::Summary:
        if (DataGrid *lower = lowerGrid(m_view); lower && lower->currentRow() >= 0)
            number = lower->currentText(numberColumn);
        break;
    case QueryView::Source::Detail:
        if (viewGrid(m_view)->currentRow() >= 0)
            number = viewGrid(m_view)->currentText(numberColumn);
        break;
    }
    // Rows of other kinds (the returns among a goods' rows) are not shown.
    if (number.startsWith(m_d.kind))
        m_w.setPrinPara(number, DocumentWindow::PrintSource::Stored, Report::Mode::Preview);
}

void QueryTab::btn_Prin3Click()
{
    const QueryView &v = m_d.views.at(m_view);
    DataGrid *g = viewGrid(m_view);
    // printNeedsRows stops printing when the grid shows no rows, for example when a filter hides
    // them all.
    if (v.printNeedsRows && g->shownRowCount() == 0)
        return;
    QMap<QString, QString> variables{{u"date1"_s, m_from->dateText()}, {u"date2"_s, m_to->dateText()}};
    // With printTitlePartyDefault set, the title is the typed party, or that default when the
    // party is empty, followed by printTitle. Party "P" and printTitle " list" give "P list".
    if (!v.printTitlePartyDefault.isEmpty()) {
        const QString party = m_party->text().trimmed();
        variables.insert(u"bTitle"_s, (party.isEmpty() ? v.printTitlePartyDefault : party) + v.printTitle);
    } else if (!v.printTitle.isEmpty()) {
        variables.insert(u"bTitle"_s, v.printTitle);
    }
    ListPrint::preview(v.printTemplate, *g, v.printDataset, variables, &m_w);
}

void QueryTab::btn_Export3Click()
{
    DataGrid *g = viewGrid(m_view);
    // The check uses rowCount, not shownRowCount, so a grid whose rows are all filtered out can
    // still be exported.
    if (g->rowCount() > 0)
        g->exportWithDialog();
}

void QueryTab::btn_UnChkClick()
{
    // Cancelling a review works only on Documents views. Other views get a message.
    if (m_d.views.at(m_view).source != QueryView::Source::Documents) {
        inform(DocumentTexts::cancelOnlyInDocuments);
        return;
    }
    DataGrid *g = viewGrid(m_view);
    if (g->currentRow() < 0)
        return;
    const QString number = g->currentText(u"djh"_s);
    // Runs in three stages: the check may refuse outright, the user may decline the questions that
    // ask() puts (nullopt), and cancelReview may still refuse. Only full success requeries the
    // list.
    const Ledger::Check check = Ledger::checkCancelReview(number);
    if (check.refused()) {
        inform(check.refusal);
        return;
    }
    const std::optional<Ledger::Answers> answers = ask(check);
    if (!answers)
        return;
    const Ledger::Outcome outcome = Ledger::cancelReview(number, *answers);
    if (outcome.refused()) {
        inform(outcome.refusal);
        return;
    }
    btnSearch1Click();
}

// The whole-document return: the number waits in returnDocNumber until the
// return window opens (the main window does not clear it when a modal
// window closes).
void QueryTab::btnWholeReturnClick()
{
    // Only a Documents view with a current row can start a whole-document return. The window
    // closes right after storing the number.
    if (m_d.views.at(m_view).source != QueryView::Source::Documents) {
        inform(DocumentTexts::returnOnlyInDocuments);
        return;
    }
    DataGrid *g = viewGrid(m_view);
    if (g->currentRow() < 0)
        return;
    Session::handOver().returnDocNumber = g->currentText(u"djh"_s);
    m_w.close();
}

} // namespace Frames

// ---- The window's query methods, forwarded to the tab ----------------------------

void DocumentWindow::btnSearch1Click()
{
    // Each of these DocumentWindow methods passes its call unchanged to m_query.
    m_query->btnSearch1Click();
}

void DocumentWindow::setView(int index)
{
    m_query->setView(index);
}

int DocumentWindow::currentView() const
{
    return m_query->currentView();
}

void DocumentWindow::setDjDetailList()
{
    m_query->setDjDetailList();
}

void DocumentWindow::setGoodsList()
{
    m_query->setGoodsList();
}

void DocumentWindow::btn_Chakan3Click()
{
    m_query->btn_Chakan3Click();
}

void DocumentWindow::btn_Prin3Click()
{
    m_query->btn_Prin3Click();
}

void DocumentWindow::btn_Export3Click()
{
    m_query->btn_Export3Click();
}

void DocumentWindow::btn_UnChkClick()
{
    m_query->btn_UnChkClick();
}

void DocumentWindow::btnWholeReturnClick()
{
    m_query->btnWholeReturnClick();
}
