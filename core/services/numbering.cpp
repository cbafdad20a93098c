#include "numbering.h"

#include "clock.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/rows.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/kinds.h"
#include "services/pinyin.h"
#include "services/session.h"

#include <QDate>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Numbering {

namespace {

// Money documents are numbered in two tables: the receivable/payable ledger
// jxc_ysyfk, from which their windows propose, and the money documents
// themselves, which the kind table names as the kinds' header.
const QString moneyLedger = u"jxc_ysyfk"_s;

// The day sequence starts here; a stored sequence below 10000 counts as 10000.
constexpr int sequenceDigits = 5;
const QString firstSequence = u"10001"_s;
const QString firstMasterCode = u"100001"_s;
const QString firstTopClassCode = u"1000"_s;
const QString firstChildClassTail = u"100"_s;
constexpr int classTailDigits = 3;
constexpr int topClassDigits = 4;
constexpr int rootClassKey = 1;
// Goods codes: eight digits for a key's first goods; gc_sn and g_sn never
// hold more than 32 characters.
constexpr int goodsCodeDigits = 8;
constexpr int goodsCodeMaxLength = 32;

[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

// The kind of a code, or nullptr: numbers may be proposed for any two
// letters, but only the kind table's kinds have tables to search beyond the
// caller's.
const Ledger::Kind *findKind(const QString &code)
{
    for (const Ledger::Kind &k : Ledger::kinds()) {
        if (k.code == code)
            return &k;
    }
    return nullptr;
}

// The kinds whose documents have header and line tables of their own.
const Ledger::Kind &stockKind(const QString &code, const char *routine)
{
    const Ledger::Kind *k = findKind(code);
    if (!k || k->family == Ledger::Family::Money)
        usage(routine, u"not a stock document kind: "_s + code);
    return *k;
}

// " and <flag>=?" for kinds that share their tables (LY/LT, SC/ST: the
// header and the line table both carry the flag), with its value appended
// to `params`; nothing for a kind with tables of its own.
QString ownRows(const Ledger::Kind &k, Db::Params &params)
{
    if (k.kindFlagColumn.isEmpty())
        return {};
    params << k.kindFlagValue;
    return u" and "_s + k.kindFlagColumn + u"=?"_s;
}

// ---- Digit strings --------------------------------------------------------------
// Codes are handled as digit strings, never as integers, so no stored code is
// too long to count on from.

bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isAllZeros(const QString &digits)
{
    for (QChar c : digits) {
        if (c != u'0')
            return false;
    }
    return true;
}

// "00129" -> "00130", "999" -> "1000".
QString incrementDigits(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

// The larger of two codes: the longer one, and between equal lengths the
// later in text order (which for digits is the larger value).
QString larger(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() > b.size() ? a : b;
    return a.compare(b) >= 0 ? a : b;
}

// ---- Master codes ---------------------------------------------------------------

QString nextMasterCode(Db::Connection &connection, const QString &table, const QString &column,
                       const char *routine)
{
    Db::requireIdentifier(table, routine);
    Db::requireIdentifier(column, routine);
    const QString highest = Db::getSqlValue(
        connection,
        u"select %1 from %2 where %3 order by length(%1) desc, %1 desc limit 1"_s.arg(
            column, table, Db::digitsOnlyCondition(column)));
    return highest.isEmpty() ? firstMasterCode : incrementDigits(highest);
}

// ---- Document numbers -------------------------------------------------------------

// Kind + "yymmdd" of the date.
QString numberHead(const QString &kind, const QString &date, const char *routine)
{
    if (kind.isEmpty() || !std::all_of(kind.begin(), kind.end(), [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        }))
        usage(routine, u"not a document kind: "_s + kind);
    const QDate day = QDate::fromString(date.trimmed(), u"yyyy-M-d"_s);
    if (!day.isValid())
        usage(routine, u"not a date: "_s + date);
    return kind + day.toString(u"yyMMdd"_s);
}

// The highest number beginning with `head` whose sequence (the characters
// after the head) is at least five digits; "" when there is none. Shorter
// numbers and sequences that are not digits are passed over: the former
// would count as 10000 anyway, the latter are not the program's.
QString highestNumber(Db::Connection &connection, const QString &table, const QString &column,
                      const QString &head)
{
    return Db::getSqlValue(
        connection,
        u"select %1 from %2 where %1 like ? and length(%1)>=? and %3 "
        u"order by length(%1) desc, %1 desc limit 1"_s.arg(
            column, table, Db::digitsOnlyCondition(u"substr(%1,%2)"_s.arg(column).arg(head.size() + 1))),
        {head + u'%', int(head.size() + sequenceDigits)});
}

// The number after `highest` (or the day's first when there is none).
QString nextNumber(const QString &head, const QString &highest)
{
    if (highest.isEmpty())
        return head + firstSequence;
    QString sequence = highest.mid(head.size());
    while (sequence.size() > 1 && sequence.startsWith(u'0'))
        sequence.remove(0, 1);
    if (sequence.size() < sequenceDigits)
        return head + firstSequence;
    return head + incrementDigits(sequence);
}

QString newNumber(Db::Connection &connection, const QString &table, const QString &column,
                  const QString &kind, const QString &date, const char *routine)
{
    Db::requireIdentifier(table, routine);
    Db::requireIdentifier(column, routine);
    const QString head = numberHead(kind, date, routine);
    QString highest = highestNumber(connection, table, column, head);
    const Ledger::Kind *k = findKind(kind);
    if (k && k->family == Ledger::Family::Money)
        highest = larger(highest, highestNumber(connection, k->header, u"gl_djh"_s, head));
    return nextNumber(head, highest);
}

// The number after every number of that kind and day in both the header and
// the lines table: no row carries it yet.
QString freeNumber(Db::Connection &connection, const QString &code, const QString &date,
                   const char *routine)
{
    const Ledger::Kind *k = findKind(code);
    if (!k)
        usage(routine, u"unknown document kind: "_s + code);
    const QString lines = k->family == Ledger::Family::Money ? moneyLedger : k->lines;
    return larger(newNumber(connection, k->header, u"gl_djh"_s, code, date, routine),
                  newNumber(connection, lines, u"gl_djh"_s, code, date, routine));
}

// ---- Goods codes ---------------------------------------------------------------------

// The highest all-digit goods code of that length beginning with the key.
QString highestGoodsCode(const QString &key, int length)
{
    return Db::getSqlValue(
        u"select g_sn from jxc_goods where g_sn like ? and length(g_sn)=? and %1 "
        u"order by g_sn desc limit 1"_s.arg(Db::digitsOnlyCondition(u"g_sn"_s)),
        {key + u'%', length});
}

// The first code of a key at a length: the key followed by zeros and a
// final "1" (key 2 at eight digits: "20000001").
QString firstGoodsCode(const QString &key, int length)
{
    return (key + QString(length, u'0')).left(length - 1) + u'1';
}

// The next code of the key at that length, or "" when that length has no
// free code after the highest (the code would no longer begin with the key).
QString nextGoodsCode(const QString &key, int length)
{
    const QString highest = highestGoodsCode(key, length);
    if (highest.isEmpty() || isAllZeros(highest))
        return length > key.size() ? firstGoodsCode(key, length) : QString();
    const QString code = incrementDigits(highest);
    return code.size() == length && code.startsWith(key) ? code : QString();
}

// ---- Class codes -----------------------------------------------------------------------

// The highest all-digit class code of that length beginning with `prefix`.
QString highestClassCode(const QString &prefix, int length)
{
    return Db::getSqlValue(
        u"select gc_sn from jxc_goodsclass where gc_sn like ? and length(gc_sn)=? and %1 "
        u"order by gc_sn desc limit 1"_s.arg(Db::digitsOnlyCondition(u"gc_sn"_s)),
        {prefix + u'%', length});
}

qint64 classKey(const QString &key, const char *routine)
{
    bool ok = false;
    const qint64 value = key.trimmed().toLongLong(&ok);
    if (!ok)
        usage(routine, u"not a class key: "_s + key);
    return value;
}

qint64 currentRowId(Db::SharedQuery &query)
{
    return query.current().integer(u"id"_s);
}

} // namespace

// ---- Master codes ---------------------------------------------------------------------

QString getNewSN(const QString &table, const QString &column)
{
    return nextMasterCode(Db::accountSet(), table, column, "getNewSN");
}

QString getNewSN(Db::Connection &connection, const QString &table, const QString &column)
{
    return nextMasterCode(connection, table, column, "getNewSN");
}

QString getNewCatalogueSN(const QString &table, const QString &column)
{
    return nextMasterCode(Db::catalogue(), table, column, "getNewCatalogueSN");
}

QString nextCode(const QString &digits)
{
    return incrementDigits(digits);
}

// ---- Document numbers -------------------------------------------------------------------

QString getNewDjNo(const QString &table, const QString &column, const QString &kind)
{
    return newNumber(Db::accountSet(), table, column, kind, Clock::todayText(), "getNewDjNo");
}

QString getNewDjNoForDate(const QString &table, const QString &column, const QString &kind,
                          const QString &date)
{
    return getNewDjNoForDate(Db::accountSet(), table, column, kind, date);
}

QString getNewDjNoForDate(Db::Connection &connection, const QString &table, const QString &column,
                          const QString &kind, const QString &date)
{
    return newNumber(connection, table, column, kind, date, "getNewDjNoForDate");
}

bool isDjNoTakenByOther(const QString &table, const QString &column, const QString &number)
{
    return isDjNoTakenByOther(Db::accountSet(), table, column, number);
}

bool isDjNoTakenByOther(Db::Connection &connection, const QString &table, const QString &column,
                        const QString &number)
{
    Db::requireIdentifier(table, "isDjNoTakenByOther");
    Db::requireIdentifier(column, "isDjNoTakenByOther");
    if (!Db::exists(connection, u"select 1 from %1 where %2=? limit 1"_s.arg(table, column),
                    {number}))
        return false;
    return !Db::exists(connection,
                       u"select 1 from %1 where %2=? and a_name=? limit 1"_s.arg(table, column),
                       {number, Session::state().curOperatorName});
}

QString getFreeDjNo(const QString &kind, const QString &date)
{
    return freeNumber(Db::accountSet(), kind, date, "getFreeDjNo");
}

QString fixDuplicateDjNo(const QString &number, const QString &kind, qint64 idUnderReview)
{
    const char *routine = "fixDuplicateDjNo";
    Db::Connection &connection = Db::accountSet();
    Db::requireTx(connection, routine);
    const Ledger::Kind &k = stockKind(kind, routine);
    for (const QString &name : {k.header, k.lines, k.statusColumn, k.dateColumn})
        Db::requireIdentifier(name, routine);
    if (!k.kindFlagColumn.isEmpty())
        Db::requireIdentifier(k.kindFlagColumn, routine);
    const QString &header = k.header;
    const QString &status = k.statusColumn;

    // The header under review decides which number is repaired: when another
    // workstation's repair renumbered it meanwhile, its own number is the one
    // the caller must go on with.
    Db::Params params{idUnderReview};
    const Db::Rows underReview = Db::openQuerySelect(
        connection, u"select gl_djh from %1 where id=?%2"_s.arg(header, ownRows(k, params)),
        params);
    if (underReview.isEmpty())
        return {};
    const QString current = underReview[0].text(u"gl_djh"_s);
    const QString repaired = current.isEmpty() ? number : current;
    params = {repaired};
    const int carriers =
        Db::getSqlValue(connection,
                        u"select count(*) from %1 where gl_djh=?%2"_s.arg(header, ownRows(k, params)),
                        params)
            .toInt();
    if (carriers <= 1)
        return repaired;

    params = {repaired};
    const Db::Rows reviewed = Db::openQuerySelect(
        connection,
        u"select a_name from %1 where %2=1 and gl_djh=?%3 order by id desc limit 1"_s.arg(
            header, status, ownRows(k, params)),
        params);
    const bool hasReviewed = !reviewed.isEmpty();
    if (hasReviewed) {
        // The reviewed document is posted already; its operator's unreviewed
        // copies are the same document saved again and go.
        params = {reviewed[0].text(u"a_name"_s), repaired};
        Db::execSql(connection,
                    u"delete from %1 where %2=0 and a_name=? and gl_djh=?%3"_s.arg(
                        header, status, ownRows(k, params)),
                    params);
    }
    // The header under review may have been such a copy; the other operators'
    // headers are repaired all the same.
    const bool underReviewDeleted =
        !Db::exists(connection, u"select 1 from %1 where id=?"_s.arg(header), {idUnderReview});

    // One group per operator of the unreviewed headers, in order of their
    // first id; `mine` marks the group of the header under review.
    params = {idUnderReview, repaired};
    const Db::Rows groups = Db::openQuerySelect(
        connection,
        u"select a_name, min(id) as rid, max(case when id=? then 1 else 0 end) as mine "
        u"from %1 where %2=0 and gl_djh=?%3 group by a_name order by rid"_s.arg(
            header, status, ownRows(k, params)),
        params);

    QString result = repaired;
    for (const Db::Row &group : groups) {
        const QString operatorName = group.text(u"a_name"_s);
        const bool mine = group.integer(u"mine"_s) == 1;
        const qint64 keep = mine ? idUnderReview : group.integer(u"rid"_s);
        // The group's further copies under the old number go.
        params = {repaired, operatorName, keep};
        const QString deleteCopies =
            u"delete from %1 where %2=0 and gl_djh=? and a_name=? and id<>?%3"_s.arg(
                header, status, ownRows(k, params));
        if (mine && !hasReviewed) {
            // The document under review keeps the number.
            Db::execSql(connection, deleteCopies, params);
            continue;
        }
        const QString date = Db::getSqlValue(
            connection, u"select %1 from %2 where id=?"_s.arg(k.dateColumn, header), {keep}).left(10);
        const QString renumbered = freeNumber(connection, kind, date, routine);
        Db::execSql(connection, u"update %1 set gl_djh=? where id=?"_s.arg(header),
                    {renumbered, keep});
        Db::Params lineParams{renumbered, repaired, operatorName};
        Db::execSql(connection,
                    u"update %1 set gl_djh=? where gl_djh=? and a_name=?%2"_s.arg(
                        k.lines, ownRows(k, lineParams)),
                    lineParams);
        Db::execSql(connection, deleteCopies, params);
        if (mine)
            result = renumbered;
    }
    return underReviewDeleted ? QString() : result;
}

// ---- Goods and class codes -------------------------------------------------------------

QString getNewGoodsSN(const QString &key)
{
    if (!isDigits(key))
        usage("getNewGoodsSN", u"not a class key: "_s + key);

    // The proposal follows the length of the numeric code added last, so a
    // class numbered by hand ("2100", "2101") goes on the same way; codes
    // longer than eight digits (barcodes typed as codes) do not set it.
    const QString latest = Db::getSqlValue(
        u"select g_sn from jxc_goods where g_sn like ? and %1 order by id desc limit 1"_s.arg(
            Db::digitsOnlyCondition(u"g_sn"_s)),
        {key + u'%'});
    if (!latest.isEmpty() && latest.size() < goodsCodeDigits) {
        const QString code = nextGoodsCode(key, int(latest.size()));
        if (!code.isEmpty())
            return code;
    }
    // Eight digits; when the key's eight-digit codes are used up, one digit
    // more, so a proposal never leaves the key or repeats a stored code.
    for (int length = std::max<int>(goodsCodeDigits, int(key.size()) + 1);
         length <= goodsCodeMaxLength; ++length) {
        const QString code = nextGoodsCode(key, length);
        if (!code.isEmpty())
            return code;
    }
    // Defensive: every length up to the column's size is used up.
    usage("getNewGoodsSN", u"no free goods code for class key "_s + key);
}

QString getNewClassSN(const QString &key)
{
    const qint64 keyValue = classKey(key, "getNewClassSN");
    const Db::Rows self = Db::openQuerySelect(
        u"select gc_pid from jxc_goodsclass where gc_key=?"_s, {keyValue});
    if (self.isEmpty())
        usage("getNewClassSN", u"no goods class with key "_s + key);
    const qint64 parent = self[0].integer(u"gc_pid"_s);

    if (parent == rootClassKey) {
        const QString highest = highestClassCode(QString(), topClassDigits);
        return highest.isEmpty() ? firstTopClassCode : incrementDigits(highest);
    }

    const Db::Rows parentRow = Db::openQuerySelect(
        u"select gc_sn from jxc_goodsclass where gc_key=?"_s, {parent});
    if (parentRow.isEmpty() || parentRow[0].text(u"gc_sn"_s).isEmpty())
        usage("getNewClassSN", u"no parent class for key "_s + key);
    const QString parentCode = parentRow[0].text(u"gc_sn"_s);
    const QString highest =
        highestClassCode(parentCode, int(parentCode.size()) + classTailDigits);
    if (highest.isEmpty())
        return parentCode + firstChildClassTail;
    return parentCode + incrementDigits(highest.right(classTailDigits));
}

void setNewClassCodes(qint64 classId)
{
    Db::requireTx(Db::accountSet(), "setNewClassCodes");
    const Db::Rows row = Db::openQuerySelect(
        u"select gc_key, gc_name from jxc_goodsclass where id=?"_s, {classId});
    if (row.isEmpty())
        usage("setNewClassCodes", u"no goods class with id "_s + QString::number(classId));
    const QString key = row[0].text(u"gc_key"_s);
    Db::execSql(u"update jxc_goodsclass set gc_jm=?, gc_sn=?, gc_cid=? where id=?"_s,
                {Pinyin::getPinyinInitials(row[0].text(u"gc_name"_s)), getNewClassSN(key),
                 classKey(key, "setNewClassCodes"), classId});
}

void setNewClassCodes(Db::SharedQuery &query)
{
    setNewClassCodes(currentRowId(query));
    query.requery(u"id"_s);
}

void renameClass(qint64 classId, const QString &name)
{
    Db::requireTx(Db::accountSet(), "renameClass");
    Db::execSql(u"update jxc_goodsclass set gc_name=?, gc_jm=? where id=?"_s,
                {name, Pinyin::getPinyinInitials(name), classId});
}

void renameClass(Db::SharedQuery &query, const QString &name)
{
    renameClass(currentRowId(query), name);
    query.requery(u"id"_s);
}

} // namespace Numbering
