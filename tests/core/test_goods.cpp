/*
 * Checks the goods helper functions against a fresh account set: default supplier and customer,
 * clearing an operator's scratch lines, customer prices, unit lists, factors and barcodes,
 * settlement items and import field ids. Each test seeds rows through committed transactions, then
 * sets the Session parameters the function reads and compares its result case by case. Cases
 * inside a test share one database, so later cases see the rows left by earlier ones unless the
 * test resets them. Session state is cleared before and after each test so that parameters and the
 * operator name never leak between tests.
 */
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/goods.h"
#include "services/session.h"

#include <QStringList>

namespace {

using namespace Qt::StringLiterals;

// Each test starts from a fresh account set and a blank login state, with
// the parameters these helpers read set per case.
class GoodsTest : public AccountSetTest
{
protected:
    // Two decimals is the default money precision; price cases that need another value set it
    // themselves.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::state() = Session::State{};
        Session::state().curOperatorName = u"张三"_s;
        Session::state().paramMoneyDecimals = 2;
    }

    void TearDown() override
    {
        Session::state() = Session::State{};
        AccountSetTest::TearDown();
    }

    // Runs all statements in one transaction and commits them together.
    static void run(const QStringList &statements)
    {
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql);
        tx.commit();
    }
};

// Takes only the displayed texts of combo items, dropping their codes.
QStringList texts(const QList<Combos::Item> &items)
{
    QStringList out;
    for (const Combos::Item &item : items)
        out << item.text;
    return out;
}

// ---------------------------------------------------------------- partners

struct PartnerCase
{
    const char *name;
    QStringList statements; // %T table, %P column prefix
    QString expectedSN;
    QString expectedName; // the side's built-in name when null
};

// The choice is the first non-forbidden row marked default, by id. Failing that, it is the first
// non-forbidden row. If every row is forbidden, both the serial and the name are empty. The
// built-in row 100001 wins when nothing else is added.
TEST_F(GoodsTest, DefaultPartnerIsTheFirstMarkedDefaultElseTheFirstActive)
{
    const QList<PartnerCase> cases = {
        {"built-in row", {}, u"100001"_s, QString()},
        {"two marked default: smaller id wins",
         {u"update %T set %P_default=0"_s,
          u"insert into %T (%P_sn,%P_name,%P_default,%P_forbid) values ('100002','甲',0,0)"_s,
          u"insert into %T (%P_sn,%P_name,%P_default,%P_forbid) values ('100003','乙',1,0)"_s,
          u"insert into %T (%P_sn,%P_name,%P_default,%P_forbid) values ('100004','丙',1,0)"_s},
         u"100003"_s, u"乙"_s},
        {"no default: first not forbidden",
         {u"update %T set %P_default=0,%P_forbid=1"_s,
          u"insert into %T (%P_sn,%P_name,%P_default,%P_forbid) values ('100002','甲',0,0)"_s,
          u"insert into %T (%P_sn,%P_name,%P_default,%P_forbid) values ('100003','乙',0,0)"_s},
         u"100002"_s, u"甲"_s},
        {"a forbidden default is passed over",
         {u"update %T set %P_default=1,%P_forbid=1"_s,
          u"insert into %T (%P_sn,%P_name,%P_default,%P_forbid) values ('100002','甲',0,0)"_s,
          u"insert into %T (%P_sn,%P_name,%P_default,%P_forbid) values ('100003','乙',1,0)"_s},
         u"100003"_s, u"乙"_s},
        {"all forbidden",
         {u"update %T set %P_forbid=1"_s,
          u"insert into %T (%P_sn,%P_name,%P_default,%P_forbid) values ('100002','甲',1,1)"_s},
         u""_s, u""_s},
    };

    // The same cases run against suppliers and customers. sn and name point to that side's Goods
    // functions.
    struct Side
    {
        QString table, prefix, builtInName;
        QString (*sn)();
        QString (*name)();
    };
    const QList<Side> sides = {
        {u"jxc_ghsxx"_s, u"ghs"_s, u"普通供货商"_s, Goods::getDefaultSupplierSN,
         Goods::getDefaultSupplierName},
        {u"jxc_khxx"_s, u"kh"_s, u"普通客户"_s, Goods::getDefaultCustomerSN,
         Goods::getDefaultCustomerName},
    };

    for (const Side &side : sides) {
        for (const PartnerCase &c : cases) {
            SCOPED_TRACE(side.table.toStdString() + ": " + c.name);
            // The table is reset to its built-in row, marked default and active, before each case,
            // because earlier cases inserted rows.
            run({u"delete from %1 where %2_sn<>'100001'"_s.arg(side.table, side.prefix),
                 u"update %1 set %2_default=1,%2_forbid=0"_s.arg(side.table, side.prefix)});
            QStringList statements;
            // The loop copies sql by value, so replace never changes the shared case list.
            for (QString sql : c.statements)
                statements << sql.replace(u"%T"_s, side.table).replace(u"%P"_s, side.prefix);
            run(statements);
            EXPECT_EQ(side.sn(), c.expectedSN);
            EXPECT_EQ(side.name(), c.expectedName.isNull() ? side.builtInName : c.expectedName);
        }
    }
}

// ------------------------------------------------------------ scratch lines

TEST_F(GoodsTest, ClearTempLinesDeletesOnlyTheCurrentOperatorsRows)
{
    // The names test exact matching: a quote in a name, an empty name, and 张三丰, which begins with
    // 张三 but is another operator.
    run({u"insert into jxc_tempspxf (g_sn,a_name) values ('G1','张三')"_s,
         u"insert into jxc_tempspxf (g_sn,a_name) values ('G2','李四')"_s,
         u"insert into jxc_tempspxf (g_sn,a_name) values ('G3','张三')"_s,
         u"insert into jxc_tempspxf (g_sn,a_name) values ('G4','O''Brien')"_s,
         u"insert into jxc_tempspxf (g_sn,a_name) values ('G5','')"_s,
         u"insert into jxc_tempspxf (g_sn,a_name) values ('G6','张三丰')"_s});

    struct Case
    {
        QString operatorName;
        QString remaining; // g_sn of the rows left, in id order
    };
    // Cases run in sequence on the same rows, so remaining is cumulative. 张三 removes G1 and G3,
    // O'Brien removes G4, the quoted string removes nothing and 李四 removes G2.
    const QList<Case> cases = {
        {u"张三"_s, u"G2,G4,G5,G6"_s},
        {u"O'Brien"_s, u"G2,G5,G6"_s}, // the name is a value, not SQL
        {u"nobody' or '1'='1"_s, u"G2,G5,G6"_s},
        {u"李四"_s, u"G5,G6"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operatorName.toStdString());
        Session::state().curOperatorName = c.operatorName;
        Db::Tx tx;
        Goods::clearTempLines();
        tx.commit();
        QStringList left;
        for (const Db::Row &row :
             Db::openQuerySelect(u"select g_sn from jxc_tempspxf order by id"_s))
            left << row.text(u"g_sn"_s);
        EXPECT_EQ(left.join(u','), c.remaining);
    }
}

// Outside a transaction, the delete throws DbError and the row count stays at 1.
TEST_F(GoodsTest, ClearTempLinesRefusesToRunOutsideATransaction)
{
    run({u"insert into jxc_tempspxf (g_sn,a_name) values ('G1','张三')"_s});
    EXPECT_THROW(Goods::clearTempLines(), DbError);
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_tempspxf"_s), u"1"_s);
}

// ------------------------------------------------------------------ prices

// Goods G1: preset 10, levels 11, 12, 0 (a real price), NULL (not set),
// 15.125. Goods G2 has no prices at all. Customers: retail R1 with a quote
// of 8.5, retail R0 with a quote of 0, retail R2 without a quote, level
// customers L1 (with a quote of 9), L3, L4, L5, an unknown type L9 and an
// empty type LE.
void seedPrices()
{
    // All seed rows go in through one committed transaction.
    Db::Tx tx;
    const char *statements[] = {
        "insert into jxc_goods (g_sn,g_name,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5) "
        "values ('G1','铅笔',10,11,12,0,NULL,15.125)",
        "insert into jxc_goods (g_sn,g_name) values ('G2','橡皮')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('R1','零售甲','1000')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('R0','零售乙','1000')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('R2','零售丙','1000')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('L1','一级客户','1001')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('L3','三级客户','1003')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('L4','四级客户','1004')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('L5','五级客户','1005')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('L9','未知类型','1009')",
        "insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('LE','无类型',NULL)",
        "insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('R1','G1',8.5)",
        "insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('R0','G1',0)",
        "insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('L1','G1',9)",
    };
    for (const char *sql : statements)
        Db::execSql(QString::fromUtf8(sql));
    tx.commit();
}

// With level prices "1", the customer's own kt_sn is returned, even 1009, which names no level. A
// NULL type or an unknown customer gives 1000. Any other setting, such as "0", "" or "False",
// makes everyone 1000.
TEST_F(GoodsTest, CustomerTypeIsRetailUnlessLevelPricesAreOn)
{
    seedPrices();
    struct Case
    {
        QString levelPrices, customer, expected;
    };
    const QList<Case> cases = {
        {u"1"_s, u"L3"_s, u"1003"_s},  {u"1"_s, u"R1"_s, u"1000"_s},
        {u"1"_s, u"L9"_s, u"1009"_s},  {u"1"_s, u"LE"_s, u"1000"_s},
        {u"1"_s, u"XX"_s, u"1000"_s},  {u"0"_s, u"L3"_s, u"1000"_s},
        {u""_s, u"L3"_s, u"1000"_s},   {u"False"_s, u"L3"_s, u"1000"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.levelPrices + u' ' + c.customer).toStdString());
        Session::state().paramLevelPrices = c.levelPrices;
        EXPECT_EQ(Goods::getCustomerTypeSN(c.customer), c.expected);
    }
}

// With source "1", a retail customer gets their quote, and a quote of 0 counts; without a quote
// they get the preset price. A level customer gets g_sjN and ignores the quote; a NULL level price
// falls back to the preset. Missing goods give 0. Results print without trailing zeros. L5's
// 15.125 rounds half away from zero, to 15.13 at 2 decimals.
TEST_F(GoodsTest, CustomerPriceByTypeAndPriceSource)
{
    seedPrices();
    struct Case
    {
        const char *why;
        QString source;      // paramSalePriceSource
        QString levels;      // paramLevelPrices
        int decimals;
        QString customer, goods, expected;
    };
    const QList<Case> cases = {
        // The customer's last price.
        {"retail quote", u"1"_s, u"1"_s, 2, u"R1"_s, u"G1"_s, u"8.5"_s},
        {"retail quote of 0 is a price", u"1"_s, u"1"_s, 2, u"R0"_s, u"G1"_s, u"0"_s},
        {"retail without quote: preset", u"1"_s, u"1"_s, 2, u"R2"_s, u"G1"_s, u"10"_s},
        {"level 1 ignores its quote", u"1"_s, u"1"_s, 2, u"L1"_s, u"G1"_s, u"11"_s},
        {"level price of 0 is a price", u"1"_s, u"1"_s, 2, u"L3"_s, u"G1"_s, u"0"_s},
        {"empty level price: preset", u"1"_s, u"1"_s, 2, u"L4"_s, u"G1"_s, u"10"_s},
        {"level 5 rounded half away", u"1"_s, u"1"_s, 2, u"L5"_s, u"G1"_s, u"15.13"_s},
        {"level 5 at 0 decimals", u"1"_s, u"1"_s, 0, u"L5"_s, u"G1"_s, u"15"_s},
        {"level 5 at 4 decimals", u"1"_s, u"1"_s, 4, u"L5"_s, u"G1"_s, u"15.125"_s},
        {"type naming no level: preset", u"1"_s, u"1"_s, 2, u"L9"_s, u"G1"_s, u"10"_s},
        {"empty type counts as retail", u"1"_s, u"1"_s, 2, u"LE"_s, u"G1"_s, u"10"_s},
        {"unknown customer counts as retail", u"1"_s, u"1"_s, 2, u"XX"_s, u"G1"_s, u"10"_s},
        {"goods without prices", u"1"_s, u"1"_s, 2, u"L1"_s, u"G2"_s, u"0"_s},
        {"retail, goods without prices", u"1"_s, u"1"_s, 2, u"R1"_s, u"G2"_s, u"0"_s},
        {"unknown goods", u"1"_s, u"1"_s, 2, u"R1"_s, u"NOPE"_s, u"0"_s},
        // Level prices off: everyone is retail and the quote counts.
        {"levels off: level customer's quote", u"1"_s, u"0"_s, 2, u"L1"_s, u"G1"_s, u"9"_s},
        {"levels off: no quote, preset", u"1"_s, u"0"_s, 2, u"L3"_s, u"G1"_s, u"10"_s},
        // The preset price.
        {"preset: retail ignores the quote", u"0"_s, u"1"_s, 2, u"R1"_s, u"G1"_s, u"10"_s},
        {"preset: level 1", u"0"_s, u"1"_s, 2, u"L1"_s, u"G1"_s, u"11"_s},
        {"preset: level price of 0", u"0"_s, u"1"_s, 2, u"L3"_s, u"G1"_s, u"0"_s},
        {"preset: empty level price", u"0"_s, u"1"_s, 2, u"L4"_s, u"G1"_s, u"10"_s},
        {"preset, levels off", u"0"_s, u"0"_s, 2, u"L1"_s, u"G1"_s, u"10"_s},
        {"preset, levels off, no prices", u"0"_s, u"0"_s, 2, u"L1"_s, u"G2"_s, u"0"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Session::state().paramSalePriceSource = c.source;
        Session::state().paramLevelPrices = c.levels;
        Session::state().paramMoneyDecimals = c.decimals;
        EXPECT_EQ(Goods::getCustomerPrice(c.customer, c.goods), c.expected);
    }
}

// A quote of 'abc' and a factor of 'x12' both throw DbError instead of being read as 0.
TEST_F(GoodsTest, StoredValuesThatAreNoNumberAreReportedNotReadAsZero)
{
    seedPrices();
    run({u"insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('R2','G1','abc')"_s,
         u"insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values ('G1','箱','x12')"_s});
    Session::state().paramSalePriceSource = u"1"_s;
    Session::state().paramLevelPrices = u"1"_s;
    EXPECT_THROW(Goods::getCustomerPrice(u"R2"_s, u"G1"_s), DbError);
    EXPECT_THROW(Goods::getUnitFactor(u"G1"_s, u"箱"_s), DbError);
}

// ------------------------------------------------------------------- units

// G1: base unit 个 with barcode 690001; auxiliary units 箱 (12, own
// barcode), 盒 (6, no barcode), 袋 (no factor), and 箱 entered a second time
// with another factor; extra barcodes entered Z1 then A1. G2: no barcode of
// its own, auxiliary unit 箱 without barcode, extra barcodes Z2 then A2.
// G3: base unit only, no barcodes anywhere.
void seedUnits()
{
    // All seed rows go in through one committed transaction.
    Db::Tx tx;
    const char *statements[] = {
        "insert into jxc_goods (g_sn,g_name,dw_name,g_sptm) values ('G1','铅笔','个','690001')",
        "insert into jxc_goods (g_sn,g_name,dw_name,g_sptm) values ('G2','橡皮','块','')",
        "insert into jxc_goods (g_sn,g_name,dw_name) values ('G3','尺子','把')",
        "insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm) values ('G1','箱',12,'690012')",
        "insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm) values ('G2','箱',20,NULL)",
        "insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm) values ('G1','盒',6,'')",
        "insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm) values ('G1','袋',NULL,'690099')",
        "insert into jxc_goodsdw (g_sn,dw_name,g_zhxs,g_sptm) values ('G1','箱',24,'690024')",
        "insert into jxc_goodstm (g_sn,g_sptm) values ('G1','Z1')",
        "insert into jxc_goodstm (g_sn,g_sptm) values ('G2','Z2')",
        "insert into jxc_goodstm (g_sn,g_sptm) values ('G1','A1')",
        "insert into jxc_goodstm (g_sn,g_sptm) values ('G2','A2')",
    };
    for (const char *sql : statements)
        Db::execSql(QString::fromUtf8(sql));
    tx.commit();
}

// The base unit comes first, then the auxiliary units in id order, with a unit entered twice
// listed once. With auxiliary units off, only the base unit is listed. Unknown goods give an empty
// list. No item carries a code.
TEST_F(GoodsTest, UnitListHoldsTheBaseUnitFirstThenTheAuxiliaryUnits)
{
    seedUnits();
    struct Case
    {
        QString auxUnits, goods;
        QStringList expected;
    };
    const QList<Case> cases = {
        {u"1"_s, u"G1"_s, {u"个"_s, u"箱"_s, u"盒"_s, u"袋"_s}},
        {u"1"_s, u"G2"_s, {u"块"_s, u"箱"_s}},
        {u"1"_s, u"G3"_s, {u"把"_s}},
        {u"0"_s, u"G1"_s, {u"个"_s}},
        {u""_s, u"G2"_s, {u"块"_s}},
        {u"1"_s, u"NOPE"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.auxUnits + u' ' + c.goods).toStdString());
        Session::state().paramAuxUnits = c.auxUnits;
        const QList<Combos::Item> items = Goods::fillUnitCombo(c.goods);
        EXPECT_EQ(texts(items), c.expected);
        for (const Combos::Item &item : items)
            EXPECT_FALSE(item.hasCode());
    }
}

// The first-entered row of a duplicated unit gives the factor. The base unit, a NULL factor, a
// unit the goods lacks and unknown goods all give 1.
TEST_F(GoodsTest, UnitFactorIsTheAuxiliaryUnitsFactorElseOne)
{
    seedUnits();
    struct Case
    {
        QString goods, unit;
        double expected;
    };
    const QList<Case> cases = {
        {u"G1"_s, u"箱"_s, 12},  // the first entry of a unit entered twice
        {u"G1"_s, u"盒"_s, 6},   {u"G2"_s, u"箱"_s, 20},
        {u"G1"_s, u"个"_s, 1},   // base unit
        {u"G1"_s, u"袋"_s, 1},   // factor not set
        {u"G3"_s, u"箱"_s, 1},   {u"NOPE"_s, u"箱"_s, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.goods + u' ' + c.unit).toStdString());
        EXPECT_EQ(Goods::getUnitFactor(c.goods, c.unit), c.expected);
    }
}

// The order is the unit's own barcode, then the goods' barcode, then the first extra barcode by
// id: G2 has an empty barcode, so Z2 beats A2. With auxiliary units off, only the goods' barcode
// is used, even for a unit with its own.
TEST_F(GoodsTest, UnitBarcodeFallsBackToTheGoodsThenItsFirstExtraBarcode)
{
    seedUnits();
    struct Case
    {
        QString auxUnits, goods, unit, expected;
    };
    const QList<Case> cases = {
        {u"1"_s, u"G1"_s, u"箱"_s, u"690012"_s},  // the unit's own barcode
        {u"1"_s, u"G1"_s, u"盒"_s, u"690001"_s},  // empty: the goods' barcode
        {u"1"_s, u"G1"_s, u"个"_s, u"690001"_s},  // base unit
        {u"1"_s, u"G2"_s, u"箱"_s, u"Z2"_s},      // first extra barcode by id
        {u"1"_s, u"G2"_s, u"块"_s, u"Z2"_s},
        {u"1"_s, u"G3"_s, u"把"_s, u""_s},
        {u"0"_s, u"G1"_s, u"箱"_s, u"690001"_s},  // off: the goods' barcode only
        {u"0"_s, u"G2"_s, u"箱"_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.auxUnits + u' ' + c.goods + u' ' + c.unit).toStdString());
        Session::state().paramAuxUnits = c.auxUnits;
        EXPECT_EQ(Goods::getUnitBarcode(c.goods, c.unit), c.expected);
    }
}

// ------------------------------------------------- settlement, import ids

TEST_F(GoodsTest, SettlementItemsCarryTheirCodesInIndexOrder)
{
    struct Case
    {
        QString kind;
        QStringList texts;
    };
    // Both kinds share the first text and differ in the second. The codes are "1" and "2" by
    // position, and an unlisted kind such as "th" throws DbError.
    const QList<Case> cases = {
        {u"cg"_s, {u"按实付款结算"_s, u"余款记入应付帐"_s}},
        {u"xs"_s, {u"按实付款结算"_s, u"余款记入应收帐"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const QList<Combos::Item> items = Goods::fillSettlementCombo(c.kind);
        EXPECT_EQ(texts(items), c.texts);
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0].code, u"1"_s);
        EXPECT_EQ(items[1].code, u"2"_s);
    }
    EXPECT_THROW(Goods::fillSettlementCombo(u"th"_s), DbError);
}

// The lookup needs both the caption and the table to match. A quote inside the caption is matched
// as a value. A caption that is known for another table, an unknown caption and an empty caption
// all give "". Apart from the inserted kh_jm row, the captions come from the fresh account set.
TEST_F(GoodsTest, ImportFieldIdByCaptionAndTable)
{
    run({u"insert into jxc_import (i_fieldid,i_fieldname,i_tablename) "
        "values ('kh_jm','简''码','jxc_khxx')"_s});
    struct Case
    {
        QString field, table, expected;
    };
    const QList<Case> cases = {
        {u"商品编号"_s, u"jxc_goods"_s, u"g_sn"_s},
        {u"五级价格"_s, u"jxc_goods"_s, u"g_sj5"_s},
        {u"备注"_s, u"jxc_goods"_s, u"g_bz"_s},  // one caption, three tables
        {u"备注"_s, u"jxc_ghsxx"_s, u"ghs_note"_s},
        {u"备注"_s, u"jxc_khxx"_s, u"kh_note"_s},
        {u"简'码"_s, u"jxc_khxx"_s, u"kh_jm"_s},
        {u"商品编号"_s, u"jxc_khxx"_s, u""_s},
        {u"不存在"_s, u"jxc_goods"_s, u""_s},
        {u""_s, u"jxc_goods"_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.field + u' ' + c.table).toStdString());
        EXPECT_EQ(Goods::getImportFieldId(c.field, c.table), c.expected);
    }
}

} // namespace
