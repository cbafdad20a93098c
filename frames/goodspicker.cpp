/*
 * A goods picker dialog: on the right the operator finds goods in a flat list or in a class tree
 * beside its goods, and adds them to a staging table shown on the left, from which OK copies them
 * to the opener's entry or pending document. The descriptor m_d fixes the columns, which list and
 * filter are read, how a row is priced and how duplicates and short stock are handled; the
 * opener's m_params give the kind, supplier, date, number and target. Activation clears the
 * staging and reloads the tree and the first list, and changes to the staging are followed by
 * reloadStaged. A single selected row goes through the line editor, while several rows, or a
 * double click when the session allows it, are staged directly by stageGoods. Closing with staged
 * rows asks whether to copy them first.
 */
#include "goodspicker.h"

#include "classtree.h"
#include "datagrid.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "goodsclasstree.h"
#include "goodseditoropening.h"
#include "griddisplay.h"
#include "ledger/commands.h"
#include "ledger/production.h"
#include "ledger/staging.h"
#include "ledger/stocktake.h"
#include "services/goodsclass.h"
#include "services/session.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString defaultQtyText = u"默认添加数量必须大于0！"_s;
const QString duplicateQuestion = u"该商品已添加，需要重复添加吗？"_s;
const QString deleteQuestion = u"您确定要删除当前选中的商品吗！"_s;
const QString deleteAllQuestion = u"您确定要删除当前全部商品吗！"_s;
const QString closeQuestion = u"当前单据还未保存，是否保存？"_s;
const QString shortText = u"库存数量小于退货数量，不能退货！"_s;
const QString shortQuestion = u"库存数量小于退货数量，退货后将产生负库存，继续退货吗?"_s;
const QString searchLabel = u"输入商品编号或名称查询商品："_s;
const QString searchOnEnterLabel = u"输入商品编号或名称,回车查询："_s;

// The staging box's width: fixed, or half the picker's less 100 on wide screens.
int stagedWidth(int pickerWidth, int fixed)
{
    // Example: a 1600-wide picker gives 1600 / 2 - 100 = 700; at 1300 or less the descriptor's
    // fixed width stands.
    return pickerWidth > 1300 ? pickerWidth / 2 - 100 : fixed;
}

} // namespace

GoodsPicker::GoodsPicker(GoodsPickerDescriptor descriptor, QWidget *parent)
    : FormDialog(parent), m_d(std::move(descriptor))
{
    setObjectName(m_d.formName);
    setWindowTitle(m_d.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    build();
    resize(1100, 640);
}

QString GoodsPicker::documentKind() const
{
    // An opener's kind, when set, overrides the descriptor's, so the duplicate checks, the pending
    // number and the copy all address that document kind.
    return m_params.kind.isEmpty() ? m_d.kind : m_params.kind;
}

std::optional<GoodsPicker::Target> GoodsPicker::targetOf(const QString &word) const
{
    // The descriptor's word alone selects the entry and the word followed by pendingSuffix the
    // pending document; any other word yields nullopt.
    if (word == m_d.word)
        return Target::Entry;
    if (word == m_d.word + m_d.pendingSuffix)
        return Target::Pending;
    return std::nullopt;
}

void GoodsPicker::build()
{
    auto *layout = new QHBoxLayout(this);

    // Staged rows.
    m_stagedBox = new QGroupBox(u"所选商品"_s, this);
    if (!m_d.stagedBoxName.isEmpty())
        m_stagedBox->setObjectName(m_d.stagedBoxName);
    auto *left = new QVBoxLayout(m_stagedBox);
    m_staged = new DataGrid(m_stagedBox);
    m_staged->setObjectName(u"cxGrid1"_s);
    Grid::Column name{u"g_name"_s, u"商品名称"_s, 140};
    // With stagedCount the name column's footer counts the staged rows under stagedCountCaption.
    if (m_d.stagedCount)
        name.footer = {Grid::Footer::Kind::Count, m_d.stagedCountCaption};
    // One right governs every price-bearing column of both the staged grid and the goods lists:
    // the sale price right when salePriceRight is set, otherwise the cost right.
    const int priceRight = m_d.salePriceRight ? Grid::SalePriceRight : Grid::CostRight;
    Grid::Column price{u"ts_dj"_s, m_d.stagedPriceCaption, 70, true, Grid::Format::Money};
    price.rights = priceRight;
    Grid::Column qty{u"ts_sl"_s, u"数量"_s, 60, true, Grid::Format::Quantity};
    qty.footer = {Grid::Footer::Kind::Sum, {}};
    Grid::Column amount{u"ts_zje"_s, u"总金额"_s, 80, true, Grid::Format::Money};
    amount.rights = priceRight;
    amount.footer = {Grid::Footer::Kind::Sum, {}};
    // Order: name, unit, price, the optional discount pair, then quantity, amount and note;
    // formActivate shows, hides or disables several of these by their field names, so the names
    // must stay as they are.
    QList<Grid::Column> stagedColumns{name, {u"dw_name"_s, u"单位"_s, 50}, price};
    if (m_d.discountColumns) {
        // The discount rate keeps four decimals.
        Grid::Column rate{u"ts_dzl"_s, u"打折率"_s, 60, true, Grid::Format::Fixed, 4};
        rate.rights = priceRight;
        Grid::Column discounted{u"g_sj"_s, u"折后价"_s, 70, true, Grid::Format::Money};
        discounted.rights = priceRight;
        stagedColumns << rate << discounted;
    }
    stagedColumns << qty << amount << Grid::Column{u"t_ph"_s, u"备注"_s, 100};
    m_staged->setColumns(stagedColumns);
    left->addWidget(m_staged, 1);
    auto *stagedButtons = new QHBoxLayout;
    auto button = [this](const QString &objectName, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(objectName);
        return b;
    };
    QPushButton *modi = button(u"btnModi"_s, u"修改(F9)"_s);
    QPushButton *del = button(u"btnDel"_s, u"删除(Del)"_s);
    QPushButton *ok = button(u"btnOK"_s, u"确定(F5)"_s);
    QPushButton *cancel = button(u"btnCancel"_s, u"取消(Esc)"_s);
    for (QPushButton *b : {modi, del, ok, cancel})
        stagedButtons->addWidget(b);
    // The steps are numbered in the order they are taken: the search, the
    // new goods (when the picker offers it), then the staged rows.
    const bool newGoodsButton = !m_d.newGoodsForm.isEmpty() && m_d.listNewGoodsCaption.isEmpty();
    left->addWidget(new QLabel(newGoodsButton ? u"步骤三："_s : u"步骤二："_s, m_stagedBox));
    left->addLayout(stagedButtons);
    m_stagedMenu = new QMenu(this);
    m_stagedMenu->addAction(u"修改(&X)"_s, this, &GoodsPicker::btnModiClick);
    m_stagedMenu->addAction(u"删除(&Y)"_s, this, &GoodsPicker::btnDelClick);
    m_stagedMenu->addAction(u"删除全部(&Z)"_s, this, &GoodsPicker::deleteAll);
    // The menu is built in every picker, but the grid gets it only with stagedMenu; deleteAll is
    // reached from nowhere else.
    if (m_d.stagedMenu)
        m_staged->setPopupMenu(m_stagedMenu);

    // Goods lists.
    auto *goodsBox = new QGroupBox(u"查询商品列表"_s, this);
    auto *right = new QVBoxLayout(goodsBox);
    right->addWidget(new QLabel(u"步骤一："_s, goodsBox));
    right->addWidget(new QLabel(m_d.listHint.isEmpty()
                                    ? u"请输入商品编号或名称查询商品,双击列表或按回车键可以选择商品"_s
                                    : m_d.listHint,
                                goodsBox));
    if (m_d.multiSelect)
        right->addWidget(new QLabel(u"可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选"_s, goodsBox));
    auto *searchRow = new QHBoxLayout;
    m_searchLabel = new QLabel(searchLabel, goodsBox);
    m_searchLabel->setObjectName(u"Label5"_s);
    m_search = new SearchBox(goodsBox);
    m_search->setObjectName(u"tkey"_s);
    m_search->setToolTip(u"可以输入商品编号、商品名称、名称简码进行查询"_s);
    // Without searchAsTyped the box keeps its own trigger, and the search signal's text is used as
    // given.
    if (m_d.searchAsTyped)
        m_search->setTrigger(SearchBox::Trigger::EveryChange);
    searchRow->addWidget(m_searchLabel);
    searchRow->addWidget(m_search, 1);
    // The edit is always created because formActivate and the add commands read it; without
    // defaultQtyBox it stays hidden and the added quantity is 1.
    m_defaultQty = new QtyEdit(goodsBox);
    m_defaultQty->setObjectName(u"tsl"_s);
    m_defaultQty->setDecimals(2);
    if (m_d.defaultQtyBox) {
        searchRow->addWidget(new QLabel(u"默认添加数量："_s, goodsBox));
        searchRow->addWidget(m_defaultQty);
    } else {
        m_defaultQty->hide();
    }
    right->addLayout(searchRow);
    m_supplierOnly = new QCheckBox(m_d.partyOnlyCaption, goodsBox);
    m_supplierOnly->setObjectName(m_d.partyOnlyName);
    // The supplier-only box matters only to the receipt and sale filters in loadList, so it is
    // shown only for those lists, and never when the picker lists gifts only.
    m_supplierOnly->setVisible((m_d.lists == GoodsPickerDescriptor::Lists::Receipt
                                || m_d.lists == GoodsPickerDescriptor::Lists::Sale)
                               && !m_d.giftsOnly);
    right->addWidget(m_supplierOnly);

    // Both goods lists are built alike, so search, selection, the popup and Enter behave the same
    // on either page; the lambda captures priceRight by reference and is called only within build.
    auto goodsGridOf = [&](const QString &objectName, QWidget *parent) {
        auto *g = new DataGrid(parent);
        g->setObjectName(objectName);
        // The count's caption sits under the code and the count itself under
        // the name, as in every other list of goods.
        Grid::Column code{u"g_sn"_s, u"商品编号"_s, 90, true, Grid::Format::Text};
        code.footer = {Grid::Footer::Kind::Text, m_d.listCountCaption};
        Grid::Column name{u"g_name"_s, u"商品名称"_s, 140};
        name.footer = {Grid::Footer::Kind::Count, {}};
        Grid::Column cost{m_d.listPriceField, m_d.listPriceCaption, 70, true, Grid::Format::Money};
        cost.rights = priceRight;
        g->setColumns({code, name, {u"dw_name"_s, u"单位"_s, 50},
                       {u"gg_name"_s, m_d.specCaption, 80}, {u"color_name"_s, u"颜色"_s, 60}, cost,
                       {u"kc_sl"_s, u"库存数"_s, 70, true, Grid::Format::Quantity}});
        auto *menu = new QMenu(g);
        menu->addAction(m_d.listAddCaption, this, &GoodsPicker::btnSeleClick);
        if (!m_d.listNewGoodsCaption.isEmpty())
            menu->addAction(m_d.listNewGoodsCaption, this, &GoodsPicker::btnAddNewClick);
        g->setPopupMenu(menu);
        // Without multiSelect a list allows one selected row.
        if (!m_d.multiSelect)
            g->view()->setSelectionMode(QAbstractItemView::SingleSelection);
        // Lets eventFilter turn Enter in either list into an add.
        g->view()->installEventFilter(this);
        connect(g, &DataGrid::rowDoubleClicked, this, &GoodsPicker::goodsDoubleClicked);
        return g;
    };
    m_pages = new QTabWidget(goodsBox);
    m_pages->setObjectName(u"cxPage"_s);
    auto *page1 = new QWidget;
    page1->setObjectName(u"cxTab1"_s);
    auto *p1 = new QVBoxLayout(page1);
    m_list = goodsGridOf(u"cxGridView"_s, page1);
    p1->addWidget(m_list);
    auto *page2 = new QWidget;
    page2->setObjectName(u"cxTab2"_s);
    auto *p2 = new QHBoxLayout(page2);
    m_tree = new ClassTree(GoodsClassTree::fields(), ClassTreeOption::NoRoot | ClassTreeOption::LeafOnly,
                           page2);
    m_tree->setObjectName(u"DBTreeView"_s);
    m_classList = goodsGridOf(u"cxGridGoods2View"_s, page2);
    if (m_d.classGridPage) {
        auto *classPages = new QTabWidget(page2);
        classPages->setObjectName(u"cxPageClass"_s);
        // Both inner pages' tabs stay readable in the narrow class pane.
        classPages->setUsesScrollButtons(false);
        classPages->setMinimumWidth(180);
        m_classGrid = new DataGrid(classPages);
        m_classGrid->setObjectName(u"cxGridGClassView"_s);
        m_classGrid->setColumns({{u"gc_name"_s, u"商品分类"_s, 140}});
        classPages->addTab(m_tree, u"分类列表"_s);
        classPages->addTab(m_classGrid, u"操作历史"_s);
        p2->addWidget(classPages, 1);
        // The grid's row selects the same class in the tree by gc_key, while its gc_sn goes to
        // m_gridClass, which loadList prefers over the tree's code; it is set after selectKey, so
        // if the selection raises currentClassChanged, whose handler clears m_gridClass, the
        // grid's code still stands.
        connect(m_classGrid, &DataGrid::rowClicked, this, [this](int row) {
            const QString code = m_classGrid->text(row, u"gc_sn"_s);
            m_tree->selectKey(m_classGrid->value(row, u"gc_key"_s).toInt());
            m_gridClass = code;
            // Only the class page lists goods per class, so page 0 is not reloaded.
            if (m_pages->currentIndex() == 1)
                loadList();
        });
    } else {
        p2->addWidget(m_tree, 1);
    }
    p2->addWidget(m_classList, 3);
    m_pages->addTab(page1, u"商品清单"_s);
    m_pages->addTab(page2, u"商品列表"_s);
    right->addWidget(m_pages, 1);

    auto *addRow = new QHBoxLayout;
    QPushButton *addNew = button(u"btnAddNew"_s, u"添加新商品"_s);
    addNew->setVisible(newGoodsButton);
    // The step names the button: a picker without it (no new-goods form, or
    // the command in the popup) leaves the step out, and the staged rows'
    // step takes its number.
    if (newGoodsButton) {
        addRow->addWidget(new QLabel(u"步骤二："_s, goodsBox));
        addRow->addWidget(new QLabel(u"如果是新的商品项目,即商品名称不在列表中,请点"_s, goodsBox));
    }
    QPushButton *sele = button(u"btnSele"_s, u"加入所选商品"_s);
    sele->setToolTip(m_d.addHint);
    addRow->addWidget(addNew);
    addRow->addStretch();
    addRow->addWidget(sele);
    // The member's extra command goes through extraCommand, which does nothing here.
    if (!m_d.extraButton.isEmpty()) {
        QPushButton *extra = button(m_d.extraButton, m_d.extraCaption);
        addRow->addWidget(extra);
        connect(extra, &QPushButton::clicked, this, [this] { extraCommand(); });
    }
    right->addLayout(addRow);

    layout->addWidget(m_stagedBox);
    layout->addWidget(goodsBox, 1);

    connect(modi, &QPushButton::clicked, this, &GoodsPicker::btnModiClick);
    connect(del, &QPushButton::clicked, this, &GoodsPicker::btnDelClick);
    connect(ok, &QPushButton::clicked, this, &GoodsPicker::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &GoodsPicker::reject);
    connect(addNew, &QPushButton::clicked, this, &GoodsPicker::btnAddNewClick);
    connect(sele, &QPushButton::clicked, this, &GoodsPicker::btnSeleClick);
    connect(m_staged, &DataGrid::rowDoubleClicked, this, &GoodsPicker::btnModiClick);
    connect(m_search, &SearchBox::search, this, [this](const QString &text) {
        // With searchAsTyped the term is read back as trimmed text rather than taken from the
        // signal, the same value loadList reapplies through searchTerm.
        search(m_d.searchAsTyped ? searchTerm() : text);
    });
    connect(m_search, &SearchBox::returnPressed, this, [this] {
        // The box has searched on the Enter already.
        if (!m_d.searchAsTyped && !m_d.enterSearchesInPlace)
            goodsGrid()->view()->setFocus();
    });
    // The supplier-only box and the page both change the filter, so either reloads the shown list.
    connect(m_supplierOnly, &QCheckBox::clicked, this, &GoodsPicker::loadList);
    connect(m_pages, &QTabWidget::currentChanged, this, &GoodsPicker::loadList);
    connect(m_tree, &ClassTree::currentClassChanged, this, [this] {
        // A class chosen in the tree ends the class grid's override, so the tree's code drives the
        // list.
        m_gridClass.clear();
        if (m_pages->currentIndex() == 1)
            loadList();
    });
    // A click on the tree's class, shown already, takes over from the class
    // grid's.
    connect(m_tree, &QAbstractItemView::clicked, this, [this] {
        // Nothing to reload when the tree already drives the list.
        if (m_gridClass.isEmpty())
            return;
        m_gridClass.clear();
        if (m_pages->currentIndex() == 1)
            loadList();
    });
}

DataGrid *GoodsPicker::goodsGrid() const
{
    // Index 1 is the class page, added second in build.
    return m_pages->currentIndex() == 1 ? m_classList : m_list;
}

void GoodsPicker::showPage(int page)
{
    // setCurrentIndex with the current index raises no currentChanged, so the list is reloaded
    // directly; otherwise the page change's signal reloads it.
    if (m_pages->currentIndex() == page)
        loadList();
    else
        m_pages->setCurrentIndex(page);
}

void GoodsPicker::formActivate()
{
    const Session::State &s = Session::state();
    // Each opening starts with no copy result and no remembered duplicate or shortage answer.
    m_result = {};
    m_duplicates = m_shortage = Answer::None;
    m_search->clear();
    m_list->clearFilter();
    m_classList->clearFilter();
    // The descriptor's caption wins; otherwise the wording follows whether the session searches on
    // Enter.
    m_searchLabel->setText(!m_d.searchCaption.isEmpty()                ? m_d.searchCaption
                           : Session::isTrue(s.paramSearchOnEnter) ? searchOnEnterLabel
                                                                   : searchLabel);
    m_supplierOnly->setChecked(false);
    const Grid::Display display = GridDisplay::ofLogin();
    for (DataGrid *g : {m_staged, m_list, m_classList})
        g->setDisplay(display);
    for (DataGrid *g : {m_list, m_classList})
        g->setColumnVisible(u"color_name"_s, Session::isTrue(s.paramUseColour));
    // A member's staging may show no note.
    if (m_staged->hasColumn(u"t_ph"_s))
        m_staged->setColumnVisible(u"t_ph"_s, Session::isTrue(s.paramShowGoodsNote));
    if (m_d.discountColumns) {
        // Discount columns need both the discount parameter and the right to see sale prices.
        const bool discounts = Session::isTrue(s.paramDiscounts) && Session::isTrue(s.rightShowSalePrice);
        m_staged->setColumnVisible(u"ts_dzl"_s, discounts);
        m_staged->setColumnVisible(u"g_sj"_s, discounts);
    }
    m_defaultQty->useSessionDecimals();
    m_defaultQty->setDecimals(2);
    // The default quantity starts at 1 on each opening.
    m_defaultQty->setValue(1);
    if (m_d.pricing == GoodsPickerDescriptor::Pricing::Count) {
        // Counts carry no price.
        for (DataGrid *g : {m_list, m_classList})
            g->setColumnAllowed(m_d.listPriceField, false);
        // ts_dj holds the book quantity there.
        if (m_staged->hasColumn(u"ts_zje"_s))
            m_staged->setColumnAllowed(u"ts_zje"_s, false);
    }
    // A throwing step ends the block at that point and goes to the application's error handler, so
    // a failed tree load also skips clearing the staging and loading the list.
    Errors::guard([this] {
        GoodsClassTree::load(*m_tree);
        m_tree->selectFirstLeaf();
        m_gridClass.clear();
        if (m_classGrid) {
            // Every class but the root.
            const Db::Rows classes = GoodsClass::classRows();
            const QList<QVariantList> all = classes.data();
            QList<QVariantList> shown;
            for (const Db::Row row : classes) {
                // A gc_pid of 0 marks the root; kept rows are copied out of data() by their index
                // into a new Db::Rows over the same columns.
                if (row.integer(u"gc_pid"_s) != 0)
                    shown << all.at(row.index());
            }
            m_classGrid->setRows(Db::Rows(classes.columns(), shown));
        }
        // The staging is emptied on each activation, so rows left from an earlier opening never
        // reach this document.
        Staging::clearStaged();
        reloadStaged();
        // showPage loads the flat list even when page 0 was already current.
        showPage(0);
    });
    m_search->setFocus();
}

void GoodsPicker::loadList()
{
    DataGrid *grid = goodsGrid();
    const bool classPage = m_pages->currentIndex() == 1;
    // Example: on page 0 the code is empty and every goods of the filter is listed; on page 1 a
    // class picked in the class grid wins over the tree's current class.
    const QString classCode = !classPage             ? QString()
                              : m_gridClass.isEmpty() ? m_tree->currentCode()
                                                      : m_gridClass;
    // An unselected class empties the list instead of listing all goods.
    if (classPage && classCode.isEmpty()) {
        grid->setRows({});
        return;
    }
    Errors::guard([&] {
        // Source lists come from the member's sourceRows and stock-taking lists from the stock
        // take; neither uses the filters below.
        if (m_d.lists == GoodsPickerDescriptor::Lists::Sources) {
            grid->setRows(sourceRows(classCode));
            return;
        }
        if (m_d.lists == GoodsPickerDescriptor::Lists::Count) {
            grid->setRows(Stocktake::pickerGoods(classCode));
            return;
        }
        // giftsOnly wins over the lists value; any value not named here, Receipt included, falls
        // to the receipt filter, which, like the sale filter, reads the supplier and the
        // supplier-only box.
        const Staging::GoodsFilter filter =
            m_d.giftsOnly ? Staging::giftGoodsFilter(classCode)
            : m_d.lists == GoodsPickerDescriptor::Lists::Plain
                ? Staging::GoodsFilter{.source = Staging::GoodsFilter::Source::All, .classCode = classCode}
            : m_d.lists == GoodsPickerDescriptor::Lists::Sale
                ? Staging::saleGoodsFilter(m_params.supplier, m_supplierOnly->isChecked(), classCode)
            : m_d.lists == GoodsPickerDescriptor::Lists::Issue ? Staging::issueGoodsFilter(classCode)
            : m_d.lists == GoodsPickerDescriptor::Lists::SaleReturn
                ? Staging::saleReturnGoodsFilter(m_params.supplier, classCode)
            : m_d.lists == GoodsPickerDescriptor::Lists::Return
                ? Staging::returnGoodsFilter(m_params.supplier, classCode)
                : Staging::receiptGoodsFilter(m_params.supplier, m_supplierOnly->isChecked(),
                                              classCode);
        grid->setRows(Staging::goodsList(filter));
    });
    // The current term is applied again after the rows were replaced, so the list stays filtered
    // across page, class and supplier changes.
    if (!searchTerm().isEmpty())
        search(searchTerm());
}

QString GoodsPicker::searchTerm() const
{
    return m_d.searchAsTyped ? m_search->text().trimmed() : m_search->searchText();
}

void GoodsPicker::reloadStaged()
{
    // The current row's id is kept so the cursor returns to the same staged row; if the read fails
    // the grid keeps its old rows.
    const QVariant current = m_staged->currentValue(u"id"_s);
    Db::Rows rows;
    if (!Errors::guard([&] { rows = Staging::stagedRows(); }))
        return;
    m_staged->setRows(rows);
    if (current.isValid())
        m_staged->locate(u"id"_s, current.toString());
}

void GoodsPicker::search(const QString &text)
{
    DataGrid *grid = goodsGrid();
    // An empty term shows the whole list again.
    if (text.isEmpty()) {
        grid->clearFilter();
        return;
    }
    QList<Grid::Criterion> criteria;
    // Each field is matched with Contains and the criteria are joined with Or: a term of "12"
    // keeps a row whose name, short code, code, barcode or spec contains it, and its colour too
    // only with searchColour.
    for (const QString &field : {u"g_name"_s, u"g_jm"_s, u"g_sn"_s, u"g_sptm"_s, u"gg_name"_s,
                                 u"color_name"_s}) {
        if (field == u"color_name"_s && !m_d.searchColour)
            continue;
        criteria << Grid::Criterion{field, Grid::Criterion::Op::Contains, text};
    }
    grid->setFilter(criteria, Grid::Combine::Or);
}

// Staged already, or on the target: the entry's lines of the number, or the
// pending document's (stock taking: the operator's own entry lines only).
bool GoodsPicker::isDuplicate(const QString &goods) const
{
    if (m_d.pricing == GoodsPickerDescriptor::Pricing::Count)
        return Stocktake::isCounted(goods, m_params.number,
                                    m_params.target == Target::Pending ? m_params.headerId : 0);
    return Staging::isDuplicate(documentKind(), goods, targetNumber());
}

QString GoodsPicker::targetNumber() const
{
    // Once a copy to the entry returned a number, later duplicate checks use it instead of the
    // opener's number.
    if (m_params.target == Target::Entry)
        return m_result.number.isEmpty() ? m_params.number : m_result.number;
    // For the pending target the number is looked up from the pending header's id.
    return Staging::pendingNumber(documentKind(), m_params.headerId);
}

// Stages the goods of the shown list's row at the default quantity, after
// the add command's duplicate and stock answers. False when skipped.
bool GoodsPicker::stageGoods(int row)
{
    // m_duplicates and m_shortage carry one answer across a whole add command: None means nothing
    // asked yet, and Yes or No is reused for every later row until the next command resets them.
    Dialogs::MessageService &messages = Dialogs::messages();
    DataGrid *grid = goodsGrid();
    const QString goods = grid->text(row, u"g_sn"_s);
    // RefuseOnce: the refusal is shown for the first duplicate only; e.g. three selected rows with
    // two duplicates give one message and stage one row.
    if (m_d.duplicates == GoodsPickerDescriptor::Duplicates::RefuseOnce && isDuplicate(goods)) {
        if (m_duplicates == Answer::None)
            messages.information(m_d.duplicateRefusal);
        m_duplicates = Answer::No;
        return false;
    }
    // AskOnce: the first duplicate asks; after Yes later rows are staged without the check, after
    // No every later duplicate is skipped.
    if (m_d.duplicates == GoodsPickerDescriptor::Duplicates::AskOnce
        && m_duplicates != Answer::Yes && Staging::isDuplicate(documentKind(), goods, targetNumber())) {
        if (m_duplicates == Answer::No)
            return false;
        m_duplicates = messages.question(duplicateQuestion) == Dialogs::Answer::Yes ? Answer::Yes
                                                                                    : Answer::No;
        if (m_duplicates == Answer::No)
            return false;
    }
    // ReturnShortage: goods with stock below 1 are refused once when zero-stock issue is not
    // allowed; otherwise the operator is asked once and the answer covers the rest of the command.
    if (m_d.stock == GoodsPickerDescriptor::Stock::ReturnShortage
        && Staging::goodsStock(goods) < 1) {
        if (m_shortage == Answer::No)
            return false;
        if (m_shortage == Answer::None) {
            if (!Session::isTrue(Session::state().paramAllowZeroStockIssue)) {
                messages.information(m_d.shortageRefusal.isEmpty() ? shortText : m_d.shortageRefusal);
                m_shortage = Answer::No;
                return false;
            }
            if (messages.question(m_d.shortageQuestion.isEmpty() ? shortQuestion : m_d.shortageQuestion)
                != Dialogs::Answer::Yes) {
                m_shortage = Answer::No;
                return false;
            }
            m_shortage = Answer::Yes;
        }
    }
    // A source row is staged by the member; neither the default quantity nor the pricing applies.
    if (m_d.lists == GoodsPickerDescriptor::Lists::Sources) {
        stageSource(*grid, row);
        return true;
    }
    // Example: with the box shown and 2.5 entered, each row is staged at 2.5; without the box at
    // 1.
    const double qty = m_d.defaultQtyBox ? m_defaultQty->value() : 1.0;
    // Stock-taking rows are staged by goods alone, with no quantity.
    if (m_d.pricing == GoodsPickerDescriptor::Pricing::Count) {
        Stocktake::stageCount(goods);
        return true;
    }
    // Average-cost and cost-at-date rows ignore the quantity; sale rows use the supplier and date;
    // any pricing not named here stages a plain picked row at the quantity.
    switch (m_d.pricing) {
    case GoodsPickerDescriptor::Pricing::AverageCost:
        Staging::addStagedRow(Production::stagedRow(goods));
        break;
    case GoodsPickerDescriptor::Pricing::CostAtDate:
        Staging::addStagedRow(Staging::costRow(goods, m_params.date));
        break;
    case GoodsPickerDescriptor::Pricing::Sale:
        Staging::addStagedRow(Staging::saleRow(goods, qty, m_params.supplier, m_params.date));
        break;
    case GoodsPickerDescriptor::Pricing::Gift: {
        Staging::Row gift = Staging::giftRow(goods, qty, m_params.date);
        gift.cost2 = gift.cost;
        Staging::addStagedRow(gift);
        break;
    }
    default:
        Staging::addStagedRow(Staging::pickedRow(goods, qty));
        break;
    }
    return true;
}

void GoodsPicker::btnSeleClick()
{
    DataGrid *grid = goodsGrid();
    m_duplicates = m_shortage = Answer::None;
    // With no row shown, or none selected, the command does nothing.
    if (grid->shownRowCount() == 0)
        return;
    const QList<int> rows = grid->selectedRows();
    if (rows.isEmpty())
        return;
    // Several rows are staged directly at the default quantity, which must then be above 0; a
    // single row goes through the line editor instead.
    if (rows.size() >= 2) {
        if (m_d.defaultQtyBox && m_defaultQty->value() <= 0) {
            Dialogs::messages().information(defaultQtyText);
            return;
        }
        Errors::guard([&] {
            // A throw stops the batch at that row; rows staged before it stay and are shown by the
            // reload below.
            for (int row : rows)
                stageGoods(row);
        });
        reloadStaged();
        return;
    }
    const QString goods = grid->text(rows.first(), u"g_sn"_s);
    // For a single row each check gives its own message every time, rather than once per batch.
    if (m_d.duplicates == GoodsPickerDescriptor::Duplicates::RefuseOnce) {
        bool counted = false;
        if (!Errors::guard([&] { counted = isDuplicate(goods); }))
            return;
        if (counted) {
            Dialogs::messages().information(m_d.duplicateRefusal);
            return;
        }
    }
    if (m_d.duplicates == GoodsPickerDescriptor::Duplicates::RefuseStaged
        || !m_d.addStockRefusal.isEmpty()) {
        bool staged = false;
        double stock = 0;
        // One guarded read serves both the staged check and the stock; a failed read ends the
        // command.
        if (!Errors::guard([&] {
                staged = m_d.duplicates == GoodsPickerDescriptor::Duplicates::RefuseStaged
                         && Staging::isStaged(goods);
                stock = Staging::goodsStock(goods);
            }))
            return;
        if (staged) {
            Dialogs::messages().information(m_d.duplicateRefusal);
            return;
        }
        // Example: stock 0 with zero-stock issue not allowed shows addStockRefusal; with it
        // allowed the goods go on to the editor.
        if (!m_d.addStockRefusal.isEmpty() && stock <= 0
            && !Session::isTrue(Session::state().paramAllowZeroStockIssue)) {
            Dialogs::messages().information(m_d.addStockRefusal);
            return;
        }
    }
    bool duplicate = false;
    if (m_d.duplicates == GoodsPickerDescriptor::Duplicates::AskOnce
        && !Errors::guard([&] { duplicate = Staging::isDuplicate(documentKind(), goods, targetNumber()); }))
        return;
    // AskOnce asks on every single-row add, and a No leaves the goods out.
    if (duplicate && Dialogs::messages().question(duplicateQuestion) != Dialogs::Answer::Yes)
        return;
    // A listed source line goes to the editor by its id.
    const qint64 source = m_d.lists == GoodsPickerDescriptor::Lists::Sources
                              ? grid->value(rows.first(), u"id"_s).toLongLong()
                              : 0;
    // The line editor stages the row itself; openEditor reloads the staged grid afterwards.
    openEditor(LineEditor::Mode::NewStagedRow, goods, source);
    m_search->setFocus();
}

void GoodsPicker::goodsDoubleClicked()
{
    // Without the double-click parameter a double click is the add command; with it the current
    // row is staged directly at the default quantity.
    if (!Session::isTrue(Session::state().paramPickOnDoubleClick)) {
        btnSeleClick();
        return;
    }
    DataGrid *grid = goodsGrid();
    m_duplicates = m_shortage = Answer::None;
    if (grid->currentRow() < 0)
        return;
    if (m_d.defaultQtyBox && m_defaultQty->value() <= 0) {
        Dialogs::messages().information(defaultQtyText);
        return;
    }
    Errors::guard([&] { stageGoods(grid->currentRow()); });
    reloadStaged();
}

bool GoodsPicker::openEditor(LineEditor::Mode mode, const QString &goods, qint64 rowId)
{
    const std::optional<int> done =
        FormRegistry::instance().openIfBuilt(m_d.lineEditorForm, [&](FormDialog &form) {
            // A form that is not a LineEditor gets no parameters.
            if (auto *editor = qobject_cast<LineEditor *>(&form)) {
                LineEditor::Params p;
                p.mode = mode;
                p.goods = goods;
                p.rowId = rowId;
                p.supplier = m_params.supplier;
                p.date = m_params.date;
                p.kind = m_params.kind;
                editor->setParams(p);
            }
        });
    // The staged grid is reloaded whether or not the editor opened; the return tells whether
    // openIfBuilt yielded a value.
    reloadStaged();
    return done.has_value();
}

void GoodsPicker::btnModiClick()
{
    // Editing needs a current staged row.
    if (m_staged->rowCount() == 0 || m_staged->currentRow() < 0)
        return;
    // The row goes to the editor by its staged id, with its goods code.
    openEditor(LineEditor::Mode::StagedRow, m_staged->currentText(u"g_sn"_s),
               m_staged->currentValue(u"id"_s).toLongLong());
    m_search->setFocus();
}

void GoodsPicker::btnDelClick()
{
    if (m_staged->rowCount() == 0 || m_staged->currentRow() < 0)
        return;
    if (Dialogs::messages().question(deleteQuestion) != Dialogs::Answer::Yes)
        return;
    // The staged row is deleted by its id after the operator confirmed.
    const qint64 id = m_staged->currentValue(u"id"_s).toLongLong();
    Errors::guard([id] { Staging::deleteStagedRow(id); });
    reloadStaged();
}

void GoodsPicker::deleteAll()
{
    if (m_staged->rowCount() == 0)
        return;
    if (Dialogs::messages().question(deleteAllQuestion) != Dialogs::Answer::Yes)
        return;
    Errors::guard([] { Staging::clearStaged(); });
    reloadStaged();
}

// The copy: one transaction of the store. True when it ran.
bool GoodsPicker::copy()
{
    try {
        // Source pickers copy through copySources; stock taking copies the counts; others copy the
        // staging of documentKind. For an entry, copied means some line was added; for a pending
        // document, that its status came back Done.
        if (m_d.lists == GoodsPickerDescriptor::Lists::Sources) {
            m_result = copySources();
        } else if (m_d.pricing == GoodsPickerDescriptor::Pricing::Count) {
            if (m_params.target == Target::Entry) {
                const Documents::Added added = Stocktake::copyCountsToEntry(m_params.number, m_params.date);
                m_result.number = added.number;
                m_result.copied = !added.lineIds.isEmpty();
            } else {
                m_result.copied = Stocktake::copyCountsToPending(m_params.headerId).status
                                  == Documents::Pending::Status::Done;
            }
        } else if (m_params.target == Target::Entry) {
            const Documents::Added added = Staging::copyToEntry(documentKind(), m_params.number,
                                                                m_params.date, {}, m_params.followDate);
            m_result.number = added.number;
            m_result.copied = !added.lineIds.isEmpty();
        } else {
            const Documents::Pending p = Staging::copyToPending(documentKind(), m_params.headerId);
            m_result.copied = p.status == Documents::Pending::Status::Done;
        }
    } catch (const Ledger::Refusal &refusal) {
        Dialogs::messages().information(refusal.text());
        return false;
    } catch (...) {
        Errors::handle(std::current_exception());
        return false;
    }
    reloadStaged();
    return true;
}

// Here these list no rows, stage nothing, copy nothing and do nothing; with source lists, the
// lists, the staging and the copy all go through the first three.
Db::Rows GoodsPicker::sourceRows(const QString &)
{
    return {};
}

void GoodsPicker::stageSource(const DataGrid &, int) {}

GoodsPicker::Result GoodsPicker::copySources()
{
    return {};
}

void GoodsPicker::extraCommand() {}

void GoodsPicker::btnOKClick()
{
    // The dialog is accepted only after a copy that ran.
    if (copy())
        accept();
}

bool GoodsPicker::canClose()
{
    // If the staged check itself fails, closing is allowed.
    bool staged = false;
    if (!Errors::guard([&] { staged = Staging::hasStagedRows(); }))
        return true;
    if (!staged)
        return true;
    // Yes closes only when the copy ran, No empties the staging and closes, and Cancel keeps the
    // dialog open.
    switch (Dialogs::messages().questionWithCancel(m_d.closeQuestion.isEmpty() ? closeQuestion
                                                                               : m_d.closeQuestion)) {
    case Dialogs::Answer::Yes:
        return copy();
    case Dialogs::Answer::No:
        Errors::guard([] { Staging::clearStaged(); });
        return true;
    case Dialogs::Answer::Cancel:
        break;
    }
    return false;
}

void GoodsPicker::btnAddNewClick()
{
    Session::HandOver &handOver = Session::handOver();
    // Emptied before opening so a code left by an earlier editor is not taken for new goods.
    handOver.passValue.clear();
    const QString origin = m_d.word;
    const bool opened = FormRegistry::instance()
                            .openIfBuilt(m_d.newGoodsForm,
                                         [&origin](FormDialog &form) {
                                             if (auto *editor = dynamic_cast<GoodsEditorOpening *>(&form))
                                                 editor->setOpening(origin, 0);
                                         })
                            .has_value();
    // The goods add editor leaves the new goods' code in passValue.
    const QString goods = handOver.passValue;
    handOver.passValue.clear();
    // Nothing is staged when the editor did not open, left no code, or left the picker's own word.
    if (!opened || goods.isEmpty() || goods == m_d.word)
        return;
    openEditor(LineEditor::Mode::NewStagedRow, goods, 0);
    // Returning to page 0 reloads the flat list, so the new goods appears in it.
    showPage(0);
}

bool GoodsPicker::formKeyDown(QKeyEvent *event)
{
    // Handled keys return true; any other key goes back to the caller.
    switch (event->key()) {
    case Qt::Key_Delete:
        btnDelClick();
        return true;
    case Qt::Key_F9:
        btnModiClick();
        return true;
    case Qt::Key_F8:
        btnSeleClick();
        return true;
    case Qt::Key_F5:
        btnOKClick();
        return true;
    default:
        return false;
    }
}

// Enter in a goods list adds its goods.
bool GoodsPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (watched == m_list->view() || watched == m_classList->view())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter adds only with enterInListAdds; every other event goes to FormDialog.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_d.enterInListAdds) {
            btnSeleClick();
            return true;
        }
    }
    return FormDialog::eventFilter(watched, event);
}

void GoodsPicker::resizeEvent(QResizeEvent *event)
{
    FormDialog::resizeEvent(event);
    // Recomputed on each resize, so the staged box follows the picker's width.
    m_stagedBox->setFixedWidth(stagedWidth(width(), m_d.stagedWidth));
}
