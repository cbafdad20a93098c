#pragma once

#include "basedialog.h"

#include <QList>
#include <QString>

class MoneyEdit;
class QLabel;

// The sale-price chooser of the sales and sales-return line editors: the six
// sale prices of one goods, whatever the customer's type, the level-price
// setting or the price-display right. A price's button, or a double click on
// its edit, writes it into the opener's price edit `tgsj` and closes.
//
// Opener parameters: the caller word ("spxs": the sales line editor
// TF_Spxs_Sele; any other: the sales-return line editor TF_Xsth_Sele) and the
// goods code and name.
class TF_Price : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Price(QWidget *parent = nullptr);

    void setGoods(const QString &callerWord, const QString &goodsSN, const QString &goodsName);
    // The form key of the line editor a choice is written into.
    static QString targetKey(const QString &callerWord);

    void formActivate() override;
    // Writes price `index` (0 = 预设售价, 1..5 the level prices) and closes.
    void choose(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_caller;
    QString m_goodsSN;
    QString m_goodsName;
    QLabel *m_gsn = nullptr;
    QLabel *m_gname = nullptr;
    QList<MoneyEdit *> m_prices;
};
