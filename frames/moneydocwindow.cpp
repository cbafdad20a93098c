/*
 * Lists one kind of money document in a report window and runs the adds, edits, deletes and
 * reviews on them. The constructor builds the date and party filters, the grid columns, the
 * toolbar actions and a right-click menu whose entries preparePopup enables for the current row.
 * query reloads the grid through MoneyDocs::list. Each action reads the current row's id and
 * review flag from the grid, runs a MoneyDocs or Ledger command, then re-queries. Editors open
 * through the replaceable openEditor.
 */
#include "moneydocwindow.h"

#include "datagrid.h"
#include "dialogs.h"
#include "documentpreview.h"
#include "errors.h"
#include "ledger/commands.h"
#include "ledger/moneydocs.h"
#include "reportseam.h"
#include "services/session.h"

#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Columns default to text, so only the money and tick columns name their format.
Grid::Column column(const QString &field, const QString &caption, int width,
                    Grid::Format format = Grid::Format::Text)
{
    Grid::Column c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.format = format;
    return c;
}

// Review on save is on unless the trimmed parameter is 0 or False in any letter case, so an empty
// parameter counts as on.
bool reviewOnSave()
{
    const QString text = Session::state().paramReviewOnSave.trimmed();
    return text != u"0"_s && text.compare(u"False"_s, Qt::CaseInsensitive) != 0;
}

} // namespace

MoneyDocWindow::MoneyDocWindow(MoneyDocDescriptor descriptor, QWidget *parent)
    : ReportWindow(parent), m_d(std::move(descriptor))
{
    setWindowTitle(m_d.caption);
    addDates(u"查询日期："_s, {u"tdate11"_s, u"tdate12"_s, u"btnMenu1"_s});
    addPartyBox(m_d.party);
    addQueryButton(u"btnSearch1"_s);
    // The placeholder is set only when a child line edit carries the party box's name.
    if (auto *box = findChild<QLineEdit *>(m_d.party.boxName))
        box->setPlaceholderText(u"回车键开始查询"_s);

    ReportView view;
    view.gridName = u"cxGrid1View"_s;
    Grid::Column number = column(u"gl_djh"_s, u"单据编号"_s, 120);
    number.footer = {Grid::Footer::Kind::Count, u"记录数："_s, true};
    Grid::Column amount = column(m_d.amountColumn, m_d.amountCaption, 100, Grid::Format::Money);
    amount.footer = {Grid::Footer::Kind::Sum, {}, true};
    view.columns = {number,
                    column(u"k_rq"_s, u"开单日期"_s, 90),
                    column(m_d.partyNameColumn, m_d.partyNameCaption, 160),
                    amount,
                    column(u"k_check"_s, u"审核"_s, 50, Grid::Format::Tick),
                    column(u"a_name"_s, u"操作员"_s, 80),
                    column(u"k_note"_s, u"备注"_s, 200)};
    view.templateName = m_d.listTemplate;
    view.dataset = u"frxDBDataset1"_s;
    addView(view);

    addAction({u"btn_Add"_s, u"增加"_s}, [this] { add(); });
    addAction({u"btn_Modi"_s, u"修改"_s}, [this] { modify(); });
    addAction({u"btn_Dele"_s, u"删除"_s}, [this] { remove(); });
    ReportAction checkAll{u"btn_Check"_s, u"审核全部"_s};
    // The right is checked only through this callback; preparePopup and reviewAll read the
    // button's enabled state rather than the right itself.
    checkAll.allowed = [this] { return Session::hasRight(u"wlzk"_s, m_d.reviewRight); };
    m_checkAll = addAction(checkAll, [this] { reviewAll(); });
    addAction({u"btn_ChaKan"_s, u"查看单据"_s}, [this] { viewVoucher(); });
    addAction({u"btn_Export"_s, u"导出"_s}, [this] { exportView(); });
    addAction({u"btn_Prin"_s, u"打印"_s}, [this] { printView(); });
    addAction({u"btn_Exit"_s, u"退出"_s}, [this] { reject(); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(u"PopupMenu1"_s);
    m_popupAdd = m_popup->addAction(u"增加(&W)"_s, this, [this] { Errors::guard([this] { add(); }); });
    m_popupModify =
        m_popup->addAction(u"修改(&X)"_s, this, [this] { Errors::guard([this] { modify(); }); });
    m_popupDelete =
        m_popup->addAction(u"删除(&Y)"_s, this, [this] { Errors::guard([this] { remove(); }); });
    m_popupReview = m_popup->addAction(u"审核(&Z)"_s, this,
                                       [this] { Errors::guard([this] { reviewOrCancel(); }); });
    connect(grid(0), &DataGrid::popupRequested, this, [this](const QPoint &at) {
        if (grid(0)->rowCount() == 0)
            return;
        preparePopup();
        m_popup->popup(at);
    });

    // The default editor opens modally, centred on this window, and returns its result once
    // closed. add and modify see only that Result, so a replacement can return one without showing
    // a dialog.
    openEditor = [](MoneyDocEditor &editor) {
        editor.centreOnOwner();
        editor.openModal();
        return editor.result();
    };
}

void MoneyDocWindow::openWindow()
{
    updateActions();
}

void MoneyDocWindow::query()
{
    grid(0)->setRows(MoneyDocs::list(m_d.kind, fromText(), toText(), partyFilter()));
}

void MoneyDocWindow::refresh()
{
    // The current number is read before query replaces the rows, then located again so the cursor
    // stays on the same document.
    const QString number = grid(0)->currentText(u"gl_djh"_s);
    query();
    if (!number.isEmpty())
        grid(0)->locate(u"gl_djh"_s, number);
}

qint64 MoneyDocWindow::currentId() const
{
    // Zero stands for no current row, and each action that calls this returns at once on it.
    if (grid(0)->rowCount() == 0 || grid(0)->currentRow() < 0)
        return 0;
    return grid(0)->currentValue(u"id"_s).toLongLong();
}

bool MoneyDocWindow::currentReviewed() const
{
    // Only a k_check of 1 counts as reviewed; any other value, including an empty cell, counts as
    // not reviewed.
    return grid(0)->currentValue(u"k_check"_s).toInt() == 1;
}

void MoneyDocWindow::preparePopup()
{
    const bool reviewed = currentReviewed();
    m_popupModify->setEnabled(!reviewed);
    m_popupDelete->setEnabled(!reviewed);
    m_popupReview->setEnabled(m_checkAll->isEnabled());
    m_popupReview->setText(reviewed ? u"取消审核(&Z)"_s : u"审核(&Z)"_s);
}

void MoneyDocWindow::add()
{
    if (partyCode().isEmpty()) {
        Dialogs::messages().information(MoneyDocs::member(m_d.kind).noPartyRefusal);
        return;
    }
    // The editor is owned here and destroyed when this method returns, after its result has been
    // copied out.
    std::unique_ptr<MoneyDocEditor> editor(MoneyDocEditor::forAdding(m_d.editor, partyCode(), this));
    const MoneyDocEditor::Result result = openEditor(*editor);
    if (!result.saved)
        return;
    // Reviewed by its id as a command of its own, without the review right:
    // also when its date lies outside the listed range.
    if (reviewOnSave())
        Ledger::review(m_d.kind, result.id);
    query();
    grid(0)->locate(u"gl_djh"_s, result.number);
}

void MoneyDocWindow::modify()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    // The check uses the grid's k_check as listed, not a fresh read of the document.
    if (currentReviewed()) {
        Dialogs::messages().information(MoneyDocs::reviewedNoModify);
        return;
    }
    std::unique_ptr<MoneyDocEditor> editor(MoneyDocEditor::forModifying(m_d.editor, id, this));
    const MoneyDocEditor::Result result = openEditor(*editor);
    if (!result.saved)
        return;
    query();
    grid(0)->locate(u"gl_djh"_s, result.number);
}

void MoneyDocWindow::remove()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (currentReviewed()) {
        Dialogs::messages().information(MoneyDocs::reviewedNoDelete);
        return;
    }
    if (Dialogs::messages().question(m_d.deleteQuestion) != Dialogs::Answer::Yes)
        return;
    // A refusal from the delete is shown, and the list is re-queried either way.
    const QString refusal = MoneyDocs::remove(id);
    if (!refusal.isEmpty())
        Dialogs::messages().information(refusal);
    query();
}

void MoneyDocWindow::reviewOrCancel()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (currentReviewed()) {
        if (Dialogs::messages().question(m_d.cancelQuestion) != Dialogs::Answer::Yes)
            return;
        MoneyDocs::cancelReview(id);
    } else {
        if (Dialogs::messages().question(m_d.reviewQuestion) != Dialogs::Answer::Yes)
            return;
        Ledger::review(m_d.kind, id);
    }
    // refresh rather than query keeps the reviewed or reopened document as the current row.
    refresh();
}

void MoneyDocWindow::reviewAll()
{
    // Nothing happens on an empty list or when the review button is disabled.
    if (grid(0)->rowCount() == 0 || !m_checkAll->isEnabled())
        return;
    if (Dialogs::messages().question(u"您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n"
                                     u"如需审核某个单据，请按右键！"_s)
        != Dialogs::Answer::Yes)
        return;
    // The listed rows, newest first; each review is its own transaction.
    QList<qint64> pending;
    // total counts every listed row, reviewed or not, and the closing message reports it beside
    // the successful reviews; with 10 rows, 3 already reviewed and 7 reviews succeeding, the
    // message reads 10 and 7.
    const int total = grid(0)->rowCount();
    for (int row = 0; row < total; ++row) {
        const Db::Rows &rows = grid(0)->rows();
        if (rows[row].integer(u"k_check"_s) != 1)
            pending << rows[row].integer(u"id"_s);
    }
    // The range is the number of pending ids, and the value moves by one per review. The dialog
    // appears only if the run lasts over 500 ms, and it offers no cancel.
    QProgressDialog progress(u"正在审核单据…"_s, QString(), 0, int(pending.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setCancelButton(nullptr);
    int done = 0;
    for (int i = 0; i < pending.size(); ++i) {
        if (Ledger::review(m_d.kind, pending[i]).done())
            ++done;
        progress.setValue(i + 1);
    }
    query();
    Dialogs::messages().information(u"审核完成，共 "_s + QString::number(total) + u" 个单据，"_s
                                    + u"\r\n\r\n"_s + u"审核成功 "_s + QString::number(done)
                                    + u" 个单据。"_s);
}

void MoneyDocWindow::viewVoucher()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    // The inputs are built inside the callback from a fresh read of the voucher by its id, not
    // from the grid's row.
    ReportSeam::show(m_d.voucherTemplate, [id] {
        const MoneyDocs::Voucher v = MoneyDocs::voucher(id);
        Report::Inputs inputs;
        inputs.datasets << DocumentPreview::rowsDataset(v.rows, u"ysyfkd"_s);
        inputs.variables = v.variables;
        inputs.moneyDecimals = Session::state().paramMoneyDecimals;
        inputs.qtyDecimals = Session::state().paramQtyDecimals;
        return inputs;
    }, this);
}
