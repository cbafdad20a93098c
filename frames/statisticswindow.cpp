/*
 * Builds grid column lists for movement reports, and StatisticsWindow, a ReportWindow configured
 * entirely by a StatisticsDescriptor. The constructor adds the filter boxes, the document list
 * view, an optional summary view, the kind menu and the toolbar actions. query() turns the
 * window's choices into a LedgerRowQuery through currentQuery and fills the grid of the view that
 * shows. openWindow applies the session parameters to the colour and goods note columns. Kind
 * filtering and document preview act only on view 0, the document list.
 */
#include "statisticswindow.h"

#include "documentpreview.h"
#include "services/session.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {

// A parameter that turns a column off: "0" or "False".
bool switchedOff(const QString &parameter)
{
    // The value is trimmed and "False" is compared without case, so " 0 " and "false" both switch
    // a column off. Any other value, including an empty one, leaves the column on.
    const QString v = parameter.trimmed();
    return v == u"0"_s || v.compare(u"False"_s, Qt::CaseInsensitive) == 0;
}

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

Grid::Column hidden(const QString &field)
{
    // A hidden column keeps its field in the rows; for example, filterKind filters on the hidden
    // gl_flag column.
    Grid::Column c = column(field, field, 60);
    c.visible = false;
    return c;
}

} // namespace

namespace StatisticsColumns {

QList<Grid::Column> movement(const QString &dateCaption, int priceRights, bool noteShown,
                             const QString &noteCaption, bool withClass)
{
    Grid::Column number = column(u"gl_djh"_s, u"单据号"_s, 120);
    // The number column carries the text "记录数：" and the date column next to it carries the row
    // count, so the two read together in the footer.
    number.footer = {Grid::Footer::Kind::Text, u"记录数："_s, true};
    Grid::Column date = column(u"gl_kdrq"_s, dateCaption, 130);
    date.footer = {Grid::Footer::Kind::Count, {}, true};
    Grid::Column price = column(u"gl_dj"_s, u"单价"_s, 80, Grid::Format::Money);
    // Price and amount carry the caller's rights flags; quantity carries none and stays visible.
    price.rights = priceRights;
    Grid::Column qty = column(u"gl_sl"_s, u"数量"_s, 80, Grid::Format::Quantity);
    qty.footer = {Grid::Footer::Kind::Sum, {}, true};
    Grid::Column amount = column(u"gl_zje"_s, u"总金额"_s, 90, Grid::Format::Money);
    amount.rights = priceRights;
    amount.footer = {Grid::Footer::Kind::Sum, {}, true};
    Grid::Column note = column(u"gl_note"_s, noteCaption, 140);
    note.visible = noteShown;

    // The first five columns always lead, in this order, before the optional class column.
    QList<Grid::Column> columns{number, date, column(u"ghs_name"_s, u"相关单位"_s, 140),
                                column(u"g_sn"_s, u"商品编号"_s, 100),
                                column(u"g_name"_s, u"商品名称"_s, 160)};
    // When withClass is set, the class column goes right after the goods name, which moves every
    // later column one place to the right.
    if (withClass)
        columns << column(u"gc_name"_s, u"类别名称"_s, 100);
    columns << price << qty << amount << column(u"dw_name"_s, u"单位"_s, 50)
            << column(u"gg_name"_s, u"规格型号"_s, 90) << column(u"color_name"_s, u"颜色"_s, 60)
            << column(u"t_ph"_s, u"备注"_s, 120) << note << hidden(u"id"_s)
            << hidden(u"gl_flag"_s) << hidden(u"ghs_sn"_s) << hidden(u"g_jm"_s);
    return columns;
}

} // namespace StatisticsColumns

StatisticsWindow::StatisticsWindow(StatisticsDescriptor descriptor, QWidget *parent)
    : ReportWindow(parent), m_d(std::move(descriptor))
{
    setWindowTitle(m_d.caption);
    addDates();
    addPartyBox(m_d.party);
    addKeywordBox(m_d.keywordLabel);
    if (!m_d.classLabel.isEmpty())
        addClassBox(m_d.classLabel, m_d.classSingleClick, m_d.classPlain);
    addQueryButton();

    addView(m_d.list);
    // The summary, when present, becomes view 1; the document list is always view 0.
    if (m_d.summary)
        addView(m_d.summary->view);
    addNumberPopup();

    m_kindMenu = new QMenu(this);
    m_kindMenu->setObjectName(u"PopupMenu_GuoLv"_s);
    // Each action captures its index rather than the kind itself, and filterKind checks that index
    // again before using it.
    for (int i = 0; i < m_d.kinds.size(); ++i) {
        QAction *item = m_kindMenu->addAction(m_d.kinds[i].caption);
        connect(item, &QAction::triggered, this, [this, i] { filterKind(i); });
    }
    addMenuAction({u"btn_GuoLv"_s, u"数据过滤"_s}, m_kindMenu);
    addAction({u"btn_ChaKan"_s, u"查看单据"_s, true}, [this] { viewDocument(); });
    // Printing carries the descriptor's printRights.
    addAction({u"btn_Prin"_s, u"打印"_s, false, m_d.printRights}, [this] { printView(); });
    addAction({u"btn_Export"_s, u"导出"_s, true}, [this] { exportView(); });
    addAction({u"btn_Exit"_s, u"退出"_s}, [this] { reject(); });
}

Reports::LedgerRowQuery StatisticsWindow::currentQuery() const
{
    Reports::LedgerRowQuery q;
    q.partnerFlags = m_d.partnerFlags;
    q.departmentFlags = m_d.departmentFlags;
    q.party = partyFilter();
    q.keywordColumns = m_d.keywordColumns;
    q.keyword = keyword();
    q.withClassName = m_d.classJoin;
    q.classCode = classCode();
    q.from = fromText();
    q.to = toText();
    return q;
}

void StatisticsWindow::query()
{
    const Reports::LedgerRowQuery q = currentQuery();
    DataGrid *list = grid(0);
    // The list's kind filter is cleared on every query, even when only the summary grid gets new
    // rows.
    list->clearFilter();
    // The document list is queried when it shows or when there is no summary, using the
    // descriptor's listRows if set and Reports::ledgerRows otherwise. Otherwise only grid 1 is
    // refilled.
    if (currentView() == 0 || !m_d.summary) {
        list->setRows(m_d.listRows ? m_d.listRows(q) : Reports::ledgerRows(q));
    } else {
        grid(1)->setRows(m_d.summary->rows(q));
    }
}

void StatisticsWindow::openWindow()
{
    const Session::State &s = Session::state();
    // Each view's grid is checked for the columns first, because a summary grid need not have
    // them.
    for (int v = 0; v < viewCount(); ++v) {
        DataGrid *g = grid(v);
        if (g->hasColumn(u"color_name"_s))
            g->setColumnVisible(u"color_name"_s, !switchedOff(s.paramUseColour));
        if (g->hasColumn(u"t_ph"_s))
            g->setColumnVisible(u"t_ph"_s, !switchedOff(s.paramShowGoodsNote));
    }
}

void StatisticsWindow::filterKind(int index)
{
    // An out-of-range index, or any view other than the list, does nothing.
    if (currentView() != 0 || index < 0 || index >= m_d.kinds.size())
        return;
    const QString flag = m_d.kinds[index].flag;
    // An empty flag, as in the first menu item, removes the filter so every row shows.
    if (flag.isEmpty())
        grid(0)->clearFilter();
    else
        grid(0)->setFilter({{u"gl_flag"_s, Grid::Criterion::Op::Equals, flag}});
}

void StatisticsWindow::viewDocument()
{
    // With no rows or no current row there is no document number to preview.
    if (currentView() != 0 || grid(0)->rowCount() == 0 || grid(0)->currentRow() < 0)
        return;
    DocumentPreview::previewDocument(grid(0)->currentText(u"gl_djh"_s), m_d.viewedPrefixes, this);
}

QMap<QString, QString> StatisticsWindow::printVariables() const
{
    // An empty map gives the print no variables; the title variable is given only for the document
    // list.
    if (!m_d.titleVariable || currentView() != 0)
        return {};
    return {{u"title"_s, m_d.caption}};
}
