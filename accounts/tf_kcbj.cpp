/*
 * Builds the 今日事件提醒 dialog with two tab pages: a low-stock grid searched by a keyword, and a
 * receivables grid filtered by customer through a lookup panel tied to the customer box.
 * formActivate prepares both grids from the login's display, loads the panel's customers and lists
 * low stock on the first page. Switching tabs queries the page shown, and m_opening keeps the
 * reset in formActivate from triggering that query. The chosen customer passes through
 * Session::handOver().selCustomerSN, which the panel is given as its code target and
 * queryReceivables reads. Keys and the customer box's event filter drive the panel.
 */
#include "tf_kcbj.h"

#include "datagrid.h"
#include "edits.h"
#include "errors.h"
#include "griddisplay.h"
#include "listprint.h"
#include "lookuppanel.h"
#include "reports/reminders.h"
#include "reportseam.h"
#include "services/partners.h"
#include "services/session.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Serves both as the panel's blank text and as the text queryReceivables treats like an empty box,
// so the two uses always match.
const QString allCustomersText = u"全部客户"_s;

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

// Puts a record count in the footer of the given column; the column is taken by value and returned
// changed.
Grid::Column counted(Grid::Column c)
{
    c.footer = {Grid::Footer::Kind::Count, u"记录数："_s, true};
    return c;
}

QList<Grid::Column> lowStockColumns()
{
    return {counted(column(u"g_sn"_s, u"商品编号"_s, 110)),
            column(u"g_name"_s, u"商品名称"_s, 180),
            column(u"dw_name"_s, u"单位"_s, 50),
            column(u"gg_name"_s, u"规格型号"_s, 100),
            column(u"color_name"_s, u"颜色"_s, 60),
            column(u"kc"_s, u"当前库存"_s, 90, Grid::Format::Quantity),
            column(u"g_zdkc"_s, u"最低库存"_s, 90, Grid::Format::Quantity)};
}

QList<Grid::Column> receivableColumns()
{
    // Owed amounts show red, and their sum appears in the footer.
    Grid::Column owed = column(u"k_ljje"_s, u"欠款金额"_s, 100, Grid::Format::Money);
    owed.textColour = Qt::red;
    owed.footer = {Grid::Footer::Kind::Sum, {}, true};
    return {counted(column(u"kh_name"_s, u"客户名称"_s, 160)),
            column(u"gl_djh"_s, u"单据号"_s, 130),
            column(u"k_rq"_s, u"开单日期"_s, 130),
            owed,
            column(u"k_fkfs"_s, u"收款方式"_s, 80),
            column(u"k_djtxt"_s, u"单据类型"_s, 90),
            column(u"k_note"_s, u"备注"_s, 160)};
}

QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// A parameter that turns a column off: "0" or "False".
bool switchedOff(const QString &parameter)
{
    // Surrounding spaces are ignored. "0" must match exactly, and "False" matches in any case, so
    // " false " also turns the column off; any other value leaves it on.
    const QString v = parameter.trimmed();
    return v == u"0"_s || v.compare(u"False"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

TF_Kcbj::TF_Kcbj(QWidget *parent) : FormDialog(parent)
{
    setObjectName(u"TF_Kcbj"_s);
    setWindowTitle(u"今日事件提醒"_s);
    resize(860, 520);

    m_pages = new QTabWidget;
    m_pages->setObjectName(u"RzPageControl1"_s);

    // 商品库存量报警
    auto *stockPage = new QWidget;
    stockPage->setObjectName(u"TabSheet1"_s);
    m_key = new FilteredLineEdit;
    m_key->setObjectName(u"tkey"_s);
    QPushButton *search3 = button(u"btnSearch3"_s, u"查询(F2)"_s);
    QPushButton *print3 = button(u"btn_Prin3"_s, u"打印"_s);
    QPushButton *export3 = button(u"btn_Export3"_s, u"导出"_s);
    QPushButton *exit3 = button(u"btn_Exit3"_s, u"退出"_s);
    auto *stockBar = new QHBoxLayout;
    stockBar->addWidget(new QLabel(u"输入商品相关信息进行查询："_s));
    stockBar->addWidget(m_key, 1);
    for (QPushButton *b : {search3, print3, export3, exit3})
        stockBar->addWidget(b);
    m_lowStock = new DataGrid;
    m_lowStock->setObjectName(u"cxGrid3"_s);
    m_lowStock->setColumns(lowStockColumns());
    auto *stockLayout = new QVBoxLayout(stockPage);
    stockLayout->addLayout(stockBar);
    stockLayout->addWidget(m_lowStock, 1);
    m_pages->addTab(stockPage, u"商品库存量报警"_s);

    // 我方收款提醒
    auto *moneyPage = new QWidget;
    moneyPage->setObjectName(u"TabSheet2"_s);
    m_customer = new QLineEdit;
    m_customer->setObjectName(u"tKhName"_s);
    m_customer->setToolTip(u"回车键开始查询"_s);
    // The filter sees each key typed here before the box does; see eventFilter.
    m_customer->installEventFilter(this);
    QPushButton *chooser = button(u"btnGhsSele"_s, u"…"_s);
    QPushButton *search1 = button(u"btnSearch1"_s, u"查询(F2)"_s);
    QPushButton *export1 = button(u"btn_Export"_s, u"导出"_s);
    QPushButton *exit1 = button(u"btn_Exit"_s, u"退出"_s);
    auto *moneyBar = new QHBoxLayout;
    moneyBar->addWidget(new QLabel(u"客户名称："_s));
    moneyBar->addWidget(m_customer, 1);
    for (QPushButton *b : {chooser, search1, export1, exit1})
        moneyBar->addWidget(b);
    m_receivables = new DataGrid;
    m_receivables->setObjectName(u"cxGrid1"_s);
    m_receivables->setColumns(receivableColumns());
    auto *moneyLayout = new QVBoxLayout(moneyPage);
    moneyLayout->addLayout(moneyBar);
    moneyLayout->addWidget(m_receivables, 1);
    m_pages->addTab(moneyPage, u"我方收款提醒"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // The customer panel over the receivables page.
    m_panel = new LookupPanel(m_customer, this);
    m_panel->setObjectName(u"RzPanel_Kh"_s);
    m_panel->setColumns({{u"kh_sn"_s, u"编号"_s, 80},
                         {u"kh_name"_s, u"客户名称"_s, 150},
                         {u"kh_lxr"_s, u"联系人"_s, 70},
                         {u"kh_tele"_s, u"联系电话"_s, 100},
                         {u"kh_address"_s, u"联系地址"_s, 160}});
    m_panel->setCodeField(u"kh_sn"_s);
    m_panel->setNameField(u"kh_name"_s);
    m_panel->setFilterFields({u"kh_name"_s, u"kh_jm"_s, u"kh_sn"_s});
    m_panel->setBlankTexts({allCustomersText});
    m_panel->setCodeTarget(&Session::handOver().selCustomerSN);
    m_all = new QCheckBox(u"查询全部客户"_s);
    m_all->setObjectName(u"cbAllCustomers"_s);
    // The 查询全部客户 box sits in the panel's own layout, so it shows and hides with the panel.
    m_panel->layout()->addWidget(m_all);
    m_panel->hidePanel();

    connect(search3, &QPushButton::clicked, this, [this] { queryLowStock(); });
    connect(print3, &QPushButton::clicked, this, [this] { printLowStock(); });
    connect(export3, &QPushButton::clicked, this, [this] { m_lowStock->exportWithDialog(); });
    connect(search1, &QPushButton::clicked, this, [this] { queryReceivables(); });
    connect(export1, &QPushButton::clicked, this, [this] { m_receivables->exportWithDialog(); });
    for (QPushButton *exit : {exit1, exit3})
        connect(exit, &QPushButton::clicked, this, [this] { reject(); });
    // Opening the chooser unticks 查询全部客户 before the panel lists all customers.
    connect(chooser, &QPushButton::clicked, this, [this] {
        m_all->setChecked(false);
        m_panel->showAll();
    });
    // A choice in the panel lists receivables at once.
    connect(m_panel, &LookupPanel::chosen, this, [this] { queryReceivables(); });
    // Only ticking acts; unticking runs no query.
    connect(m_all, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            chooseAllCustomers();
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { pageShown(page); });
}

void TF_Kcbj::formActivate()
{
    const Session::State &s = Session::state();
    // m_opening blocks pageShown while page 0 is selected here, so low stock is queried only once,
    // at the end.
    m_opening = true;
    m_key->clear();
    m_lowStock->setDisplay(GridDisplay::ofLogin());
    m_receivables->setDisplay(GridDisplay::ofLogin());
    // The colour column follows the session's colour parameter.
    m_lowStock->setColumnVisible(u"color_name"_s, !switchedOff(s.paramUseColour));
    m_pages->setCurrentIndex(0);
    m_opening = false;
    m_panel->hidePanel();
    // If loading the customers fails inside the guard, the opening still goes on to the low-stock
    // query.
    Errors::guard([&] { m_panel->setRows(Partners::saleCustomers()); });
    queryLowStock();
}

void TF_Kcbj::pageShown(int page)
{
    if (m_opening)
        return;
    // Page 1 is the receivables page. Its box is cleared, so the list shows every customer. Any
    // other page hides the panel and lists low stock.
    if (page == 1) {
        m_customer->clear();
        queryReceivables();
    } else {
        m_panel->hidePanel();
        queryLowStock();
    }
}

void TF_Kcbj::queryLowStock()
{
    Errors::guard([&] { m_lowStock->setRows(Reports::lowStockGoods(m_key->text().trimmed())); });
}

void TF_Kcbj::queryReceivables()
{
    const QString name = m_customer->text().trimmed();
    // An empty optional asks for all customers. Otherwise the hand-over code is sent, not the
    // typed name, so the text only decides between all customers and that code.
    std::optional<QString> customer;
    if (!name.isEmpty() && name != allCustomersText)
        customer = Session::handOver().selCustomerSN;
    Errors::guard([&] { m_receivables->setRows(Reports::customerBalances(customer)); });
}

void TF_Kcbj::chooseAllCustomers()
{
    m_customer->clear();
    // Clearing the hand-over too keeps a later query with typed text from reusing the earlier
    // customer.
    Session::handOver().selCustomerSN.clear();
    m_panel->hidePanel();
    queryReceivables();
}

void TF_Kcbj::printLowStock()
{
    const Session::State &s = Session::state();
    Report::Inputs inputs;
    // The grid's rows go to the kcbjb template as dataset frxDBDataset3, with the session's money
    // and quantity decimals.
    inputs.datasets << ListPrint::allRowsDataset(*m_lowStock, u"frxDBDataset3"_s);
    inputs.moneyDecimals = s.paramMoneyDecimals;
    inputs.qtyDecimals = s.paramQtyDecimals;
    ReportSeam::show(u"kcbjb"_s, [&] { return inputs; }, this);
}

bool TF_Kcbj::formKeyDown(QKeyEvent *event)
{
    // Read before the switch so F5 and Escape act on the panel's state at the moment of the key
    // press.
    const bool panelShown = m_panel->isVisible();
    switch (event->key()) {
    case Qt::Key_F2:
        if (m_pages->currentIndex() == 0)
            queryLowStock();
        else
            queryReceivables();
        return true;
    case Qt::Key_F5:
        // F5 is handled only while the panel shows; otherwise false is returned and the key goes
        // on.
        if (panelShown)
            m_panel->choose();
        return panelShown;
    case Qt::Key_Escape:
        // Escape first closes an open panel; a second Escape closes the dialog.
        if (panelShown) {
            m_panel->hidePanel();
            return true;
        }
        reject();
        return true;
    default:
        return false;
    }
}

bool TF_Kcbj::eventFilter(QObject *watched, QEvent *event)
{
    // Every key typed in the customer box asks for a choice again: the panel
    // shows, filtered, and "查询全部客户" is unticked.
    if (watched == m_customer && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Escape, F5 and F2 are left out because formKeyDown gives them their own meaning. Every
        // event still goes on to the base class's filter.
        if (key != Qt::Key_Escape && key != Qt::Key_F5 && key != Qt::Key_F2)
            m_all->setChecked(false);
    }
    return FormDialog::eventFilter(watched, event);
}
