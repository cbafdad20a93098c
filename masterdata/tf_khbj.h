#pragma once

#include "basedialog.h"
#include "recordlist.h"

#include <QString>

class LookupPanel;
class QToolButton;

// The customer price list "客户报价--" + the customer's name: the prices
// kept for one customer (an opener parameter), a goods panel to choose the
// goods of a new price, and the price dialog for adding and modifying.
// Typing in "报价商品：" filters the goods panel over code, name, short code,
// model and colour, whether it shows or not; "增加" and the button beside
// the box show it. No HandOver field is read or written.
class TF_Khbj : public RecordList
{
    Q_OBJECT
public:
    explicit TF_Khbj(QWidget *parent = nullptr);

    void setCustomer(const QString &code, const QString &name);
    QString customer() const { return m_customer; }

    LookupPanel *goodsPanel() const { return m_goodsPanel; }
    QLineEdit *goodsBox() const { return m_goodsBox; }

    void formActivate() override;

    // "增加", btnSele1: shows the goods panel.
    void showGoods();
    // The goods panel's choice: the price dialog adding a price of it.
    void addPrice(const QString &goodsSN);
    // "修改", a double click on a price.
    void modifyPrice();

private:
    static Descriptor describe(const TF_Khbj *self);

    QString m_customer;
    QString m_typed;
    QLineEdit *m_goodsBox = nullptr;
    QToolButton *m_goodsButton = nullptr;
    LookupPanel *m_goodsPanel = nullptr;
};

// "报价" of the customer window: the price list of its focused customer.
void showCustomerPrices(RecordList &customers);

class QLabel;
class QLineEdit;
class MoneyEdit;

// The customer price dialog: add ("添加报价") or modify ("修改报价") one
// customer's price of one goods. Mode, goods, customer and the price row
// are opener parameters; saved() reports the result. No HandOver field is
// read or written.
class TF_Khbj_Sele : public FormDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Modify };

    explicit TF_Khbj_Sele(QWidget *parent = nullptr);
    // Add: the goods and the customer. Modify: the price row's id too.
    void setPrice(Mode mode, const QString &goodsSN, const QString &customerSN, qint64 priceId = 0);
    bool saved() const { return m_saved; }
    MoneyEdit *priceEdit() const { return m_price; }
    QLineEdit *noteEdit() const { return m_note; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    // "确定(F5)": true when the price was stored.
    bool save();

private:
    Mode m_mode = Mode::Add;
    QString m_goodsSN;
    QString m_customerSN;
    qint64 m_priceId = 0;
    bool m_saved = false;
    QList<QLabel *> m_goods;
    MoneyEdit *m_price;
    QLineEdit *m_note;
};
