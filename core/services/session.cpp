/*
 * Keeps the process's one State, HandOver and ProductTexts as function-local statics, so each is
 * built on first use and every caller shares the same object. loadSettings refreshes the State
 * from the open account set in a fixed order: the company row, then the jxc_xtcs parameters
 * through two tables of member pointers, then the default for total decimals, then the two price
 * rights with the print templates that follow from them, and last the backup row. The right checks
 * read one right string from jxc_role and test one character of it. writeLog appends to jxc_log
 * only inside a transaction the caller already holds.
 */
#include "session.h"

#include "clock.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/productinfo.h"

#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace {

// The parameters the forms read, one column of jxc_xtcs each, in load
// order. The two decimal counts are integers and handled apart.
struct ParameterColumn
{
    // The column name as a UTF-16 literal; loadParameters converts it with QString::fromUtf16 only
    // when it looks the column up.
    const char16_t *column;
    // The State member that receives the column's text; loadParameters writes it through s.*value.
    QString Session::State::*value;
};

using S = Session::State;

const ParameterColumn parameterColumns[] = {
    {u"cs_cgdj", &S::paramPurchasePriceSource},
    {u"cs_xsdj", &S::paramSalePriceSource},
    {u"cs_xgdj", &S::paramAllowSalePriceEdit},
    {u"cs_kc", &S::paramAllowZeroStockIssue},
    {u"cs_spbh", &S::paramAutoGoodsSN},
    {u"cs_hcj", &S::paramSearchOnEnter},
    {u"cs_ct", &S::paramReturnSupplierGoodsOnly},
    {u"cs_xt", &S::paramReturnCustomerGoodsOnly},
    {u"cs_shdj", &S::paramReviewOnSave},
    {u"cs_tx", &S::paramShowReminders},
    {u"cs_mryt", &S::paramShowDailyTip},
    {u"cs_djrq", &S::paramDocDateSource},
    {u"cs_dysx", &S::paramPrintLineOrder},
    {u"cs_cs001", &S::paramWarnPrepayShort},
    {u"cs_cs003", &S::paramHideCurrencySign},
    {u"cs_cs013", &S::paramLevelPrices},
    {u"cs_cs014", &S::paramSaleTimeStamp},
    {u"cs_bcqdy", &S::paramNoPrintBeforeSave},
    {u"cs_djzddy", &S::paramPrintOnSave},
    {u"cs_tmzdsc", &S::paramPickOnDoubleClick},
    {u"cs_zjews", &S::paramRoundTotals},
    {u"cs_jews", &S::paramTotalDecimals},
    {u"cs_pyjm", &S::paramPinyinGoodsSN},
    {u"cs_possk", &S::paramShowGoodsNote},
    {u"cs_ys", &S::paramUseColour},
    {u"cs_huojia", &S::paramUseShelf},
    {u"cs_chandi", &S::paramUseOrigin},
    {u"cs_xsjgts", &S::paramDiscountBalance},
    {u"cs_activatets", &S::paramDefaultSettlement},
    {u"cs_activate", &S::paramShowCustomerHistory},
    {u"cs_employ", &S::paramShowSupplierHistory},
    {u"cs_wxzf", &S::paramScanPay},
    {u"cs_mchid", &S::paramMerchantId},
    {u"cs_key", &S::paramMerchantKey},
    {u"cs_cgje", &S::paramPurchasePaidDefault},
    {u"cs_xsje", &S::paramSalePaidDefault},
    {u"cs_fzdw", &S::paramAuxUnits},
    {u"cs_jhzk", &S::paramDiscounts},
    {u"cs_zdzk", &S::paramMinDiscount},
};

struct IntegerColumn
{
    const char16_t *column;
    // Filled through integerValue rather than as text, so a stored "3" sets the int 3.
    int Session::State::*value;
};

const IntegerColumn integerColumns[] = {
    {u"cs_xsws", &S::paramMoneyDecimals},
    {u"cs_cbjs", &S::paramQtyDecimals},
};

// The texts of the sales print templates, with and without prices.
const QString saleTemplate = u"spxs.fr3"_s;
const QString saleReturnTemplate = u"xsth.fr3"_s;
// Used in place of the two above when the role lacks position 13 of qtcz.
const QString saleTemplateNoPrice = u"spxs4.fr3"_s;
const QString saleReturnTemplateNoPrice = u"xsth4.fr3"_s;

// A stored integer (decimals, hours): NULL, empty or non-numeric text reads 0.
int integerValue(const QVariant &value)
{
    bool ok = false;
    // The text is parsed as a double and then truncated, so "2.9" gives 2 and "abc" gives 0.
    const double d = Db::valueText(value).toDouble(&ok);
    return ok ? int(d) : 0;
}

// A flag of the backup row reads "1" when set; any other text is kept as
// stored (so a cleared flag stays "0").
QString backupFlag(const QString &stored)
{
    // Every set spelling is folded to "1": "-1" and "True" both become "1", while "", "0" and
    // "False" pass through unchanged.
    return Session::isTrue(stored) ? u"1"_s : stored;
}

void loadCompany(S &s)
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select c_name, c_tele, c_address, c_jc from jxc_company order by id limit 1"_s);
    // With no company row, all four fields are cleared rather than kept.
    if (rows.isEmpty()) {
        s.companyName.clear();
        s.companyTele.clear();
        s.companyAddress.clear();
        s.companyShortName.clear();
        return;
    }
    const Db::Row row = rows[0];
    s.companyName = row.text(u"c_name"_s);
    s.companyTele = row.text(u"c_tele"_s);
    s.companyAddress = row.text(u"c_address"_s);
    s.companyShortName = row.text(u"c_jc"_s);
}

// A database not yet upgraded may lack some of the columns: each missing
// column keeps its earlier value and the others are still read. A failing
// read (no table) keeps every earlier value, since the login goes on to
// upgrade the database.
void loadParameters(S &s)
{
    Db::Rows rows;
    try {
        // select * returns only the columns the table really has, so a column a database lacks
        // gets a negative index below and is skipped.
        rows = Db::openQuerySelect(u"select * from jxc_xtcs order by id limit 1"_s);
    } catch (const DbError &) {
        return;
    }
    // An empty table also keeps every earlier value, the two integers included.
    if (rows.isEmpty())
        return;

    for (const ParameterColumn &p : parameterColumns) {
        const int column = rows.columnIndex(QString::fromUtf16(p.column));
        if (column >= 0)
            s.*p.value = Db::valueText(rows.cell(0, column));
    }
    for (const IntegerColumn &p : integerColumns) {
        const int column = rows.columnIndex(QString::fromUtf16(p.column));
        if (column >= 0)
            s.*p.value = integerValue(rows.cell(0, column));
    }
}

void loadBackup(S &s)
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select back_sj, back_auto, back_exit from jxc_backup order by id limit 1"_s);
    // With no backup row the interval is 0 and both flags are empty, which isTrue reads as off.
    if (rows.isEmpty()) {
        s.backupIntervalHours = 0;
        s.backupAuto.clear();
        s.backupOnExit.clear();
        return;
    }
    const Db::Row row = rows[0];
    s.backupIntervalHours = integerValue(row.value(u"back_sj"_s));
    s.backupAuto = backupFlag(row.text(u"back_auto"_s));
    s.backupOnExit = backupFlag(row.text(u"back_exit"_s));
}

// For rights "000000000001", position 12 reads the 12th character '1' and is granted; position 13
// lies past the end and is denied.
bool rightAt(const QString &rights, int position)
{
    // Positions count from 1; anything outside the string is denied.
    if (position < 1 || position > rights.size())
        return false;
    return rights.at(position - 1) == u'1';
}

} // namespace

Session::State &Session::state()
{
    // Until loadSettings runs, the in-class initialisers apply: both decimal counts 2 and a backup
    // interval of 0.
    static State s;
    return s;
}

Session::HandOver &Session::handOver()
{
    static HandOver h;
    return h;
}

namespace {
// Hidden here so that only initProductInfo writes it; everyone else gets it read-only through
// productTexts().
Session::ProductTexts &productTextsRef()
{
    static Session::ProductTexts t;
    return t;
}
} // namespace

// Before this runs, every field of productTexts() is empty.
void Session::initProductInfo()
{
    using ProductInfo::Text;
    ProductTexts &t = productTextsRef();
    t.makerWebAddress = ProductInfo::text(Text::MakerWebAddress);
    t.makerTelephone = ProductInfo::text(Text::MakerTelephone);
    t.makerCompanyName = ProductInfo::text(Text::MakerCompanyName);
    t.makerBrandSoftware = ProductInfo::text(Text::MakerBrandSoftware);
    t.makerBrand = ProductInfo::text(Text::MakerBrand);
    t.versionText = ProductInfo::text(Text::VersionText);
}

const Session::ProductTexts &Session::productTexts()
{
    return productTextsRef();
}

void Session::loadSettings()
{
    State &s = state();

    loadCompany(s);
    loadParameters(s);
    // Runs after loadParameters, so it covers a stored empty cs_jews as well as a missing row,
    // table or column when no earlier load had set it.
    if (s.paramTotalDecimals.isEmpty())
        s.paramTotalDecimals = u"2"_s;

    // Both rights are read for the role stored in curRoleSN, one query each, so they follow
    // whichever role the login put there.
    const bool showCost = hasRight(u"qtcz"_s, 12);
    const bool showSalePrice = hasRight(u"qtcz"_s, 13);
    s.rightShowCost = showCost ? u"1"_s : u"0"_s;
    s.rightShowSalePrice = showSalePrice ? u"1"_s : u"0"_s;
    s.saleTemplateFile = showSalePrice ? saleTemplate : saleTemplateNoPrice;
    s.saleReturnTemplateFile = showSalePrice ? saleReturnTemplate : saleReturnTemplateNoPrice;

    // loadBackup, like loadCompany, lets a DbError pass to the caller; the fields loaded before it
    // stay as they were loaded.
    loadBackup(s);
}

bool Session::hasRight(const QString &column, int position)
{
    // The column name is pasted into the SQL text, so it is checked as an identifier first; only
    // the role SN goes in as a bound value.
    Db::requireIdentifier(column, "hasRight");
    const QString rights = Db::getSqlValue(
        u"select "_s + column + u" from jxc_role where r_sn=? order by id limit 1"_s,
        {state().curRoleSN});
    return rightAt(rights, position);
}

bool Session::hasOperatorRight(const QString &column, int position, const QString &operatorName)
{
    Db::requireIdentifier(column, "hasOperatorRight");
    // Joins the operator to the role through r_sn. Ordering by both ids picks the earliest
    // operator of that name and that operator's earliest role row, so duplicate names give a
    // stable answer.
    const QString rights = Db::getSqlValue(
        u"select a."_s + column
            + u" from jxc_role a join jxc_admin b on a.r_sn=b.r_sn"
              u" where b.a_name=? order by b.id, a.id limit 1"_s,
        {operatorName});
    return rightAt(rights, position);
}

void Session::writeLog(const QString &note)
{
    // Throws before inserting when the account set has no open transaction, so the log row commits
    // or rolls back with the caller's change.
    Db::requireTx(Db::accountSet(), "writeLog");
    Db::execSql(u"insert into jxc_log (log_time, a_name, log_note) values (?, ?, ?)"_s,
                {Clock::nowText(), state().curOperatorName, note});
}

// The comparisons are exact and case-sensitive, so "FALSE" or " 0" count as set.
bool Session::isTrue(const QString &text)
{
    // Exactly the three texts a stored flag reads as when it is off; any
    // other text, "false" included, counts as set.
    return !(text.isEmpty() || text == u"0"_s || text == u"False"_s);
}
