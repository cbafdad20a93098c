#pragma once

#include "db/rows.h"

#include <QString>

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
//      database file made for a new set exists only with its row;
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

// Adds a set: the next catalogue code, a new database data/jxc_<code>.db
// holding every table with its default rows (made on a connection of its
// own), then the catalogue row (name and note trimmed and escaped, not
// default, not forbidden) in one transaction on the catalogue. When any
// step fails the new file is removed again and the error is thrown; the
// catalogue is unchanged. Throws DbError (Usage) for an empty name.
// Returns the new set's code.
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

// Deletes the row `id` and makes sure a default remains (setDefaultZT); a Tx
// must be open on the catalogue. The refusals are checked again first, on
// the row as it is now, and thrown as DbError (Usage). Returns the set's
// database file name ("" when the row is gone already); the file is removed
// by removeDatabaseFiles once the deletion is committed.
QString deleteAccountSetRow(qint64 id);

// Removes data/<fileName> with its -wal and -shm. A file that stays is
// reported by a DbError naming it.
void removeDatabaseFiles(const QString &fileName);

// The whole delete command: deleteAccountSetRow in one transaction on the
// catalogue, then removeDatabaseFiles.
void deleteAccountSet(qint64 id);

} // namespace AccountSets
