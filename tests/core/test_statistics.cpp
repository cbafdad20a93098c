/*
 * Checks the statistics windows' ledger reads against rows written straight into jxc_goodslist.
 * Movement describes one row, and addRows inserts a list of them in one transaction, then sets
 * each document number from the id the insert returned. The sides table pairs each window title
 * with the partner and department flags it lists. query turns a side into a LedgerRowQuery over
 * 2026-12-01 to 2026-12-12 unless given other bounds. The tests compare ids in result order, so
 * they pin both which rows a query keeps and the order it returns them in.
 */
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledgerfixture.h"
#include "reports/statistics.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Movement
{
    // Stored as gl_flag in lower case, such as "cj"; its upper-case form prefixes the default
    // number.
    const char *flag;
    const char *party; // supplier, customer or department code, by the flag
    const char *date;
    // Written to g_sn, g_name and g_jm alike, so a keyword on any goods column sees the same text.
    const char *goods = "G1";
    // Stored as gl_sl; the price is fixed at 2, so gl_zje is qty × 2, e.g. -1 gives -2.
    double qty = 1;
    // Stored as gl_note; remark goes to t_ph.
    const char *note = "";
    const char *remark = "";
    const char *number = nullptr; // nullptr: the flag in capitals + the id
};

// The movement sides of the statistics windows.
struct Side
{
    // The title that side() looks a side up by.
    const char *window;
    QStringList partnerFlags;
    // Flags listed for a d-prefixed party such as d100002; with no party, both lists count.
    QStringList departmentFlags;
    // Only 发货对帐单 sets this, and it is copied into the query unchanged.
    bool withClassName = false;
};

const QList<Side> &sides()
{
    static const QList<Side> list = {
        {"入库统计表", {u"cj"_s}, {u"sc"_s}},
        {"退货统计表", {u"ct"_s}, {u"st"_s}},
        {"出库统计表", {u"xs"_s}, {u"ly"_s}},
        {"退库统计表", {u"xt"_s}, {u"lt"_s}},
        {"收货对帐单", {u"cj"_s, u"ct"_s}, {u"sc"_s, u"st"_s}},
        {"发货对帐单", {u"xs"_s, u"xt"_s}, {u"ly"_s, u"lt"_s}, true},
    };
    return list;
}

const Side &side(const char *window)
{
    for (const Side &s : sides())
        if (qstrcmp(s.window, window) == 0)
            return s;
    // An unknown title fails the test rather than yielding a missing side.
    throw std::logic_error("no such side");
}

class StatisticsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A-01 with a plain hyphen and A－01 with a full-width one are both needed by the keyword
        // cases.
        makeGoods(u"G1"_s, u"螺丝"_s);
        makeGoods(u"A-01"_s, u"垫片"_s);
        makeGoods(u"A－01"_s, u"垫圈"_s);
        makeGoods(u"BX1"_s, u"螺母"_s);
        // The supplier and the customer share the code 100002 that the rows use as their party.
        makeSupplier(u"100002"_s, u"东方五金"_s);
        makeCustomer(u"100002"_s, u"学校"_s);
    }

    // Rows in the order given: ids 1, 2, ...
    static void addRows(const QList<Movement> &rows)
    {
        Db::Tx tx;
        for (const Movement &r : rows) {
            // gl_djh starts as 'x' because the number depends on the id, which is only known after
            // the insert; the price is fixed at 2 and ghs_name is left empty.
            const qint64 id = Db::insertRow(
                u"insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,ghs_sn,"
                "ghs_name,gl_sl,gl_dj,gl_zje,gl_note,t_ph) values (?,'x',?,?,?,?,?,'',?,2,?,?,?)"_s,
                {QString::fromUtf8(r.flag), QString::fromUtf8(r.date), QString::fromUtf8(r.goods),
                 QString::fromUtf8(r.goods), QString::fromUtf8(r.goods), QString::fromUtf8(r.party),
                 r.qty, r.qty * 2, QString::fromUtf8(r.note), QString::fromUtf8(r.remark)});
            // E.g. flag "cj" inserted as id 1 gets CJ1; an explicit number is kept as given.
            const QString number = r.number ? QString::fromUtf8(r.number)
                                            : QString::fromUtf8(r.flag).toUpper() + QString::number(id);
            Db::execSql(u"update jxc_goodslist set gl_djh=? where id=?"_s, {number, id});
        }
        tx.commit();
    }

    // Defaults to 2026-12-01 through 2026-12-12 with no party; an empty party means every party of
    // the side's flags.
    static Reports::LedgerRowQuery query(const Side &s, const QString &party = {},
                                         const QString &from = u"2026-12-01"_s,
                                         const QString &to = u"2026-12-12"_s)
    {
        Reports::LedgerRowQuery q;
        q.partnerFlags = s.partnerFlags;
        q.departmentFlags = s.departmentFlags;
        q.withClassName = s.withClassName;
        // Goods columns only; the keyword test swaps in other lists per case.
        q.keywordColumns = {u"g_sn"_s, u"g_name"_s, u"g_jm"_s};
        q.party = party;
        q.from = from;
        q.to = to;
        return q;
    }

    static QList<qint64> ids(const Db::Rows &rows)
    {
        QList<qint64> list;
        for (int i = 0; i < rows.count(); ++i)
            list << rows[i].integer(u"id"_s);
        return list;
    }
};

TEST_F(StatisticsTest, EachWindowListsItsKindsForNoPartyAPartnerOrADepartmentNewestFirst)
{
    addRows({
        {"cj", "100002", "2026-12-01"},          // 1
        {"cj", "100001", "2026-12-02"},          // 2
        {"sc", "100002", "2026-12-03"},          // 3
        {"ct", "100002", "2026-12-04", "G1", -1},// 4
        {"st", "100002", "2026-12-05", "G1", -1},// 5
        {"xs", "100002", "2026-12-06"},          // 6
        {"xs", "100001", "2026-12-07"},          // 7
        {"ly", "100002", "2026-12-08"},          // 8
        {"xt", "100002", "2026-12-09", "G1", -1},// 9
        {"lt", "100002", "2026-12-10", "G1", -1},// 10
        {"cj", "100002", "2026-11-30"},          // 11: before the range
        {"qc", "100002", "2026-12-05", "G1", 1, "", "", ""}, // 12: no number
        {"xs", "100002", "2026-12-12 18:30:00"}, // 13: the last day, with a time
        {"pd", "100002", "2026-12-11"},          // 14: no side lists stock taking
        {"cj", "100002", "2026-12-13"},          // 15: after the range
    });
    // all has no party, partner uses code 100002 and department uses d100002.
    const struct
    {
        const char *window;
        QList<qint64> all, partner, department;
    } cases[] = {
        {"入库统计表", {3, 2, 1}, {1}, {3}},
        {"退货统计表", {5, 4}, {4}, {5}},
        {"出库统计表", {13, 8, 7, 6}, {13, 6}, {8}},
        {"退库统计表", {10, 9}, {9}, {10}},
        {"收货对帐单", {5, 4, 3, 2, 1}, {4, 1}, {5, 3}},
        {"发货对帐单", {13, 10, 9, 8, 7, 6}, {13, 9, 6}, {10, 8}},
    };
    // Trace for 入库统计表: flags cj and sc in range give rows 1, 2 and 3, newest first 3, 2, 1; party
    // 100002 keeps cj row 1 but not row 2 of 100001; d100002 keeps sc row 3.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        const Side &s = side(c.window);
        EXPECT_EQ(ids(Reports::ledgerRows(query(s))), c.all);
        EXPECT_EQ(ids(Reports::ledgerRows(query(s, u"100002"_s))), c.partner);
        EXPECT_EQ(ids(Reports::ledgerRows(query(s, u"d100002"_s))), c.department);
    }
}

TEST_F(StatisticsTest, ASaleWithATimeOnTheLastDayIsInsideTheRange)
{
    // The first sale's time lies past midnight of the last day yet counts; the next day's row does
    // not.
    addRows({{"xs", "100002", "2024-03-31 18:30:00"}, {"xs", "100002", "2024-04-01"}});
    const Db::Rows rows =
        Reports::ledgerRows(query(side("出库统计表"), {}, u"2024-03-01"_s, u"2024-03-31"_s));
    EXPECT_EQ(ids(rows), QList<qint64>{1});
}

TEST_F(StatisticsTest, KeywordsMatchTheTypedOrTheStoredFormLiterally)
{
    // All six rows share one date, so the expected lists run by id descending.
    addRows({
        {"cj", "100002", "2026-12-01", "A-01"},                 // 1
        {"cj", "100002", "2026-12-01", "A－01"},                // 2
        {"cj", "100002", "2026-12-01", "BX1"},                  // 3
        {"cj", "100002", "2026-12-01", "G1", 1, "加急订单"},    // 4: document note
        {"ct", "100002", "2026-12-01", "G1", -1, "加急订单"},   // 5
        {"cj", "100002", "2026-12-01", "G1", 1, "", "第50%批"}, // 6: line remark
    });
    const QStringList goodsColumns{u"g_sn"_s, u"g_name"_s, u"g_jm"_s};
    const QStringList withNotes = goodsColumns + QStringList{u"gl_note"_s, u"t_ph"_s};
    // The padded plain-hyphen keyword is expected to find both hyphen forms, while B_1 misses BX1
    // and 50% finds only its literal text, so _ and % are no wildcards; blanks alone act as no
    // keyword.
    const struct
    {
        const char *name;
        const char *window;
        QStringList columns;
        QString keyword;
        QList<qint64> expected;
    } cases[] = {
        {"typed and escaped forms", "收货对帐单", goodsColumns, u" A-01 "_s, {2, 1}},
        {"underscore is no wildcard", "收货对帐单", goodsColumns, u"B_1"_s, {}},
        {"document note where listed", "入库统计表", withNotes, u"加急"_s, {4}},
        {"document note not searched", "退货统计表", goodsColumns, u"加急"_s, {}},
        {"percent is no wildcard", "入库统计表", withNotes, u"50%"_s, {6}},
        {"empty matches every row", "收货对帐单", goodsColumns, u"  "_s, {6, 5, 4, 3, 2, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The keyword columns are overwritten after query(), so the side's defaults do not apply.
        Reports::LedgerRowQuery q = query(side(c.window));
        q.keywordColumns = c.columns;
        q.keyword = c.keyword;
        EXPECT_EQ(ids(Reports::ledgerRows(q)), c.expected);
    }
}

TEST_F(StatisticsTest, TheClassJoinAddsTheClassNameAndFiltersByOneClassOnly)
{
    {
        Db::Tx tx;
        // One class 五金 with code 100001; BX1 moves into it and G1 keeps its class.
        Db::execSql(u"insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) "
                    "values ('五金',2,3,'100001','WJ',3)"_s);
        Db::execSql(u"update jxc_goods set gc_sn='100001' where g_sn='BX1'"_s);
        tx.commit();
    }
    // Row 3's goods has no jxc_goods row; the expected ids show it dropped once the class is
    // joined.
    addRows({{"xs", "100002", "2026-12-01", "G1"}, {"xs", "100002", "2026-12-02", "BX1"},
             {"xs", "100002", "2026-12-03", "gone"}});
    Reports::LedgerRowQuery q = query(side("发货对帐单"));
    Db::Rows rows = Reports::ledgerRows(q);
    ASSERT_EQ(ids(rows), (QList<qint64>{2, 1}));
    EXPECT_EQ(rows[0].text(u"gc_name"_s), u"五金"_s);
    EXPECT_EQ(rows[1].text(u"gc_name"_s), u"默认类别"_s);

    q.classCode = u"1000"_s; // the parent's own code: its sub-class is not included
    // Only G1's row remains: BX1's class 100001 starts with 1000 but is not matched.
    EXPECT_EQ(ids(Reports::ledgerRows(q)), QList<qint64>{1});
}

TEST_F(StatisticsTest, AMonthReadsTheKindIndexAndOnePartyItsPartyIndex)
{
    // Builds the SQL with its parameters and runs SQLite's explain query plan on it, joining the
    // detail texts with " | " for a substring check.
    const auto plan = [](const Reports::LedgerRowQuery &q) {
        Db::Params params;
        const QString sql = Reports::ledgerRowsSql(q, params);
        QStringList details;
        const Db::Rows rows = Db::openQuerySelect(u"explain query plan "_s + sql, params);
        for (int i = 0; i < rows.count(); ++i)
            details << rows[i].text(u"detail"_s);
        return details.join(u" | "_s);
    };
    for (const Side &s : sides()) {
        SCOPED_TRACE(s.window);
        const Reports::LedgerRowQuery month = query(s);
        // Without a party, the plan must use the flag and date index; the plan is read a second
        // time only to print it on failure.
        EXPECT_TRUE(plan(month).contains(u"ix_jxc_goodslist_gl_flag_gl_kdrq"_s)) << plan(month).toStdString();
        for (const QString &party : {u"100002"_s, u"d100002"_s}) {
            const Reports::LedgerRowQuery one = query(s, party);
            // A partner and a department both go through the party code and date index.
            EXPECT_TRUE(plan(one).contains(u"ix_jxc_goodslist_ghs_sn_gl_kdrq"_s)) << plan(one).toStdString();
        }
    }
}

TEST_F(StatisticsTest, PartiesAreTheActivePartnersThenTheDepartments)
{
    // 100009 is disabled below; 100003 and 100000 are added after the fixture's suppliers, so id
    // order differs from code order.
    makeSupplier(u"100009"_s, u"停用厂"_s);
    makeSupplier(u"100003"_s, u"新厂"_s);
    makeSupplier(u"100000"_s, u"后加厂"_s);
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_ghsxx set ghs_forbid=1 where ghs_sn='100009'"_s);
        tx.commit();
    }
    const auto listed = [](const Db::Rows &rows) {
        QStringList list;
        for (int i = 0; i < rows.count(); ++i)
            list << (rows[i].integer(u"department"_s) ? u"d"_s : QString()) + rows[i].text(u"code"_s);
        return list;
    };
    using Reports::PartyOrder;
    using Reports::PartySide;
    const QStringList departments{u"d100001"_s, u"d100002"_s, u"d100003"_s, u"d100004"_s,
                                  u"d100005"_s};
    // true appends the five departments after the active suppliers by code; 100009 is left out as
    // disabled.
    EXPECT_EQ(listed(Reports::partyRows(PartySide::Suppliers, true, PartyOrder::ByCode)),
              QStringList({u"100000"_s, u"100001"_s, u"100002"_s, u"100003"_s}) + departments);
    // false lists suppliers only, by id: 100000 comes last because it was added last.
    EXPECT_EQ(listed(Reports::partyRows(PartySide::Suppliers, false, PartyOrder::ById)),
              (QStringList{u"100001"_s, u"100002"_s, u"100003"_s, u"100000"_s}));
    EXPECT_EQ(listed(Reports::partyRows(PartySide::Customers, false, PartyOrder::ByCode)),
              (QStringList{u"100001"_s, u"100002"_s}));
}

} // namespace
