/*
 * Runs the scan-code payment dialog. collect opens the registered form with a sale number, an
 * amount and an opener. The cashier scans an authorization code, and 付款 or 付款查询 sends a signed
 * request through a Gateway::Call while a wait line counts the seconds. finished shows and parses
 * the reply, records the outcome in a transaction, and keeps m_openSales, the set of sale numbers
 * whose payment result is still unknown. 退出 hands the amount back only when the shown sale has no
 * open payment. call sets m_call and m_trace, and endCall lets them go.
 */
#include "tf_wxfk.h"

#include "clock.h"
#include "db/numbers.h"
#include "db/tx.h"
#include "dialogs.h"
#include "errors.h"
#include "formregistry.h"
#include "gateway/gatewayclient.h"
#include "gateway/gatewaytext.h"
#include "gateway/payment.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using Gateway::Mode;

namespace {

// The form is registered and looked up under this key, which is also its object name.
const QString formKey = u"TF_Wxfk"_s;

QLabel *label(const QString &text)
{
    return new QLabel(text);
}

QPushButton *button(const QString &objectName, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
}

const QString waitingText = u"正在连接支付网关，请稍候…"_s;
const QString waitedText = u"（已等待 %1 秒）"_s;
// After a stopped payment this text points the cashier to 付款查询, because the gateway may already
// have collected the money.
const QString stoppedText =
    u"已停止等待。支付网关可能已经收款，请按 付款查询(F6) 确认付款结果。"_s;

} // namespace

TF_Wxfk::TF_Wxfk(QWidget *parent) : FormDialog(parent)
{
    setObjectName(formKey);
    setWindowTitle(Gateway::Texts::caption);
    setEnterMovesFocus(true);

    tzje = new QLineEdit;
    tzje->setObjectName(u"tzje"_s);
    tzje->setMaxLength(10);
    tzje->setFixedWidth(120);
    tddh = new QLineEdit;
    tddh->setObjectName(u"tddh"_s);
    tddh->setMaxLength(32);
    tsqm = new QLineEdit;
    tsqm->setObjectName(u"tsqm"_s);
    tsqm->setMaxLength(64);
    rfk = new QPlainTextEdit;
    rfk->setObjectName(u"rfk"_s);
    rfk->setReadOnly(true);
    rfk->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rfk->setTabChangesFocus(true);

    auto *fields = new QGridLayout;
    fields->addWidget(label(u"付款金额："_s), 0, 0, Qt::AlignRight);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(tzje);
    amountRow->addWidget(label(u"元"_s));
    amountRow->addStretch();
    fields->addLayout(amountRow, 0, 1);
    fields->addWidget(label(u"销售单号："_s), 1, 0, Qt::AlignRight);
    fields->addWidget(tddh, 1, 1);
    fields->addWidget(label(u"授权码："_s), 2, 0, Qt::AlignRight);
    fields->addWidget(tsqm, 2, 1);
    fields->addWidget(label(u"手机微信钱包或支付宝付款的二维码"_s), 3, 1);
    fields->addWidget(label(u"返回信息："_s), 4, 0, Qt::AlignRight | Qt::AlignTop);
    fields->addWidget(rfk, 4, 1);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(4, 1);

    btnFk = button(u"btnFk"_s, u"付款(F5)"_s);
    btnFkcx = button(u"btnFkcx"_s, u"付款查询(F6)"_s);
    btnCancel = button(u"btnCancel"_s, u"退出(Esc)"_s);
    btnStop = button(u"btnStop"_s, u"取消(Esc)"_s);
    // 取消 and 退出 share the same place: setBusy shows exactly one of them.
    btnStop->hide();
    lblWait = new QLabel;
    lblWait->setObjectName(u"lblWait"_s);
    lblWait->setWordWrap(true);
    lblWait->hide();
    // Every 250 ms the wait line is refreshed with the whole seconds waited.
    m_waitTicker.setInterval(250);
    connect(&m_waitTicker, &QTimer::timeout, this, &TF_Wxfk::showWaited);
    connect(btnFk, &QPushButton::clicked, this, [this] { Errors::guard([this] { btnFkClick(); }); });
    connect(btnFkcx, &QPushButton::clicked, this,
            [this] { Errors::guard([this] { btnFkcxClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &TF_Wxfk::btnCancelClick);
    connect(btnStop, &QPushButton::clicked, this, &TF_Wxfk::btnStopClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFk);
    buttons->addWidget(btnFkcx);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnStop);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(lblWait);
    layout->addLayout(buttons);
    resize(520, 360);
}

TF_Wxfk::~TF_Wxfk() = default;

std::optional<double> TF_Wxfk::collect(const QString &saleNumber, double amount,
                                       const QString &opener)
{
    FormRegistry &registry = FormRegistry::instance();
    // The setup runs on the form before it opens, so formActivate sees the new sale number, amount
    // and opener.
    const std::optional<int> opened = registry.openIfBuilt(formKey, [&](FormDialog &form) {
        if (auto *payment = qobject_cast<TF_Wxfk *>(&form))
            payment->setPayment(saleNumber, amount, opener);
    });
    // No amount comes back when the form was not opened. Otherwise amountBack is whatever 退出 left
    // there.
    if (!opened)
        return std::nullopt;
    auto *payment = registry.form<TF_Wxfk>(formKey);
    return payment ? payment->amountBack() : std::nullopt;
}

void TF_Wxfk::setPayment(const QString &saleNumber, double amount, const QString &opener)
{
    m_saleNumber = saleNumber;
    m_amount = amount;
    m_opener = opener;
}

// Every opening starts a new collection for the opener's sale. A payment
// that an earlier opening left open for this sale is still open: the cashier
// came back to query it.
void TF_Wxfk::formActivate()
{
    // The auth code is cleared and takes the focus, ready for the next scan. 付款查询 shows only when
    // this sale still has a payment left open from an earlier opening.
    m_amountBack.reset();
    rfk->clear();
    lblWait->clear();
    lblWait->hide();
    btnFkcx->setVisible(m_openSales.contains(m_saleNumber));
    tsqm->clear();
    tddh->setText(m_saleNumber);
    tzje->setText(Db::numberText(m_amount));
    tsqm->setFocus();
}

bool TF_Wxfk::paymentOpen() const
{
    // The check uses the number in tddh, which can differ from the number collect passed in.
    return m_openSales.contains(tddh->text());
}

bool TF_Wxfk::formKeyDown(QKeyEvent *event)
{
    if (busy()) {
        // Of the window's keys only the way out works while waiting; the
        // others (Enter or Space on 取消 among them) go to their controls.
        switch (event->key()) {
        case Qt::Key_Escape:
            btnStop->click();
            return true;
        case Qt::Key_F5:
        case Qt::Key_F6:
            return true;
        default:
            return false;
        }
    }
    switch (event->key()) {
    case Qt::Key_F5:
        btnFk->click();
        return true;
    case Qt::Key_F6:
        // F6 is consumed even when 付款查询 is hidden.
        if (!btnFkcx->isHidden())
            btnFkcx->click();
        return true;
    case Qt::Key_Escape:
        btnCancel->click();
        return true;
    default:
        return false;
    }
}

// Closing while a request is out stops the wait, as 取消 does, and leaves.
bool TF_Wxfk::canClose()
{
    // Closing is never refused.
    if (busy())
        btnStopClick();
    return true;
}

void TF_Wxfk::btnFkClick()
{
    if (busy())
        return;
    m_openSales.remove(tddh->text());
    Dialogs::MessageService &messages = Dialogs::messages();
    if (tsqm->text().trimmed().isEmpty()) {
        messages.information(Gateway::Texts::noAuthCode);
        return;
    }
    // The amount must pass Gateway::payableAmount; when it does not, no request is sent.
    const std::optional<double> amount = Gateway::payableAmount(tzje->text());
    if (!amount) {
        messages.information(Gateway::Texts::noAmount);
        return;
    }
    call(Mode::Pay, *amount);
}

void TF_Wxfk::btnFkcxClick()
{
    if (busy())
        return;
    // A query sends the typed amount when it parses, and 0 otherwise.
    call(Mode::Query, Gateway::payableAmount(tzje->text()).value_or(0));
}

void TF_Wxfk::btnCancelClick()
{
    if (busy())
        return;
    // The typed amount goes back only when the shown sale has no open payment and the text parses,
    // so " 120.50 " returns 120.5. With an open payment nothing comes back, and the caller's paid
    // box stays as it was.
    if (!paymentOpen()) {
        bool ok = false;
        const double amount = tzje->text().trimmed().toDouble(&ok);
        if (ok)
            m_amountBack = amount;
    }
    accept();
}

void TF_Wxfk::btnStopClick()
{
    // The request is copied before endCall, because the rest of this method still needs its mode
    // and sale number.
    if (!busy() || !m_sent)
        return;
    const Sent sent = *m_sent;
    endCall();
    if (sent.mode == Mode::Pay) {
        // The request may have reached the gateway and the payer may have
        // paid: the payment is open until a query tells.
        record(Gateway::abandoned(), {});
        m_openSales.insert(sent.payment.saleNumber);
    }
    // A stopped query leaves the open marks as they were; only a stopped payment adds one.
    btnFkcx->setVisible(m_openSales.contains(sent.payment.saleNumber));
    m_sent.reset();
    lblWait->setText(stoppedText);
    lblWait->show();
    if (!btnFkcx->isHidden())
        btnFkcx->setFocus();
}

void TF_Wxfk::setBusy(bool busy)
{
    btnFk->setEnabled(!busy);
    btnFkcx->setEnabled(!busy);
    btnCancel->setVisible(!busy);
    btnStop->setVisible(busy);
    if (busy) {
        showWaited();
        lblWait->show();
        m_waitTicker.start();
        btnStop->setFocus();
    } else {
        m_waitTicker.stop();
        lblWait->hide();
    }
}

void TF_Wxfk::showWaited()
{
    // The seconds are whole seconds rounded down, so 2750 ms shows 2.
    const qint64 seconds = m_call ? m_call->elapsedMs() / 1000 : 0;
    lblWait->setText(waitingText + waitedText.arg(seconds));
}

void TF_Wxfk::call(Mode mode, double amount)
{
    const Gateway::Merchant merchant = Gateway::sessionMerchant();
    const QString number = tddh->text();
    const QString authCode = tsqm->text().trimmed();
    const QString nonce = Gateway::getNonceStr();
    // The fields are signed with the merchant key. m_sent keeps the mode, the payment and the
    // merchant so that record can write the outcome later.
    const Gateway::Fields fields =
        mode == Mode::Pay ? Gateway::payFields(merchant, authCode, number, amount, nonce)
                          : Gateway::queryFields(merchant, number, nonce);
    const Gateway::Fields request = Gateway::signedFields(fields, merchant.key);

    m_sent = Sent{mode, {number, authCode, amount, m_opener}, merchant};
    // The request's trace lives exactly as long as the request is out.
    m_trace = std::make_unique<Gateway::TraceFile>(number + u".xml"_s,
                                                   Gateway::getXmlBody(request));
    // The finished handler is connected before start, and setBusy runs before start, so a reply
    // cannot arrive unseen or before the wait state is shown.
    m_call = std::make_unique<Gateway::Call>(Gateway::endpoint(), Gateway::requestBytes(request));
    connect(m_call.get(), &Gateway::Call::finished, this,
            [this] { Errors::guard([this] { finished(); }); });
    setBusy(true);
    m_call->start();
}

void TF_Wxfk::endCall()
{
    if (m_call) {
        // Disconnecting before cancel keeps any later signal from the call from reaching finished.
        m_call->disconnect(this);
        m_call->cancel();
        // This may run inside the call's own signal.
        m_call.release()->deleteLater();
    }
    m_trace.reset();
    setBusy(false);
}

void TF_Wxfk::record(const Gateway::Outcome &outcome, const Gateway::Reply &reply)
{
    // Nothing is written when the outcome asks for no record or when no request is known. A failed
    // write is guarded, so the dialog still goes on to show the outcome.
    if (outcome.record == Gateway::Outcome::Record::None || !m_sent)
        return;
    Errors::guard([&] {
        Db::Tx tx;
        Gateway::recordPayment(outcome, reply, m_sent->payment, m_sent->merchant);
        tx.commit();
    });
}

void TF_Wxfk::finished()
{
    if (!m_call || !m_sent)
        return; // defensive: a call that was let go reports nothing
    // The result is taken before endCall lets the call go.
    const Gateway::PostResult sent = m_call->result();
    endCall();
    const Mode mode = m_sent->mode;
    const QString number = m_sent->payment.saleNumber;

    Dialogs::MessageService &messages = Dialogs::messages();
    if (!sent.errorText.isEmpty())
        messages.plain(Gateway::Texts::transportError + sent.errorText);

    QString replyText = QString::fromUtf8(sent.reply);
    // A leading byte-order mark is dropped before the reply is shown.
    if (replyText.startsWith(QChar(0xFEFF)))
        replyText.remove(0, 1);
    rfk->setPlainText(replyText);

    Gateway::Reply reply;
    {
        // The reply's trace file, named w plus the time plus xml, exists only while the reply is
        // parsed.
        const Gateway::TraceFile trace(
            u"w"_s + Clock::now().toString(u"yyMMddHHmmss"_s) + u"xml"_s, replyText);
        reply = Gateway::parseReply(sent.reply);
    }
    // A reply that came but cannot be read says why, as a transport error
    // does; the outcome is the failure the reply's status would give.
    if (sent.errorText.isEmpty() && !reply.wellFormed)
        messages.plain(Gateway::Texts::transportError + reply.problem);
    const Gateway::Outcome outcome = Gateway::interpret(reply, mode);

    record(outcome, reply);
    // When an outcome both opens a query and settles, the sale ends unmarked, because the removal
    // runs after the insertion.
    if (outcome.opensQuery) {
        btnFkcx->show();
        m_openSales.insert(number);
    }
    if (outcome.settles)
        m_openSales.remove(number);
    m_sent.reset();
    messages.information(outcome.message);
}
