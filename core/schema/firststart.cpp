#include "firststart.h"

#include "apppaths.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/filecopy.h"
#include "db/sql.h"
#include "db/tx.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace FirstStart {

namespace {

const QString newPrefix = u".palvex-new-"_s;

// A name in data/ that no file has, for the database `finalName` while it
// is made.
QString temporaryName(const QString &finalName)
{
    QTemporaryFile reserve(QDir(AppPaths::dataDir()).filePath(newPrefix + finalName
                                                              + u"-XXXXXX.tmp"_s));
    if (!reserve.open())
        throw DbError(DbError::Kind::Open, u"create"_s,
                      u"无法在文件夹 %1 中写入文件"_s.arg(QDir::toNativeSeparators(AppPaths::dataDir())));
    const QString name = reserve.fileName();
    reserve.close();
    reserve.remove(); // Connection::create makes the file itself
    return name;
}

// Makes the database at `path` under a temporary name and renames it into
// place once it is whole.
template<class Fill>
void createInPlace(const QString &path, Fill fill)
{
    const QString temporary = temporaryName(QFileInfo(path).fileName());
    try {
        Db::Connection::create(temporary);
        Db::fileStep("first-start-created");
        Db::Connection connection(u"first-start"_s);
        connection.open(temporary);
        fill(connection);
        // The last connection's close folds the WAL into the file and
        // removes it, so the file renamed is the whole database.
        connection.close();
    } catch (...) {
        Db::removeDatabaseFiles(temporary);
        throw;
    }
    Db::fileStep("first-start-filled");
    // The side files of an empty file in the way must never be read into
    // the new one.
    for (const char *side : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1StringView(side));
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
        != 0) {
        Db::removeDatabaseFiles(temporary);
        throw DbError(DbError::Kind::Open, u"create"_s,
                      u"无法替换文件 %1"_s.arg(QDir::toNativeSeparators(path)), {}, -1, path);
    }
}

// Creates the database when it is missing or has no table, or completes
// one that has some; true when it was created.
template<class Fill, class Complete>
bool ensure(const QString &path, Fill fill, Complete complete)
{
    const int tables = QFileInfo::exists(path) ? Db::countTables(path) : 0;
    if (tables == 0) {
        createInPlace(path, fill);
        return true;
    }
    // A file that cannot be read is left for the opening to report.
    if (tables > 0) {
        Db::Connection connection(u"first-start"_s);
        connection.open(path);
        complete(connection);
        connection.close();
    }
    return false;
}

// The tables of `tables` that the database lacks, created in one
// transaction with their default rows.
void createMissing(Db::Connection &c, const QList<Schema::Table> &tables)
{
    QList<Schema::Table> missing;
    for (const Schema::Table &table : tables)
        if (!Db::tableExists(c, table.name))
            missing << table;
    if (missing.isEmpty())
        return;
    Db::Tx tx(c);
    for (const Schema::Table &table : missing)
        Schema::createTable(c, table);
    tx.commit();
}

void removeInterruptedCreations()
{
    const QDir data(AppPaths::dataDir());
    for (const QString &name : data.entryList({newPrefix + u"*.tmp"_s},
                                              QDir::Files | QDir::Hidden | QDir::System))
        Db::removeDatabaseFiles(data.filePath(name));
}

} // namespace

Report ensureDatabases()
{
    Report report;
    QDir().mkpath(AppPaths::dataDir());
    report.recovery = Restore::recoverInterruptedRestores();
    removeInterruptedCreations();

    const QString catalogue = QString::fromLatin1(Db::catalogueFile);
    const QList<Schema::Table> catalogueTables{Schema::catalogueTable()};
    if (ensure(
            AppPaths::dataFile(catalogue),
            [&](Db::Connection &c) { createMissing(c, catalogueTables); },
            [&](Db::Connection &c) { createMissing(c, catalogueTables); }))
        report.created << catalogue;
    report.sets = AccountSets::recoverInterruptedChanges();

    const QString builtIn = QString::fromLatin1(Db::builtInDatabaseFile);
    if (ensure(
            AppPaths::dataFile(builtIn), [](Db::Connection &c) { Schema::createAllTables(c); },
            [](Db::Connection &c) { createMissing(c, Schema::allTables()); }))
        report.created << builtIn;
    return report;
}

Report openBuiltInSet()
{
    Report report = ensureDatabases();
    Db::openAccountSet(QString::fromLatin1(Db::builtInDatabaseFile));
    return report;
}

} // namespace FirstStart
