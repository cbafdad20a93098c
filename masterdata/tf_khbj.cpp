#include "tf_khbj.h"

#include "dialogs.h"
#include "edits.h"
#include "errors.h"
#include "ledger/commands.h"
#include "services/partners.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

struct GoodsLine { const char16_t *column; const char16_t *caption; };
const GoodsLine goodsLines[] = {
    {u"g_sn", u"商品编号："}, {u"g_name", u"商品名称："}, {u"gg_name", u"规格型号："},
    {u"dw_name", u"单位："},  {u"g_sccs", u"生产厂商："}, {u"color_name", u"颜色："},
    {u"g_kc", u"库存数量："}, {u"g_bz", u"备注："},
};

} // namespace

TF_Khbj_Sele::TF_Khbj_Sele(QWidget *parent)
    : FormDialog(parent), m_price(new MoneyEdit(this)), m_note(new QLineEdit(this))
{
    setObjectName(u"TF_Khbj_Sele"_s);
    setWindowTitle(u"修改报价"_s);
    auto *form = new QFormLayout;
    for (const GoodsLine &line : goodsLines) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromUtf16(line.column));
        m_goods << label;
        form->addRow(QString::fromUtf16(line.caption), label);
    }
    m_price->setObjectName(u"tbj"_s);
    m_note->setObjectName(u"tnote"_s);
    m_note->setMaxLength(32);
    form->addRow(u"商品报价："_s, m_price);
    form->addRow(u"备注说明："_s, m_note);
    auto *ok = new QPushButton(u"确定(F5)"_s, this);
    ok->setObjectName(u"btnOK"_s);
    auto *quit = new QPushButton(u"取消(Esc)"_s, this);
    quit->setObjectName(u"btnCancel"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(quit, &QPushButton::clicked, this, &TF_Khbj_Sele::reject);
}

void TF_Khbj_Sele::setPrice(Mode mode, const QString &goodsSN, const QString &customerSN, qint64 priceId)
{
    m_mode = mode;
    m_goodsSN = goodsSN;
    m_customerSN = customerSN;
    m_priceId = priceId;
}

void TF_Khbj_Sele::formActivate()
{
    m_saved = false;
    const Db::Rows goods = Partners::priceGoods(m_goodsSN);
    for (int i = 0; i < m_goods.size(); ++i)
        m_goods[i]->setText(goods.isEmpty() ? QString() : goods[0].text(QString::fromUtf16(goodsLines[i].column)));
    m_price->setValue(goods.isEmpty() ? 0 : goods[0].number(u"g_jj"_s));
    if (m_mode == Mode::Add) {
        setWindowTitle(u"添加报价"_s);
        m_note->clear();
    } else {
        setWindowTitle(u"修改报价"_s);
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

bool TF_Khbj_Sele::save()
{
    const double value = m_price->value();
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
