/*
 * Holds three small dialogs opened from the goods editor: an auxiliary unit, an extra barcode and
 * an ingredient line. The opener configures each one (setContext or setIngredient) before it
 * shows. formActivate loads the row according to the mode or line id. On F5 or the save button,
 * each dialog validates through a GoodsParts check function and writes through the matching
 * GoodsParts save function by way of refuseOrRun, and a successful write accepts the dialog.
 * Shared helpers build the save/exit button bar and the money edits.
 */
#include "goodsdialogs.h"

#include "combos.h"
#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "griddisplay.h"
#include "ledger/commands.h"
#include "lookuppickers.h"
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

// "保存(F5)" and "退出(Esc)" under a dialog's fields.
QHBoxLayout *saveExitBar(FormDialog *dialog, const std::function<void()> &save,
                         const QString &saveCaption = u"保存(F5)"_s)
{
    // Builds the button row: the save button calls the given callback, and the exit button rejects
    // the dialog.
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *ok = new QPushButton(saveCaption, dialog);
    ok->setObjectName(u"btnSave"_s);
    // The callback is captured by value because the reference argument no longer exists once this
    // helper returns.
    QObject::connect(ok, &QPushButton::clicked, dialog, [save] { save(); });
    auto *exit = new QPushButton(u"退出(Esc)"_s, dialog);
    exit->setObjectName(u"btnExit"_s);
    QObject::connect(exit, &QPushButton::clicked, dialog, &QDialog::reject);
    bar->addWidget(ok);
    bar->addWidget(exit);
    return bar;
}

MoneyEdit *moneyEdit(QWidget *parent, const QString &name)
{
    auto *edit = new MoneyEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Shows a refusal, or runs the write and returns its outcome.
template<class F>
bool refuseOrRun(const std::optional<QString> &refusal, F &&write)
{
    // When there is a refusal text, it is shown and false is returned without running the write.
    // Otherwise the result of Errors::guard is returned, which the dialogs treat as "written".
    if (refusal) {
        Dialogs::messages().information(*refusal);
        return false;
    }
    return Errors::guard(std::forward<F>(write));
}

} // namespace

// ---- TF_Spxxgl_Dw -----------------------------------------------------------

TF_Spxxgl_Dw::TF_Spxxgl_Dw(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Spxxgl_Dw"_s);
    setWindowTitle(u"辅助单位设置"_s);
    setKeyPreview(true);
    setEnterMovesFocus(true);

    auto *grid = new QGridLayout;
    int row = 0;
    // The row counter is shared by reference. The caption is returned so the caller can group it
    // with its field when toggling visibility.
    auto addRow = [&](const QString &label, QWidget *field) {
        auto *caption = new QLabel(label, this);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
        return caption;
    };
    m_unit = new QComboBox(this);
    m_unit->setObjectName(u"ComDw"_s);
    addRow(u"商品单位："_s, m_unit);
    m_factor = new NumberEdit(NumberEdit::Kind::Quantity, this);
    m_factor->setObjectName(u"g_zhxs"_s);
    // The factor takes two decimals in at most nine characters.
    m_factor->setDecimals(2);
    m_factor->setMaxLength(9);
    addRow(u"转换系数："_s, m_factor);
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(u"g_sptm"_s);
    m_barcode->setMaxLength(64);
    addRow(u"商品条码："_s, m_barcode);
    m_purchase = moneyEdit(this, u"g_jj"_s);
    // The caption and the edit go into m_costRow together, so formActivate shows or hides both.
    m_costRow << addRow(u"预设进价："_s, m_purchase) << m_purchase;
    m_sale = moneyEdit(this, u"g_sj"_s);
    m_saleRow << addRow(u"预设售价："_s, m_sale) << m_sale;
    // There are five level captions; edit i gets objectName g_sj(i+1) and lines up with
    // levelPrices[i].
    const QStringList levels{u"一级批发价："_s, u"二级批发价："_s, u"三级批发价："_s, u"四级批发价："_s,
                             u"五级批发价："_s};
    for (int i = 0; i < levels.size(); ++i) {
        MoneyEdit *edit = moneyEdit(this, u"g_sj%1"_s.arg(i + 1));
        m_levelRow << addRow(levels.at(i), edit) << edit;
        m_levels << edit;
    }
    m_retail = moneyEdit(this, u"g_lsj"_s);
    // The retail price joins m_saleRow, so it follows the sale price right.
    m_saleRow << addRow(u"零售价："_s, m_retail) << m_retail;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(u"不同级别的客户对应不同的批发价格。\n零级别的客户使用预设售价。"_s, this));
    layout->addWidget(new QLabel(u"零售价不参与任何业务，可以打印。"_s, this));
    layout->addLayout(saveExitBar(this, [this] { saveValue(); }));

    // A change of the factor may propose prices (factorChanged), and a user choice in the unit
    // combo may open the unit form (unitChosen).
    connect(m_factor, &NumberEdit::changed, this, [this] { factorChanged(); });
    connect(m_unit, &QComboBox::activated, this, [this](int index) { unitChosen(index); });
}

void TF_Spxxgl_Dw::setContext(const GoodsEditorContext *editor, GoodsParts::Mode mode, qint64 rowId)
{
    // The editor pointer is not owned here and may be null; factorChanged and editorState both
    // check it.
    m_editor = editor;
    m_mode = mode;
    m_rowId = rowId;
}

void TF_Spxxgl_Dw::formActivate()
{
    // The unit list is read again at every activation, with GoodsParts::Texts::newUnitItem as an
    // extra item that unitChosen watches for.
    Combos::fillComboBox(m_unit, u"jxc_dw"_s, u"dw_name"_s, u"id desc"_s, u"0"_s, GoodsParts::Texts::newUnitItem);
    // Prices by the operator's rights; hidden ones are saved as they were.
    const int rights = GridDisplay::ofLogin().rights;
    // The sale price right governs both the sale and retail rows. The level rows need that right
    // and the level price parameter as well.
    const bool sales = rights & Grid::SalePriceRight;
    for (QWidget *w : std::as_const(m_costRow))
        w->setVisible(rights & Grid::CostRight);
    for (QWidget *w : std::as_const(m_saleRow))
        w->setVisible(sales);
    const bool levels = Session::isTrue(Session::state().paramLevelPrices);
    for (QWidget *w : std::as_const(m_levelRow))
        w->setVisible(levels && sales);
    GoodsParts::Unit unit;
    // The modify modes read the row, falling back to an empty Unit when it is missing. Add mode
    // starts with factor 1 and all other fields at their defaults.
    if (m_mode == GoodsParts::Mode::Modi || m_mode == GoodsParts::Mode::Modi2)
        unit = GoodsParts::unitRow(m_mode, m_rowId).value_or(GoodsParts::Unit{});
    else
        unit.factor = 1;
    // An empty unit, or one that findText does not locate (-1), leaves no selection.
    m_unit->setCurrentIndex(unit.unit.isEmpty() ? -1 : m_unit->findText(unit.unit, Qt::MatchExactly));
    m_factor->setValue(unit.factor);
    m_barcode->setText(unit.barcode);
    m_purchase->setValue(unit.purchasePrice);
    m_sale->setValue(unit.salePrice);
    for (int i = 0; i < m_levels.size(); ++i)
        m_levels.at(i)->setValue(unit.levelPrices[std::size_t(i)]);
    m_retail->setValue(unit.retailPrice);
}

void TF_Spxxgl_Dw::factorChanged()
{
    // Prices are only proposed in Add mode with an editor, and they replace whatever was typed.
    // For example, a factor of 12 with an editor purchase price of 2.50 sets 30.00.
    if (m_mode != GoodsParts::Mode::Add || !m_editor)
        return;
    const double factor = m_factor->value();
    m_purchase->setValue(m_editor->purchasePrice() * factor);
    m_sale->setValue(m_editor->salePrice() * factor);
    const std::array<double, 5> levels = m_editor->levelPrices();
    for (int i = 0; i < m_levels.size(); ++i)
        m_levels.at(i)->setValue(levels[std::size_t(i)] * factor);
}

void TF_Spxxgl_Dw::unitChosen(int index)
{
    // Only index 0 is handled, and only while that item is the new-unit entry. The selection is
    // then cleared so the entry itself is never saved as a unit.
    if (index != 0 || m_unit->itemText(0) != GoodsParts::Texts::newUnitItem)
        return;
    m_unit->setCurrentIndex(-1);
    // The unit picker writes nothing back to this dialog; its list is read
    // again at the next opening.
    FormRegistry::instance().openIfBuilt(u"TF_Dwgl"_s, [](FormDialog &f) {
        if (auto *picker = qobject_cast<LookupPicker *>(&f))
            picker->setCallerWord(u"spxxgl_dw"_s);
    });
}

GoodsParts::EditorState TF_Spxxgl_Dw::editorState() const
{
    // Without an editor, only the mode is set and the goods fields stay empty.
    GoodsParts::EditorState state;
    state.mode = m_mode;
    if (m_editor) {
        state.goodsSN = m_editor->goodsSN();
        state.unit = m_editor->unit();
        state.barcode = m_editor->barcode().trimmed();
    }
    return state;
}

bool TF_Spxxgl_Dw::saveValue()
{
    GoodsParts::Unit unit;
    unit.id = m_rowId;
    // No selection gives an empty unit, and checkUnit decides whether to accept it.
    unit.unit = m_unit->currentIndex() < 0 ? QString() : m_unit->currentText();
    unit.barcode = m_barcode->text().trimmed();
    unit.factor = m_factor->value();
    unit.purchasePrice = m_purchase->value();
    unit.salePrice = m_sale->value();
    for (int i = 0; i < m_levels.size(); ++i)
        unit.levelPrices[std::size_t(i)] = m_levels.at(i)->value();
    unit.retailPrice = m_retail->value();
    const GoodsParts::EditorState state = editorState();
    // The save runs only when checkUnit returns no refusal, and m_savedId changes only when the
    // row is written.
    const bool saved = refuseOrRun(GoodsParts::checkUnit(state, unit),
                                   [&] { m_savedId = GoodsParts::saveUnit(state, unit); });
    if (saved)
        accept();
    return saved;
}

bool TF_Spxxgl_Dw::formKeyDown(QKeyEvent *event)
{
    // F5 is reported as handled whether or not the save succeeds.
    if (event->key() == Qt::Key_F5) {
        saveValue();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

// ---- TF_Spxxgl_Tm -----------------------------------------------------------

TF_Spxxgl_Tm::TF_Spxxgl_Tm(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Spxxgl_Tm"_s);
    setWindowTitle(u"一品多码设置"_s);
    setKeyPreview(true);
    setEnterMovesFocus(true);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(u"商品条码："_s, this));
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(u"g_sptm"_s);
    m_barcode->setMaxLength(32);
    row->addWidget(m_barcode);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(saveExitBar(this, [this] { saveValue(); }));
}

void TF_Spxxgl_Tm::setContext(const GoodsEditorContext *editor, GoodsParts::Mode mode, qint64 rowId)
{
    m_editor = editor;
    m_mode = mode;
    m_rowId = rowId;
}

void TF_Spxxgl_Tm::formActivate()
{
    const bool modify = m_mode == GoodsParts::Mode::Modi || m_mode == GoodsParts::Mode::Modi2;
    // Add mode starts empty; the modify modes load the row's barcode, or an empty text when the
    // row is missing.
    m_barcode->setText(modify ? GoodsParts::barcodeRow(m_mode, m_rowId).value_or(QString()) : QString());
    m_barcode->setFocus();
}

bool TF_Spxxgl_Tm::saveValue()
{
    // The state is built here the same way as TF_Spxxgl_Dw::editorState.
    GoodsParts::EditorState state;
    state.mode = m_mode;
    if (m_editor) {
        state.goodsSN = m_editor->goodsSN();
        state.unit = m_editor->unit();
        state.barcode = m_editor->barcode().trimmed();
    }
    // The barcode is passed on untrimmed, exactly as typed.
    const QString barcode = m_barcode->text();
    const bool saved = refuseOrRun(GoodsParts::checkBarcode(state, m_rowId, barcode),
                                   [&] { m_savedId = GoodsParts::saveBarcode(state, m_rowId, barcode); });
    if (saved)
        accept();
    return saved;
}

bool TF_Spxxgl_Tm::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        saveValue();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

// ---- TF_Spxxgl_Sele ---------------------------------------------------------

namespace {

// The ingredient goods' fields shown read-only: (label, objectName, column).
const struct
{
    // The table order sets both the row order and the index into m_info, and formActivate walks
    // the same table, so label i matches entry i.
    const char16_t *label;
    const char16_t *name;
    const char16_t *column;
} ingredientInfo[] = {
    {u"商品编号：", u"gsn", u"g_sn"},      {u"商品名称：", u"gname", u"g_name"},
    {u"规格型号：", u"ggname", u"gg_name"}, {u"单位：", u"dwname", u"dw_name"},
    {u"生产厂商：", u"gsccs", u"g_sccs"},   {u"颜色：", u"colorname", u"color_name"},
    {u"当前库存：", u"gkc", u"g_kc"},       {u"备注：", u"gbz", u"g_bz"},
};

} // namespace

TF_Spxxgl_Sele::TF_Spxxgl_Sele(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Spxxgl_Sele"_s);
    setWindowTitle(u"修改配料"_s);
    setKeyPreview(true);
    setEnterMovesFocus(true);
    auto *box = new QGroupBox(u"商品信息"_s, this);
    auto *grid = new QGridLayout(box);
    int row = 0;
    for (const auto &info : ingredientInfo) {
        grid->addWidget(new QLabel(QString::fromUtf16(info.label), box), row, 0);
        auto *value = new QLabel(box);
        value->setObjectName(QString::fromUtf16(info.name));
        grid->addWidget(value, row++, 1);
        m_info << value;
    }
    auto *qtyRow = new QHBoxLayout;
    qtyRow->addWidget(new QLabel(u"配料数量："_s, this));
    m_qty = new QtyEdit(this);
    m_qty->setObjectName(u"tsl"_s);
    qtyRow->addWidget(m_qty);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(qtyRow);
    layout->addWidget(new QLabel(u"注：配料选择后，生产或销售产品时配料数量将从库存中减去"_s, this));
    layout->addLayout(saveExitBar(this, [this] { saveValue(); }, u"确定(F5)"_s));
}

void TF_Spxxgl_Sele::setIngredient(const QString &kitSN, const QString &ingredientSN, qint64 lineId)
{
    m_kitSN = kitSN;
    m_ingredientSN = ingredientSN;
    m_lineId = lineId;
}

void TF_Spxxgl_Sele::formActivate()
{
    // When no goods row comes back, every info label is cleared.
    const Db::Rows goods = GoodsParts::ingredientGoods(m_ingredientSN);
    int i = 0;
    for (const auto &info : ingredientInfo) {
        QString value;
        if (!goods.isEmpty()) {
            const QString column = QString::fromUtf16(info.column);
            // The stock column g_kc is read as a number and formatted as a quantity; every other
            // column is shown as text.
            value = column == u"g_kc" ? Text::formatQty(goods.at(0).number(column)) : goods.at(0).text(column);
        }
        m_info.at(i++)->setText(value);
    }
    m_qty->applyFormat();
    // A line id of 0 means a new line with quantity 1. Otherwise the stored quantity is loaded, or
    // 0 when the line no longer exists.
    if (m_lineId == 0) {
        setWindowTitle(u"添加配料"_s);
        m_qty->setValue(1);
    } else {
        setWindowTitle(u"修改配料"_s);
        m_qty->setValue(GoodsParts::ingredientQty(m_lineId).value_or(0));
    }
    m_qty->setFocus();
}

bool TF_Spxxgl_Sele::saveValue()
{
    const double qty = m_qty->value();
    bool saved = false;
    // After an add, m_lineId holds the new line, so a later save from this dialog changes that
    // line's quantity instead of adding another line.
    if (m_lineId == 0)
        saved = refuseOrRun(GoodsParts::checkAddIngredient(m_kitSN, m_ingredientSN, qty),
                            [&] { m_lineId = GoodsParts::addIngredient(m_kitSN, m_ingredientSN, qty); });
    else
        saved = refuseOrRun(GoodsParts::checkIngredientQty(qty),
                            [&] { GoodsParts::setIngredientQty(m_lineId, qty); });
    if (saved)
        accept();
    return saved;
}

bool TF_Spxxgl_Sele::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        saveValue();
        return true;
    }
    return FormDialog::formKeyDown(event);
}
