#include "accountsets.h"

#include "apppaths.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/filecopy.h"
#include "db/sql.h"
#include "db/tx.h"
#include "schema/schema.h"
#include "services/numbering.h"
#include "services/session.h"
#include "services/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace AccountSets {

namespace {

// How many stray files an add steps over before it gives up on the name.
constexpr int maxStrayFilesSkipped = 100;

// The names a set's file has while it is added or deleted:
// .palvex-addset-<file>-XXXXXX.tmp and .palvex-delset-<file>-XXXXXX.tmp.
const QString addPrefix = u".palvex-addset-"_s;
const QString deletePrefix = u".palvex-delset-"_s;
const QString leftoverSuffix = u".tmp"_s;
const QStringList sideSuffixes = {u"-wal"_s, u"-shm"_s, u"-journal"_s};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool renameFile(const QString &from, const QString &to)
{
    // rename() replaces a file of the target's name in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void removeSideFiles(const QString &path)
{
    for (const QString &suffix : sideSuffixes)
        QFile::remove(path + suffix);
}

[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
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

// Moves data/<file> with its journal to a name of its own in the delete's
// transaction; the -shm index goes (the next opening rebuilds it from the
// WAL). Throws when the file stays where it is.
void moveAside(const QString &file)
{
    const QString path = AppPaths::dataFile(file);
    if (!QFileInfo::exists(path))
        return; // a row without its file: nothing to move
    const QString aside =
        Db::reserveFile(AppPaths::dataDir(), deletePrefix + file + u'-', leftoverSuffix);
    if (aside.isEmpty())
        throw DbError(DbError::Kind::Statement, u"deleteAccountSetRow"_s,
                      u"无法在文件夹 %1 中写入文件"_s.arg(shown(AppPaths::dataDir())));
    Db::fileStep("delete-set-reserved");
    QFile::remove(path + u"-shm"_s);
    const auto cannotMove = [&path] {
        return DbError(DbError::Kind::Statement, u"deleteAccountSetRow"_s,
                       u"无法删除文件 %1"_s.arg(shown(path)), {}, -1, path);
    };
    if (!renameFile(path, aside)) {
        QFile::remove(aside);
        throw cannotMove();
    }
    for (const QString &suffix : {u"-wal"_s, u"-journal"_s}) {
        if (QFileInfo::exists(path + suffix) && !renameFile(path + suffix, aside + suffix)) {
            renameFile(aside, path);
            throw cannotMove();
        }
    }
}

// The database files the catalogue names; none when it cannot be read.
std::optional<QSet<QString>> namedFiles()
{
    try {
        Db::Connection catalogue(u"account-set-files"_s);
        catalogue.open(AppPaths::dataFile(QString::fromLatin1(Db::catalogueFile)));
        QSet<QString> names;
        for (const Db::Row &row :
             Db::openQuerySelect(catalogue, u"select zt_dbname from jxc_xtzt"_s))
            names.insert(row.text(u"zt_dbname"_s));
        catalogue.close();
        return names;
    } catch (const DbError &) {
        return std::nullopt;
    }
}

// Settles the files adds and deletes left under their own names (those of
// `prefixes`) by the catalogue: a file whose set the catalogue names takes
// the set's name when that is free (an add committed, a delete not), and
// goes when the set is whole under it; a file whose set the catalogue does
// not name goes (an add not committed, a delete committed). Never throws.
Recovery settle(const QStringList &prefixes)
{
    Recovery recovery;
    const QDir data(AppPaths::dataDir());
    if (!data.exists())
        return recovery;
    const QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    QStringList found;
    for (const QString &prefix : prefixes) {
        found += data.entryList({prefix + u'*' + leftoverSuffix}, filters, QDir::Name);
        // Side files whose file is gone already: a removal cut off.
        for (const QString &suffix : sideSuffixes)
            for (const QString &side :
                 data.entryList({prefix + u'*' + leftoverSuffix + suffix}, filters))
                if (!QFileInfo::exists(data.filePath(side.chopped(suffix.size()))))
                    QFile::remove(data.filePath(side));
    }
    if (found.isEmpty())
        return recovery;

    const std::optional<QSet<QString>> named = namedFiles();
    static const QRegularExpression shape(
        u"^\\.palvex-(addset|delset)-(.+)-[A-Za-z0-9]{6}\\.tmp$"_s);
    for (const QString &name : found) {
        const QRegularExpressionMatch match = shape.match(name);
        Recovery::Leftover leftover{name, match.captured(2),
                                    match.captured(1) == u"addset"_s ? Recovery::Change::Add
                                                                    : Recovery::Change::Delete,
                                    Recovery::Outcome::Kept};
        const QString path = data.filePath(name);
        const QString target = data.filePath(leftover.target);
        if (!match.hasMatch() || !named || !isPlainDatabaseName(leftover.target)) {
            recovery.leftovers << leftover;
            continue;
        }
        if (!named->contains(leftover.target)) {
            Db::removeDatabaseFiles(path);
            if (!QFileInfo::exists(target))
                removeSideFiles(target);
            leftover.outcome = Recovery::Outcome::Removed;
        } else if (QFileInfo::exists(target)) {
            Db::removeDatabaseFiles(path);
            leftover.outcome = Recovery::Outcome::Dropped;
        } else if (Db::countTables(path) > 0) {
            QFile::remove(target + u"-shm"_s);
            if (renameFile(path, target)) {
                for (const QString &suffix : {u"-wal"_s, u"-journal"_s})
                    if (QFileInfo::exists(path + suffix) && !QFileInfo::exists(target + suffix))
                        renameFile(path + suffix, target + suffix);
                removeSideFiles(path);
                leftover.outcome = Recovery::Outcome::InPlace;
            }
        }
        if (leftover.outcome != Recovery::Outcome::InPlace && QFileInfo::exists(path))
            leftover.outcome = Recovery::Outcome::Kept;
        recovery.leftovers << leftover;
    }
    return recovery;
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
    // know, put there by hand. It is never touched, and the set takes the
    // next free code instead of refusing every add from then on.
    QString code = Numbering::getNewCatalogueSN(u"jxc_xtzt"_s, u"zt_sn"_s);
    for (int skipped = 0; QFileInfo::exists(AppPaths::dataFile(databaseFileName(code)))
                          && skipped < maxStrayFilesSkipped;
         ++skipped)
        code = Numbering::nextCode(code);
    const QString file = databaseFileName(code);
    const QString path = AppPaths::dataFile(file);
    // The set is made under a name of its own and takes its real name only
    // once its catalogue row is committed. A kill before the commit leaves
    // a file no row names, after it a whole file whose row is there: the
    // next start removes the one and puts the other in place
    // (recoverInterruptedChanges).
    const QString temporary =
        Db::reserveFile(AppPaths::dataDir(), addPrefix + file + u'-', leftoverSuffix);
    if (temporary.isEmpty())
        throw DbError(DbError::Kind::Open, u"addAccountSet"_s,
                      u"无法在文件夹 %1 中写入文件"_s.arg(shown(AppPaths::dataDir())));
    Db::fileStep("add-set-reserved");
    try {
        {
            // The new set is filled on a connection of its own, so the set
            // the operator works in stays open and untouched. Its close
            // folds the WAL into the file, which is then whole by itself.
            Db::Connection fresh(u"new-account-set"_s);
            fresh.open(temporary);
            Schema::createAllTables(fresh);
            fresh.close();
        }
        Db::fileStep("add-set-filled");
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
        Db::removeDatabaseFiles(temporary);
        throw;
    }
    Db::fileStep("add-set-committed");
    // A set is never made over another file: one that appeared under the
    // name meanwhile (only by hand) fails the add.
    if (QFileInfo::exists(path) || !renameFile(temporary, path)) {
        // Defensive: the row goes again, so that it names no missing file.
        try {
            Db::Tx tx(catalogue);
            Db::execSql(catalogue, u"delete from jxc_xtzt where zt_sn = ?"_s, {code});
            tx.commit();
            Db::removeDatabaseFiles(temporary);
        } catch (const DbError &) {
            // The row stays with the whole file beside it: the next start
            // puts the file in place.
        }
        throw DbError(DbError::Kind::Open, u"addAccountSet"_s,
                      u"无法替换文件 %1"_s.arg(shown(path)), {}, -1, path);
    }
    Db::fileStep("add-set-named");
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
    // Last, so that only the commit follows: the file leaves its name
    // before the row's removal is committed.
    moveAside(file);
    Db::fileStep("delete-set-aside");
    return file;
}

QStringList Recovery::messages() const
{
    QStringList texts;
    for (const Leftover &l : leftovers) {
        const bool add = l.change == Change::Add;
        switch (l.outcome) {
        case Outcome::InPlace:
            texts << (add ? u"上次建立帐套时程序意外中断，帐套已建立完成：文件 %1 已更名为 %2。"_s
                          : u"上次删除帐套时程序意外中断，帐套没有删除：文件 %1 已放回为 %2。"_s)
                             .arg(l.name, l.target);
            break;
        case Outcome::Removed:
            texts << (add ? u"上次建立帐套时程序意外中断，未建成的帐套文件 %1 已删除。"_s
                          : u"上次删除帐套时程序意外中断，已删除帐套的文件 %1 已清除。"_s)
                             .arg(l.name);
            break;
        case Outcome::Dropped:
            texts << u"上次%1帐套时程序意外中断，留下的多余文件 %2 已删除。"_s.arg(
                add ? u"建立"_s : u"删除"_s, l.name);
            break;
        case Outcome::Kept:
            texts << u"数据文件夹中有上次建立或删除帐套时留下的文件 %1，无法确定它的去处，已原样保留，请检查。"_s
                         .arg(l.name);
            break;
        }
    }
    return texts;
}

Recovery recoverInterruptedChanges()
{
    try {
        return settle({addPrefix, deletePrefix});
    } catch (...) { // defensive: out of memory and the like
        return {};
    }
}

void finishDeletes()
{
    try {
        settle({deletePrefix});
    } catch (...) { // defensive: what is left is settled at the next start
    }
}

void deleteAccountSet(qint64 id)
{
    // Whatever the transaction comes to, the file follows its row.
    const auto finish = qScopeGuard([] { finishDeletes(); });
    Db::Tx tx(Db::catalogue());
    deleteAccountSetRow(id);
    tx.commit();
    Db::fileStep("delete-set-committed");
}

} // namespace AccountSets
