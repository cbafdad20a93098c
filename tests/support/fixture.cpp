#include "fixture.h"

#include "apppaths.h"
#include "clock.h"
#include "db/connection.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "errors.h"
#include "schema/firststart.h"
#include "services/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

void saveScreenshot(QWidget &widget, const QString &name)
{
    // An unset or empty variable saves nothing, so ordinary runs write no files.
    const QString dir = qEnvironmentVariable("PALVEX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

void HomeTest::SetUp()
{
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so each test gets its own
    // folder, which is removed when m_home is reset.
    m_home = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                             + QStringLiteral("/palvex home #帐套-XXXXXX"));
    // A fatal failure in SetUp makes gtest skip the test body.
    ASSERT_TRUE(m_home->isValid());
    qputenv("PALVEX_HOME", m_home->path().toUtf8());
    // AppPaths::reset follows each change of PALVEX_HOME, here and in TearDown.
    AppPaths::reset();
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    Dialogs::setMessages(&m_messages);
    Dialogs::setFileDialogs(&m_files);
    Errors::resetTerminating();
    Errors::setTerminate([] {});
    Db::setWriteHook({});
    // The data module is built last, after the folder, clock and hooks are in place.
    m_dataModule = std::make_unique<Db::DataModule>();
}

void HomeTest::TearDown()
{
    // The data module is released first, while the hooks and the folder it was built with still
    // exist.
    m_dataModule.reset();
    Db::setWriteHook({});
    Errors::setTerminate({});
    Errors::resetTerminating();
    Dialogs::setMessages(nullptr);
    Dialogs::setFileDialogs(nullptr);
    Clock::reset();
    qunsetenv("PALVEX_HOME");
    AppPaths::reset();
    m_home.reset();
}

QString HomeTest::home() const
{
    return m_home->path();
}

void HomeTest::openScratchSet(const QStringList &statements)
{
    // The file is created at its full path under the data folder, but the account set is opened by
    // its bare name.
    Db::Connection::create(AppPaths::dataFile(QStringLiteral("jxc.db")));
    Db::openAccountSet(QStringLiteral("jxc.db"));
    Db::Tx tx;
    for (const QString &sql : statements)
        Db::execSql(sql);
    // The commit is reached only when every statement has run.
    tx.commit();
}

void HomeTest::writeFile(const QString &relative, const QByteArray &bytes)
{
    const QString path = home() + u'/' + relative;
    // `relative` may name subfolders, and they are created before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void AccountSetTest::SetUp()
{
    HomeTest::SetUp();
    FirstStart::openBuiltInSet();
}

void AccountSetTest::signInAsAdmin()
{
    Session::initProductInfo();
    Session::handOver() = {};
    Session::State &s = Session::state();
    s.curOperatorName = QStringLiteral("admin");
    s.curRoleSN = QStringLiteral("100001");
    s.curDbFileName = QStringLiteral("jxc.db");
    s.curAccountSetName = QStringLiteral("总店");
    // The settings are loaded last, after the session fields are filled.
    Session::loadSettings();
}

namespace TestDb {

QString dump(Db::Connection &connection)
{
    // Each object adds "type name", a newline and its SQL. Each table then adds its rows sorted by
    // the first column, with cells joined by '|'. Ordering objects by type and name makes the text
    // independent of creation order.
    QString out;
    const Db::Rows objects = Db::openQuerySelect(
        connection, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                   "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    for (const Db::Row &object : objects) {
        out += object.text(QStringLiteral("type")) + u' ' + object.text(QStringLiteral("name"))
            + u'\n' + object.text(QStringLiteral("sql")) + u'\n';
        if (object.text(QStringLiteral("type")) != QStringLiteral("table"))
            continue;
        const Db::Rows rows = Db::openQuerySelect(
            connection, QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1")
                            .arg(object.text(QStringLiteral("name"))));
        for (const QVariantList &row : rows.data()) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << (v.isNull() ? QStringLiteral("NULL") : Db::valueText(v));
            out += cells.join(u'|') + u'\n';
        }
    }
    return out;
}

bool integrityOk(Db::Connection &connection)
{
    // SQLite's integrity_check yields the single row "ok" only when it finds no problem.
    return Db::getSqlValue(connection, QStringLiteral("PRAGMA integrity_check")) == u"ok";
}

QStringList columnNames(Db::Connection &connection, const QString &table)
{
    QStringList names;
    const Db::Rows rows = Db::openQuerySelect(
        connection, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    for (const Db::Row &r : rows)
        names << r.text(QStringLiteral("name"));
    return names;
}

} // namespace TestDb
