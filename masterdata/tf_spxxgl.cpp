/*
 * Runs the goods management window: a class tree on the left, and on the right a goods grid with a
 * toolbar, a search row and a context menu. The list has two layers. m_query sets which rows
 * GoodsRecords::listGoods reads: search text, disabled goods and sort order. The grid's own filter
 * then narrows those rows by class or typed text without reading again. reloadList reads with
 * m_query and refreshes the stock footer. Most commands need a current row (hasRows), open a
 * registered dialog through FormRegistry and read the list again afterwards; copy and paste share
 * m_copyPending and m_copiedId.
 */
#include "tf_spxxgl.h"

#include "classcommands.h"
#include "classtree.h"
#include "datagrid.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "goodsclasstree.h"
#include "griddisplay.h"
#include "gridlayout.h"
#include "listprint.h"
#include "preview.h"
#include "services/goodsclass.h"
#include "services/session.h"
#include "goodspictures.h"
#include "tf_spxxgl_add.h"
#include "tf_spxxgl_dialogs.h"
#include "tf_spxxgl_move.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Key of the stored grid layout, used when the layout is loaded on activation and by the layout
// command in the grid menu.
const QString layoutName = u"spxxgl"_s;

// Three helpers build the kinds of column: text with a width, money at width 80 carrying a right,
// and columns that start invisible, also able to carry a right.
QList<Grid::Column> goodsColumns()
{
    using Grid::Format;
    const auto text = [](const QString &field, const QString &caption, int width = 80) {
        return Grid::Column{.field = field, .caption = caption, .width = width, .format = Format::Text};
    };
    const auto money = [](const QString &field, const QString &caption, int rights = Grid::NoRight) {
        return Grid::Column{.field = field, .caption = caption, .width = 80, .format = Format::Money,
                            .rights = rights};
    };
    const auto hidden = [](const QString &field, const QString &caption, int rights = Grid::NoRight) {
        return Grid::Column{.field = field, .caption = caption, .width = 80, .visible = false,
                            .rights = rights};
    };
    Grid::Column stock{.field = u"g_kc"_s, .caption = u"当前库存"_s, .width = 80,
                       .format = Format::Quantity};
    // The stock footer is a sum. updateFooter overwrites its value with a total that leaves
    // disabled goods out.
    stock.footer = {Grid::Footer::Kind::Sum, {}, true};
    Grid::Column code = text(u"g_sn"_s, u"商品编号"_s, 90);
    code.footer = {Grid::Footer::Kind::Text, u"商品合计:"_s, true};
    Grid::Column name = text(u"g_name"_s, u"商品名称"_s, 160);
    name.footer = {Grid::Footer::Kind::Count, {}, true};
    return {code,
            name,
            text(u"hj_name"_s, u"所在货架"_s),
            text(u"gc_name"_s, u"商品类别"_s),
            text(u"dw_name"_s, u"单位"_s, 50),
            text(u"gg_name"_s, u"产品规格"_s),
            Grid::Column{.field = u"g_zdkc"_s, .caption = u"最低库存"_s, .format = Format::Quantity},
            stock,
            Grid::Column{.field = u"g_iszp"_s, .caption = u"赠品"_s, .width = 40, .format = Format::Tick},
            Grid::Column{.field = u"g_jy"_s, .caption = u"禁用"_s, .width = 40, .format = Format::Tick},
            money(u"g_jj"_s, u"预设进价"_s, Grid::CostRight),
            money(u"g_sj"_s, u"预设售价"_s, Grid::SalePriceRight),
            text(u"g_sptm"_s, u"商品条码"_s, 110),
            money(u"g_sj1"_s, u"一级价格"_s, Grid::SalePriceRight),
            money(u"g_sj2"_s, u"二级价格"_s, Grid::SalePriceRight),
            money(u"g_sj3"_s, u"三级价格"_s, Grid::SalePriceRight),
            money(u"g_sj4"_s, u"四级价格"_s, Grid::SalePriceRight),
            money(u"g_sj5"_s, u"五级价格"_s, Grid::SalePriceRight),
            text(u"color_name"_s, u"颜色"_s),
            text(u"g_sccs"_s, u"产品产地"_s),
            text(u"g_bz"_s, u"备注"_s, 120),
            hidden(u"g_bzq"_s, u"保质期"_s),
            hidden(u"g_tym"_s, u"通用名"_s),
            hidden(u"g_yjlx"_s, u"药剂类型"_s),
            hidden(u"g_qc"_s, u"商品全名"_s),
            hidden(u"g_qgd"_s, u"屈光度"_s),
            hidden(u"g_sgd"_s, u"散光度"_s),
            hidden(u"g_tjsp"_s, u"特价商品"_s),
            hidden(u"g_jm"_s, u"名称简码"_s),
            hidden(u"g_clxs"_s, u"拆零系数"_s),
            hidden(u"g_dzll"_s, u"打折率"_s),
            hidden(u"g_tcje"_s, u"提成金额"_s),
            // The goods' costs have no caption of their own; declared so that
            // no layout or print shows them without the cost right.
            hidden(u"g_scjj"_s, u"g_scjj"_s, Grid::CostRight),
            hidden(u"g_cbj"_s, u"g_cbj"_s, Grid::CostRight),
            hidden(u"g_pjjj"_s, u"g_pjjj"_s, Grid::CostRight),
            hidden(u"g_hyj"_s, u"g_hyj"_s, Grid::CostRight)};
}

// A parameter that hides a column reads "0" or "False".
bool parameterOff(const QString &value)
{
    // Matches "0" exactly or "false" in any case. For example "0" or "FALSE" hide the column,
    // while "1" keeps it shown.
    return value == u"0"_s || value.compare(u"False"_s, Qt::CaseInsensitive) == 0;
}

// The rows' fields but those the grid keeps from the operator.
Report::Dataset rowsDataset(const Db::Rows &rows, const QString &name, const DataGrid &grid)
{
    // A field is dropped only when the grid declares that column and refuses it under the current
    // right; fields without a grid column are kept.
    Report::Dataset dataset;
    dataset.name = name;
    QList<int> kept;
    for (int c = 0; c < rows.columns().size(); ++c) {
        const QString field = rows.columns().at(c);
        if (grid.hasColumn(field) && !grid.isColumnAllowed(field))
            continue;
        kept << c;
        dataset.columns << field;
    }
    // Each row carries the kept cells in the same order as dataset.columns.
    for (int r = 0; r < rows.count(); ++r) {
        QVariantList values;
        for (const int c : std::as_const(kept))
            values << rows.cell(r, c);
        dataset.rows << values;
    }
    return dataset;
}

} // namespace

TF_Spxxgl::TF_Spxxgl(QWidget *parent)
    : FormDialog(parent), m_tree(new ClassTree(GoodsClassTree::fields(), {}, this)),
      m_tname(new FilteredLineEdit(this)), m_btnSearch(new QPushButton(u"查找"_s, this)),
      m_tkey(new SearchBox(this)), m_keyLabel(new QLabel(this)),
      m_btnSearch2(new QPushButton(u"查询"_s, this)),
      m_chkDisp(new QCheckBox(u"显示禁用商品"_s, this)), m_grid(new DataGrid(this)),
      m_gridMenu(new QMenu(this)), m_importAux(new QPushButton(u"导入辅助单位信息"_s, this))
{
    setObjectName(u"TF_Spxxgl"_s);
    setWindowTitle(u"商品信息管理"_s);
    m_tname->setObjectName(u"tname"_s);
    m_btnSearch->setObjectName(u"btnSearch"_s);
    m_tkey->setObjectName(u"tkey"_s);
    m_tkey->setPlaceholderText(u"可以输入商品编号、商品名称、名称简码进行查询"_s);
    m_btnSearch2->setObjectName(u"btnSearch2"_s);
    m_chkDisp->setObjectName(u"chkDisp"_s);
    m_grid->setObjectName(u"cxGridView"_s);
    m_grid->setColumns(goodsColumns());
    // With sorting left to this window, a header sort arrives as sortRequested, which the last
    // connection below handles by reading the list again in that order.
    m_grid->setSortByCaller(true);
    m_grid->setPopupMenu(m_gridMenu);

    // The class commands act on the tree. Only moving a class is handled by this window, through
    // moveClass.
    m_classCommands = new ClassCommands(*m_tree, ClassCommands::Flavour::GoodsWindow, this);
    m_classCommands->setMoveHandler([this] { moveClass(); });

    // Left: the classes.
    auto *classBox = new QGroupBox(u"商品类别"_s, this);
    auto *classSearch = new QHBoxLayout;
    classSearch->addWidget(m_tname, 1);
    classSearch->addWidget(m_btnSearch);
    auto *classLayout = new QVBoxLayout(classBox);
    classLayout->addLayout(classSearch);
    classLayout->addWidget(m_tree, 1);

    // Right: the goods.
    auto *goodsBox = new QGroupBox(u"商品列表"_s, this);
    auto *toolbar = new QHBoxLayout;
    // Each call adds a button and connects it to a member or a lambda, so the order of the calls
    // is the order of the toolbar.
    const auto button = [this, toolbar](const QString &caption, auto slot) {
        auto *b = new QPushButton(caption, this);
        toolbar->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button(u"增加"_s, &TF_Spxxgl::addGoods);
    button(u"修改"_s, &TF_Spxxgl::modifyGoods);
    button(u"删除"_s, &TF_Spxxgl::deleteGoods);
    button(u"导出"_s, &TF_Spxxgl::exportList);
    // After an import the list is read again only when openIfBuilt returns true.
    button(u"导入"_s, [this] {
        if (FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Import"_s))
            reloadList();
    });
    button(u"打印"_s, &TF_Spxxgl::printList);
    button(u"条码"_s, [] { FormRegistry::instance().openIfBuilt(u"TF_Tmdy"_s); });
    toolbar->addWidget(m_importAux);
    // The auxiliary-unit import needs a current row. formActivate shows the button only when the
    // aux-units parameter is on.
    connect(m_importAux, &QPushButton::clicked, this, [this] {
        if (hasRows())
            FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_ImportFzdw"_s);
    });
    button(u"退出"_s, &TF_Spxxgl::reject);
    toolbar->addStretch();
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_keyLabel);
    searchRow->addWidget(m_tkey, 1);
    searchRow->addWidget(m_btnSearch2);
    searchRow->addWidget(m_chkDisp);
    auto *goodsLayout = new QVBoxLayout(goodsBox);
    goodsLayout->addLayout(toolbar);
    goodsLayout->addLayout(searchRow);
    goodsLayout->addWidget(m_grid, 1);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(classBox);
    splitter->addWidget(goodsBox);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 760});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(1000, 620);

    // The grid menu.
    const auto item = [this](const QString &text, auto slot) {
        QAction *a = m_gridMenu->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(u"修改(&M)"_s, &TF_Spxxgl::modifyGoods);
    item(u"删除(&N)"_s, &TF_Spxxgl::deleteGoods);
    m_gridMenu->addSeparator();
    item(u"复制(&O)"_s, &TF_Spxxgl::copyGoods);
    m_pasteAction = item(u"粘贴(&P)"_s, &TF_Spxxgl::pasteGoods);
    m_gridMenu->addSeparator();
    item(u"修改类别(&Q)"_s, &TF_Spxxgl::changeClass);
    item(u"批量删除(&R)"_s, &TF_Spxxgl::batchDelete);
    m_gridMenu->addSeparator();
    m_forbidAction = item(u"禁用(&S)"_s, &TF_Spxxgl::forbid);
    // The forbid item is checkable so that updateGridMenu can show whether the current goods is
    // disabled.
    m_forbidAction->setCheckable(true);
    item(u"批量禁用(&T)"_s, &TF_Spxxgl::batchForbid);
    m_gridMenu->addSeparator();
    item(u"修改简码(&U)"_s, &TF_Spxxgl::modifyShortCode);
    item(u"显示该类别商品(&V)"_s, &TF_Spxxgl::showClassGoods);
    m_gridMenu->addSeparator();
    item(u"批量定义批发价(&W)"_s, &TF_Spxxgl::wholesalePrices);
    item(u"打印被选择商品的标价签(&X)"_s, &TF_Spxxgl::printSelectedTags);
    item(u"打印所有商品的标价签(&Y)"_s, &TF_Spxxgl::printAllTags);
    item(u"打印商品信息(&Z)"_s, &TF_Spxxgl::printList);
    item(u"查看图片(&D)"_s, &TF_Spxxgl::showPicture);
    // The layout command's caption can change, so updateGridMenu sets it again each time the menu
    // opens. Errors from the command are caught by Errors::guard.
    m_layoutAction = item(GridLayout::layoutCommandCaption(), [this] {
        Errors::guard([this] { GridLayout::runLayoutCommand(layoutName, *m_grid); });
    });
    connect(m_gridMenu, &QMenu::aboutToShow, this, &TF_Spxxgl::updateGridMenu);

    // A click filters the list; a class chosen by a command does not.
    connect(m_tree, &QTreeView::clicked, this, [this] { filterByClass(); });
    connect(m_classCommands, &ClassCommands::classesChanged, this, [this] {
        // A rename shows the default list again, as any class change does.
        m_query = {};
        m_chkDisp->setChecked(false);
        reloadList();
    });
    connect(m_tkey, &SearchBox::search, this, &TF_Spxxgl::search);
    // The 查询 button searches only in typing mode. In Enter mode it does nothing, and the search
    // box's own search signal does the work.
    connect(m_btnSearch2, &QPushButton::clicked, this, [this] {
        if (m_tkey->searchesWhileTyping())
            search(m_tkey->text());
    });
    connect(m_tname, &QLineEdit::textEdited, this, &TF_Spxxgl::classSearchTyped);
    connect(m_btnSearch, &QPushButton::clicked, this, &TF_Spxxgl::classSearchButton);
    connect(m_chkDisp, &QCheckBox::clicked, this, [this] { showDisabledGoods(); });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this] { modifyGoods(); });
    connect(m_grid, &DataGrid::footersUpdated, this, &TF_Spxxgl::updateFooter);
    // A header sort keeps the field and direction in m_query and reads again. Any later reset of
    // m_query drops the sort.
    connect(m_grid, &DataGrid::sortRequested, this, [this](const QString &field, Qt::SortOrder order) {
        m_query.orderBy = field;
        m_query.descending = order == Qt::DescendingOrder;
        reloadList();
    });
}

// Matches the whole action text, & included, for example 修改(&M). Returns null when no action
// matches.
QAction *TF_Spxxgl::gridAction(const QString &text) const
{
    for (QAction *a : m_gridMenu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Each activation resets the window: the copy state is cleared, both boxes are emptied, the
// display and stored layout are loaded, the tree is rebuilt from the root, and the list is read
// with an empty query.
void TF_Spxxgl::formActivate()
{
    const Session::State &s = Session::state();
    m_copyPending = false;
    m_copiedId = 0;
    m_tkey->clear();
    m_tname->clear();
    m_grid->setDisplay(GridDisplay::ofLogin());
    GridLayout::loadGridLayout(layoutName, *m_grid);
    // The label tells the user whether Enter or typing runs the search, following the
    // search-on-Enter parameter.
    m_keyLabel->setText(Session::isTrue(s.paramSearchOnEnter) ? u"输入商品相关信息,回车查询(F6)："_s
                                                              : u"输入商品相关信息查询商品(F6)："_s);
    m_importAux->setVisible(Session::isTrue(s.paramAuxUnits));
    m_grid->clearFilter();
    reloadTree(GoodsClass::rootKey);
    m_query = {};
    m_chkDisp->setChecked(false);
    reloadList();

    // The parameter-driven visibility is set after the stored layout has loaded, so these
    // parameters win over the layout.
    m_grid->setColumnVisible(u"hj_name"_s, !parameterOff(s.paramUseShelf));
    m_grid->setColumnVisible(u"color_name"_s, !parameterOff(s.paramUseColour));
    m_grid->setColumnVisible(u"g_sccs"_s, !parameterOff(s.paramUseOrigin));
    const bool levels = Session::isTrue(s.paramLevelPrices);
    // The five level-price columns show only when level prices are turned on.
    for (const QString &field : {u"g_sj1"_s, u"g_sj2"_s, u"g_sj3"_s, u"g_sj4"_s, u"g_sj5"_s})
        m_grid->setColumnVisible(field, levels);
}

bool TF_Spxxgl::formKeyDown(QKeyEvent *event)
{
    // F6 moves the focus to the goods search box, as the search label says; other keys go to the
    // base form.
    if (event->key() == Qt::Key_F6) {
        m_tkey->setFocus();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

void TF_Spxxgl::reloadTree(int key)
{
    ClassCommands::reload(*m_tree, key);
    // Rebuilds the tree and selects the given key through ClassCommands, then opens the first
    // top-level node.
    m_tree->expand(m_tree->model()->index(0, 0));
}

void TF_Spxxgl::reloadList()
{
    // If the read fails, Errors::guard handles it and setRows is not called, so the grid keeps its
    // old rows. The footer is refreshed either way.
    Errors::guard([this] { m_grid->setRows(GoodsRecords::listGoods(m_query)); });
    updateFooter();
}

// The stock total counts only the enabled goods shown; the grid counts the
// shown goods itself. Run after each change of the list that the window
// makes, and after each one the grid reports (the user's header filter).
void TF_Spxxgl::updateFooter()
{
    double stock = 0;
    // Adds the stock of each shown row whose g_jy is 0. Example: shown rows with stock 5 (enabled)
    // and 3 (g_jy 1) give a footer of 5.
    for (const int row : m_grid->shownRows()) {
        if (m_grid->value(row, u"g_jy"_s).toInt() == 0)
            stock += m_grid->value(row, u"g_kc"_s).toDouble();
    }
    m_grid->setFooterValue(u"g_kc"_s, stock);
}

bool TF_Spxxgl::hasRows() const
{
    // Needs both a shown row and a current row. Commands that need a row return without effect
    // when either is missing.
    return m_grid->shownRowCount() > 0 && m_grid->currentRow() >= 0;
}

QList<qint64> TF_Spxxgl::selectedIds() const
{
    QList<qint64> ids;
    // Ids of the selected rows, read from each row's hidden id field.
    for (const int row : m_grid->selectedRows())
        ids << m_grid->value(row, u"id"_s).toLongLong();
    return ids;
}

// Narrows the rows already read, without reading again, to goods whose gc_sn begins with the
// tree's current code; for example 01 keeps 01 and 0102. The typed search is cleared because the
// class filter replaces it.
void TF_Spxxgl::filterByClass()
{
    m_tkey->clear();
    const QString code = m_tree->currentCode();
    m_grid->clearFilter();
    if (!code.isEmpty())
        m_grid->setFilter({{u"gc_sn"_s, Grid::Criterion::Op::BeginsWith, code}});
    updateFooter();
}

void TF_Spxxgl::search(const QString &typed)
{
    // The typed text is trimmed and upper-cased before any search.
    const QString text = typed.trimmed().toUpper();
    if (!m_tkey->searchesWhileTyping()) {
        // On Enter: a read over every class.
        m_grid->clearFilter();
        // The new query keeps only the search text, so the sort order and the disabled-goods
        // choice are dropped.
        m_query = {};
        m_query.search = text;
        m_chkDisp->setChecked(false);
        reloadList();
        return;
    }
    // In typing mode the grid filters the rows already read, keeping a row when any of the six
    // fields contains the text.
    m_grid->clearFilter();
    if (!text.isEmpty()) {
        QList<Grid::Criterion> criteria;
        for (const QString &field : {u"g_jm"_s, u"g_name"_s, u"g_sn"_s, u"gg_name"_s, u"g_sptm"_s,
                                     u"color_name"_s})
            criteria << Grid::Criterion{field, Grid::Criterion::Op::Contains, text};
        m_grid->setFilter(criteria, Grid::Combine::Or);
    }
    updateFooter();
}

void TF_Spxxgl::showDisabledGoods()
{
    // A fresh query keeps only showDisabled, so search text and sort order are dropped, and the
    // grid filter is cleared before the read.
    m_query = {};
    m_query.showDisabled = m_chkDisp->isChecked();
    m_grid->clearFilter();
    reloadList();
}

void TF_Spxxgl::updateGridMenu()
{
    // Paste is enabled only while a copy waits. With no current row, the forbid check keeps its
    // last state.
    m_pasteAction->setEnabled(m_copyPending);
    if (m_grid->currentRow() >= 0)
        m_forbidAction->setChecked(m_grid->currentValue(u"g_jy"_s).toInt() != 0);
    m_layoutAction->setText(GridLayout::layoutCommandCaption());
}

void TF_Spxxgl::classSearchTyped(const QString &text)
{
    // Typing only moves the tree's selection to the first match; the list is filtered when the
    // button is pressed.
    if (!text.isEmpty())
        m_tree->findFirst(text);
}

void TF_Spxxgl::classSearchButton()
{
    // A class found by the beginning of its name or initials; when none is
    // (the root's own initials included), the root.
    if (!m_tree->findFirst(m_tname->text()))
        m_tree->selectFirst();
    // The chosen class is expanded, and the list is filtered by it just as a click would.
    m_tree->expand(m_tree->currentIndex());
    filterByClass();
}

// ---- Goods commands -----------------------------------------------------------------------

void TF_Spxxgl::addGoods()
{
    // The setup runs only when the form is a TF_Spxxgl_Add. It passes id 0, where paste passes the
    // copied goods' id. The list is read again afterwards in any case.
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Add"_s, [](FormDialog &form) {
        if (auto *editor = qobject_cast<TF_Spxxgl_Add *>(&form))
            editor->setOpening(origin, 0);
    });
    reloadList();
}

void TF_Spxxgl::pasteGoods()
{
    if (!m_copyPending)
        return;
    // The id is taken and the flag is cleared before the editor opens, so one copy gives one
    // paste.
    const qint64 copied = m_copiedId;
    m_copyPending = false;
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Add"_s, [copied](FormDialog &form) {
        if (auto *editor = qobject_cast<TF_Spxxgl_Add *>(&form))
            editor->setOpening(origin, copied);
    });
    reloadList();
}

void TF_Spxxgl::modifyGoods()
{
    if (!hasRows())
        return;
    const qint64 id = m_grid->currentValue(u"id"_s).toLongLong();
    // The modify form is set up through TF_Spxxgl_Add::setOpening with the goods id. When
    // openIfBuilt returns false the method ends without reloading.
    if (!FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Modi"_s, [id](FormDialog &form) {
            if (auto *editor = qobject_cast<TF_Spxxgl_Add *>(&form))
                editor->setOpening(origin, id);
        }))
        return;
    // The tree's second node becomes current without filtering the list;
    // the edited goods (whose code may have changed) is focused by id.
    const QSignalBlocker blocker(m_tree);
    const QModelIndex root = m_tree->model()->index(0, 0);
    // The tree changes only when the root has a child; the first child's key is selected.
    if (m_tree->model()->rowCount(root) > 0)
        m_tree->selectKey(m_tree->model()->index(0, 0, root).data(ClassTreeModel::KeyRole).toInt());
    m_grid->clearFilter();
    reloadList();
    // The list is read again unfiltered, and the edited goods is found by its id.
    m_grid->locate(u"id"_s, QString::number(id));
}

void TF_Spxxgl::deleteGoods()
{
    if (!hasRows())
        return;
    const QString sn = m_grid->currentText(u"g_sn"_s);
    try {
        // A non-empty refusal is shown and nothing is deleted. Otherwise the user must answer Yes
        // before GoodsRecords::deleteGoods runs.
        const QString refusal = GoodsRecords::deleteRefusal(sn);
        if (!refusal.isEmpty()) {
            Dialogs::messages().information(refusal);
            return;
        }
        if (Dialogs::messages().question(GoodsRecords::Texts::confirmDelete) != Dialogs::Answer::Yes)
            return;
        // deleteGoods may return a message of its own, which is shown after the delete.
        const QString late = GoodsRecords::deleteGoods(sn);
        if (!late.isEmpty())
            Dialogs::messages().information(late);
    } catch (...) {
        Errors::handle(std::current_exception());
    }
    // Reached after a delete attempt or a handled error. A refusal or a No returns inside the try,
    // so the list is not read again.
    reloadList();
}

void TF_Spxxgl::copyGoods()
{
    if (!hasRows())
        return;
    // Copying only remembers the id; pasteGoods hands it to the add editor.
    m_copyPending = true;
    m_copiedId = m_grid->currentValue(u"id"_s).toLongLong();
}

void TF_Spxxgl::changeClass()
{
    if (!hasRows())
        return;
    // All selected rows are moved, not only the current one, and the class dialog is told how
    // many.
    const QList<qint64> ids = selectedIds();
    std::optional<QString> code;
    FormRegistry &forms = FormRegistry::instance();
    forms.open(u"TF_Spxxgl_Class"_s, [&ids](FormDialog &form) {
        static_cast<TF_Spxxgl_Class &>(form).setSelectedCount(int(ids.size()));
    });
    code = forms.form<TF_Spxxgl_Class>(u"TF_Spxxgl_Class"_s)->chosenCode();
    // An empty optional from the dialog means no class was chosen, and nothing changes.
    if (!code)
        return;
    Errors::guard([&] { GoodsRecords::changeClass(ids, *code); });
    reloadList();
}

void TF_Spxxgl::batchDelete()
{
    if (!hasRows())
        return;
    // The dialog gets the code and name of each selected row; the list is read again after it
    // closes.
    QList<GoodsRecords::BatchItem> items;
    for (const int row : m_grid->selectedRows())
        items << GoodsRecords::BatchItem{m_grid->text(row, u"g_sn"_s), m_grid->text(row, u"g_name"_s)};
    FormRegistry::instance().open(u"TF_Spxxgl_Dele"_s, [&items](FormDialog &form) {
        static_cast<TF_Spxxgl_Dele &>(form).setItems(items);
    });
    reloadList();
}

void TF_Spxxgl::forbid()
{
    if (!hasRows())
        return;
    // The goods with GoodsRecords::placeholderSN is never passed to toggleForbidden.
    if (m_grid->currentText(u"g_sn"_s) == GoodsRecords::placeholderSN)
        return;
    Errors::guard([this] { GoodsRecords::toggleForbidden({m_grid->currentValue(u"id"_s).toLongLong()}); });
    // Checking the box before showDisabledGoods reads with showDisabled on, so the goods stays in
    // view after its state changes.
    m_chkDisp->setChecked(true);
    showDisabledGoods();
}

void TF_Spxxgl::batchForbid()
{
    if (!hasRows())
        return;
    // The user is asked first; only a Yes passes the selected ids on.
    if (Dialogs::messages().question(GoodsRecords::Texts::confirmBatchForbid) != Dialogs::Answer::Yes)
        return;
    const QList<qint64> ids = selectedIds();
    Errors::guard([&ids] { GoodsRecords::toggleForbidden(ids); });
    m_chkDisp->setChecked(true);
    showDisabledGoods();
}

void TF_Spxxgl::modifyShortCode()
{
    if (!hasRows())
        return;
    const qint64 id = m_grid->currentValue(u"id"_s).toLongLong();
    FormRegistry &forms = FormRegistry::instance();
    forms.open(u"TF_Spxxgl_JmModi"_s, [this, id](FormDialog &form) {
        static_cast<TF_Spxxgl_JmModi &>(form).setGoods(id, m_grid->currentText(u"g_name"_s),
                                                       m_grid->currentText(u"g_jm"_s));
    });
    // The list is read again, and the goods found again by id, only when the dialog reports a
    // save.
    if (!forms.form<TF_Spxxgl_JmModi>(u"TF_Spxxgl_JmModi"_s)->saved())
        return;
    reloadList();
    m_grid->locate(u"id"_s, QString::number(id));
}

void TF_Spxxgl::showClassGoods()
{
    if (!hasRows())
        return;
    // Filters by the current row's class, not the tree's. The typed search and the tree selection
    // are left as they are.
    const QString code = m_grid->currentText(u"gc_sn"_s);
    m_grid->clearFilter();
    m_grid->setFilter({{u"gc_sn"_s, Grid::Criterion::Op::BeginsWith, code}});
    updateFooter();
}

void TF_Spxxgl::wholesalePrices()
{
    if (!hasRows())
        return;
    FormRegistry &forms = FormRegistry::instance();
    // The dialog is given the current row's class code and name; the list is read again only when
    // it reports a save.
    forms.open(u"TF_Spxxgl_Pfj"_s, [this](FormDialog &form) {
        static_cast<TF_Spxxgl_Pfj &>(form).setCurrentClass(m_grid->currentText(u"gc_sn"_s),
                                                           m_grid->currentText(u"gc_name"_s));
    });
    if (forms.form<TF_Spxxgl_Pfj>(u"TF_Spxxgl_Pfj"_s)->saved())
        reloadList();
}

void TF_Spxxgl::previewTags(const Db::Rows &rows)
{
    const Session::State &s = Session::state();
    Report::Inputs inputs;
    // The rows go through rowsDataset, so the report never gets a field the grid refuses under the
    // current right. The decimals come from the session.
    inputs.datasets << rowsDataset(rows, u"frxDBDataset1"_s, *m_grid);
    inputs.moneyDecimals = s.paramMoneyDecimals;
    inputs.qtyDecimals = s.paramQtyDecimals;
    Report::showReport(u"goodsprice"_s, inputs, Report::Mode::Preview, this);
}

void TF_Spxxgl::printSelectedTags()
{
    if (!hasRows())
        return;
    Errors::guard([this] {
        // Reads the tag row of the current goods by its id.
        previewTags(GoodsRecords::priceTagRow(m_grid->currentValue(u"id"_s).toLongLong()));
    });
}

void TF_Spxxgl::printAllTags()
{
    if (!hasRows())
        return;
    Errors::guard([this] {
        // Reads the tag rows again from the typed text, the tree's current code and the
        // disabled-goods box, not from the grid's shown rows.
        previewTags(GoodsRecords::priceTagRows(m_tkey->text(), m_tree->currentCode(),
                                               m_chkDisp->isChecked()));
    });
}

void TF_Spxxgl::printList()
{
    if (!hasRows())
        return;
    // Prints the grid as shown, with the tree's current class name passed as goodsclass.
    ListPrint::preview(u"spxx"_s, *m_grid, u"frxDB_Goods"_s,
                       {{u"goodsclass"_s, m_tree->currentName()}}, this);
}

void TF_Spxxgl::showPicture()
{
    if (!hasRows())
        return;
    // The picture file is named after the goods code, for example code 1001 gives 1001.jpg.
    const QString file = m_grid->currentText(u"g_sn"_s) + u".jpg"_s;
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Pic2"_s, [file](FormDialog &form) {
        if (auto *viewer = qobject_cast<TF_Spxxgl_Pic2 *>(&form))
            viewer->setPictureFile(file);
    });
}

void TF_Spxxgl::exportList()
{
    if (!hasRows())
        return;
    m_grid->exportWithDialog();
}

void TF_Spxxgl::moveClass()
{
    // After a move the tree is rebuilt from the root, and the list is read again with an empty
    // query and no filter. Nothing changes when the dialog reports no move.
    const int key = m_tree->currentKey();
    FormRegistry &forms = FormRegistry::instance();
    forms.open(u"TF_Spxxgl_Move"_s, [this, key](FormDialog &form) {
        static_cast<TF_Spxxgl_Move &>(form).setMovedClass(key, m_tree->currentName());
    });
    if (!forms.form<TF_Spxxgl_Move>(u"TF_Spxxgl_Move"_s)->moved())
        return;
    reloadTree(GoodsClass::rootKey);
    m_query = {};
    m_chkDisp->setChecked(false);
    m_grid->clearFilter();
    reloadList();
}
