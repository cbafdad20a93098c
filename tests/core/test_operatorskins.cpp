// The operators' skins as the login, the main window and the chooser keep
// them: one row per operator, given the default when he has none.
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/operatorskins.h"

using namespace Qt::Literals::StringLiterals;

namespace {

void exec(const QString &sql, const Db::Params &params = {})
{
    Db::Tx tx;
    Db::execSql(sql, params);
    tx.commit();
}

// The rows as "operator=skin", by id.
QStringList skinRows()
{
    QStringList rows;
    for (const Db::Row &r : Db::openQuerySelect(u"SELECT a_name, skin_name FROM jxc_skin ORDER BY id"_s))
        rows << r.text(u"a_name"_s) + u'=' + r.text(u"skin_name"_s);
    return rows;
}

using OperatorSkinsTest = AccountSetTest;

TEST_F(OperatorSkinsTest, AnOperatorWithoutASkinIsGivenTheDefaultOnce)
{
    exec(u"DELETE FROM jxc_skin"_s);
    exec(u"INSERT INTO jxc_skin (skin_name, a_name) VALUES ('VS2010', '李四'), ('', '王五')"_s);
    struct Case
    {
        const char *what;
        QString operatorName;
        QString skin;
    };
    const Case cases[] = {
        {"stored skin", u"李四"_s, u"VS2010"_s},
        {"no row", u"张三"_s, u"Blue"_s},
        {"a row with an empty name", u"王五"_s, u"Blue"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OperatorSkins::skinOf(c.operatorName, u"Blue"_s), c.skin) << c.what;
    // Asked again, nothing more is written.
    for (const Case &c : cases)
        EXPECT_EQ(OperatorSkins::skinOf(c.operatorName, u"Coffee"_s), c.skin) << c.what;
    EXPECT_EQ(skinRows(), (QStringList{u"李四=VS2010"_s, u"王五=Blue"_s, u"张三=Blue"_s}));
}

TEST_F(OperatorSkinsTest, TheFirstStoredSkinIsTheFirstRow)
{
    EXPECT_EQ(OperatorSkins::firstStored(), u"iMaginary"_s); // the new set's row
    exec(u"UPDATE jxc_skin SET skin_name = 'Caramel'"_s);
    exec(u"INSERT INTO jxc_skin (skin_name, a_name) VALUES ('DarkRoom', 'other')"_s);
    EXPECT_EQ(OperatorSkins::firstStored(), u"Caramel"_s);
    exec(u"DELETE FROM jxc_skin"_s);
    EXPECT_EQ(OperatorSkins::firstStored(), QString());
}

TEST_F(OperatorSkinsTest, StoreRewritesOrMakesTheOperatorsRowInsideACommand)
{
    EXPECT_THROW(OperatorSkins::store(u"admin"_s, u"Blue"_s), DbError);
    {
        Db::Tx tx;
        OperatorSkins::store(u"admin"_s, u"Blue"_s);
        OperatorSkins::store(u"张三"_s, u"Coffee"_s);
        tx.commit();
    }
    {
        Db::Tx tx; // rolled back with its command
        OperatorSkins::store(u"admin"_s, u"Lilian"_s);
    }
    EXPECT_EQ(skinRows(), (QStringList{u"admin=Blue"_s, u"张三=Coffee"_s}));
}

} // namespace
