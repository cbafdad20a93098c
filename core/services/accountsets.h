#pragma once

#include "db/rows.h"

#include <QList>
#include <QString>
#include <QStringList>

// The account-set catalogue (jxc_xtzt in data/codeinfo.db): adding a set of
// books with its own database file, changing its name, note and default
// flag, and deleting it with its file.
//
// Every routine works on Db::catalogue(), which the caller has opened, and
// never touches the connection of the session's open account set: the
// operator goes on working in the set he logged in to while he manages the
// others.
//
// Invariants of the catalogue kept here:
//   1. at most one row has zt_default set, and after every command exactly
//      one has (the built-in set "100001" takes the flag back when none has);
//   2. every row names a database file data/<zt_dbname> that exists, and a
//      set's file carries its name only while its row is there. An add
//      builds the set under a name of its own (.palvex-addset-...) that it
//      gives up for the set's name once the row is committed; a delete
//      moves the file to such a name (.palvex-delset-...) before the row's
//      removal is committed. A process killed in between leaves only these
//      names, which the next start settles by the catalogue
//      (recoverInterruptedChanges): the set is there whole, or not at all;
//   3. the built-in set, the default set and the set in use are never
//      deleted.
namespace AccountSets {

inline const QString builtInSN = QStringLiteral("100001");

// What the account-set commands tell the operator.
namespace Texts {
inline const QString nameRequired = QStringLiteral("帐套名称必须填写！");
inline const QString defaultNotDeletable = QStringLiteral("默认帐套不能删除！");
inline const QString builtInNotDeletable = QStringLiteral("系统内置帐套不能删除！");
inline const QString inUseNotDeletable = QStringLiteral("该帐套为当前正在使用帐套，不能删除！");
inline const QString deleteQuestion = QStringLiteral(
    "删除帐套后，该帐套所包含的数据也将一起被删除，\r\n\r\n确定要删除所选的帐套信息吗？");
inline const QString restoreInUse =
    QStringLiteral("该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n"
                   "打开“备份恢复数据”窗口进行恢复操作！");
} // namespace Texts

// The account-set window's rows: every column of the catalogue, by id.
Db::Rows catalogueRows();

// The database file name of an added set: "jxc_" + code + ".db".
QString databaseFileName(const QString &code);

// True when the set's database file is the one the session works in
// (Session::state().curDbFileName).
bool isInUse(const QString &dbFileName);

// Adds a set: the next catalogue code, a new database holding every table
// with its default rows (made on a connection of its own under a temporary
// name), then the catalogue row (name and note trimmed and escaped, not
// default, not forbidden) in one transaction on the catalogue, and last the
// file's rename to data/jxc_<code>.db. When any step fails the new file is
// removed again and the error is thrown; the catalogue is unchanged. Throws
// DbError (Usage) for an empty name. Returns the new set's code.
QString addAccountSet(const QString &name, const QString &note);

// Changes the row `id`: name and note trimmed and escaped, the default flag
// as given; a set made default takes the flag from every other set, and a
// catalogue left without a default gives it back to the built-in set
// (setDefaultZT). One transaction. Throws DbError (Usage) for an empty name.
void modifyAccountSet(qint64 id, const QString &name, const QString &note, bool isDefault);

// The built-in set becomes the default when no row is; a Tx must be open on
// the catalogue.
void setDefaultZT();

// Why the row `id` may not be deleted ("" when it may): the default set, the
// built-in set, the set in use, checked in that order.
QString deleteRefusal(qint64 id);

// Deletes the row `id` and makes sure a default remains (setDefaultZT),
// then moves the set's file (with its WAL) out of its name; a Tx must be
// open on the catalogue, and nothing but its commit may follow. The
// refusals are checked again first, on the row as it is now, and thrown as
// DbError (Usage). Returns the set's database file name ("" when the row is
// gone already). The caller runs finishDeletes once the Tx is over, whether
// it was committed or not.
QString deleteAccountSetRow(qint64 id);

// After a delete's transaction: the moved file goes when its row is gone,
// and takes its name again when the row stayed (the commit failed). Never
// throws.
void finishDeletes();

// The whole delete command: deleteAccountSetRow in one transaction on the
// catalogue, then finishDeletes.
void deleteAccountSet(qint64 id);

// What adds and deletes cut off by a kill left in data/, settled at start
// before the login and named to the user, as a restore's leftovers are.
struct Recovery
{
    enum class Change { Add, Delete };
    enum class Outcome {
        InPlace, // the row is there: the file took the set's name
        Removed, // no row names the set: the file was deleted
        Dropped, // the set is whole under its name: the file was not needed
        Kept     // the catalogue cannot be read, or the file not moved: left as found
    };
    struct Leftover
    {
        QString name;   // the file's name as it was found
        QString target; // the set's file name it stands for
        Change change;
        Outcome outcome;
    };
    QList<Leftover> leftovers;

    // What the start-up shows the user, one text per file.
    QStringList messages() const;
};

// Settles every .palvex-addset-* and .palvex-delset-* file of data/ by the
// catalogue (read on a connection of its own). Never throws.
Recovery recoverInterruptedChanges();

} // namespace AccountSets
