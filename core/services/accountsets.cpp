#include "accountsets.h"

#include "apppaths.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "schema/schema.h"
#include "services/numbering.h"
#include "services/session.h"
#include "services/text.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace AccountSets {

namespace {

// How many stray files an add steps over before it gives up on the name.
constexpr int maxStrayFilesSkipped = 100;

[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

// Removes a database file with the side files SQLite keeps beside it.
// Returns the files that are still there.
QStringList removeDatabaseFile(const QString &path)
{
    QStringList left;
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
        const QString file = path + suffix;
        if (QFileInfo::exists(file) && !QFile::remove(file))
            left << file;
    }
    return left;
}

// A catalogue row names its database by a bare file name under data/. A
// name with a folder in it, or the catalogue's own file, is never acted on:
// deleting it would remove something that is not the set's database.
bool isPlainDatabaseName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"."_s
        && name != u".."_s
        && name.compare(QString::fromLatin1(Db::catalogueFile), Qt::CaseInsensitive) != 0;
}

Db::Rows catalogueRow(qint64 id)
{
    return Db::openQuerySelect(Db::catalogue(),
                               u"select id, zt_sn, zt_default, zt_dbname from jxc_xtzt where id = ?"_s,
                               {id});
}

QString refusalOf(const Db::Row &row)
{
    if (Session::isTrue(row.text(u"zt_default"_s)))
        return Texts::defaultNotDeletable;
    if (row.text(u"zt_sn"_s) == builtInSN)
        return Texts::builtInNotDeletable;
    if (isInUse(row.text(u"zt_dbname"_s)))
        return Texts::inUseNotDeletable;
    return {};
}

} // namespace

Db::Rows catalogueRows()
{
    return Db::openQuerySelect(Db::catalogue(), u"select * from jxc_xtzt order by id"_s);
}

QString databaseFileName(const QString &code)
{
    return u"jxc_"_s + code + u".db"_s;
}

bool isInUse(const QString &dbFileName)
{
    if (dbFileName.isEmpty())
        return false;
    if (dbFileName == Session::state().curDbFileName)
        return true;
    // The file open in this process counts as in use even before the login
    // state names it.
    const Db::Connection &open = Db::accountSet();
    return open.isOpen()
        && QFileInfo(open.path()).absoluteFilePath()
               == QFileInfo(AppPaths::dataFile(dbFileName)).absoluteFilePath();
}

QString addAccountSet(const QString &name, const QString &note)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        usage("addAccountSet", Texts::nameRequired);
    Db::Connection &catalogue = Db::catalogue();

    // A file already under the next code's name is one the catalogue does not
    // know: left by an add that was cut off, or put there by hand. It is never
    // touched, and the set takes the next free code instead of refusing every
    // add from then on.
    QString code = Numbering::getNewCatalogueSN(u"jxc_xtzt"_s, u"zt_sn"_s);
    for (int skipped = 0; QFileInfo::exists(AppPaths::dataFile(databaseFileName(code)))
                          && skipped < maxStrayFilesSkipped;
         ++skipped)
        code = Numbering::nextCode(code);
    const QString file = databaseFileName(code);
    const QString path = AppPaths::dataFile(file);
    // Fails when the file exists: a set is never made over another file,
    // and of two workstations adding a set at once only one gets the code.
    Db::Connection::create(path);
    try {
        {
            // The new set is filled on a connection of its own, so the set
            // the operator works in stays open and untouched.
            Db::Connection fresh(u"new-account-set"_s);
            fresh.open(path);
            Schema::createAllTables(fresh);
            fresh.close();
        }
        Db::Tx tx(catalogue);
        if (Db::exists(catalogue, u"select 1 from jxc_xtzt where zt_sn = ? or zt_dbname = ?"_s,
                       {code, file}))
            usage("addAccountSet", u"the account-set code is taken: "_s + code);
        Db::execSql(catalogue,
                    u"insert into jxc_xtzt (zt_sn, zt_name, zt_default, zt_forbid, zt_note, "
                    u"zt_dbname, zt_dbpwd) values (?, ?, 0, 0, ?, ?, '')"_s,
                    {code, Text::sanitizeText(trimmedName), Text::sanitizeText(note.trimmed()),
                     file});
        tx.commit();
    } catch (...) {
        removeDatabaseFile(path);
        throw;
    }
    return code;
}

void modifyAccountSet(qint64 id, const QString &name, const QString &note, bool isDefault)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        usage("modifyAccountSet", Texts::nameRequired);
    Db::Connection &catalogue = Db::catalogue();
    Db::Tx tx(catalogue);
    const int changed = Db::execSql(
        catalogue, u"update jxc_xtzt set zt_name = ?, zt_note = ?, zt_default = ? where id = ?"_s,
        {Text::sanitizeText(trimmedName), Text::sanitizeText(note.trimmed()), isDefault ? 1 : 0,
         id});
    if (changed == 0)
        usage("modifyAccountSet", u"no account set with id "_s + QString::number(id));
    if (isDefault)
        Db::execSql(catalogue, u"update jxc_xtzt set zt_default = 0 where id <> ?"_s, {id});
    setDefaultZT();
    tx.commit();
}

void setDefaultZT()
{
    Db::Connection &catalogue = Db::catalogue();
    Db::requireTx(catalogue, "setDefaultZT");
    if (Db::getSqlValue(catalogue, u"select zt_sn from jxc_xtzt where zt_default <> 0 limit 1"_s)
            .isEmpty())
        Db::execSql(catalogue, u"update jxc_xtzt set zt_default = 1 where zt_sn = ?"_s,
                    {builtInSN});
}

QString deleteRefusal(qint64 id)
{
    const Db::Rows rows = catalogueRow(id);
    return rows.isEmpty() ? QString() : refusalOf(rows[0]);
}

QString deleteAccountSetRow(qint64 id)
{
    Db::Connection &catalogue = Db::catalogue();
    Db::requireTx(catalogue, "deleteAccountSetRow");
    const Db::Rows rows = catalogueRow(id);
    if (rows.isEmpty())
        return {};
    const QString refusal = refusalOf(rows[0]);
    if (!refusal.isEmpty())
        usage("deleteAccountSetRow", refusal);
    const QString file = rows[0].text(u"zt_dbname"_s);
    if (!isPlainDatabaseName(file))
        usage("deleteAccountSetRow", u"not an account-set database file: "_s + file);
    Db::execSql(catalogue, u"delete from jxc_xtzt where id = ?"_s, {id});
    setDefaultZT();
    return file;
}

void removeDatabaseFiles(const QString &fileName)
{
    if (!isPlainDatabaseName(fileName))
        return;
    const QStringList left = removeDatabaseFile(AppPaths::dataFile(fileName));
    if (!left.isEmpty())
        throw DbError(DbError::Kind::Statement, u"removeDatabaseFiles"_s,
                      u"帐套已删除，但无法删除文件"_s, {}, -1, left.first());
}

void deleteAccountSet(qint64 id)
{
    QString file;
    {
        Db::Tx tx(Db::catalogue());
        file = deleteAccountSetRow(id);
        tx.commit();
    }
    removeDatabaseFiles(file);
}

} // namespace AccountSets
