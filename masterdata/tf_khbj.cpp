/*
 * Describes the customer price list and its price dialog. TF_Khbj lists the quoted prices of one
 * customer, set by setCustomer through showCustomerPrices, and a goods panel under its box picks
 * goods to quote. Choosing goods or pressing "修改" calls setPrice on the registry's TF_Khbj_Sele,
 * opens it, and reloads the list only when saved() reports a save. The dialog reads its goods and
 * price afresh in formActivate, using the mode, goods, customer and price id that setPrice stored.
 */
#include "tf_khbj.h"

#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "formregistry.h"
#include "ledger/commands.h"
#include "lookuppanel.h"
#include "services/partners.h"
#include "skins.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

struct GoodsLine { const char16_t *column; const char16_t *objectName; const char16_t *caption; };
// Maps each goods column to a label; formActivate indexes this table in step with m_goods, so both
// keep the same order.
const GoodsLine goodsLines[] = {
    {u"g_sn", u"gsn", u"商品编号："},          {u"g_name", u"gname", u"商品名称："},
    {u"gg_name", u"ggname", u"规格型号："},     {u"dw_name", u"dwname", u"单        位："},
    {u"color_name", u"colorname", u"颜        色："}, {u"g_sccs", u"gsccs", u"生产厂商："},
    {u"g_kc", u"gkc", u"当前库存："},           {u"g_bz", u"gbz", u"备        注："},
};

} // namespace

// One label is created per entry of goodsLines, in table order, and placed inside the goods group;
// the price box is bold and given the warning tone.
TF_Khbj_Sele::TF_Khbj_Sele(QWidget *parent)
    : FormDialog(parent), m_price(new MoneyEdit(this)), m_note(new QLineEdit(this))
{
    setObjectName(u"TF_Khbj_Sele"_s);
    setWindowTitle(u"修改报价"_s);
    auto *group = new QGroupBox(u"商品信息"_s, this);
    auto *form = new QFormLayout(group);
    for (const GoodsLine &line : goodsLines) {
        auto *label = new QLabel(group);
        label->setObjectName(QString::fromUtf16(line.objectName));
        m_goods << label;
        form->addRow(QString::fromUtf16(line.caption), label);
    }
    m_price->setObjectName(u"tbj"_s);
    m_price->setStyleSheet(u"font-weight: bold"_s);
    Skins::setTone(m_price, Skins::Tone::Warning);
    m_note->setObjectName(u"tnote"_s);
    m_note->setMaxLength(32);
    auto *input = new QFormLayout;
    input->addRow(u"商品价格："_s, m_price);
    input->addRow(u"备        注："_s, m_note);
    auto *ok = new QPushButton(u"确定(F5)"_s, this);
    ok->setObjectName(u"btnOK"_s);
    auto *quit = new QPushButton(u"退出(Esc)"_s, this);
    quit->setObjectName(u"btnCancel"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(input);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(quit, &QPushButton::clicked, this, &TF_Khbj_Sele::reject);
}

// Only stores the values; they take effect at the next formActivate. Add calls pass no price id.
void TF_Khbj_Sele::setPrice(Mode mode, const QString &goodsSN, const QString &customerSN, qint64 priceId)
{
    m_mode = mode;
    m_goodsSN = goodsSN;
    m_customerSN = customerSN;
    m_priceId = priceId;
}

// Resets the saved flag, then shows the goods afresh; goods that are not found leave every label
// blank and the price at 0.
void TF_Khbj_Sele::formActivate()
{
    m_saved = false;
    const Db::Rows goods = Partners::priceGoods(m_goodsSN);
    for (int i = 0; i < m_goods.size(); ++i)
        m_goods[i]->setText(goods.isEmpty() ? QString() : goods[0].text(QString::fromUtf16(goodsLines[i].column)));
    // The price starts at the goods' g_jj value; in modify mode the stored quote, when found,
    // replaces it below.
    m_price->setValue(goods.isEmpty() ? 0 : goods[0].number(u"g_jj"_s));
    if (m_mode == Mode::Add) {
        setWindowTitle(u"添加报价"_s);
        m_note->clear();
    } else {
        setWindowTitle(u"修改报价"_s);
        // When the price row is missing, the goods value stays and the note keeps its earlier
        // text.
        const Db::Rows row = Partners::price(m_priceId);
        if (!row.isEmpty()) {
            m_price->setValue(row[0].number(u"kb_dj"_s));
            m_note->setText(row[0].text(u"kb_note"_s));
        }
    }
    m_price->setFocus();
}

// F5 and Esc act on the dialog whichever field has the focus.
bool TF_Khbj_Sele::formKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        save();
        return true;
    }
    return FormDialog::formKeyDown(event);
}

// Returns false and leaves the dialog open on a refusal or an error; only a completed write sets
// the saved flag and accepts.
bool TF_Khbj_Sele::save()
{
    const double value = m_price->value();
    // Adding checks the customer, goods and value together, while modifying checks only the value.
    const auto refusal = m_mode == Mode::Add ? Partners::checkAddPrice(m_customerSN, m_goodsSN, value)
                                             : Partners::checkPrice(value);
    if (refusal) {
        Dialogs::messages().information(*refusal);
        return false;
    }
    try {
        if (m_mode == Mode::Add)
            Partners::addPrice(m_customerSN, m_goodsSN, value, m_note->text());
        else
            Partners::modifyPrice(m_priceId, value, m_note->text());
    } catch (const Ledger::Refusal &r) {
        // A Ledger::Refusal is shown as a plain message; any other exception goes to
        // Errors::handle.
        Dialogs::messages().information(r.text());
        return false;
    } catch (...) {
        Errors::handle(std::current_exception());
        return false;
    }
    m_saved = true;
    accept();
    return true;
}

// ---- Price list -------------------------------------------------------------------

RecordList::Descriptor TF_Khbj::describe(const TF_Khbj *self)
{
    // The read lambda captures the window, so each reload reads m_customer as it is at that
    // moment.
    Descriptor d;
    d.formName = u"TF_Khbj"_s;
    d.caption = u"客户报价"_s;
    d.size = QSize(760, 480);
    d.gridName = u"cxGrid1View"_s;
    // The rows are the opener's customer's.
    d.read = [self] { return Partners::prices(self->m_customer); };
    d.keyField = u"id"_s;
    d.columns = {
        {.field = u"g_sn"_s, .caption = u"商品编号"_s, .width = 90, .format = Grid::Format::Text,
         .footer = {Grid::Footer::Kind::Count, u"记录数："_s}},
        {.field = u"g_name"_s, .caption = u"商品名称"_s, .width = 160},
        {.field = u"dw_name"_s, .caption = u"单位"_s, .width = 50},
        {.field = u"gg_name"_s, .caption = u"规格型号"_s},
        {.field = u"kb_dj"_s, .caption = u"报价"_s, .format = Grid::Format::Money},
        {.field = u"kb_note"_s, .caption = u"备注"_s, .width = 140},
        {.field = u"kb_date"_s, .caption = u"报价日期"_s, .width = 90},
    };
    using Action = RecordList::Action;
    // "增加" only shows the goods panel; the price is added once a goods row is chosen there.
    d.actions = {
        {u"btn_Add"_s, u"增加"_s, Action::Kind::Custom, 0, false,
         [](RecordList &list) { static_cast<TF_Khbj &>(list).showGoods(); }, {}},
        {u"btn_Modi"_s, u"修改"_s, Action::Kind::Custom, 0, true,
         [](RecordList &list) { static_cast<TF_Khbj &>(list).modifyPrice(); }, {}},
        RecordList::deleteAction(),
        {u"btn_Export"_s, u"导出"_s, Action::Kind::Custom, 0, true,
         [](RecordList &list) { list.grid()->exportWithDialog(); }, {}},
        RecordList::exitAction(),
    };
    d.deleteQuestion = Partners::priceDeleteQuestion;
    // Deletes by the price row's id, which is also the list's key field.
    d.deleteRecord = [](const Db::Row &row) { Partners::removePrice(row.integer(u"id"_s)); };
    return d;
}

// Inserts the goods row above the grid and builds the goods panel over the box.
TF_Khbj::TF_Khbj(QWidget *parent)
    : RecordList(describe(this), parent)
{

    m_goodsBox = new QLineEdit(this);
    m_goodsBox->setObjectName(u"tname1"_s);
    m_goodsButton = new QToolButton(this);
    m_goodsButton->setObjectName(u"btnSele1"_s);
    m_goodsButton->setText(u"..."_s);
    m_goodsButton->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(u"报价商品："_s, this));
    row->addWidget(m_goodsBox);
    row->addWidget(m_goodsButton);
    row->addStretch(1);
    bodyLayout()->insertLayout(0, row);

    m_goodsPanel = new LookupPanel(m_goodsBox, this);
    m_goodsPanel->setObjectName(u"RzPanel_Goods"_s);
    m_goodsPanel->setTitle(u"商品"_s);
    m_goodsPanel->setColumns({{u"g_sn"_s, u"商品编号"_s, 90},
                              {u"g_name"_s, u"商品名称"_s, 150},
                              {u"dw_name"_s, u"单位"_s, 50},
                              {u"gg_name"_s, u"规格型号"_s, 90},
                              {u"g_jj"_s, u"商品进价"_s, 70},
                              {u"g_pjjj"_s, u"平均进价"_s, 70},
                              {u"g_sj"_s, u"商品售价"_s, 70}});
    m_goodsPanel->setFilterFields({u"g_name"_s, u"g_jm"_s, u"g_sn"_s, u"gg_name"_s, u"color_name"_s});
    m_goodsPanel->setCodeField(u"g_sn"_s);
    m_goodsPanel->setNameField(u"g_name"_s);
    // With this set to false, typing filters the panel without showing it; the button or "增加"
    // shows it.
    m_goodsPanel->setShowOnTyping(false);
    m_goodsPanel->resize(640, 260);
    m_goodsPanel->button(LookupButton::Ok)->setObjectName(u"btnOK2"_s);
    m_goodsPanel->button(LookupButton::Exit)->setObjectName(u"btnGExit"_s);
    // A choice opens the price dialog; the box keeps what was typed.
    connect(m_goodsBox, &QLineEdit::textEdited, this, [this](const QString &text) { m_typed = text; });
    // Filters on every text change, not only on typing, with the text trimmed.
    connect(m_goodsBox, &QLineEdit::textChanged, m_goodsPanel,
            [this](const QString &text) { m_goodsPanel->filter(text.trimmed()); });
    // The box text goes back to the last typed text before the price dialog opens; errors from
    // addPrice are handled by Errors::guard.
    connect(m_goodsPanel, &LookupPanel::chosen, this, [this](const QString &code) {
        m_goodsBox->setText(m_typed);
        Errors::guard([&] { addPrice(code); });
    });
    connect(m_goodsButton, &QToolButton::clicked, this, [this] { showGoods(); });
}

void TF_Khbj::setCustomer(const QString &code, const QString &name)
{
    m_customer = code;
    setWindowTitle(u"客户报价--"_s + name);
}

// Hides the panel, reloads the priceable goods, reapplies the box's filter, then lets RecordList
// do its own activation.
void TF_Khbj::formActivate()
{
    m_goodsPanel->hidePanel();
    m_goodsPanel->setRows(Partners::priceableGoods());
    m_goodsPanel->filter(m_goodsBox->text().trimmed());
    RecordList::formActivate();
}

void TF_Khbj::showGoods()
{
    m_goodsPanel->showPanel();
}

// Hides the panel and opens the price dialog in add mode for this goods and customer.
void TF_Khbj::addPrice(const QString &goodsSN)
{
    m_goodsPanel->hidePanel();
    FormRegistry &forms = FormRegistry::instance();
    forms.open(u"TF_Khbj_Sele"_s, [&](FormDialog &form) {
        static_cast<TF_Khbj_Sele &>(form).setPrice(TF_Khbj_Sele::Mode::Add, goodsSN, m_customer);
    });
    // The list reloads only when the dialog reports a save.
    if (forms.form<TF_Khbj_Sele>(u"TF_Khbj_Sele"_s)->saved())
        reload();
}

// Nothing happens without a current row; the row's goods code and price id go to the dialog.
void TF_Khbj::modifyPrice()
{
    const Db::Rows row = currentRecord();
    if (row.isEmpty())
        return;
    m_goodsPanel->hidePanel();
    const qint64 id = row[0].integer(u"id"_s);
    FormRegistry &forms = FormRegistry::instance();
    forms.open(u"TF_Khbj_Sele"_s, [&](FormDialog &form) {
        static_cast<TF_Khbj_Sele &>(form).setPrice(TF_Khbj_Sele::Mode::Modify, row[0].text(u"g_sn"_s), m_customer,
                                                    id);
    });
    // After a save, the reload is given the edited price's id.
    if (forms.form<TF_Khbj_Sele>(u"TF_Khbj_Sele"_s)->saved())
        reload(id);
}

// Opens the price list for the current customer row, passing kh_sn and kh_name; nothing happens
// when there is no row.
void showCustomerPrices(RecordList &customers)
{
    const Db::Rows row = customers.currentRecord();
    if (row.isEmpty())
        return;
    FormRegistry::instance().open(u"TF_Khbj"_s, [&](FormDialog &form) {
        static_cast<TF_Khbj &>(form).setCustomer(row[0].text(u"kh_sn"_s), row[0].text(u"kh_name"_s));
    });
}
