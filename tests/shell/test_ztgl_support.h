#pragma once

#include "apppaths.h"
#include "db/connection.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "modalscript.h"
#include "services/session.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

// What the account-set, backup and restore tests share: a logged-in
// session on the built-in set "总店", helpers to look at files and
// databases, and a driver for the modal windows a command opens.
namespace ZtglTest {

inline void exec(const QString &sql, const Db::Params &params = {})
{
    Db::Tx tx;
    Db::execSql(sql, params);
    tx.commit();
}

inline void execCatalogue(const QString &sql, const Db::Params &params = {})
{
    Db::Tx tx(Db::catalogue());
    Db::execSql(Db::catalogue(), sql, params);
    tx.commit();
}

inline QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// The files of data/ (hidden ones too: the restore's temporary files).
inline QStringList dataFiles()
{
    return QDir(AppPaths::dataDir())
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

inline QStringList datFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.DAT")}, QDir::Files, QDir::Name);
}

// The whole database of a file, read on a connection of its own.
inline QString dumpFile(const QString &path)
{
    Db::Connection c(QStringLiteral("dump"));
    c.open(path);
    const QString text = TestDb::dump(c);
    c.close();
    return text;
}


// The built-in set open and logged in as admin, under the set name "总店".
class SessionTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::State &s = Session::state();
        s.curOperatorName = QStringLiteral("admin");
        s.curRoleSN = QStringLiteral("100001");
        s.curDbFileName = QStringLiteral("jxc.db");
        s.curAccountSetName = QStringLiteral("总店");
        Session::loadSettings();
    }
    void TearDown() override
    {
        if (Db::DataModule::exists() && Db::catalogue().isOpen())
            Db::closeCatalogue();
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    QString liveFile() const { return AppPaths::dataFile(QStringLiteral("jxc.db")); }
};

} // namespace ZtglTest
