/*
 * Covers saving goods through GoodsRecords. checkSave returns a refusal or a question in a fixed
 * order, and addGoods and modifyGoods run the check again and throw Ledger::Refusal. An add writes
 * the goods row and its opening 'qc' ledger row, and copies the current operator's staged units,
 * barcodes and pending ingredient lines onto the new code. A modify can carry a code change into
 * every table that keeps the code and rename the picture, rewrite the opening row while no
 * document has moved the stock, and put a new average cost into the latest ledger row. The failure
 * tests make each write throw in turn and compare full dumps, which shows every add and modify is
 * all-or-nothing.
 */
#include "apppaths.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "ledger/commands.h"
#include "ledger/stockledger.h"
#include "services/goodsrecords.h"
#include "services/numbering.h"
#include "services/session.h"

#include <QDir>
#include <QFile>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;
using GoodsRecords::EditorKind;
using GoodsRecords::GoodsEntry;

namespace {

// A fresh account set (class 默认类别 "1000", key 2; supplier 100001
// 普通供货商) with operator A, two money decimals, and goods G1 (barcode
// 6901) with an extra barcode 6902 and a unit barcode 6903.
class GoodsSaveTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::state() = Session::State{};
        // The staged and pending rows each test inserts belong to operator A unless they name
        // another operator.
        Session::state().curOperatorName = u"A"_s;
        Session::state().paramMoneyDecimals = 2;
        run({u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_kc, g_sptm, dw_name) "
             u"values ('G1', '螺丝', 'LS', '1000', 2, 0, 0, '6901', '个')"_s,
             u"insert into jxc_goodstm (g_sn, g_sptm) values ('G1', '6902')"_s,
             u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs) values ('G1', '盒', '6903', 10)"_s});
    }

    void TearDown() override
    {
        // The hook is cleared here as well, so a test that stops early cannot leave a failing hook
        // behind.
        Db::setWriteHook({});
        Session::state() = Session::State{};
        AccountSetTest::TearDown();
    }

    static void run(const QStringList &statements, const Db::Params &params = {})
    {
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql, params);
        tx.commit();
    }

    static QString value(const QString &sql, const Db::Params &params = {})
    {
        return Db::getSqlValue(sql, params);
    }

    // Returns the first column of every row, in query order.
    static QStringList column(const QString &sql, const Db::Params &params = {})
    {
        QStringList out;
        const Db::Rows rows = Db::openQuerySelect(sql, params);
        for (int i = 0; i < rows.count(); ++i)
            out << rows.at(i).value(0).toString();
        return out;
    }

    // A minimal entry that passes every check: default class 1000 with key "2" and base unit 个.
    static GoodsEntry entry(const QString &sn, const QString &name)
    {
        GoodsEntry e;
        e.sn = sn;
        e.name = name;
        e.className = u"默认类别"_s;
        e.classSN = u"1000"_s;
        e.classKey = u"2"_s;
        e.unit = u"个"_s;
        return e;
    }

    static void asOperator(const QString &name)
    {
        Session::state().curOperatorName = name;
    }
};

TEST_F(GoodsSaveTest, ChecksRefuseInTheirOrderAndAskAboutADuplicateName)
{
    struct Case
    {
        const char *name;
        EditorKind kind;
        GoodsEntry entry;
        QString refusal;
    };
    // Starts from a valid entry and changes one or two fields; when two fields are wrong, the
    // refusal shows which check runs first.
    const auto with = [](std::function<void(GoodsEntry &)> change) {
        GoodsEntry e = entry(u"N1"_s, u"新品"_s);
        change(e);
        return e;
    };
    // An add checks class, code, name, unit item, colour item and then whether the code is taken,
    // and the code is trimmed before the lookup (" G1 " is taken). A quick add skips the unit and
    // colour checks. A modify checks the code before the class and refuses a code held by another
    // goods with its own text.
    const Case cases[] = {
        {"add: no class before no code", EditorKind::Add,
         with([](GoodsEntry &e) { e.className = u" "_s; e.sn.clear(); }), u"类别名称必须填写！"_s},
        {"add: no code", EditorKind::Add, with([](GoodsEntry &e) { e.sn = u"  "_s; e.name.clear(); }),
         u"商品编号必须填写！"_s},
        {"add: no name", EditorKind::Add, with([](GoodsEntry &e) { e.name = u" "_s; e.unit = u"增加新单位..."_s; }),
         u"商品名称必须填写！"_s},
        {"add: unit item", EditorKind::Add,
         with([](GoodsEntry &e) { e.unit = u"增加新单位..."_s; e.colour = u"增加新颜色..."_s; }),
         u"商品单位错误，请重新填写！"_s},
        {"add: colour item", EditorKind::Add,
         with([](GoodsEntry &e) { e.colour = u"增加新颜色..."_s; e.sn = u"G1"_s; }), u"商品颜色错误，请重新填写！"_s},
        {"add: code taken", EditorKind::Add, with([](GoodsEntry &e) { e.sn = u" G1 "_s; }),
         u"商品编号已经存在，请重新输入！"_s},
        {"add: empty unit passes", EditorKind::Add, with([](GoodsEntry &e) { e.unit.clear(); }), {}},
        {"quick: no unit or colour test", EditorKind::QuickAdd,
         with([](GoodsEntry &e) { e.unit = u"增加新单位..."_s; e.colour = u"增加新颜色..."_s; }), {}},
        {"quick: code taken", EditorKind::QuickAdd, with([](GoodsEntry &e) { e.sn = u"G1"_s; }),
         u"商品编号已经存在，请重新输入！"_s},
        {"modify: no code before no class", EditorKind::Modify,
         with([](GoodsEntry &e) { e.className.clear(); e.sn.clear(); }), u"商品编号必须填写！"_s},
        {"modify: no class", EditorKind::Modify, with([](GoodsEntry &e) { e.className.clear(); e.name.clear(); }),
         u"类别名称必须填写！"_s},
        {"modify: another goods holds the code", EditorKind::Modify, with([](GoodsEntry &e) { e.sn = u"G1"_s; }),
         u"商品编号已存在！"_s},
    };
    const QString before = TestDb::dump(Db::accountSet());
    for (const Case &c : cases) {
        // The alert is on, and 999 matches no goods id, so for Modify G1 counts as another goods.
        const GoodsRecords::SaveCheck check = GoodsRecords::checkSave(c.kind, c.entry, true, 999);
        EXPECT_EQ(check.refusal, c.refusal) << c.name;
        EXPECT_TRUE(check.question.isEmpty()) << c.name;
        if (!c.refusal.isEmpty()) {
            // A refused entry also throws from the matching write path, since the save runs the
            // check itself.
            EXPECT_THROW(c.kind == EditorKind::Modify ? GoodsRecords::modifyGoods(999, c.entry)
                                                      : void(GoodsRecords::addGoods(c.kind, c.entry)),
                         Ledger::Refusal)
                << c.name;
        }
    }
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);

    // Its own code passes the modify check; the name question asks about
    // other goods only, and only with the alert on.
    const qint64 g1 = value(u"select id from jxc_goods where g_sn='G1'"_s).toLongLong();
    GoodsEntry same = entry(u"G1"_s, u"螺丝"_s);
    EXPECT_EQ(GoodsRecords::checkSave(EditorKind::Modify, same, true, g1).refusal, QString());
    EXPECT_EQ(GoodsRecords::checkSave(EditorKind::Modify, same, true, g1).question, QString());
    same.sn = u"N9"_s;
    EXPECT_EQ(GoodsRecords::checkSave(EditorKind::Modify, same, true, 999).question, u"商品名称已经存在，确认修改吗？"_s);
    GoodsEntry twin = entry(u"N2"_s, u"螺丝"_s);
    EXPECT_EQ(GoodsRecords::checkSave(EditorKind::Add, twin, true).question, u"商品名称已经存在，确认输入吗？"_s);
    EXPECT_EQ(GoodsRecords::checkSave(EditorKind::Add, twin, false).question, QString());
    EXPECT_EQ(GoodsRecords::checkSave(EditorKind::QuickAdd, twin, true).question, QString());

    // An empty unit is stored empty.
    GoodsEntry noUnit = entry(u"N3"_s, u"无单位"_s);
    noUnit.unit.clear();
    GoodsRecords::addGoods(EditorKind::Add, noUnit);
    EXPECT_EQ(value(u"select dw_name from jxc_goods where g_sn='N3'"_s), QString());
}

TEST_F(GoodsSaveTest, AddWritesTheGoodsRowAndItsOpeningRow)
{
    // 预设进价 0 with an average: the average is every cost.
    GoodsEntry e = entry(u" N1 "_s, u" 可口可乐 "_s);
    e.avgCost = 3;
    const qint64 id = GoodsRecords::addGoods(EditorKind::Add, e);
    EXPECT_EQ(value(u"select g_sn||'|'||g_name||'|'||g_jm||'|'||g_jj||'|'||g_scjj||'|'||g_cbj||'|'||g_pjjj||'|'||"
                    u"ghs_sn||'|'||g_dzll||'|'||g_jy from jxc_goods where id=?"_s,
                    {id}),
              u"N1|可口可乐|KKKL|3.0|3.0|3.0|3.0|100001|1.0|0"_s);

    // Stock 4 at 2.5 with average 2.6.
    e = entry(u"N2"_s, u"雪碧"_s);
    e.stock = 4;
    e.purchasePrice = 2.5;
    e.avgCost = 2.6;
    e.costTotal = 10.4;
    GoodsRecords::addGoods(EditorKind::Add, e);
    EXPECT_EQ(value(u"select gl_flag||'|'||gl_djh||'|'||gl_kdrq||'|'||gl_note||'|'||gl_sl||'|'||gl_sysl||'|'||"
                    u"gl_kc||'|'||gl_dj||'|'||gl_zje||'|'||gl_pjjj||'|'||gl_kczje||'|'||ghs_sn||'|'||ghs_name||'|'||"
                    u"a_name||'|'||dw_name from jxc_goodslist where g_sn='N2'"_s),
              u"qc||2010-01-01|期初数|4.0|4.0|4.0|2.5|10.0|2.6|10.4|100001|普通供货商|A|个"_s);

    // Stock 0 still writes its row.
    GoodsRecords::addGoods(EditorKind::Add, entry(u"N3"_s, u"芬达"_s));
    EXPECT_EQ(value(u"select gl_kdrq||'|'||gl_sl||'|'||gl_kczje from jxc_goodslist where g_sn='N3'"_s),
              u"2010-01-01|0.0|0.0"_s);

    // Every supplier forbidden: the row has an empty supplier.
    run({u"update jxc_ghsxx set ghs_forbid=1"_s});
    GoodsRecords::addGoods(EditorKind::Add, entry(u"N4"_s, u"可乐"_s));
    EXPECT_EQ(value(u"select count(*)||'|'||max(ghs_sn)||'|'||max(ghs_name) from jxc_goodslist where g_sn='N4'"_s),
              u"1||"_s);

    // The quick-add: no level prices nor barcode, the whole initials, the
    // average as entered.
    e = entry(u"Q1"_s, u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三"_s);
    e.barcode = u"123"_s;
    e.levelPrices = {1, 2, 3, 4, 5};
    e.avgCost = 0;
    e.purchasePrice = 7;
    GoodsRecords::addGoods(EditorKind::QuickAdd, e);
    EXPECT_EQ(value(u"select coalesce(g_sptm, 'null')||'|'||coalesce(g_sj1, 'null')||'|'||length(g_jm)||'|'||"
                    u"g_pjjj||'|'||g_jj from jxc_goods where g_sn='Q1'"_s),
              u"null|null|33|0.0|7.0"_s);
    EXPECT_EQ(value(u"select gl_kdrq from jxc_goodslist where g_sn='Q1'"_s), u"2010-01-01"_s);
    e.sn = u"Q2"_s;
    GoodsRecords::addGoods(EditorKind::Add, e);
    EXPECT_EQ(value(u"select length(g_jm)||'|'||g_pjjj from jxc_goods where g_sn='Q2'"_s), u"32|7.0"_s);
}

TEST_F(GoodsSaveTest, AutomaticCodesFollowTheSavedGoods)
{
    // The next automatic code comes from class key "2" and the codes already saved: 20000001 for
    // the first and 20000002 once that goods exists.
    const QString first = Numbering::getNewGoodsSN(u"2"_s);
    EXPECT_EQ(first, u"20000001"_s);
    GoodsRecords::addGoods(EditorKind::Add, entry(first, u"新品"_s));
    EXPECT_EQ(Numbering::getNewGoodsSN(u"2"_s), u"20000002"_s);
}

TEST_F(GoodsSaveTest, StagedUnitsAndBarcodesAreCopiedWithoutDuplicates)
{
    // Another operator's staged unit carries 7001.
    run({u"insert into jxc_goodsdwtmp (g_sn, a_name, dw_name, g_sptm, g_zhxs) values ('-1', 'B', '箱', '7001', 5)"_s,
         u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs) values ('G1', '包', '7002', 3)"_s});
    struct Staged
    {
        const char *name;
        bool unit;
        QString unitName;
        QString barcode;
        bool kept;
    };
    // A staged extra barcode is dropped when it equals the new goods' own barcode (8000 after
    // trimming) or any barcode already held: a goods, an extra, a unit, anyone's staged unit, or
    // the current operator's staged unit (8002 is staged as a unit below). A staged unit is
    // dropped when it is the base unit or its barcode is already held, and kept when its barcode
    // is new or empty.
    const Staged staged[] = {
        {"extra: own barcode", false, {}, u"8000"_s, false},
        {"extra: a goods' barcode", false, {}, u"6901"_s, false},
        {"extra: an extra barcode", false, {}, u"6902"_s, false},
        {"extra: a unit barcode", false, {}, u"6903"_s, false},
        {"extra: anyone's staged unit", false, {}, u"7001"_s, false},
        {"extra: the operator's staged unit", false, {}, u"8002"_s, false},
        {"extra: new", false, {}, u"8001"_s, true},
        {"unit: base unit without barcode", true, u"个"_s, {}, false},
        {"unit: own barcode", true, u"板"_s, u"8000"_s, false},
        {"unit: a goods' barcode", true, u"件"_s, u"6901"_s, false},
        {"unit: an extra barcode", true, u"条"_s, u"6902"_s, false},
        {"unit: another goods' unit barcode", true, u"袋"_s, u"7002"_s, false},
        {"unit: new with barcode", true, u"箱"_s, u"8002"_s, true},
        {"unit: new without barcode", true, u"盒"_s, {}, true},
    };
    for (const Staged &s : staged) {
        if (s.unit)
            run({u"insert into jxc_goodsdwtmp (g_sn, a_name, dw_name, g_sptm, g_zhxs, g_jj, g_sj5) "
                 u"values ('-1', 'A', ?, ?, 6, 1.5, 9)"_s},
                {s.unitName, s.barcode});
        else
            run({u"insert into jxc_goodstmp (g_sn, a_name, g_sptm) values ('-1', 'A', ?)"_s}, {s.barcode});
    }
    GoodsEntry e = entry(u"N1"_s, u"新品"_s);
    e.barcode = u" 8000 "_s;
    GoodsRecords::addGoods(EditorKind::Add, e);
    QStringList expected;
    // Extras come first and then units, each in id order, matching the order of the kept staged
    // rows.
    QStringList got = column(u"select g_sptm from jxc_goodstm where g_sn='N1' order by id"_s)
                      + column(u"select dw_name from jxc_goodsdw where g_sn='N1' order by id"_s);
    for (const Staged &s : staged)
        if (s.kept)
            expected << (s.unit ? s.unitName : s.barcode);
    EXPECT_EQ(got, expected);
    // A copied unit keeps its factor and prices.
    EXPECT_EQ(value(u"select g_zhxs||'|'||g_jj||'|'||g_sj5 from jxc_goodsdw where g_sn='N1' and dw_name='箱'"_s),
              u"6.0|1.5|9.0"_s);
    // The quick-add copies none of them.
    GoodsRecords::addGoods(EditorKind::QuickAdd, entry(u"N2"_s, u"快"_s));
    EXPECT_EQ(value(u"select count(*) from jxc_goodsdw where g_sn='N2'"_s), u"0"_s);
}

TEST_F(GoodsSaveTest, PendingIngredientLinesBelongToTheirOperator)
{
    // K is a kit whose lines belong to operator C. Operators A and B each have one pending "-1"
    // line.
    run({u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_tssp) values "
         u"('X', '甲', 'J', '1000', 2, 0, 0), ('Y', '乙', 'Y', '1000', 2, 0, 0), ('K', '套', 'T', '1000', 2, 0, 1)"_s,
         u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, pl_note, a_name) values "
         u"('K', 'X', 2, 'x', 'C'), ('K', 'Y', 3, 'y', 'C'), ('-1', 'X', 9, '', 'A'), ('-1', 'Y', 1, '', 'B')"_s});
    // B's fresh start leaves A's lines.
    asOperator(u"B"_s);
    // clearPending removes only the current operator's pending lines.
    GoodsRecords::clearPending();
    EXPECT_EQ(column(u"select a_name||pl_gsn from jxc_plxx where g_sn='-1' order by id"_s), QStringList{u"AX"_s});

    // Copying K onto A's pending X adds Y only, with K's quantity and note.
    asOperator(u"A"_s);
    // X is already pending for A, so only Y is copied, with K's quantity 3 and note, and owned by
    // A; the count of lines copied is returned.
    EXPECT_EQ(GoodsRecords::copyKitLines(u"K"_s, u"-1"_s), 1);
    EXPECT_EQ(column(u"select pl_gsn||pl_sl||pl_note||a_name from jxc_plxx where g_sn='-1' order by id"_s),
              (QStringList{u"X9.0A"_s, u"Y3.0yA"_s}));

    // A failure at the opening row leaves no goods and the lines pending.
    GoodsEntry kit = entry(u"N1"_s, u"新套"_s);
    kit.kit = true;
    // Failing at the opening-row write, after the goods row would be written, shows the whole add
    // is undone.
    Db::setWriteHook([](const QString &sql) {
        if (sql.contains(u"jxc_goodslist"_s))
            throw std::runtime_error("disk full");
    });
    EXPECT_ANY_THROW(GoodsRecords::addGoods(EditorKind::Add, kit));
    Db::setWriteHook({});
    EXPECT_EQ(value(u"select count(*) from jxc_goods where g_sn='N1'"_s), u"0"_s);
    // A's two pending lines remain under "-1" and were not moved to N1.
    EXPECT_EQ(value(u"select count(*) from jxc_plxx where g_sn='-1' and a_name='A'"_s), u"2"_s);

    // A kit takes its lines to its code.
    GoodsRecords::addGoods(EditorKind::Add, kit);
    EXPECT_EQ(column(u"select pl_gsn from jxc_plxx where g_sn='N1' order by id"_s), (QStringList{u"X"_s, u"Y"_s}));
    // A goods saved without the kit box ticked drops the pending lines.
    GoodsRecords::copyKitLines(u"K"_s, u"-1"_s);
    GoodsRecords::addGoods(EditorKind::Add, entry(u"N2"_s, u"散件"_s));
    // Without kit set, the save deletes the operator's pending lines and writes none for the new
    // goods.
    EXPECT_EQ(value(u"select count(*) from jxc_plxx where g_sn in ('-1', 'N2') and a_name='A'"_s), u"0"_s);
    // The copy onto a saved kit looks at every line of that kit.
    EXPECT_EQ(GoodsRecords::copyKitLines(u"K"_s, u"N1"_s), 0);
}

TEST_F(GoodsSaveTest, AFailedAddLeavesTheBooksAsTheyWere)
{
    // A staged unit, a staged barcode, a pending line, a kit and stock 2 make the add perform
    // every kind of write it has.
    run({u"insert into jxc_goodsdwtmp (g_sn, a_name, dw_name, g_sptm, g_zhxs) values ('-1', 'A', '箱', '', 5)"_s,
         u"insert into jxc_goodstmp (g_sn, a_name, g_sptm) values ('-1', 'A', '8001')"_s,
         u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values ('-1', 'G1', 1, 'A')"_s});
    GoodsEntry e = entry(u"N1"_s, u"新品"_s);
    e.kit = true;
    e.stock = 2;
    const QString before = TestDb::dump(Db::accountSet());
    // Attempt n throws at the n-th write. The loop ends at the first attempt that runs to
    // completion, so every write position is tried once and each failure must leave the dump
    // unchanged.
    for (int failAt = 1;; ++failAt) {
        int writes = 0;
        // The counter is captured by reference and is fresh for each attempt.
        Db::setWriteHook([&writes, failAt](const QString &) {
            if (++writes == failAt)
                throw std::runtime_error("disk full");
        });
        bool failed = false;
        try {
            GoodsRecords::addGoods(EditorKind::Add, e);
        } catch (const std::exception &) {
            failed = true;
        }
        Db::setWriteHook({});
        if (!failed)
            break;
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before) << "write " << failAt;
    }
    // The attempt that runs to completion copies the staged barcode exactly once.
    EXPECT_EQ(value(u"select count(*) from jxc_goodstm where g_sn='N1'"_s), u"1"_s);
}

// A goods A001 used everywhere a code is kept.
class CodeChangeTest : public GoodsSaveTest
{
protected:
    void SetUp() override
    {
        GoodsSaveTest::SetUp();
        // A001 is a kit with stock, an opening row and a later purchase row.
        run({u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_kc, g_pjjj, g_jj, dw_name, g_tssp) "
             u"values ('A001', '甲', 'J', '1000', 2, 0, 5, 5, 4, '个', 1)"_s,
             u"insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_sl, gl_kc, gl_pjjj, gl_kczje) values "
             u"('qc', '', '2010-01-01', 'A001', 2, 2, 5, 10), ('cj', 'CJ1', '2019-01-01', 'A001', 3, 5, 5, 25)"_s});
        // One document row per document table, so a code change has to reach each of them.
        for (const QString &table : {u"jxc_jhsp"_s, u"jxc_thsp"_s, u"jxc_lsxssp"_s, u"jxc_xsthsp"_s, u"jxc_scrksp"_s,
                                    u"jxc_bmlysp"_s, u"jxc_kcpdsp"_s})
            run({u"insert into "_s + table + u" (gl_djh, g_sn) values ('D1', 'A001')"_s});
        // A001 also appears as a kit and as an ingredient, in customer prices, units, extras,
        // jxc_tm and jxc_tempspxf.
        run({u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values ('A001', 'G1', 1, 'A'), "
             u"('G1', 'A001', 1, 'A')"_s,
             u"insert into jxc_khbj (g_sn, kh_sn) values ('A001', '100001')"_s,
             u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs) values ('A001', '箱', '', 10)"_s,
             u"insert into jxc_goodstm (g_sn, g_sptm) values ('A001', '9001')"_s,
             u"insert into jxc_tm (g_sn, tm_sl) values ('A001', 1)"_s,
             u"insert into jxc_tempspxf (g_sn, a_name) values ('A001', 'A')"_s});
        m_id = value(u"select id from jxc_goods where g_sn='A001'"_s).toLongLong();
    }

    // An entry matching A001's stored fields, so changing sn alone changes only the code.
    GoodsEntry current() const
    {
        GoodsEntry e = entry(u"A001"_s, u"甲"_s);
        e.stock = 5;
        e.avgCost = 5;
        e.purchasePrice = 4;
        e.kit = true;
        return e;
    }

    // "table.column:count" of rows carrying the code, where any do.
    static QStringList holders(const QString &sn)
    {
        QStringList out;
        const QStringList columns = {u"jxc_goods.g_sn"_s,   u"jxc_goodslist.g_sn"_s, u"jxc_jhsp.g_sn"_s,
                                     u"jxc_thsp.g_sn"_s,    u"jxc_lsxssp.g_sn"_s,    u"jxc_xsthsp.g_sn"_s,
                                     u"jxc_plxx.g_sn"_s,    u"jxc_plxx.pl_gsn"_s,    u"jxc_scrksp.g_sn"_s,
                                     u"jxc_bmlysp.g_sn"_s,  u"jxc_kcpdsp.g_sn"_s,    u"jxc_khbj.g_sn"_s,
                                     u"jxc_goodsdw.g_sn"_s, u"jxc_goodstm.g_sn"_s,   u"jxc_tm.g_sn"_s,
                                     u"jxc_tempspxf.g_sn"_s};
        for (const QString &c : columns) {
            const QStringList parts = c.split(u'.');
            // The table and column are spliced into the SQL; only a non-zero count is listed, as
            // "table.column:count".
            const QString n = value(u"select count(*) from "_s + parts[0] + u" where "_s + parts[1] + u"=?"_s, {sn});
            if (n != u"0"_s)
                out << c + u':' + n;
        }
        return out;
    }

    qint64 m_id = 0;
};

TEST_F(CodeChangeTest, ANewCodeReachesEveryTableAndThePicture)
{
    QDir().mkpath(AppPaths::path(u"picture"_s));
    QFile picture(AppPaths::path(u"picture/A001.jpg"_s));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("jpeg");
    picture.close();
    const QStringList before = holders(u"A001"_s);
    // All 16 columns hold the code before the change.
    ASSERT_EQ(before.size(), 16);

    // Another goods holding the code is refused; its own code passes.
    GoodsEntry e = current();
    e.sn = u"G1"_s;
    // The alert is off, so only the refusal is checked; another goods' code is refused and A001's
    // own passes.
    EXPECT_EQ(GoodsRecords::checkSave(EditorKind::Modify, e, false, m_id).refusal, u"商品编号已存在！"_s);
    EXPECT_EQ(GoodsRecords::checkSave(EditorKind::Modify, current(), false, m_id).refusal, QString());

    // The new code is trimmed before use. Afterwards nothing carries A001, and every column that
    // held it now holds A002 with the same count.
    e.sn = u" A002 "_s;
    GoodsRecords::modifyGoods(m_id, e);
    EXPECT_EQ(holders(u"A001"_s), QStringList());
    QStringList moved = before;
    moved.replaceInStrings(u"A001"_s, u"A002"_s);
    EXPECT_EQ(holders(u"A002"_s), moved);
    // The picture is renamed to the new code.
    EXPECT_TRUE(QFile::exists(AppPaths::path(u"picture/A002.jpg"_s)));
    EXPECT_FALSE(QFile::exists(AppPaths::path(u"picture/A001.jpg"_s)));
}

TEST_F(CodeChangeTest, AFailedModifyLeavesTheBooksAsTheyWere)
{
    GoodsEntry e = current();
    e.sn = u"A002"_s;
    // The average and kit flag change too, so the modify writes more than the code move.
    e.avgCost = 6;
    e.kit = false;
    const QString before = TestDb::dump(Db::accountSet());
    // At the customer prices' move first, then at every write.
    Db::setWriteHook([](const QString &sql) {
        if (sql.contains(u"jxc_khbj"_s))
            throw std::runtime_error("disk full");
    });
    EXPECT_ANY_THROW(GoodsRecords::modifyGoods(m_id, e));
    Db::setWriteHook({});
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    for (int failAt = 1;; ++failAt) {
        int writes = 0;
        Db::setWriteHook([&writes, failAt](const QString &) {
            if (++writes == failAt)
                throw std::runtime_error("disk full");
        });
        bool failed = false;
        try {
            GoodsRecords::modifyGoods(m_id, e);
        } catch (const std::exception &) {
            failed = true;
        }
        Db::setWriteHook({});
        if (!failed)
            break;
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before) << "write " << failAt;
    }
    // After the loop the modify succeeds, so the code has changed.
    EXPECT_EQ(value(u"select g_sn from jxc_goods where id=?"_s, {m_id}), u"A002"_s);
}

TEST_F(GoodsSaveTest, ModifyRewritesTheOpeningRowOnlyWhileTheStockIsOpen)
{
    // M1 has a purchase after its opening row, M2 and M4 have only an opening row, and M3 has
    // none.
    run({u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_kc, g_pjjj, g_jj, g_scjj) values "
         u"('M1', '动过', '', '1000', 2, 0, 4, 2, 2, 9), ('M2', '没动', '', '1000', 2, 0, 4, 2, 2, 9), "
         u"('M3', '无期初', '', '1000', 2, 0, 0, 0, 0, 9), ('M4', '换号', '', '1000', 2, 0, 4, 2, 2, 9)"_s,
         u"insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_sl, gl_sysl, gl_kc, gl_dj, gl_zje, gl_pjjj, "
         u"gl_kczje) values ('qc', '', '2010-01-01', 'M1', 4, 4, 4, 2, 8, 2, 8), "
         u"('cj', 'CJ1', '2019-01-01', 'M1', 1, 1, 5, 2, 2, 2, 10), "
         u"('qc', '', '2010-01-01', 'M2', 4, 4, 4, 2, 8, 2, 8), ('qc', '', '2010-01-01', 'M4', 4, 4, 4, 2, 8, 2, 8)"_s});
    const auto idOf = [](const QString &sn) {
        return value(u"select id from jxc_goods where g_sn=?"_s, {sn}).toLongLong();
    };
    const auto qcRow = [](const QString &sn) {
        return value(u"select gl_sl||'|'||gl_sysl||'|'||gl_kc||'|'||gl_dj||'|'||gl_zje||'|'||gl_pjjj||'|'||gl_kczje "
                     u"from jxc_goodslist where g_sn=? and gl_flag='qc'"_s,
                     {sn});
    };
    // A later document row makes the opening stock fixed; only an opening row keeps it editable.
    EXPECT_FALSE(GoodsRecords::openingStockEditable(u"M1"_s));
    EXPECT_TRUE(GoodsRecords::openingStockEditable(u"M2"_s));

    struct Case
    {
        const char *name;
        QString sn;
        QString newSN;
        double avg;
        QString goods; // g_kc|g_jj|g_scjj|g_pjjj
        QString opening;
    };
    // M1 keeps stock 4 and its opening row but takes the new prices. The others get stock 6 and an
    // opening row of 6 × 2.5 = 15.0 at average 2.6, so 6 × 2.6 = 15.6. The second M2 case gives
    // average 0, so the price 2.5 is used and the value is 15.0. M3 gets a new row, and M4's row
    // moves to M5.
    const Case cases[] = {
        {"a document movement keeps the stock", u"M1"_s, u"M1"_s, 2.6, u"4.0|2.5|2.5|2.6"_s,
         u"4.0|4.0|4.0|2.0|8.0|2.0|8.0"_s},
        {"no movement: rewritten", u"M2"_s, u"M2"_s, 2.6, u"6.0|2.5|2.5|2.6"_s, u"6.0|6.0|6.0|2.5|15.0|2.6|15.6"_s},
        {"no average: the price", u"M2"_s, u"M2"_s, 0, u"6.0|2.5|2.5|2.5"_s, u"6.0|6.0|6.0|2.5|15.0|2.5|15.0"_s},
        {"no opening row: written", u"M3"_s, u"M3"_s, 2.6, u"6.0|2.5|2.5|2.6"_s, u"6.0|6.0|6.0|2.5|15.0|2.6|15.6"_s},
        {"new code and stock", u"M4"_s, u"M5"_s, 2.6, u"6.0|2.5|2.5|2.6"_s, u"6.0|6.0|6.0|2.5|15.0|2.6|15.6"_s},
    };
    for (const Case &c : cases) {
        const qint64 id = idOf(c.sn);
        GoodsEntry e = entry(c.newSN, value(u"select g_name from jxc_goods where id=?"_s, {id}));
        e.stock = 6;
        e.purchasePrice = 2.5;
        e.avgCost = c.avg;
        GoodsRecords::modifyGoods(id, e);
        EXPECT_EQ(value(u"select g_kc||'|'||g_jj||'|'||g_scjj||'|'||g_pjjj from jxc_goods where id=?"_s, {id}),
                  c.goods)
            << c.name;
        EXPECT_EQ(qcRow(c.newSN), c.opening) << c.name;
        // Each case leaves exactly one opening row, so rewriting never adds a second one.
        EXPECT_EQ(value(u"select count(*) from jxc_goodslist where g_sn=? and gl_flag='qc'"_s, {c.newSN}), u"1"_s)
            << c.name;
    }
}

TEST_F(GoodsSaveTest, ANewAverageGoesIntoTheLatestLedgerRowOnly)
{
    // CJ2 and CK1 share the latest date; CK1 has the higher id, so it is the latest row.
    run({u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_kc, g_pjjj, g_jj) values "
         u"('M1', '均价', '', '1000', 2, 0, 4, 5, 5)"_s,
         u"insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_kc, gl_pjjj, gl_kczje) values "
         u"('cj', 'CJ2', '2019-02-01', 'M1', 4, 5, 20), ('cj', 'CJ1', '2019-01-01', 'M1', 3, 5, 15), "
         u"('ck', 'CK1', '2019-02-01', 'M1', 4, 5, 20), ('cj', 'CJ0', '2019-01-15', 'M1', 2, 5, 10)"_s});
    const qint64 id = value(u"select id from jxc_goods where g_sn='M1'"_s).toLongLong();
    GoodsEntry e = entry(u"M1"_s, u"均价"_s);
    e.stock = 4;
    e.purchasePrice = 5;
    e.avgCost = 6;
    GoodsRecords::modifyGoods(id, e);
    // Only CK1 changes: average 6 and value 4 × 6 = 24.
    EXPECT_EQ(column(u"select gl_djh||':'||gl_pjjj||':'||gl_kczje from jxc_goodslist order by id"_s),
              (QStringList{u"CJ2:5.0:20.0"_s, u"CJ1:5.0:15.0"_s, u"CK1:6.0:24.0"_s, u"CJ0:5.0:10.0"_s}));
    // The same average again changes no row.
    run({u"update jxc_goodslist set gl_pjjj=7 where gl_djh='CK1'"_s});
    GoodsRecords::modifyGoods(id, e);
    EXPECT_EQ(value(u"select gl_pjjj from jxc_goodslist where gl_djh='CK1'"_s), u"7"_s);
}

// The average written by a modify is not a ledger input: a recomputation
// that walks the row takes the average from the rows before it again. Only
// a goods' first row, when it is its "qc" row, keeps what was written.
TEST_F(GoodsSaveTest, ARecomputationKeepsTheNewAverageOnlyOnAFirstOpeningRow)
{
    run({u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_kc, g_pjjj, g_jj) values "
         u"('M1', '有进货', '', '1000', 2, 0, 6, 5, 5), ('M2', '只有期初', '', '1000', 2, 0, 4, 5, 5)"_s,
         u"insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_sl, gl_dj, gl_zje, gl_kc, gl_pjjj, gl_kczje) "
         u"values ('qc', '', '2010-01-01', 'M1', 4, 5, 20, 4, 5, 20), "
         u"('cj', 'CJ1', '2019-01-01', 'M1', 2, 5, 10, 6, 5, 30), "
         u"('qc', '', '2010-01-01', 'M2', 4, 5, 20, 4, 5, 20)"_s});
    // Stock and price are unchanged and only the average moves to 6.
    for (const QString &sn : {u"M1"_s, u"M2"_s}) {
        GoodsEntry e = entry(sn, value(u"select g_name from jxc_goods where g_sn=?"_s, {sn}));
        e.stock = value(u"select g_kc from jxc_goods where g_sn=?"_s, {sn}).toDouble();
        e.purchasePrice = 5;
        e.avgCost = 6;
        GoodsRecords::modifyGoods(value(u"select id from jxc_goods where g_sn=?"_s, {sn}).toLongLong(), e);
    }
    const auto latest = [](const QString &sn) {
        return value(u"select gl_pjjj||'|'||gl_kczje from jxc_goodslist where g_sn=? order by gl_kdrq desc, id desc "
                     u"limit 1"_s,
                     {sn});
    };
    // Before the recomputation both latest rows carry 6: 6 × 6 = 36 for M1 and 4 × 6 = 24 for M2.
    EXPECT_EQ(latest(u"M1"_s), u"6.0|36.0"_s);
    EXPECT_EQ(latest(u"M2"_s), u"6.0|24.0"_s);
    for (const QString &sn : {u"M1"_s, u"M2"_s}) {
        Db::Tx tx;
        // The recomputation walks each goods from its first ledger row, inside a committed
        // transaction.
        Ledger::recalcStockLedger(
            value(u"select id from jxc_goodslist where g_sn=? order by id limit 1"_s, {sn}).toLongLong(),
            Ledger::RecalcMode::FromRow);
        tx.commit();
    }
    // M1's purchase row takes the average from the rows before it again (5, so 6 × 5 = 30). M2's
    // only row is its first opening row and keeps 6.
    EXPECT_EQ(latest(u"M1"_s), u"5.0|30.0"_s);
    EXPECT_EQ(latest(u"M2"_s), u"6.0|24.0"_s);
}

} // namespace
