/*
 * Tests the process-wide Session. They cover isTrue's reading of stored flags, hasRight and
 * hasOperatorRight reading single characters of role right strings, and loadSettings filling State
 * from jxc_xtcs, the company row, the current role and jxc_backup. They also cover writeLog's need
 * for a caller transaction, the shared HandOver object and the product texts. SessionTest resets
 * State and HandOver before each test and logs in as admin with role 100001, because that state
 * outlives a single test. Each test writes rows through exec, addRole or a Tx block, then calls
 * loadSettings or the method under test and compares fields.
 */
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/productinfo.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs statements as one command on the open account set.
void exec(const QString &sql, const Db::Params &params = {})
{
    // The commit is needed for the change to stay. A Tx left uncommitted rolls back, so
    // loadSettings would read the old values.
    Db::Tx tx;
    Db::execSql(sql, params);
    tx.commit();
}

// A role with the given qtcz string (NULL when `qtcz` is null) and one
// operator in it.
void addRole(const QString &roleSN, const QVariant &qtcz, const QString &operatorName)
{
    Db::Tx tx;
    // Role and operator share one number. cggl is "10", so position 1 is on and position 2 off,
    // which the "second character 0" case relies on. A null QVariant binds as NULL for qtcz.
    Db::execSql(u"insert into jxc_role (r_sn, r_name, cggl, qtcz) values (?, ?, ?, ?)"_s,
                {roleSN, u"角色"_s + roleSN, u"10"_s, qtcz});
    Db::execSql(u"insert into jxc_admin (a_sn, a_name, r_sn, a_pwd) values (?, ?, ?, '')"_s,
                {roleSN, operatorName, roleSN});
    tx.commit();
}

// The session state is process-wide: every test starts from a clean one,
// logged in as the built-in operator.
class SessionTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // state() and handOver() return shared objects, so plain fresh values are assigned to drop
        // anything an earlier test left behind.
        Session::state() = Session::State{};
        Session::handOver() = Session::HandOver{};
        Session::state().curOperatorName = u"admin"_s;
        Session::state().curRoleSN = u"100001"_s;
    }
};

// Per these cases, only the empty string, "0" and exactly "False" read as false. "false", "FALSE",
// "00", "-1" and a single space all read true, so the word test is case-sensitive.
TEST(SessionFlags, IsTrueReadsStoredFlags)
{
    const struct
    {
        QString text;
        bool expected;
    } cases[] = {
        {u""_s, false},     {u"0"_s, false},    {u"False"_s, false}, {u"false"_s, true},
        {u"FALSE"_s, true}, {u"1"_s, true},    {u"-1"_s, true},     {u"True"_s, true},
        {u"true"_s, true},  {u"2"_s, true},     {u"00"_s, true},     {u" "_s, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Session::isTrue(c.text), c.expected) << c.text.toStdString();
}

TEST_F(SessionTest, HasRightReadsTheCurrentRolesString)
{
    addRole(u"100002"_s, u"111111111111"_s, u"张三"_s);       // 12 positions
    addRole(u"100003"_s, u"1111111111101"_s, u"李四"_s);      // position 12 off
    addRole(u"100004"_s, QVariant(), u"王五"_s);              // no qtcz string

    // Positions count from 1. Position 0, a position past the string's end, a '0' character, a
    // NULL string, an unknown role and an empty role all give false. A '1' at the position gives
    // true. The built-in role's qtcz and wlzk strings reach position 60 and no further.
    const struct
    {
        const char *name;
        QString role;
        QString column;
        int position;
        bool expected;
    } cases[] = {
        {"built-in role, first position", u"100001"_s, u"qtcz"_s, 1, true},
        {"built-in role, last position", u"100001"_s, u"qtcz"_s, 60, true},
        {"built-in role, past its string", u"100001"_s, u"qtcz"_s, 61, false},
        {"built-in role, other column", u"100001"_s, u"wlzk"_s, 60, true},
        {"position 0", u"100001"_s, u"qtcz"_s, 0, false},
        {"short string, last position", u"100002"_s, u"qtcz"_s, 12, true},
        {"short string, past its end", u"100002"_s, u"qtcz"_s, 13, false},
        {"a 0 in the string", u"100003"_s, u"qtcz"_s, 12, false},
        {"a 1 after a 0", u"100003"_s, u"qtcz"_s, 13, true},
        {"second character 0", u"100003"_s, u"cggl"_s, 2, false},
        {"NULL string", u"100004"_s, u"qtcz"_s, 1, false},
        {"missing role", u"999999"_s, u"qtcz"_s, 1, false},
        {"no role at all", u""_s, u"qtcz"_s, 1, false},
    };
    for (const auto &c : cases) {
        // hasRight reads whichever role curRoleSN names, so switching it per case selects that
        // case's string.
        Session::state().curRoleSN = c.role;
        EXPECT_EQ(Session::hasRight(c.column, c.position), c.expected) << c.name;
    }
}

TEST_F(SessionTest, HasRightRefusesAColumnThatIsNotARightString)
{
    // A column jxc_role lacks is a database error for the caller; text that
    // is no column name never reaches the statement.
    EXPECT_THROW(Session::hasRight(u"nosuch"_s, 1), DbError);
    // Text holding a space, a comment marker or a quote raises DbError instead of being spliced
    // into the statement.
    EXPECT_THROW(Session::hasRight(u"qtcz from jxc_admin --"_s, 1), DbError);
    EXPECT_THROW(Session::hasOperatorRight(u"qtcz'"_s, 1, u"admin"_s), DbError);
}

TEST_F(SessionTest, HasOperatorRightReadsTheNamedOperatorsRole)
{
    addRole(u"100002"_s, u"111111111110"_s, u"张三"_s);
    // The current role has nothing: the answers come from the named
    // operators' roles only.
    Session::state().curRoleSN = u"999999"_s;

    const struct
    {
        QString operatorName;
        int position;
        bool expected;
    } cases[] = {
        {u"admin"_s, 12, true},  {u"admin"_s, 60, true},  {u"admin"_s, 61, false},
        {u"ADMIN"_s, 12, true},  {u"张三"_s, 11, true},   {u"张三"_s, 12, false},
        {u"张三"_s, 13, false},  {u"nobody"_s, 1, false}, {u""_s, 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Session::hasOperatorRight(u"qtcz"_s, c.position, c.operatorName), c.expected)
            << c.operatorName.toStdString() << " at " << c.position;
}

TEST_F(SessionTest, LoadSettingsReadsTheDefaultsOfANewAccountSet)
{
    using ProductInfo::Text;
    Session::loadSettings();
    const Session::State &s = Session::state();

    // The defaults cs_xsws=2 and cs_cbjs=2 give both decimal counts.
    // EveryParameterComesFromItsOwnColumn shows money comes from cs_xsws and quantity from
    // cs_cbjs.
    EXPECT_EQ(s.paramMoneyDecimals, 2);
    EXPECT_EQ(s.paramQtyDecimals, 2);
    // Stored as 0 here, this reads "0". An empty or NULL cs_jews would read "2" instead, as
    // StoredValuesReadAsTheirText shows.
    EXPECT_EQ(s.paramTotalDecimals, u"0"_s);
    // These four follow the first-start values of cs_cgdj (0), cs_xsdj (1), cs_xsjgts (1) and
    // cs_activatets (1).
    EXPECT_EQ(s.paramPurchasePriceSource, u"0"_s);
    EXPECT_EQ(s.paramSalePriceSource, u"1"_s);
    EXPECT_EQ(s.paramDiscountBalance, u"1"_s);
    EXPECT_EQ(s.paramDefaultSettlement, u"1"_s);
    EXPECT_EQ(s.paramMinDiscount, u"0"_s);
    EXPECT_EQ(s.paramMerchantId, u""_s);
    EXPECT_TRUE(Session::isTrue(s.paramAllowZeroStockIssue));
    EXPECT_TRUE(Session::isTrue(s.paramLevelPrices));
    EXPECT_TRUE(Session::isTrue(s.paramShowGoodsNote));
    EXPECT_FALSE(Session::isTrue(s.paramAuxUnits));
    EXPECT_FALSE(Session::isTrue(s.paramRoundTotals));
    EXPECT_FALSE(Session::isTrue(s.paramHideCurrencySign));

    EXPECT_EQ(s.companyName, ProductInfo::text(Text::MakerCompanyName));
    EXPECT_EQ(s.companyShortName, ProductInfo::text(Text::MakerBrandSoftware));
    EXPECT_EQ(s.companyTele, ProductInfo::text(Text::MakerTelephone));
    EXPECT_EQ(s.companyAddress, u""_s);

    // The built-in role holds both price rights.
    EXPECT_EQ(s.rightShowCost, u"1"_s);
    EXPECT_EQ(s.rightShowSalePrice, u"1"_s);
    // Both templates are the plain ones because the sale-price right is held, per
    // PriceRightsChooseTheSalesTemplates.
    EXPECT_EQ(s.saleTemplateFile, u"spxs.fr3"_s);
    EXPECT_EQ(s.saleReturnTemplateFile, u"xsth.fr3"_s);

    // A new account set has no backup row.
    EXPECT_EQ(s.backupIntervalHours, 0);
    EXPECT_EQ(s.backupAuto, u""_s);
    EXPECT_EQ(s.backupOnExit, u""_s);
}

TEST_F(SessionTest, EveryParameterComesFromItsOwnColumn)
{
    using S = Session::State;
    const struct
    {
        const char *column;
        QString S::*value;
    } parameters[] = {
        {"cs_cgdj", &S::paramPurchasePriceSource},   {"cs_xsdj", &S::paramSalePriceSource},
        {"cs_xgdj", &S::paramAllowSalePriceEdit},    {"cs_kc", &S::paramAllowZeroStockIssue},
        {"cs_spbh", &S::paramAutoGoodsSN},           {"cs_hcj", &S::paramSearchOnEnter},
        {"cs_ct", &S::paramReturnSupplierGoodsOnly}, {"cs_xt", &S::paramReturnCustomerGoodsOnly},
        {"cs_shdj", &S::paramReviewOnSave},          {"cs_tx", &S::paramShowReminders},
        {"cs_mryt", &S::paramShowDailyTip},          {"cs_djrq", &S::paramDocDateSource},
        {"cs_dysx", &S::paramPrintLineOrder},        {"cs_cs001", &S::paramWarnPrepayShort},
        {"cs_cs003", &S::paramHideCurrencySign},     {"cs_cs013", &S::paramLevelPrices},
        {"cs_cs014", &S::paramSaleTimeStamp},        {"cs_bcqdy", &S::paramNoPrintBeforeSave},
        {"cs_djzddy", &S::paramPrintOnSave},         {"cs_tmzdsc", &S::paramPickOnDoubleClick},
        {"cs_zjews", &S::paramRoundTotals},          {"cs_jews", &S::paramTotalDecimals},
        {"cs_pyjm", &S::paramPinyinGoodsSN},         {"cs_possk", &S::paramShowGoodsNote},
        {"cs_ys", &S::paramUseColour},               {"cs_huojia", &S::paramUseShelf},
        {"cs_chandi", &S::paramUseOrigin},           {"cs_xsjgts", &S::paramDiscountBalance},
        {"cs_activatets", &S::paramDefaultSettlement},
        {"cs_activate", &S::paramShowCustomerHistory},
        {"cs_employ", &S::paramShowSupplierHistory}, {"cs_wxzf", &S::paramScanPay},
        {"cs_mchid", &S::paramMerchantId},           {"cs_key", &S::paramMerchantKey},
        {"cs_cgje", &S::paramPurchasePaidDefault},   {"cs_xsje", &S::paramSalePaidDefault},
        {"cs_fzdw", &S::paramAuxUnits},              {"cs_jhzk", &S::paramDiscounts},
        {"cs_zdzk", &S::paramMinDiscount},
    };
    // Each column holds its own name, so a value read from a wrong column
    // shows which one.
    {
        // Every listed column is set to its own name as text, so any field holding the wrong
        // column's name shows the mix-up.
        Db::Tx tx;
        for (const auto &p : parameters) {
            const QString column = QString::fromLatin1(p.column);
            Db::execSql(u"update jxc_xtcs set "_s + column + u"=?"_s, {column});
        }
        // These two are set to distinct numbers because they are read into integers: cs_xsws gives
        // money decimals 4, and cs_cbjs gives quantity decimals 3.
        Db::execSql(u"update jxc_xtcs set cs_xsws=4, cs_cbjs=3"_s);
        tx.commit();
    }
    Session::loadSettings();
    for (const auto &p : parameters)
        EXPECT_EQ(Session::state().*p.value, QString::fromLatin1(p.column));
    EXPECT_EQ(Session::state().paramMoneyDecimals, 4);
    EXPECT_EQ(Session::state().paramQtyDecimals, 3);
}

TEST_F(SessionTest, StoredValuesReadAsTheirText)
{
    using S = Session::State;
    const struct
    {
        const char *name;
        const char *column;
        QVariant stored;
        QString S::*value;
        QString expected;
    } cases[] = {
        {"empty total decimals", "cs_jews", u""_s, &S::paramTotalDecimals, u"2"_s},
        {"NULL total decimals", "cs_jews", QVariant(), &S::paramTotalDecimals, u"2"_s},
        {"zero total decimals", "cs_jews", 0, &S::paramTotalDecimals, u"0"_s},
        {"three total decimals", "cs_jews", 3, &S::paramTotalDecimals, u"3"_s},
        {"flag on", "cs_fzdw", 1, &S::paramAuxUnits, u"1"_s},
        {"flag off", "cs_fzdw", 0, &S::paramAuxUnits, u"0"_s},
        {"discount rate", "cs_zdzk", 0.8, &S::paramMinDiscount, u"0.8"_s},
        {"merchant key with a quote", "cs_key", u"k'ey"_s, &S::paramMerchantKey, u"k'ey"_s},
    };
    for (const auto &c : cases) {
        // Cases share columns and run in order, each overwriting the value before it and
        // reloading, so each check sees only its own stored value.
        exec(u"update jxc_xtcs set "_s + QString::fromLatin1(c.column) + u"=?"_s, {c.stored});
        Session::loadSettings();
        EXPECT_EQ(Session::state().*c.value, c.expected) << c.name;
    }
}

TEST_F(SessionTest, PriceRightsChooseTheSalesTemplates)
{
    const struct
    {
        const char *name;
        QVariant qtcz;
        QString showCost;
        QString showSalePrice;
        QString saleTemplate;
        QString returnTemplate;
    } cases[] = {
        {"both rights", u"1111111111111"_s, u"1"_s, u"1"_s, u"spxs.fr3"_s, u"xsth.fr3"_s},
        {"string of 12", u"111111111111"_s, u"1"_s, u"0"_s, u"spxs4.fr3"_s, u"xsth4.fr3"_s},
        {"cost hidden", u"1111111111101"_s, u"0"_s, u"1"_s, u"spxs.fr3"_s, u"xsth.fr3"_s},
        {"no string", QVariant(), u"0"_s, u"0"_s, u"spxs4.fr3"_s, u"xsth4.fr3"_s},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Roles run from 200001 upward, one per case, so addRole never inserts a number already
        // present.
        const QString role = QString::number(200000 + ++n);
        addRole(role, c.qtcz, u"操作员"_s + role);
        Session::state().curRoleSN = role;
        Session::loadSettings();
        const Session::State &s = Session::state();
        EXPECT_EQ(s.rightShowCost, c.showCost) << c.name;
        EXPECT_EQ(s.rightShowSalePrice, c.showSalePrice) << c.name;
        EXPECT_EQ(s.saleTemplateFile, c.saleTemplate) << c.name;
        EXPECT_EQ(s.saleReturnTemplateFile, c.returnTemplate) << c.name;
    }
}

TEST_F(SessionTest, BackupFlagsReadOneWhenSet)
{
    const struct
    {
        const char *name;
        QVariant hours;
        QVariant autoFlag;
        QVariant exitFlag;
        int expectedHours;
        QString expectedAuto;
        QString expectedExit;
    } cases[] = {
        {"flags stored 1/0", 2, 1, 0, 2, u"1"_s, u"0"_s},
        {"flags stored as words", 24, u"True"_s, u"False"_s, 24, u"1"_s, u"False"_s},
        {"-1 for set", 1, -1, 1, 1, u"1"_s, u"1"_s},
        {"no interval", QVariant(), 0, 0, 0, u"0"_s, u"0"_s},
    };
    for (const auto &c : cases) {
        {
            Db::Tx tx;
            // Deleting first leaves exactly one backup row for loadSettings to read.
            Db::execSql(u"delete from jxc_backup"_s);
            Db::execSql(u"insert into jxc_backup (back_sj, back_auto, back_exit) values (?, ?, ?)"_s,
                        {c.hours, c.autoFlag, c.exitFlag});
            tx.commit();
        }
        Session::loadSettings();
        const Session::State &s = Session::state();
        EXPECT_EQ(s.backupIntervalHours, c.expectedHours) << c.name;
        EXPECT_EQ(s.backupAuto, c.expectedAuto) << c.name;
        EXPECT_EQ(s.backupOnExit, c.expectedExit) << c.name;
    }
}

TEST_F(SessionTest, LoadSettingsReloadsCompanyAndKeepsTheLoginState)
{
    Session::State &s = Session::state();
    s.curOperatorName = u"张三"_s;
    s.curDbFileName = u"jxc.db"_s;
    s.curAccountSetName = u"本店帐套"_s;
    s.localIP = u"192.168.1.5"_s;
    exec(u"update jxc_company set c_name=?, c_tele=?, c_address=?, c_jc=?"_s,
         {u"本店"_s, u"010-1234"_s, u"北京路1号"_s, u"本店简称"_s});

    // The company texts are read again, while the login fields (operator, role, database file,
    // account set and local address) are left as they were.
    Session::loadSettings();
    EXPECT_EQ(s.companyName, u"本店"_s);
    EXPECT_EQ(s.companyTele, u"010-1234"_s);
    EXPECT_EQ(s.companyAddress, u"北京路1号"_s);
    EXPECT_EQ(s.companyShortName, u"本店简称"_s);
    EXPECT_EQ(s.curOperatorName, u"张三"_s);
    EXPECT_EQ(s.curRoleSN, u"100001"_s);
    EXPECT_EQ(s.curDbFileName, u"jxc.db"_s);
    EXPECT_EQ(s.curAccountSetName, u"本店帐套"_s);
    EXPECT_EQ(s.localIP, u"192.168.1.5"_s);

    // Without a company row the company texts are empty, not the old ones.
    exec(u"delete from jxc_company"_s);
    Session::loadSettings();
    EXPECT_EQ(s.companyName, u""_s);
    EXPECT_EQ(s.companyShortName, u""_s);
}

TEST_F(SessionTest, AMissingParameterColumnKeepsItsEarlierValue)
{
    Session::State &s = Session::state();
    s.paramScanPay = u"earlier"_s;
    s.paramQtyDecimals = 5;
    s.paramPurchasePriceSource = u"earlier"_s;
    {
        // A database not yet upgraded: one column missing, one under an old
        // name; the columns after them are still read.
        Db::Tx tx;
        // Dropping cs_wxzf and renaming cs_cbjs leave paramScanPay and paramQtyDecimals untouched.
        // Columns after them, and the role rights behind saleTemplateFile, are still read.
        Db::execSql(u"alter table jxc_xtcs drop column cs_wxzf"_s);
        Db::execSql(u"alter table jxc_xtcs rename column cs_cbjs to cs_cbjs_old"_s);
        Db::execSql(u"update jxc_xtcs set cs_cgdj=2, cs_xsws=4, cs_fzdw=1, cs_zdzk=0.9"_s);
        tx.commit();
    }
    Session::loadSettings();
    EXPECT_EQ(s.paramScanPay, u"earlier"_s);
    EXPECT_EQ(s.paramQtyDecimals, 5);
    EXPECT_EQ(s.paramPurchasePriceSource, u"2"_s);
    EXPECT_EQ(s.paramMoneyDecimals, 4);
    EXPECT_EQ(s.paramAuxUnits, u"1"_s);
    EXPECT_EQ(s.paramMinDiscount, u"0.9"_s);
    EXPECT_EQ(s.saleTemplateFile, u"spxs.fr3"_s);
}

TEST_F(SessionTest, AMissingParameterTableKeepsEveryEarlierValue)
{
    Session::State &s = Session::state();
    s.paramMoneyDecimals = 3;
    s.paramAuxUnits = u"1"_s;
    exec(u"drop table jxc_xtcs"_s);

    // With the whole parameter table gone, loadSettings does not throw and keeps every parameter
    // field, yet still reads the company and role parts.
    ASSERT_NO_THROW(Session::loadSettings());
    EXPECT_EQ(s.paramMoneyDecimals, 3);
    EXPECT_EQ(s.paramAuxUnits, u"1"_s);
    // Company, rights and backup are still read.
    EXPECT_EQ(s.companyName, ProductInfo::text(ProductInfo::Text::MakerCompanyName));
    EXPECT_EQ(s.saleTemplateFile, u"spxs.fr3"_s);
}

TEST_F(SessionTest, WriteLogWritesTheClocksTimeAndTheOperator)
{
    Session::state().curOperatorName = u"张三"_s;
    {
        Db::Tx tx;
        Session::writeLog(u"登录系统"_s);
        // The quote in the note is stored as written, so the text is bound rather than spliced
        // into SQL.
        Session::writeLog(u"删除单据'CJ'"_s);
        tx.commit();
    }
    const Db::Rows rows =
        Db::openQuerySelect(u"select log_time, a_name, log_note from jxc_log order by id"_s);
    ASSERT_EQ(rows.count(), 2);
    // The stored time is the exact text of the clock the session reads during the test.
    EXPECT_EQ(rows[0].text(u"log_time"_s), u"2026-12-12 10:00:00"_s);
    EXPECT_EQ(rows[0].text(u"a_name"_s), u"张三"_s);
    EXPECT_EQ(rows[0].text(u"log_note"_s), u"登录系统"_s);
    EXPECT_EQ(rows[1].text(u"log_note"_s), u"删除单据'CJ'"_s);
}

TEST_F(SessionTest, WriteLogBelongsToTheCallersTransaction)
{
    // Called outside any transaction, writeLog throws a DbError of kind Usage that names writeLog
    // as the routine.
    try {
        Session::writeLog(u"登录系统"_s);
        ADD_FAILURE() << "writeLog ran without a transaction";
    } catch (const DbError &e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Usage);
        EXPECT_EQ(e.routine(), u"writeLog"_s);
    }
    {
        // This Tx is never committed, so the log row is rolled back with it and the count stays 0.
        Db::Tx tx;
        Session::writeLog(u"审核单据"_s);
        // Rolled back with the command it belongs to.
    }
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_log"_s), u"0"_s);
}

TEST_F(SessionTest, HandOverValuesAreOneSharedObject)
{
    Session::HandOver &h = Session::handOver();
    // The HandOver reset in SetUp starts with closeAllowed true. A change made through one
    // reference is seen through the next call, so both calls reach the same object.
    EXPECT_TRUE(h.closeAllowed);
    h.selGoodsSN = u"10000001"_s;
    h.closeAllowed = false;
    EXPECT_EQ(Session::handOver().selGoodsSN, u"10000001"_s);
    EXPECT_FALSE(Session::handOver().closeAllowed);
}

// A plain TEST with no account set: initProductInfo must fill productTexts without a database. The
// telephone and web address are compared against ProductInfo::text itself rather than against
// literals.
TEST(SessionProductInfo, InitProductInfoCopiesTheMakerTexts)
{
    using ProductInfo::Text;
    Session::initProductInfo();
    const Session::ProductTexts &t = Session::productTexts();
    EXPECT_EQ(t.makerBrand, u"Brellis"_s);
    EXPECT_EQ(t.makerBrandSoftware, u"Brellis软件"_s);
    EXPECT_EQ(t.makerCompanyName, u"Quillon"_s);
    EXPECT_EQ(t.versionText, u"2019V3"_s);
    EXPECT_EQ(t.makerTelephone, ProductInfo::text(Text::MakerTelephone));
    EXPECT_EQ(t.makerWebAddress, ProductInfo::text(Text::MakerWebAddress));
}

} // namespace
