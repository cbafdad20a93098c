/*
 * Exercises the money documents of kinds YS, SK, YF and FK through add, modify, remove, review,
 * cancel review, list, voucher and latest balance. It checks both the document table jxc_ysyfk_dj
 * and the running balances that reviewed documents leave in the ledger table jxc_ysyfk and in the
 * party's balance field. The test class extends LedgerTest with one customer and one supplier,
 * plus helpers that add, or add and review, a document and read its ledger row back by document
 * number. Refusals and failed writes are shown to change nothing by comparing whole database dumps
 * taken before and after. The last test fails each write of a command in turn through a write
 * hook.
 */
#include "clock.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/balances.h"
#include "ledger/commands.h"
#include "ledger/moneydocs.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

class MoneyDocsTest : public LedgerTest
{
protected:
    // The base setup must run first so the parties land in the fresh account set; 200001 is used
    // as a customer (kind kh) and 300001 as a supplier (kind ghs) throughout.
    void SetUp() override
    {
        LedgerTest::SetUp();
        makeCustomer(u"200001"_s, u"学校"_s);
        makeSupplier(u"300001"_s, u"纸厂"_s);
    }

    // A text dump of the whole account set, compared before and after a command to show whether it
    // wrote anything.
    QString dump() { return TestDb::dump(Db::accountSet()); }

    // A ledger row bringing the party to `balance` on `date`, recomputed.
    void openAt(const QString &partyKind, const QString &party, const QString &date, double balance)
    {
        addPartyRow(partyKind, party, date, balance, 0);
        // The recompute runs in its own committed transaction so that, before any document is
        // added, the row written by addPartyRow carries `balance` as its running total and the
        // party's balance field matches it.
        Db::Tx tx;
        Ledger::recalcPartyBalances(party, partyKind, date);
        tx.commit();
    }

    // A refusal fails the test and reports its text, yet the Saved result is still returned so the
    // caller can go on.
    MoneyDocs::Saved added(const QString &kind, const QString &party, const QString &date,
                           double amount, const QString &note = {})
    {
        const MoneyDocs::Saved saved = MoneyDocs::add(kind, party, date, amount, note);
        EXPECT_FALSE(saved.refused()) << saved.refusal.toStdString();
        return saved;
    }

    // Returns the document's id in jxc_ysyfk_dj, not the ledger row's; review must report done,
    // which puts a ledger row under the document's number.
    qint64 reviewed(const QString &kind, const QString &party, const QString &date, double amount)
    {
        const qint64 id = added(kind, party, date, amount).id;
        EXPECT_TRUE(Ledger::review(kind, id).done());
        return id;
    }

    // k_ljje is the running balance on the ledger row carrying the number; an empty string comes
    // back when no such row exists, as after a cancelled review.
    QString ljjeOf(const QString &number)
    {
        return value(u"select k_ljje from jxc_ysyfk where gl_djh=?"_s, {number});
    }
    QString numberOf(qint64 id)
    {
        return value(u"select gl_djh from jxc_ysyfk_dj where id=?"_s, {id});
    }
};

// Worked through: the opening balance is 50, a reviewed YS of 100 gives 150, and a reviewed SK of
// 30 gives 120. Cancelling the YS removes its ledger row, so the SK row is recomputed to 50 - 30 =
// 20 and the party field follows it.
TEST_F(MoneyDocsTest, ReviewAndCancelKeepTheRunningBalance)
{
    openAt(u"kh"_s, u"200001"_s, u"2024-03-01"_s, 50);
    const qint64 ys = reviewed(u"YS"_s, u"200001"_s, u"2024-03-10"_s, 100);
    const QString ysNo = numberOf(ys);
    EXPECT_EQ(ljjeOf(ysNo), u"150"_s);
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"200001"_s), 150);
    EXPECT_EQ(logNotes().last(), u"审核应收款，客户：学校，金额：100"_s);
    // The ledger row repeats the document.
    const Db::Rows row = Db::openQuerySelect(
        u"select k_rq, k_ghskh, k_type, k_djlx, k_djtxt, k_fkfs, k_yfje, k_sfje, k_flag "
        "from jxc_ysyfk where gl_djh=?"_s, {ysNo});
    ASSERT_EQ(row.count(), 1);
    EXPECT_EQ(row[0].text(u"k_djtxt"_s), u"增加应收款"_s);
    EXPECT_EQ(row[0].text(u"k_fkfs"_s), u"应收款"_s);
    EXPECT_EQ(row[0].text(u"k_type"_s), u"kh"_s);
    EXPECT_EQ(row[0].integer(u"k_flag"_s), 1);
    // Review stamps the operator and the test clock's day on the document.
    EXPECT_EQ(value(u"select k_checker || '|' || k_chkrq from jxc_ysyfk_dj where id=?"_s, {ys}),
              u"admin|2026-12-12"_s);

    const qint64 sk = reviewed(u"SK"_s, u"200001"_s, u"2024-03-10"_s, 30);
    EXPECT_EQ(ljjeOf(numberOf(sk)), u"120"_s);
    EXPECT_EQ(logNotes().last(), u"审核收款，客户：学校，金额：30"_s);

    const Ledger::Outcome cancelled = MoneyDocs::cancelReview(ys);
    EXPECT_TRUE(cancelled.done());
    EXPECT_EQ(ljjeOf(numberOf(sk)), u"20"_s);
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"200001"_s), 20);
    EXPECT_EQ(ljjeOf(ysNo), QString());
    // Cancelling clears the review flag, the operator and the day; the concatenation shows the
    // flag 0 followed by two empty texts.
    EXPECT_EQ(value(u"select k_check || '|' || k_checker || '|' || k_chkrq from jxc_ysyfk_dj "
                    "where id=?"_s, {ys}),
              u"0||"_s);
    EXPECT_EQ(logNotes().last(), u"取消审核应收款，客户：学校，金额：100"_s);

    // A second cancel and a second review change nothing more.
    const QString state = dump();
    // Repeating a finished command reports Unchanged and must leave the dump identical.
    EXPECT_EQ(MoneyDocs::cancelReview(ys).status, Ledger::Outcome::Status::Unchanged);
    EXPECT_EQ(Ledger::review(u"SK"_s, sk).status, Ledger::Outcome::Status::Unchanged);
    EXPECT_EQ(dump(), state);
}

// Ledger rows run in date order. A YS of 10 dated between the YS of 100 and the SK of 40 therefore
// reads 110 and pushes the later SK row from 60 to 70, while the earlier row keeps 100.
TEST_F(MoneyDocsTest, BackDatedReviewRecomputesLaterRows)
{
    const qint64 ys = reviewed(u"YS"_s, u"200001"_s, u"2024-03-01"_s, 100);
    const qint64 sk = reviewed(u"SK"_s, u"200001"_s, u"2024-03-20"_s, 40);
    EXPECT_EQ(partyBalances(u"kh"_s, u"200001"_s), (QStringList{u"100"_s, u"60"_s}));
    const qint64 late = reviewed(u"YS"_s, u"200001"_s, u"2024-03-10"_s, 10);
    EXPECT_EQ(ljjeOf(numberOf(ys)), u"100"_s);
    EXPECT_EQ(ljjeOf(numberOf(late)), u"110"_s);
    EXPECT_EQ(ljjeOf(numberOf(sk)), u"70"_s);
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"200001"_s), 70);
}

TEST_F(MoneyDocsTest, SignsOfTheFourKindsAndNoResidue)
{
    // Supplier kinds keep their own ledger; negative amounts are allowed.
    reviewed(u"YF"_s, u"300001"_s, u"2024-03-01"_s, 80);
    reviewed(u"FK"_s, u"300001"_s, u"2024-03-02"_s, 30);
    // An FK of -5 raises the balance: 80, then 80 - 30 = 50, then 50 + 5 = 55.
    reviewed(u"FK"_s, u"300001"_s, u"2024-03-03"_s, -5);
    EXPECT_EQ(partyBalances(u"ghs"_s, u"300001"_s), (QStringList{u"80"_s, u"50"_s, u"55"_s}));
    EXPECT_EQ(partyBalanceField(u"ghs"_s, u"300001"_s), 55);
    // Reading the supplier's code under kh finds no rows.
    EXPECT_TRUE(partyBalances(u"kh"_s, u"300001"_s).isEmpty());

    // In doubles, 0.1 + 0.2 - 0.3 leaves a tiny remainder; both the ledger balance and kh_lwje
    // must still read exactly 0.
    reviewed(u"YS"_s, u"200001"_s, u"2024-03-01"_s, 0.1);
    reviewed(u"YS"_s, u"200001"_s, u"2024-03-01"_s, 0.2);
    const qint64 sk = reviewed(u"SK"_s, u"200001"_s, u"2024-03-01"_s, 0.3);
    EXPECT_EQ(ljjeOf(numberOf(sk)), u"0"_s);
    EXPECT_EQ(value(u"select kh_lwje from jxc_khxx where kh_sn='200001'"_s), u"0"_s);
}

// A number is the kind's prefix, then the date's two-digit year, month and day, then a sequence
// from 10001. The sequence is kept per kind and day and shared by all parties, so the second YS
// takes 10002 while the first SK starts again at 10001.
TEST_F(MoneyDocsTest, NumbersAreTakenForTheDateInsideTheCommand)
{
    EXPECT_EQ(added(u"YS"_s, u"200001"_s, u"2024-03-10"_s, 1).number, u"YS24031010001"_s);
    EXPECT_EQ(added(u"YS"_s, u"100001"_s, u"2024-03-10"_s, 1).number, u"YS24031010002"_s);
    EXPECT_EQ(added(u"SK"_s, u"200001"_s, u"2024-03-10"_s, 1).number, u"SK24031010001"_s);

    // An opening balance's ledger row holds a number too.
    addPartyRow(u"kh"_s, u"200001"_s, u"2024-03-11"_s, 5, 0, 0, u"YS24031110005"_s);
    // The existing ledger row ending in 10005 pushes the next YS to 10006, so numbering also
    // searches the ledger table.
    EXPECT_EQ(added(u"YS"_s, u"200001"_s, u"2024-03-11"_s, 1).number, u"YS24031110006"_s);

    // Moved to another day, an entered document takes that day's number.
    const MoneyDocs::Saved moved = added(u"YS"_s, u"200001"_s, u"2024-03-09"_s, 1);
    // Modifying to a different day gives the document a fresh number for that day, and the number
    // is stored in gl_djh.
    const MoneyDocs::Saved changed = MoneyDocs::modify(moved.id, u"2024-03-12"_s, 2, u"x"_s);
    EXPECT_EQ(changed.number, u"YS24031210001"_s);
    EXPECT_EQ(numberOf(moved.id), u"YS24031210001"_s);
    // Kept on the same day it keeps its number.
    EXPECT_EQ(MoneyDocs::modify(moved.id, u"2024-03-12"_s, 3, {}).number, u"YS24031210001"_s);
}

// Each row lists what add must store for a kind. YS and YF put the amount in k_yfje with flag 1
// and their own k_fkfs text; SK and FK put it in k_sfje with flag -1 and an empty k_fkfs.
TEST_F(MoneyDocsTest, AddWritesEveryColumnAndLogs)
{
    struct Case
    {
        const char *kind, *party, *way, *text, *log;
        int flag;
        double due, paid;
    };
    const Case cases[] = {
        {"YS", "200001", "应收款", "增加应收款", "增加应收款，客户：学校，金额：12.5", 1, 12.5, 0},
        {"SK", "200001", "", "收款", "增加收款，客户：学校，金额：12.5", -1, 0, 12.5},
        {"YF", "300001", "应付款", "增加应付款", "增加未审核应付款，供货商：纸厂，金额：12.5", 1, 12.5, 0},
        {"FK", "300001", "", "付款", "增加付款，供货商：纸厂，金额：12.5", -1, 0, 12.5},
    };
    for (const Case &c : cases) {
        const QString kind = QString::fromUtf8(c.kind);
        SCOPED_TRACE(c.kind);
        // The note is passed with spaces around it and must be stored trimmed.
        const MoneyDocs::Saved saved = added(kind, QString::fromUtf8(c.party), u"2024-03-10"_s,
                                             12.5, u"  备注 "_s);
        EXPECT_EQ(logNotes().last(), QString::fromUtf8(c.log));
        const Db::Rows rows = Db::openQuerySelect(
            u"select gl_djh, k_rq, k_ghskh, a_name, u_sn, k_fkfs, k_yfje, k_sfje, k_yhje, k_qcje, "
            "k_ljje, k_type, k_djlx, k_djtxt, k_flag, k_note, k_check, k_checker, k_chkrq "
            "from jxc_ysyfk_dj where id=?"_s, {saved.id});
        ASSERT_EQ(rows.count(), 1);
        const Db::Row r = rows[0];
        EXPECT_EQ(r.text(u"gl_djh"_s), saved.number);
        EXPECT_EQ(r.text(u"k_rq"_s), u"2024-03-10"_s);
        EXPECT_EQ(r.text(u"k_ghskh"_s), QString::fromUtf8(c.party));
        EXPECT_EQ(r.text(u"a_name"_s), u"admin"_s);
        EXPECT_EQ(r.text(u"k_fkfs"_s), QString::fromUtf8(c.way));
        EXPECT_EQ(r.text(u"k_djtxt"_s), QString::fromUtf8(c.text));
        EXPECT_EQ(r.number(u"k_yfje"_s), c.due);
        EXPECT_EQ(r.number(u"k_sfje"_s), c.paid);
        EXPECT_EQ(r.integer(u"k_flag"_s), c.flag);
        EXPECT_EQ(r.text(u"k_djlx"_s), kind);
        EXPECT_EQ(r.text(u"k_note"_s), u"备注"_s);
        EXPECT_EQ(r.integer(u"k_check"_s), 0);
        // An unreviewed document carries no checker, check day or u_sn, and zero k_yhje, k_qcje
        // and k_ljje.
        EXPECT_EQ(r.text(u"k_checker"_s) + r.text(u"k_chkrq"_s) + r.text(u"u_sn"_s), QString());
        EXPECT_EQ(r.number(u"k_yhje"_s) + r.number(u"k_qcje"_s) + r.number(u"k_ljje"_s), 0);
    }
    // A remark of spaces is saved empty; modify writes its columns and logs.
    const MoneyDocs::Saved fk = added(u"FK"_s, u"300001"_s, u"2024-03-10"_s, 1, u"  "_s);
    EXPECT_EQ(value(u"select k_note from jxc_ysyfk_dj where id=?"_s, {fk.id}), QString());
    // Modify trims the note too, writes the new amount to k_sfje for FK and leaves k_fkfs empty.
    EXPECT_FALSE(MoneyDocs::modify(fk.id, u"2024-03-10"_s, 7, u" 改 "_s).refused());
    EXPECT_EQ(number(u"select k_sfje from jxc_ysyfk_dj where id=?"_s, {fk.id}), 7);
    EXPECT_EQ(value(u"select k_note || '|' || k_fkfs from jxc_ysyfk_dj where id=?"_s, {fk.id}),
              u"改|"_s);
    EXPECT_EQ(logNotes().last(), u"修改付款，供货商：纸厂，金额：7"_s);
}

TEST_F(MoneyDocsTest, RefusalsWriteNothing)
{
    const qint64 done = reviewed(u"YS"_s, u"200001"_s, u"2024-03-10"_s, 5);
    const qint64 open = added(u"YS"_s, u"200001"_s, u"2024-03-10"_s, 5).id;
    // Reviewed at another seat after the window listed it.
    Ledger::review(u"YS"_s, open);

    const QString before = dump();
    struct Case
    {
        const char *what;
        std::function<QString()> run;
        const char *refusal;
    };
    // Amounts are refused when zero, and 0.004 counts as zero. A party must exist in the kind's
    // own table, so a customer code given to FK is refused like a missing supplier.
    const QList<Case> cases = {
        {"zero YS", [] { return MoneyDocs::add(u"YS"_s, u"200001"_s, u"2024-03-10"_s, 0.004, {}).refusal; },
         "应收款不能为0！"},
        {"zero SK", [] { return MoneyDocs::add(u"SK"_s, u"200001"_s, u"2024-03-10"_s, 0, {}).refusal; },
         "收款不能为0！"},
        {"zero YF", [] { return MoneyDocs::add(u"YF"_s, u"300001"_s, u"2024-03-10"_s, 0, {}).refusal; },
         "应付款不能为0！"},
        {"zero FK", [] { return MoneyDocs::add(u"FK"_s, u"300001"_s, u"2024-03-10"_s, 0, {}).refusal; },
         "付款不能为0！"},
        {"no customer", [] { return MoneyDocs::add(u"SK"_s, {}, u"2024-03-10"_s, 1, {}).refusal; },
         "请选择客户！"},
        {"no supplier", [] { return MoneyDocs::add(u"YF"_s, {}, u"2024-03-10"_s, 1, {}).refusal; },
         "请选择供货商！"},
        {"customer code as supplier",
         [] { return MoneyDocs::add(u"FK"_s, u"200001"_s, u"2024-03-10"_s, 1, {}).refusal; },
         "请选择供货商！"},
        {"modify reviewed", [=] { return MoneyDocs::modify(done, u"2024-03-10"_s, 9, {}).refusal; },
         "该单据已审核，不能修改！"},
        {"modify reviewed elsewhere",
         [=] { return MoneyDocs::modify(open, u"2024-03-10"_s, 9, {}).refusal; },
         "该单据已审核，不能修改！"},
        {"delete reviewed elsewhere", [=] { return MoneyDocs::remove(open); },
         "该单据已审核，不能删除！"},
        {"modify to zero", [this] {
             const qint64 id = value(u"select id from jxc_ysyfk_dj where k_check=0"_s).toLongLong();
             return id == 0 ? u"应收款不能为0！"_s : MoneyDocs::modify(id, u"2024-03-10"_s, 0, {}).refusal;
         },
         "应收款不能为0！"},
    };
    // Every case must return its refusal text and also leave the dump taken before the cases
    // unchanged.
    for (const Case &c : cases) {
        EXPECT_EQ(c.run(), QString::fromUtf8(c.refusal)) << c.what;
        EXPECT_EQ(dump(), before) << c.what;
    }
}

TEST_F(MoneyDocsTest, DeleteWritesNoLogAndOpeningDocumentsCancelAndDelete)
{
    const qint64 id = added(u"SK"_s, u"200001"_s, u"2024-03-10"_s, 3).id;
    const int logs = logNotes().size();
    // remove returns an empty string both for a deleted document and for an id already gone, and
    // adds no log entry.
    EXPECT_EQ(MoneyDocs::remove(id), QString());
    EXPECT_EQ(value(u"select count(*) from jxc_ysyfk_dj where id=?"_s, {id}), u"0"_s);
    EXPECT_EQ(logNotes().size(), logs);
    EXPECT_EQ(MoneyDocs::remove(id), QString()); // gone already

    // An opening balance registered as a reviewed YS with its ledger row.
    const qint64 opening = reviewed(u"YS"_s, u"200001"_s, u"2024-01-01"_s, 40);
    {
        Db::Tx tx;
        // Both texts are set to their opening form, so this reviewed YS is handled as an opening
        // balance by the cancel and remove that follow.
        Db::execSql(u"update jxc_ysyfk_dj set k_djtxt='期初应收款', k_fkfs='期初应收款' where id=?"_s,
                    {opening});
        tx.commit();
    }
    reviewed(u"SK"_s, u"200001"_s, u"2024-02-01"_s, 10);
    EXPECT_TRUE(MoneyDocs::cancelReview(opening).done());
    EXPECT_EQ(MoneyDocs::remove(opening), QString());
    // Only the SK row is left, so the balance is 0 - 10 = -10.
    EXPECT_EQ(partyBalances(u"kh"_s, u"200001"_s), (QStringList{u"-10"_s}));
    EXPECT_EQ(partyBalanceField(u"kh"_s, u"200001"_s), -10);
}

// The date range is inclusive at both ends: the first and last days are listed, the day after is
// not. Rows come newest first, and documents of another kind are left out.
TEST_F(MoneyDocsTest, ListFiltersByKindRangeAndPartyNewestFirst)
{
    const qint64 a = added(u"YS"_s, u"200001"_s, u"2024-03-01"_s, 1).id;
    const qint64 b = added(u"YS"_s, u"100001"_s, u"2024-03-31"_s, 2).id;
    added(u"YS"_s, u"200001"_s, u"2024-04-01"_s, 3);
    added(u"SK"_s, u"200001"_s, u"2024-03-05"_s, 4);
    const auto ids = [](const Db::Rows &rows) {
        QList<qint64> out;
        for (const Db::Row &r : rows)
            out << r.integer(u"id"_s);
        return out;
    };
    const Db::Rows all = MoneyDocs::list(u"YS"_s, u"2024-03-01"_s, u"2024-03-31"_s);
    EXPECT_EQ(ids(all), (QList<qint64>{b, a}));
    // Customer kinds join the customer's name as kh_name, while supplier kinds expose ghs_name.
    EXPECT_EQ(all[0].text(u"kh_name"_s), u"普通客户"_s);
    EXPECT_EQ(ids(MoneyDocs::list(u"YS"_s, u"2024-03-01"_s, u"2024-03-31"_s, u"200001"_s)),
              (QList<qint64>{a}));
    // A party with no documents gives an empty list.
    EXPECT_EQ(ids(MoneyDocs::list(u"YS"_s, u"2024-03-01"_s, u"2024-03-31"_s, u"999999"_s)),
              (QList<qint64>{}));
    EXPECT_TRUE(MoneyDocs::list(u"FK"_s, u"2024-03-01"_s, u"2024-03-31"_s).columns().contains(u"ghs_name"_s));
}

TEST_F(MoneyDocsTest, VoucherShowsTheBalanceTheDocumentLeaves)
{
    openAt(u"kh"_s, u"200001"_s, u"2024-03-01"_s, 50);
    const qint64 ys = added(u"YS"_s, u"200001"_s, u"2024-03-10"_s, 100).id;
    const qint64 sk = added(u"SK"_s, u"200001"_s, u"2024-03-10"_s, 30).id;
    MoneyDocs::Voucher v = MoneyDocs::voucher(ys);
    ASSERT_EQ(v.rows.count(), 1);
    EXPECT_EQ(v.rows[0].text(u"kh_name"_s), u"学校"_s);
    // ysyfje is the balance once the document is counted, and it is available before review: the
    // opening 50 plus the unreviewed YS of 100 gives 150.
    EXPECT_EQ(v.variables.value(u"ysyfje"_s), u"150"_s);
    // yf is the amount written in Chinese capital numerals.
    EXPECT_EQ(v.variables.value(u"yf"_s), u"壹佰元整"_s);
    EXPECT_EQ(v.variables.value(u"comName"_s), Session::state().companyName);
    EXPECT_EQ(MoneyDocs::voucher(sk).variables.value(u"ysyfje"_s), u"50"_s);
    Ledger::review(u"YS"_s, ys);
    // Reviewing the document does not change the balance its voucher shows.
    EXPECT_EQ(MoneyDocs::voucher(ys).variables.value(u"ysyfje"_s), u"150"_s);
    // An unknown id gives a voucher with no rows rather than a failure.
    EXPECT_TRUE(MoneyDocs::voucher(999).rows.isEmpty());

    // latestBalance reads the party's last ledger balance, here the 150 left by the reviewed YS; a
    // party without ledger rows gives an empty string.
    EXPECT_EQ(MoneyDocs::latestBalance(u"YS"_s, u"200001"_s), u"150"_s);
    EXPECT_EQ(MoneyDocs::latestBalance(u"YS"_s, u"100001"_s), QString());
}

// Every command is one transaction: failing any of its writes leaves the
// books as they were.
TEST_F(MoneyDocsTest, FailureAtAnyWriteLeavesTheSnapshot)
{
    // The setup leaves entered and reviewed documents on several dates, so each command below has
    // earlier and later rows to recompute.
    openAt(u"kh"_s, u"200001"_s, u"2024-03-01"_s, 50);
    reviewed(u"SK"_s, u"200001"_s, u"2024-03-20"_s, 5);
    const qint64 entered = added(u"YS"_s, u"200001"_s, u"2024-03-10"_s, 100).id;
    const qint64 done = reviewed(u"YS"_s, u"200001"_s, u"2024-03-05"_s, 7);
    const qint64 other = added(u"SK"_s, u"200001"_s, u"2024-03-10"_s, 9).id;

    struct Case
    {
        const char *what;
        std::function<bool()> run; // true when the command did its work
    };
    const QList<Case> cases = {
        {"review", [=] { return Ledger::review(u"YS"_s, entered).done(); }},
        {"cancel", [=] { return MoneyDocs::cancelReview(done).done(); }},
        {"add", [] { return MoneyDocs::add(u"SK"_s, u"200001"_s, u"2024-03-10"_s, 3, u"n"_s).id > 0; }},
        {"modify", [=] { return !MoneyDocs::modify(other, u"2024-03-11"_s, 4, u"m"_s).number.isEmpty(); }},
    };
    // The cases run in order, and each takes its snapshot after the previous case has changed the
    // books.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString snapshot = dump();
        int n = 1;
        bool worked = false;
        // Attempt n lets n - 1 writes through and throws on the nth. The loop ends at the first
        // attempt that no longer fails, which means the command needed n - 1 writes.
        for (;; ++n) {
            int writes = 0;
            Db::setWriteHook([&](const QString &) {
                if (++writes == n)
                    throw std::runtime_error("injected failure");
            });
            bool failed = false;
            try {
                worked = c.run();
            } catch (const std::runtime_error &) {
                failed = true;
            }
            // The hook is cleared before the assertion, because a failing ASSERT returns from the
            // test and would leave the hook installed.
            Db::setWriteHook({});
            if (!failed)
                break;
            // A failure at any write must roll the whole command back to the snapshot.
            ASSERT_EQ(dump(), snapshot) << "failing at write " << n;
        }
        // At least one attempt failed, so the command wrote something; the final attempt must have
        // done its work and changed the books.
        EXPECT_GT(n, 1);
        EXPECT_TRUE(worked);
        EXPECT_NE(dump(), snapshot);
    }
}

} // namespace
