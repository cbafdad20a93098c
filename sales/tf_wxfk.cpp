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

#include <QFile>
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

// Writes a trace of the exchange under tmp/ and takes it away again: a
// trace that cannot be written (a name that is no plain file name, a full
// disk) is skipped, since the payment never depends on it.
class Trace
{
public:
    Trace(const QString &fileName, const QString &text)
        : m_written(Gateway::writeTmpFile(fileName, text)), m_path(Gateway::tmpFilePath(fileName))
    {
    }
    ~Trace()
    {
        if (m_written)
            QFile::remove(m_path);
    }
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;

private:
    bool m_written;
    QString m_path;
};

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
    connect(btnFk, &QPushButton::clicked, this, [this] { Errors::guard([this] { btnFkClick(); }); });
    connect(btnFkcx, &QPushButton::clicked, this,
            [this] { Errors::guard([this] { btnFkcxClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &TF_Wxfk::btnCancelClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnFk);
    buttons->addWidget(btnFkcx);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    resize(520, 360);
}

std::optional<double> TF_Wxfk::collect(const QString &saleNumber, double amount,
                                       const QString &opener)
{
    FormRegistry &registry = FormRegistry::instance();
    const std::optional<int> opened = registry.openIfBuilt(formKey, [&](FormDialog &form) {
        if (auto *payment = qobject_cast<TF_Wxfk *>(&form))
            payment->setPayment(saleNumber, amount, opener);
    });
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
// left open by an earlier opening still counts as open (the cashier may
// come back to query it).
void TF_Wxfk::formActivate()
{
    m_amountBack.reset();
    rfk->clear();
    btnFkcx->hide();
    tsqm->clear();
    tddh->setText(m_saleNumber);
    tzje->setText(Db::numberText(m_amount));
    tsqm->setFocus();
}

bool TF_Wxfk::formKeyDown(QKeyEvent *event)
{
    if (m_busy)
        return true;
    switch (event->key()) {
    case Qt::Key_F5:
        btnFk->click();
        return true;
    case Qt::Key_F6:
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

bool TF_Wxfk::canClose()
{
    return !m_busy;
}

void TF_Wxfk::btnFkClick()
{
    m_payPending = false;
    Dialogs::MessageService &messages = Dialogs::messages();
    if (tsqm->text().trimmed().isEmpty()) {
        messages.information(Gateway::Texts::noAuthCode);
        return;
    }
    const std::optional<double> amount = Gateway::payableAmount(tzje->text());
    if (!amount) {
        messages.information(Gateway::Texts::noAmount);
        return;
    }
    call(Mode::Pay, *amount);
}

void TF_Wxfk::btnFkcxClick()
{
    call(Mode::Query, Gateway::payableAmount(tzje->text()).value_or(0));
}

void TF_Wxfk::btnCancelClick()
{
    if (m_busy)
        return;
    if (!m_payPending) {
        bool ok = false;
        const double amount = tzje->text().trimmed().toDouble(&ok);
        if (ok)
            m_amountBack = amount;
    }
    accept();
}

void TF_Wxfk::setBusy(bool busy)
{
    m_busy = busy;
    btnFk->setEnabled(!busy);
    btnFkcx->setEnabled(!busy);
    btnCancel->setEnabled(!busy);
}

void TF_Wxfk::call(Mode mode, double amount)
{
    const Gateway::Merchant merchant = Gateway::sessionMerchant();
    const QString number = tddh->text();
    const QString authCode = tsqm->text().trimmed();
    const QString nonce = Gateway::getNonceStr();
    const Gateway::Fields fields =
        mode == Mode::Pay ? Gateway::payFields(merchant, authCode, number, amount, nonce)
                          : Gateway::queryFields(merchant, number, nonce);
    const Gateway::Fields request = Gateway::signedFields(fields, merchant.key);

    Gateway::PostResult sent;
    {
        const Trace trace(number + u".xml"_s, Gateway::getXmlBody(request));
        setBusy(true);
        sent = Gateway::post(Gateway::endpoint(), Gateway::requestBytes(request));
        setBusy(false);
    }
    if (!sent.errorText.isEmpty())
        Dialogs::messages().plain(Gateway::Texts::transportError + sent.errorText);

    QString replyText = QString::fromUtf8(sent.reply);
    if (replyText.startsWith(QChar(0xFEFF)))
        replyText.remove(0, 1);
    rfk->setPlainText(replyText);

    Gateway::Reply reply;
    {
        const Trace trace(u"w"_s + Clock::now().toString(u"yyMMddHHmmss"_s) + u"xml"_s,
                          replyText);
        reply = Gateway::parseReply(sent.reply);
    }
    const Gateway::Outcome outcome = Gateway::interpret(reply, mode);

    if (outcome.record != Gateway::Outcome::Record::None) {
        Errors::guard([&] {
            Db::Tx tx;
            Gateway::recordPayment(outcome, reply, {number, authCode, amount, m_opener}, merchant);
            tx.commit();
        });
    }
    if (outcome.opensQuery) {
        btnFkcx->show();
        m_payPending = true;
    }
    if (outcome.settles)
        m_payPending = false;
    Dialogs::messages().information(outcome.message);
}
