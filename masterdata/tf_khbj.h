#pragma once

#include "basedialog.h"

#include <QString>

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
