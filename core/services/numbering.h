#pragma once

#include <QString>

// Every key the program makes up: the six-digit master codes of partners and
// lookup lists, the code of an account set in the catalogue, the document
// numbers of all document kinds, and the codes of goods classes and goods.
//
// Codes and numbers are proposed from what is stored at the moment of the
// call; nothing is reserved. The document windows show a proposal
// (getNewDjNo, getNewDjNoForDate) as soon as they open, long before anything
// is written, so a number cannot be claimed by writing a row when it is
// shown. Instead every number core takes follows one protocol, inside the
// BEGIN IMMEDIATE transaction of the command that writes under it (whose
// write lock already keeps a second process off the same number until the
// first has committed):
//   - test the number: for adding entry lines, isDjNoTakenByOther over the
//     lines (only other operators' lines carry it); for a save, another
//     operator's line or any header carries it;
//   - when the test says taken, take getFreeDjNo for the document's date, a
//     number no header and no line of the kind carries.
// fixDuplicateDjNo repairs a number that still ended up on several headers
// (written without these tests, or by the same operator at two workstations),
// so that the document being reviewed or changed is the one that keeps it.
//
// Numeric codes are compared by length, then value, so they keep growing
// past a length's last value (999999 -> 1000000, sequence 99999 -> 100000)
// instead of repeating it. Codes that are not plain ASCII digits (typed by
// hand) are passed over when the next code is looked for.
namespace Db {
class Connection;
class SharedQuery;
}

namespace Numbering {

// ---- Master codes -----------------------------------------------------------

// The next master code of a table: "100001" when no code is stored yet, else
// the largest stored code plus one ("100009" -> "100010").
QString getNewSN(const QString &table, const QString &column);
QString getNewSN(Db::Connection &connection, const QString &table, const QString &column);
// The same on the account-set catalogue (zt_sn of jxc_xtzt).
QString getNewCatalogueSN(const QString &table, const QString &column);
// The code after a code of digits: "00129" -> "00130", "999" -> "1000".
QString nextCode(const QString &digits);

// ---- Document numbers -------------------------------------------------------
// Kind (two letters) + date as "yymmdd" + a day sequence from 10001:
// "CJ19040610001". The sequence is one past the highest number of that kind
// and day found in `table`.`column` (a sequence below 10000 counts as
// 10000); for the money kinds YS, SK, YF and FK the money documents' table
// jxc_ysyfk_dj is searched too. After 99999 the sequence gets a sixth digit.

// For today (Clock::today()).
QString getNewDjNo(const QString &table, const QString &column, const QString &kind);
// For `date`, "yyyy-MM-dd". Throws DbError (Usage) when it is not a date.
QString getNewDjNoForDate(const QString &table, const QString &column, const QString &kind,
                          const QString &date);
QString getNewDjNoForDate(Db::Connection &connection, const QString &table, const QString &column,
                          const QString &kind, const QString &date);

// True when rows carry the number and none of them belongs to the current
// operator (Session::state().curOperatorName): the number is another
// operator's document. False for a number without rows.
bool isDjNoTakenByOther(const QString &table, const QString &column, const QString &number);
bool isDjNoTakenByOther(Db::Connection &connection, const QString &table, const QString &column,
                        const QString &number);

// A number for `kind` and `date` ("yyyy-MM-dd") that no header and no line
// of the kind carries: the larger of getNewDjNoForDate over the kind's
// header and lines tables (for the money kinds, the money documents and the
// receivable/payable ledger). Kinds: CJ CT XS XT LY LT SC ST PD YS SK YF FK.
QString getFreeDjNo(const QString &kind, const QString &date);

// Repairs the number of a stock document (CJ CT XS XT LY LT SC ST PD)
// carried by several headers of its kind, just before the header with id
// `idUnderReview` is reviewed or changed; a Tx must be open (the command's).
// Kinds that share a table (LY/LT, SC/ST) see only their own headers and
// lines. Headers are grouped by operator (a_name):
//   - with a reviewed header, the unreviewed copies of its operator are
//     deleted and every other operator's unreviewed header gets a new number
//     with its lines;
//   - without one, the group under review keeps the number and the other
//     groups, in order of their first id, get new numbers with their lines.
// A renumbered group keeps one header (the one under review, else its first)
// and loses its further copies; so does the group under review. New numbers
// are free numbers (getFreeDjNo) for each header's own date.
// Returns the number the header under review carries afterwards, or "" when
// it was deleted as a copy of its operator's reviewed document (or is gone);
// the caller then stops.
QString fixDuplicateDjNo(const QString &number, const QString &kind, qint64 idUnderReview);

// ---- Goods and class codes ----------------------------------------------------

// The proposed code of a new goods in the class whose key (gc_cid) is `key`:
// numeric and beginning with the key. The first goods of key 2 gets
// "20000001" (key 15: "15000001", key 123: "12300001"), later ones the
// highest code plus one, at the length of the code added last (up to 8), so
// a hand-typed "2100" is followed by "2101". When the key's eight-digit
// codes are used up, the codes continue with one more digit ("200000001").
QString getNewGoodsSN(const QString &key);

// The code of the class with key `key`: four digits from "1000" directly
// under the root (key 1), else the parent's code followed by three digits
// from "100". Throws DbError (Usage) when the class or its parent is missing.
QString getNewClassSN(const QString &key);

// Gives the class row just appended its codes: gc_jm from the name's pinyin
// initials, gc_sn from getNewClassSN, gc_cid := gc_key. A Tx must be open.
// The query form works on its current row (it must select `id`) and is read
// again afterwards, staying on that row.
void setNewClassCodes(Db::SharedQuery &query);
void setNewClassCodes(qint64 classId);

// Renames a class: gc_name := name as given, gc_jm := its pinyin initials.
// A Tx must be open.
void renameClass(Db::SharedQuery &query, const QString &name);
void renameClass(qint64 classId, const QString &name);

} // namespace Numbering
