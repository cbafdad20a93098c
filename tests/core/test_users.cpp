// What the operator, role, login and lock windows read of the operators:
// the lists, and the one password rule every password check goes through,
// with the hashes passwords are kept as.
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "schema/schema.h"
#include "schema/upgrade.h"
#include "services/passwords.h"
#include "services/users.h"

#include <QByteArray>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each statement gets its own committed transaction, so the rows are visible to the reads that
// follow.
void exec(const QString &sql, const Db::Params &params = {})
{
    Db::Tx tx;
    Db::execSql(sql, params);
    tx.commit();
}

// The password is a QVariant so that a null QVariant stores NULL.
void addOperator(const QString &sn, const QString &name, const QString &roleSN,
                 const QVariant &password)
{
    exec(u"INSERT INTO jxc_admin (a_sn, a_name, r_sn, a_pwd) VALUES (?, ?, ?, ?)"_s,
         {sn, name, roleSN, password});
}

// Text of one column for each row, in row order.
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
    // Stored as the editors store them: the hash of the text trimmed and
    // escaped ("$" as "￥").
    addOperator(u"100002"_s, u"张三"_s, u"100001"_s, Users::storedPassword(u" a$b.1"_s));
    addOperator(u"100003"_s, u"李四"_s, u"100001"_s, QVariant()); // never set: NULL
    addOperator(u"100004"_s, u"Wang"_s, u"100001"_s, Users::storedPassword(u"(x"_s));

    struct Case
    {
        const char *what;
        QString name, typed;
        bool taken;
    };
    // A NULL password takes empty and blank-only text, and the built-in admin takes only empty
    // text. An unknown name is refused even with empty text.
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
    // Both checks run on each case so that the plain check and the login lookup cannot disagree.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Users::passwordMatches(c.name, c.typed), c.taken);
        EXPECT_EQ(Users::findByPassword(c.name, c.typed).has_value(), c.taken);
    }
}

TEST_F(UsersTest, TheOperatorFoundCarriesHisStoredNameAndRole)
{
    // Role 100002 exists so that the operator's role can be read back.
    exec(u"INSERT INTO jxc_role (r_sn, r_name) VALUES ('100002', '收银')"_s);
    addOperator(u"100002"_s, u"Cashier"_s, u"100002"_s, Users::storedPassword(u"1"_s));

    // Looked up in lower case against the stored name Cashier.
    const std::optional<Users::LoggedOperator> found = Users::findByPassword(u"cashier"_s, u"1"_s);
    ASSERT_TRUE(found.has_value());
    // Names compare without case; the session keeps the name as stored.
    EXPECT_EQ(found->name, u"Cashier"_s);
    EXPECT_EQ(found->roleSN, u"100002"_s);
}

// The stored password's text as a test compares it: "" when empty, "hash"
// when in the hash form, else the text itself.
QString storedForm(const QString &name)
{
    // The expectations in this file read NULL and empty the same way, as "".
    const QString stored =
        Db::getSqlValue(u"SELECT a_pwd FROM jxc_admin WHERE a_name = ?"_s, {name});
    return Passwords::isHashed(stored) ? u"hash"_s : stored;
}

// Each case changes the built-in admin's password and then checks the stored form and the matching
// rules.
TEST_F(UsersTest, APasswordIsStoredAsAHashAndTakenOnlyAsTyped)
{
    struct Case
    {
        const char *what;
        QString typed;
        QString wrong;
    };
    const Case cases[] = {
        {"dot", u"a.b"_s, u"a．b"_s},
        {"dollar", u"x$y"_s, u"x$"_s},
        {"Chinese and digits", u"密码12"_s, u"密码1"_s},
        {"empty", u""_s, u"x"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Db::Tx tx;
            // Committed before the reads so that the stored value is the new one.
            Users::changePassword(u"admin"_s, c.typed);
            tx.commit();
        }
        const QString stored =
            Db::getSqlValue(u"SELECT a_pwd FROM jxc_admin WHERE a_name = 'admin'"_s);
        if (c.typed.isEmpty()) {
            EXPECT_EQ(stored, QString());
            EXPECT_TRUE(Users::hasEmptyPassword(u"admin"_s));
        } else {
            // Stored in the pbkdf2-sha256 form, with neither the typed text nor its escaped form
            // readable in it.
            EXPECT_TRUE(stored.startsWith(u"pbkdf2-sha256$"_s)) << stored.toStdString();
            EXPECT_FALSE(stored.contains(c.typed)) << stored.toStdString();
            EXPECT_FALSE(stored.contains(Users::storedText(c.typed))) << stored.toStdString();
            EXPECT_FALSE(Users::hasEmptyPassword(u"admin"_s));
        }
        EXPECT_TRUE(Users::passwordMatches(u"admin"_s, c.typed));
        // Surrounding blanks are accepted, as the typed text is trimmed before hashing.
        EXPECT_TRUE(Users::passwordMatches(u"admin"_s, u" "_s + c.typed + u"  "_s));
        EXPECT_FALSE(Users::passwordMatches(u"admin"_s, c.wrong));
        // The old-password check of the next change.
        EXPECT_EQ(Users::passwordChangeRefusal(u"admin"_s, c.wrong, u"n"_s, u"n"_s),
                  Users::Texts::wrongOldPassword);
        EXPECT_EQ(Users::passwordChangeRefusal(u"admin"_s, c.typed, u"n"_s, u"n"_s), QString());
    }
}

TEST_F(UsersTest, TheUpgradeHashesPasswordsKeptAsTextAndEachStillLogsIn)
{
    // A set of the release before hashing, its passwords as that release
    // stored them (trimmed and escaped), one already hashed.
    const QString alreadyHashed = Users::storedPassword(u"h1"_s);
    struct Operator
    {
        QString sn, name;
        QVariant stored;
        QString typed;
    };
    // Covers plain text, the escaped form, an empty string, NULL, and a value already hashed. Each
    // operator is paired with what is typed to log in.
    const Operator operators[] = {
        {u"100002"_s, u"张三"_s, u"a.b"_s, u"a.b"_s},
        {u"100003"_s, u"李四"_s, u"x￥y"_s, u"x$y"_s},
        {u"100004"_s, u"王五"_s, u"密码12"_s, u" 密码12"_s},
        {u"100005"_s, u"赵六"_s, u""_s, u""_s},
        {u"100006"_s, u"钱七"_s, QVariant(), u""_s},
        {u"100007"_s, u"孙八"_s, alreadyHashed, u"h1"_s},
    };
    // Stamps a version before the hashing step so that the upgrade runs it.
    exec(u"UPDATE jxc_xtcs SET cs_employdate = '2026-12-12'"_s);
    exec(u"UPDATE jxc_admin SET a_pwd = 'adm' WHERE a_name = 'admin'"_s);
    for (const Operator &o : operators)
        addOperator(o.sn, o.name, u"100001"_s, o.stored);

    // Until the upgrade, a password kept as text compares as text.
    for (const Operator &o : operators)
        EXPECT_TRUE(Users::passwordMatches(o.name, o.typed)) << o.name.toStdString();
    EXPECT_TRUE(Users::passwordMatches(u"admin"_s, u"adm"_s));
    EXPECT_FALSE(Users::passwordMatches(u"张三"_s, u"a.c"_s));

    Upgrade::upgradeDatabase();
    EXPECT_EQ(Db::getSqlValue(u"SELECT cs_employdate FROM jxc_xtcs"_s), Schema::latestVersion);

    // Text becomes a hash. Empty and NULL stay empty, and the value already hashed stays a hash.
    const QStringList expectedForms{u"hash"_s, u"hash"_s, u"hash"_s, u""_s, u""_s, u"hash"_s};
    QStringList forms;
    for (const Operator &o : operators)
        forms << storedForm(o.name);
    EXPECT_EQ(forms, expectedForms);
    EXPECT_EQ(storedForm(u"admin"_s), u"hash"_s);
    // The already-hashed value is left as it was, not hashed again.
    EXPECT_EQ(Db::getSqlValue(u"SELECT a_pwd FROM jxc_admin WHERE a_name = '孙八'"_s), alreadyHashed);
    // Exactly one NULL remains, the operator stored without a password, so NULL is not rewritten
    // as empty.
    EXPECT_EQ(Db::getSqlValue(u"SELECT count(*) FROM jxc_admin WHERE a_pwd IS NULL"_s), u"1"_s);
    for (const Operator &o : operators) {
        SCOPED_TRACE(o.name.toStdString());
        EXPECT_TRUE(Users::passwordMatches(o.name, o.typed));
        EXPECT_FALSE(Users::passwordMatches(o.name, o.typed + u"x"_s));
    }
    EXPECT_TRUE(Users::passwordMatches(u"admin"_s, u"adm"_s));

    // From now on a password written as text is no password.
    exec(u"UPDATE jxc_admin SET a_pwd = 'a.b' WHERE a_name = '张三'"_s);
    EXPECT_FALSE(Users::passwordMatches(u"张三"_s, u"a.b"_s));
}

TEST(PasswordsTest, AHashNamesItsSchemeIterationsSaltAndHash)
{
    const QString first = Passwords::hash(u"a￥b"_s);
    // Four $-separated fields: scheme, iteration count, base64 salt and base64 hash.
    const QStringList fields = first.split(u'$');
    ASSERT_EQ(fields.size(), 4) << first.toStdString();
    EXPECT_EQ(fields[0], u"pbkdf2-sha256"_s);
    EXPECT_EQ(fields[1], QString::number(Passwords::iterations));
    // The salt decodes to 16 bytes and the hash to 32.
    EXPECT_EQ(QByteArray::fromBase64(fields[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(fields[3].toLatin1()).size(), 32);
    EXPECT_TRUE(Passwords::isHashed(first));

    // A salt of its own for each hash of the same text.
    const QString second = Passwords::hash(u"a￥b"_s);
    EXPECT_NE(first.section(u'$', 2, 2), second.section(u'$', 2, 2));
    EXPECT_NE(first, second);
    EXPECT_TRUE(Passwords::verify(u"a￥b"_s, first));
    EXPECT_TRUE(Passwords::verify(u"a￥b"_s, second));
    EXPECT_FALSE(Passwords::verify(u"a$b"_s, first));
    // Passwords::verify compares the text exactly, so trailing blanks are refused here. The
    // trimming seen in Users happens before this call.
    EXPECT_FALSE(Passwords::verify(u"a￥b "_s, first));

    // Empty text hashes to an empty result rather than a hash.
    EXPECT_EQ(Passwords::hash(QString()), QString());
}

TEST(PasswordsTest, VerifyDerivesAsPbkdf2HmacSha256OverUtf8)
{
    // Hashes made by another implementation of the standard derivation.
    const struct
    {
        const char *what;
        QString text;
        QString stored;
    } cases[] = {
        {"published test vector", u"passwd"_s,
         u"pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw="_s},
        {"Chinese text as UTF-8", u"密码12"_s,
         u"pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$Bpgd8+n5IADHPJE4EjOUu5bpO6enx/04clElCVKpcVc="_s},
    };
    // Each stored value is accepted for its own text and refused with one more character.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Passwords::verify(c.text, c.stored));
        EXPECT_FALSE(Passwords::verify(c.text + u"1"_s, c.stored));
    }
}

TEST(PasswordsTest, DamagedStoredFormsTakeNothing)
{
    // A valid stored form, reused in the damaged cases below.
    const QString good = u"pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$"
                         "Bpgd8+n5IADHPJE4EjOUu5bpO6enx/04clElCVKpcVc="_s;
    ASSERT_TRUE(Passwords::verify(u"密码12"_s, good));
    // Replaces the field at index in the $-separated form.
    const auto field = [&good](int index, const QString &value) {
        QStringList fields = good.split(u'$');
        fields[index] = value;
        return fields.join(u'$');
    };
    const struct
    {
        const char *what;
        QString stored;
    } cases[] = {
        {"another scheme", field(0, u"pbkdf2-sha1"_s)},
        {"a field missing", good.section(u'$', 0, 2)},
        {"a field too many", good + u"$x"_s},
        {"no iterations", field(1, u"0"_s)},
        {"negative iterations", field(1, u"-1000"_s)},
        {"iterations not a number", field(1, u"1e3"_s)},
        // Beyond what a login may spend: refused without hashing.
        {"iterations out of range", field(1, u"2000000000"_s)},
        {"salt not base64", field(2, u"!!!!"_s)},
        {"salt empty", field(2, u""_s)},
        {"hash too short", field(3, QString::fromLatin1(QByteArray(31, 'x').toBase64()))},
        {"hash not base64", field(3, u"*"_s)},
        {"the text itself", u"密码12"_s},
        {"empty", u""_s},
    };
    // Each damaged form is refused for the text the intact form accepts.
    for (const auto &c : cases)
        EXPECT_FALSE(Passwords::verify(u"密码12"_s, c.stored)) << c.what;
}

TEST_F(UsersTest, AnEmptyPasswordIsOneNeverSetOrSetEmpty)
{
    addOperator(u"100002"_s, u"张三"_s, u"100001"_s, QVariant());
    addOperator(u"100003"_s, u"李四"_s, u"100001"_s, Users::storedPassword(u"1"_s));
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
    // Role 100009 has no row, so this operator must not appear in the rows.
    addOperator(u"100002"_s, u"张三"_s, u"100009"_s, u""_s); // his role is gone

    const Db::Rows rows = Users::operatorRows();
    // Rows come in creation order, the built-in admin first.
    EXPECT_EQ(column(rows, u"a_name"_s), (QStringList{u"admin"_s, u"李四"_s}));
    EXPECT_EQ(column(rows, u"r_name"_s), (QStringList{u"系统管理员"_s, u"收银"_s}));
    // The hidden columns the editors and the copy read.
    EXPECT_EQ(column(rows, u"a_pwd"_s), (QStringList{u""_s, u"1"_s}));
    EXPECT_TRUE(rows.columns().contains(u"a_zreoje"_s));

    // operatorExists still finds an operator without a role and matches names without regard to
    // case.
    EXPECT_TRUE(Users::operatorExists(u"张三"_s));
    EXPECT_TRUE(Users::operatorExists(u"ADMIN"_s));
    EXPECT_FALSE(Users::operatorExists(u"王五"_s));
}

TEST_F(UsersTest, RoleRowsComeInTheOrderTheyWereMade)
{
    exec(u"INSERT INTO jxc_role (r_sn, r_name, cggl) VALUES ('100003', '库管', '1')"_s);
    exec(u"INSERT INTO jxc_role (r_sn, r_name, cggl) VALUES ('100002', '收银', '01')"_s);
    const Db::Rows rows = Users::roleRows();
    // Rows follow creation order rather than r_sn, so 100003 comes before 100002.
    EXPECT_EQ(column(rows, u"r_sn"_s), (QStringList{u"100001"_s, u"100003"_s, u"100002"_s}));
    // mid(1) skips the built-in role's row.
    EXPECT_EQ(column(rows, u"cggl"_s).mid(1), (QStringList{u"1"_s, u"01"_s}));
}

} // namespace
