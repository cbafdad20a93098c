/*
 * Exercises the partner service for suppliers and customers on a fresh account set: opening
 * balances on add and edit, guarded deletion, renames, name checks, defaults and regions, customer
 * types and customer prices. The fixture fixes the clock and the current operator, so dates,
 * document numbers and operator names written into rows are predictable. Helpers run raw SQL in
 * one committed transaction to stage later business, read single values back, and turn a
 * Ledger::Refusal into its text so refusals compare as strings.
 */
#include "clock.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "ledger/commands.h"
#include "services/partners.h"
#include "services/session.h"

#include <functional>

namespace {

using namespace Qt::StringLiterals;
using Partners::Kind;

// Fixture shared by every test here; each test starts from the account set AccountSetTest
// prepares.
class PartnersTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The fixed clock supplies k_rq, k_chkrq, price dates and the date part of document
        // numbers; TearDown resets it so later tests see real time again.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        // This name is expected as a_name and k_checker on the rows the service writes.
        Session::state().curOperatorName = u"张三"_s;
    }
    void TearDown() override
    {
        Clock::reset();
        AccountSetTest::TearDown();
    }

    // All statements run in one transaction that is committed at the end, so staged rows are
    // visible to the service calls that follow.
    static void run(const QStringList &statements)
    {
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql);
        tx.commit();
    }

    // Returns the refusal's text, or an empty string when the command completes; any other
    // exception passes through to the test.
    static QString refusalOf(const std::function<void()> &command)
    {
        try {
            command();
        } catch (const Ledger::Refusal &refusal) {
            return refusal.text();
        }
        return {};
    }

    // Builds a party with type code 1001 and its name; the customer-type rename test relies on
    // this code.
    static Partners::Party party(const QString &name, double amount = 0)
    {
        Partners::Party p;
        p.name = name;
        p.amount = amount;
        p.typeCode = u"1001"_s;
        p.typeName = u"一级"_s;
        return p;
    }

    static QString value(const QString &sql, const Db::Params &params = {})
    {
        return Db::getSqlValue(sql, params);
    }

    // Reads the single value as an int; a value that does not convert gives 0.
    static int count(const QString &sql, const Db::Params &params = {})
    {
        return value(sql, params).toInt();
    }
};

// A positive opening amount makes a reviewed document in jxc_ysyfk_dj, with k_check 1 and the
// current operator as checker. It also makes a matching row in jxc_ysyfk and sets the partner's
// balance.
TEST_F(PartnersTest, OpeningEntryIsAReviewedDocumentAndItsLedgerCopy)
{
    const QString code = Partners::add(Kind::Supplier, party(u"甲"_s, 500));
    const auto doc = Db::openQuerySelect(u"select * from jxc_ysyfk_dj where k_ghskh=?"_s, {code});
    ASSERT_EQ(doc.count(), 1);
    const Db::Row r = doc[0];
    // The number is a kind prefix, the fixed clock's date and a sequence.
    EXPECT_EQ(r.text(u"gl_djh"_s), u"YF24030510001"_s);
    EXPECT_EQ(r.text(u"k_fkfs"_s), u"期初应付款"_s);
    EXPECT_EQ(r.text(u"k_djtxt"_s), u"期初应付款"_s);
    EXPECT_EQ(r.text(u"k_note"_s), u"供货商的期初应付款"_s);
    EXPECT_EQ(r.number(u"k_yfje"_s), 500);
    EXPECT_EQ(r.number(u"k_ljje"_s), 500);
    // Paid, discount and k_qcje amounts are all zero, so the whole amount stays outstanding.
    EXPECT_EQ(r.number(u"k_sfje"_s) + r.number(u"k_yhje"_s) + r.number(u"k_qcje"_s), 0);
    EXPECT_EQ(r.integer(u"k_flag"_s), 1);
    EXPECT_EQ(r.integer(u"k_check"_s), 1);
    EXPECT_EQ(r.text(u"k_checker"_s), u"张三"_s);
    EXPECT_EQ(r.text(u"a_name"_s), u"张三"_s);
    EXPECT_EQ(r.text(u"k_chkrq"_s), u"2024-03-05"_s);
    EXPECT_EQ(r.text(u"k_rq"_s), u"2024-03-05"_s);
    EXPECT_EQ(r.text(u"k_type"_s), u"ghs"_s);
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk where gl_djh='YF24030510001' and k_ghskh=? "
                    u"and k_yfje=500 and k_ljje=500 and k_djtxt='期初应付款' and k_type='ghs'"_s,
                    {code}),
              1);
    EXPECT_EQ(value(u"select ghs_lwje from jxc_ghsxx where ghs_sn=?"_s, {code}).toDouble(), 500);

    // A negative amount still gets an opening entry. Customers take the YS prefix and k_type 'kh',
    // and the sequence matches the supplier's, so counting is per prefix.
    const QString negative = Partners::add(Kind::Customer, party(u"乙"_s, -300));
    EXPECT_EQ(value(u"select gl_djh from jxc_ysyfk where k_ghskh=? and k_type='kh'"_s, {negative}),
              u"YS24030510001"_s);
    EXPECT_EQ(value(u"select k_ljje from jxc_ysyfk_dj where k_ghskh=? and k_type='kh'"_s, {negative}).toDouble(),
              -300);

    // A zero amount writes no opening rows to either table.
    const QString zero = Partners::add(Kind::Supplier, party(u"丙"_s, 0));
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk where k_ghskh=?"_s, {zero}), 0);
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk_dj where k_ghskh=?"_s, {zero}), 0);
}

// A supplier's opening amount is editable only while the opening row is the partner's only ledger
// row. Any later row blocks it, even one whose text merely starts like the opening text, or a
// carry-forward. A supplier with no rows at all is not editable either.
TEST_F(PartnersTest, SupplierAmountIsEditableOnlyWhileTheOpeningEntryIsLatest)
{
    struct Case { const char *what; QStringList later; bool withOpening; bool editable; };
    const Case cases[] = {
        {"opening only", {}, true, true},
        {"after a posted receipt", {u"期初应付款x"_s}, true, false},
        {"after a payment", {u"付款单"_s}, true, false},
        {"a carry-forward row", {u"结转"_s}, true, false},
        {"no rows", {}, false, false},
    };
    for (const Case &c : cases) {
        // An amount of 0 stands for "no opening entry", since add writes none for zero.
        const QString code = Partners::add(Kind::Supplier, party(u"甲"_s, c.withOpening ? 500 : 0));
        for (const QString &text : c.later)
            run({u"insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,k_rq,gl_djh) values ('ghs','%1','%2','2024-03-05','X')"_s
                     .arg(code, text)});
        EXPECT_EQ(Partners::openingEditable(Kind::Supplier, code), c.editable) << c.what;
    }
}

TEST_F(PartnersTest, ModifyRewritesTheOpeningEntryInBothTables)
{
    const QString code = Partners::add(Kind::Supplier, party(u"甲"_s, 500));
    // Editing the amount while it is editable rewrites the same row in both ledger tables, as well
    // as the balance on the supplier.
    Partners::modify(Kind::Supplier, code, party(u"甲"_s, 800));
    for (const QString &table : {u"jxc_ysyfk"_s, u"jxc_ysyfk_dj"_s})
        EXPECT_EQ(count(u"select count(*) from %1 where k_ghskh=? and k_yfje=800 and k_ljje=800"_s.arg(table),
                        {code}),
                  1)
            << table.toStdString();
    EXPECT_EQ(value(u"select ghs_lwje from jxc_ghsxx where ghs_sn=?"_s, {code}).toDouble(), 800);

    // Once business follows, the balance shown is not written back.
    run({u"insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,k_rq,gl_djh) values ('ghs','%1','进货单','2024-03-06','J')"_s
             .arg(code)});
    // Once business follows, an edit of the amount changes neither the balance nor the opening
    // rows.
    Partners::modify(Kind::Supplier, code, party(u"甲"_s, 1));
    EXPECT_EQ(value(u"select ghs_lwje from jxc_ghsxx where ghs_sn=?"_s, {code}).toDouble(), 800);
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk where k_ghskh=? and k_yfje=800"_s, {code}), 1);
}

// Unlike a supplier, a customer without an opening entry counts as editable; a later edit then
// creates the entry with the receivable text.
TEST_F(PartnersTest, CustomerAmountWithoutAnOpeningEntryGetsOne)
{
    const QString code = Partners::add(Kind::Customer, party(u"客"_s, 0));
    EXPECT_TRUE(Partners::openingEditable(Kind::Customer, code));
    Partners::modify(Kind::Customer, code, party(u"客"_s, 300));
    EXPECT_EQ(value(u"select kh_lwje from jxc_khxx where kh_sn=?"_s, {code}).toDouble(), 300);
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk where k_ghskh=? and k_type='kh' and k_djtxt='期初应收款' "
                    u"and k_ljje=300"_s,
                    {code}),
              1);

    // A second edit rewrites the entry already made rather than adding one, so jxc_ysyfk still
    // holds a single row.
    Partners::modify(Kind::Customer, code, party(u"客"_s, 350));
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk_dj where k_ghskh=? and k_yfje=350 and k_ljje=350"_s, {code}),
              1);
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk where k_ghskh=?"_s, {code}), 1);

    run({u"insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,k_rq,gl_djh) values ('kh','%1','销售单','2024-03-06','X')"_s
             .arg(code)});
    EXPECT_FALSE(Partners::openingEditable(Kind::Customer, code));
}

// Deletion is refused while any business names the partner. This holds for receipts, returns and
// ledger rows, and for customers even unreviewed sales and returns with status 0. Each refusal
// must leave the record in place.
TEST_F(PartnersTest, DeleteGuards)
{
    struct Case { const char *what; Kind kind; QString statement; QString refusal; };
    const Case cases[] = {
        {"supplier on a receipt", Kind::Supplier, u"insert into jxc_jhd (gl_djh,ghs_sn) values ('J1','%1')"_s,
         u"该供货商已发生过业务，不能删除！"_s},
        {"supplier on a return", Kind::Supplier, u"insert into jxc_thd (gl_djh,ghs_sn) values ('T1','%1')"_s,
         u"该供货商已发生过业务，不能删除！"_s},
        {"supplier with a payment", Kind::Supplier,
         u"insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,gl_djh) values ('ghs','%1','付款单','F1')"_s,
         u"该供货商已发生过业务，不能删除！"_s},
        {"customer with a sale", Kind::Customer,
         u"insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,gl_djh) values ('kh','%1','销售单','X1')"_s,
         u"该客户已发生过业务，不能删除！"_s},
        {"customer on an unreviewed sale", Kind::Customer,
         u"insert into jxc_lsxsd (gl_djh,kh_sn,ls_status) values ('L1','%1',0)"_s, u"该客户已发生过业务，不能删除！"_s},
        {"customer on an unreviewed return", Kind::Customer,
         u"insert into jxc_xsthd (gl_djh,kh_sn,th_status) values ('R1','%1',0)"_s, u"该客户已发生过业务，不能删除！"_s},
    };
    for (const Case &c : cases) {
        const QString code = Partners::add(c.kind, party(u"甲"_s, 100));
        run({c.statement.arg(code)});
        EXPECT_EQ(refusalOf([&] { Partners::remove(c.kind, code); }), c.refusal) << c.what;
        EXPECT_EQ(Partners::record(c.kind, code).count(), 1) << c.what;
    }
    // Code 100001 is the built-in partner of both kinds and has its own refusal per kind.
    EXPECT_EQ(refusalOf([] { Partners::remove(Kind::Supplier, u"100001"_s); }),
              u"该供货商为系统内置供货商，不能删除！"_s);
    EXPECT_EQ(refusalOf([] { Partners::remove(Kind::Customer, u"100001"_s); }), u"该客户为系统内置客户，不能删除！"_s);
}

// Deleting a supplier removes its opening entry from both ledger tables and hands its goods to
// supplier 100001.
TEST_F(PartnersTest, DeleteTakesTheOpeningEntryAndRepointsGoods)
{
    const QString code = Partners::add(Kind::Supplier, party(u"甲"_s, 100));
    run({u"insert into jxc_goods (g_sn,g_name,ghs_sn) values ('G1','笔','%1')"_s.arg(code),
         u"insert into jxc_goods (g_sn,g_name,ghs_sn) values ('G2','纸','%1')"_s.arg(code)});
    const int goods = count(u"select count(*) from jxc_goods"_s);
    Partners::remove(Kind::Supplier, code);
    EXPECT_EQ(Partners::record(Kind::Supplier, code).count(), 0);
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk where k_ghskh=?"_s, {code}), 0);
    EXPECT_EQ(count(u"select count(*) from jxc_ysyfk_dj where k_ghskh=?"_s, {code}), 0);
    // The goods on 100001 equal the whole table's count, so the two goods moved and none were
    // deleted.
    EXPECT_EQ(count(u"select count(*) from jxc_goods where ghs_sn='100001'"_s), goods);

    const QString customer = Partners::add(Kind::Customer, party(u"客"_s, 50));
    Partners::addPrice(customer, u"G1"_s, 9, {});
    Partners::remove(Kind::Customer, customer);
    // Removing a customer leaves its price rows behind.
    EXPECT_EQ(count(u"select count(*) from jxc_khbj where kh_sn=?"_s, {customer}), 1); // prices stay
}

// Each command's last write is made to throw; the dump matching the earlier one shows add and
// remove each run in one transaction that rolls back as a whole.
TEST_F(PartnersTest, AFailedWriteLeavesTheBooksAsTheyWere)
{
    const QString code = Partners::add(Kind::Supplier, party(u"甲"_s, 100));
    const QString before = TestDb::dump(Db::accountSet());
    // The last write of each command fails: nothing of it stays.
    Db::setWriteHook([](const QString &sql) {
        // The hook matches the statement text exactly as the service writes it, prefix and
        // trailing space included.
        if (sql.startsWith(u"insert into jxc_ysyfk "_s) || sql.startsWith(u"delete from jxc_ysyfk where"_s))
            throw std::runtime_error("injected");
    });
    EXPECT_ANY_THROW(Partners::add(Kind::Customer, party(u"客"_s, 10)));
    EXPECT_ANY_THROW(Partners::remove(Kind::Supplier, code));
    Db::setWriteHook({});
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
}

// Renaming a supplier rewrites ghs_name only on goods-list rows with its code and a supplier flag
// ('cj', 'qc'). Rows of a same-named supplier, and 'xs' rows that share the code but belong to a
// customer, keep the old name, so only A and B match.
TEST_F(PartnersTest, RenameRewritesOnlyThePartysOwnLedgerRows)
{
    const QString first = Partners::add(Kind::Supplier, party(u"甲"_s));
    const QString second = Partners::add(Kind::Supplier, party(u"甲"_s));
    const QString customer = Partners::add(Kind::Customer, party(u"甲"_s));
    run({u"insert into jxc_goodslist (gl_flag,gl_djh,ghs_sn,ghs_name) values ('cj','A','%1','甲')"_s.arg(first),
         u"insert into jxc_goodslist (gl_flag,gl_djh,ghs_sn,ghs_name) values ('qc','B','%1','甲')"_s.arg(first),
         u"insert into jxc_goodslist (gl_flag,gl_djh,ghs_sn,ghs_name) values ('cj','C','%1','甲')"_s.arg(second),
         // a customer's code may equal a supplier's: the flag tells them apart
         u"insert into jxc_goodslist (gl_flag,gl_djh,ghs_sn,ghs_name) values ('xs','D','%1','甲')"_s.arg(first),
         u"insert into jxc_goodslist (gl_flag,gl_djh,ghs_sn,ghs_name) values ('xs','E','%1','甲')"_s.arg(customer)});
    Partners::modify(Kind::Supplier, first, party(u"乙"_s));
    EXPECT_EQ(value(u"select group_concat(gl_djh) from (select gl_djh from jxc_goodslist where ghs_name='乙' "
                    u"order by gl_djh)"_s),
              u"A,B"_s);
}

// Blank names, even spaces only, are refused with the kind's own message. An apostrophe and a
// comma are stored as their full-width forms. The duplicate check trims the name and compares the
// stored form. Passing a row id leaves that row out, and the edit form gets a different question.
// Suppliers and customers are checked apart.
TEST_F(PartnersTest, NamesQuestionsAndStoredForms)
{
    EXPECT_EQ(Partners::checkName(Kind::Supplier, u"  "_s), u"供货商名称必须填写！"_s);
    EXPECT_EQ(Partners::checkName(Kind::Customer, u""_s), u"客户名称必须填写！"_s);
    EXPECT_EQ(refusalOf([] { Partners::add(Kind::Customer, party(u" "_s)); }), u"客户名称必须填写！"_s);

    const QString code = Partners::add(Kind::Supplier, party(u"A'B,C"_s));
    EXPECT_EQ(value(u"select ghs_name from jxc_ghsxx where ghs_sn=?"_s, {code}), u"A‘B，C"_s);
    EXPECT_EQ(Partners::duplicateQuestion(Kind::Supplier, u" A'B,C"_s), u"供货商名称已经存在，确认重复添加吗？"_s);
    const qint64 id = value(u"select id from jxc_ghsxx where ghs_sn=?"_s, {code}).toLongLong();
    EXPECT_EQ(Partners::duplicateQuestion(Kind::Supplier, u"A'B,C"_s, id), std::nullopt);
    Partners::add(Kind::Supplier, party(u"A'B,C"_s));
    EXPECT_EQ(Partners::duplicateQuestion(Kind::Supplier, u"A'B,C"_s, id), u"供货商名称已经存在，确认可以重复吗？"_s);
    EXPECT_EQ(Partners::duplicateQuestion(Kind::Customer, u"A'B,C"_s), std::nullopt);
}

// Adding a default supplier clears the flag on the others, leaving exactly one. A trimmed region
// name not yet known is added as a non-default region with a short code.
TEST_F(PartnersTest, AddKeepsOneDefaultAndAddsAMissingRegion)
{
    auto p = party(u"甲"_s);
    p.isDefault = true;
    p.zone = u" 新区 "_s;
    const QString code = Partners::add(Kind::Supplier, p);
    EXPECT_EQ(count(u"select count(*) from jxc_ghsxx where ghs_default<>0"_s), 1);
    EXPECT_EQ(value(u"select ghs_default from jxc_ghsxx where ghs_sn=?"_s, {code}).toInt(), 1);
    EXPECT_EQ(count(u"select count(*) from jxc_zone where z_name='新区' and z_default=0 and z_jm='XQ'"_s), 1);
    EXPECT_EQ(value(u"select z_name from jxc_ghsxx where ghs_sn=?"_s, {code}), u"新区"_s);

    // The short code is trimmed and upper-cased before it is stored.
    Partners::setShortCode(Kind::Supplier, code, u" abc "_s);
    EXPECT_EQ(value(u"select ghs_jm from jxc_ghsxx where ghs_sn=?"_s, {code}), u"ABC"_s);
    Partners::setForbidden(Kind::Supplier, code, true);
    EXPECT_EQ(value(u"select ghs_forbid from jxc_ghsxx where ghs_sn=?"_s, {code}).toInt(), 1);
}

// Renaming customer type 1001 rewrites kt_name only on customers with that code. The customer list
// joins types, so a customer whose type code has no type row is left out.
TEST_F(PartnersTest, CustomerListJoinsTypesAndTypeRenameCarriesByCode)
{
    const QString listed = Partners::add(Kind::Customer, party(u"客一"_s));
    auto orphan = party(u"客二"_s);
    orphan.typeCode = u"9999"_s;
    Partners::add(Kind::Customer, orphan);
    // A 1002 customer carrying the old name shows the rename goes by code, not by name.
    run({u"update jxc_khxx set kt_name='一级' where kt_sn='1002'"_s}); // namesake of another type

    Partners::renameCustomerType(u"1001"_s, u"批发一级"_s);
    EXPECT_EQ(value(u"select kt_name from jxc_khxx where kh_sn=?"_s, {listed}), u"批发一级"_s);
    QStringList names;
    for (const Db::Row &r : Partners::rows(Kind::Customer)) {
        names << r.text(u"kh_name"_s);
        if (r.text(u"kh_sn"_s) == listed) {
            EXPECT_EQ(r.text(u"ktname"_s), u"批发一级"_s);
        }
    }
    EXPECT_FALSE(names.contains(u"客二"_s));
    EXPECT_TRUE(names.contains(u"客一"_s));
    EXPECT_EQ(refusalOf([] { Partners::renameCustomerType(u"1001"_s, u" "_s); }), u"级别名称必须填写！"_s);
}

// Prices must be above zero. A customer may price a given goods code only once, checked both by
// checkAddPrice and inside addPrice. Notes get the same apostrophe conversion as names, and the
// current operator is recorded.
TEST_F(PartnersTest, CustomerPrices)
{
    EXPECT_EQ(Partners::checkPrice(0), u"商品价格必须大于0，重新输入！"_s);
    EXPECT_EQ(Partners::checkPrice(-1), u"商品价格必须大于0，重新输入！"_s);
    const qint64 id = Partners::addPrice(u"100001"_s, u"G1"_s, 12.5, u"a'b"_s);
    EXPECT_EQ(Partners::price(id)[0].text(u"kb_note"_s), u"a‘b"_s);
    EXPECT_EQ(Partners::price(id)[0].text(u"a_name"_s), u"张三"_s);
    EXPECT_EQ(Partners::checkAddPrice(u"100001"_s, u"G1"_s, 3), u"商品报价信息已存在，不能加入！"_s);
    EXPECT_EQ(refusalOf([] { Partners::addPrice(u"100001"_s, u"G1"_s, 3, {}); }), u"商品报价信息已存在，不能加入！"_s);
    // Moving the clock shows modifyPrice restamps kb_date; an empty note replaces the old one.
    Clock::setFixed(QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
    Partners::modifyPrice(id, 13, {});
    const auto rows = Partners::prices(u"100001"_s);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows[0].number(u"kb_dj"_s), 13);
    EXPECT_EQ(rows[0].text(u"kb_date"_s), u"2024-04-01"_s);
    EXPECT_EQ(Partners::price(id)[0].text(u"kb_note"_s), u""_s);
    run({u"insert into jxc_goods (g_sn,g_name,g_jj) values ('G1','笔',4.5)"_s});
    EXPECT_EQ(Partners::priceGoods(u"G1"_s)[0].number(u"g_jj"_s), 4.5);
    // The prices come in the order they were given, not by code nor newest first.
    const qint64 later = Partners::addPrice(u"100001"_s, u"G0"_s, 5, {});
    {
        QStringList goods;
        for (const Db::Row &r : Partners::prices(u"100001"_s))
            goods << r.text(u"g_sn"_s);
        EXPECT_EQ(goods, (QStringList{u"G1"_s, u"G0"_s}));
    }
    Partners::removePrice(later);
    Partners::removePrice(id);
    EXPECT_EQ(Partners::prices(u"100001"_s).count(), 0);
}

} // namespace
