/*
 * Tests the print data that Ledger::getPrintDetail and Ledger::getPrintVariables build from
 * documents in the test account set. The fixture fills the session's company fields and print
 * parameters, and its helpers make goods, documents and customers with a starting balance. The
 * line tests check several things for each kind: which columns come back, which rows are dropped,
 * how rows are ordered, how entry mode filters by operator, and that each request writes one
 * print-log row inside the caller's transaction. The variable tests check which keys each word
 * yields, where their values come from, the customer balance before and after a document, the
 * empty texts used for missing rows, and that reading variables leaves the database unchanged.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/balances.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledger/printdata.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Takes the list by value, so the caller's copy keeps its order. It is used wherever the row order
// is not what is being tested, and to match QMap keys, which come back sorted.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Keeps the order of the rows, so a comparison with an expected list also checks how
// getPrintDetail ordered its lines.
QStringList column(const Db::Rows &rows, const QString &name)
{
    QStringList values;
    for (const Db::Row &row : rows)
        values << row.text(name);
    return values;
}

class PrintDataTest : public LedgerTest
{
protected:
    // The company fields come back in every variable map the tests read. A print order of "0"
    // gives entry order, as the ordering test shows, so each test starts from that order.
    void SetUp() override
    {
        LedgerTest::SetUp();
        Session::State &s = Session::state();
        s.companyName = u"华联五金商行"_s;
        s.companyTele = u"0571-8888 1234"_s;
        s.companyAddress = u"杭州市#1号"_s;
        s.paramPrintLineOrder = u"0"_s;
        s.paramAllowZeroStockIssue = u"1"_s;
    }

    // Each statement runs in its own committed Db::Tx, so direct edits to fixture rows are seen by
    // the reads that follow.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    // Reads the header table of the kind's Ledger::kind entry. If several headers share a number,
    // the one with the highest id is taken.
    qint64 headerId(const QString &kind, const QString &number)
    {
        return value(u"select id from "_s + Ledger::kind(kind).header
                         + u" where gl_djh=? order by id desc limit 1"_s,
                     {number})
            .toLongLong();
    }

    // Answers every question that checkReview raises with all of its answers, so a review that
    // only asks for confirmation goes through; a refusal fails the assertion.
    void review(const QString &kind, const QString &number)
    {
        const qint64 id = headerId(kind, number);
        const Ledger::Outcome outcome =
            Ledger::review(kind, id, {{}, Ledger::Answers::allOf(Ledger::checkReview(kind, id))});
        ASSERT_TRUE(outcome.done());
    }

    // A customer whose receivable balance is `balance` before any document.
    void makeCustomerWithBalance(const QString &code, const QString &name, double balance)
    {
        makeCustomer(code, name);
        // The party row is dated 2026-01-01, before every document in these tests, and
        // recalcPartyBalances runs from that date in a committed transaction, so getPartyBalance
        // and the print variables see the starting balance.
        addPartyRow(u"kh"_s, code, u"2026-01-01"_s, 0, 0, balance);
        Db::Tx tx;
        Ledger::recalcPartyBalances(code, u"kh"_s, u"2026-01-01"_s);
        tx.commit();
    }

    // Four goods whose entry, code, pinyin and code-point orders all differ.
    // Entered as G3 香蕉, G1 苹果, G2 阿胶, G4 橙子.
    QList<Line> fruitLines()
    {
        makeGoods(u"G1"_s, u"苹果"_s);
        makeGoods(u"G2"_s, u"阿胶"_s);
        makeGoods(u"G3"_s, u"香蕉"_s);
        makeGoods(u"G4"_s, u"橙子"_s);
        // Each line is goods, quantity, price; quantities 1 to 4 and prices 5 to 8 follow the
        // entry order.
        return {{u"G3"_s, 1, 5}, {u"G1"_s, 2, 6}, {u"G2"_s, 3, 7}, {u"G4"_s, 4, 8}};
    }
};

// ---- Lines ----------------------------------------------------------------

TEST_F(PrintDataTest, LinesCarryTheLineTableAndTheGoodsColumnsOfTheirKind)
{
    // The unit 盒 is what the PD case later expects in dw_name.
    makeGoods(u"A1"_s, u"螺丝"_s, u"盒"_s, 2, 100);
    exec(u"update jxc_goods set gg_name='M4', color_name='银', g_sccs='永固', hj_name='A-3', "
         "g_bz='镀锌' where g_sn='A1'"_s);

    // The expected columns are exactly the lines table's own columns followed by extra, in that
    // order, so a change of column order also fails.
    struct Case
    {
        QString kind;
        QStringList extra; // the columns after the line table's own
    };
    // These six goods columns are shared by XT, CJ, CT, SC and ST. XS adds sj after color_name, LY
    // and LT drop g_sccs and add gc_name, and PD has its own set with dw_name and cysl.
    const QStringList goods{u"g_name"_s, u"gg_name"_s, u"color_name"_s, u"g_sccs"_s,
                            u"hj_name"_s, u"g_bz"_s};
    const QList<Case> cases{
        {u"XS"_s, {u"g_name"_s, u"gg_name"_s, u"color_name"_s, u"sj"_s, u"g_sccs"_s,
                   u"hj_name"_s, u"g_bz"_s}},
        {u"XT"_s, goods},
        {u"CJ"_s, goods},
        {u"CT"_s, goods},
        {u"SC"_s, goods},
        {u"ST"_s, goods},
        {u"LY"_s, {u"g_name"_s, u"gg_name"_s, u"color_name"_s, u"hj_name"_s, u"g_bz"_s,
                   u"gc_name"_s}},
        {u"LT"_s, {u"g_name"_s, u"gg_name"_s, u"color_name"_s, u"hj_name"_s, u"g_bz"_s,
                   u"gc_name"_s}},
        {u"PD"_s, {u"g_name"_s, u"dw_name"_s, u"gg_name"_s, u"color_name"_s, u"hj_name"_s,
                   u"cysl"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // Quantity 3 at price 2.5; the discount feeds the XS sj value and the book quantity feeds
        // the PD difference.
        Line line{u"A1"_s, 3, 2.5};
        line.discount = 0.8;
        line.bookQty = 100;
        // Only XS gets a gift mark, and getPrintDetail appends it to g_name.
        line.gift = c.kind == u"XS" ? u"(赠品)"_s : QString();
        const QString number = makeDocument({c.kind, u"2026-12-10"_s, {}, {line}});

        const Db::Rows rows = Ledger::getPrintDetail(number, c.kind);
        EXPECT_EQ(rows.columns(),
                  TestDb::columnNames(Db::accountSet(), Ledger::kind(c.kind).lines) + c.extra);
        ASSERT_EQ(rows.count(), 1);
        const Db::Row row = rows[0];
        EXPECT_EQ(row.text(u"gl_djh"_s), number);
        EXPECT_EQ(row.text(u"g_name"_s), c.kind == u"XS" ? u"螺丝(赠品)"_s : u"螺丝"_s);
        EXPECT_EQ(row.text(u"gg_name"_s), u"M4"_s);
        EXPECT_EQ(row.text(u"hj_name"_s), u"A-3"_s);
        if (c.kind == u"XS") {
            EXPECT_EQ(row.text(u"sj"_s), u"2"_s); // 2.5 × 0.8
        }
        if (c.kind == u"LY" || c.kind == u"LT") {
            // Goods made by makeGoods without a class print the class name 默认类别.
            EXPECT_EQ(row.text(u"gc_name"_s), u"默认类别"_s);
        }
        if (c.kind == u"PD") {
            EXPECT_EQ(row.text(u"dw_name"_s), u"盒"_s);
            EXPECT_EQ(row.text(u"cysl"_s), u"-97"_s); // counted 3, book 100
        }
    }
}

// With t_zp null on every XS line, the name prints without a suffix instead of coming back null.
TEST_F(PrintDataTest, GiftMarkMissingKeepsTheGoodsName)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    const QString number = makeDocument({u"XS"_s, u"2026-12-10"_s, {}, {{u"A1"_s, 1, 3}}});
    exec(u"update jxc_lsxssp set t_zp=null"_s);
    EXPECT_EQ(column(Ledger::getPrintDetail(number, u"XS"_s), u"g_name"_s),
              QStringList{u"螺丝"_s});
}

TEST_F(PrintDataTest, LinesWithoutAGoodsCodeOrGoodsRecordDoNotPrint)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    const QString number =
        makeDocument({u"CJ"_s, u"2026-12-10"_s, {}, {{u"A1"_s, 1, 3}, {u"A1"_s, 2, 3}}});
    const QList<qint64> ids = lineIds(u"CJ"_s, number);
    // Only the second line loses its goods code, so only the first line's quantity 1 is printed.
    exec(u"update jxc_jhsp set g_sn='' where id=?"_s, {ids[1]});
    EXPECT_EQ(column(Ledger::getPrintDetail(number, u"CJ"_s), u"jh_sl"_s), QStringList{u"1"_s});
}

// A2's class code 9999 has no class row. Its line still prints, in entry order, with an empty
// gc_name rather than being dropped.
TEST_F(PrintDataTest, RequisitionLinesPrintWhenTheGoodsClassIsGone)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    makeGoods(u"A2"_s, u"螺母"_s);
    exec(u"update jxc_goods set gc_sn='9999' where g_sn='A2'"_s);
    for (const QString &kind : {u"LY"_s, u"LT"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const QString number =
            makeDocument({kind, u"2026-12-10"_s, {}, {{u"A1"_s, 1, 3}, {u"A2"_s, 2, 3}}});
        const Db::Rows rows = Ledger::getPrintDetail(number, kind);
        EXPECT_EQ(column(rows, u"g_name"_s), (QStringList{u"螺丝"_s, u"螺母"_s}));
        EXPECT_EQ(column(rows, u"gc_name"_s), (QStringList{u"默认类别"_s, u""_s}));
    }
}

TEST_F(PrintDataTest, LineOrderFollowsThePrintOrderParameterForSalesAndReceiptsOnly)
{
    const QList<Line> lines = fruitLines();
    const QStringList entry{u"G3"_s, u"G1"_s, u"G2"_s, u"G4"_s};
    const QStringList byCode{u"G1"_s, u"G2"_s, u"G3"_s, u"G4"_s};
    // 阿胶 a, 橙子 cheng, 苹果 ping, 香蕉 xiang (code points would give
    // 橙 苹 阿 香).
    const QStringList byPinyin{u"G2"_s, u"G4"_s, u"G1"_s, u"G3"_s};
    // PD ignores the parameter and lists the last entered line first.
    const QStringList newestFirst{u"G4"_s, u"G2"_s, u"G1"_s, u"G3"_s};

    struct Case
    {
        QString kind;
        QString order;
        QStringList goods;
    };
    QList<Case> cases;
    for (const QString &kind : {u"XS"_s, u"CJ"_s}) {
        // For XS and CJ, "1" sorts by goods code, "2" sorts by pinyin and an unknown value such as
        // "9" falls back to entry order.
        cases << Case{kind, u"0"_s, entry} << Case{kind, u"1"_s, byCode}
              << Case{kind, u"2"_s, byPinyin} << Case{kind, u"9"_s, entry};
    }
    // Every other kind keeps entry order whatever the parameter says.
    for (const QString &kind : {u"XT"_s, u"CT"_s, u"SC"_s, u"ST"_s, u"LY"_s, u"LT"_s}) {
        for (const QString &order : {u"0"_s, u"1"_s, u"2"_s})
            cases << Case{kind, order, entry};
    }
    for (const QString &order : {u"0"_s, u"1"_s, u"2"_s})
        cases << Case{u"PD"_s, order, newestFirst};

    QHash<QString, QString> numbers;
    for (const QString &kind : {u"XS"_s, u"CJ"_s, u"XT"_s, u"CT"_s, u"SC"_s, u"ST"_s, u"LY"_s,
                               u"LT"_s, u"PD"_s}) {
        QList<Line> docLines = lines;
        if (kind == u"XS")
            docLines[2].gift = u"(赠品)"_s; // sorts by the goods' own name
        numbers[kind] = makeDocument({kind, u"2026-12-10"_s, {}, docLines});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE((c.kind + u" order "_s + c.order).toStdString());
        Session::state().paramPrintLineOrder = c.order;
        const Db::Rows rows = Ledger::getPrintDetail(numbers[c.kind], c.kind);
        EXPECT_EQ(column(rows, u"g_sn"_s), c.goods);
        // print_sort_name must not be among the returned columns; columnIndex gives -1 for an
        // absent column.
        EXPECT_EQ(rows.columnIndex(u"print_sort_name"_s), -1);
    }
}

TEST_F(PrintDataTest, EntryModePrintsOnlyTheOperatorsLines)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    makeGoods(u"A2"_s, u"螺母"_s);
    for (const QString &kind : {u"CJ"_s, u"XS"_s, u"LY"_s, u"SC"_s, u"PD"_s}) {
        SCOPED_TRACE(kind.toStdString());
        // Two operators entering lines under the same unsaved number.
        const QString number = kind + u"26121010001"_s;
        // addLines writes lines under a number that has no saved header, tagged with the operator
        // name given.
        addLines(kind, number, {{u"A1"_s, 1, 3}}, u"admin"_s);
        addLines(kind, number, {{u"A2"_s, 2, 3}}, u"张三"_s);

        // Entry mode returns only the lines of the current operator, here admin.
        EXPECT_EQ(column(Ledger::getPrintDetail(number, kind, Ledger::PrintMode::Entry),
                         u"g_sn"_s),
                  QStringList{u"A1"_s});
        // Stored mode returns the lines of both operators; they are sorted because their order is
        // not what this test checks.
        EXPECT_EQ(sorted(column(Ledger::getPrintDetail(number, kind, Ledger::PrintMode::Stored),
                                u"g_sn"_s)),
                  (QStringList{u"A1"_s, u"A2"_s}));
        Session::state().curOperatorName = u"张三"_s;
        EXPECT_EQ(column(Ledger::getPrintDetail(number, kind, Ledger::PrintMode::Entry),
                         u"g_sn"_s),
                  QStringList{u"A2"_s});
        // Restores admin so the next kind starts with the same operator.
        Session::state().curOperatorName = u"admin"_s;
    }
}

// Each kind maps to its own log note. Stored and Entry requests log alike, so each document adds
// two equal notes.
TEST_F(PrintDataTest, EveryRequestWritesOnePrintLogRow)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    const QList<std::pair<QString, QString>> cases{
        {u"CJ"_s, u"打印采购进货单"_s}, {u"CT"_s, u"打印采购退货单"_s},
        {u"XS"_s, u"打印商品销售单"_s}, {u"XT"_s, u"打印顾客退货单"_s},
        {u"PD"_s, u"打印库存盘点单"_s}, {u"SC"_s, u"打印生产入库单"_s},
        {u"ST"_s, u"打印生产退回单"_s}, {u"LY"_s, u"打印部门领用单"_s},
        {u"LT"_s, u"打印部门退回单"_s},
    };
    QStringList expected;
    for (const auto &[kind, note] : cases) {
        const QString number = makeDocument({kind, u"2026-12-10"_s, {}, {{u"A1"_s, 1, 3}}});
        Ledger::getPrintDetail(number, kind);                           // print
        Ledger::getPrintDetail(number, kind, Ledger::PrintMode::Entry); // preview
        expected << note << note;
    }
    // A number with no lines is a request too.
    Ledger::getPrintDetail(u"CJ26121099999"_s, u"CJ"_s);
    expected << u"打印采购进货单"_s;
    EXPECT_EQ(logNotes(), expected);
    // Every log row carries the operator admin and the same log time, so the count equals the
    // number of requests.
    EXPECT_EQ(value(u"select count(*) from jxc_log where a_name='admin' "
                    "and log_time='2026-12-12 10:00:00'"_s),
              QString::number(expected.size()));
}

// An unknown kind returns rows with no columns at all and writes no log row.
TEST_F(PrintDataTest, AnOtherKindGivesNoLinesAndNoLog)
{
    const Db::Rows rows = Ledger::getPrintDetail(u"YS26121010001"_s, u"YS"_s);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(rows.columns().isEmpty());
    EXPECT_TRUE(logNotes().isEmpty());
}

TEST_F(PrintDataTest, ThePrintLogFollowsTheCallersTransaction)
{
    {
        // The outer Tx leaves scope without commit, so the log row written inside it is rolled
        // back.
        Db::Tx outer;
        Ledger::getPrintDetail(u"CJ26121010001"_s, u"CJ"_s);
        // Not committed: a command that fails takes its log row with it.
    }
    EXPECT_TRUE(logNotes().isEmpty());
}

// ---- Variables ---------------------------------------------------------------

TEST_F(PrintDataTest, EachWordSetsExactlyItsVariables)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    const QStringList company{u"comName"_s, u"comTele"_s, u"comAddress"_s};
    struct Case
    {
        QString word;
        QString kind;
        QStringList names;
    };
    const QList<Case> cases{
        {u"cgjh"_s, u"CJ"_s,
         {u"jhDate"_s, u"Note"_s, u"checker"_s, u"chkrq"_s, u"xxyh"_s, u"xxyf"_s, u"xxsf"_s,
          u"ghsName"_s, u"ghsLxr"_s, u"ghsTele"_s, u"ghsAddress"_s, u"yf"_s, u"sf"_s}},
        {u"cgth"_s, u"CT"_s,
         {u"jhDate"_s, u"Note"_s, u"checker"_s, u"chkrq"_s, u"ghsName"_s, u"ghsLxr"_s,
          u"ghsTele"_s, u"ghsAddress"_s, u"yf"_s, u"sf"_s}},
        {u"spxs"_s, u"XS"_s,
         {u"jhDate"_s, u"Note"_s, u"xxyh"_s, u"xxyf"_s, u"xxsf"_s, u"checker"_s, u"chkrq"_s,
          u"khqk"_s, u"ljqkje"_s, u"khName"_s, u"khLxr"_s, u"khTele"_s, u"khAddress"_s,
          u"khNote"_s, u"yf"_s, u"sf"_s}},
        {u"xsth"_s, u"XT"_s,
         {u"jhDate"_s, u"Note"_s, u"checker"_s, u"chkrq"_s, u"khqk"_s, u"ljqkje"_s,
          u"khName"_s, u"khLxr"_s, u"khTele"_s, u"khAddress"_s, u"yf"_s, u"sf"_s}},
        {u"scrk"_s, u"SC"_s, {u"jhDate"_s, u"deName"_s, u"Note"_s}},
        {u"scrk"_s, u"ST"_s, {u"jhDate"_s, u"deName"_s, u"Note"_s}},
        {u"bmly"_s, u"LY"_s, {u"jhDate"_s, u"deName"_s, u"Note"_s}},
        {u"bmly"_s, u"LT"_s, {u"jhDate"_s, u"deName"_s, u"Note"_s}},
        {u"kcpd"_s, u"PD"_s, {u"jhDate"_s, u"Note"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.word + u" "_s + c.kind).toStdString());
        // The last argument is the header note, which the test expects back as Note.
        const QString number = makeDocument(
            {c.kind, u"2026-12-10"_s, {}, {{u"A1"_s, 1, 3}}, unset, unset, 1, u"急件"_s});
        const QMap<QString, QString> v = Ledger::getPrintVariables(number, c.word);
        // The map holds the three company keys plus exactly the word's names; QMap keys come back
        // sorted, so the expected list is sorted too.
        EXPECT_EQ(v.keys(), sorted(company + c.names));
        EXPECT_EQ(v.value(u"comName"_s), u"华联五金商行"_s);
        EXPECT_EQ(v.value(u"comTele"_s), u"0571-8888 1234"_s);
        EXPECT_EQ(v.value(u"comAddress"_s), u"杭州市#1号"_s);
        EXPECT_EQ(v.value(u"jhDate"_s), u"2026-12-10"_s);
        EXPECT_EQ(v.value(u"Note"_s), u"急件"_s);
        // Only SC, ST, LY and LT have deName; with no partner given, the header's department
        // prints as 默认部门.
        if (v.contains(u"deName"_s)) {
            EXPECT_EQ(v.value(u"deName"_s), u"默认部门"_s);
        }
    }
    // An unknown word yields an empty map, without even the company keys.
    EXPECT_TRUE(Ledger::getPrintVariables(u"CJ26121010001"_s, u"cgjh2"_s).isEmpty());
}

TEST_F(PrintDataTest, PurchaseVariablesComeFromTheStoredHeaderAndSupplier)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    makeSupplier(u"200001"_s, u"永固五金厂"_s);
    exec(u"update jxc_ghsxx set ghs_lxr='王工', ghs_tele='13800000000', ghs_address='宁波' "
         "where ghs_sn='200001'"_s);
    const QString number = makeDocument({u"CJ"_s, u"2026-12-10"_s, u"200001"_s,
                                         {{u"A1"_s, 100, 12.05}}, 1205, 1000.5, 1, u"月结"_s});
    // The discount j_yhje is set directly on the header and prints as xxyh.
    exec(u"update jxc_jhd set j_yhje=5.5 where gl_djh=?"_s, {number});
    // setStatus records the checker; chkrq is expected as 2026-12-12.
    setStatus(u"CJ"_s, number, 1, u"李会计"_s);

    const QMap<QString, QString> v = Ledger::getPrintVariables(number, u"cgjh"_s);
    EXPECT_EQ(v.value(u"checker"_s), u"李会计"_s);
    EXPECT_EQ(v.value(u"chkrq"_s), u"2026-12-12"_s);
    EXPECT_EQ(v.value(u"xxyh"_s), u"5.5"_s);
    EXPECT_EQ(v.value(u"xxyf"_s), u"1205"_s);
    EXPECT_EQ(v.value(u"xxsf"_s), u"1000.5"_s);
    // yf is the due amount 1205 written in capital numerals and sf is the paid amount 1000.5,
    // which ends in 五角 for the 0.5.
    EXPECT_EQ(v.value(u"yf"_s), u"壹仟贰佰零伍元整"_s);
    EXPECT_EQ(v.value(u"sf"_s), u"壹仟元伍角"_s);
    EXPECT_EQ(v.value(u"ghsName"_s), u"永固五金厂"_s);
    EXPECT_EQ(v.value(u"ghsLxr"_s), u"王工"_s);
    EXPECT_EQ(v.value(u"ghsTele"_s), u"13800000000"_s);
    EXPECT_EQ(v.value(u"ghsAddress"_s), u"宁波"_s);
}

TEST_F(PrintDataTest, CustomerBalancesShowTheBalanceBeforeAndAfterTheDocument)
{
    makeGoods(u"A1"_s, u"螺丝"_s, u"个"_s, 1, 1000);
    // The customer starts with a receivable of 50 before any document.
    makeCustomerWithBalance(u"200001"_s, u"张记商行"_s, 50);

    // Due 100, paid 30, the remainder to the account, balance 50.
    const QString sale = makeDocument(
        {u"XS"_s, u"2026-12-10"_s, u"200001"_s, {{u"A1"_s, 10, 10}}, 100, 30, 1});
    QMap<QString, QString> v = Ledger::getPrintVariables(sale, u"spxs"_s);
    EXPECT_EQ(v.value(u"khqk"_s), u"50"_s);
    // ljqkje is 50 + (100 − 30) = 120, the balance after this sale; khqk is the balance before it.
    EXPECT_EQ(v.value(u"ljqkje"_s), u"120"_s);
    EXPECT_EQ(v.value(u"khName"_s), u"张记商行"_s);

    review(u"XS"_s, sale);
    ASSERT_EQ(Ledger::getPartyBalance(u"200001"_s, u"kh"_s), u"120"_s);
    v = Ledger::getPrintVariables(sale, u"spxs"_s);
    // After posting, the customer balance is already 120, yet khqk still shows 50, so the
    // variables are derived from the document itself and not simply from the current balance.
    EXPECT_EQ(v.value(u"khqk"_s), u"50"_s);
    EXPECT_EQ(v.value(u"ljqkje"_s), u"120"_s);

    // A return of due 40, paid 10 (stored negative) takes the balance back
    // to 90.
    const QString ret = makeDocument(
        {u"XT"_s, u"2026-12-11"_s, u"200001"_s, {{u"A1"_s, 4, 10}}, 40, 10, 1});
    v = Ledger::getPrintVariables(ret, u"xsth"_s);
    EXPECT_EQ(v.value(u"khqk"_s), u"120"_s);
    // 120 − (40 − 10) = 90 after the return.
    EXPECT_EQ(v.value(u"ljqkje"_s), u"90"_s);
    review(u"XT"_s, ret);
    ASSERT_EQ(Ledger::getPartyBalance(u"200001"_s, u"kh"_s), u"90"_s);
    v = Ledger::getPrintVariables(ret, u"xsth"_s);
    EXPECT_EQ(v.value(u"khqk"_s), u"120"_s);
    EXPECT_EQ(v.value(u"ljqkje"_s), u"90"_s);
}

TEST_F(PrintDataTest, SaleSettledAtThePaidAmountShowsTheCurrentBalanceTwice)
{
    makeGoods(u"A1"_s, u"螺丝"_s, u"个"_s, 1, 1000);
    makeCustomerWithBalance(u"200001"_s, u"张记商行"_s, 50);
    const QString sale = makeDocument(
        {u"XS"_s, u"2026-12-10"_s, u"200001"_s, {{u"A1"_s, 10, 10}}, 100, 30, 0});
    for (bool posted : {false, true}) {
        SCOPED_TRACE(posted ? "posted" : "entered");
        if (posted)
            review(u"XS"_s, sale);
        const QString balance = Ledger::getPartyBalance(u"200001"_s, u"kh"_s);
        const QMap<QString, QString> v = Ledger::getPrintVariables(sale, u"spxs"_s);
        EXPECT_EQ(v.value(u"khqk"_s), balance);
        EXPECT_EQ(v.value(u"ljqkje"_s), balance);
    }
}

TEST_F(PrintDataTest, MissingDocumentsAndPartnersPrintEmptyTexts)
{
    // The number has no document, so its texts come back as empty strings (present, not absent),
    // the amounts in words become 零元整, khqk becomes "0", and the company fields still print.
    QMap<QString, QString> v = Ledger::getPrintVariables(u"XS26121099999"_s, u"spxs"_s);
    for (const QString &name : {u"jhDate"_s, u"Note"_s, u"xxyf"_s, u"khName"_s, u"khNote"_s})
        EXPECT_EQ(v.value(name, u"absent"_s), u""_s) << name.toStdString();
    EXPECT_EQ(v.value(u"yf"_s), u"零元整"_s);
    EXPECT_EQ(v.value(u"sf"_s), u"零元整"_s);
    EXPECT_EQ(v.value(u"khqk"_s), u"0"_s);
    EXPECT_EQ(v.value(u"comName"_s), u"华联五金商行"_s);

    makeGoods(u"A1"_s, u"螺丝"_s);
    // Supplier 999999 has no row, so ghsName is empty while the header's own note still prints.
    const QString cj = makeDocument(
        {u"CJ"_s, u"2026-12-10"_s, u"999999"_s, {{u"A1"_s, 1, 3}}, unset, unset, 1, u"补货"_s});
    v = Ledger::getPrintVariables(cj, u"cgjh"_s);
    EXPECT_EQ(v.value(u"ghsName"_s, u"absent"_s), u""_s);
    EXPECT_EQ(v.value(u"Note"_s), u"补货"_s);
}

TEST_F(PrintDataTest, DepartmentDocumentsPrintTheirDateAndNoteWhenTheDepartmentIsGone)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    for (const auto &[kind, word] : {std::pair{u"SC"_s, u"scrk"_s}, std::pair{u"LY"_s, u"bmly"_s}}) {
        SCOPED_TRACE(kind.toStdString());
        const QString number = makeDocument({kind, u"2026-12-10"_s, u"100002"_s,
                                             {{u"A1"_s, 1, 3}}, unset, unset, 1, u"返修"_s});
        // Department 100002 prints as 生产部 while its row exists.
        EXPECT_EQ(Ledger::getPrintVariables(number, word).value(u"deName"_s), u"生产部"_s);
        // Pointing the header at department 777777, which has no row, clears deName but must keep
        // the header's date and note.
        exec(u"update "_s + Ledger::kind(kind).header + u" set de_sn='777777' where gl_djh=?"_s,
             {number});
        const QMap<QString, QString> v = Ledger::getPrintVariables(number, word);
        EXPECT_EQ(v.value(u"jhDate"_s), u"2026-12-10"_s);
        EXPECT_EQ(v.value(u"Note"_s), u"返修"_s);
        EXPECT_EQ(v.value(u"deName"_s, u"absent"_s), u""_s);
    }
}

TEST_F(PrintDataTest, VariablesOnlyRead)
{
    makeGoods(u"A1"_s, u"螺丝"_s);
    const QString sale = makeDocument({u"XS"_s, u"2026-12-10"_s, {}, {{u"A1"_s, 1, 3}}});
    const QString before = TestDb::dump(Db::accountSet());
    // Every word is read against one XS number, including words for other kinds, and the database
    // dump before and after must match.
    for (const QString &word : {u"cgjh"_s, u"cgth"_s, u"spxs"_s, u"xsth"_s, u"scrk"_s, u"bmly"_s,
                               u"kcpd"_s})
        Ledger::getPrintVariables(sale, word);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

} // namespace
