/*
 * Tests the numbering service: new master codes for code tables and the catalogue, document
 * numbers for a kind and day, the check for a number held only by other operators, free numbers
 * across a kind's headers and lines, goods and goods-class codes, and the repair of one document
 * number shared by several headers. NumberingTest sets the session's current operator to a fixed
 * name for each test and restores it afterwards, since the taken check compares line operators
 * with it. Most tests are tables of cases: each case empties its tables through exec, inserts its
 * rows and compares the result. The column helper turns a whole select into one string, so a
 * table's end state can be compared at once. DuplicateNumberTest builds headers with lines under
 * one number and checks which keep it, which are renumbered and which are deleted.
 */
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "ledger/kinds.h"
#include "services/numbering.h"
#include "services/session.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

class NumberingTest : public AccountSetTest
{
protected:
    // The base setup runs first. The previous operator name is kept because the session state
    // outlives the test.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        m_operator = Session::state().curOperatorName;
        Session::state().curOperatorName = u"张三"_s;
    }
    void TearDown() override
    {
        // The operator is restored before the base teardown runs.
        Session::state().curOperatorName = m_operator;
        AccountSetTest::TearDown();
    }

    QString m_operator;
};

void exec(const QString &sql, const Db::Params &params = {})
{
    // Each statement commits on its own, so its rows are there for the next Numbering call.
    Db::Tx tx;
    Db::execSql(sql, params);
    tx.commit();
}

// Every value of one column, in id order, joined with blanks.
QString column(const QString &sql, const Db::Params &params = {})
{
    QStringList values;
    // The select must name its column v; rows come in whatever order the statement gives.
    for (const Db::Row &r : Db::openQuerySelect(sql, params))
        values << r.text(u"v"_s);
    return values.join(u' ');
}

// ---- Master codes -------------------------------------------------------------------

struct MasterCase
{
    const char *name;
    QStringList stored;
    QString expected;
};

// Codes are ranked by length and then by value, so 1000000 outranks 999999. Codes that are empty
// or hold anything but digits are passed over, and with none left the first code is 100001.
// Worked: the largest of 999999 and 100001 is 999999, and adding one gives the seven-digit
// 1000000.
TEST_F(NumberingTest, MasterCodeIsLargestPlusOneByLengthThenValue)
{
    const MasterCase cases[] = {
        {"empty table", {}, u"100001"_s},
        {"one code", {u"100001"_s}, u"100002"_s},
        {"largest, not the latest", {u"100009"_s, u"100002"_s}, u"100010"_s},
        {"a seventh digit", {u"999999"_s, u"100001"_s}, u"1000000"_s},
        {"seven digits outrank six", {u"1000000"_s, u"999999"_s}, u"1000001"_s},
        {"typed codes are passed over", {u"100003"_s, u"ABC"_s, u""_s, u"9x"_s}, u"100004"_s},
        {"only typed codes", {u"甲"_s}, u"100001"_s},
    };
    for (const MasterCase &c : cases) {
        // Every case starts from an empty colour table.
        exec(u"delete from jxc_color"_s);
        for (const QString &code : c.stored)
            exec(u"insert into jxc_color (color_sn,color_name) values (?,'色')"_s, {code});
        EXPECT_EQ(Numbering::getNewSN(u"jxc_color"_s, u"color_sn"_s), c.expected) << c.name;
    }
}

TEST_F(NumberingTest, MasterCodeOfTablesWithBuiltInRows)
{
    // The built-in supplier, customer and role carry "100001".
    EXPECT_EQ(Numbering::getNewSN(u"jxc_ghsxx"_s, u"ghs_sn"_s), u"100002"_s);
    EXPECT_EQ(Numbering::getNewSN(u"jxc_khxx"_s, u"kh_sn"_s), u"100002"_s);
    EXPECT_EQ(Numbering::getNewSN(u"jxc_role"_s, u"r_sn"_s), u"100002"_s);
}

TEST_F(NumberingTest, NamesBuiltIntoStatementsAreChecked)
{
    // Table and column names go into the statement text, so a name that is not a plain name (with
    // a semicolon, a space or a bracket) makes the call throw DbError instead of running.
    EXPECT_THROW(Numbering::getNewSN(u"jxc_color;drop table jxc_goods"_s, u"color_sn"_s),
                 DbError);
    EXPECT_THROW(Numbering::getNewSN(u"jxc_color"_s, u"color_sn from jxc_color --"_s), DbError);
    EXPECT_THROW(Numbering::getNewDjNo(u"jxc_jhd"_s, u"gl_djh)"_s, u"CJ"_s), DbError);
    EXPECT_THROW(Numbering::isDjNoTakenByOther(u"jxc jhsp"_s, u"gl_djh"_s, u"x"_s), DbError);
}

TEST_F(NumberingTest, CatalogueCodeComesFromTheCatalogue)
{
    // Catalogue codes are read from the separate catalogue database, which must be open; its
    // transaction and statement take that connection explicitly.
    Db::openCatalogue();
    // The built-in account set is "100001"; the account set's own tables do
    // not count.
    EXPECT_EQ(Numbering::getNewCatalogueSN(u"jxc_xtzt"_s, u"zt_sn"_s), u"100002"_s);
    {
        Db::Tx tx(Db::catalogue());
        Db::execSql(Db::catalogue(),
                    u"insert into jxc_xtzt (zt_sn,zt_name,zt_dbname) values ('100002','分店','jxc_100002.db')"_s);
        tx.commit();
    }
    EXPECT_EQ(Numbering::getNewCatalogueSN(u"jxc_xtzt"_s, u"zt_sn"_s), u"100003"_s);
    Db::closeCatalogue();
}

// ---- Document numbers ------------------------------------------------------------------

struct NumberCase
{
    const char *name;
    QStringList stored; // numbers of jxc_jhd
    QString date;
    QString expected;
};

// A number is the kind's prefix, the date's two-digit year, month and day, then a sequence from
// 10001. Only numbers with the same prefix and day and an all-digit sequence count. A sequence
// below 10000 counts as 10000, and after 99999 comes the six-digit 100000, which then outranks any
// five-digit one. The date may be written without leading zeros, and only the last two digits of
// the year are kept.
TEST_F(NumberingTest, DocumentNumberIsTheDaysNextSequence)
{
    const NumberCase cases[] = {
        {"first of the day", {}, u"2019-04-06"_s, u"CJ19040610001"_s},
        {"after the highest", {u"CJ19040610003"_s, u"CJ19040610007"_s, u"CJ19040610005"_s},
         u"2019-04-06"_s, u"CJ19040610008"_s},
        {"other days do not count", {u"CJ19040599999"_s, u"CJ19040710050"_s}, u"2019-04-06"_s,
         u"CJ19040610001"_s},
        {"other kinds do not count", {u"CT19040610050"_s}, u"2019-04-06"_s, u"CJ19040610001"_s},
        {"a shorter number starts the day", {u"CJ1904061"_s}, u"2019-04-06"_s,
         u"CJ19040610001"_s},
        {"a sequence below 10000 counts as 10000", {u"CJ19040600012"_s}, u"2019-04-06"_s,
         u"CJ19040610001"_s},
        {"a sixth digit after 99999", {u"CJ19040699999"_s, u"CJ19040610001"_s}, u"2019-04-06"_s,
         u"CJ190406100000"_s},
        {"six digits outrank five", {u"CJ190406100000"_s, u"CJ19040699999"_s}, u"2019-04-06"_s,
         u"CJ190406100001"_s},
        {"a sequence that is not digits is passed over",
         {u"CJ19040610001"_s, u"CJ19040610009X"_s, u"CJ190406ABCDE"_s}, u"2019-04-06"_s,
         u"CJ19040610002"_s},
        {"the date without leading zeros", {u"CJ19040610001"_s}, u"2019-4-6"_s,
         u"CJ19040610002"_s},
        {"another century", {}, u"2101-01-31"_s, u"CJ01013110001"_s},
    };
    for (const NumberCase &c : cases) {
        // Each case starts from an empty jxc_jhd, so only its own numbers count.
        exec(u"delete from jxc_jhd"_s);
        for (const QString &n : c.stored)
            exec(u"insert into jxc_jhd (gl_djh,a_name) values (?,'admin')"_s, {n});
        EXPECT_EQ(Numbering::getNewDjNoForDate(u"jxc_jhd"_s, u"gl_djh"_s, u"CJ"_s, c.date),
                  c.expected)
            << c.name;
    }
}

TEST_F(NumberingTest, DocumentNumberForTodayUsesTheClock)
{
    // The day comes from the test clock, and the day's first number ends in 10001.
    EXPECT_EQ(Numbering::getNewDjNo(u"jxc_lsxsd"_s, u"gl_djh"_s, u"XS"_s), u"XS26121210001"_s);
    exec(u"insert into jxc_lsxssp (gl_djh,a_name) values ('XS26121210041','admin')"_s);
    // Only the table the caller names is searched.
    EXPECT_EQ(Numbering::getNewDjNo(u"jxc_lsxsd"_s, u"gl_djh"_s, u"XS"_s), u"XS26121210001"_s);
    // In jxc_lsxssp, the stored 10041 makes the next number end in 10042.
    EXPECT_EQ(Numbering::getNewDjNo(u"jxc_lsxssp"_s, u"gl_djh"_s, u"XS"_s), u"XS26121210042"_s);
}

struct MoneyCase
{
    const char *name;
    QString kind;
    QString ledger;    // highest of jxc_ysyfk, "" for none
    QString documents; // highest of jxc_ysyfk_dj, "" for none
    QString expected;
};

// For the money ledger table, the money document table is searched as well and the higher of the
// two wins. Ledger 10003 with documents 10005 gives 10006, and ledger 10009 with documents 10002
// gives 10010. A trade kind such as CJ ignores the money documents, so with an empty ledger it
// starts at 10001.
TEST_F(NumberingTest, MoneyNumbersAlsoSearchTheMoneyDocuments)
{
    const MoneyCase cases[] = {
        {"documents higher", u"YS"_s, u"YS19040610003"_s, u"YS19040610005"_s, u"YS19040610006"_s},
        {"ledger higher", u"SK"_s, u"SK19040610009"_s, u"SK19040610002"_s, u"SK19040610010"_s},
        {"only documents", u"FK"_s, u""_s, u"FK19040610004"_s, u"FK19040610005"_s},
        {"documents with a sixth digit", u"YF"_s, u"YF19040699999"_s, u"YF190406100000"_s,
         u"YF190406100001"_s},
        {"not for trade kinds", u"CJ"_s, u""_s, u"CJ19040610004"_s, u"CJ19040610001"_s},
    };
    for (const MoneyCase &c : cases) {
        // Both tables are emptied so that the case's own rows are the only candidates.
        exec(u"delete from jxc_ysyfk"_s);
        exec(u"delete from jxc_ysyfk_dj"_s);
        if (!c.ledger.isEmpty())
            exec(u"insert into jxc_ysyfk (gl_djh) values (?)"_s, {c.ledger});
        if (!c.documents.isEmpty())
            exec(u"insert into jxc_ysyfk_dj (gl_djh) values (?)"_s, {c.documents});
        EXPECT_EQ(Numbering::getNewDjNoForDate(u"jxc_ysyfk"_s, u"gl_djh"_s, c.kind, u"2019-04-06"_s),
                  c.expected)
            << c.name;
    }
}

TEST_F(NumberingTest, DocumentNumberRefusesABadDateOrKind)
{
    // An empty date, an impossible date or a date in another format throws DbError rather than
    // producing a number; so does an empty kind, or a kind holding pattern characters or a quote.
    for (const QString &date : {u""_s, u"2019-13-01"_s, u"06/04/2019"_s, u"2019-02-30"_s}) {
        EXPECT_THROW(Numbering::getNewDjNoForDate(u"jxc_jhd"_s, u"gl_djh"_s, u"CJ"_s, date),
                     DbError)
            << date.toStdString();
    }
    for (const QString &kind : {u""_s, u"C%"_s, u"C_"_s, u"CJ'"_s}) {
        EXPECT_THROW(Numbering::getNewDjNoForDate(u"jxc_jhd"_s, u"gl_djh"_s, kind, u"2019-04-06"_s),
                     DbError)
            << kind.toStdString();
    }
}

struct TakenCase
{
    const char *name;
    QStringList lineOperators; // operators of the lines under the number
    bool expected;
};

// A number counts as taken only when it has lines and none of them belongs to the current
// operator; a number with no lines is free.
TEST_F(NumberingTest, NumberIsTakenOnlyWhenAllItsLinesAreOtherOperators)
{
    const TakenCase cases[] = {
        {"no lines", {}, false},
        {"another operator's lines", {u"李四"_s, u"李四"_s}, true},
        {"two other operators", {u"李四"_s, u"王五"_s}, true},
        {"one line of mine among others", {u"李四"_s, u"张三"_s}, false},
        {"only mine", {u"张三"_s}, false},
    };
    for (const TakenCase &c : cases) {
        exec(u"delete from jxc_jhsp"_s);
        // A line of another number never counts.
        exec(u"insert into jxc_jhsp (gl_djh,a_name) values ('CJ19040610002','李四')"_s);
        for (const QString &op : c.lineOperators)
            exec(u"insert into jxc_jhsp (gl_djh,a_name) values ('CJ19040610001',?)"_s, {op});
        EXPECT_EQ(Numbering::isDjNoTakenByOther(u"jxc_jhsp"_s, u"gl_djh"_s, u"CJ19040610001"_s),
                  c.expected)
            << c.name;
    }
}

// ---- Free numbers ---------------------------------------------------------------------

struct FreeCase
{
    const char *name;
    QString kind;
    QStringList headers; // numbers in the kind's header table
    QStringList lines;   // numbers in its lines table (money kinds: the ledger)
    QString expected;
};

// The free number is one past the highest of the day's numbers in the kind's header table and in
// its lines table, which for a money kind is the ledger. In tables shared by two kinds only the
// requested kind's prefix counts, so LT's 10008 is ignored and LY's 10002 gives 10003.
TEST_F(NumberingTest, FreeNumberIsPastEveryHeaderAndLine)
{
    const FreeCase cases[] = {
        {"nothing yet", u"CJ"_s, {}, {}, u"CJ19040610001"_s},
        {"lines higher", u"CJ"_s, {u"CJ19040610002"_s}, {u"CJ19040610004"_s}, u"CJ19040610005"_s},
        {"headers higher", u"XS"_s, {u"XS19040610009"_s}, {u"XS19040610003"_s},
         u"XS19040610010"_s},
        {"a sixth digit among the lines", u"PD"_s, {u"PD19040699999"_s}, {u"PD190406100000"_s},
         u"PD190406100001"_s},
        {"the other kind of a shared table does not count", u"LY"_s, {u"LT19040610007"_s},
         {u"LT19040610008"_s, u"LY19040610002"_s}, u"LY19040610003"_s},
        {"money documents and the ledger", u"SK"_s, {u"SK19040610006"_s}, {u"SK19040610004"_s},
         u"SK19040610007"_s},
    };
    for (const FreeCase &c : cases) {
        const Ledger::Kind &k = Ledger::kind(c.kind);
        // Money kinds keep their lines in the ledger jxc_ysyfk; other kinds name their lines table
        // in Kind::lines.
        const QString lines = k.family == Ledger::Family::Money ? u"jxc_ysyfk"_s : k.lines;
        exec(u"delete from "_s + k.header);
        exec(u"delete from "_s + lines);
        for (const QString &n : c.headers)
            exec(u"insert into %1 (gl_djh,a_name) values (?,'admin')"_s.arg(k.header), {n});
        for (const QString &n : c.lines)
            exec(u"insert into %1 (gl_djh,a_name) values (?,'admin')"_s.arg(lines), {n});
        EXPECT_EQ(Numbering::getFreeDjNo(c.kind, u"2019-04-06"_s), c.expected) << c.name;
    }
    // An unknown kind or an impossible date throws DbError.
    EXPECT_THROW(Numbering::getFreeDjNo(u"QQ"_s, u"2019-04-06"_s), DbError);
    EXPECT_THROW(Numbering::getFreeDjNo(u"CJ"_s, u"2019-02-30"_s), DbError);
}

// ---- Goods codes ---------------------------------------------------------------------------

struct GoodsCase
{
    const char *name;
    QStringList stored; // goods codes in the order they were added
    QString key;
    QString expected;
};

// A goods code is the class key followed by a sequence that fills eight digits: key 2 gives
// 20000001, key 15 gives 15000001 and key 123 gives 12300001. As the cases show, the next code
// follows the key's stored code even when that is a shorter typed code (2100 gives 2101). Codes
// with non-digits, with a decimal point or with too many digits are passed over. When adding one
// would leave the key (29 becomes 30, 29999999 becomes 30000000), the eight-digit range is used,
// and once that range is full a nine-digit range of the key followed by 00000001.
TEST_F(NumberingTest, GoodsCodeBeginsWithTheClassKey)
{
    const GoodsCase cases[] = {
        {"first of key 2", {}, u"2"_s, u"20000001"_s},
        {"next of key 2", {u"20000001"_s}, u"2"_s, u"20000002"_s},
        {"highest of the key, not the latest", {u"20000009"_s, u"20000003"_s}, u"2"_s,
         u"20000010"_s},
        {"first of key 15", {u"20000001"_s}, u"15"_s, u"15000001"_s},
        {"first of key 123", {}, u"123"_s, u"12300001"_s},
        {"another key's codes do not count", {u"30000007"_s}, u"2"_s, u"20000001"_s},
        {"after a shorter code typed by hand", {u"20000001"_s, u"2100"_s}, u"2"_s, u"2101"_s},
        {"after a typed code that is not a number", {u"20000004"_s, u"2ABC"_s}, u"2"_s,
         u"20000005"_s},
        {"after a decimal code", {u"20000001"_s, u"2.5"_s}, u"2"_s, u"20000002"_s},
        {"after a code longer than eight digits", {u"20000003"_s, u"2012345678901"_s}, u"2"_s,
         u"20000004"_s},
        {"a typed range that is used up", {u"20000005"_s, u"29"_s}, u"2"_s, u"20000006"_s},
        {"the eight-digit range used up", {u"20000001"_s, u"29999999"_s}, u"2"_s,
         u"200000001"_s},
        {"and on from there", {u"29999999"_s, u"200000001"_s}, u"2"_s, u"200000002"_s},
    };
    for (const GoodsCase &c : cases) {
        // Every goods row except the one coded 00000000 is removed before each case.
        exec(u"delete from jxc_goods where g_sn<>'00000000'"_s);
        for (const QString &code : c.stored)
            exec(u"insert into jxc_goods (g_sn,g_name) values (?,'货')"_s, {code});
        EXPECT_EQ(Numbering::getNewGoodsSN(c.key), c.expected) << c.name;
    }
    // An empty key, or one holding a pattern character, throws DbError.
    EXPECT_THROW(Numbering::getNewGoodsSN(QString()), DbError);
    EXPECT_THROW(Numbering::getNewGoodsSN(u"2%"_s), DbError);
}

TEST_F(NumberingTest, GoodsCodesProposedInTurnNeverRepeat)
{
    // Proposing a code and inserting it, in turn, crosses from the eight-digit range to the
    // nine-digit one without repeating a code: 29999998, 29999999, then 200000001 and 200000002.
    exec(u"insert into jxc_goods (g_sn,g_name) values ('29999997','货')"_s);
    QStringList proposed;
    for (int i = 0; i < 4; ++i) {
        const QString code = Numbering::getNewGoodsSN(u"2"_s);
        proposed << code;
        exec(u"insert into jxc_goods (g_sn,g_name) values (?,'货')"_s, {code});
    }
    EXPECT_EQ(proposed, (QStringList{u"29999998"_s, u"29999999"_s, u"200000001"_s,
                                     u"200000002"_s}));
}

// ---- Class codes ------------------------------------------------------------------------------

struct ClassRow
{
    int key;
    int parent;
    // An empty code marks a class that has not been numbered yet.
    QString code;
};

struct ClassCase
{
    const char *name;
    QList<ClassRow> classes; // besides the root (key 1)
    int key;
    QString expected;
};

// Classes directly under the root (key 1) get four-digit codes from 1000, and a child gets its
// parent's code followed by three digits from 100. Only classes with the same parent count, so
// another parent's children and any grandchildren are ignored: next to 1000100 and its child
// 1000100100, the next child of 1000 is 1000101.
TEST_F(NumberingTest, ClassCodeFollowsItsParent)
{
    const ClassCase cases[] = {
        {"first under the root", {{3, 1, u""_s}}, 3, u"1000"_s},
        {"next under the root", {{2, 1, u"1000"_s}, {3, 1, u""_s}}, 3, u"1001"_s},
        {"after the highest top class", {{2, 1, u"1000"_s}, {4, 1, u"1007"_s}, {5, 1, u""_s}}, 5,
         u"1008"_s},
        {"first child", {{2, 1, u"1000"_s}, {3, 1, u"1001"_s}, {4, 3, u""_s}}, 4, u"1001100"_s},
        {"next child",
         {{2, 1, u"1000"_s}, {3, 1, u"1001"_s}, {4, 3, u"1001100"_s}, {5, 3, u""_s}}, 5,
         u"1001101"_s},
        {"another parent's children do not count",
         {{2, 1, u"1000"_s}, {3, 1, u"1001"_s}, {4, 2, u"1000100"_s}, {5, 2, u"1000101"_s},
          {6, 3, u""_s}},
         6, u"1001100"_s},
        {"grandchildren do not count",
         {{2, 1, u"1000"_s}, {3, 2, u"1000100"_s}, {4, 3, u"1000100100"_s}, {5, 2, u""_s}}, 5,
         u"1000101"_s},
        {"third level", {{2, 1, u"1000"_s}, {3, 2, u"1000100"_s}, {4, 3, u""_s}}, 4,
         u"1000100100"_s},
    };
    for (const ClassCase &c : cases) {
        exec(u"delete from jxc_goodsclass where gc_key<>1"_s);
        for (const ClassRow &r : c.classes)
            exec(u"insert into jxc_goodsclass (gc_name,gc_key,gc_pid,gc_cid,gc_sn) values ('类',?,?,?,?)"_s,
                 {r.key, r.parent, r.key, r.code});
        EXPECT_EQ(Numbering::getNewClassSN(QString::number(c.key)), c.expected) << c.name;
    }
    // An unknown key, or one that is not a number, throws DbError.
    EXPECT_THROW(Numbering::getNewClassSN(u"99"_s), DbError);
    EXPECT_THROW(Numbering::getNewClassSN(u"x"_s), DbError);
}

TEST_F(NumberingTest, NewClassRowGetsItsCodesAndKeepsItsPlace)
{
    // Both rows are inserted without codes, and class 4 is a child of class 3.
    exec(u"insert into jxc_goodsclass (gc_name,gc_key,gc_pid) values ('文具用品',3,1)"_s);
    exec(u"insert into jxc_goodsclass (gc_name,gc_key,gc_pid) values ('铅笔',4,3)"_s);
    Db::SharedQuery query(u"Q_GoodsClass"_s, u"select * from jxc_goodsclass order by gc_key"_s,
                          Db::accountSet());
    query.open();
    ASSERT_TRUE(query.locate(u"gc_key"_s, u"3"_s));

    // Writing needs the command's transaction.
    EXPECT_THROW(Numbering::setNewClassCodes(query), DbError);
    {
        Db::Tx tx;
        // Each call fills the current row's code, its short name (the pinyin initials of its name)
        // and its gc_cid. Class 4's code builds on the 1001 just given to class 3, so the order of
        // the two calls matters.
        Numbering::setNewClassCodes(query);
        ASSERT_TRUE(query.locate(u"gc_key"_s, u"4"_s));
        Numbering::setNewClassCodes(query);
        tx.commit();
    }
    // After writing, the query stays on the row it was on.
    EXPECT_EQ(query.current().text(u"gc_key"_s), u"4"_s);
    EXPECT_EQ(query.current().text(u"gc_sn"_s), u"1001100"_s);
    EXPECT_EQ(column(u"select gc_sn||'/'||gc_jm||'/'||gc_cid as v from jxc_goodsclass "
                     u"where gc_key in (3,4) order by gc_key"_s),
              u"1001/WJYP/3 1001100/QB/4"_s);

    ASSERT_TRUE(query.locate(u"gc_key"_s, u"3"_s));
    // renameClass also needs a transaction; it changes the name and the short name but keeps the
    // code.
    EXPECT_THROW(Numbering::renameClass(query, u"办公用品"_s), DbError);
    {
        Db::Tx tx;
        Numbering::renameClass(query, u"办公用品"_s);
        tx.commit();
    }
    EXPECT_EQ(query.current().text(u"gc_name"_s), u"办公用品"_s);
    EXPECT_EQ(column(u"select gc_name||'/'||gc_jm||'/'||gc_sn as v from jxc_goodsclass where gc_key=3"_s),
              u"办公用品/BGYP/1001"_s);
}

// ---- Repairing a number carried by several headers ---------------------------------------------

struct Header
{
    QString who;
    // 1 marks a reviewed header and 0 an unreviewed one, as the cases use them.
    int status;
    QString date;
};

class DuplicateNumberTest : public NumberingTest
{
protected:
    static constexpr const char *number = "CJ19040610001";

    // Headers under the number in id order, each with one line of its
    // operator (a reviewed header's operator's copies share its lines).
    QList<qint64> addHeaders(const QList<Header> &headers)
    {
        QList<qint64> ids;
        QSet<QString> withLines;
        Db::Tx tx;
        for (const Header &h : headers) {
            Db::execSql(u"insert into jxc_jhd (gl_djh,a_name,j_status,j_jhrq) values (?,?,?,?)"_s,
                        {QString::fromLatin1(number), h.who, h.status, h.date});
            // The id is read back right after each insert, inside the same transaction, so each
            // header gets its own id.
            ids << Db::getSqlValue(u"select max(id) from jxc_jhd"_s).toLongLong();
            if (!withLines.contains(h.who)) {
                Db::execSql(u"insert into jxc_jhsp (gl_djh,a_name,g_sn) values (?,?,?)"_s,
                            {QString::fromLatin1(number), h.who, u"g-"_s + h.who});
                withLines << h.who;
            }
        }
        tx.commit();
        return ids;
    }

    QString fix(qint64 id)
    {
        // The repair needs a transaction, so it runs inside one that is committed. It answers with
        // the number the header under review ends up with, or with an empty string once that
        // header is gone.
        Db::Tx tx;
        const QString result = Numbering::fixDuplicateDjNo(QString::fromLatin1(number), u"CJ"_s, id);
        tx.commit();
        return result;
    }

    // "number:operator:status" of every header, in id order.
    static QString headers()
    {
        return column(u"select gl_djh||':'||a_name||':'||j_status as v from jxc_jhd order by id"_s);
    }
    // "number:goods" of every line, in id order.
    static QString lines()
    {
        return column(u"select gl_djh||':'||g_sn as v from jxc_jhsp order by id"_s);
    }
};

// A number held by a single header needs no repair: the answer is its own number and the dump is
// unchanged.
TEST_F(DuplicateNumberTest, OneHeaderIsLeftAlone)
{
    const QList<qint64> ids = addHeaders({{u"李四"_s, 0, u"2019-04-06"_s}});
    const QString before = TestDb::dump(Db::accountSet());
    EXPECT_EQ(fix(ids[0]), u"CJ19040610001"_s);
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

// When one header is reviewed, its group keeps the number and the reviewer's unreviewed copy is
// deleted. The other operator's header and lines take a new number for their own header's day,
// past that day's existing 10001, so 10002; a date with a time of day counts only by its day.
TEST_F(DuplicateNumberTest, WithAReviewedHeaderOtherOperatorsGetNewNumbers)
{
    // 张三 reviewed the document; a copy of his stayed unreviewed, and 李四
    // saved his own document under the same number, dated a day later.
    const QList<qint64> ids = addHeaders({{u"张三"_s, 1, u"2019-04-06"_s},
                                          {u"张三"_s, 0, u"2019-04-06"_s},
                                          {u"李四"_s, 0, u"2019-04-07 09:30:00"_s}});
    exec(u"insert into jxc_jhd (gl_djh,a_name,j_status) values ('CJ19040710001','王五',1)"_s);
    EXPECT_EQ(fix(ids[2]), u"CJ19040710002"_s);
    EXPECT_EQ(headers(), u"CJ19040610001:张三:1 CJ19040710002:李四:0 CJ19040710001:王五:1"_s);
    EXPECT_EQ(lines(), u"CJ19040610001:g-张三 CJ19040710002:g-李四"_s);
}

// When the header under review is a copy of the reviewed one, it is deleted and the answer is
// empty; the other operator still moves to 10002.
TEST_F(DuplicateNumberTest, ACopyOfTheReviewedDocumentIsDeletedAndNotReviewed)
{
    const QList<qint64> ids = addHeaders({{u"张三"_s, 1, u"2019-04-06"_s},
                                          {u"李四"_s, 0, u"2019-04-06"_s},
                                          {u"张三"_s, 0, u"2019-04-06"_s}});
    EXPECT_EQ(fix(ids[2]), QString());
    EXPECT_EQ(headers(), u"CJ19040610001:张三:1 CJ19040610002:李四:0"_s);
    EXPECT_EQ(lines(), u"CJ19040610001:g-张三 CJ19040610002:g-李四"_s);
    // Asked again for the deleted header, the answer stays "".
    EXPECT_EQ(fix(ids[2]), QString());
}

// With no reviewed header, the group of the header under review keeps the number and its copy is
// deleted. The other groups are renumbered in order of their first id, and each keeps its first
// header. New numbers must also clear existing lines, so the lines alone under 10005 push the new
// numbers to 10006 and 10007.
TEST_F(DuplicateNumberTest, WithoutAReviewedHeaderTheDocumentUnderReviewKeepsTheNumber)
{
    const QList<qint64> ids = addHeaders({{u"李四"_s, 0, u"2019-04-06"_s},
                                          {u"张三"_s, 0, u"2019-04-06"_s},
                                          {u"王五"_s, 0, u"2019-04-06"_s},
                                          {u"李四"_s, 0, u"2019-04-06"_s},
                                          {u"张三"_s, 0, u"2019-04-06"_s}});
    // Lines without a header under a later number are passed over too.
    exec(u"insert into jxc_jhsp (gl_djh,a_name,g_sn) values ('CJ19040610005','赵六','g-赵六')"_s);
    EXPECT_EQ(fix(ids[1]), u"CJ19040610001"_s);
    // 李四's group (first id) is renumbered first, then 王五's; each keeps its
    // first header and loses its copies; 张三's copy goes as well.
    EXPECT_EQ(headers(),
              u"CJ19040610006:李四:0 CJ19040610001:张三:0 CJ19040610007:王五:0"_s);
    EXPECT_EQ(lines(), u"CJ19040610006:g-李四 CJ19040610001:g-张三 CJ19040610007:g-王五 "
                       u"CJ19040610005:g-赵六"_s);
    // The surviving headers are the first three inserted, and they keep their ids.
    EXPECT_EQ(column(u"select id as v from jxc_jhd order by id"_s),
              u"%1 %2 %3"_s.arg(ids[0]).arg(ids[1]).arg(ids[2]));
}

// The answer is the header's current number, so a repair already done elsewhere changes nothing.
TEST_F(DuplicateNumberTest, AHeaderRenumberedMeanwhileAnswersWithItsNumber)
{
    const QList<qint64> ids = addHeaders({{u"李四"_s, 0, u"2019-04-06"_s},
                                          {u"张三"_s, 0, u"2019-04-06"_s}});
    // Another workstation's review renumbered 张三's header first.
    fix(ids[0]);
    EXPECT_EQ(headers(), u"CJ19040610001:李四:0 CJ19040610002:张三:0"_s);
    EXPECT_EQ(fix(ids[1]), u"CJ19040610002"_s);
    EXPECT_EQ(headers(), u"CJ19040610001:李四:0 CJ19040610002:张三:0"_s);
}

// Each trade kind uses its own header and lines tables and its own status and date columns. The
// header under review is the second one, so the first operator's lines move to 10002.
TEST_F(DuplicateNumberTest, EveryTradeKindIsRepairedInItsOwnTables)
{
    struct KindCase
    {
        QString kind, header, lines, status, date;
    };
    const KindCase cases[] = {
        {u"CT"_s, u"jxc_thd"_s, u"jxc_thsp"_s, u"th_status"_s, u"th_thrq"_s},
        {u"XS"_s, u"jxc_lsxsd"_s, u"jxc_lsxssp"_s, u"ls_status"_s, u"ls_xsrq"_s},
        {u"XT"_s, u"jxc_xsthd"_s, u"jxc_xsthsp"_s, u"th_status"_s, u"th_xsrq"_s},
    };
    for (const KindCase &c : cases) {
        const QString n = c.kind + u"19040610001"_s;
        qint64 underReview = 0;
        {
            Db::Tx tx;
            for (const QString &who : {u"李四"_s, u"张三"_s}) {
                Db::execSql(u"insert into %1 (gl_djh,a_name,%2,%3) values (?,?,0,'2019-04-06')"_s.arg(
                                c.header, c.status, c.date),
                            {n, who});
                Db::execSql(u"insert into %1 (gl_djh,a_name) values (?,?)"_s.arg(c.lines), {n, who});
            }
            underReview = Db::getSqlValue(u"select max(id) from %1"_s.arg(c.header)).toLongLong();
            tx.commit();
        }
        Db::Tx tx;
        EXPECT_EQ(Numbering::fixDuplicateDjNo(n, c.kind, underReview), n);
        tx.commit();
        EXPECT_EQ(column(u"select gl_djh||':'||a_name as v from %1 order by id"_s.arg(c.lines)),
                  c.kind + u"19040610002:李四 "_s + c.kind + u"19040610001:张三"_s)
            << c.kind.toStdString();
    }
}

TEST_F(DuplicateNumberTest, RepairNeedsTheReviewsTransactionAndAStockKind)
{
    const QList<qint64> ids = addHeaders({{u"李四"_s, 0, u"2019-04-06"_s},
                                          {u"张三"_s, 0, u"2019-04-06"_s}});
    // Outside a transaction the repair throws DbError; inside one, a money kind and an unknown
    // kind are refused with DbError as well.
    EXPECT_THROW(Numbering::fixDuplicateDjNo(QString::fromLatin1(number), u"CJ"_s, ids[1]),
                 DbError);
    Db::Tx tx;
    for (const QString &kind : {u"YS"_s, u"QQ"_s}) {
        EXPECT_THROW(Numbering::fixDuplicateDjNo(QString::fromLatin1(number), kind, ids[1]),
                     DbError)
            << kind.toStdString();
    }
}

// The stock movements: a reviewed header of 张三, a copy of it, and 李四's
// header with its lines under the same number. Kinds that share their
// tables with another kind (LY with LT) must leave the other kind's rows
// alone, even under a number of the same digits.
struct StockRepairCase
{
    QString kind;
    QString sharingKind; // the other kind of the same tables, "" for none
};

// For each stock kind, the reviewed group keeps the number, the reviewer's copy goes and the other
// operator moves to 10002. The own filter and the untouched snapshot keep the sharing kind's rows
// out of the checked result, and show that those rows are left as they were.
TEST_F(DuplicateNumberTest, StockMovementsAreRepairedWithinTheirKind)
{
    const StockRepairCase cases[] = {{u"LY"_s, u"LT"_s}, {u"SC"_s, u"ST"_s}, {u"PD"_s, u""_s}};
    for (const StockRepairCase &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        const Ledger::Kind &k = Ledger::kind(c.kind);
        const QString n = c.kind + u"19040610001"_s;
        // flagged fills %1 and %2 with a comma and the kind's flag column, and a comma and its
        // value, or with nothing for a kind without a flag column.
        const auto flagged = [&](const Ledger::Kind &of, const QString &sql) {
            return of.kindFlagColumn.isEmpty() ? sql.arg(QString(), QString())
                                               : sql.arg(u","_s + of.kindFlagColumn,
                                                         u","_s + QString::number(of.kindFlagValue));
        };
        const auto header = [&](const Ledger::Kind &of, const QString &djh, const QString &who,
                                int status) {
            // The inner arg passes %1 and %2 through unchanged while it fills in the table, status
            // and date columns, leaving those two for flagged.
            exec(flagged(of, u"insert into %3 (gl_djh,a_name,%4,%5%1) values (?,?,?,'2019-04-06'%2)"_s
                                 .arg(u"%1"_s, u"%2"_s, of.header, of.statusColumn, of.dateColumn)),
                 {djh, who, status});
        };
        const auto line = [&](const Ledger::Kind &of, const QString &djh, const QString &who) {
            exec(flagged(of, u"insert into %3 (gl_djh,a_name,g_sn%1) values (?,?,?%2)"_s.arg(
                                 u"%1"_s, u"%2"_s, of.lines)),
                 {djh, who, u"g-"_s + who});
        };
        header(k, n, u"张三"_s, 1);
        line(k, n, u"张三"_s);
        header(k, n, u"张三"_s, 0);
        header(k, n, u"李四"_s, 0);
        line(k, n, u"李四"_s);
        const qint64 underReview =
            Db::getSqlValue(u"select max(id) from %1"_s.arg(k.header)).toLongLong();
        QString untouched;
        if (!c.sharingKind.isEmpty()) {
            // The other kind's document, under the other kind's prefix and
            // under the very number (as old data may hold it).
            const Ledger::Kind &other = Ledger::kind(c.sharingKind);
            for (const QString &djh : {c.sharingKind + u"19040610001"_s, n}) {
                header(other, djh, u"张三"_s, 0);
                line(other, djh, u"张三"_s);
            }
            // The sharing kind's header and line rows, with their ids, as they stand before the
            // repair.
            untouched = column(u"select id||':'||gl_djh||':'||a_name as v from %1 where %2=? "
                               u"order by id"_s.arg(k.header, other.kindFlagColumn),
                               {other.kindFlagValue})
                + u"|"_s
                + column(u"select id||':'||gl_djh||':'||a_name as v from %1 where %2=? "
                         u"order by id"_s.arg(k.lines, other.kindFlagColumn),
                         {other.kindFlagValue});
        }
        // When the kind has a flag column, the checks below are restricted to its own rows.
        const QString own = k.kindFlagColumn.isEmpty()
            ? QString()
            : u" where %1=%2"_s.arg(k.kindFlagColumn).arg(k.kindFlagValue);

        Db::Tx tx;
        EXPECT_EQ(Numbering::fixDuplicateDjNo(n, c.kind, underReview), c.kind + u"19040610002"_s);
        tx.commit();
        // 张三's copy went; 李四's header and lines took a fresh number.
        EXPECT_EQ(column(u"select gl_djh||':'||a_name||':'||%1 as v from %2%3 order by id"_s.arg(
                             k.statusColumn, k.header, own)),
                  n + u":张三:1 "_s + c.kind + u"19040610002:李四:0"_s);
        EXPECT_EQ(column(u"select gl_djh||':'||g_sn as v from %1%2 order by id"_s.arg(k.lines, own)),
                  n + u":g-张三 "_s + c.kind + u"19040610002:g-李四"_s);
        if (!c.sharingKind.isEmpty()) {
            const Ledger::Kind &other = Ledger::kind(c.sharingKind);
            EXPECT_EQ(column(u"select id||':'||gl_djh||':'||a_name as v from %1 where %2=? "
                             u"order by id"_s.arg(k.header, other.kindFlagColumn),
                             {other.kindFlagValue})
                          + u"|"_s
                          + column(u"select id||':'||gl_djh||':'||a_name as v from %1 where %2=? "
                                   u"order by id"_s.arg(k.lines, other.kindFlagColumn),
                                   {other.kindFlagValue}),
                      untouched);
        }
    }
}

} // namespace
