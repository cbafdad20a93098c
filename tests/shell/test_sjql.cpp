/*
 * Tests the year-end data settlement: the settlement window and the Settlement routine it drives.
 * The fixture builds books in the stock ledger, the party ledger, documents and log lines, then
 * reads them back as text rows or as exact values. Most tests compare them before and after a
 * settlement run. A settlement must store per-kind summaries, carry one opening row per goods and
 * per party with a non-zero balance, and delete everything up to the date. It must leave the books
 * untouched when refused, declined, failing at any write or without its safety copy. Tests that go
 * through the window queue the dialog answers in `m_messages` before the button is clicked.
 */
#include "apppaths.h"
#include "datagrid.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "formregistry.h"
#include "ledger/balances.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledger/posting.h"
#include "ledger/stockledger.h"
#include "ledgerfixture.h"
#include "services/session.h"
#include "services/settlement.h"
#include "sheet/sheet.h"
#include "tf_nzjs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The clock of the fixture stands at 2026-12-12, so the window proposes the
// end of 2025.
const QString settlementDate = u"2025-12-31"_s;
const QString carried = u"数据结算结转"_s;

// Fixture on top of the ledger fixture that adds a logged-in session, helpers that post documents
// as their windows would, and text renderings of the ledgers so whole rows can be compared.
class SettlementTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first so that the session state set below lands on a prepared
        // account set.
        LedgerTest::SetUp();
        Session::initProductInfo();
        Session::State &s = Session::state();
        // The settlement's safety copy is made from this file, so a test that renames it makes the
        // backup fail.
        s.curDbFileName = u"jxc.db"_s;
        // The account-set name also appears in the safety copy's file name built by
        // `safetyCopy()`.
        s.curAccountSetName = u"总店"_s;
        s.paramAllowZeroStockIssue = u"1"_s;
    }
    void TearDown() override
    {
        // The hook is cleared before anything else so that a failing test cannot leave a throwing
        // hook for later writes in teardown.
        Db::setWriteHook({});
        // The window is destroyed before the base teardown runs, so it never outlives the books it
        // was showing.
        m_window.reset();
        LedgerTest::TearDown();
    }

    // Reviews as the windows do: purchases and sales through
    // the review command, stock movements marked reviewed and posted.
    void review(const QString &kind, const QString &number)
    {
        // Trade kinds are reviewed through the review command; all others take the stock-movement
        // path below.
        const Ledger::Kind &k = Ledger::kind(kind);
        if (k.family == Ledger::Family::Trade) {
            // When several headers share a number, the newest one (highest id) is the one
            // reviewed.
            const qint64 id = value(u"select id from "_s + k.header
                                        + u" where gl_djh=? order by id desc limit 1"_s,
                                    {number})
                                  .toLongLong();
            // Every question `checkReview` raises for this document is answered Yes, so the review
            // can only stop on a refusal, which then fails the assertion with the number.
            const Ledger::Answers yes = Ledger::Answers::allOf(Ledger::checkReview(kind, id));
            ASSERT_TRUE(Ledger::review(kind, id, {{}, yes}).done()) << number.toStdString();
        } else {
            // Status and posting share one transaction, so a document is never left marked
            // reviewed without its ledger rows.
            Db::Tx tx;
            setStatus(kind, number, 1);
            Ledger::postStockMovement(kind, number);
            tx.commit();
        }
    }
    // Creates the document and reviews it at once; `makeDocument` alone leaves it unreviewed, as
    // the books use for the receipt that must not be summarised.
    QString post(const Document &d)
    {
        const QString number = makeDocument(d);
        review(d.kind, number);
        return number;
    }
    // A money document as its window keeps it: the document, and when
    // reviewed its ledger row with the party's balance recomputed.
    void money(const QString &kind, const QString &date, const QString &partner, double amount,
               bool reviewed)
    {
        // The document itself is always stored; only a reviewed one gets a party-ledger row.
        const QString number = makeMoneyDocument(kind, date, partner, amount);
        if (!reviewed)
            return;
        const Ledger::Kind &k = Ledger::kind(kind);
        // A kind with a positive ledger sign puts the amount in the due column, any other in the
        // paid column; e.g. FK 100 for supplier 200001 goes in as paid 100 and lowers the balance.
        const bool raises = k.ledgerSign > 0;
        addPartyRow(k.partnerKind, partner, date, raises ? amount : 0, raises ? 0 : amount, 0, number);
        Db::Tx tx;
        // The document is marked checked and the balance chain recomputed from its date in one
        // transaction, so later rows' running balances include it.
        Db::execSql(u"update jxc_ysyfk_dj set k_check=1 where gl_djh=?"_s, {number});
        Ledger::recalcPartyBalances(partner, k.partnerKind, date);
        tx.commit();
    }
    // Runs one statement in its own transaction, for raw rows the helpers do not cover.
    static void exec(const QString &sql, const Db::Params &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    // The books of the settlement: every document kind before the end of
    // 2025 (one sale stored with its time on the last day), an unreviewed
    // receipt, money documents, log lines, and documents after the date.
    //
    //   supplier 200001: receipt 630 paid 30, a return refunded in full,
    //                    a payment of 100 -> 500 at the date; 140 after it
    //   supplier 100001: a receipt paid in full -> 0
    //   customer 100001: sales of 100 and 20 (paid), a return of 20 -> 80
    //   customer 300001: a sale of 50 and its collection -> 0
    //   G1 20 @ 10 opening, receipts, sales, returns, production -> 28 @ 11.28
    //   G2 receipt, return, requisition and its return, stock taking -> 40 @ 10
    //   G3 moves only after the date; G4 has only its opening row
    void buildBooks()
    {
        // Supplier 200001 and customer 300001 are new; party 100001 is used as both supplier and
        // customer and is not created here.
        makeSupplier(u"200001"_s, u"宏达五金"_s);
        makeCustomer(u"300001"_s, u"李记商行"_s);
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 20);
        // G1 starts with 20 at 10 each, worth 200; G4 gets the same kind of opening row and
        // nothing else.
        addOpeningRow(u"G1"_s, u"2010-01-01"_s, 20, 10);
        makeGoods(u"G2"_s, u"螺母"_s);
        makeGoods(u"G3"_s, u"垫片"_s);
        makeGoods(u"G4"_s, u"铆钉"_s, u"个"_s, 5, 7);
        addOpeningRow(u"G4"_s, u"2010-01-01"_s, 7, 5);

        // Receipt of 10×13 and 50×10, total 630 with 30 paid, leaving 600 payable before the
        // return and payment.
        post({u"CJ"_s, u"2025-03-01"_s, u"200001"_s, {{u"G1"_s, 10, 13}, {u"G2"_s, 50, 10}}, unset, 30});
        post({u"CT"_s, u"2025-04-01"_s, u"200001"_s, {{u"G2"_s, 5, 10}}});
        // Left unreviewed, so it must neither be summarised nor carried, yet must still be
        // deleted.
        makeDocument({u"CJ"_s, u"2025-05-01"_s, u"200001"_s, {{u"G1"_s, 1, 12}}});
        post({u"XS"_s, u"2025-06-01"_s, u"100001"_s, {{u"G1"_s, 5, 20}}, unset, 0});
        post({u"XS"_s, u"2025-06-10"_s, u"300001"_s, {{u"G1"_s, 2, 25}}, unset, 0});
        post({u"XT"_s, u"2025-07-01"_s, u"100001"_s, {{u"G1"_s, 1, 20}}, unset, 0});
        const QString ly = post({u"LY"_s, u"2025-08-01"_s, u"100001"_s, {{u"G2"_s, 3, 10}}});
        Line back{u"G2"_s, 1, 10};
        // The department return points at the first line of the requisition it returns, so the
        // return is tied to its source line.
        back.sourceLine = lineIds(u"LY"_s, ly).value(0);
        back.sourceNumber = ly;
        post({u"LT"_s, u"2025-08-15"_s, u"100001"_s, {back}});
        post({u"SC"_s, u"2025-09-01"_s, u"100001"_s, {{u"G1"_s, 4, 11}}});
        post({u"ST"_s, u"2025-09-15"_s, u"100001"_s, {{u"G1"_s, 1, 11}}});
        money(u"FK"_s, u"2025-10-01"_s, u"200001"_s, 100, true);
        money(u"SK"_s, u"2025-10-05"_s, u"300001"_s, 50, true);
        // This payment is stored unreviewed, so it has no ledger row and does not lower the
        // balance of 500.
        money(u"FK"_s, u"2025-10-06"_s, u"200001"_s, 70, false);
        // A stock-taking document without a party that sets G2 to 40.
        post({u"PD"_s, u"2025-11-30"_s, {}, {{u"G2"_s, 40}}});
        post({u"CJ"_s, u"2025-12-31"_s, u"100001"_s, {{u"G1"_s, 2, 15}}, unset, unset, 0});
        // The time of day makes this the row that checks the whole last day is settled, not only
        // its midnight.
        post({u"XS"_s, u"2025-12-31 15:30:00"_s, u"100001"_s, {{u"G1"_s, 1, 20}}, unset, unset, 0});

        // The first reviewed row after the date; the G1 test expects it to stay as the last stock
        // row after the carry-forward.
        post({u"CJ"_s, u"2026-01-05"_s, u"200001"_s, {{u"G1"_s, 10, 14}}, unset, 0});
        // G3's only movement falls after the date, so G3 has nothing to carry and its rows must
        // stay as they were.
        post({u"CJ"_s, u"2026-01-06"_s, u"200001"_s, {{u"G3"_s, 5, 3}}, unset, unset, 0});
        makeDocument({u"XS"_s, u"2026-02-01"_s, u"100001"_s, {{u"G1"_s, 1, 20}}});
        money(u"YF"_s, u"2026-01-10"_s, u"200001"_s, 30, false);

        // One log line well before the date, one at the last second of it and one at the first
        // second after it.
        for (const QString &time : {u"2025-06-01 08:00:00"_s, u"2025-12-31 23:59:59"_s,
                                    u"2026-01-01 00:00:00"_s})
            exec(u"insert into jxc_log (log_time, a_name, log_note) values (?, 'admin', ?)"_s,
                 {time, u"记录 "_s + time});
        // Scratch lines of the operator and of someone else.
        exec(u"insert into jxc_tempspxf (g_sn, ts_sl, a_name) values ('G1', 1, 'admin'), "
             "('G1', 2, '李四')"_s);
    }

    // The state a settlement must carry forward, read before it runs.
    struct GoodsAtDate
    {
        // Stock, average cost and stock value; the defaulted equality compares all three exactly,
        // so the carried row must match to the last digit.
        double stock, average, value;
        bool operator==(const GoodsAtDate &) const = default;
    };
    std::optional<GoodsAtDate> goodsAtDate(const QString &goods)
    {
        // The last ledger row before the following day is the state at the date, a row timed on
        // the last day included; ties on the date fall to the highest id.
        const Db::Rows r = Db::openQuerySelect(
            u"select gl_kc, gl_pjjj, gl_kczje from jxc_goodslist where g_sn=? and gl_kdrq<? "
            "order by gl_kdrq desc, id desc limit 1"_s,
            {goods, u"2026-01-01"_s});
        // Goods without rows up to the date, like G3, give no value, and the settlement must carry
        // nothing for them.
        if (r.isEmpty())
            return std::nullopt;
        return GoodsAtDate{r[0].number(u"gl_kc"_s), r[0].number(u"gl_pjjj"_s),
                           r[0].number(u"gl_kczje"_s)};
    }

    // The stock-ledger rows of a goods as text, in ledger order.
    QStringList stockRows(const QString &goods)
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select gl_kdrq, gl_flag, gl_djh, gl_sl, gl_dj, gl_zje, gl_sqsl, gl_sqje, gl_kc, "
                 "gl_pjjj, gl_kczje, ghs_name, gl_note from jxc_goodslist where g_sn=? "
                 "order by gl_kdrq, id"_s,
                 {goods})) {
            // Each row shows date, flag, number, quantity@price=amount, the stock and value
            // before, the stock, average and value after, then the party and note. QString::arg
            // takes at most nine strings per call, hence the second `arg`.
            out << u"%1 %2 [%3] %4@%5=%6 before %7/%8 after %9 x %10 = %11 %12/%13"_s.arg(
                r.text(u"gl_kdrq"_s), r.text(u"gl_flag"_s), r.text(u"gl_djh"_s), r.text(u"gl_sl"_s),
                r.text(u"gl_dj"_s), r.text(u"gl_zje"_s), r.text(u"gl_sqsl"_s), r.text(u"gl_sqje"_s),
                r.text(u"gl_kc"_s), r.text(u"gl_pjjj"_s), r.text(u"gl_kczje"_s))
                       .arg(r.text(u"ghs_name"_s), r.text(u"gl_note"_s));
        }
        return out;
    }
    // The receivable/payable rows of a party as text, in ledger order.
    QStringList partyRows(const QString &kind, const QString &partner)
    {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select k_rq, gl_djh, k_yfje, k_sfje, k_qcje, k_yhje, k_ljje, k_djtxt, k_note, "
                 "k_flag from jxc_ysyfk where k_type=? and k_ghskh=? order by k_rq, id"_s,
                 {kind, partner})) {
            // The flag needs a second `arg` call for the same reason: one call takes at most nine
            // strings.
            out << u"%1 [%2] due %3 paid %4 opening %5 discount %6 balance %7 %8/%9 flag %10"_s.arg(
                r.text(u"k_rq"_s), r.text(u"gl_djh"_s), r.text(u"k_yfje"_s), r.text(u"k_sfje"_s),
                r.text(u"k_qcje"_s), r.text(u"k_yhje"_s), r.text(u"k_ljje"_s), r.text(u"k_djtxt"_s),
                r.text(u"k_note"_s))
                       .arg(r.text(u"k_flag"_s));
        }
        return out;
    }
    QStringList summaryRows()
    {
        QStringList out;
        // One line per stored summary, in the order `Settlement::summaries` gives: settlement day,
        // year end, kind, document count, quantity and amount.
        for (const Db::Row &r : Settlement::summaries())
            out << QStringList{r.text(u"nj_jsrq"_s), r.text(u"nj_year"_s), r.text(u"nj_xm"_s),
                               r.text(u"nj_ds"_s), r.text(u"nj_sl"_s), r.text(u"nj_je"_s)}
                       .join(u' ');
        return out;
    }
    // A full dump of the account set; equal dumps before and after are how tests prove nothing
    // changed.
    QString dump() { return TestDb::dump(Db::accountSet()); }

    TF_Nzjs &openWindow()
    {
        // The window is made once and reused, so a test that closes and reopens it sees the same
        // object reloaded by `formActivate`.
        if (!m_window)
            m_window = std::make_unique<TF_Nzjs>();
        m_window->formActivate();
        m_window->show();
        return *m_window;
    }
    // The window's settlement at its date with the question answered Yes.
    void settleInWindow(const QString &date)
    {
        TF_Nzjs &w = openWindow();
        w.dateCg->setValueText(date);
        // The Yes is queued before the click because the confirmation is asked during the click.
        m_messages.queue(Dialogs::Answer::Yes);
        w.btn_OK->click();
    }
    QString safetyCopy() const
    {
        // The expected copy lies in the application root and is named after the account set and
        // the fixture clock's time.
        return QDir(AppPaths::root()).filePath(u"总店(数据结算)26_12_12_10_00_00.DAT"_s);
    }

    // Owned by the fixture and released in TearDown; null until a test opens the window.
    std::unique_ptr<TF_Nzjs> m_window;
};

TEST_F(SettlementTest, ProposesTheEndOfLastYearAndListsTheSettlements)
{
    // Three stored summaries from two earlier settlements: counts 4+2+1 make the footer 7,
    // quantities 12.5+3+1 make 16.50, amounts 300+45.5+10 make 355.5.
    exec(u"insert into jxc_nj (nj_jsrq, nj_year, nj_xm, nj_ds, nj_sl, nj_je) values "
         "('2024-01-03', '2023-12-31', '采购进货单', 4, 12.5, 300), "
         "('2025-01-02', '2024-12-31', '采购进货单', 2, 3, 45.5), "
         "('2025-01-02', '2024-12-31', '商品销售单', 1, 1, 10)"_s);
    TF_Nzjs &w = openWindow();
    EXPECT_EQ(w.windowTitle(), u"数据结算"_s);
    EXPECT_EQ(w.dateCg->dateText(), settlementDate);
    EXPECT_EQ(w.ldate->text(), u"将删除： 2025-12-31 及该日期之前的全部数据！"_s);
    EXPECT_EQ(w.btn_OK->text(), u"确定结算"_s);
    EXPECT_EQ(w.btn_Export->text(), u"导出"_s);
    EXPECT_EQ(w.btn_Exit->text(), u"退出"_s);

    // Newest settlement first, then in the order stored.
    ASSERT_EQ(w.grid->rowCount(), 3);
    QStringList shown;
    for (int row : w.grid->shownRows())
        shown << w.grid->text(row, u"nj_year"_s) + u' ' + w.grid->text(row, u"nj_xm"_s);
    EXPECT_EQ(shown, (QStringList{u"2024-12-31 采购进货单"_s, u"2024-12-31 商品销售单"_s,
                                  u"2023-12-31 采购进货单"_s}));
    EXPECT_EQ(w.grid->shownFields(), (QStringList{u"nj_jsrq"_s, u"nj_year"_s, u"nj_xm"_s, u"nj_ds"_s,
                                                  u"nj_sl"_s, u"nj_je"_s}));
    EXPECT_EQ(w.grid->column(u"nj_xm"_s).caption, u"结算项目"_s);
    // The first column's footer counts records; the others sum their column.
    EXPECT_EQ(w.grid->footerText(u"nj_jsrq"_s), u"记录数：3"_s);
    EXPECT_EQ(w.grid->footerText(u"nj_ds"_s), u"7"_s);
    EXPECT_EQ(w.grid->footerText(u"nj_sl"_s), u"16.50"_s);
    EXPECT_DOUBLE_EQ(w.grid->footerSum(u"nj_je"_s), 355.5);

    // The warning follows the date the settlement would delete up to.
    w.dateCg->setValueText(u"2025-12-30"_s);
    EXPECT_EQ(w.ldate->text(), u"将删除： 2025-12-30 及该日期之前的全部数据！"_s);
    // The date is also stepped from the keyboard to check that an edit in the widget, not only
    // `setValueText`, updates the warning.
    w.dateCg->setFocus();
    w.dateCg->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(w.dateCg, Qt::Key_Down);
    EXPECT_EQ(w.ldate->text(), u"将删除： 2025-12-29 及该日期之前的全部数据！"_s);
    // Screenshot of the listed state for the documentation of the window.
    saveScreenshot(w, u"nzjs_list"_s);

    // Closing lets the rows go; the next opening reads them again.
    w.btn_Exit->click();
    EXPECT_FALSE(w.isVisible());
    // After Exit the grid holds no rows until the window is activated again.
    EXPECT_EQ(w.grid->rowCount(), 0);
    // The amounts follow the parameters of the login the window opens under.
    Session::state().paramMoneyDecimals = 3;
    Session::state().paramHideCurrencySign = u"1"_s;
    openWindow();
    EXPECT_EQ(w.grid->rowCount(), 3);
    EXPECT_EQ(w.dateCg->dateText(), settlementDate);
    EXPECT_EQ(w.grid->displayText(w.grid->shownRows().first(), u"nj_je"_s), u"45.500"_s);
    EXPECT_EQ(w.grid->footerText(u"nj_je"_s), u"355.500"_s);
}

TEST_F(SettlementTest, SettlesTheFixtureAsTheBooksRequire)
{
    buildBooks();
    // The state of each goods at the date is read before settling, so the carried rows can be
    // compared with the ledger's own values rather than hand-worked ones.
    std::map<QString, std::optional<GoodsAtDate>> atDate;
    for (const QString &g : {u"G1"_s, u"G2"_s, u"G3"_s, u"G4"_s})
        atDate[g] = goodsAtDate(g);
    const QStringList g3Before = stockRows(u"G3"_s);
    // G1's last row must be the first receipt after the date, so the carry-forward can be checked
    // to leave it last and unchanged.
    const QString g1After = stockRows(u"G1"_s).last();
    ASSERT_TRUE(g1After.startsWith(u"2026-01-05 cj"_s)) << g1After.toStdString();
    QStringList s1After = partyRows(u"ghs"_s, u"200001"_s);
    // Keeps only the supplier's rows after the date by string comparison of the leading date; they
    // must follow the carried row unchanged.
    s1After.removeIf([](const QString &row) { return row < u"2026"_s; });
    ASSERT_EQ(s1After.size(), 2);

    settleInWindow(settlementDate);
    const QString copy = safetyCopy();
    // Three messages in order: the question, the backup's success with its path in native
    // separators, and completion.
    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"数据结算前将备份数据库。\r\n\r\n结算日期【2025-12-31】及之前的所有数据将被删除。"
                           "\r\n\r\n您确定要进行数据结算吗！"_s,
                           u"备份成功！备份文件保存在：\n"_s + QDir::toNativeSeparators(copy),
                           u"结算完成！"_s}));
    EXPECT_TRUE(QFile::exists(copy));
    // The button is enabled again after the run, so another settlement can be started.
    EXPECT_TRUE(m_window->btn_OK->isEnabled());

    // Nine summary rows: reviewed documents up to the date, the sale stored
    // with its time on the last day included, the unreviewed receipt not.
    EXPECT_EQ(summaryRows(), (QStringList{
                                 u"2026-12-12 2025-12-31 采购进货单 2 62 660"_s,
                                 u"2026-12-12 2025-12-31 采购退货单 1 5 50"_s,
                                 u"2026-12-12 2025-12-31 商品销售单 3 8 170"_s,
                                 u"2026-12-12 2025-12-31 顾客退货单 1 1 20"_s,
                                 u"2026-12-12 2025-12-31 库存盘点单 1 40 43"_s,
                                 u"2026-12-12 2025-12-31 部门领用单 1 3 30"_s,
                                 u"2026-12-12 2025-12-31 部门退回单 1 1 10"_s,
                                 u"2026-12-12 2025-12-31 生产入库单 1 4 44"_s,
                                 u"2026-12-12 2025-12-31 生产退库单 1 1 11"_s,
                             }));
    EXPECT_EQ(m_window->grid->rowCount(), 9);
    EXPECT_EQ(m_window->grid->footerText(u"nj_jsrq"_s), u"记录数：9"_s);
    // Footers over the nine rows: 2+1+3+1+1+1+1+1+1 = 12 documents, 125 pieces, and amounts
    // summing to 1038.
    EXPECT_EQ(m_window->grid->footerText(u"nj_ds"_s), u"12"_s);
    EXPECT_EQ(m_window->grid->footerText(u"nj_sl"_s), u"125.00"_s);
    EXPECT_DOUBLE_EQ(m_window->grid->footerSum(u"nj_je"_s), 1038);
    saveScreenshot(*m_window, u"nzjs_settled"_s);

    // Stock: one carried-forward row per goods, dated on the date, holding
    // the stock, average and value after the goods' last row up to it.
    EXPECT_EQ(stockRows(u"G1"_s),
              (QStringList{u"2025-12-31 qc [] 28@11.28=315.84 before 28/315.84 after 28 x 11.28 = 315.84 "
                           "数据结算结转/数据结算结转"_s,
                           g1After}));
    EXPECT_EQ(stockRows(u"G2"_s),
              (QStringList{u"2025-12-31 qc [] 40@10=400 before 40/400 after 40 x 10 = 400 "
                           "数据结算结转/数据结算结转"_s}));
    EXPECT_EQ(stockRows(u"G4"_s),
              (QStringList{u"2025-12-31 qc [] 7@5=35 before 7/35 after 7 x 5 = 35 "
                           "数据结算结转/数据结算结转"_s}));
    // G3 had nothing at the date, so its rows are exactly those read before the run.
    EXPECT_EQ(stockRows(u"G3"_s), g3Before);
    // The carried rows are also checked against the values read from the ledger before the run,
    // not only against the fixed strings.
    for (const QString &g : {u"G1"_s, u"G2"_s, u"G4"_s}) {
        const Db::Rows r = Db::openQuerySelect(
            u"select gl_kc, gl_pjjj, gl_kczje from jxc_goodslist where g_sn=? and gl_kdrq=?"_s,
            {g, settlementDate});
        ASSERT_EQ(r.count(), 1) << g.toStdString();
        EXPECT_EQ((GoodsAtDate{r[0].number(u"gl_kc"_s), r[0].number(u"gl_pjjj"_s),
                               r[0].number(u"gl_kczje"_s)}),
                  *atDate[g])
            << g.toStdString();
    }

    // Receivable/payable: one row per party whose balance at the date is
    // not 0, its balance as the amount due; parties at 0 keep nothing.
    EXPECT_EQ(partyRows(u"ghs"_s, u"200001"_s),
              (QStringList{u"2025-12-31 [] due 500 paid 0 opening 0 discount 0 balance 500 "
                           "数据结算结转/数据结算结转 flag 1"_s}
               + s1After));
    EXPECT_EQ(partyRows(u"kh"_s, u"100001"_s),
              (QStringList{u"2025-12-31 [] due 80 paid 0 opening 0 discount 0 balance 80 "
                           "数据结算结转/数据结算结转 flag 1"_s}));
    // Supplier 100001 and customer 300001 end at 0 on the date, so the settlement stores no
    // carried row for them.
    EXPECT_EQ(partyRows(u"ghs"_s, u"100001"_s), QStringList());
    EXPECT_EQ(partyRows(u"kh"_s, u"300001"_s), QStringList());

    // Documents, money documents and log lines up to the date are gone,
    // reviewed or not; those after it stay.
    EXPECT_EQ(value(u"select group_concat(j_jhrq, ',') from (select j_jhrq from jxc_jhd order by j_jhrq)"_s),
              u"2026-01-05,2026-01-06"_s);
    // No receipt lines may survive without their header.
    EXPECT_EQ(value(u"select count(*) from jxc_jhsp where gl_djh not in (select gl_djh from jxc_jhd)"_s),
              u"0"_s);
    // The unreviewed sale after the date stays with its one line.
    EXPECT_EQ(value(u"select group_concat(ls_xsrq) from jxc_lsxsd"_s), u"2026-02-01"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_lsxssp"_s), u"1"_s);
    for (const QString &table : {u"jxc_thd"_s, u"jxc_thsp"_s, u"jxc_xsthd"_s, u"jxc_xsthsp"_s,
                                 u"jxc_kcpd"_s, u"jxc_kcpdsp"_s, u"jxc_bmlyd"_s, u"jxc_bmlysp"_s,
                                 u"jxc_scrkd"_s, u"jxc_scrksp"_s})
        EXPECT_EQ(value(u"select count(*) from "_s + table), u"0"_s) << table.toStdString();
    // Both FK documents up to the date are deleted, the unreviewed one too; the YF document after
    // the date stays.
    EXPECT_EQ(value(u"select group_concat(k_rq) from jxc_ysyfk_dj"_s), u"2026-01-10"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_log where log_time<'2026-01-01'"_s), u"0"_s);
    // The log line at the first second of the next day survives the deletion of everything before
    // it.
    EXPECT_TRUE(logNotes().contains(u"记录 2026-01-01 00:00:00"_s));
    // The operator's scratch rows served the carry-forward and are cleared;
    // another operator's stay.
    EXPECT_EQ(value(u"select group_concat(a_name) from jxc_tempspxf"_s), u"李四"_s);
    // The database file must still pass its integrity check after the mass deletion.
    EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
}

TEST_F(SettlementTest, RecomputingTheLedgersAfterASettlementGivesTheSameBooks)
{
    buildBooks();
    // Settled directly, without the window, so no dialogs or safety copy are involved.
    Settlement::settle(settlementDate);
    const QStringList goods = {u"G1"_s, u"G2"_s, u"G3"_s, u"G4"_s};
    std::map<QString, GoodsState> before;
    std::map<QString, QStringList> rowsBefore;
    for (const QString &g : goods) {
        before[g] = goodsState(g);
        rowsBefore[g] = stockRows(g);
    }
    const QStringList s1 = partyBalances(u"ghs"_s, u"200001"_s);
    const QStringList c1 = partyBalances(u"kh"_s, u"100001"_s);

    {
        Db::Tx tx;
        for (const QString &g : goods) {
            // Each goods' first row in ledger order, which is the carried opening row for G1, G2
            // and G4 and the original first row for G3.
            const qint64 first = value(u"select id from jxc_goodslist where g_sn=? "
                                       "order by gl_kdrq, id limit 1"_s,
                                       {g})
                                     .toLongLong();
            // Recomputing from the first row rebuilds every running total after it; the settlement
            // is right only if that changes nothing.
            Ledger::recalcStockLedger(first, Ledger::RecalcMode::FromRow);
        }
        // Party balances are recomputed from a date well before any row, so the carried row is the
        // start of each chain.
        Ledger::recalcPartyBalances(u"200001"_s, u"ghs"_s, u"2000-01-01"_s);
        Ledger::recalcPartyBalances(u"100001"_s, u"kh"_s, u"2000-01-01"_s);
        tx.commit();
    }
    for (const QString &g : goods) {
        const GoodsState after = goodsState(g);
        EXPECT_EQ(after.stock, before[g].stock) << g.toStdString();
        EXPECT_EQ(after.average, before[g].average) << g.toStdString();
        EXPECT_EQ(after.value, before[g].value) << g.toStdString();
        // Every later row keeps its running stock and cost; only the stock
        // before the carried row itself is read afresh (there is none).
        QStringList rows = stockRows(g);
        ASSERT_EQ(rows.size(), rowsBefore[g].size()) << g.toStdString();
        for (int i = 0; i < rows.size(); ++i) {
            // Only the part after " after " is compared, because the stock before a first row is
            // read afresh by the recompute.
            const QString kept = rowsBefore[g][i].section(u" after "_s, 1);
            EXPECT_EQ(rows[i].section(u" after "_s, 1), kept) << g.toStdString() << " row " << i;
        }
    }
    // 28 carried plus 10 from the reviewed receipt after the date; the sale after the date was
    // never reviewed.
    EXPECT_EQ(goodsState(u"G1"_s).stock, 38);
    EXPECT_EQ(partyBalances(u"ghs"_s, u"200001"_s), s1);
    EXPECT_EQ(partyBalances(u"kh"_s, u"100001"_s), c1);
    // The carried 500, then 500+140 = 640 after the receipt of 10×14, then 640 unchanged after the
    // second receipt.
    EXPECT_EQ(s1, (QStringList{u"500"_s, u"640"_s, u"640"_s}));
    EXPECT_EQ(partyBalanceField(u"ghs"_s, u"200001"_s), 640);
}

TEST_F(SettlementTest, WithoutDocumentsNineZeroRowsAreStoredAndOpeningRowsCarried)
{
    // A single goods with only an opening row: 20 at 10.
    makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 20);
    addOpeningRow(u"G1"_s, u"2010-01-01"_s, 20, 10);
    Settlement::settle(settlementDate);
    const QStringList rows = summaryRows();
    // A settlement with no documents still stores one row per kind, all zero.
    ASSERT_EQ(rows.size(), 9);
    for (const QString &row : rows)
        EXPECT_TRUE(row.startsWith(u"2026-12-12 2025-12-31 "_s) && row.endsWith(u" 0 0 0"_s))
            << row.toStdString();
    EXPECT_EQ(stockRows(u"G1"_s),
              (QStringList{u"2025-12-31 qc [] 20@10=200 before 20/200 after 20 x 10 = 200 "
                           "数据结算结转/数据结算结转"_s}));
}

// Every statement takes the whole settlement day: a row stored on the date
// with a time of day is settled, a row of the next day is not.
TEST_F(SettlementTest, RowsTimedOnTheDateAreSettledAndTheNextDayIsNot)
{
    // Headers are inserted raw, not through the posting helpers, so only the date, status and
    // amount columns matter here.
    makeGoods(u"G1"_s, u"螺丝"_s);
    struct Header
    {
        // The summary item label the stored row must carry; the following fields name the header
        // table, its date, status and amount columns, and the number prefix used.
        const char *kind;
        QString table, dateColumn, statusColumn, amountColumn, number;
    };
    // The order here is the order summaries are stored in, which the loop below compares index by
    // index.
    const QList<Header> headers = {
        {"采购进货单", u"jxc_jhd"_s, u"j_jhrq"_s, u"j_status"_s, u"j_yfje"_s, u"CJ"_s},
        {"采购退货单", u"jxc_thd"_s, u"th_thrq"_s, u"th_status"_s, u"th_yfje"_s, u"CT"_s},
        {"商品销售单", u"jxc_lsxsd"_s, u"ls_xsrq"_s, u"ls_status"_s, u"ls_yfje"_s, u"XS"_s},
        {"顾客退货单", u"jxc_xsthd"_s, u"th_xsrq"_s, u"th_status"_s, u"th_yfje"_s, u"XT"_s},
        {"库存盘点单", u"jxc_kcpd"_s, u"pd_rq"_s, u"pd_status"_s, u"kc_sl"_s, u"PD"_s},
        {"部门领用单", u"jxc_bmlyd"_s, u"ly_rq"_s, u"ly_status"_s, u"ly_zje"_s, u"LY"_s},
        {"部门退回单", u"jxc_bmlyd"_s, u"ly_rq"_s, u"ly_status"_s, u"ly_zje"_s, u"LT"_s},
        {"生产入库单", u"jxc_scrkd"_s, u"sc_rq"_s, u"sc_status"_s, u"sc_yfje"_s, u"SC"_s},
        {"生产退库单", u"jxc_scrkd"_s, u"sc_rq"_s, u"sc_status"_s, u"sc_yfje"_s, u"ST"_s},
    };
    for (const Header &h : headers) {
        // Returns are stored negative; the summary shows them positive.
        const bool isReturn = QStringList{u"CT"_s, u"XT"_s, u"LT"_s, u"ST"_s}.contains(h.number);
        // Each kind gets one reviewed header at 18:00 on the date, worth 7 (−7 for returns), and
        // one on the next day worth 99 that must be neither summarised nor deleted.
        exec(u"insert into "_s + h.table + u" (gl_djh, "_s + h.dateColumn + u", "_s + h.statusColumn
                 + u", "_s + h.amountColumn + u") values (?, ?, 1, ?), (?, ?, 1, 99)"_s,
             {h.number + u"25123110001"_s, u"2025-12-31 18:00:00"_s, isReturn ? -7 : 7,
              h.number + u"26010110001"_s, u"2026-01-01"_s});
    }
    exec(u"insert into jxc_log (log_time, a_name, log_note) values "
         "('2025-12-31 23:59:59', 'admin', 'on'), ('2026-01-01 00:00:00', 'admin', 'after')"_s);
    exec(u"insert into jxc_ysyfk_dj (gl_djh, k_rq, k_ghskh) values "
         "('FK25123110001', '2025-12-31 09:00:00', '100001'), ('FK26010110001', '2026-01-01', '100001')"_s);
    // Party 100001 gets 12 due on the date and 5 the next day, so its balance runs 12 then 17.
    addPartyRow(u"ghs"_s, u"100001"_s, u"2025-12-31 09:00:00"_s, 12, 0);
    addPartyRow(u"ghs"_s, u"100001"_s, u"2026-01-01"_s, 5, 0);
    // G1 gets 3 at 4 on the date, worth 12, and 1 more the next day.
    postLedgerRow(u"cj"_s, u"2025-12-31 09:00:00"_s, u"G1"_s, 3, 4);
    postLedgerRow(u"cj"_s, u"2026-01-01"_s, u"G1"_s, 1, 4);
    {
        // Balances are recomputed so the running balance of 12 is in place before settling.
        Db::Tx tx;
        Ledger::recalcPartyBalances(u"100001"_s, u"ghs"_s, u"2000-01-01"_s);
        tx.commit();
    }

    Settlement::settle(settlementDate);

    const QStringList rows = summaryRows();
    ASSERT_EQ(rows.size(), headers.size());
    for (int i = 0; i < headers.size(); ++i) {
        const QString row = rows[i];
        // A count of 1 and an amount of 7 in every row show that only the timed row was settled
        // and the return's −7 is reported as 7.
        EXPECT_TRUE(row.contains(QString::fromUtf8(headers[i].kind) + u" 1 "_s)) << row.toStdString();
        EXPECT_TRUE(row.endsWith(u" 7"_s)) << row.toStdString();
    }
    // LY and LT share one table, as do SC and ST, so the prefix filter keeps each kind's check to
    // its own rows.
    for (const Header &h : headers)
        EXPECT_EQ(value(u"select group_concat("_s + h.dateColumn + u") from "_s + h.table
                        + u" where gl_djh like ?"_s,
                        {h.number + u"%"_s}),
                  u"2026-01-01"_s)
            << h.kind;
    EXPECT_EQ(logNotes(), QStringList{u"after"_s});
    EXPECT_EQ(value(u"select group_concat(k_rq) from jxc_ysyfk_dj"_s), u"2026-01-01"_s);
    EXPECT_EQ(partyRows(u"ghs"_s, u"100001"_s),
              (QStringList{u"2025-12-31 [] due 12 paid 0 opening 0 discount 0 balance 12 "
                           "数据结算结转/数据结算结转 flag 1"_s,
                           u"2026-01-01 [] due 5 paid 0 opening 0 discount 0 balance 17 / flag 1"_s}));
    const QStringList stock = stockRows(u"G1"_s);
    ASSERT_EQ(stock.size(), 2);
    // The carried stock row holds the 3 at 4 = 12 received on the date.
    EXPECT_TRUE(stock[0].startsWith(u"2025-12-31 qc [] 3@4=12"_s)) << stock[0].toStdString();
    EXPECT_TRUE(stock[1].startsWith(u"2026-01-01 cj"_s)) << stock[1].toStdString();
}

TEST_F(SettlementTest, ADateOnOrBeforeASettlementIsRefusedBeforeTheQuestion)
{
    // The first settlement of the empty books stores nine zero rows.
    settleInWindow(settlementDate);
    ASSERT_EQ(summaryRows().size(), 9);

    struct Case
    {
        const char *name;
        QString date;
        bool refused;
    };
    // The cases run in order and depend on each other: the third settles a later date, after which
    // the fourth, which lay after the first date, is refused.
    const QList<Case> cases = {
        {"the same date", u"2025-12-31"_s, true},
        {"an earlier date", u"2025-06-30"_s, true},
        {"a later date", u"2026-06-30"_s, false},
        {"now before the later one", u"2026-03-31"_s, true},
    };
    for (const Case &c : cases) {
        m_messages.clear();
        // The count before each case is the baseline, since a later accepted case adds nine rows.
        const int stored = summaryRows().size();
        if (c.refused) {
            TF_Nzjs &w = openWindow();
            w.dateCg->setValueText(c.date);
            w.btn_OK->click();
            // A refused date gives exactly one message and no question, so no Yes is queued for
            // it.
            EXPECT_EQ(m_messages.texts(), QStringList{c.date + u"日期已经结算过了，不能重复结算！"_s})
                << c.name;
            EXPECT_EQ(m_messages.shown().value(0).title, u"系统提示"_s) << c.name;
            EXPECT_EQ(summaryRows().size(), stored) << c.name;
            EXPECT_TRUE(w.btn_OK->isEnabled()) << c.name;
        } else {
            settleInWindow(c.date);
            EXPECT_EQ(m_messages.texts().value(2), u"结算完成！"_s) << c.name;
            EXPECT_EQ(summaryRows().size(), stored + 9) << c.name;
        }
        // After each case the date counts as settled: refused ones lie on or before a stored
        // settlement, the accepted one was just stored.
        EXPECT_EQ(Settlement::isSettled(c.date), true) << c.name;
    }
    // The core routine refuses on its own too (another workstation may have
    // settled while the question was shown).
    const QString before = dump();
    try {
        // Settling the last stored date again through the routine itself, without the window's
        // check, must throw a refusal.
        Settlement::settle(u"2026-06-30"_s);
        ADD_FAILURE() << "settled twice";
    } catch (const Ledger::Refusal &r) {
        EXPECT_EQ(r.text(), u"2026-06-30日期已经结算过了，不能重复结算！"_s);
    }
    // The refusal must leave the database exactly as it was.
    EXPECT_EQ(dump(), before);
}

TEST_F(SettlementTest, NoLeavesTheBooksAlone)
{
    buildBooks();
    const QString before = dump();
    TF_Nzjs &w = openWindow();
    // Answering No to the question must end the run there: one message, no safety copy and no
    // change.
    m_messages.queue(Dialogs::Answer::No);
    w.btn_OK->click();
    EXPECT_EQ(m_messages.texts().size(), 1);
    EXPECT_FALSE(QFile::exists(safetyCopy()));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(w.btn_OK->isEnabled());
}

// A failure at any write of the settlement rolls all of it back.
TEST_F(SettlementTest, AFailureAtAnyWriteLeavesTheBooksUnchanged)
{
    buildBooks();
    const QString before = dump();
    // Each pass fails one later write than the one before; the loop ends at the first pass where
    // no write failed, meaning the settlement needs fewer writes than `failAt`.
    int failAt = 1;
    for (;; ++failAt) {
        int writes = 0;
        // The hook counts every write of this pass and throws a statement error at the chosen one.
        Db::setWriteHook([&writes, failAt](const QString &sql) {
            if (++writes == failAt)
                throw DbError(DbError::Kind::Statement, u"hook"_s, u"disk full"_s, sql);
        });
        bool failed = false;
        try {
            Settlement::settle(settlementDate);
        } catch (const DbError &) {
            failed = true;
        }
        // The hook is removed before checking, so the dump and integrity check are not themselves
        // failed.
        Db::setWriteHook({});
        if (!failed)
            break;
        // Every write that failed must roll the whole settlement back, including writes made
        // before it.
        ASSERT_EQ(dump(), before) << "failure at write " << failAt;
        ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
    }
    // Every write was failed once before the run that went through.
    EXPECT_GT(failAt, 25);
    EXPECT_EQ(summaryRows().size(), 9);
}

TEST_F(SettlementTest, AFailedSettlementInTheWindowIsShownAndCanBeRunAgain)
{
    buildBooks();
    const QString before = dump();
    int writes = 0;
    // Failing at write 12 means the backup has already succeeded, as the second message shows,
    // before the settlement fails.
    Db::setWriteHook([&writes](const QString &sql) {
        if (++writes == 12)
            throw DbError(DbError::Kind::Statement, u"hook"_s, u"disk I/O error"_s, sql, 10, {},
                          DbError::Source::Driver);
    });
    settleInWindow(settlementDate);
    Db::setWriteHook({});
    const QStringList texts = m_messages.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith(u"备份成功！"_s));
    // The third message carries the driver's error text.
    EXPECT_TRUE(texts[2].contains(u"disk i/o error"_s)) << texts[2].toStdString();
    EXPECT_EQ(dump(), before);
    // After the failure the button is usable again, and the next run settles normally.
    EXPECT_TRUE(m_window->btn_OK->isEnabled());

    // The command is there again and settles.
    m_messages.clear();
    settleInWindow(settlementDate);
    EXPECT_EQ(m_messages.texts().value(2), u"结算完成！"_s);
    EXPECT_EQ(summaryRows().size(), 9);
}

TEST_F(SettlementTest, WithoutItsSafetyCopyNothingIsSettled)
{
    buildBooks();
    const QString before = dump();
    // The set's file as the login named it cannot be read.
    Session::state().curDbFileName = u"不在了.db"_s;
    settleInWindow(settlementDate);
    const QStringList texts = m_messages.texts();
    // Only the question and the backup failure are shown, and the failure message carries a reason
    // after its prefix.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith(u"备份失败："_s)) << texts[1].toStdString();
    EXPECT_GT(texts[1].size(), QString(u"备份失败："_s).size());
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(m_window->btn_OK->isEnabled());
    // A failed backup leaves no copy file in the application root.
    EXPECT_TRUE(QDir(AppPaths::root()).entryList({u"*.DAT"_s}).isEmpty());
}

TEST_F(SettlementTest, ExportsTheGridToAnXlsxFile)
{
    Settlement::settle(settlementDate);
    TF_Nzjs &w = openWindow();
    // The chosen name ends in .xls, yet the file written ends in .xlsx, so the export sets the
    // extension itself.
    const QString target = home() + u"/导出/结算.xls"_s;
    QDir().mkpath(home() + u"/导出"_s);
    m_files.queue(target);
    w.btn_Export->click();
    EXPECT_TRUE(m_files.allAnswered());
    const QString written = home() + u"/导出/结算.xlsx"_s;
    ASSERT_TRUE(QFile::exists(written));
    const Sheet::Table sheet = Sheet::readFirstSheet(written);
    // The sheet's column titles are the grid captions, in grid order.
    EXPECT_EQ(sheet.titles(), (QStringList{u"结算日期"_s, u"年份"_s, u"结算项目"_s, u"单据数"_s,
                                           u"数量"_s, u"金额"_s}));
    EXPECT_EQ(sheet.rowCount(), 9);
    EXPECT_EQ(sheet.cell(0, u"结算项目"_s), u"采购进货单"_s);
    EXPECT_EQ(sheet.cell(8, u"结算项目"_s), u"生产退库单"_s);

    // A cancelled dialog writes nothing.
    m_files.queue(QString());
    w.btn_Export->click();
    EXPECT_EQ(QDir(home() + u"/导出"_s).entryList(QDir::Files).size(), 1);
}

} // namespace
