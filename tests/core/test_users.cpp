// What the operator, role, login and lock windows read of the operators:
// the lists, and the one password rule every password check goes through.
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/users.h"

using namespace Qt::Literals::StringLiterals;

namespace {

void exec(const QString &sql, const Db::Params &params = {})
{
    Db::Tx tx;
    Db::execSql(sql, params);
    tx.commit();
}

void addOperator(const QString &sn, const QString &name, const QString &roleSN,
                 const QVariant &password)
{
    exec(u"INSERT INTO jxc_admin (a_sn, a_name, r_sn, a_pwd) VALUES (?, ?, ?, ?)"_s,
         {sn, name, roleSN, password});
}

QStringList column(const Db::Rows &rows, const QString &name)
{
    QStringList values;
    for (const Db::Row &row : rows)
        values << row.text(name);
    return values;
}

using UsersTest = AccountSetTest;

TEST_F(UsersTest, ThePasswordRuleTakesTypedTextAsItIsStored)
{
    // Stored as the editors store them: trimmed and escaped ("$" as "￥").
    addOperator(u"100002"_s, u"张三"_s, u"100001"_s, u"a￥b.1"_s);
    addOperator(u"100003"_s, u"李四"_s, u"100001"_s, QVariant()); // never set: NULL
    addOperator(u"100004"_s, u"Wang"_s, u"100001"_s, u"(x"_s);

    struct Case
    {
        const char *what;
        QString name, typed;
        bool taken;
    };
    const Case cases[] = {
        {"dollar typed as such", u"张三"_s, u"a$b.1"_s, true},
        {"blanks around it", u"张三"_s, u"  a$b.1 "_s, true},
        {"the stored form typed", u"张三"_s, u"a￥b.1"_s, true},
        {"a prefix", u"张三"_s, u"a$b"_s, false},
        {"empty for a set one", u"张三"_s, u""_s, false},
        {"NULL takes empty", u"李四"_s, u""_s, true},
        {"NULL takes blanks", u"李四"_s, u"   "_s, true},
        {"NULL refuses text", u"李四"_s, u"x"_s, false},
        {"parenthesis", u"Wang"_s, u"(x"_s, true},
        {"built-in empty", u"admin"_s, u""_s, true},
        {"built-in refuses text", u"admin"_s, u"admin"_s, false},
        {"unknown name", u"nobody"_s, u""_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Users::passwordMatches(c.name, c.typed), c.taken);
        EXPECT_EQ(Users::findByPassword(c.name, c.typed).has_value(), c.taken);
    }
}

TEST_F(UsersTest, TheOperatorFoundCarriesHisStoredNameAndRole)
{
    exec(u"INSERT INTO jxc_role (r_sn, r_name) VALUES ('100002', '收银')"_s);
    addOperator(u"100002"_s, u"Cashier"_s, u"100002"_s, u"1"_s);

    const std::optional<Users::LoggedOperator> found = Users::findByPassword(u"cashier"_s, u"1"_s);
    ASSERT_TRUE(found.has_value());
    // Names compare without case; the session keeps the name as stored.
    EXPECT_EQ(found->name, u"Cashier"_s);
    EXPECT_EQ(found->roleSN, u"100002"_s);
}

TEST_F(UsersTest, AnEmptyPasswordIsOneNeverSetOrSetEmpty)
{
    addOperator(u"100002"_s, u"张三"_s, u"100001"_s, QVariant());
    addOperator(u"100003"_s, u"李四"_s, u"100001"_s, u"1"_s);
    const struct
    {
        QString name;
        bool empty;
    } cases[] = {
        {u"admin"_s, true}, {u"张三"_s, true}, {u"李四"_s, false}, {u"nobody"_s, true}};
    for (const auto &c : cases)
        EXPECT_EQ(Users::hasEmptyPassword(c.name), c.empty) << c.name.toStdString();
}

TEST_F(UsersTest, OperatorRowsNameTheRoleAndLeaveOutOperatorsWithoutOne)
{
    exec(u"INSERT INTO jxc_role (r_sn, r_name) VALUES ('100002', '收银')"_s);
    addOperator(u"100003"_s, u"李四"_s, u"100002"_s, u"1"_s);
    addOperator(u"100002"_s, u"张三"_s, u"100009"_s, u""_s); // his role is gone

    const Db::Rows rows = Users::operatorRows();
    EXPECT_EQ(column(rows, u"a_name"_s), (QStringList{u"admin"_s, u"李四"_s}));
    EXPECT_EQ(column(rows, u"r_name"_s), (QStringList{u"系统管理员"_s, u"收银"_s}));
    // The hidden columns the editors and the copy read.
    EXPECT_EQ(column(rows, u"a_pwd"_s), (QStringList{u""_s, u"1"_s}));
    EXPECT_TRUE(rows.columns().contains(u"a_zreoje"_s));

    EXPECT_TRUE(Users::operatorExists(u"张三"_s));
    EXPECT_TRUE(Users::operatorExists(u"ADMIN"_s));
    EXPECT_FALSE(Users::operatorExists(u"王五"_s));
}

TEST_F(UsersTest, RoleRowsComeInTheOrderTheyWereMade)
{
    exec(u"INSERT INTO jxc_role (r_sn, r_name, cggl) VALUES ('100003', '库管', '1')"_s);
    exec(u"INSERT INTO jxc_role (r_sn, r_name, cggl) VALUES ('100002', '收银', '01')"_s);
    const Db::Rows rows = Users::roleRows();
    EXPECT_EQ(column(rows, u"r_sn"_s), (QStringList{u"100001"_s, u"100003"_s, u"100002"_s}));
    EXPECT_EQ(column(rows, u"cggl"_s).mid(1), (QStringList{u"1"_s, u"01"_s}));
}

} // namespace
