#pragma once

#include "basedialog.h"

#include <QString>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Gateway {
enum class Mode;
}

// 微信支付宝付款: collects a sale's amount from the payer's mobile wallet.
// The cashier scans the payment code the payer's phone shows into 授权码
// and presses 付款(F5); the request goes to the payment gateway, the raw
// reply shows under 返回信息 and its meaning in a message. A payment the
// gateway leaves open (the payer still has to confirm) is recorded as
// "需要查询" and can be queried with 付款查询(F6) as often as wanted. While
// a request runs the window is idle: its buttons are disabled and its keys
// do nothing.
//
// 退出 hands the amount of 付款金额 back to the opener unless a payment is
// still open, in which case the opener's paid amount stays as it was.
class TF_Wxfk : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Wxfk(QWidget *parent = nullptr);

    // Opens the program's payment window (by its FormRegistry key) for a
    // sale: its number, the amount to collect and the opener's word, which
    // each record keeps. Returns the amount for the opener's paid box;
    // nullopt while a payment is left open, when the window was closed
    // other than by 退出, or when the window is not part of the program.
    static std::optional<double> collect(const QString &saleNumber, double amount,
                                         const QString &opener);

    // The opener's parameters, set before each opening.
    void setPayment(const QString &saleNumber, double amount, const QString &opener);
    // After the window closed: what collect() returns.
    std::optional<double> amountBack() const { return m_amountBack; }
    // A payment of this window is waiting for a query that reports success.
    bool paymentOpen() const { return m_payPending; }
    bool busy() const { return m_busy; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    bool canClose() override;

    void btnFkClick();
    void btnFkcxClick();
    void btnCancelClick();

    QLineEdit *tzje = nullptr;
    QLineEdit *tddh = nullptr;
    QLineEdit *tsqm = nullptr;
    QPlainTextEdit *rfk = nullptr;
    QPushButton *btnFk = nullptr;
    QPushButton *btnFkcx = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    // Sends one request, shows the reply, records what it asks for.
    void call(Gateway::Mode mode, double amount);
    void setBusy(bool busy);

    QString m_saleNumber;
    double m_amount = 0;
    QString m_opener;
    bool m_payPending = false;
    bool m_busy = false;
    std::optional<double> m_amountBack;
};
