#pragma once

#include "basedialog.h"
#include "gateway/payment.h"

#include <QSet>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Gateway {
class Call;
class TraceFile;
}

// 微信支付宝付款: collects a sale's amount from the payer's mobile wallet.
// The cashier scans the payment code the payer's phone shows into 授权码
// and presses 付款(F5); the request goes to the payment gateway, the raw
// reply shows under 返回信息 and its meaning in a message. A payment the
// gateway leaves open (the payer still has to confirm) is recorded as
// "需要查询" and can be queried with 付款查询(F6) as often as wanted; the
// query that reports success completes its record.
//
// While a request is out the window says so, with the seconds waited, and
// offers 取消(Esc) in place of 退出; the other commands wait. The request
// never blocks the window. Cancelling abandons the wait: the gateway may
// still have taken the money, so the payment is left open (recorded and
// offered for 付款查询) as after a reply that asks for a query. Closing the
// window meanwhile does the same and closes it.
//
// An open payment belongs to its sale: the window opened for another sale
// starts with nothing open; opened again for the sale, it offers 付款查询.
// 退出 hands the amount of 付款金额 back to the opener unless the sale's
// payment is open, in which case the opener's paid amount stays as it was.
class TF_Wxfk : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Wxfk(QWidget *parent = nullptr);
    ~TF_Wxfk() override;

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
    // The payment of the sale shown is waiting for a query that reports
    // success.
    bool paymentOpen() const;
    // A request is out.
    bool busy() const { return m_call != nullptr; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    bool canClose() override;

    void btnFkClick();
    void btnFkcxClick();
    void btnCancelClick();
    // 取消: stops waiting for the request that is out.
    void btnStopClick();

    QLineEdit *tzje = nullptr;
    QLineEdit *tddh = nullptr;
    QLineEdit *tsqm = nullptr;
    QPlainTextEdit *rfk = nullptr;
    QPushButton *btnFk = nullptr;
    QPushButton *btnFkcx = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnStop = nullptr;
    QLabel *lblWait = nullptr;

private:
    // What the request out was sent for.
    struct Sent
    {
        Gateway::Mode mode;
        Gateway::PaymentRecord payment;
        Gateway::Merchant merchant;
    };

    // Sends one request; finished() shows the reply and records what it
    // asks for.
    void call(Gateway::Mode mode, double amount);
    void finished();
    // Lets go of the request and its trace; the window is idle again.
    void endCall();
    void record(const Gateway::Outcome &outcome, const Gateway::Reply &reply);
    void setBusy(bool busy);
    void showWaited();

    QString m_saleNumber;
    double m_amount = 0;
    QString m_opener;
    // Sale numbers whose payment is open.
    QSet<QString> m_openSales;
    std::optional<double> m_amountBack;

    std::unique_ptr<Gateway::Call> m_call;
    std::unique_ptr<Gateway::TraceFile> m_trace;
    std::optional<Sent> m_sent;
    QTimer m_waitTicker;
};
