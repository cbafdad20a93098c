/*
 * Implements a dialog that edits one line of a document window. It shows the goods' record and
 * takes price, quantity, unit, discount rate, amount and note, then writes the line through
 * Staging or Documents according to the mode in Params. A LineEditorDescriptor turns features on
 * or off once in build(). formActivate() re-applies session rights and parameters and reloads the
 * goods or stored row at each opening, so setParams must come before it. Price, quantity and rate
 * edits recompute the amount, a typed amount derives the price or rate, and m_loading and
 * m_rateFromAmount keep these paths from feeding back into each other. btnOKClick (or giftOKClick)
 * validates in a fixed order, builds a Staging::Row, hands it to writeRow and records the outcome
 * in m_result.
 */
#include "lineeditor.h"

#include "combos.h"
#include "datagrid.h"
#include "db/numbers.h"
#include "db/tx.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "griddisplay.h"
#include "ledger/commands.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "ledger/linelimits.h"
#include "ledger/staging.h"
#include "ledger/stockledger.h"
#include "services/goods.h"
#include "services/session.h"
#include "services/text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Default messages of the OK checks; the descriptor's zeroQtyText, shortageRefusal and
// shortageQuestion replace the matching ones when they are non-empty.
const QString zeroQtyText = u"数量不能为0！"_s;
const QString returnQtyText = u"退货数量不能为0或负数！"_s;
const QString shortText = u"库存数量小于退货数量，不能退货！"_s;
const QString shortQuestion = u"库存数量小于退货数量，退货后将产生负库存，继续退货吗?"_s;
const QString rateText = u"打折率错误，重新输入！"_s;
const QString belowAverageQuestion = u"打折后售价小于进价，继续销售吗?"_s;
const QString belowCostQuestion = u"该商品销售价格低于其成本价格，是否继续销售?"_s;

// "商品的最低折扣为：“0.8”，..." with the setting as stored.
QString minDiscountText(const QString &setting)
{
    // The setting is quoted untrimmed, as stored, although the comparison in btnOKClick parses it
    // trimmed.
    return u"商品的最低折扣为：“"_s + setting + u"”，"_s + u"\r\n\r\n"_s
           + u"打折率不能低于最低折扣！"_s;
}

// Session flags are held as text; Session::isTrue decides whether one counts as set, and every
// visibility and permission test in this file goes through it.
bool shown(const QString &flag)
{
    return Session::isTrue(flag);
}

} // namespace

// Takes the descriptor by value and moves it into m_d; widgets are built once here, and everything
// that depends on the opener waits for formActivate.
LineEditor::LineEditor(LineEditorDescriptor descriptor, QWidget *parent)
    : FormDialog(parent), m_d(std::move(descriptor))
{
    setObjectName(m_d.formName);
    setWindowTitle(m_d.caption);
    setEnterMovesFocus(true);
    build();
}

// Compares the word with the descriptor's word plus each ending in turn. With word "cgjh" and the
// default pendingSuffix, "cgjh_modish" gives PendingLine and "cgjh_x" gives nullopt. An empty
// pendingSuffix could never give PendingLine, because the bare word is tested first and returns
// EntryLine.
std::optional<LineEditor::Mode> LineEditor::modeOf(const QString &word) const
{
    if (word == m_d.word + u"_add"_s)
        return Mode::NewStagedRow;
    if (word == m_d.word + u"_modi"_s)
        return Mode::StagedRow;
    if (word == m_d.word)
        return Mode::EntryLine;
    if (word == m_d.word + u"_new"_s)
        return Mode::NewGoodsLine;
    if (word == m_d.word + m_d.pendingSuffix)
        return Mode::PendingLine;
    return std::nullopt;
}

QString LineEditor::documentKind() const
{
    return m_params.kind.isEmpty() ? m_d.kind : m_params.kind;
}

void LineEditor::build()
{
    // Lays out four areas from top to bottom: the goods group, the input grid, the history grid
    // and the buttons. Descriptor flags hide parts here, and formActivate sets visibility again
    // from the session.
    auto *layout = new QVBoxLayout(this);
    auto *goodsBox = new QGroupBox(u"商品信息"_s, this);
    auto *g = new QGridLayout(goodsBox);
    auto label = [&](const QString &name) {
        auto *l = new QLabel(goodsBox);
        l->setObjectName(name);
        return l;
    };
    auto caption = [&](const QString &text) { return new QLabel(text, goodsBox); };
    m_gsn = label(u"gsn"_s);
    m_gname = label(u"gname"_s);
    m_ggname = label(u"ggname"_s);
    m_dwname = label(u"dwname"_s);
    m_colorname = label(u"colorname"_s);
    m_gbz = label(u"gbz"_s);
    m_gsccs = label(u"gsccs"_s);
    m_gkc = label(u"gkc"_s);
    m_colorCaption = caption(u"颜        色："_s);
    m_colorCaption->setObjectName(u"lcolor"_s);
    // Two caption/value pairs per grid row, with captions in columns 0 and 2 and values in 1 and
    // 3; row advances after the second pair.
    int row = 0;
    g->addWidget(caption(u"商品编号："_s), row, 0);
    g->addWidget(m_gsn, row, 1);
    g->addWidget(caption(u"商品名称："_s), row, 2);
    g->addWidget(m_gname, row++, 3);
    g->addWidget(caption(u"规格型号："_s), row, 0);
    g->addWidget(m_ggname, row, 1);
    g->addWidget(caption(u"单        位："_s), row, 2);
    g->addWidget(m_dwname, row++, 3);
    g->addWidget(caption(u"生产厂商："_s), row, 0);
    g->addWidget(m_gsccs, row, 1);
    g->addWidget(m_colorCaption, row, 2);
    g->addWidget(m_colorname, row++, 3);
    g->addWidget(caption(u"当前库存："_s), row, 0);
    g->addWidget(m_gkc, row, 1);
    g->addWidget(caption(u"备        注："_s), row, 2);
    g->addWidget(m_gbz, row++, 3);
    layout->addWidget(goodsBox);

    auto *inputs = new QGridLayout;
    m_priceCaption = new QLabel(m_d.priceCaption, this);
    m_price = new MoneyEdit(this);
    // The price edit's object name follows sale or purchase pricing.
    m_price->setObjectName(m_d.salePricing ? u"tgsj"_s : u"tgpjjj"_s);
    m_chooser = new QPushButton(u"..."_s, this);
    m_chooser->setObjectName(u"btnSpsj"_s);
    m_chooser->setVisible(m_d.priceChooser);
    m_rateCaption = new QLabel(u"打折率："_s, this);
    m_rate = new QtyEdit(this);
    m_rate->setObjectName(u"tdzl"_s);
    // Four decimals let a rate such as 0.8725 be typed or derived from an amount.
    m_rate->setDecimals(4);
    m_rateHint = new QLabel(u"1为不打折,0.8为打8折"_s, this);
    m_rateHint->setObjectName(u"ldazhe"_s);
    m_qty = new QtyEdit(this);
    m_qty->setObjectName(u"tsl"_s);
    // Negative quantities are refused by default; formActivate loosens this for sale pricing.
    m_qty->setRefuseMinus(true);
    m_unitCaption = new QLabel(u"单位："_s, this);
    m_unitCaption->setObjectName(m_d.unitCaptionName);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(u"comDw"_s);
    m_noteCaption = new QLabel(u"备注："_s, this);
    m_noteCaption->setObjectName(m_d.noteCaptionName);
    m_note = new QLineEdit(this);
    m_note->setObjectName(u"tnote"_s);
    m_note->setMaxLength(60);
    m_amountCaption = new QLabel(m_d.amountCaption.isEmpty() ? u"总金额："_s : m_d.amountCaption, this);
    m_amount = new MoneyEdit(this);
    m_amount->setObjectName(u"tzje"_s);
    auto *priceRow = new QHBoxLayout;
    priceRow->setContentsMargins(0, 0, 0, 0);
    priceRow->addWidget(m_price, 1);
    priceRow->addWidget(m_chooser);
    inputs->addWidget(m_priceCaption, 0, 0);
    inputs->addLayout(priceRow, 0, 1);
    // A gift line has no price: its quantity takes the price's place.
    const int qtyColumn = m_d.giftLine ? 0 : 2;
    inputs->addWidget(new QLabel(m_d.qtyCaption, this), 0, qtyColumn);
    inputs->addWidget(m_qty, 0, qtyColumn + 1);
    inputs->addWidget(m_unitCaption, 1, 0);
    inputs->addWidget(m_unit, 1, 1);
    inputs->addWidget(m_amountCaption, 1, 2);
    inputs->addWidget(m_amount, 1, 3);
    inputs->addWidget(m_rateCaption, 2, 0);
    inputs->addWidget(m_rate, 2, 1);
    inputs->addWidget(m_rateHint, 2, 2, 1, 2);
    inputs->addWidget(m_noteCaption, 3, 0);
    inputs->addWidget(m_note, 3, 1, 1, 3);
    layout->addLayout(inputs);
    // Descriptor flags hide the rate and amount rows up front; formActivate shows them again only
    // when both the flag and the session allow.
    if (!m_d.discountRate) {
        m_rateCaption->hide();
        m_rate->hide();
        m_rateHint->hide();
    }
    if (!m_d.amountField) {
        m_amount->hide();
        m_amountCaption->hide();
    }

    m_history = new DataGrid(this);
    m_history->setObjectName(m_d.historyName);
    // Sale and gift editors show sale columns with a summed quantity footer; the others show
    // purchase columns. The column names must match what Staging::saleHistory and purchaseHistory
    // return, and historyPicked reads ls_dj, jh_dj and jh_sl by name.
    if (m_d.salePricing || m_d.giftLine) {
        Grid::Column qty{u"ls_sl"_s, u"数量"_s, 70, true, Grid::Format::Quantity};
        qty.footer = {Grid::Footer::Kind::Sum, {}};
        m_history->setColumns({
            {u"ls_xsrq"_s, u"销售日期"_s, 90},
            {u"gl_djh"_s, u"单据号"_s, 120, true, Grid::Format::Text},
            {u"ls_dj"_s, u"销售单价"_s, 80, true, Grid::Format::Money, -1, u"yyyy-MM-dd"_s,
             Grid::SalePriceRight},
            qty,
            {u"ls_zje"_s, u"总金额"_s, 90, true, Grid::Format::Money, -1, u"yyyy-MM-dd"_s,
             Grid::SalePriceRight},
        });
    } else {
        m_history->setColumns({
            {u"j_jhrq"_s, u"供货日期"_s, 90},
            {u"gl_djh"_s, u"单据号"_s, 120, true, Grid::Format::Text},
            {u"jh_dj"_s, u"采购单价"_s, 80, true, Grid::Format::Money, -1, u"yyyy-MM-dd"_s, Grid::CostRight},
            {u"jh_sl"_s, u"数量"_s, 70, true, Grid::Format::Quantity},
            {u"jh_zje"_s, u"总金额"_s, 90, true, Grid::Format::Money, -1, u"yyyy-MM-dd"_s, Grid::CostRight},
        });
    }
    layout->addWidget(m_history, 1);
    // Cost-priced and average-cost editors have no history; the stretch takes the grid's space,
    // and the dialog is sized shorter below.
    if (m_d.costPricing || m_d.averageCost) {
        m_history->hide();
        layout->addStretch(1);
    }

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(u"确定(F5)"_s, this);
    ok->setObjectName(u"btnOK"_s);
    auto *cancel = new QPushButton(m_d.cancelCaption, this);
    cancel->setObjectName(u"btnCancel"_s);
    if (m_d.pictureButton) {
        auto *picture = new QPushButton(u"查看图片(F4)"_s, this);
        picture->setObjectName(u"btnPic"_s);
        connect(picture, &QPushButton::clicked, this, [this] { showPicture(m_params.goods); });
        buttons->addWidget(picture);
    }
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    if (m_d.countOnly) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 m_price, m_chooser, m_priceCaption, m_unit, m_unitCaption, m_note, m_noteCaption,
                 m_amount, m_amountCaption, m_history})
            w->hide();
    }
    // Height 340 for the editors that hide the history grid, 480 otherwise.
    resize(560, m_d.costPricing || m_d.averageCost || m_d.countOnly ? 340 : 480);

    // Price, quantity and rate edits all recompute the amount, while a typed amount runs the
    // reverse path. The unit combo reprices the line, and a double click on the history copies its
    // values.
    connect(ok, &QPushButton::clicked, this, &LineEditor::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &LineEditor::reject);
    connect(m_price, &NumberEdit::changed, this, [this] { recomputeAmount(); });
    connect(m_qty, &NumberEdit::changed, this, [this] { recomputeAmount(); });
    connect(m_rate, &NumberEdit::changed, this, [this] { recomputeAmount(); });
    connect(m_chooser, &QPushButton::clicked, this, &LineEditor::priceChooserClicked);
    connect(m_amount, &QLineEdit::textEdited, this, [this] { amountTyped(); });
    connect(m_unit, &QComboBox::activated, this, [this] { unitChanged(); });
    connect(m_history, &DataGrid::rowDoubleClicked, this, [this] { historyPicked(); });
}

// Runs at each opening. m_loading stays true throughout so amountTyped ignores edits made while
// fields are filled, and m_result is reset so a cancelled dialog reports nothing written.
void LineEditor::formActivate()
{
    m_loading = true;
    m_result = {};
    QString caption = m_d.caption;
    // The last matching kindCaptions entry wins; with no match the descriptor's caption stays.
    for (const auto &[kind, text] : m_d.kindCaptions) {
        if (kind == documentKind())
            caption = text;
    }
    setWindowTitle(caption);
    const Session::State &s = Session::state();
    m_history->setDisplay(GridDisplay::ofLogin());
    // One right governs the price, amount and chooser: the sale price right for sale editors, the
    // cost right otherwise.
    const bool cost = shown(m_d.salePricing ? s.rightShowSalePrice : s.rightShowCost);
    m_price->setVisible(cost);
    m_priceCaption->setVisible(cost);
    m_amount->setVisible(cost && m_d.amountField);
    m_amountCaption->setVisible(cost && m_d.amountField);
    m_chooser->setVisible(cost && m_d.priceChooser);
    // Purchase prices are always editable; sale prices are editable only with
    // paramAllowSalePriceEdit.
    const bool priceEditable = !m_d.salePricing || shown(s.paramAllowSalePriceEdit);
    m_price->setEnabled(priceEditable);
    m_chooser->setEnabled(priceEditable);
    // The rate needs the descriptor flag, the price right and the discounts parameter together.
    const bool rateShown = m_d.discountRate && cost && shown(s.paramDiscounts);
    m_rate->setVisible(rateShown);
    m_rateCaption->setVisible(rateShown);
    m_rateHint->setVisible(rateShown);
    // The rate resets to 1 at each opening; loadRow may replace it from the stored line.
    m_rate->setValue(1);
    m_unit->setVisible(shown(s.paramAuxUnits));
    m_unitCaption->setVisible(shown(s.paramAuxUnits));
    m_note->setVisible(shown(s.paramShowGoodsNote));
    m_noteCaption->setVisible(shown(s.paramShowGoodsNote));
    m_colorname->setVisible(shown(s.paramUseColour));
    m_colorCaption->setVisible(shown(s.paramUseColour));
    m_price->useSessionDecimals();
    m_qty->useSessionDecimals();
    m_amount->useSessionDecimals();
    // Sale quantities may be negative; all other editors refuse a minus sign.
    m_qty->setRefuseMinus(!m_d.salePricing);
    // Gift lines hide every priced widget after the general visibility rules above, so session
    // settings cannot show them again.
    if (m_d.giftLine) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 m_price, m_priceCaption, m_chooser, m_amount, m_amountCaption, m_rate, m_rateCaption,
                 m_rateHint, m_unit, m_unitCaption})
            w->hide();
    }

    // Loading runs inside Errors::guard, so a failing query is handled there and the dialog still
    // opens with whatever was filled. New rows load the goods with their default price and
    // quantity; stored rows call loadRow, which loads the goods itself.
    Errors::guard([this] {
        m_amount->setValue(0);
        m_note->clear();
        if (m_params.mode == Mode::NewStagedRow || m_params.mode == Mode::NewGoodsLine)
            loadGoods();
        else
            loadRow();
        // Order matters. applyCost replaces any stored price with the cost at the document date.
        // Average-cost editors keep the loaded price and recompute the total. The rest fill the
        // history from the party's sales or purchases.
        if (m_d.costPricing)
            applyCost();
        else if (m_d.averageCost)
            recomputeAmount();
        else if (m_d.salePricing || m_d.giftLine)
            m_history->setRows(Staging::saleHistory(m_params.goods, m_params.supplier));
        else
            m_history->setRows(Staging::purchaseHistory(m_params.goods, m_params.supplier));
        // Sale editors recompute the amount from the loaded price, quantity and rate, replacing
        // the stored total.
        if (m_d.salePricing)
            recomputeAmount();
    });
    // Focus lands on the quantity with its text selected, so typing replaces it.
    m_qty->setFocus();
    m_qty->selectAll();
    m_loading = false;
}

// The goods of the row being edited, for the staged rows and lines.
void LineEditor::loadRow()
{
    // The kind supplies the line columns of stored entry and pending lines; staged rows use the
    // fixed ts_ columns instead.
    const Ledger::Kind &k = Ledger::kind(documentKind());
    Db::Rows row;
    switch (m_params.mode) {
    case Mode::StagedRow:
        row = Staging::stagedRow(m_params.rowId);
        break;
    case Mode::EntryLine:
    case Mode::PendingLine:
        row = Staging::documentLine(documentKind(), m_params.rowId);
        break;
    case Mode::NewStagedRow:
    case Mode::NewGoodsLine:
        return;
    }
    // A missing row leaves the fields empty instead of failing.
    if (row.isEmpty())
        return;
    const bool staged = m_params.mode == Mode::StagedRow;
    const Db::Row r = row[0];
    // The goods code comes from the row, and loadGoods fills the goods labels and unit list before
    // the row's price, quantity and unit are set over them. Because the mode is not a new one,
    // loadGoods sets no defaults here.
    m_params.goods = r.text(u"g_sn"_s);
    loadGoods();
    m_price->setValue(r.number(staged ? u"ts_dj"_s : k.linePriceColumn));
    m_qty->setValue(r.number(staged ? u"ts_sl"_s : k.lineQtyColumn));
    m_amount->setValue(r.number(staged ? u"ts_zje"_s : k.lineAmountColumn));
    m_note->setText(r.text(u"t_ph"_s));
    if (m_d.discountRate) {
        const QString rate = staged ? u"ts_dzl"_s : k.lineDiscountColumn;
        // An empty discount column name or a null value means an undiscounted line, rate 1.
        m_rate->setValue(rate.isEmpty() || r.isNull(rate) ? 1.0 : r.number(rate));
    }
    const QString unit = r.text(u"dw_name"_s);
    // A unit not in the combo leaves the combo's current choice. The unit label still shows the
    // stored unit, or the base unit when none was stored.
    const int index = m_unit->findText(unit);
    if (index >= 0)
        m_unit->setCurrentIndex(index);
    m_dwname->setText(unit.isEmpty() ? m_baseUnit : unit);
}

void LineEditor::loadGoods()
{
    // The unit combo is refilled before the record check, so even a missing goods record never
    // keeps the previous goods' units.
    const Db::Rows goods = Staging::goodsRecord(m_params.goods);
    const bool fresh = m_params.mode == Mode::NewStagedRow || m_params.mode == Mode::NewGoodsLine;
    m_unit->clear();
    Combos::fillItems(m_unit, Goods::fillUnitCombo(m_params.goods));
    if (goods.isEmpty())
        return;
    const Db::Row g = goods[0];
    m_gsn->setText(g.text(u"g_sn"_s));
    m_gname->setText(g.text(u"g_name"_s));
    m_ggname->setText(g.text(u"gg_name"_s));
    // m_baseUnit is kept for loadRow's unit fallback and for the gift line's barcode lookup.
    m_baseUnit = g.text(u"dw_name"_s);
    m_colorname->setText(g.text(u"color_name"_s));
    m_gsccs->setText(g.text(u"g_sccs"_s));
    m_gkc->setText(Db::numberText(g.number(u"g_kc"_s)));
    m_gbz->setText(g.text(u"g_bz"_s));
    // Only new rows get defaults: the base unit, and a price by pricing kind (average cost, the
    // party's price or the purchase price). The quantity is 1 for average-cost, sale and gift
    // editors; otherwise it is the quantity of the last new line written (m_lastQty, 1 at first).
    if (fresh) {
        m_dwname->setText(m_baseUnit);
        m_unit->setCurrentIndex(0);
        m_price->setValue(m_d.averageCost   ? Staging::averageCost(m_params.goods)
                          : m_d.salePricing ? Goods::getCustomerPrice(m_params.supplier, m_params.goods).toDouble()
                                            : Staging::purchasePrice(m_params.goods));
        m_qty->setValue(m_d.averageCost || m_d.salePricing || m_d.giftLine ? 1.0 : m_lastQty);
        recomputeAmount();
    }
}

// The cost at the document date of one unit of the line: the base unit's
// cost × the unit's factor.
void LineEditor::applyCost()
{
    // Example: a cost at the date of 2.5 per base unit with a chosen unit of factor 12 gives 30.00
    // at two money decimals. At index 0 the factor stays 1 without a lookup.
    const Session::State &s = Session::state();
    double factor = 1;
    if (shown(s.paramAuxUnits) && m_unit->currentIndex() > 0)
        factor = Goods::getUnitFactor(m_params.goods, m_unit->currentText());
    m_price->setValue(Db::round(Ledger::getCostAtDate(m_params.goods, m_params.date) * factor,
                                s.paramMoneyDecimals));
    recomputeAmount();
}

// Does nothing in this class; being virtual, it lets a subclass supply the picture.
void LineEditor::showPicture(const QString &) {}

void LineEditor::choosePrice(const QString &, const QString &) {}

// Focus moves to the price first. choosePrice may write into it, and the amount is then recomputed
// from whatever price it holds.
void LineEditor::priceChooserClicked()
{
    m_price->setFocus();
    choosePrice(m_params.goods, m_gname->text());
    recomputeAmount();
}

// Skipped while amountTyped or btnOKClick set the rate from an amount, so the rate's change cannot
// overwrite that amount. Example with a rate: price 10, rate 0.8 and quantity 3 give
// Staging::lineAmount(3, 8).
void LineEditor::recomputeAmount()
{
    if (m_rateFromAmount)
        return;
    if (!m_d.discountRate) {
        m_amount->setValue(Staging::lineAmount(m_qty->value(), m_price->value()));
        return;
    }
    // A rate of 0 leaves the amount as it is.
    if (m_rate->value() == 0)
        return;
    m_amount->setValue(Staging::lineAmount(m_qty->value(), m_price->value() * m_rate->value()));
}

// The amount typed gives the price (or the discount rate); the amount
// itself is left as typed.
void LineEditor::amountTyped()
{
    // Quantity 0 would divide by zero, so it returns. Without a rate, amount 30 over quantity 3
    // gives price 10. With a rate, amount 24, price 10 and quantity 3 give rate 0.8.
    if (m_loading || m_qty->value() == 0)
        return;
    if (!m_d.discountRate) {
        m_price->setValue(m_amount->value() / m_qty->value());
        return;
    }
    if (m_price->value() == 0)
        return;
    // The flag stops the rate's changed signal from recomputing, and so replacing, the amount just
    // typed.
    m_rateFromAmount = true;
    m_rate->setValue(m_amount->value() / (m_price->value() * m_qty->value()));
    m_rateFromAmount = false;
}

void LineEditor::unitChanged()
{
    // The label takes the new unit at once. Index 0 passes an empty unit name to the lookups. If a
    // lookup fails, Errors::guard returns false and the price and amount stay as they were.
    const QString unit = m_unit->currentText();
    m_dwname->setText(unit);
    double price = 0;
    if (!Errors::guard([&] {
            const QString chosen = m_unit->currentIndex() == 0 ? QString() : unit;
            price = m_d.costPricing || m_d.averageCost ? Staging::averageCost(m_params.goods, chosen)
                    : m_d.salePricing ? Staging::salePrice(m_params.goods, chosen, m_params.supplier)
                                      : Staging::purchasePrice(m_params.goods, chosen);
        }))
        return;
    m_price->setValue(price);
    recomputeAmount();
}

void LineEditor::historyPicked()
{
    // With no current row (-1) nothing happens; otherwise the unit combo and its label reset to
    // the first entry before the values are copied.
    const int row = m_history->currentRow();
    if (row < 0)
        return;
    m_unit->setCurrentIndex(0);
    m_dwname->setText(m_unit->currentText());
    if (m_d.salePricing) {
        // Only the price: quantity and rate stay as typed.
        m_price->setValue(m_history->value(row, u"ls_dj"_s).toDouble());
    } else {
        // Purchase history copies both the price and the quantity.
        m_price->setValue(m_history->value(row, u"jh_dj"_s).toDouble());
        m_qty->setValue(m_history->value(row, u"jh_sl"_s).toDouble());
    }
    recomputeAmount();
}

bool LineEditor::formKeyDown(QKeyEvent *event)
{
    // Returns true when it consumed the key: F5 always runs OK, and F4 only when the picture
    // button exists; other keys pass on.
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return true;
    }
    if (event->key() == Qt::Key_F4 && m_d.pictureButton) {
        showPicture(m_params.goods);
        return true;
    }
    return false;
}

void LineEditor::formClose()
{
    // Emptied on close, so the next opening never shows rows of a previous goods.
    m_history->clear();
}

void LineEditor::btnOKClick()
{
    // Checks run in a fixed order, and each failure shows a message and keeps the dialog open:
    // rate, quantity, minimum discount, unit lookups, LineLimits, stock, then the below-cost
    // questions. Only after all of them is the row written and the dialog accepted.
    if (m_d.giftLine) {
        giftOKClick();
        return;
    }
    Dialogs::MessageService &messages = Dialogs::messages();
    const Session::State &s = Session::state();
    const double qty = m_qty->value();
    const double rate = m_d.discountRate ? m_rate->value() : 1.0;
    // A rate of 0 or below is refused; with discountRate off, the rate is fixed at 1.
    if (m_d.discountRate && rate <= 0) {
        messages.information(rateText);
        return;
    }
    // Return editors refuse a quantity of 0 or below; the others refuse only 0, so a negative sale
    // quantity passes.
    if (m_d.returnRules ? qty <= 0 : qty == 0) {
        messages.information(m_d.returnRules        ? returnQtyText
                             : m_d.zeroQtyText.isEmpty() ? zeroQtyText
                                                         : m_d.zeroQtyText);
        return;
    }
    if (m_d.discountRate) {
        const QString lowest = s.paramMinDiscount.trimmed();
        bool ok = false;
        const double minimum = lowest.toDouble(&ok);
        if (ok && Db::round(rate, 6) < Db::round(minimum, 6)) {
            messages.information(minDiscountText(s.paramMinDiscount));
            return;
        }
    }
    const QString unit = m_unit->currentText();
    double factor = 1;
    QString barcode;
    // The factor stays 1 without auxiliary units, while the barcode is looked up for the unit
    // either way; a failed lookup ends OK.
    if (!Errors::guard([&] {
            if (shown(s.paramAuxUnits))
                factor = Goods::getUnitFactor(m_params.goods, unit);
            barcode = Goods::getUnitBarcode(m_params.goods, unit);
        }))
        return;
    // Beyond what the books hold: refused before any question is asked.
    const double amount = m_d.amountField
        ? m_amount->value()
        : Staging::lineAmount(qty, Db::round(m_price->value(), s.paramMoneyDecimals));
    // With amountField the limit sees the amount as typed; otherwise it sees the quantity times
    // the price rounded to money decimals.
    if (const QString beyond = LineLimits::refusal(qty, amount, factor); !beyond.isEmpty()) {
        messages.information(beyond);
        return;
    }
    // The stock test runs for returns or when a shortage refusal text is set, and it compares the
    // base quantity. Example: 2 of a unit with factor 12 makes 24 against a stock of 20, which is
    // refused without paramAllowZeroStockIssue and asked about with it.
    if (m_d.returnRules || !m_d.shortageRefusal.isEmpty()) {
        const QString refusal = m_d.shortageRefusal.isEmpty() ? shortText : m_d.shortageRefusal;
        const QString question = m_d.shortageQuestion.isEmpty() ? shortQuestion : m_d.shortageQuestion;
        // The stock of the goods record, never the label's display text.
        double stock = 0;
        if (!Errors::guard([&] { stock = Staging::goodsStock(m_params.goods); }))
            return;
        if (Db::round(qty * factor, s.paramQtyDecimals) > Db::round(stock, s.paramQtyDecimals)) {
            if (!shown(s.paramAllowZeroStockIssue)) {
                messages.information(refusal);
                return;
            }
            if (messages.question(question) != Dialogs::Answer::Yes)
                return;
        }
    }
    // belowCostAccepted returns false both for a declined question and for a failed cost lookup.
    if (m_d.belowCostQuestions && !belowCostAccepted(factor))
        return;
    // A total typed over a price of 0 gives the price, undiscounted.
    if (m_d.amountField && m_amount->value() > 0 && m_price->value() == 0) {
        // The flag keeps the rate reset from recomputing the typed amount. Example: amount 50,
        // quantity 4 and price 0 give price 12.5 at rate 1.
        m_rateFromAmount = true;
        m_rate->setValue(1);
        m_price->setValue(m_amount->value() / qty);
        m_rateFromAmount = false;
    }
    Staging::Row row;
    row.goods = m_params.goods;
    // The price is rounded to money decimals. With amountField the stored amount is the typed one,
    // passed through Staging::lineAmount with quantity 1; otherwise it is the quantity times the
    // rounded price.
    row.price = Db::round(m_price->value(), s.paramMoneyDecimals);
    row.qty = qty;
    row.amount = m_d.amountField ? Staging::lineAmount(1, m_amount->value())
                                 : Staging::lineAmount(qty, row.price);
    row.factor = factor;
    row.unit = unit;
    row.barcode = barcode;
    row.note = Text::sanitizeText(m_note->text().trimmed());
    row.discount = m_d.discountRate ? m_rate->value() : 1.0;
    // Only sale lines carry a cost, the cost at the document date times the unit factor; otherwise
    // it stays empty and writeRow sends 0.
    if (m_d.salePricing
        && !Errors::guard([&] { row.cost = Ledger::getCostAtDate(m_params.goods, m_params.date) * factor; }))
        return;
    bool written = false;
    // A Ledger::Refusal shows its own text and keeps the dialog open; any other exception goes to
    // Errors::handle.
    try {
        written = writeRow(row);
    } catch (const Ledger::Refusal &refusal) {
        messages.information(refusal.text());
        return;
    } catch (...) {
        Errors::handle(std::current_exception());
        return;
    }
    m_result.written = written;
    // Only new rows record their quantity; loadGoods offers it as the default for the next new
    // line of editors without sale, gift or average-cost pricing.
    if (m_params.mode == Mode::NewStagedRow || m_params.mode == Mode::NewGoodsLine)
        m_lastQty = qty;
    accept();
}

void LineEditor::giftOKClick()
{
    Dialogs::MessageService &messages = Dialogs::messages();
    const Session::State &s = Session::state();
    const double qty = m_qty->value();
    // Gift lines refuse a quantity of 0 or below with zeroQtyText or the default, and the limit
    // check sees an amount of 0.
    if (qty <= 0) {
        messages.information(m_d.zeroQtyText.isEmpty() ? zeroQtyText : m_d.zeroQtyText);
        return;
    }
    if (const QString beyond = LineLimits::refusal(qty, 0); !beyond.isEmpty()) {
        messages.information(beyond);
        return;
    }
    Staging::Row row;
    double stock = 0;
    // Staging::giftRow builds the whole row; the barcode is the base unit's, since gift lines have
    // no unit choice.
    if (!Errors::guard([&] {
            stock = Staging::goodsStock(m_params.goods);
            row = Staging::giftRow(m_params.goods, qty, m_params.date);
            row.barcode = Goods::getUnitBarcode(m_params.goods, m_baseUnit);
        }))
        return;
    // A gift may run the stock negative once the user agreed.
    if (Db::round(qty, s.paramQtyDecimals) > Db::round(stock, s.paramQtyDecimals)
        && messages.question(m_d.shortageQuestion) != Dialogs::Answer::Yes)
        return;
    // The note is trimmed and sanitised, the same as on ordinary lines.
    row.note = Text::sanitizeText(m_note->text().trimmed());
    // Unlike btnOKClick, m_lastQty is not updated here.
    try {
        m_result.written = writeRow(row);
    } catch (const Ledger::Refusal &refusal) {
        messages.information(refusal.text());
        return;
    } catch (...) {
        Errors::handle(std::current_exception());
        return;
    }
    accept();
}

// The sale's two below-cost questions, on the discounted price per line
// unit against the average cost and the cost at the document's date, both
// at two decimals.
bool LineEditor::belowCostAccepted(double factor)
{
    const double rate = m_d.discountRate ? m_rate->value() : 1.0;
    // Example: price 10 at rate 0.9 gives 9.00. With an average cost of 9.5 the first question is
    // asked, and a No ends the check before the question about the cost at the date.
    const double price = Db::round(m_price->value() * rate, 2);
    double average = 0;
    double cost = 0;
    if (!Errors::guard([&] {
            average = Staging::averageCost(m_params.goods) * factor;
            cost = Ledger::getCostAtDate(m_params.goods, m_params.date) * factor;
        }))
        return false;
    Dialogs::MessageService &messages = Dialogs::messages();
    if (price < Db::round(average, 2) && messages.question(belowAverageQuestion) != Dialogs::Answer::Yes)
        return false;
    if (price < Db::round(cost, 2) && messages.question(belowCostQuestion) != Dialogs::Answer::Yes)
        return false;
    return true;
}

bool LineEditor::writeRow(const Staging::Row &row)
{
    // Builds a Documents::LineInput from the row for the document modes; the staged modes take the
    // row itself.
    Documents::LineInput line;
    line.goods = row.goods;
    line.qty = row.qty;
    line.price = row.price;
    line.factor = row.factor;
    line.unit = row.unit;
    line.amount = row.amount;
    line.barcode = row.barcode;
    line.note = row.note;
    line.discount = row.discount;
    line.cost = row.cost.value_or(0.0);
    line.gift = row.gift;
    switch (m_params.mode) {
    // A new staged row counts as written once added; a modified one reports what Staging returns.
    case Mode::NewStagedRow:
        Staging::addStagedRow(row);
        return true;
    case Mode::StagedRow:
        return Staging::modifyStagedRow(m_params.rowId, row);
    case Mode::EntryLine:
        return Documents::modifyEntryLine(documentKind(), m_params.rowId, line);
    // The entry number the add returned goes into m_result, which the opener reads through
    // result().
    case Mode::NewGoodsLine: {
        const Documents::Added added =
            Documents::addEntryLinesOnDate(documentKind(), m_params.number, m_params.date, {line});
        m_result.number = added.number;
        return true;
    }
    // A pending line counts as written only when the status is Done.
    case Mode::PendingLine:
        return Documents::modifyPendingLine(documentKind(), m_params.headerId, m_params.rowId, line).status
            == Documents::Pending::Status::Done;
    }
    // Reached only if the mode holds a value outside the enum.
    return false;
}
