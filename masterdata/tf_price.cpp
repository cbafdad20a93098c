/*
 * Builds the sale-price chooser: six read-only money edits, one per price, each with a button.
 * formActivate fills the edits from Lookups::salePrices for the goods that setGoods gave. A button
 * click or a double click on an edit calls choose with that price's index. choose writes the value
 * into the tgsj edit of the line editor that targetKey picks from the caller word, then accepts.
 * The event filter installed on each edit is what turns a double click into a choice.
 */
#include "tf_price.h"

#include "edits.h"
#include "formregistry.h"
#include "services/lookups.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TF_Price::TF_Price(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Price"_s);
    setWindowTitle(u"商品售价选择"_s);
    setKeyPreview(true);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"商品编号："_s, this), 0, 0);
    m_gsn = new QLabel(this);
    m_gsn->setObjectName(u"gsn"_s);
    grid->addWidget(m_gsn, 0, 1, 1, 2);
    grid->addWidget(new QLabel(u"商品名称："_s, this), 1, 0);
    m_gname = new QLabel(this);
    m_gname->setObjectName(u"gname"_s);
    grid->addWidget(m_gname, 1, 1, 1, 2);

    const QStringList labels{u"0.预设售价："_s, u"1.一级批发价："_s, u"2.二级批发价："_s,
                             u"3.三级批发价："_s, u"4.四级批发价："_s, u"5.五级批发价："_s};
    for (int i = 0; i < labels.size(); ++i) {
        // Index 0 takes no suffix, so the edits are named tspsj, tspsj1 … tspsj5 and the buttons
        // btnSpsj, btnSpsj1 … btnSpsj5.
        const QString suffix = i == 0 ? QString() : QString::number(i);
        auto *edit = new MoneyEdit(this);
        edit->setObjectName(u"tspsj"_s + suffix);
        edit->setReadOnly(true);
        edit->installEventFilter(this);
        auto *button = new QToolButton(this);
        button->setObjectName(u"btnSpsj"_s + suffix);
        button->setText(u"…"_s);
        // i is captured by value, so each button chooses its own row's price.
        connect(button, &QToolButton::clicked, this, [this, i] { choose(i); });
        grid->addWidget(new QLabel(labels.at(i), this), i + 2, 0);
        grid->addWidget(edit, i + 2, 1);
        grid->addWidget(button, i + 2, 2);
        m_prices << edit;
    }
    auto *hint = new QLabel(u"双击价格或点\n击对应的按钮\n选择价格"_s, this);
    // The hint sits in column 3 and spans the rows of the first three prices.
    grid->addWidget(hint, 2, 3, 3, 1);

    auto *cancel = new QPushButton(u"退出(Esc)"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &TF_Price::reject);
    grid->addWidget(cancel, 7, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
}

void TF_Price::setGoods(const QString &callerWord, const QString &goodsSN, const QString &goodsName)
{
    m_caller = callerWord;
    m_goodsSN = goodsSN;
    m_goodsName = goodsName;
}

QString TF_Price::targetKey(const QString &callerWord)
{
    // Only the exact word spxs selects the sales line editor; any other word selects the return
    // editor.
    return callerWord == u"spxs" ? u"TF_Spxs_Sele"_s : u"TF_Xsth_Sele"_s;
}

void TF_Price::formActivate()
{
    m_gsn->setText(m_goodsSN);
    m_gname->setText(m_goodsName);
    // When no prices come back the optional is empty, and every edit shows 0.
    const auto prices = Lookups::salePrices(m_goodsSN);
    for (int i = 0; i < m_prices.size(); ++i)
        m_prices.at(i)->setValue(prices ? (*prices)[std::size_t(i)] : 0.0);
}

void TF_Price::choose(int index)
{
    FormRegistry &registry = FormRegistry::instance();
    const QString key = targetKey(m_caller);
    // The target must be registered and already created, and it must have a tgsj child. Otherwise
    // nothing is written, but the dialog still closes.
    if (registry.contains(key) && registry.isCreated(key)) {
        if (auto *price = registry.form(key)->findChild<NumberEdit *>(u"tgsj"_s))
            price->setValue(m_prices.at(index)->value());
    }
    accept();
}

bool TF_Price::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // For any object that is not one of the price edits, the cast or indexOf gives -1, and the
        // event goes on to the base filter.
        const auto at = m_prices.indexOf(qobject_cast<MoneyEdit *>(watched));
        if (at >= 0) {
            choose(int(at));
            // Returning true consumes the double click after the choice is made.
            return true;
        }
    }
    return FormDialog::eventFilter(watched, event);
}
