#include "firststart.h"

#include "apppaths.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/filecopy.h"
#include "db/tx.h"
#include "schema.h"

#include <QFile>
#include <QFileInfo>

namespace FirstStart {

namespace {


template<class Fill>
bool createIfMissing(const QString &path, Fill fill)
{
    if (QFileInfo::exists(path))
        return false;
    Db::Connection::create(path);
    try {
        Db::Connection connection(QStringLiteral("first-start"));
        connection.open(path);
        fill(connection);
        connection.close();
    } catch (...) {
        Db::removeDatabaseFiles(path);
        throw;
    }
    return true;
}

} // namespace

QStringList ensureDatabases()
{
    QStringList created;
    const QString catalogue = QString::fromLatin1(Db::catalogueFile);
    if (createIfMissing(AppPaths::dataFile(catalogue), [](Db::Connection &c) {
            Db::Tx tx(c);
            Schema::createTable(c, Schema::catalogueTable());
            tx.commit();
        }))
        created << catalogue;

    const QString builtIn = QString::fromLatin1(Db::builtInDatabaseFile);
    if (createIfMissing(AppPaths::dataFile(builtIn),
                        [](Db::Connection &c) { Schema::createAllTables(c); }))
        created << builtIn;
    return created;
}

void openBuiltInSet()
{
    ensureDatabases();
    Db::openAccountSet(QString::fromLatin1(Db::builtInDatabaseFile));
}

} // namespace FirstStart
