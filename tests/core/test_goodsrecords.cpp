/*
 * Covers the goods-records service: the goods list with its filter and ordering, refusing and
 * carrying out deletes one by one and in a batch, toggling the forbidden flag, moving goods to a
 * class, setting the short code, filling a wholesale price column, and price-tag rows. SetUp adds
 * two classes and five goods on top of the account set, which already has the default class "1000"
 * and the placeholder goods 00000000. Failures are injected with Db::setWriteHook, and dumps of
 * the whole account set taken before and after show a failed or refused operation leaves the data
 * unchanged.
 */
#include "apppaths.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/goodsrecords.h"
#include "services/session.h"

#include <QFile>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// Classes: 默认类别 "1000" with its child 子类 "1000100", and 饮料 "1001".
// Goods: two enabled in "1000" and "1000100", one in "1001", a disabled one,
// one whose class code names no class, and the built-in placeholder.
class GoodsRecordsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // Company name and operator come from the session, so each test starts from the default
        // state.
        Session::state() = Session::State{};
        run({u"insert into jxc_goodsclass (gc_name, gc_pid, gc_key, gc_sn, gc_jm, gc_cid) "
             u"values ('子类', 2, 3, '1000100', 'ZL', 3), ('饮料', 1, 4, '1001', 'YL', 4)"_s});
        // Arguments are code, name, class code, forbidden flag, stock and colour; only 停用品 is
        // forbidden, and class "7777" has no class row.
        addGoods(u"10000001"_s, u"苹果A"_s, u"1000"_s, 0, 5, {});
        addGoods(u"10000002"_s, u"香蕉"_s, u"1000100"_s, 0, 3, {});
        addGoods(u"10010001"_s, u"橙汁"_s, u"1001"_s, 0, 2, u"黄A"_s);
        addGoods(u"10000003"_s, u"停用品"_s, u"1000"_s, 1, 7, {});
        addGoods(u"77770001"_s, u"无类别"_s, u"7777"_s, 0, 1, {});
    }

    void TearDown() override
    {
        Session::state() = Session::State{};
        AccountSetTest::TearDown();
    }

    // The same parameters are bound to every statement, which is why the statements use ?1 for the
    // shared goods code.
    static void run(const QStringList &statements, const Db::Params &params = {})
    {
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql, params);
        tx.commit();
    }

    static void addGoods(const QString &sn, const QString &name, const QString &classCode, int forbidden,
                         double stock, const QString &colour)
    {
        Db::Tx tx;
        // Every goods gets base unit 个 and price 10; later tests raise g_sj where they need
        // another price.
        Db::execSql(u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_kc, "
                    u"color_name, gg_name, dw_name, g_sj) values (?, ?, '', ?, 0, ?, ?, ?, '', '个', 10)"_s,
                    {sn, name, classCode, forbidden, stock, colour});
        tx.commit();
    }

    static qint64 idOf(const QString &sn)
    {
        return Db::getSqlValue(u"select id from jxc_goods where g_sn=?"_s, {sn}).toLongLong();
    }

    static QString field(const QString &sn, const QString &column)
    {
        // The column text is spliced into the SQL, so callers may pass an expression such as
        // gc_sn||' '||gc_cid.
        return Db::getSqlValue(u"select "_s + column + u" from jxc_goods where g_sn=?"_s, {sn});
    }

    // Row order is kept, so comparisons check order as well as membership.
    static QStringList codes(const Db::Rows &rows)
    {
        QStringList out;
        for (const Db::Row &row : rows)
            out << row.text(u"g_sn"_s);
        return out;
    }
};

TEST_F(GoodsRecordsTest, ListFollowsItsQuery)
{
    using Q = GoodsRecords::ListQuery;
    struct Case
    {
        const char *what;
        Q query;
        QStringList expected;
    };
    // By default the forbidden goods and the placeholder are hidden, and 77770001 never shows
    // because its class does not exist. The search is trimmed and matches name, colour and code
    // case-insensitively (" a " finds 苹果A and the colour 黄A). An apostrophe or % matches
    // literally, and sorting by stock descending gives 5, 3, 2.
    const Case cases[] = {
        {"default", Q{}, {u"10000001"_s, u"10000002"_s, u"10010001"_s}},
        {"disabled shown", Q{.showDisabled = true},
         {u"00000000"_s, u"10000001"_s, u"10000002"_s, u"10000003"_s, u"10010001"_s}},
        {"search over name and colour", Q{.search = u" a "_s}, {u"10000001"_s, u"10010001"_s}},
        {"search by code", Q{.search = u"0002"_s}, {u"10000002"_s}},
        {"apostrophe", Q{.search = u"'"_s}, {}},
        {"percent is a character", Q{.search = u"%"_s}, {}},
        {"by stock descending", Q{.orderBy = u"g_kc"_s, .descending = true},
         {u"10000001"_s, u"10000002"_s, u"10010001"_s}},
        {"by class name", Q{.orderBy = u"gc_name"_s}, {u"10000002"_s, u"10010001"_s, u"10000001"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(GoodsRecords::listGoods(c.query)), c.expected) << c.what;
    EXPECT_EQ(GoodsRecords::listGoods({})[0].text(u"gc_name"_s), u"默认类别"_s);
    // An orderBy that is not a known column is rejected with DbError.
    EXPECT_THROW(GoodsRecords::listGoods(Q{.orderBy = u"g_sn; drop table jxc_goods"_s}), DbError);
}

TEST_F(GoodsRecordsTest, DeleteRuleNamesTheFirstDocument)
{
    // A 'qc' row with an empty document number does not block a delete, so 10000003 stays
    // deletable while the other goods each have a document row.
    run({u"insert into jxc_jhsp (gl_djh, g_sn) values ('CJ24030510001', '10000001')"_s,
         u"insert into jxc_xsthsp (gl_djh, g_sn) values ('XT24030510002', '10000002')"_s,
         u"insert into jxc_goodslist (g_sn, gl_djh, gl_flag) values ('10000002', '', 'qc')"_s,
         u"insert into jxc_goodslist (g_sn, gl_djh, gl_flag) values ('10010001', 'JH1', 'jh')"_s,
         u"insert into jxc_goodslist (g_sn, gl_djh, gl_flag) values ('10000003', '', 'qc')"_s});
    struct Case
    {
        QString sn;
        QString refusal;
    };
    const Case cases[] = {
        {u"00000000"_s, u"该商品为系统内置商品，不能删除！"_s},
        {u"10000001"_s, u"该商品已发生过业务，单据号：CJ24030510001 不能删除！"_s},
        {u"10000002"_s, u"该商品已发生过业务，单据号：XT24030510002 不能删除！"_s},
        {u"10010001"_s, u"该商品已发生过业务，单据号：JH1 不能删除！"_s},
        {u"10000003"_s, {}},
    };
    const QString before = TestDb::dump(Db::accountSet());
    // The refusal names the document found, and deleteGoods returns the same text instead of
    // deleting; the dump afterwards shows none of these calls wrote anything.
    for (const Case &c : cases) {
        EXPECT_EQ(GoodsRecords::deleteRefusal(c.sn), c.refusal) << c.sn.toStdString();
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(GoodsRecords::deleteGoods(c.sn), c.refusal) << c.sn.toStdString();
        }
    }
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

TEST_F(GoodsRecordsTest, DeleteTakesEveryRowOfTheGoodsAndItsPicture)
{
    const QString sn = u"10000003"_s;
    // The two jxc_plxx rows make 10000003 both a kit and an ingredient, so a delete has to clear
    // both columns.
    run({u"insert into jxc_goodslist (g_sn, gl_djh, gl_flag) values (?1, '', 'qc')"_s,
         u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm) values (?1, '箱', '690001')"_s,
         u"insert into jxc_goodstm (g_sn, g_sptm) values (?1, '690002')"_s,
         u"insert into jxc_khbj (g_sn, kh_sn, kb_dj) values (?1, '100001', 9)"_s,
         u"insert into jxc_tm (g_sn, tm_sl) values (?1, 2)"_s,
         u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl) values (?1, '10000001', 1)"_s,
         u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl) values ('10000001', ?1, 1)"_s},
        {sn});
    writeFile(u"picture/10000003.jpg"_s, "jpg");
    writeFile(u"picture/10000001.jpg"_s, "jpg");

    // A failed write leaves the goods, its rows and its picture.
    const QString before = TestDb::dump(Db::accountSet());
    // The hook throws when the customer-price delete runs, part-way through the delete.
    Db::setWriteHook([](const QString &sql) {
        if (sql.contains(u"jxc_khbj"_s))
            throw std::runtime_error("disk full");
    });
    EXPECT_ANY_THROW(GoodsRecords::deleteGoods(sn));
    Db::setWriteHook({});
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    // Neither the rows nor the picture are touched when the delete fails, so the picture goes only
    // after the database writes succeed.
    EXPECT_TRUE(QFile::exists(AppPaths::path(u"picture/10000003.jpg"_s)));

    // An empty string means the goods was deleted.
    EXPECT_EQ(GoodsRecords::deleteGoods(sn), QString());
    for (const QString &table : {u"jxc_goods"_s, u"jxc_goodslist"_s, u"jxc_goodsdw"_s, u"jxc_goodstm"_s,
                                 u"jxc_khbj"_s, u"jxc_tm"_s})
        EXPECT_FALSE(Db::exists(u"select 1 from "_s + table + u" where g_sn=?"_s, {sn}))
            << table.toStdString();
    // Only the two rows inserted above were in jxc_plxx, so an empty table shows both were
    // removed.
    EXPECT_FALSE(Db::exists(u"select 1 from jxc_plxx"_s));
    EXPECT_FALSE(QFile::exists(AppPaths::path(u"picture/10000003.jpg"_s)));
    // Only the deleted goods' own picture is removed.
    EXPECT_TRUE(QFile::exists(AppPaths::path(u"picture/10000001.jpg"_s)));
}

TEST_F(GoodsRecordsTest, BatchDeleteListsTheRefusedAndCountsTheDeleted)
{
    run({u"insert into jxc_scrksp (gl_djh, g_sn) values ('SC24030510003', '10000001')"_s});
    const GoodsRecords::BatchDeleted result = GoodsRecords::deleteGoodsBatch(
        {{u"00000000"_s, u"优惠商品"_s}, {u"10000001"_s, u"苹果A"_s}, {u"10000002"_s, u"香蕉"_s},
         {u"10000003"_s, u"停用品"_s}});
    // Only refused goods get a line, with two spaces between the name and the reason. 10000002 and
    // 10000003 have no documents here, so two goods are deleted.
    EXPECT_EQ(result.lines,
              (QStringList{u"商品编号：00000000 商品名称：优惠商品  为系统内置商品，不能删除！"_s,
                           u"商品编号：10000001 商品名称：苹果A  已发生过业务，单据号：SC24030510003 不能删除！"_s}));
    EXPECT_EQ(result.deleted, 2);
    EXPECT_EQ(GoodsRecords::Texts::batchSummary(result.deleted), u"成功删除：2  个商品信息。"_s);
    EXPECT_EQ(Db::getSqlValue(u"select group_concat(g_sn, ' ') from (select g_sn from jxc_goods "
                              u"order by g_sn)"_s),
              u"00000000 10000001 10010001 77770001"_s);
}

TEST_F(GoodsRecordsTest, ForbidInvertsEachAndSkipsThePlaceholder)
{
    // Each id's flag is inverted, but the placeholder is skipped and not counted, so three ids
    // give 2 and the placeholder stays forbidden.
    EXPECT_EQ(GoodsRecords::toggleForbidden(
                  {idOf(u"10000001"_s), idOf(u"10000003"_s), idOf(u"00000000"_s)}),
              2);
    EXPECT_EQ(field(u"10000001"_s, u"g_jy"_s), u"1"_s);
    EXPECT_EQ(field(u"10000003"_s, u"g_jy"_s), u"0"_s);
    EXPECT_EQ(field(u"00000000"_s, u"g_jy"_s), u"1"_s);
    EXPECT_EQ(GoodsRecords::toggleForbidden({}), 0);
}

TEST_F(GoodsRecordsTest, ClassChangeShortCodeAndWholesalePrices)
{
    GoodsRecords::changeClass({idOf(u"10000001"_s), idOf(u"10000002"_s)}, u"1001"_s);
    // Both gc_sn and gc_cid come from the target class: 饮料 was inserted with gc_cid 4.
    EXPECT_EQ(field(u"10000002"_s, u"gc_sn||' '||gc_cid"_s), u"1001 4"_s);
    // A class code that is unknown or empty is rejected with DbError.
    EXPECT_THROW(GoodsRecords::changeClass({idOf(u"10000001"_s)}, u"9999"_s), DbError);
    EXPECT_THROW(GoodsRecords::changeClass({idOf(u"10000001"_s)}, u""_s), DbError);

    // The short code is trimmed and upper-cased, $ is replaced by ￥, and the stored value is
    // returned.
    EXPECT_EQ(GoodsRecords::setShortCode(idOf(u"10000003"_s), u" ab$c "_s), u"AB￥C"_s);
    EXPECT_EQ(field(u"10000003"_s, u"g_jm"_s), u"AB￥C"_s);

    // Exactly the class "1000" (10000003 alone now): the subclass's goods keep their prices.
    run({u"update jxc_goods set g_sj=12.99 where g_sn in ('10000003', '10000002')"_s,
         u"update jxc_goods set g_sj=1 where g_sn='00000000'"_s});
    // The target column is the base column times the factor for goods of exactly this class: 12.99
    // × 0.85 = 11.0415. One goods changes, and 10000002 in the subclass keeps an empty g_sj1.
    EXPECT_EQ(GoodsRecords::setWholesalePrices(u"g_sj1"_s, u"g_sj"_s, 0.85, u"1000"_s), 1);
    EXPECT_EQ(field(u"10000003"_s, u"g_sj1"_s), u"11.0415"_s);
    EXPECT_EQ(field(u"10000002"_s, u"g_sj1"_s), QString());
    // Every goods, the placeholder included; stored to 6 places.
    EXPECT_EQ(GoodsRecords::setWholesalePrices(u"g_sj2"_s, u"g_sj"_s, 0.3333333, std::nullopt), 6);
    EXPECT_EQ(field(u"00000000"_s, u"g_sj2"_s), u"0.333333"_s);
    // The target must be a price column and the base a plain column name; stock or an expression
    // is rejected.
    EXPECT_THROW(GoodsRecords::setWholesalePrices(u"g_kc"_s, u"g_sj"_s, 1, std::nullopt), DbError);
    EXPECT_THROW(GoodsRecords::setWholesalePrices(u"g_sj1"_s, u"g_sj=0, g_kc"_s, 1, std::nullopt), DbError);
}

TEST_F(GoodsRecordsTest, PriceTagsCarryTheCompanyAndFollowSearchOrClass)
{
    // The apostrophe shows the company name reaches the row unaltered.
    Session::state().companyShortName = u"老王's 店"_s;
    const Db::Rows one = GoodsRecords::priceTagRow(idOf(u"10000001"_s));
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one[0].text(u"company"_s), u"老王's 店"_s);
    EXPECT_EQ(one[0].text(u"gc_name"_s), u"默认类别"_s);

    struct Case
    {
        const char *what;
        QString search;
        QString classCode;
        bool showDisabled;
        QStringList expected;
    };
    const Case cases[] = {
        {"search ignores the class", u"香"_s, u"1001"_s, false, {u"10000002"_s}},
        {"class only, no subclasses", {}, u"1000"_s, false, {u"10000001"_s}},
        {"class with disabled", {}, u"1000"_s, true, {u"10000001"_s, u"10000003"_s}},
        {"root: every enabled goods", {}, {}, false, {u"10000001"_s, u"10000002"_s, u"10010001"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(GoodsRecords::priceTagRows(c.search, c.classCode, c.showDisabled)), c.expected)
            << c.what;
}

} // namespace
