#include "numbering.h"

#include "clock.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/rows.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/pinyin.h"
#include "services/session.h"

#include <QDate>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Numbering {

namespace {

// ---- Tables of the document kinds -------------------------------------------

// Where the documents of each kind keep their numbers: the table of saved
// headers (for the money kinds, the money documents) and the table of lines
// (for the money kinds, the receivable/payable ledger), both with gl_djh and
// the operator a_name; and the table whose numbers the document windows
// propose from (the saved headers; for the money kinds the ledger, whose
// search takes in the money documents too).
struct DocTables
{
    const char *kind;
    const char *header;
    const char *lines;
    const char *proposal;
};

constexpr DocTables docTables[] = {
    {"CJ", "jxc_jhd", "jxc_jhsp", "jxc_jhd"},
    {"CT", "jxc_thd", "jxc_thsp", "jxc_thd"},
    {"XS", "jxc_lsxsd", "jxc_lsxssp", "jxc_lsxsd"},
    {"XT", "jxc_xsthd", "jxc_xsthsp", "jxc_xsthd"},
    {"LY", "jxc_bmlyd", "jxc_bmlysp", "jxc_bmlyd"},
    {"LT", "jxc_bmlyd", "jxc_bmlysp", "jxc_bmlyd"},
    {"SC", "jxc_scrkd", "jxc_scrksp", "jxc_scrkd"},
    {"ST", "jxc_scrkd", "jxc_scrksp", "jxc_scrkd"},
    {"PD", "jxc_kcpd", "jxc_kcpdsp", "jxc_kcpd"},
    {"YS", "jxc_ysyfk_dj", "jxc_ysyfk", "jxc_ysyfk"},
    {"SK", "jxc_ysyfk_dj", "jxc_ysyfk", "jxc_ysyfk"},
    {"YF", "jxc_ysyfk_dj", "jxc_ysyfk", "jxc_ysyfk"},
    {"FK", "jxc_ysyfk_dj", "jxc_ysyfk", "jxc_ysyfk"},
};

// The purchase and sales documents whose numbers are repaired at review.
struct TradeTables
{
    const char *kind;
    const char *header;
    const char *lines;
    const char *status; // 0 entered, 1 reviewed
    const char *date;   // document date, "yyyy-MM-dd" or a date-time text
};

constexpr TradeTables tradeTables[] = {
    {"CJ", "jxc_jhd", "jxc_jhsp", "j_status", "j_jhrq"},
    {"CT", "jxc_thd", "jxc_thsp", "th_status", "th_thrq"},
    {"XS", "jxc_lsxsd", "jxc_lsxssp", "ls_status", "ls_xsrq"},
    {"XT", "jxc_xsthd", "jxc_xsthsp", "th_status", "th_xsrq"},
};

// Money documents are numbered in two tables: the ledger jxc_ysyfk and the
// documents themselves.
const QStringList moneyKinds = {u"YS"_s, u"SK"_s, u"YF"_s, u"FK"_s};
constexpr const char *moneyDocTable = "jxc_ysyfk_dj";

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

const DocTables &docTablesOf(const QString &kind, const char *routine)
{
    for (const DocTables &t : docTables) {
        if (kind == QLatin1String(t.kind))
            return t;
    }
    usage(routine, u"unknown document kind: "_s + kind);
}

const TradeTables &tradeTablesOf(const QString &kind, const char *routine)
{
    for (const TradeTables &t : tradeTables) {
        if (kind == QLatin1String(t.kind))
            return t;
    }
    usage(routine, u"not a purchase or sales document kind: "_s + kind);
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
    if (moneyKinds.contains(kind))
        highest = larger(highest, highestNumber(connection, QLatin1String(moneyDocTable),
                                                u"gl_djh"_s, head));
    return nextNumber(head, highest);
}

// The number after every number of that kind and day in both the header and
// the lines table: no row carries it yet.
QString freeNumber(Db::Connection &connection, const DocTables &tables, const QString &kind,
                   const QString &date, const char *routine)
{
    return larger(newNumber(connection, QLatin1String(tables.header), u"gl_djh"_s, kind, date,
                            routine),
                  newNumber(connection, QLatin1String(tables.lines), u"gl_djh"_s, kind, date,
                            routine));
}

bool numberInUse(Db::Connection &connection, const DocTables &tables, const QString &number)
{
    return Db::exists(connection,
                      u"select 1 from %1 where gl_djh=? limit 1"_s.arg(
                          QLatin1String(tables.header)),
                      {number})
        || Db::exists(connection,
                      u"select 1 from %1 where gl_djh=? limit 1"_s.arg(
                          QLatin1String(tables.lines)),
                      {number});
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

QString claimDjNo(const QString &kind, const QString &date, const FirstRowWriter &firstRowWriter)
{
    return claimDjNo(Db::accountSet(), kind, date, firstRowWriter);
}

QString claimDjNo(Db::Connection &connection, const QString &kind, const QString &date,
                  const FirstRowWriter &firstRowWriter)
{
    const DocTables &tables = docTablesOf(kind, "claimDjNo");
    // BEGIN IMMEDIATE takes the write lock before the first read: a second
    // workstation waits here until this number and its first row are
    // committed, and then sees them.
    Db::Tx tx(connection);
    QString number = newNumber(connection, QLatin1String(tables.proposal), u"gl_djh"_s, kind,
                               date, "claimDjNo");
    // Lines belong to operators by name only, and one name may be logged in
    // at two workstations, so any row under the number makes it taken.
    if (numberInUse(connection, tables, number))
        number = freeNumber(connection, tables, kind, date, "claimDjNo");
    firstRowWriter(number);
    tx.commit();
    return number;
}

QString fixDuplicateDjNo(const QString &number, const QString &kind, qint64 idUnderReview)
{
    Db::Connection &connection = Db::accountSet();
    Db::requireTx(connection, "fixDuplicateDjNo");
    const TradeTables &t = tradeTablesOf(kind, "fixDuplicateDjNo");
    const QString header = QLatin1String(t.header);
    const QString lines = QLatin1String(t.lines);
    const QString status = QLatin1String(t.status);
    const DocTables &docs = docTablesOf(kind, "fixDuplicateDjNo");

    // The header under review decides which number is repaired: when another
    // workstation's repair renumbered it meanwhile, its own number is the one
    // the caller must review under.
    const Db::Rows underReview = Db::openQuerySelect(
        connection, u"select gl_djh from %1 where id=?"_s.arg(header), {idUnderReview});
    if (underReview.isEmpty())
        return {};
    const QString current = underReview[0].text(u"gl_djh"_s);
    const QString repaired = current.isEmpty() ? number : current;
    const int carriers =
        Db::getSqlValue(connection, u"select count(*) from %1 where gl_djh=?"_s.arg(header),
                        {repaired})
            .toInt();
    if (carriers <= 1)
        return repaired;

    const Db::Rows reviewed = Db::openQuerySelect(
        connection,
        u"select a_name from %1 where %2=1 and gl_djh=? order by id desc limit 1"_s.arg(header,
                                                                                       status),
        {repaired});
    const bool hasReviewed = !reviewed.isEmpty();
    if (hasReviewed) {
        // The reviewed document is posted already; its operator's unreviewed
        // copies are the same document saved again and go.
        Db::execSql(connection,
                    u"delete from %1 where %2=0 and a_name=? and gl_djh=?"_s.arg(header, status),
                    {reviewed[0].text(u"a_name"_s), repaired});
    }
    // The header under review may have been such a copy; the other operators'
    // headers are repaired all the same.
    const bool underReviewDeleted =
        !Db::exists(connection, u"select 1 from %1 where id=?"_s.arg(header), {idUnderReview});

    // One group per operator of the unreviewed headers, in order of their
    // first id; `mine` marks the group of the header under review.
    const Db::Rows groups = Db::openQuerySelect(
        connection,
        u"select a_name, min(id) as rid, max(case when id=? then 1 else 0 end) as mine "
        u"from %1 where %2=0 and gl_djh=? group by a_name order by rid"_s.arg(header, status),
        {idUnderReview, repaired});

    QString result = repaired;
    for (const Db::Row &group : groups) {
        const QString operatorName = group.text(u"a_name"_s);
        const bool mine = group.integer(u"mine"_s) == 1;
        const qint64 keep = mine ? idUnderReview : group.integer(u"rid"_s);
        if (mine && !hasReviewed) {
            // The document under review keeps the number; further copies of
            // it by the same operator go.
            Db::execSql(connection,
                        u"delete from %1 where %2=0 and gl_djh=? and a_name=? and id<>?"_s.arg(
                            header, status),
                        {repaired, operatorName, keep});
            continue;
        }
        const QString date = Db::getSqlValue(
            connection, u"select %1 from %2 where id=?"_s.arg(QLatin1String(t.date), header),
            {keep}).left(10);
        const QString renumbered = freeNumber(connection, docs, kind, date, "fixDuplicateDjNo");
        Db::execSql(connection, u"update %1 set gl_djh=? where id=?"_s.arg(header),
                    {renumbered, keep});
        Db::execSql(connection, u"update %1 set gl_djh=? where gl_djh=? and a_name=?"_s.arg(lines),
                    {renumbered, repaired, operatorName});
        Db::execSql(connection,
                    u"delete from %1 where %2=0 and gl_djh=? and a_name=? and id<>?"_s.arg(header,
                                                                                          status),
                    {repaired, operatorName, keep});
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
