/*
 * Exercises the Lookups service for the Color, Unit, Shelf, Department, Zone and SupplierType
 * tables against the account set that AccountSetTest prepares. Each test calls Lookups directly
 * through rows, add, checkName, checkDelete, remove, modify, searchZones and salePrices, then
 * reads the stored rows back with raw SQL. Refusals arrive as Ledger::Refusal exceptions, and
 * refusalOf turns them into text so a test can compare that wording with what the matching check
 * function returns. Dumps of the whole account set, taken before and after a refused or failing
 * write, show that such a write leaves nothing behind.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "ledger/commands.h"
#include "services/lookups.h"

#include <QStringList>

namespace {

using namespace Qt::StringLiterals;
using Lookups::Table;

class LookupsTest : public AccountSetTest
{
protected:
    // Seeds test data inside one Db::Tx and commits only after every statement has run, so an
    // exception from execSql skips the commit.
    static void run(const QStringList &statements)
    {
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql);
        tx.commit();
    }

    // Keeps the order that Lookups::rows returns and reads each row's name column from the table's
    // Def, so the list shows the service's own ordering.
    static QStringList names(Table table)
    {
        QStringList out;
        for (const Db::Row &r : Lookups::rows(table))
            out << r.text(Lookups::def(table).nameColumn);
        return out;
    }

    // An empty result means the command finished without a Ledger::Refusal. Any other exception
    // passes through to the test.
    static QString refusalOf(const std::function<void()> &command)
    {
        try {
            command();
        } catch (const Ledger::Refusal &refusal) {
            return refusal.text();
        }
        return {};
    }
};

TEST_F(LookupsTest, ListsFollowEachTablesOrder)
{
    EXPECT_EQ(names(Table::Color), (QStringList{u"蓝色"_s, u"红色"_s}));
    EXPECT_EQ(names(Table::Unit), (QStringList{u"套"_s, u"台"_s}));
    EXPECT_EQ(names(Table::Shelf), (QStringList{u"默认货架"_s}));
    EXPECT_EQ(names(Table::Department).first(), u"默认部门"_s);
    EXPECT_EQ(names(Table::Zone).size(), 3);
    EXPECT_EQ(names(Table::SupplierType).last(), u"C级供货商"_s);
}

// Names are trimmed and escaped before they are stored. The apostrophe and ASCII hyphen become
// typographic or full-width forms, but Zone's lighter escaper keeps "-" and the parentheses as
// typed.
TEST_F(LookupsTest, AddStoresTrimmedEscapedNameUnderANewCode)
{
    struct Case { Table table; QString typed; QString stored; };
    const Case cases[] = {
        {Table::Color, u"  A'B "_s, u"A‘B"_s},
        {Table::Unit, u"箱"_s, u"箱"_s},
        {Table::Shelf, u"A-B"_s, u"A－B"_s},
        {Table::Department, u"销售部"_s, u"销售部"_s},
        {Table::Zone, u"A-B (北)"_s, u"A-B (北)"_s},          // light escaper keeps - ( )
        {Table::SupplierType, u"D'级"_s, u"D‘级"_s},
    };
    for (const Case &c : cases) {
        const Lookups::Def &d = Lookups::def(c.table);
        // The returned code is the key used below to read the stored name back.
        const QString code = Lookups::add(c.table, c.typed);
        EXPECT_EQ(code.size(), 6) << d.table.toStdString();
        EXPECT_EQ(Db::getSqlValue(u"select %1 from %2 where %3=?"_s.arg(d.nameColumn, d.table, d.codeColumn),
                                  {code}),
                  c.stored)
            << d.table.toStdString();
    }
}

// A name of only spaces counts as empty, so names are trimmed before the check. add must refuse
// with the same text that checkName returns and write nothing.
TEST_F(LookupsTest, EmptyNamesAreRefusedWithTheTablesText)
{
    const std::pair<Table, QString> cases[] = {
        {Table::Color, u"颜色名称必须填写！"_s},       {Table::Unit, u"单位名称必须填写！"_s},
        {Table::Shelf, u"货架名称必须填写！"_s},       {Table::Department, u"部门名称必须填写！"_s},
        {Table::Zone, u"地区名称必须填写！"_s},        {Table::SupplierType, u"供货商类型名称必须填写！"_s},
    };
    for (const auto &[table, text] : cases) {
        EXPECT_EQ(Lookups::checkName(table, u"   "_s).value_or(QString()), text);
        const QString before = TestDb::dump(Db::accountSet());
        EXPECT_EQ(refusalOf([t = table] { Lookups::add(t, u" "_s); }), text);
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    }
}

// The seeded rows reference departments 100002 and 100003, customer region 地市区域, and supplier
// region 省会地区 with supplier type B级. These references are what the refusing cases below rely on.
TEST_F(LookupsTest, DeleteGuardsRefuseValuesStillCarried)
{
    run({u"insert into jxc_bmlyd (de_sn) values ('100002')"_s,
         u"insert into jxc_scrkd (de_sn) values ('100003')"_s,
         u"insert into jxc_khxx (kh_sn,z_name) values ('K1','地市区域')"_s,
         u"insert into jxc_ghsxx (ghs_sn,z_name,gt_name) values ('G1','省会地区','B级供货商')"_s});
    struct Case { const char *name; Table table; QString code; QString refusal; };
    // The built-in shelf 100001 is refused without any seeded reference. A zone carried only by a
    // customer gets the same refusal text as one carried by a supplier. Cases with an empty
    // refusal must actually delete.
    const Case cases[] = {
        {"built-in shelf", Table::Shelf, u"100001"_s, u"默认货架不能删除！"_s},
        {"department on a requisition", Table::Department, u"100002"_s, u"该部门已经在使用，不能删除！"_s},
        {"department on a production receipt", Table::Department, u"100003"_s, u"该部门已经在使用，不能删除！"_s},
        {"region of a customer only", Table::Zone, u"100002"_s, u"该地区供货商在使用，不能删除！"_s},
        {"region of a supplier", Table::Zone, u"100001"_s, u"该地区供货商在使用，不能删除！"_s},
        {"supplier type carried", Table::SupplierType, u"100002"_s, u"该类型供货商在使用，不能删除！"_s},
        {"unit 台", Table::Unit, u"100001"_s, {}},
        {"unused department 100001", Table::Department, u"100001"_s, {}},
        {"unused region", Table::Zone, u"100003"_s, {}},
        {"unused type", Table::SupplierType, u"100001"_s, {}},
        {"colour", Table::Color, u"100001"_s, {}},
    };
    for (const Case &c : cases) {
        const Lookups::Def &d = Lookups::def(c.table);
        EXPECT_EQ(Lookups::checkDelete(c.table, c.code).value_or(QString()), c.refusal) << c.name;
        EXPECT_EQ(refusalOf([&] { Lookups::remove(c.table, c.code); }), c.refusal) << c.name;
        // A refused delete must keep the row, and an allowed delete must remove it, so existence
        // has to match whether a refusal text was expected.
        const bool stays = Db::exists(u"select 1 from %1 where %2=?"_s.arg(d.table, d.codeColumn), {c.code});
        EXPECT_EQ(stays, !c.refusal.isEmpty()) << c.name;
    }
}

TEST_F(LookupsTest, DefaultFlagIsExclusiveAndModifyKeepsInitials)
{
    Lookups::modify(Table::Zone, u"100001"_s, u"省会地区"_s, true);
    const QString code = Lookups::add(Table::Zone, u"沿海"_s, true);
    // group_concat over z_default=1 returns only the new code, which shows that adding with the
    // default flag cleared the flag set on 100001 just before.
    EXPECT_EQ(Db::getSqlValue(u"select group_concat(z_sn) from jxc_zone where z_default=1"_s), code);
    Lookups::modify(Table::Zone, code, u"内陆"_s, false);
    // Modifying with false clears the flag and does not move it elsewhere, so no zone is left as
    // the default.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_zone where z_default=1"_s), u"0"_s);
    // After the rename to 内陆, the initials column z_jm is expected to hold NL.
    EXPECT_EQ(Db::getSqlValue(u"select z_jm from jxc_zone where z_sn=?"_s, {code}), u"NL"_s);

    Lookups::modify(Table::SupplierType, u"100003"_s, u"C级"_s, true);
    Lookups::modify(Table::SupplierType, u"100002"_s, u"B级"_s, true);
    // The later modify wins, so only B级 keeps the supplier-type default.
    EXPECT_EQ(Db::getSqlValue(u"select group_concat(gt_name) from jxc_ghstype where gt_default=1"_s), u"B级"_s);

    // Modifying a code that does not exist is refused with the deleted-record text, not silently
    // ignored.
    EXPECT_EQ(refusalOf([] { Lookups::modify(Table::Department, u"999999"_s, u"x"_s); }), u"该记录已被删除！"_s);
}

TEST_F(LookupsTest, ZoneSearchMatchesRawOrEscapedText)
{
    Lookups::add(Table::Zone, u"A-B"_s);
    run({u"insert into jxc_zone (z_sn,z_name,z_jm) values ('200001','C－D','CD')"_s});
    // searchZones is expected to match the name as typed or escaped, the initials and the code.
    // The 5 rows for a single space are the fixture's 3 zones plus A-B and C－D.
    const auto found = [](const QString &typed) {
        QStringList out;
        for (const Db::Row &r : Lookups::searchZones(typed))
            out << r.text(u"z_name"_s);
        return out;
    };
    EXPECT_EQ(found(u"A-B"_s), (QStringList{u"A-B"_s}));
    EXPECT_EQ(found(u"c-d"_s), (QStringList{u"C－D"_s}));
    EXPECT_EQ(found(u"shdq"_s), (QStringList{u"省会地区"_s}));
    EXPECT_EQ(found(u"100002"_s), (QStringList{u"地市区域"_s}));
    // A literal % must not act as a wildcard, so it finds nothing.
    EXPECT_EQ(found(u"%"_s), QStringList{});
    EXPECT_EQ(found(u" "_s).size(), 5);
}

TEST_F(LookupsTest, SalePricesOfAGoods)
{
    run({u"insert into jxc_goods (g_sn,g_name,g_sj,g_sj1,g_sj3) values ('G1','笔',10,9,7.5)"_s});
    // The result holds six price slots. Columns left out of the insert come back as 0, and an
    // unknown goods code gives no value at all.
    const auto prices = Lookups::salePrices(u"G1"_s);
    ASSERT_TRUE(prices.has_value());
    EXPECT_EQ(*prices, (std::array<double, 6>{10, 9, 0, 7.5, 0, 0}));
    EXPECT_FALSE(Lookups::salePrices(u"nope"_s).has_value());
}

TEST_F(LookupsTest, AFailedWriteLeavesTheBooksAsTheyWere)
{
    const QString before = TestDb::dump(Db::accountSet());
    // Any insert throws, so the add fails after whatever it wrote first, such as clearing other
    // defaults, and the dump proves those writes were undone too.
    Db::setWriteHook([](const QString &sql) {
        if (sql.startsWith(u"insert"_s))
            throw std::runtime_error("injected");
    });
    EXPECT_ANY_THROW(Lookups::add(Table::Zone, u"沿海"_s, true));
    // Clears the hook so the later dump and other tests can run without it.
    Db::setWriteHook({});
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

} // namespace
