/*
 * Tests the Combos fillers against an account set's department table. Each test fills the
 * fixture's QComboBox and reads it back as "text|code" strings through itemsOf. SetUp adds two
 * departments to the built-in five, so that trimming and the difference between ordering by code
 * and by id show in the results. The tests cover where the optional empty and first items go,
 * codes carried as item data, the where-clause filler, the account-set list read from the
 * catalogue, and fills that emit no index or text signals. They also check that out-of-range code
 * lookups raise, and that table, field and order arguments carrying more than a name are rejected.
 */
#include "combos.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"

#include <QComboBox>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

// The items of a combo as "text|code", code "-" for an item without one.
QStringList itemsOf(const QComboBox &combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) {
        // Qt::UserRole holds an item's code. An invalid variant means the item was added with no
        // data and prints as "-", so an item whose code is empty text still prints differently
        // from one with no code.
        const QVariant code = combo.itemData(i, Qt::UserRole);
        items << combo.itemText(i) + u'|' + (code.isValid() ? code.toString() : u"-"_s);
    }
    return items;
}

// Each test gets a fresh fixture, so the two rows SetUp adds do not pile up. Within one test,
// though, m_combo is shared across the cases, and each fill is expected to replace what it already
// holds.
class CombosTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // Departments: the five built-in ones, one whose name is padded with
        // blanks (the plain lists trim it, the coded lists keep it) and one
        // added before them in code order but after them by id.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_dept (de_sn, de_name) values ('100006', '  仓库  ')"_s);
        Db::execSql(u"insert into jxc_dept (de_sn, de_name) values ('100000', '门店')"_s);
        tx.commit();
    }

    // The built-in names in id order. With the two SetUp rows the department table holds seven
    // rows, the count several tests check.
    const QStringList builtInDepts = {u"默认部门"_s, u"生产部"_s, u"设备部"_s, u"工程部"_s,
                                      u"其他部门"_s};
    QComboBox m_combo;
};

TEST_F(CombosTest, PlainFillersPutTheEmptyAndFirstItemsInTheirOrder)
{
    // cx picks fillCxComboBox over fillComboBox, and head is the list of items expected before the
    // departments.
    struct Case
    {
        bool cx;
        const char *emptyFlag;
        const char16_t *firstItem;
        QStringList head;
    };
    // With the empty flag "1" the plain filler puts the empty item before the first item and the
    // Cx filler puts it after. Flag "0" drops the empty item, an empty first item adds none, and
    // flag "" with no first item leaves only the departments.
    const Case cases[] = {
        {false, "1", u"所有部门", {u"|-"_s, u"所有部门|-"_s}},
        {true, "1", u"所有部门", {u"所有部门|-"_s, u"|-"_s}},
        {false, "0", u"所有部门", {u"所有部门|-"_s}},
        {true, "0", u"所有部门", {u"所有部门|-"_s}},
        {false, "1", u"", {u"|-"_s}},
        {true, "1", u"", {u"|-"_s}},
        {false, "", u"", {}},
    };
    QStringList rows;
    for (const QString &name : builtInDepts)
        rows << name + u"|-"_s;
    // Ordered by id, the padded department inserted first comes before the one with code 100000.
    rows << u"仓库|-"_s << u"门店|-"_s;  // trimmed

    for (const Case &c : cases) {
        // This coded left-over appears in no expected list, so each filler must empty the combo
        // before it fills.
        m_combo.addItem(u"left over"_s, u"9"_s);
        const QString emptyFlag = QString::fromLatin1(c.emptyFlag);
        const QString first = QString::fromUtf16(c.firstItem);
        if (c.cx)
            Combos::fillCxComboBox(&m_combo, u"jxc_dept"_s, u"de_name"_s, u"id"_s, emptyFlag, first);
        else
            Combos::fillComboBox(&m_combo, u"jxc_dept"_s, u"de_name"_s, u"id"_s, emptyFlag, first);
        EXPECT_EQ(itemsOf(m_combo), c.head + rows) << (c.cx ? "cx " : "plain ") << c.emptyFlag;
        // Adding the first item to an empty QComboBox makes that item current, so an index of -1
        // shows the fillers leave nothing selected.
        EXPECT_EQ(m_combo.currentIndex(), -1);
    }
}

TEST_F(CombosTest, CodeFillersCarryTheCodes)
{
    // After the table come the text field, the code field and the order. The first item gets code
    // -1, and padded names keep their blanks here, unlike in the plain fillers.
    Combos::fillCodeCombo(&m_combo, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"de_sn"_s,
                          u"所有部门"_s);
    EXPECT_EQ(itemsOf(m_combo),
              (QStringList{u"所有部门|-1"_s, u"门店|100000"_s, u"默认部门|100001"_s,
                           u"生产部|100002"_s, u"设备部|100003"_s, u"工程部|100004"_s,
                           u"其他部门|100005"_s, u"  仓库  |100006"_s}));
    EXPECT_EQ(Combos::getComboCode(&m_combo, 0), u"-1"_s);
    EXPECT_EQ(Combos::getComboCode(&m_combo, 7), u"100006"_s);

    // Descending by code with no first item gives only the seven departments, highest code first.
    Combos::fillCodeCombo(&m_combo, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"de_sn desc"_s,
                          u""_s);
    EXPECT_EQ(m_combo.count(), 7);
    EXPECT_EQ(itemsOf(m_combo).first(), u"  仓库  |100006"_s);
}

TEST_F(CombosTest, WhereFillerAddsTheLastItemOnlyWithAWhereClause)
{
    struct Case
    {
        const char16_t *where;
        QVariantList params;
        const char16_t *lastItem;
        QStringList items;
    };
    // The ? marks are bound from params in order, so the first case keeps codes other than 100001
    // that are below 100003, which are 100000 and 100002. The last item, coded -1, comes only with
    // a where clause: the third case asks for one but has no where and gets none.
    const Case cases[] = {
        {u"where de_sn<>? and de_sn<?", {u"100001"_s, u"100003"_s}, u"添加新部门...",
         {u"门店|100000"_s, u"生产部|100002"_s, u"添加新部门...|-1"_s}},
        {u"where de_sn in ('100004', '100005')", {}, u"", {u"工程部|100004"_s, u"其他部门|100005"_s}},
        {u"", {}, u"添加新部门...",
         {u"门店|100000"_s, u"默认部门|100001"_s, u"生产部|100002"_s, u"设备部|100003"_s,
          u"工程部|100004"_s, u"其他部门|100005"_s, u"  仓库  |100006"_s}},
    };
    for (const Case &c : cases) {
        Combos::fillCodeComboWhere(&m_combo, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"de_sn"_s,
                                   QString::fromUtf16(c.where), QString::fromUtf16(c.lastItem),
                                   c.params);
        EXPECT_EQ(itemsOf(m_combo), c.items) << QString::fromUtf16(c.where).toStdString();
    }
}

TEST_F(CombosTest, AccountSetsListTheDefaultFirstAndSkipDisabledOnes)
{
    Db::openCatalogue(); // the login dialog opens it before listing the sets
    {
        Db::Tx tx(Db::catalogue());
        // The catalogue already lists set 100001 with file jxc.db. These rows add a plain set, a
        // disabled one and a padded one made default, and they take the default mark away from
        // 100001.
        const char *rows[] = {
            "insert into jxc_xtzt (zt_sn, zt_name, zt_default, zt_forbid, zt_dbname) "
            "values ('100000', '老帐', 0, 0, 'jxc_100000.db')",
            "insert into jxc_xtzt (zt_sn, zt_name, zt_default, zt_forbid, zt_dbname) "
            "values ('100002', '停用帐套', 0, 1, 'jxc_100002.db')",
            "insert into jxc_xtzt (zt_sn, zt_name, zt_default, zt_forbid, zt_dbname) "
            "values ('100003', ' 分店 ', 1, 0, 'jxc_100003.db')",
            "update jxc_xtzt set zt_default=0 where zt_sn='100001'",
        };
        for (const char *sql : rows)
            Db::execSql(Db::catalogue(), QString::fromUtf8(sql));
        tx.commit();
    }
    Combos::fillAccountSetCombo(&m_combo, u"jxc_xtzt"_s, u"zt_name"_s, u"zt_dbname"_s, u"zt_sn"_s);
    // The default set comes first with its blanks, then the rest by code. The disabled 100002 is
    // left out, and each item carries its database file as its code.
    EXPECT_EQ(itemsOf(m_combo),
              (QStringList{u" 分店 |jxc_100003.db"_s, u"老帐|jxc_100000.db"_s,
                           u"默认帐套|jxc.db"_s}));
    EXPECT_EQ(m_combo.currentIndex(), -1);
}

TEST_F(CombosTest, FillingIsSilent)
{
    // Windows connect to these two signals, so a fill must emit neither and must leave no item
    // current.
    QSignalSpy index(&m_combo, &QComboBox::currentIndexChanged);
    QSignalSpy text(&m_combo, &QComboBox::currentTextChanged);
    Combos::fillCodeCombo(&m_combo, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"id"_s, u"所有部门"_s);
    EXPECT_EQ(m_combo.currentIndex(), -1);
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(text.count(), 0);
}

TEST_F(CombosTest, GetComboCodeOutOfRangeRaises)
{
    Combos::fillCodeCombo(&m_combo, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"id"_s, u""_s);
    m_combo.addItem(u"no code"_s);
    const int count = m_combo.count();
    // An item added without data yields an empty code rather than an error.
    EXPECT_EQ(Combos::getComboCode(&m_combo, count - 1), u""_s);  // an item without a code

    // Below zero, exactly one past the end and far past the end all raise a DbError of kind Usage.
    for (int index : {-1, count, count + 5}) {
        try {
            Combos::getComboCode(&m_combo, index);
            ADD_FAILURE() << "no error for index " << index;
        } catch (const DbError &e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Usage) << index;
        }
    }
    QComboBox empty;
    // An empty combo has no index 0, so this raises too.
    EXPECT_THROW(Combos::getComboCode(&empty, 0), DbError);
}

TEST_F(CombosTest, NamesBuiltIntoTheStatementAreChecked)
{
    struct Case
    {
        const char16_t *table;
        const char16_t *field;
        const char16_t *order;
    };
    // Each case puts more than a name into the table, field or order argument, or gives an empty
    // or doubled order. Both fillers must raise for every case.
    const Case cases[] = {
        {u"jxc_dept; delete from jxc_dept", u"de_name", u"id"},
        {u"jxc_dept", u"de_name from jxc_admin --", u"id"},
        {u"jxc_dept", u"de_name", u"id; delete from jxc_dept"},
        {u"jxc_dept", u"de_name", u"id desc desc"},
        {u"jxc_dept", u"de_name", u"(select 1)"},
        {u"jxc_dept", u"de_name", u""},
    };
    for (const Case &c : cases) {
        const QString table = QString::fromUtf16(c.table);
        const QString field = QString::fromUtf16(c.field);
        const QString order = QString::fromUtf16(c.order);
        EXPECT_THROW(Combos::fillComboBox(&m_combo, table, field, order, u"0"_s, u""_s), DbError)
            << order.toStdString();
        EXPECT_THROW(Combos::fillCodeCombo(&m_combo, table, field, u"de_sn"_s, order, u""_s),
                     DbError)
            << order.toStdString();
    }
    // The table still holds the seven rows from the built-ins and SetUp, so none of the delete
    // clauses ran.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_dept"_s), u"7"_s);

    // Several columns with directions are an order.
    Combos::fillComboBox(&m_combo, u"jxc_dept"_s, u"de_name"_s, u"de_name DESC, id asc"_s, u"0"_s,
                         u""_s);
    // There is no empty flag and no first item, so the combo holds exactly the seven departments.
    EXPECT_EQ(m_combo.count(), 7);
}

} // namespace
