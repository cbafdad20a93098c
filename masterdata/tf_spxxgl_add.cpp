/*
 * A goods editor with three modes: Add and QuickAdd create a goods, Modify changes the one whose
 * id was passed to setOpening. build and its two page builders create the widgets once.
 * formActivate then loads the class tree and the lookup lists, resets the form and either copies
 * or loads a goods. saveValue turns the fields into a GoodsEntry with entry(), lets GoodsRecords
 * check and write it, then stores any picture. While a goods is added, its ingredient lines,
 * auxiliary units and extra barcodes are staged under stagedOrOwn() and re-read through
 * reloadParts; each child dialog is opened through FormRegistry with this editor's context.
 */
#include "tf_spxxgl_add.h"

#include "apppaths.h"
#include "classcommands.h"
#include "classtree.h"
#include "combos.h"
#include "datagrid.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "goodsclasstree.h"
#include "goodsimportdialogs.h"
#include "griddisplay.h"
#include "goodspictures.h"
#include "ledger/commands.h"
#include "lookuppanel.h"
#include "lookuppickers.h"
#include "services/goodsclass.h"
#include "services/numbering.h"
#include "services/pinyin.h"
#include "services/session.h"
#include "skins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using Format = Grid::Format;

namespace {

namespace Texts {
const QString newShelfItem = u"增加新货架..."_s;
const QString confirmDeletePicture = u"您确定要删除该商品的图片吗？"_s;
const QString chooseClassFirst = u"请选择商品类别！"_s;
const QString typeCodeFirst = u"请输入商品编号！"_s;
const QString pictureFilter = u"(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png"_s;
} // namespace Texts

// The base name of the temporary camera picture of a goods not saved yet.
const QString photoBase = u"jxc"_s;

// Any value other than "0" or a case-insensitive "False" counts as on, so "1" is on and "false" is
// off.
bool flagOn(const QString &value)
{
    return value != u"0"_s && value.compare(u"False"_s, Qt::CaseInsensitive) != 0;
}

// Creates a named line edit that accepts at most maxLength characters.
QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

MoneyEdit *moneyEdit(QWidget *parent, const QString &name)
{
    auto *edit = new MoneyEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Buttons never become the default, so Enter does not press one; a "..." picker button is held to
// 32 pixels wide.
QPushButton *button(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (caption == u"..."_s)
        b->setMaximumWidth(32);
    return b;
}

// Shows a refusal thrown inside a command; other errors go to the handler.
template<class F>
bool run(F &&command)
{
    // Returns true only when the command finished; a Refusal shows its text as information, and
    // any other exception goes to Errors::handle, both returning false.
    try {
        command();
        return true;
    } catch (const Ledger::Refusal &refusal) {
        Dialogs::messages().information(refusal.text());
    } catch (...) {
        Errors::handle(std::current_exception());
    }
    return false;
}

} // namespace

// The object name differs by mode (the quick-add form takes its own name), while Add and QuickAdd
// share the window title.
TF_Spxxgl_Add::TF_Spxxgl_Add(Mode mode, QWidget *parent)
    : FormDialog(parent), m_mode(mode)
{
    switch (mode) {
    case Mode::Add:
        setObjectName(u"TF_Spxxgl_Add"_s);
        setWindowTitle(u"增加商品"_s);
        break;
    case Mode::QuickAdd:
        setObjectName(u"TF_Cgjh_Goods_Add"_s);
        setWindowTitle(u"增加商品"_s);
        break;
    case Mode::Modify:
        setObjectName(u"TF_Spxxgl_Modi"_s);
        setWindowTitle(u"修改商品"_s);
        break;
    }
    setKeyPreview(true);
    // The quick-add form has no Enter handling of its own.
    setEnterMovesFocus(mode != Mode::QuickAdd);
    build();
}

// Stores where the editor is opened from and which goods it works on; formActivate reads both, and
// formClose resets them.
void TF_Spxxgl_Add::setOpening(const QString &origin, qint64 goodsId)
{
    m_origin = origin;
    m_openingId = goodsId;
}

// ---- Layout -------------------------------------------------------------------------------

void TF_Spxxgl_Add::build()
{
    // The buttons sit under the pages so they stay visible while the entry scrolls.
    auto *layout = new QVBoxLayout(this);
    // The entry scrolls on a screen too low for it, the buttons stay below.
    auto *basic = new QScrollArea(this);
    basic->setObjectName(u"basicScroll"_s);
    basic->setWidgetResizable(true);
    basic->setFrameShape(QFrame::NoFrame);
    // buildBasicPage must run before the lookup panel below is made, because the panel is attached
    // to m_tspbh, which that page creates.
    basic->setWidget(buildBasicPage());
    // QuickAdd shows only the basic entry; the other modes add the units and barcodes page as a
    // second tab, so m_pages and m_units stay null in QuickAdd.
    if (m_mode == Mode::QuickAdd) {
        layout->addWidget(basic);
    } else {
        m_pages = new QTabWidget(this);
        m_pages->setObjectName(u"pages"_s);
        m_pages->addTab(basic, u"商品基本信息"_s);
        m_pages->addTab(buildUnitsPage(), u"辅助单位/一品多码"_s);
        layout->addWidget(m_pages);
    }
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    QPushButton *save = button(this, u"保存(F5)"_s, u"btnSave"_s);
    QPushButton *exit = button(this, u"退出(Esc)"_s, u"btnExit"_s);
    bar->addWidget(save);
    bar->addWidget(exit);
    layout->addLayout(bar);
    connect(save, &QPushButton::clicked, this, [this] { saveValue(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // The goods list panel over the ingredient code box.
    m_goodsPanel = new LookupPanel(m_tspbh, this);
    m_goodsPanel->setObjectName(u"goodsPanel"_s);
    // The quick-add panel also lists the colour.
    QList<LookupColumn> columns{{u"g_sn"_s, u"商品编号"_s, 90},
                                {u"g_name"_s, u"商品名称"_s, 150},
                                {u"dw_name"_s, u"单位"_s, 50},
                                {u"gg_name"_s, u"规格型号"_s, 90}};
    if (m_mode == Mode::QuickAdd)
        columns << LookupColumn{u"color_name"_s, u"颜色"_s, 60};
    m_goodsPanel->setColumns(columns);
    // Typing in the ingredient code box filters by name, the g_jm field or code; the code is what
    // a choice passes to ingredientChosen.
    m_goodsPanel->setFilterFields({u"g_name"_s, u"g_jm"_s, u"g_sn"_s});
    m_goodsPanel->setCodeField(u"g_sn"_s);
    m_goodsPanel->setNameField(u"g_name"_s);
    m_goodsPanel->hidePanel();
    connect(m_goodsPanel, &LookupPanel::chosen, this,
            [this](const QString &code, const QString &) { ingredientChosen(code); });
    // Leaving the panel through its Exit button ends a pending copy, so the next choice adds a
    // single ingredient again.
    if (QPushButton *exitPanel = m_goodsPanel->button(LookupButton::Exit))
        connect(exitPanel, &QPushButton::clicked, this, [this] { m_copyMode = false; });
    // QuickAdd is smaller because it has no tabs and no ingredient list height from the units
    // page.
    resize(m_mode == Mode::QuickAdd ? QSize(720, 560) : QSize(760, 780));
}

QWidget *TF_Spxxgl_Add::buildBasicPage()
{
    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    auto *group = new QGroupBox(u"商品信息"_s, page);
    auto *grid = new QGridLayout(group);
    const auto label = [group](const QString &text) { return new QLabel(text, group); };
    const bool quick = m_mode == Mode::QuickAdd;

    // Row 0: class, code.
    m_class = new ClassDropDown(GoodsClassTree::fields(), {}, group);
    m_class->setObjectName(u"classDropDown"_s);
    m_class->lineEdit()->setObjectName(u"gc_name"_s);
    m_class->lineEdit()->setPlaceholderText(u"请点击红色按钮,选择商品分类!"_s);
    m_class->dropButton()->setObjectName(u"btnClass"_s);
    // QuickAdd makes the class box read-only, so a class can only be picked from the tree.
    m_class->setEditable(!quick);
    // The editor's tree answers class renames the same way as the other goods class trees.
    GoodsClassTree::handleRenames(*m_class->tree());
    // The class commands act on the drop-down's own tree and open from the panel's extra "操作"
    // button.
    m_classCommands = new ClassCommands(*m_class->tree(), ClassCommands::Flavour::Editor, this);
    QPushButton *operate = button(this, u"操作"_s, u"btnOperate"_s);
    m_class->addPanelButton(operate);
    // The menu pops up just under the button.
    connect(operate, &QPushButton::clicked, this,
            [this, operate] { m_classCommands->popup(operate->mapToGlobal(QPoint(0, operate->height()))); });
    connect(m_class, &ClassDropDown::classChosen, this, [this] { classChosen(); });
    // The drop button is watched so eventFilter can refuse it when there is no class; the panel
    // and all its children are watched so F5 pressed there also saves.
    m_class->dropButton()->installEventFilter(this);
    m_class->panel()->installEventFilter(this);
    for (QWidget *w : m_class->panel()->findChildren<QWidget *>())
        w->installEventFilter(this);
    grid->addWidget(label(u"所属类别："_s), 0, 0);
    grid->addWidget(m_class, 0, 1);
    m_sn = lineEdit(group, u"g_sn"_s, 20);
    grid->addWidget(label(u"商品编号："_s), 0, 2);
    grid->addWidget(m_sn, 0, 3);

    // Row 1: model, sale price.
    m_model = lineEdit(group, u"gg_name"_s, 32);
    grid->addWidget(label(u"规格型号："_s), 1, 0);
    grid->addWidget(m_model, 1, 1);
    m_sale = moneyEdit(group, u"g_sj"_s);
    QLabel *saleLabel = label(u"预设售价："_s);
    grid->addWidget(saleLabel, 1, 2);
    grid->addWidget(m_sale, 1, 3);
    // Kept together so applyVisibility can hide the sale price with its label.
    m_saleWidgets << saleLabel << m_sale;

    // Row 2: name with the alert, unit.
    m_name = lineEdit(group, u"g_name"_s, 50);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    m_alert = new QCheckBox(u"重名提醒"_s, group);
    m_alert->setObjectName(u"chkAlert"_s);
    // The duplicate-name alert box is hidden in QuickAdd; saveValue still passes its state to
    // checkSave.
    m_alert->setVisible(!quick);
    nameRow->addWidget(m_alert);
    grid->addWidget(label(u"商品名称："_s), 2, 0);
    grid->addLayout(nameRow, 2, 1);
    m_unit = new QComboBox(group);
    m_unit->setObjectName(u"ComDw"_s);
    grid->addWidget(label(u"商品单位："_s), 2, 2);
    grid->addWidget(m_unit, 2, 3);
    // activated reports only user choices, so filling or resetting the combo does not open the
    // unit form.
    connect(m_unit, &QComboBox::activated, this, [this](int index) { unitActivated(index); });

    // Row 3: gift box, purchase price.
    m_gift = new QCheckBox(u"该商品可作为赠品"_s, group);
    m_gift->setObjectName(u"chkZp"_s);
    grid->addWidget(m_gift, 3, 1);
    m_purchase = moneyEdit(group, u"g_jj"_s);
    QLabel *purchaseLabel = label(u"预设进价："_s);
    grid->addWidget(purchaseLabel, 3, 2);
    grid->addWidget(m_purchase, 3, 3);
    // The cost fields and their labels are shown or hidden together by the login's cost right.
    m_costWidgets << purchaseLabel << m_purchase;

    // Rows 4-6: level prices.
    const QStringList levels{u"一级批发价："_s, u"二级批发价："_s, u"三级批发价："_s, u"四级批发价："_s,
                             u"五级批发价："_s};
    // Two prices per row, field names g_sj1 to g_sj5: i = 0 goes to row 4 columns 0-1, i = 1 to
    // row 4 columns 2-3, and i = 4 to row 6 columns 0-1.
    int row = 4;
    for (int i = 0; i < levels.size(); ++i) {
        MoneyEdit *edit = moneyEdit(group, u"g_sj%1"_s.arg(i + 1));
        QLabel *caption = label(levels.at(i));
        grid->addWidget(caption, row + i / 2, (i % 2) * 2);
        grid->addWidget(edit, row + i / 2, (i % 2) * 2 + 1);
        m_levels << edit;
        m_levelWidgets << caption << edit;
        if (quick) {
            caption->hide();
            edit->hide();
        }
    }
    // The five prices take rows 4 to 6, so the barcode row is 7.
    row += 3;

    // Barcode, minimum stock.
    m_barcode = lineEdit(group, u"g_sptm"_s, 64);
    QLabel *barcodeLabel = label(u"商品条码："_s);
    grid->addWidget(barcodeLabel, row, 0);
    grid->addWidget(m_barcode, row, 1);
    // The barcode line is hidden in QuickAdd, and entry() sends no barcode in that mode.
    barcodeLabel->setVisible(!quick);
    m_barcode->setVisible(!quick);
    m_minStock = new NumberEdit(NumberEdit::Kind::Quantity, group);
    m_minStock->setObjectName(u"g_zdkc"_s);
    // Minimum stock is a whole number of at most six characters; entry() converts it to int.
    m_minStock->setDecimals(0);
    m_minStock->setMaxLength(6);
    grid->addWidget(label(u"库存下限："_s), row, 2);
    grid->addWidget(m_minStock, row, 3);
    ++row;

    // Opening stock, average cost.
    m_stock = new QtyEdit(group);
    m_stock->setObjectName(u"g_kc"_s);
    QLabel *stockLabel = label(u"期初库存："_s);
    // Opening stock and its label are shown or hidden together; formActivate hides them for an Add
    // editor opened from "cgjh".
    m_stockWidgets << stockLabel << m_stock;
    grid->addWidget(stockLabel, row, 0);
    grid->addWidget(m_stock, row, 1);
    m_average = moneyEdit(group, u"g_pjjj"_s);
    QLabel *averageLabel = label(u"商品均价："_s);
    grid->addWidget(averageLabel, row, 2);
    grid->addWidget(m_average, row, 3);
    m_costWidgets << averageLabel << m_average;
    ++row;

    // Cost total, note.
    m_costTotal = moneyEdit(group, u"tcbze"_s);
    QLabel *costTotalLabel = label(u"成本总额："_s);
    grid->addWidget(costTotalLabel, row, 0);
    grid->addWidget(m_costTotal, row, 1);
    m_costWidgets << costTotalLabel << m_costTotal;
    m_note = lineEdit(group, u"g_bz"_s, 100);
    grid->addWidget(label(u"备注说明："_s), row, 2);
    grid->addWidget(m_note, row, 3);
    ++row;

    // Colour, origin, shelf.
    m_colour = new QComboBox(group);
    m_colour->setObjectName(u"comColor"_s);
    // Editable colour and shelf combos accept a typed name; QuickAdd keeps them to the listed
    // items.
    m_colour->setEditable(!quick);
    QLabel *colourLabel = label(u"商品颜色："_s);
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(m_colour);
    m_colourWidgets << colourLabel << m_colour;
    // Outside QuickAdd the "..." button opens the colour list; QuickAdd reaches the same form
    // through the combo's first item instead.
    if (!quick) {
        QPushButton *colourButton = button(group, u"..."_s, u"btnColor"_s);
        colourRow->addWidget(colourButton);
        m_colourWidgets << colourButton;
        connect(colourButton, &QPushButton::clicked, this, [this] {
            // The combo is emptied first so nothing stays chosen while the colour form is open.
            m_colour->setCurrentIndex(-1);
            m_colour->setEditText({});
            openPicker(u"TF_Color"_s);
        });
    }
    // colourActivated acts only in QuickAdd on the "new colour" item.
    connect(m_colour, &QComboBox::activated, this, [this](int index) { colourActivated(index); });
    grid->addWidget(colourLabel, row, 0);
    grid->addLayout(colourRow, row, 1);
    m_origin2 = lineEdit(group, u"g_sccs"_s, 60);
    QLabel *originLabel = label(u"产品产地："_s);
    m_originWidgets << originLabel << m_origin2;
    grid->addWidget(originLabel, row, 2);
    grid->addWidget(m_origin2, row, 3);
    ++row;
    m_shelf = new QComboBox(group);
    m_shelf->setObjectName(u"comHjxx"_s);
    m_shelf->setEditable(!quick);
    QLabel *shelfLabel = label(u"所在货架："_s);
    auto *shelfRow = new QHBoxLayout;
    shelfRow->addWidget(m_shelf);
    m_shelfWidgets << shelfLabel << m_shelf;
    if (!quick) {
        QPushButton *shelfButton = button(group, u"..."_s, u"btnGgxh"_s);
        shelfRow->addWidget(shelfButton);
        m_shelfWidgets << shelfButton;
        connect(shelfButton, &QPushButton::clicked, this, [this] {
            m_shelf->setCurrentIndex(-1);
            m_shelf->setEditText({});
            openPicker(u"TF_HJxx"_s);
        });
    }
    connect(m_shelf, &QComboBox::activated, this, [this](int index) { shelfActivated(index); });
    grid->addWidget(shelfLabel, row, 0);
    grid->addLayout(shelfRow, row, 1);
    pageLayout->addWidget(group);

    // textEdited fires for typing only, so loadGoods and copyGoods setting the name do not replace
    // the code.
    connect(m_name, &QLineEdit::textEdited, this, [this] { nameEdited(); });
    // Stock and average cost drive the cost total, and the cost total drives the average back.
    connect(m_stock, &NumberEdit::changed, this, [this] { stockOrAverageChanged(); });
    connect(m_average, &NumberEdit::changed, this, [this] { stockOrAverageChanged(); });
    connect(m_costTotal, &NumberEdit::changed, this, [this] { costTotalChanged(); });

    // The picture row.
    auto *pictureRow = new QHBoxLayout;
    // QuickAdd has only a button that opens the picture dialog; the other modes add a path box, a
    // menu and a preview.
    if (quick) {
        QPushButton *pic = button(page, u"点击查看或上传照片"_s, u"btnPic"_s);
        connect(pic, &QPushButton::clicked, this, [this] { pictureButton(); });
        pictureRow->addWidget(pic);
        pictureRow->addStretch();
    } else {
        pictureRow->addWidget(new QLabel(u"商品图片："_s, page));
        m_tpic = lineEdit(page, u"tpic"_s, 100);
        // The path box is filled only by browsePicture, and a non-empty path is what storePictures
        // saves.
        m_tpic->setReadOnly(true);
        pictureRow->addWidget(m_tpic);
        m_upload = new QToolButton(page);
        m_upload->setObjectName(u"btnUpload"_s);
        m_upload->setText(u"操作"_s);
        // Clicking the button's main part runs pictureButton; its arrow opens the take, browse and
        // clear menu.
        m_upload->setPopupMode(QToolButton::MenuButtonPopup);
        auto *menu = new QMenu(m_upload);
        menu->setObjectName(u"pictureMenu"_s);
        connect(menu->addAction(u"拍照(&X)"_s), &QAction::triggered, this, [this] { takePhoto(); });
        connect(menu->addAction(u"浏览(&Y)"_s), &QAction::triggered, this, [this] { browsePicture(); });
        connect(menu->addAction(u"清除(&Z)"_s), &QAction::triggered, this, [this] { clearPicture(); });
        m_upload->setMenu(menu);
        connect(m_upload, &QToolButton::clicked, this, [this] { pictureButton(); });
        pictureRow->addWidget(m_upload);
        m_picture = new QLabel(page);
        m_picture->setObjectName(u"Image_Pic"_s);
        // showPicture scales each image into this fixed 120 by 90 box.
        m_picture->setFixedSize(120, 90);
        m_picture->setFrameShape(QFrame::Box);
        m_picture->setAlignment(Qt::AlignCenter);
        pictureRow->addWidget(m_picture);
    }
    pageLayout->addLayout(pictureRow);

    // The kit box and the ingredient box.
    m_kit = new QCheckBox(u"该商品由其他配料组成"_s, page);
    m_kit->setObjectName(u"chkTssp"_s);
    pageLayout->addWidget(m_kit);
    m_kitBox = new QGroupBox(u"配料信息"_s, page);
    m_kitBox->setObjectName(u"kitBox"_s);
    auto *kitLayout = new QVBoxLayout(m_kitBox);
    auto *kitBar = new QHBoxLayout;
    kitBar->addWidget(new QLabel(u"商品编号："_s, m_kitBox));
    // The ingredient code box, which the lookup panel made in build watches.
    m_tspbh = lineEdit(m_kitBox, u"tspbh"_s, 32);
    m_tspbh->setMinimumWidth(120);
    kitBar->addWidget(m_tspbh);
    QPushButton *pick = button(m_kitBox, u"..."_s, u"btnGoodsSele"_s);
    kitBar->addWidget(pick);
    QPushButton *copy = button(m_kitBox, u"从现有成品复制"_s, u"btnInOut"_s);
    QPushButton *import = button(m_kitBox, u"导入"_s, u"btnImport"_s);
    QPushButton *add = button(m_kitBox, u"添加"_s, u"btnAddOld"_s);
    QPushButton *modify = button(m_kitBox, u"修改"_s, u"btnModi"_s);
    QPushButton *remove = button(m_kitBox, u"删除"_s, u"btnDele"_s);
    // Each button keeps its own connection below; "添加" does the same as the "..." picker.
    for (QPushButton *b : {copy, import, add, modify, remove})
        kitBar->addWidget(b);
    kitLayout->addLayout(kitBar);
    m_lines = new DataGrid(m_kitBox);
    m_lines->setObjectName(u"plGrid"_s);
    // The footer shows a caption under the code, the row count under the name and the quantity sum
    // under the quantity.
    m_lines->setColumns({
        Grid::Column{.field = u"pl_gsn"_s, .caption = u"配料编号"_s, .width = 90, .format = Format::Text,
                     .footer = {Grid::Footer::Kind::Text, u"记录数："_s}},
        Grid::Column{.field = u"g_name"_s, .caption = u"配料名称"_s, .width = 150, .format = Format::Text,
                     .footer = {Grid::Footer::Kind::Count, {}}},
        Grid::Column{.field = u"dw_name"_s, .caption = u"单位"_s, .width = 50, .format = Format::Text},
        Grid::Column{.field = u"gg_name"_s, .caption = u"规格型号"_s, .width = 90, .format = Format::Text},
        Grid::Column{.field = u"pl_sl"_s, .caption = u"数量"_s, .width = 70, .format = Format::Quantity,
                     .footer = {Grid::Footer::Kind::Sum, {}}},
    });
    m_lines->setMinimumHeight(130);
    kitLayout->addWidget(m_lines);
    pageLayout->addWidget(m_kitBox);
    // The ingredient box is shown only while the kit box is ticked.
    m_kitBox->hide();

    connect(m_kit, &QCheckBox::toggled, this, [this](bool on) { kitToggled(on); });
    connect(pick, &QPushButton::clicked, this, [this] { chooseIngredient(); });
    connect(add, &QPushButton::clicked, this, [this] { chooseIngredient(); });
    connect(copy, &QPushButton::clicked, this, [this] { copyIngredients(); });
    connect(import, &QPushButton::clicked, this, [this] { importIngredients(); });
    connect(modify, &QPushButton::clicked, this, [this] { modifyIngredient(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteIngredient(); });
    // A double click on a line edits it, like the modify button.
    connect(m_lines, &DataGrid::rowDoubleClicked, this, [this] { modifyIngredient(); });
    return page;
}

QWidget *TF_Spxxgl_Add::buildUnitsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // Builds one titled group with add, modify and delete buttons, a note and a grid; the grid
    // pointer is returned through the reference, and each button calls the given member function.
    const auto groupOf = [this, page, layout](const QString &title, const QString &note, const QString &prefix,
                                              DataGrid *&grid, void (TF_Spxxgl_Add::*addCmd)(),
                                              void (TF_Spxxgl_Add::*modiCmd)(), void (TF_Spxxgl_Add::*delCmd)()) {
        auto *group = new QGroupBox(title, page);
        auto *groupLayout = new QVBoxLayout(group);
        auto *bar = new QHBoxLayout;
        QPushButton *add = button(group, u"增加"_s, prefix + u"Add"_s);
        QPushButton *modi = button(group, u"修改"_s, prefix + u"Modi"_s);
        QPushButton *del = button(group, u"删除"_s, prefix + u"Dele"_s);
        bar->addWidget(add);
        bar->addWidget(modi);
        bar->addWidget(del);
        auto *noteLabel = new QLabel(note, group);
        Skins::setTone(noteLabel, Skins::Tone::Note);
        bar->addWidget(noteLabel);
        bar->addStretch();
        groupLayout->addLayout(bar);
        grid = new DataGrid(group);
        grid->setObjectName(prefix + u"Grid"_s);
        groupLayout->addWidget(grid);
        layout->addWidget(group);
        connect(add, &QPushButton::clicked, this, [this, addCmd] { (this->*addCmd)(); });
        connect(modi, &QPushButton::clicked, this, [this, modiCmd] { (this->*modiCmd)(); });
        connect(del, &QPushButton::clicked, this, [this, delCmd] { (this->*delCmd)(); });
        // A double click on a row runs the modify command, as the modify button does.
        connect(grid, &DataGrid::rowDoubleClicked, this, [this, modiCmd] { (this->*modiCmd)(); });
    };
    // The units group fills m_units, with buttons named dwAdd, dwModi and dwDele.
    groupOf(u"辅助单位设置"_s, u"单位和条码不能重复，否则保存时将自动删除。"_s, u"dw"_s, m_units,
            &TF_Spxxgl_Add::addUnit, &TF_Spxxgl_Add::modifyUnit, &TF_Spxxgl_Add::deleteUnit);
    groupOf(u"一品多码设置"_s, u"条码不能重复，否则保存时将自动删除。"_s, u"tm"_s, m_extras,
            &TF_Spxxgl_Add::addBarcode, &TF_Spxxgl_Add::modifyBarcode, &TF_Spxxgl_Add::deleteBarcode);
    // Each price column carries the right that applyVisibility's display checks; the purchase
    // price needs the cost right, the others the sale price right.
    const auto money = [](const QString &field, const QString &caption, int rights) {
        return Grid::Column{.field = field, .caption = caption, .width = 70, .format = Format::Money,
                            .rights = rights};
    };
    m_units->setColumns({
        Grid::Column{.field = u"dw_name"_s, .caption = u"单位名称"_s, .width = 70, .format = Format::Text},
        Grid::Column{.field = u"g_zhxs"_s, .caption = u"转换系数"_s, .width = 70, .format = Format::Quantity},
        Grid::Column{.field = u"g_sptm"_s, .caption = u"商品条码"_s, .width = 100, .format = Format::Text},
        money(u"g_jj"_s, u"预设进价"_s, Grid::CostRight),
        money(u"g_sj"_s, u"预设售价"_s, Grid::SalePriceRight),
        money(u"g_sj1"_s, u"一级价格"_s, Grid::SalePriceRight),
        money(u"g_sj2"_s, u"二级价格"_s, Grid::SalePriceRight),
        money(u"g_sj3"_s, u"三级价格"_s, Grid::SalePriceRight),
        money(u"g_sj4"_s, u"四级价格"_s, Grid::SalePriceRight),
        money(u"g_sj5"_s, u"五级价格"_s, Grid::SalePriceRight),
    });
    // The extra barcode grid has a single barcode column.
    m_extras->setColumns({Grid::Column{.field = u"g_sptm"_s, .caption = u"商品条码"_s, .width = 160,
                                       .format = Format::Text}});
    return page;
}

// ---- Opening ------------------------------------------------------------------------------

void TF_Spxxgl_Add::formActivate()
{
    // A goods chosen for another form is forgotten each time the editor opens.
    Session::HandOver &handOver = Session::handOver();
    handOver.selGoodsSN.clear();
    m_copyMode = false;
    if (m_pages)
        m_pages->setCurrentIndex(0);
    m_tspbh->clear();
    m_class->hidePanel();
    m_goodsPanel->hidePanel();
    m_kit->setChecked(false);
    m_goodsId = 0;
    // The opening stock is hidden only for an Add editor opened from "cgjh"; QuickAdd and Modify
    // always show it.
    const bool showStock = m_mode != Mode::Add || m_origin != u"cgjh"_s;
    for (QWidget *w : std::as_const(m_stockWidgets))
        w->setVisible(showStock);
    // Enabled again here because loadGoods may have disabled it for the last goods.
    m_stock->setEnabled(true);

    // The tree is reloaded on each opening so classes added meanwhile appear.
    Errors::guard([this] { GoodsClassTree::load(*m_class->tree()); });
    const bool noClass = m_class->tree()->classModel()->rows().isEmpty();
    if (adding()) {
        m_gift->setChecked(false);
        // With no class an added goods cannot be saved, so the opening stops after the notice and
        // the lists below stay as they were.
        if (noClass) {
            Dialogs::messages().information(GoodsRecords::Texts::noClass);
            return;
        }
    }
    fillCombos();
    selectSecondClass();
    applyVisibility();

    // The goods list panel filters as the ingredient code is typed.
    Errors::guard([this] { m_goodsPanel->setRows(GoodsRecords::goodsChoices(false)); });
    // A fresh entry comes first; a paste from the goods list then overwrites it with the copied
    // goods.
    if (adding()) {
        setValue();
        if (m_mode == Mode::Add && m_origin == u"spxxgl"_s && m_openingId > 0)
            copyGoods(m_openingId);
    } else {
        // Modify loads the goods given to setOpening.
        loadGoods(m_openingId);
    }
    // Applies each money and quantity box's display format after the values were set.
    m_sale->applyFormat();
    m_purchase->applyFormat();
    m_average->applyFormat();
    m_costTotal->applyFormat();
    m_stock->applyFormat();
    for (MoneyEdit *edit : std::as_const(m_levels))
        edit->applyFormat();
}

void TF_Spxxgl_Add::fillCombos()
{
    const bool quick = m_mode == Mode::QuickAdd;
    // A failing fill goes to the error handler and leaves the combos as they are.
    Errors::guard([&] {
        Combos::fillComboBox(m_shelf, u"jxc_hjxx"_s, u"hj_name"_s, u"id"_s, u"0"_s,
                             quick ? Texts::newShelfItem : QString());
        Combos::fillComboBox(m_colour, u"jxc_color"_s, u"color_name"_s, u"id desc"_s, u"0"_s,
                             quick ? GoodsRecords::Texts::newColourItem : QString());
        Combos::fillComboBox(m_unit, u"jxc_dw"_s, u"dw_name"_s, u"id desc"_s, u"0"_s,
                             GoodsRecords::Texts::newUnitItem);
    });
    // In QuickAdd each list starts with its "new item" entry; the unit list has that entry in
    // every mode.
    if (quick) {
        // The first shelf (after the list's own item); no colour, no unit.
        m_shelf->setCurrentIndex(m_shelf->count() > 1 ? 1 : -1);
        m_colour->setCurrentIndex(-1);
        m_unit->setCurrentIndex(-1);
    } else {
        // The editable combos start with nothing chosen and an empty text.
        m_colour->setCurrentIndex(-1);
        m_colour->setEditText({});
        m_shelf->setCurrentIndex(-1);
        m_shelf->setEditText({});
    }
}

// The first class under the root is made current without being taken.
void TF_Spxxgl_Add::selectSecondClass()
{
    ClassTree *tree = m_class->tree();
    const QList<QModelIndex> nodes = tree->classModel()->nodesInTreeOrder();
    if (nodes.isEmpty())
        return;
    // nodesInTreeOrder puts the root first, so index 1 is its first child; with only one node that
    // node is selected.
    const QModelIndex node = nodes.size() > 1 ? nodes.at(1) : nodes.at(0);
    tree->selectKey(node.data(ClassTreeModel::KeyRole).toInt());
}

// Both checks read the login's grid display rights, the same bits the unit grid columns use.
bool TF_Spxxgl_Add::showsCosts() const
{
    return GridDisplay::ofLogin().rights & Grid::CostRight;
}

bool TF_Spxxgl_Add::showsSalePrices() const
{
    return GridDisplay::ofLogin().rights & Grid::SalePriceRight;
}

void TF_Spxxgl_Add::applyVisibility()
{
    const Session::State &s = Session::state();
    // Prices follow the operator's rights, as in every list of the goods.
    const bool costs = showsCosts();
    const bool sales = showsSalePrices();
    for (QWidget *w : std::as_const(m_costWidgets))
        w->setVisible(costs);
    for (QWidget *w : std::as_const(m_saleWidgets))
        w->setVisible(sales);
    // Level prices need the setting on and are never shown in QuickAdd; their edits are also
    // hidden without the sale price right.
    const bool levels = m_mode != Mode::QuickAdd && Session::isTrue(s.paramLevelPrices);
    for (QWidget *w : std::as_const(m_levelWidgets))
        w->setVisible(levels && sales);
    // Only the tabbed modes have a unit grid; its level columns follow the setting alone, the
    // price rights come from the display.
    if (m_units) {
        m_units->setDisplay(GridDisplay::ofLogin());
        for (int i = 1; i <= 5; ++i)
            m_units->setColumnVisible(u"g_sj%1"_s.arg(i), levels);
    }
    // The units and barcodes tab is hidden when the setting for auxiliary units is off.
    if (m_pages)
        m_pages->setTabVisible(1, Session::isTrue(s.paramAuxUnits));
    // Colour, origin and shelf each follow their own setting through flagOn.
    for (QWidget *w : std::as_const(m_colourWidgets))
        w->setVisible(flagOn(s.paramUseColour));
    for (QWidget *w : std::as_const(m_originWidgets))
        w->setVisible(flagOn(s.paramUseOrigin));
    for (QWidget *w : std::as_const(m_shelfWidgets))
        w->setVisible(flagOn(s.paramUseShelf));
}

// A fresh entry for the next goods: the class, unit, gift box and alert
// stay as they are.
void TF_Spxxgl_Add::setValue()
{
    m_copyMode = false;
    // The ingredient code box and the barcode are cleared too, so no text of the last goods is
    // kept.
    for (QLineEdit *edit : {m_sn, m_name, m_model, m_origin2, m_note, m_tspbh, m_barcode})
        edit->clear();
    if (m_tpic)
        m_tpic->clear();
    if (m_mode != Mode::QuickAdd) {
        m_colour->setCurrentIndex(-1);
        m_colour->setEditText({});
        m_shelf->setCurrentIndex(-1);
        m_shelf->setEditText({});
    }
    // Casts give the list one element type; all numeric boxes return to zero.
    for (NumberEdit *edit : {static_cast<NumberEdit *>(m_minStock), static_cast<NumberEdit *>(m_purchase),
                             static_cast<NumberEdit *>(m_sale), m_stock, static_cast<NumberEdit *>(m_average),
                             static_cast<NumberEdit *>(m_costTotal)})
        edit->setValue(0);
    for (MoneyEdit *edit : std::as_const(m_levels))
        edit->setValue(0);
    // Unticking the kit box also hides the ingredient box through kitToggled, which hides it here
    // a second time.
    m_kit->setChecked(false);
    m_kitBox->hide();
    // Any photo kept for the saved goods is dropped, so it cannot be stored for the next one.
    m_pendingPicture.clear();
    if (m_picture)
        m_picture->clear();
    applyVisibility();
    // Drops the staged ingredient lines, units and barcodes before reloadParts shows the now empty
    // lists.
    Errors::guard([] { GoodsRecords::clearPending(); });
    reloadParts();
}

void TF_Spxxgl_Add::copyGoods(qint64 id)
{
    Db::Rows found;
    // Returns when the goods cannot be read or is gone; the fresh entry set by formActivate stays.
    if (!Errors::guard([&] { found = GoodsRecords::goodsForEdit(id); }) || found.isEmpty())
        return;
    // Only the class, code, name, model, unit, colour, shelf, minimum stock, purchase and sale
    // price, origin and note are taken; barcode, stock, costs, level prices, kit and gift are not.
    const Db::Row g = found.at(0);
    m_chosenClassKey = g.text(u"gc_cid"_s);
    m_chosenClassSN = g.text(u"gc_sn"_s);
    m_class->lineEdit()->setText(g.text(u"gc_name"_s));
    // A copy always gets an automatic code.
    Errors::guard([&] { m_sn->setText(Numbering::getNewGoodsSN(m_chosenClassKey)); });
    m_name->setText(g.text(u"g_name"_s));
    m_model->setText(g.text(u"gg_name"_s));
    // findText returns -1 when the unit is not listed, which leaves the unit empty.
    m_unit->setCurrentIndex(m_unit->findText(g.text(u"dw_name"_s), Qt::MatchExactly));
    m_colour->setEditText(g.text(u"color_name"_s));
    m_shelf->setEditText(g.text(u"hj_name"_s));
    m_minStock->setValue(g.number(u"g_zdkc"_s));
    m_purchase->setValue(g.number(u"g_jj"_s));
    m_sale->setValue(g.number(u"g_sj"_s));
    m_origin2->setText(g.text(u"g_sccs"_s));
    m_note->setText(g.text(u"g_bz"_s));
    // Selects the copied class in the tree by its code, so a later confirm of the class acts on
    // that class.
    for (const QModelIndex &node : m_class->tree()->classModel()->nodesInTreeOrder())
        if (node.data(ClassTreeModel::CodeRole).toString() == m_chosenClassSN) {
            m_class->tree()->selectKey(node.data(ClassTreeModel::KeyRole).toInt());
            break;
        }
}

void TF_Spxxgl_Add::loadGoods(qint64 id)
{
    Db::Rows found;
    if (!Errors::guard([&] { found = GoodsRecords::goodsForEdit(id); }) || found.isEmpty())
        return;
    const Db::Row g = found.at(0);
    // The id makes saveValue modify this goods, and m_oldSN is the code its parts and picture are
    // found under.
    m_goodsId = id;
    m_oldSN = g.text(u"g_sn"_s);
    m_chosenClassKey = g.text(u"gc_cid"_s);
    m_chosenClassSN = g.text(u"gc_sn"_s);
    m_class->lineEdit()->setText(g.text(u"gc_name"_s));
    m_sn->setText(m_oldSN);
    m_name->setText(g.text(u"g_name"_s));
    m_model->setText(g.text(u"gg_name"_s));
    m_barcode->setText(g.text(u"g_sptm"_s));
    m_unit->setCurrentIndex(m_unit->findText(g.text(u"dw_name"_s), Qt::MatchExactly));
    m_minStock->setValue(g.number(u"g_zdkc"_s));
    m_purchase->setValue(g.number(u"g_jj"_s));
    m_sale->setValue(g.number(u"g_sj"_s));
    for (int i = 0; i < m_levels.size(); ++i)
        m_levels.at(i)->setValue(g.number(u"g_sj%1"_s.arg(i + 1)));
    m_origin2->setText(g.text(u"g_sccs"_s));
    m_note->setText(g.text(u"g_bz"_s));
    m_stock->setValue(g.number(u"g_kc"_s));
    m_average->setValue(g.number(u"g_pjjj"_s));
    // The cost total is read from the stored g_hyj field.
    m_costTotal->setValue(g.number(u"g_hyj"_s));
    m_colour->setEditText(g.text(u"color_name"_s));
    m_shelf->setEditText(g.text(u"hj_name"_s));
    m_kit->setChecked(g.integer(u"g_tssp"_s) != 0);
    m_gift->setChecked(g.integer(u"g_iszp"_s) != 0);
    m_tpic->clear();
    m_picture->clear();
    // The picture is the file named by the code plus ".jpg".
    showPicture(GoodsPictures::path(m_oldSN.trimmed() + u".jpg"_s));
    bool editable = true;
    // If the check fails the opening stock stays editable.
    Errors::guard([&] { editable = GoodsRecords::openingStockEditable(m_oldSN); });
    m_stock->setEnabled(editable);
    m_kitBox->setVisible(m_kit->isChecked());
    reloadParts();
}

// The ingredient lines, units and extra barcodes the editor shows.
void TF_Spxxgl_Add::reloadParts()
{
    // One guard covers all three reads, so an error in the kit lines leaves the unit and barcode
    // grids unread.
    Errors::guard([this] {
        m_lines->setRows(GoodsRecords::kitLines(stagedOrOwn()));
        // Adding reads the staged units and barcodes, modifying reads the goods' own under
        // m_oldSN.
        if (m_units) {
            m_units->setRows(adding() ? GoodsParts::stagedUnits() : GoodsParts::goodsUnits(m_oldSN));
            m_extras->setRows(adding() ? GoodsParts::stagedBarcodes() : GoodsParts::goodsBarcodes(m_oldSN));
        }
    });
}

void TF_Spxxgl_Add::formClose()
{
    m_class->hidePanel();
    m_goodsPanel->hidePanel();
    Session::handOver().selGoodsSN.clear();
    // Forgetting the origin and id keeps the next opening from reusing them unless setOpening is
    // called again.
    m_origin.clear();
    m_openingId = 0;
}

bool TF_Spxxgl_Add::formKeyDown(QKeyEvent *event)
{
    // Only F5 without a modifier saves; other keys go to the base handling.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        saveValue();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

bool TF_Spxxgl_Add::eventFilter(QObject *watched, QEvent *event)
{
    // The add editors' class button says so when there is no class at all.
    if (watched == m_class->dropButton() && event->type() == QEvent::MouseButtonPress && adding()
        && m_class->tree()->classModel()->rows().isEmpty()) {
        Dialogs::messages().information(GoodsRecords::Texts::noClass);
        return true;
    }
    // Keys reaching the class panel's widgets save on F5 like the form itself.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            saveValue();
            return true;
        }
    }
    return FormDialog::eventFilter(watched, event);
}

// ---- Context for the dialogs --------------------------------------------------------------

QString TF_Spxxgl_Add::goodsSN() const
{
    // Child dialogs ask for the code their parts go under, which is the staged code while adding.
    return stagedOrOwn();
}

QString TF_Spxxgl_Add::stagedOrOwn() const
{
    // While adding, the parts are kept under GoodsRecords::pendingSN; once saved, the goods' own
    // code is used.
    return adding() ? GoodsRecords::pendingSN : m_oldSN;
}

QString TF_Spxxgl_Add::unit() const
{
    // Empty when no unit is chosen, rather than the combo's text.
    return m_unit->currentIndex() < 0 ? QString() : m_unit->currentText();
}

QString TF_Spxxgl_Add::barcode() const
{
    return m_barcode->text();
}

double TF_Spxxgl_Add::purchasePrice() const
{
    return m_purchase->value();
}

double TF_Spxxgl_Add::salePrice() const
{
    return m_sale->value();
}

std::array<double, 5> TF_Spxxgl_Add::levelPrices() const
{
    // Any price the editor has no box for stays 0, and at most five are read.
    std::array<double, 5> out{};
    for (int i = 0; i < m_levels.size() && i < 5; ++i)
        out[std::size_t(i)] = m_levels.at(i)->value();
    return out;
}

QString TF_Spxxgl_Add::pickerWord() const
{
    // The picker word tells each lookup form which editor opened it; Modify ends at the last
    // return.
    switch (m_mode) {
    case Mode::Add:
        return u"spxxgl_add"_s;
    case Mode::QuickAdd:
        return u"cgjh_goods_add"_s;
    case Mode::Modify:
        break;
    }
    return u"spxxgl_modi"_s;
}

// ---- Fields -------------------------------------------------------------------------------

void TF_Spxxgl_Add::classChosen()
{
    // The class code and id are kept for entry() and for the automatic code.
    m_chosenClassSN = m_class->chosenCode();
    m_chosenClassKey = QString::number(m_class->chosenCid());
    // Modify never changes the code, and without automatic codes the typed code stays.
    if (m_mode == Mode::Modify || !flagOn(Session::state().paramAutoGoodsSN))
        return;
    // Asks for the next code of the chosen class, so saving and confirming the class again gives
    // the next one.
    Errors::guard([this] { m_sn->setText(Numbering::getNewGoodsSN(m_chosenClassKey)); });
}

void TF_Spxxgl_Add::nameEdited()
{
    // Like the automatic code, this only applies when adding and when its setting is on; whichever
    // of the two runs last sets the code.
    if (m_mode == Mode::Modify || !flagOn(Session::state().paramPinyinGoodsSN))
        return;
    // The code becomes the initials of the trimmed name.
    m_sn->setText(Pinyin::getPinyinInitials(m_name->text().trimmed()));
}

void TF_Spxxgl_Add::stockOrAverageChanged()
{
    // Average 2.5 and stock 4 give a total of 10.
    m_costTotal->setValue(m_average->value() * m_stock->value());
}

void TF_Spxxgl_Add::costTotalChanged()
{
    const double total = m_costTotal->value();
    const double stock = m_stock->value();
    // The average is worked back only when both are non-zero: total 10 and stock 4 give 2.5; a
    // zero stock keeps the old average rather than dividing by zero.
    if (total != 0 && stock != 0)
        m_average->setValue(total / stock);
}

// Unticking the kit also hides the lookup panel so it does not stay over a hidden box.
void TF_Spxxgl_Add::kitToggled(bool on)
{
    m_kitBox->setVisible(on);
    if (!on)
        m_goodsPanel->hidePanel();
}

void TF_Spxxgl_Add::openPicker(const QString &form)
{
    const QString word = pickerWord();
    // The form is opened only if it is built; a lookup picker learns which editor asked through
    // the word.
    FormRegistry::instance().openIfBuilt(form, [&word](FormDialog &f) {
        if (auto *picker = qobject_cast<LookupPicker *>(&f))
            picker->setCallerWord(word);
    });
}

void TF_Spxxgl_Add::unitActivated(int index)
{
    // Only the first item, and only when it is the "new unit" entry, opens the unit form; other
    // choices just pick the unit.
    if (index != 0 || m_unit->itemText(0) != GoodsRecords::Texts::newUnitItem)
        return;
    // The entry is taken off again so it never stands as the goods' unit.
    m_unit->setCurrentIndex(-1);
    openPicker(u"TF_Dwgl"_s);
}

void TF_Spxxgl_Add::colourActivated(int index)
{
    // Only in QuickAdd, whose colour list starts with the "new colour" entry.
    if (m_mode != Mode::QuickAdd || index != 0 || m_colour->itemText(0) != GoodsRecords::Texts::newColourItem)
        return;
    m_colour->setCurrentIndex(-1);
    openPicker(u"TF_Color"_s);
}

void TF_Spxxgl_Add::shelfActivated(int index)
{
    // Only in QuickAdd, whose shelf list starts with the "new shelf" entry from fillCombos.
    if (m_mode != Mode::QuickAdd || index != 0 || m_shelf->itemText(0) != Texts::newShelfItem)
        return;
    m_shelf->setCurrentIndex(-1);
    openPicker(u"TF_HJxx"_s);
}

// Gathers the fields into the GoodsEntry that checkSave, addGoods and modifyGoods work on.
GoodsRecords::GoodsEntry TF_Spxxgl_Add::entry() const
{
    GoodsRecords::GoodsEntry e;
    e.sn = m_sn->text();
    e.name = m_name->text();
    e.className = m_class->lineEdit()->text();
    e.classSN = m_chosenClassSN;
    e.classKey = m_chosenClassKey;
    e.model = m_model->text();
    // QuickAdd hides the barcode, so it sends none.
    e.barcode = m_mode == Mode::QuickAdd ? QString() : m_barcode->text();
    e.unit = unit();
    // An editable combo gives its typed text; a fixed one gives text only when an item is chosen,
    // so a reset one gives an empty string.
    const auto shown = [](const QComboBox *combo) {
        return combo->isEditable() ? combo->currentText() : (combo->currentIndex() < 0 ? QString() : combo->currentText());
    };
    e.colour = shown(m_colour);
    e.shelf = shown(m_shelf);
    e.origin = m_origin2->text();
    e.note = m_note->text();
    e.purchasePrice = m_purchase->value();
    e.salePrice = m_sale->value();
    e.levelPrices = levelPrices();
    // The minimum stock is cut to a whole number, e.g. 5.0 gives 5.
    e.minStock = int(m_minStock->value());
    e.stock = m_stock->value();
    e.avgCost = m_average->value();
    e.costTotal = m_costTotal->value();
    e.kit = m_kit->isChecked();
    e.gift = m_gift->isChecked();
    // The rights are sent with the entry, so the save knows which price fields the operator could
    // see.
    e.costsShown = showsCosts();
    e.salePricesShown = showsSalePrices();
    return e;
}

// ---- Saving -------------------------------------------------------------------------------

bool TF_Spxxgl_Add::saveValue()
{
    const GoodsRecords::GoodsEntry e = entry();
    // The editor's mode maps one-to-one onto the kind the records service checks and saves for.
    const GoodsRecords::EditorKind kind = m_mode == Mode::Add        ? GoodsRecords::EditorKind::Add
                                          : m_mode == Mode::QuickAdd ? GoodsRecords::EditorKind::QuickAdd
                                                                     : GoodsRecords::EditorKind::Modify;
    GoodsRecords::SaveCheck check;
    // A failing check is already handled by the guard, so only false is returned.
    if (!Errors::guard([&] { check = GoodsRecords::checkSave(kind, e, m_alert->isChecked(), m_goodsId); }))
        return false;
    // A refusal stops the save; a question must be answered Yes to go on.
    if (!check.refusal.isEmpty()) {
        Dialogs::messages().information(check.refusal);
        return false;
    }
    if (!check.question.isEmpty() && Dialogs::messages().question(check.question) != Dialogs::Answer::Yes)
        return false;
    // The trimmed code names the picture file.
    const QString sn = e.sn.trimmed();
    if (m_mode == Mode::Modify) {
        // A refused or failed change keeps the editor open with its entries.
        if (!run([&] { GoodsRecords::modifyGoods(m_goodsId, e); }))
            return false;
        // The pictures are stored only once the goods is saved under its code.
        storePictures(sn);
        accept();
        return true;
    }
    qint64 id = 0;
    // addGoods returns the new goods' id, kept in m_goodsId.
    if (!run([&] { id = GoodsRecords::addGoods(kind, e); }))
        return false;
    m_goodsId = id;
    // An editor opened for a purchase form hands back the new code and closes without storing a
    // picture.
    if (m_mode == Mode::QuickAdd || m_origin == u"cgjh"_s) {
        Session::handOver().passValue = sn;
        accept();
        return true;
    }
    // Must run before setValue, which clears the browsed path and the pending photo.
    storePictures(sn);
    // Ready for the next goods of the class.
    setValue();
    // The class taken again gives the next automatic code (classChosen).
    m_class->confirm();
    // The focus goes to the name for the next goods.
    m_name->setFocus();
    return true;
}

// The browsed file, then a photo taken before the goods had a code (the
// photo wins when both were given). A code that cannot be a file name
// stores nothing and says so once; the photo then stays under its
// temporary name, which is deleted only once its copy under the code is
// written.
void TF_Spxxgl_Add::storePictures(const QString &sn)
{
    // QuickAdd has no picture path or photo to store.
    if (m_mode == Mode::QuickAdd)
        return;
    const bool browsed = !m_tpic->text().isEmpty();
    const bool photo = m_mode == Mode::Add && !m_pendingPicture.isEmpty();
    // Also returns when neither picture was given, after dropping the pending photo.
    if ((browsed || photo) && !GoodsPictures::canStore(sn + u".jpg"_s)) {
        m_pendingPicture.clear();
        return;
    }
    // When both are given the photo is saved second under the same name, so it replaces the
    // browsed file.
    if (browsed)
        GoodsPictures::savePic(m_tpic->text(), sn + u".jpg"_s);
    if (photo) {
        const QString temporary = GoodsPictures::path(m_pendingPicture);
        // The temporary file is removed only when it exists and savePic returns a stored path.
        if (!temporary.isEmpty() && QFile::exists(temporary)
            && !GoodsPictures::savePic(temporary, sn + u".jpg"_s).isEmpty())
            QFile::remove(temporary);
        m_pendingPicture.clear();
    }
}

// ---- Ingredients --------------------------------------------------------------------------

void TF_Spxxgl_Add::chooseIngredient()
{
    // A plain choice adds one ingredient through the line dialog.
    m_copyMode = false;
    Errors::guard([this] { m_goodsPanel->setRows(GoodsRecords::goodsChoices(false)); });
    m_goodsPanel->showAll();
}

void TF_Spxxgl_Add::copyIngredients()
{
    // A copy choice takes all ingredient lines of the chosen goods; the panel lists the goods from
    // goodsChoices(true).
    m_copyMode = true;
    Errors::guard([this] { m_goodsPanel->setRows(GoodsRecords::goodsChoices(true)); });
    m_goodsPanel->showAll();
}

void TF_Spxxgl_Add::ingredientChosen(const QString &code)
{
    // The panel closes on each choice; an empty code does nothing more.
    m_goodsPanel->hidePanel();
    if (code.isEmpty())
        return;
    // Copy mode ends with this choice, so the next one adds a single line again.
    if (m_copyMode) {
        m_copyMode = false;
        run([&] { GoodsRecords::copyKitLines(code, stagedOrOwn()); });
    } else {
        const QString kit = stagedOrOwn();
        // Line id 0 opens the line dialog for a new line of the chosen ingredient.
        FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Sele"_s, [&](FormDialog &f) {
            if (auto *dialog = qobject_cast<TF_Spxxgl_Sele *>(&f))
                dialog->setIngredient(kit, code, 0);
        });
    }
    // The lines are read again so the grid shows what the copy or dialog changed.
    reloadParts();
}

void TF_Spxxgl_Add::modifyIngredient()
{
    // Needs a current line; its id tells the dialog which line to change.
    if (m_lines->currentRow() < 0)
        return;
    const QString kit = stagedOrOwn();
    const QString ingredient = m_lines->currentText(u"pl_gsn"_s);
    const qint64 lineId = m_lines->currentValue(u"id"_s).toLongLong();
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Sele"_s, [&](FormDialog &f) {
        if (auto *dialog = qobject_cast<TF_Spxxgl_Sele *>(&f))
            dialog->setIngredient(kit, ingredient, lineId);
    });
    reloadParts();
}

void TF_Spxxgl_Add::deleteIngredient()
{
    // Needs a current line and a Yes to the question; the line is deleted by its id.
    if (m_lines->currentRow() < 0)
        return;
    if (Dialogs::messages().question(GoodsParts::Texts::confirmDeleteIngredient) != Dialogs::Answer::Yes)
        return;
    const qint64 lineId = m_lines->currentValue(u"id"_s).toLongLong();
    Errors::guard([lineId] { GoodsParts::deleteIngredientLine(lineId); });
    reloadParts();
}

void TF_Spxxgl_Add::importIngredients()
{
    // The ingredient import adds lines under the editor's goods code ("-1"
    // until the goods is saved).
    const QString kit = stagedOrOwn();
    // The import dialog gets the kit code the lines go under.
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_PlImport"_s, [&](FormDialog &f) {
        if (auto *dialog = qobject_cast<TF_Spxxgl_PlImport *>(&f))
            dialog->setKit(kit);
    });
    reloadParts();
}

// ---- Units and extra barcodes -------------------------------------------------------------

void TF_Spxxgl_Add::addUnit()
{
    // Add works on staged units while adding, Add2 on the saved goods' units; the dialog gets this
    // editor for its prices and code.
    const GoodsParts::Mode mode = adding() ? GoodsParts::Mode::Add : GoodsParts::Mode::Add2;
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Dw"_s, [&](FormDialog &f) {
        if (auto *dialog = qobject_cast<TF_Spxxgl_Dw *>(&f))
            dialog->setContext(this, mode);
    });
    reloadParts();
}

void TF_Spxxgl_Add::modifyUnit()
{
    if (m_units->currentRow() < 0)
        return;
    // Modi while adding, Modi2 for a saved goods, and the current row's id names the unit.
    const GoodsParts::Mode mode = adding() ? GoodsParts::Mode::Modi : GoodsParts::Mode::Modi2;
    const qint64 id = m_units->currentValue(u"id"_s).toLongLong();
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Dw"_s, [&](FormDialog &f) {
        if (auto *dialog = qobject_cast<TF_Spxxgl_Dw *>(&f))
            dialog->setContext(this, mode, id);
    });
    reloadParts();
}

void TF_Spxxgl_Add::deleteUnit()
{
    if (m_units->currentRow() < 0)
        return;
    if (Dialogs::messages().question(GoodsParts::Texts::confirmDeleteUnit) != Dialogs::Answer::Yes)
        return;
    // Deleting passes the same modify modes as editing.
    const GoodsParts::Mode mode = adding() ? GoodsParts::Mode::Modi : GoodsParts::Mode::Modi2;
    const qint64 id = m_units->currentValue(u"id"_s).toLongLong();
    Errors::guard([&] { GoodsParts::deleteUnit(mode, id); });
    reloadParts();
}

void TF_Spxxgl_Add::addBarcode()
{
    // Extra barcodes use the same staged or saved modes as the units.
    const GoodsParts::Mode mode = adding() ? GoodsParts::Mode::Add : GoodsParts::Mode::Add2;
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Tm"_s, [&](FormDialog &f) {
        if (auto *dialog = qobject_cast<TF_Spxxgl_Tm *>(&f))
            dialog->setContext(this, mode);
    });
    reloadParts();
}

void TF_Spxxgl_Add::modifyBarcode()
{
    if (m_extras->currentRow() < 0)
        return;
    // Needs a current barcode row, whose id is passed on.
    const GoodsParts::Mode mode = adding() ? GoodsParts::Mode::Modi : GoodsParts::Mode::Modi2;
    const qint64 id = m_extras->currentValue(u"id"_s).toLongLong();
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Tm"_s, [&](FormDialog &f) {
        if (auto *dialog = qobject_cast<TF_Spxxgl_Tm *>(&f))
            dialog->setContext(this, mode, id);
    });
    reloadParts();
}

void TF_Spxxgl_Add::deleteBarcode()
{
    if (m_extras->currentRow() < 0)
        return;
    if (Dialogs::messages().question(GoodsParts::Texts::confirmDeleteBarcode) != Dialogs::Answer::Yes)
        return;
    // The barcode is deleted only after a Yes, under the staged or saved mode.
    const GoodsParts::Mode mode = adding() ? GoodsParts::Mode::Modi : GoodsParts::Mode::Modi2;
    const qint64 id = m_extras->currentValue(u"id"_s).toLongLong();
    Errors::guard([&] { GoodsParts::deleteBarcode(mode, id); });
    reloadParts();
}

// ---- Picture ------------------------------------------------------------------------------

void TF_Spxxgl_Add::showPicture(const QString &file)
{
    // QuickAdd has no preview box.
    if (!m_picture)
        return;
    QPixmap pixmap;
    // An empty path, a missing file or one that does not load as an image leaves the preview
    // empty.
    if (file.isEmpty() || !QFile::exists(file) || !pixmap.load(file)) {
        m_picture->clear();
        return;
    }
    // The image is shrunk or grown to fit the 120 by 90 box while keeping its shape.
    m_picture->setPixmap(pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TF_Spxxgl_Add::pictureButton()
{
    // The picture dialog works by code, so there must be one; in the add modes a class choice
    // gives it.
    const QString sn = m_sn->text().trimmed();
    if (sn.isEmpty()) {
        Dialogs::messages().information(m_mode == Mode::QuickAdd ? Texts::typeCodeFirst : Texts::chooseClassFirst);
        return;
    }
    QString stored;
    FormRegistry &forms = FormRegistry::instance();
    forms.openIfBuilt(u"TF_Spxxgl_Pic"_s, [&sn](FormDialog &f) {
        if (auto *dialog = qobject_cast<TF_Spxxgl_Pic *>(&f))
            dialog->setPictureFile(sn);
    });
    // QuickAdd shows no preview, so nothing is read back.
    if (m_mode == Mode::QuickAdd)
        return;
    // The preview shows the path the picture dialog says it stored, or nothing.
    if (auto *dialog = forms.form<TF_Spxxgl_Pic>(u"TF_Spxxgl_Pic"_s))
        stored = dialog->storedPath();
    showPicture(stored);
}

void TF_Spxxgl_Add::takePhoto()
{
    // A goods not saved yet keeps its photo under a temporary name until
    // the save; a saved goods' photo is stored under its code at once.
    const QString base = m_mode == Mode::Modify ? m_sn->text().trimmed() : photoBase;
    // The picture dialog is opened with the code in Modify and with the temporary base otherwise.
    FormRegistry &forms = FormRegistry::instance();
    forms.openIfBuilt(u"TF_Spxxgl_Pic"_s, [&base](FormDialog &f) {
        if (auto *dialog = qobject_cast<TF_Spxxgl_Pic *>(&f))
            dialog->setPictureFile(base);
    });
    QString stored;
    if (auto *dialog = forms.form<TF_Spxxgl_Pic>(u"TF_Spxxgl_Pic"_s))
        stored = dialog->storedPath();
    showPicture(stored);
    // In Add a stored photo is remembered as the temporary file name that storePictures moves
    // under the code on save.
    if (m_mode == Mode::Add)
        m_pendingPicture = stored.isEmpty() ? QString() : photoBase + u".jpg"_s;
}

void TF_Spxxgl_Add::browsePicture()
{
    // The filter offers bmp, jpg and png files.
    const QString file = Dialogs::fileDialogs().openFileName(u"打开"_s, {}, Texts::pictureFilter);
    if (file.isEmpty())
        return;
    m_tpic->setText(file);
    showPicture(file);
    // A browsed file replaces any earlier photo; a photo taken after browsing still replaces the
    // browsed file at save.
    m_pendingPicture.clear();
}

void TF_Spxxgl_Add::clearPicture()
{
    // Modify deletes the stored picture of the code; adding deletes only the temporary photo, if
    // one is pending.
    const QString file = m_mode == Mode::Modify ? GoodsPictures::path(m_sn->text().trimmed() + u".jpg"_s)
                         : m_pendingPicture.isEmpty() ? QString()
                                                      : GoodsPictures::path(m_pendingPicture);
    // With nothing to delete, Add just clears the preview and the browsed path; the other modes
    // leave them.
    if (file.isEmpty()) {
        if (m_mode == Mode::Add) {
            m_picture->clear();
            m_tpic->clear();
        }
        return;
    }
    // A picture file that does not exist is left as it is, without a question.
    if (!QFile::exists(file))
        return;
    if (Dialogs::messages().question(Texts::confirmDeletePicture) != Dialogs::Answer::Yes)
        return;
    m_picture->clear();
    m_tpic->clear();
    // The preview, path and pending name are cleared first, then the file is removed.
    QFile::remove(file);
    m_pendingPicture.clear();
}
