#pragma once

#include <QString>
#include <functional>

// Every key the program makes up: the six-digit master codes of partners and
// lookup lists, the code of an account set in the catalogue, the document
// numbers of all document kinds, and the codes of goods classes and goods.
//
// Codes and numbers are proposed from what is stored at the moment of the
// call; nothing is reserved. Two guards keep document numbers apart when
// several workstations enter documents into one account set:
//   - claimDjNo takes the number of a new document and writes its first row
//     in one transaction, so two processes never take the same number;
//   - fixDuplicateDjNo, run inside the review, repairs a trade document
//     number that still ended up on several headers, so that the document
//     the operator reviews is the one that gets posted.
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

// Writes the first row of a new document under the number it is given.
using FirstRowWriter = std::function<void(const QString &number)>;

// Takes the number for a new document of `kind` dated `date` ("yyyy-MM-dd")
// and writes its first row, all in one BEGIN IMMEDIATE transaction: the
// proposal is the next number after the saved headers of that day (what the
// document windows show; for the money kinds, after the ledger and the money
// documents); when any header or line already carries it (an
// unsaved document of another operator, or of the same operator at another
// workstation) the number after the highest of both tables is taken instead.
// Returns the number used. Kinds: CJ CT XS XT LY LT SC ST PD YS SK YF FK.
QString claimDjNo(const QString &kind, const QString &date, const FirstRowWriter &firstRowWriter);
QString claimDjNo(Db::Connection &connection, const QString &kind, const QString &date,
                  const FirstRowWriter &firstRowWriter);

// Repairs a purchase or sales document number ("CJ", "CT", "XS", "XT")
// carried by several headers, just before the header with id
// `idUnderReview` is reviewed; a Tx must be open (the review's). Headers are
// grouped by operator (a_name):
//   - with a reviewed header, the unreviewed copies of its operator are
//     deleted and every other operator's unreviewed header gets a new number
//     with its lines;
//   - without one, the group under review keeps the number and the other
//     groups, in order of their first id, get new numbers with their lines.
// A renumbered group keeps one header (the one under review, else its first)
// and loses its further copies; so does the group under review. New numbers
// are for each header's own date.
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
