// The account-set window's rows come from the catalogue, not from the set
// the operator works in.
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/accountsets.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks that AccountSets::catalogueRows reads the account-set rows of the catalogue database in
// id order, with every column including id. The fixture opens the catalogue after the base
// AccountSetTest setup and closes it before the base teardown, so each test here has both
// databases open.
class CatalogueRowsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Db::openCatalogue();
    }
    void TearDown() override
    {
        Db::closeCatalogue();
        AccountSetTest::TearDown();
    }
};

TEST_F(CatalogueRowsTest, TheCatalogueRowsComeByIdWithEveryColumn)
{
    {
        Db::Tx tx(Db::catalogue());
        Db::execSql(Db::catalogue(),
                    u"INSERT INTO jxc_xtzt (zt_sn, zt_name, zt_default, zt_dbname, zt_note)"
                    " VALUES ('100003', '分店', 0, 'jxc_100003.db', '二号'),"
                    " ('100002', '仓库', 0, 'jxc_100002.db', '')"_s);
        tx.commit();
    }
    const Db::Rows rows = AccountSets::catalogueRows();
    QStringList listed;
    for (const Db::Row &r : rows)
        listed << r.text(u"zt_sn"_s) + u' ' + r.text(u"zt_name"_s) + u' ' + r.text(u"zt_dbname"_s)
                + u' ' + r.text(u"zt_default"_s) + u' ' + r.text(u"zt_note"_s);
    // Insertion order, not zt_sn order, decides the list: '100003' was inserted before '100002'
    // and comes first. The row for 100001 is present before the inserts; its name and note are
    // read back from the row rather than fixed here.
    EXPECT_EQ(listed, (QStringList{u"100001 "_s + rows[0].text(u"zt_name"_s) + u" jxc.db 1 "_s
                                       + rows[0].text(u"zt_note"_s),
                                   u"100003 分店 jxc_100003.db 0 二号"_s,
                                   u"100002 仓库 jxc_100002.db 0 "_s}));
    EXPECT_TRUE(rows.columns().contains(u"id"_s));
}

} // namespace
