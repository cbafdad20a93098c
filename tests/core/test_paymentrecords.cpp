// The payment record query's read over jxc_wxfk (range, key, wallet, the
// amounts in yuan, newest first) and the record delete.
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "gateway/paymentrecords.h"

#include <QVariant>
#include <stdexcept>

namespace {

using namespace Qt::StringLiterals;
using Gateway::PayKind;

// One jxc_wxfk row to insert. Its number fills both gl_djh and out_trade_no.
struct Record
{
    QString number;
    QString time;
    // A QVariant, so a test can store an empty trade type and a NULL one separately.
    QVariant tradeType;  // a null QVariant stores NULL
    QString operatorName;
    // In fen: a fee of 1234 reads back as 12.34 yuan.
    double fee = 100;    // fen
    // The default auth code lets a test show that a key matching inside it finds nothing.
    QString authCode = u"134567890123456789"_s;
};

class PaymentRecordsTest : public AccountSetTest
{
protected:
    // Inserts one record in its own committed transaction and returns the new id. refund_fee,
    // transaction_id and wx_flag are always 0, 'T' and 'spxs'.
    qint64 add(const Record &r)
    {
        Db::Tx tx;
        const qint64 id = Db::insertRow(
            u"insert into jxc_wxfk (gl_djh, out_trade_no, auth_code, total_fee, refund_fee, "
            u"trade_type, transaction_id, wx_flag, wx_time, a_name) "
            u"values (?, ?, ?, ?, 0, ?, 'T', 'spxs', ?, ?)"_s,
            {r.number, r.number, r.authCode, r.fee, r.tradeType, r.time, r.operatorName});
        tx.commit();
        return id;
    }
    static QStringList numbers(const Db::Rows &rows)
    {
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows[i].text(u"gl_djh"_s);
        return out;
    }
};

// The list is ordered by id, newest first, so XS25022810001, which is added late, comes before the
// March records when all time is asked for. A date-only end bound includes its whole day, up to
// 23:59:59.
TEST_F(PaymentRecordsTest, FindsTheRecordsOfTheRangeKeyAndWallet)
{
    // Listed newest first: by id, whatever the time.
    add({u"XS25030110001"_s, u"2025-03-01 00:00:00"_s, u"pay.weixin.micropay"_s, u"张三"_s});
    add({u"XS25031510001"_s, u"2025-03-15 09:30:00"_s, u""_s, u"李四"_s});
    add({u"XS25032010001"_s, u"2025-03-20 12:00:00"_s, QVariant(), u"张三"_s});
    add({u"XS25033110001"_s, u"2025-03-31 18:00:00"_s, u"trade.alipay"_s, u"李四"_s});
    add({u"XS25033110002"_s, u"2025-03-31 23:59:59"_s, u"trade.weixin"_s, u"A－1"_s});
    add({u"XS25022810001"_s, u"2025-02-28 23:59:59"_s, u"pay.weixin.micropay"_s, u"张三"_s});
    add({u"XS25040110001"_s, u"2025-04-01 00:00:00"_s, u"pay.alipay.micropay"_s, u"李四"_s});

    const struct
    {
        const char *name;
        Gateway::RecordQuery query;
        QStringList expected;
    } cases[] = {
        {"the whole of March, both ends included",
         {u"2025-03-01"_s, u"2025-03-31"_s, {}, PayKind::All},
         {u"XS25033110002"_s, u"XS25033110001"_s, u"XS25032010001"_s, u"XS25031510001"_s,
          u"XS25030110001"_s}},
        {"a range ending on the day of an evening record",
         {u"2025-03-31"_s, u"2025-03-31"_s, {}, PayKind::All},
         {u"XS25033110002"_s, u"XS25033110001"_s}},
        {"all time",
         {u"2000-01-01"_s, u"9999-12-31"_s, {}, PayKind::All},
         {u"XS25040110001"_s, u"XS25022810001"_s, u"XS25033110002"_s, u"XS25033110001"_s,
          u"XS25032010001"_s, u"XS25031510001"_s, u"XS25030110001"_s}},
        {"WeChat takes an empty and a missing trade type, never Alipay",
         {u"2025-03-01"_s, u"2025-03-31"_s, {}, PayKind::WeChat},
         {u"XS25033110002"_s, u"XS25032010001"_s, u"XS25031510001"_s, u"XS25030110001"_s}},
        {"Alipay",
         {u"2000-01-01"_s, u"9999-12-31"_s, {}, PayKind::Alipay},
         {u"XS25040110001"_s, u"XS25033110001"_s}},
        {"a key within the number",
         {u"2025-03-01"_s, u"2025-03-31"_s, u" 0331 "_s, PayKind::All},
         {u"XS25033110002"_s, u"XS25033110001"_s}},
        {"a key within the operator, with the wallet",
         {u"2025-03-01"_s, u"2025-03-31"_s, u"张"_s, PayKind::WeChat},
         {u"XS25032010001"_s, u"XS25030110001"_s}},
        {"a typed key finds the operator as stored texts escape it",
         {u"2025-03-01"_s, u"2025-03-31"_s, u"A-1"_s, PayKind::All},
         {u"XS25033110002"_s}},
        {"the key searches no other field",
         {u"2025-03-01"_s, u"2025-03-31"_s, u"1345678"_s, PayKind::All},
         {}},
        {"a percent sign in the key is a plain character",
         {u"2025-03-01"_s, u"2025-03-31"_s, u"%"_s, PayKind::All},
         {}},
    };
    // SCOPED_TRACE attaches the case name to any failing expectation in this round.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(Gateway::paymentRecords(c.query)), c.expected);
    }
}

TEST_F(PaymentRecordsTest, ReadsTheFeesInYuanBesideEveryColumn)
{
    // The fees are 1234 fen and 29 fen, to check conversion of both a large and a sub-yuan amount.
    add({u"XS25030510001"_s, u"2025-03-05 10:00:00"_s, u"pay.weixin.micropay"_s, u"A"_s, 1234});
    add({u"XS25030510002"_s, u"2025-03-05 10:01:00"_s, u"pay.weixin.micropay"_s, u"A"_s, 29});
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_wxfk set refund_fee = 500 where gl_djh = 'XS25030510001'"_s);
        tx.commit();
    }
    // Newest first, so rows[1] is the first record added.
    const Db::Rows rows =
        Gateway::paymentRecords({u"2025-03-01"_s, u"2025-03-31"_s, {}, PayKind::All});
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows[1].text(u"gl_djh"_s), u"XS25030510001"_s);
    EXPECT_EQ(rows[1].text(u"xsje"_s), u"12.34"_s);
    // A refund of 500 fen reads as "5", with no trailing decimals.
    EXPECT_EQ(rows[1].text(u"thje"_s), u"5"_s);
    EXPECT_EQ(rows[0].text(u"xsje"_s), u"0.29"_s);
    // The raw columns stay in the result beside the derived yuan columns.
    for (const QString &column : {u"id"_s, u"auth_code"_s, u"out_trade_no"_s, u"refund_fee"_s,
                                  u"service"_s, u"out_refund_no"_s, u"err_code"_s, u"err_msg"_s,
                                  u"refund_id"_s, u"mch_id"_s, u"time_end"_s, u"wx_flag"_s,
                                  u"mch_create_ip"_s, u"out_transaction_id"_s})
        EXPECT_GE(rows.columnIndex(column), 0) << column.toStdString();
}

// Both records share one number, so the delete must go by id and leave the other record.
TEST_F(PaymentRecordsTest, DeleteRemovesTheOneRecordInATransaction)
{
    const qint64 first = add({u"XS25030510001"_s, u"2025-03-05 10:00:00"_s, u""_s, u"A"_s});
    const qint64 second = add({u"XS25030510001"_s, u"2025-03-05 10:05:00"_s, u""_s, u"A"_s});

    // Outside a transaction the delete throws.
    EXPECT_THROW(Gateway::deletePaymentRecord(first), std::exception);
    {
        Db::Tx tx;
        EXPECT_TRUE(Gateway::deletePaymentRecord(first));
        // Deleting an id that is already gone reports false instead of throwing.
        EXPECT_FALSE(Gateway::deletePaymentRecord(first));
        tx.commit();
    }
    const Db::Rows rows = Gateway::paymentRecords({u"2025-03-01"_s, u"2025-03-31"_s, {}, {}});
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows[0].integer(u"id"_s), second);
}

// A probe run counts the writes of one delete; its transaction is never committed, so it rolls
// back. Then each of those writes is made to fail in turn, and the books must stay unchanged every
// time.
TEST_F(PaymentRecordsTest, AFailingDeleteLeavesTheBooksAsTheyWere)
{
    add({u"XS25030510001"_s, u"2025-03-05 10:00:00"_s, u""_s, u"A"_s});
    const qint64 id = add({u"XS25030510002"_s, u"2025-03-05 10:05:00"_s, u""_s, u"A"_s});
    const QString before = TestDb::dump(Db::accountSet());

    int writes = 0;
    Db::setWriteHook([&](const QString &) { ++writes; });
    {
        Db::Tx probe;
        Gateway::deletePaymentRecord(id);
    } // rolled back
    Db::setWriteHook({});
    ASSERT_GT(writes, 0);
    ASSERT_EQ(TestDb::dump(Db::accountSet()), before);

    for (int failAt = 1; failAt <= writes; ++failAt) {
        SCOPED_TRACE(failAt);
        int n = 0;
        Db::setWriteHook([&](const QString &) {
            if (++n == failAt)
                throw std::runtime_error("disk full");
        });
        EXPECT_THROW(
            {
                Db::Tx tx;
                Gateway::deletePaymentRecord(id);
                tx.commit();
            },
            std::runtime_error);
        Db::setWriteHook({});
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    }
    // The database must still pass its integrity check after all the failed runs.
    EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
}

} // namespace
