/*
 * Keeps stock documents of every non-money kind in the kind's header and line tables, in three
 * stages: an operator's entry lines, the saved document, and changes to a pending, unreviewed
 * document. Entry routines touch only lines stamped with the current operator and having no header
 * under their number. A save moves those lines to a free number when needed, then writes the
 * header. Pending commands re-read the header inside their transaction, refuse a reviewed one, and
 * re-total it from its lines after each change. Every statement is built from the kind's column
 * names, so each public routine starts with storeKind, which checks those names.
 */
#include "documents.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/kinds.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/linelimits.h"
#include "schema/schema.h"
#include "services/numbering.h"
#include "services/session.h"

#include <QDate>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace Documents {

namespace {

using Ledger::Kind;
using Columns = QList<std::pair<QString, QVariant>>;

// Every header and line row is keyed on this column, and the line queries written out literally
// below use it by this name as well.
const QString numberColumn = u"gl_djh"_s;
const QString goodsColumn = u"g_sn"_s;
// A requisition return line points at the line it gives back.
const QString sourceLineColumn = u"id2"_s;
// Written with sourceLineColumn only for kinds with returnsToSource set, from the line's
// sourceNumber.
const QString sourceNumberColumn = u"gl_djh2"_s;

// Throws a DbError of kind Usage, naming the calling routine. This is for wrong use by a caller,
// as opposed to the Refusal a user sees.
[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

// Every name of the kind that a statement here is built from.
void requireNames(const Kind &k, const char *routine)
{
    // An empty name means the kind has no such column; it is skipped here and left out of
    // statements elsewhere. Column names in the defaults lists are always checked.
    const QString names[] = {
        k.header, k.lines, k.dateColumn, k.statusColumn, k.checkerColumn, k.checkDateColumn,
        k.noteColumn, k.operatorColumn, k.dueColumn, k.paidColumn, k.settlementColumn,
        k.kindFlagColumn, k.partnerColumn, k.lineQtyColumn, k.lineBaseQtyColumn,
        k.linePriceColumn, k.lineAmountColumn, k.lineFactorColumn, k.lineCostColumn,
        k.lineTotalCostColumn, k.lineBookQtyColumn, k.lineUnitColumn, k.lineBarcodeColumn,
        k.lineNoteColumn, k.lineDiscountColumn, k.lineDiscountedAmountColumn, k.lineGiftColumn,
        k.lineSerialColumn, k.headerQtyColumn, k.headerBookQtyColumn};
    for (const QString &name : names) {
        if (!name.isEmpty())
            Db::requireIdentifier(name, routine);
    }
    for (const auto &[column, value] : k.headerDefaults)
        Db::requireIdentifier(column, routine);
    for (const auto &[column, value] : k.lineDefaults)
        Db::requireIdentifier(column, routine);
}

// The nine kinds with header and line tables of their own.
const Kind &storeKind(const QString &code, const char *routine)
{
    // A Money family kind is refused before its names are checked, so every later routine can rely
    // on stock tables and identifier-checked names.
    const Kind &k = Ledger::kind(code);
    if (k.family == Ledger::Family::Money)
        usage(routine, u"not a stock document kind: "_s + code);
    requireNames(k, routine);
    return k;
}

QString currentOperator()
{
    return Session::state().curOperatorName;
}

// Rounds to the session's money decimals. quantity below does the same with the quantity decimals;
// both are read from the session on each call.
double money(double value)
{
    return Db::round(value, Session::state().paramMoneyDecimals);
}

double quantity(double value)
{
    return Db::round(value, Session::state().paramQtyDecimals);
}

// A header amount with the kind's stored sign; never -0.
double signedAmount(const Kind &k, double amount)
{
    // Multiplying 0 by a stored sign of -1 gives -0, which compares equal to 0. The check
    // therefore returns a plain 0.0 instead.
    const double stored = k.storedSign * money(amount);
    return stored == 0 ? 0.0 : stored;
}

// The document date's day, "yyyy-MM-dd", for numbering (a sale's date may
// carry its time).
QString dayOf(const QString &date)
{
    // Keeps the first ten characters after trimming, so a stored text with a time after the day
    // yields just the day.
    return date.trimmed().left(10);
}

void requireDate(const QString &date, const char *routine)
{
    // Checks only the day part, so a trailing time is neither required nor validated.
    if (!QDate::fromString(dayOf(date), u"yyyy-MM-dd"_s).isValid())
        usage(routine, u"not a document date: "_s + date);
}

// " and <alias><flag>=?" for kinds that share their tables (LY/LT, SC/ST),
// with the value appended to `params`; nothing for a kind with tables of its
// own. Headers and lines carry the same flag.
QString ownRows(const Kind &k, Db::Params &params, const QString &alias = {})
{
    // The flag value is appended to params when this is called. Callers must already have pushed
    // the values of every placeholder that comes before the returned text.
    if (k.kindFlagColumn.isEmpty())
        return {};
    params << k.kindFlagValue;
    return u" and "_s + alias + k.kindFlagColumn + u"=?"_s;
}

// ---- Rows ---------------------------------------------------------------------

qint64 insertRow(const QString &table, const Columns &columns)
{
    // Builds one placeholder per column, in the list's order, so names and values stay paired.
    QStringList names;
    QStringList marks;
    Db::Params values;
    for (const auto &[column, value] : columns) {
        names << column;
        marks << u"?"_s;
        values << value;
    }
    Db::Statement insert(Db::accountSet(), u"insert into %1 (%2) values (%3)"_s.arg(
                                               table, names.join(u", "_s), marks.join(u", "_s)));
    insert.exec(values);
    // Returns the new row's id as the database reports it.
    return insert.lastInsertId();
}

// The unit of a goods record, for lines entered in the base unit.
QString baseUnit(const QString &goods)
{
    return Db::getSqlValue(u"select dw_name from jxc_goods where g_sn=?"_s, {goods});
}

// The columns of one line as the window entered it. A new line also gets
// the kind's flag and line defaults; a rewritten line keeps them. Every
// line the store writes goes through here: one beyond what the books hold
// (linelimits.h) is refused before it is written.
Columns lineColumns(const Kind &k, const LineInput &l, bool newLine)
{
    // Quantity is rounded first, so the amount and base quantity below are derived from the
    // rounded value.
    const double qty = quantity(l.qty);
    // Kinds without a discount column always price at a rate of 1, whatever the window sent.
    const double discount = k.lineDiscountColumn.isEmpty() ? 1.0 : l.discount;
    // The amount is computed as money(qty * price * discount), for example 3 * 2.5 * 0.8 = 6.00. A
    // given amount replaces it, rounded to its own decimals if given and to money decimals
    // otherwise.
    double amount = money(qty * l.price * discount);
    if (l.amount)
        amount = l.amountDecimals ? Db::round(*l.amount, *l.amountDecimals) : money(*l.amount);
    // Checked before any column is built, so a line over the limits is never written, whether new
    // or rewritten.
    LineLimits::require(qty, amount, l.factor);

    Columns c;
    c.append({goodsColumn, l.goods});
    c.append({k.lineQtyColumn, qty});
    // Written only when the kind keeps the base quantity in a separate column: qty 3 with factor
    // 12 stores 36.
    if (k.lineBaseQtyColumn != k.lineQtyColumn)
        c.append({k.lineBaseQtyColumn, quantity(qty * l.factor)});
    if (!k.linePriceColumn.isEmpty())
        c.append({k.linePriceColumn, l.price});
    if (!k.lineAmountColumn.isEmpty())
        c.append({k.lineAmountColumn, amount});
    if (!k.lineFactorColumn.isEmpty())
        c.append({k.lineFactorColumn, l.factor});
    // An empty unit falls back to the goods record's unit.
    if (!k.lineUnitColumn.isEmpty())
        c.append({k.lineUnitColumn, l.unit.isEmpty() ? baseUnit(l.goods) : l.unit});
    if (!k.lineBarcodeColumn.isEmpty())
        c.append({k.lineBarcodeColumn, l.barcode});
    if (!k.lineNoteColumn.isEmpty())
        c.append({k.lineNoteColumn, l.note});
    if (!k.lineDiscountColumn.isEmpty())
        c.append({k.lineDiscountColumn, discount});
    if (!k.lineDiscountedAmountColumn.isEmpty())
        c.append({k.lineDiscountedAmountColumn, amount});
    if (!k.lineGiftColumn.isEmpty())
        c.append({k.lineGiftColumn, l.gift});
    if (!k.lineSerialColumn.isEmpty())
        c.append({k.lineSerialColumn, l.serial});
    if (!k.lineCostColumn.isEmpty())
        c.append({k.lineCostColumn, l.cost});
    // When no total cost is given, it is computed as cost * qty and rounded to money.
    if (!k.lineTotalCostColumn.isEmpty())
        c.append({k.lineTotalCostColumn, money(l.totalCost ? *l.totalCost : l.cost * qty)});
    if (!k.lineBookQtyColumn.isEmpty())
        c.append({k.lineBookQtyColumn, quantity(l.bookQty)});
    if (k.returnsToSource) {
        c.append({sourceLineColumn, l.sourceLine});
        c.append({sourceNumberColumn, l.sourceNumber});
    }
    // An update sets only the columns returned here, so leaving out the flag and defaults for a
    // rewritten line keeps the values it was inserted with.
    if (newLine) {
        if (!k.kindFlagColumn.isEmpty())
            c.append({k.kindFlagColumn, k.kindFlagValue});
        c.append(k.lineDefaults);
    }
    return c;
}

QList<qint64> insertLines(const Kind &k, const QString &number, const QList<LineInput> &lines)
{
    // The operator is read once, and every line of the batch is stamped with that name. The entry
    // routines filter on this column.
    const QString who = currentOperator();
    QList<qint64> ids;
    ids.reserve(lines.size());
    for (const LineInput &l : lines) {
        Columns c{{numberColumn, number}, {k.operatorColumn, who}};
        c.append(lineColumns(k, l, true));
        // Ids come back in the same order as the input lines.
        ids << insertRow(k.lines, c);
    }
    return ids;
}

// Does a header of the kind (other than `exceptId`) carry the number?
bool headerCarries(const Kind &k, const QString &number, qint64 exceptId = 0)
{
    // exceptId binds to id<>?, so the default 0 leaves out only a row with id 0.
    Db::Params params{number, exceptId};
    return Db::exists(u"select 1 from %1 where gl_djh=? and id<>?%2"_s.arg(
                          k.header, ownRows(k, params)),
                      params);
}

bool anyLineCarries(const Kind &k, const QString &number)
{
    Db::Params params{number};
    return Db::exists(u"select 1 from %1 where gl_djh=?%2"_s.arg(k.lines, ownRows(k, params)),
                      params);
}

// A line of the number other than `lineId`.
bool otherLineCarries(const Kind &k, const QString &number, qint64 lineId)
{
    Db::Params params{number, lineId};
    // Used to tell whether lineId is the document's only line: false means no other line carries
    // the number.
    return Db::exists(u"select 1 from %1 where gl_djh=? and id<>?%2"_s.arg(k.lines, ownRows(k, params)),
                      params);
}

bool otherOperatorsLineCarries(const Kind &k, const QString &number)
{
    // True when some line under the number was written by anyone other than the current operator.
    Db::Params params{number, currentOperator()};
    return Db::exists(u"select 1 from %1 where gl_djh=? and %2<>?%3"_s.arg(
                          k.lines, k.operatorColumn, ownRows(k, params)),
                      params);
}

// The condition that keeps entry routines off saved documents' lines: the
// line's number carries no header of the kind.
QString unsaved(const Kind &k, Db::Params &params, const QString &alias)
{
    // The alias must carry its dot (for example "b."). The flag condition is applied to the header
    // alias h, so only headers of this kind mark a line as saved.
    return u" and not exists (select 1 from %1 h where h.gl_djh=%2gl_djh%3)"_s.arg(
        k.header, alias, ownRows(k, params, u"h."_s));
}

// The lines the condition selects, with the goods' columns the grids show.
Db::Rows linesWithGoods(const Kind &k, const QString &condition, const Db::Params &params)
{
    // With a gift column, the gift text is appended to the goods name; coalesce keeps a null on
    // either side from nulling the whole name.
    QString name = u"a.g_name"_s;
    if (!k.lineGiftColumn.isEmpty())
        name = u"coalesce(a.g_name,'')||coalesce(b.%1,'')"_s.arg(k.lineGiftColumn);
    QString extra;
    // sj, the price after the discount rate, is selected only when the kind has both a discount
    // and a gift column.
    if (!k.lineDiscountColumn.isEmpty() && !k.lineGiftColumn.isEmpty())
        extra += u", b.%1*b.%2 as sj"_s.arg(k.linePriceColumn, k.lineDiscountColumn);
    // Kinds without a line unit column show the goods record's unit as g_dw.
    if (k.lineUnitColumn.isEmpty())
        extra += u", a.dw_name as g_dw"_s;
    // The left join keeps lines whose goods record is missing, with null goods columns. Rows come
    // in line id order.
    return Db::openQuerySelect(
        u"select b.*, %1 as g_name, a.g_jm, a.g_jj, a.gg_name, a.color_name, a.g_sccs, a.g_kc, "
        u"a.g_bz%2 from %3 b left join jxc_goods a on a.g_sn=b.g_sn where %4 order by b.id"_s.arg(
            name, extra, k.lines, condition),
        params);
}

// Per-document line totals read by lineSums. Each field is already rounded to quantity or money
// decimals.
struct Sums
{
    // Count of lines matched.
    int lines = 0;
    double qty = 0;
    double due = 0;  // without the discount goods where the kind leaves it out
    double all = 0;
    // Sum of the book quantity column, or 0 for kinds without one.
    double book = 0;
};

// Sums of the number's lines, of one operator when `operatorName` is given.
Sums lineSums(const Kind &k, const QString &number, const QString &operatorName = {})
{
    const QString amount = k.lineAmountColumn.isEmpty() ? u"0"_s : u"b."_s + k.lineAmountColumn;
    // The discount goods are left out by matching their goods code. That code is pushed into
    // params before the number because its placeholder comes first in the select list.
    const QString due = k.dueExcludesDiscountGoods
        ? u"case when b.g_sn<>? then %1 else 0 end"_s.arg(amount)
        : amount;
    const QString book = k.lineBookQtyColumn.isEmpty() ? u"0"_s : u"b."_s + k.lineBookQtyColumn;
    Db::Params params;
    if (k.dueExcludesDiscountGoods)
        params << Ledger::discountGoods;
    params << number;
    QString condition = u"b.gl_djh=?"_s;
    if (!operatorName.isEmpty()) {
        condition += u" and b.%1=?"_s.arg(k.operatorColumn);
        params << operatorName;
    }
    // Called last, because the flag placeholder ends the where clause.
    condition += ownRows(k, params, u"b."_s);
    const Db::Rows rows = Db::openQuerySelect(
        u"select count(*) as n, coalesce(sum(b.%1),0) as qty, coalesce(sum(%2),0) as due, "
        u"coalesce(sum(%3),0) as alls, coalesce(sum(%4),0) as book from %5 b where %6"_s.arg(
            k.lineQtyColumn, due, amount, book, k.lines, condition),
        params);
    // An aggregate without group by always returns one row, so rows[0] exists. With no matching
    // lines, count is 0 and coalesce makes every sum 0.
    Sums s;
    s.lines = int(rows[0].integer(u"n"_s));
    s.qty = quantity(rows[0].number(u"qty"_s));
    s.due = money(rows[0].number(u"due"_s));
    s.all = money(rows[0].number(u"alls"_s));
    s.book = quantity(rows[0].number(u"book"_s));
    return s;
}

// The header of a save: the window's fields, the kind's defaults and the
// window's extra columns; PD gets the sums of the operator's lines.
qint64 insertHeader(const Kind &k, const QString &number, const HeaderInput &h,
                    const char *routine)
{
    // An invalid date is refused before anything is written.
    requireDate(h.date, routine);
    Columns c{{numberColumn, number}};
    if (!k.partnerColumn.isEmpty())
        c.append({k.partnerColumn, h.partner});
    c.append({k.dateColumn, h.date.trimmed()});
    if (!k.dueColumn.isEmpty())
        c.append({k.dueColumn, signedAmount(k, h.due)});
    if (!k.paidColumn.isEmpty())
        c.append({k.paidColumn, signedAmount(k, h.paid)});
    if (!k.settlementColumn.isEmpty())
        c.append({k.settlementColumn, h.settlement});
    c.append({k.noteColumn, h.note.trimmed()});
    c.append({k.operatorColumn, currentOperator()});
    // A new header always starts unreviewed, with no checker and no check date.
    c.append({k.statusColumn, 0});
    c.append({k.checkerColumn, QString()});
    c.append({k.checkDateColumn, QString()});
    if (!k.kindFlagColumn.isEmpty())
        c.append({k.kindFlagColumn, k.kindFlagValue});
    // These quantities are the sums of the current operator's lines under this number.
    // saveDocument moves those lines to the target number before calling here, so the sums see
    // them.
    if (!k.headerQtyColumn.isEmpty()) {
        const Sums s = lineSums(k, number, currentOperator());
        c.append({k.headerQtyColumn, s.qty});
        c.append({k.headerBookQtyColumn, s.book});
    }
    // Columns before this index are written by the store itself. Columns after it are the kind's
    // defaults, which extra columns may override.
    const qsizetype ownColumns = c.size();
    c.append(k.headerDefaults);

    if (!h.extra.isEmpty()) {
        const Schema::Table &table = Schema::table(k.header);
        for (auto it = h.extra.cbegin(); it != h.extra.cend(); ++it) {
            const QString &column = it.key();
            // An extra column must exist in the header table's schema, matched without regard to
            // case.
            const bool known = std::any_of(table.columns.cbegin(), table.columns.cend(),
                                           [&](const Schema::Column &s) {
                                               return s.name.compare(column, Qt::CaseInsensitive) == 0;
                                           });
            if (!known)
                usage(routine, u"not a column of %1: %2"_s.arg(k.header, column));
            qsizetype at = -1;
            // The last case-insensitive match wins, so a column listed twice in the defaults gets
            // its later entry replaced.
            for (qsizetype i = 0; i < c.size(); ++i) {
                if (c[i].first.compare(column, Qt::CaseInsensitive) == 0)
                    at = i;
            }
            // Overriding a column the store computes is refused. For example, an extra entry
            // naming the note column throws.
            if (at >= 0 && at < ownColumns)
                usage(routine, u"the store writes %1 itself"_s.arg(column));
            if (at >= 0)
                c[at].second = it.value();
            else
                c.append({column, it.value()});
        }
    }
    return insertRow(k.header, c);
}

// ---- Pending documents ----------------------------------------------------------

struct Header
{
    qint64 id = 0;
    QString number;
    QString date;
    QString settlement;
};

std::optional<Header> readHeader(const Kind &k, qint64 id)
{
    Db::Params params{id};
    // Kinds without a settlement column read it as an empty string.
    const QString settlement =
        k.settlementColumn.isEmpty() ? u"''"_s : k.settlementColumn;
    const Db::Rows rows = Db::openQuerySelect(
        u"select gl_djh, %1 as status, %2 as day, %3 as settlement from %4 where id=?%5"_s.arg(
            k.statusColumn, k.dateColumn, settlement, k.header, ownRows(k, params)),
        params);
    // No row means the id is not a header of this kind; the flag condition leaves out rows of a
    // kind that shares the table.
    if (rows.isEmpty())
        return std::nullopt;
    const Db::Row r = rows[0];
    // A reviewed header (status 1) throws a Refusal with a user message, so no pending command
    // changes it.
    if (r.integer(u"status"_s) == 1) {
        throw Ledger::Refusal(u"单据：%1，已审核，不能修改！"_s.arg(r.text(u"gl_djh"_s)));
    }
    return Header{id, r.text(u"gl_djh"_s), r.text(u"day"_s), r.text(u"settlement"_s)};
}

// The unreviewed header a pending command works on, inside its Tx: refused
// when reviewed; when other headers carry its number, the number is repaired
// first, and nothing is left when the header went as a copy.
std::optional<Header> pendingHeader(const Kind &k, qint64 id)
{
    std::optional<Header> h = readHeader(k, id);
    // When no other header carries this number, the header is returned as read.
    if (!h || !headerCarries(k, h->number, id))
        return h;
    // An empty result from the repair is taken to mean the header went as a copy; callers report
    // Gone.
    if (Numbering::fixDuplicateDjNo(h->number, k.code, id).isEmpty())
        return std::nullopt;
    // Read again because the repair may have given the header a new number.
    return readHeader(k, id);
}

// The kind's re-total rule (kinds.h) applied to the header by id.
void retotalHeader(const Kind &k, const Header &h)
{
    // Sums over all lines of the number, from any operator.
    const Sums s = lineSums(k, h.number);
    Columns c;
    if (!k.headerQtyColumn.isEmpty()) {
        c.append({k.headerQtyColumn, s.qty});
        c.append({k.headerBookQtyColumn, s.book});
    }
    if (!k.dueColumn.isEmpty()) {
        // For example, lines of 100 with 20 of discount goods give a due of 80 when the kind
        // leaves the discount goods out, and 100 otherwise.
        const double due = signedAmount(k, k.dueExcludesDiscountGoods ? s.due : s.all);
        c.append({k.dueColumn, due});
        if (!k.paidColumn.isEmpty()) {
            const Session::State &state = Session::state();
            // The session parameter is chosen by the kind's paid default. Kinds with None get an
            // empty string.
            const QString paidDefault = k.paidDefault == Ledger::PaidDefault::Purchase
                ? state.paramPurchasePaidDefault
                : k.paidDefault == Ledger::PaidDefault::Sale ? state.paramSalePaidDefault
                                                              : QString();
            // With the rest to the account and the paid amount defaulting to
            // zero, the paid amount is the user's and stays.
            const bool keepPaid = k.paidDefault != Ledger::PaidDefault::None
                && h.settlement == u"1"_s && Session::isTrue(paidDefault);
            // If keepPaid is false, paid follows the due just computed, or the full sum when the
            // kind counts the discount goods in paid.
            if (!keepPaid)
                c.append({k.paidColumn,
                          k.paidIncludesDiscountGoods ? signedAmount(k, s.all) : due});
        }
    }
    // A kind with none of these columns has nothing to re-total.
    if (c.isEmpty())
        return;
    QStringList sets;
    Db::Params params;
    for (const auto &[column, value] : c) {
        sets << column + u"=?"_s;
        params << value;
    }
    // The id is pushed last to match the final placeholder.
    params << h.id;
    Db::execSql(u"update %1 set %2 where id=?"_s.arg(k.header, sets.join(u", "_s)), params);
}

// Result for a command whose header is no longer there; no number is set.
Pending gone()
{
    Pending p;
    p.status = Pending::Status::Gone;
    return p;
}

// Result for a finished pending command, with the number the document now has.
Pending done(const QString &number, bool headerDeleted = false)
{
    Pending p;
    p.number = number;
    p.headerDeleted = headerDeleted;
    return p;
}

} // namespace

// ---- Entry ---------------------------------------------------------------------

Added addEntryLines(const QString &kind, const QString &number, const QString &date,
                    const QList<LineInput> &lines)
{
    const Kind &k = storeKind(kind, "addEntryLines");
    // Returns at once, without a transaction, when there is nothing to add; the number comes back
    // unchanged.
    if (lines.isEmpty())
        return {number, {}};
    Db::Tx tx;
    QString target = number;
    // The window's number is abandoned for a free one of the date's day when another operator's
    // lines or a header of the kind already use it. The caller must carry on with the returned
    // number.
    if (Numbering::isDjNoTakenByOther(k.lines, numberColumn, number) || headerCarries(k, number))
        target = Numbering::getFreeDjNo(k.code, dayOf(date));
    Added added{target, insertLines(k, target, lines)};
    tx.commit();
    return added;
}

bool modifyEntryLine(const QString &kind, qint64 lineId, const LineInput &line)
{
    const Kind &k = storeKind(kind, "modifyEntryLine");
    Db::Tx tx;
    QStringList sets;
    Db::Params params;
    // false means no defaults or flag are written, so the line keeps those.
    for (const auto &[column, value] : lineColumns(k, line, false)) {
        sets << column + u"=?"_s;
        params << value;
    }
    // Placeholder order: the set values, then id and operator, then the flag, then the unsaved
    // condition's flag.
    params << lineId << currentOperator();
    const QString ownLine = ownRows(k, params, u"b."_s);
    const QString notSaved = unsaved(k, params, u"b."_s);
    const int changed = Db::execSql(
        u"update %1 as b set %2 where b.id=? and b.%3=?%4%5"_s.arg(
            k.lines, sets.join(u", "_s), k.operatorColumn, ownLine, notSaved),
        params);
    tx.commit();
    // false when nothing matched: a missing id, another operator's line, a line of another kind,
    // or a line of a saved document.
    return changed > 0;
}

bool deleteEntryLine(const QString &kind, qint64 lineId)
{
    const Kind &k = storeKind(kind, "deleteEntryLine");
    Db::Tx tx;
    Db::Params params{lineId, currentOperator()};
    const QString ownLine = ownRows(k, params, u"b."_s);
    const QString notSaved = unsaved(k, params, u"b."_s);
    const int changed = Db::execSql(u"delete from %1 as b where b.id=? and b.%2=?%3%4"_s.arg(
                                        k.lines, k.operatorColumn, ownLine, notSaved),
                                    params);
    tx.commit();
    return changed > 0;
}

// Removes every unsaved line of the current operator that has the same number and goods as the
// given line, and returns how many were deleted.
int deleteEntryLinesOfGoods(const QString &kind, qint64 lineId)
{
    const Kind &k = storeKind(kind, "deleteEntryLinesOfGoods");
    Db::Tx tx;
    Db::Params params{lineId, currentOperator()};
    const QString ownLine = ownRows(k, params, u"b."_s);
    const QString notSaved = unsaved(k, params, u"b."_s);
    const Db::Rows line = Db::openQuerySelect(
        u"select b.gl_djh, b.g_sn from %1 as b where b.id=? and b.%2=?%3%4"_s.arg(
            k.lines, k.operatorColumn, ownLine, notSaved),
        params);
    // Returns 0 when the line is not the operator's own unsaved line of this kind.
    if (line.isEmpty())
        return 0;
    // The number and goods are read from the found line, so the second delete can reach lines of
    // that goods other than lineId.
    Db::Params all{line[0].text(u"gl_djh"_s), line[0].text(u"g_sn"_s), currentOperator()};
    const QString allOwn = ownRows(k, all, u"b."_s);
    const QString allUnsaved = unsaved(k, all, u"b."_s);
    const int changed = Db::execSql(
        u"delete from %1 as b where b.gl_djh=? and b.g_sn=? and b.%2=?%3%4"_s.arg(
            k.lines, k.operatorColumn, allOwn, allUnsaved),
        all);
    tx.commit();
    return changed;
}

// Deletes only the current operator's unsaved lines of the number, and leaves other operators'
// lines under it alone.
void discardEntry(const QString &kind, const QString &number)
{
    const Kind &k = storeKind(kind, "discardEntry");
    Db::Tx tx;
    Db::Params params{number, currentOperator()};
    const QString ownLine = ownRows(k, params, u"b."_s);
    const QString notSaved = unsaved(k, params, u"b."_s);
    Db::execSql(u"delete from %1 as b where b.gl_djh=? and b.%2=?%3%4"_s.arg(
                    k.lines, k.operatorColumn, ownLine, notSaved),
                params);
    tx.commit();
}

// Returns only the current operator's lines of the number; saved or not is not checked here.
Db::Rows entryLines(const QString &kind, const QString &number)
{
    const Kind &k = storeKind(kind, "entryLines");
    Db::Params params{number, currentOperator()};
    const QString condition = u"b.gl_djh=? and b.%1=?"_s.arg(k.operatorColumn)
        + ownRows(k, params, u"b."_s);
    return linesWithGoods(k, condition, params);
}

// Returns every line of the number, whoever wrote it.
Db::Rows documentLines(const QString &kind, const QString &number)
{
    const Kind &k = storeKind(kind, "documentLines");
    Db::Params params{number};
    return linesWithGoods(k, u"b.gl_djh=?"_s + ownRows(k, params, u"b."_s), params);
}

Totals entryTotals(const QString &kind, const QString &number)
{
    const Kind &k = storeKind(kind, "entryTotals");
    const Sums s = lineSums(k, number, currentOperator());
    Totals t;
    t.lines = s.lines;
    t.qty = s.qty;
    // The entry's due follows the same kind rule as retotalHeader.
    t.due = k.dueExcludesDiscountGoods ? s.due : s.all;
    t.all = s.all;
    t.book = s.book;
    return t;
}

// ---- Save -------------------------------------------------------------------------

Saved saveDocument(const QString &kind, const QString &number, const HeaderInput &header,
                   bool reviewFollows)
{
    const char *routine = "saveDocument";
    const Kind &k = storeKind(kind, routine);
    Db::Tx tx;
    const QString who = currentOperator();
    // Counts only the current operator's lines; this count is also what the save log and the
    // result report.
    const int lines = lineSums(k, number, who).lines;
    if (lines == 0)
        throw Ledger::Refusal(u"单据中没有业务发生，不能保存！"_s);

    QString target = number;
    // Another operator's lines or an existing header under the number force a free number of the
    // header's day. Only the current operator's lines move to it.
    if (otherOperatorsLineCarries(k, number) || headerCarries(k, number)) {
        target = Numbering::getFreeDjNo(k.code, dayOf(header.date));
        Db::Params params{target, number, who};
        Db::execSql(u"update %1 set gl_djh=? where gl_djh=? and %2=?%3"_s.arg(
                        k.lines, k.operatorColumn, ownRows(k, params)),
                    params);
    }
    const qint64 id = insertHeader(k, target, header, routine);
    // The log entry is skipped when a review follows.
    if (!reviewFollows)
        Session::writeLog(k.saveLog.arg(target).arg(lines));
    tx.commit();
    return {target, id, lines};
}

Saved savePurchaseReceipt(const QString &number, const HeaderInput &header, bool reviewFollows)
{
    const Kind &k = storeKind(u"CJ"_s, "savePurchaseReceipt");
    const Session::State &s = Session::state();
    Db::Tx tx;
    // The due is read before saveDocument may move the lines; their sums do not change with the
    // move.
    const double due = lineSums(k, number, currentOperator()).due;
    const double paid = money(header.paid);
    // A settlement of 0 settles at the paid amount.
    const bool atPaid = header.settlement == 0;
    HeaderInput h = header;
    h.paid = paid;
    // Spread over the lines, the document becomes what was paid; with the
    // discount goods line it keeps its due and the line carries the rest.
    h.due = atPaid && s.paramDiscountBalance == u"0"_s ? paid : due;
    const Saved saved = saveDocument(k.code, number, h, reviewFollows);
    // Settles against saved.number, which may differ from the number passed in. For example, due
    // 100 and paid 95 calls the settlement with 95 and 100.
    if (atPaid && !Db::sameAmount(paid, due, s.paramMoneyDecimals))
        Ledger::settlePurchaseByPaid(saved.number, paid, due);
    tx.commit();
    return saved;
}

// Same flow as savePurchaseReceipt, with the sale kind and the sale settlement.
Saved saveSale(const QString &number, const HeaderInput &header, bool reviewFollows)
{
    const Kind &k = storeKind(u"XS"_s, "saveSale");
    const Session::State &s = Session::state();
    Db::Tx tx;
    const double due = lineSums(k, number, currentOperator()).due;
    const double paid = money(header.paid);
    const bool atPaid = header.settlement == 0;
    HeaderInput h = header;
    h.paid = paid;
    h.due = atPaid && s.paramDiscountBalance == u"0"_s ? paid : due;
    const Saved saved = saveDocument(k.code, number, h, reviewFollows);
    if (atPaid && !Db::sameAmount(paid, due, s.paramMoneyDecimals))
        Ledger::settleSaleByPaid(saved.number, paid, due);
    tx.commit();
    return saved;
}

QString renumberEntry(const QString &kind, const QString &number, const QString &date)
{
    const char *routine = "renumberEntry";
    const Kind &k = storeKind(kind, routine);
    requireDate(date, routine);
    const QString day = dayOf(date);
    Db::Tx tx;
    // Asks the numbering service for a new number of the kind and day, based on the header table.
    QString target = Numbering::getNewDjNoForDate(k.header, numberColumn, k.code, day);
    // If the current number is already the day's new number, nothing moves.
    if (target == number) {
        tx.commit();
        return number;
    }
    if (Numbering::isDjNoTakenByOther(k.lines, numberColumn, target) || headerCarries(k, target))
        target = Numbering::getFreeDjNo(k.code, day);
    Db::Params params{target, number, currentOperator()};
    const QString ownLine = ownRows(k, params, u"b."_s);
    const QString notSaved = unsaved(k, params, u"b."_s);
    // Moves only the current operator's unsaved lines; other lines under the old number stay.
    Db::execSql(u"update %1 as b set gl_djh=? where b.gl_djh=? and b.%2=?%3%4"_s.arg(
                    k.lines, k.operatorColumn, ownLine, notSaved),
                params);
    tx.commit();
    return target;
}

// Characters 3 to 8 of the number are compared with the date as yyMMdd. An invalid date or a
// number shorter than 8 characters counts as belonging, so no renumbering happens.
bool numberBelongsToOtherDay(const QString &number, const QString &date)
{
    const QDate day = QDate::fromString(dayOf(date), u"yyyy-MM-dd"_s);
    if (!day.isValid() || number.size() < 8)
        return false;
    return number.mid(2, 6) != day.toString(u"yyMMdd"_s);
}

QString entryNumberForDate(const QString &kind, const QString &number, const QString &date)
{
    // Renumbers the operator's entry only when its number was made for another day; otherwise
    // returns the number as given.
    return numberBelongsToOtherDay(number, date) ? renumberEntry(kind, number, date) : number;
}

Added addEntryLinesOnDate(const QString &kind, const QString &number, const QString &date,
                          const QList<LineInput> &lines)
{
    // The renumbering and the added lines share one transaction.
    Db::Tx tx;
    const Added added = addEntryLines(kind, entryNumberForDate(kind, number, date), date, lines);
    tx.commit();
    return added;
}

Saved saveEntryOnDate(const QString &kind, const QString &number, const QString &date,
                      const std::function<Saved(const QString &number)> &save)
{
    // The renumbering and the caller's save run in one transaction; the save callback receives the
    // number that may have changed.
    Db::Tx tx;
    const Saved saved = save(entryNumberForDate(kind, number, date));
    tx.commit();
    return saved;
}

// ---- Whole-document return ------------------------------------------------------------

// The whole-document copy of both returns: the source document's lines, in
// line order, become the operator's entry lines of `returnKind` under
// `number` (moved first to a fresh number of the date's day when other
// operators' lines or a header carry it); `lineOf` reads one source line.
// Nothing when no document of a known partner has the number.
static std::optional<ReturnCopy>
copyForReturn(const QString &returnKind, const QString &sourceKind, const QString &source,
              const QString &number, const QString &date, const char *routine,
              const QString &lineColumns, const std::function<LineInput(const Db::Row &)> &lineOf)
{
    const Kind &k = storeKind(returnKind, routine);
    const Kind &from = Ledger::kind(sourceKind);
    requireDate(date, routine);
    if (source.trimmed().isEmpty())
        return std::nullopt;
    Db::Tx tx;
    // The inner join with the partner table means a source whose partner row is missing reads as
    // not found. Partner, paid and note are taken from the first header row in id order.
    const Db::Rows head = Db::openQuerySelect(
        u"select a.%1, a.%2, a.%3, b.%4 from %5 a join %6 b on a.%1=b.%1 "
        u"where a.gl_djh=? order by a.id"_s.arg(from.partnerColumn, from.paidColumn, from.noteColumn,
                                                 from.partnerNameColumn, from.header,
                                                 from.partnerTable),
        {source});
    if (head.isEmpty())
        return std::nullopt;
    QString target = number;
    // Another operator's lines or a header under the wanted number lead to a free number of the
    // date's day.
    if (Numbering::isDjNoTakenByOther(k.lines, numberColumn, number) || headerCarries(k, number))
        target = Numbering::getFreeDjNo(k.code, dayOf(date));
    QList<LineInput> lines;
    double due = 0;
    // lineColumns must select g_sn, g_zhxs, dw_name, g_sptm and t_ph, which are read here after
    // lineOf.
    for (const Db::Row &r : Db::openQuerySelect(
             u"select %1 from %2 where gl_djh=? order by id"_s.arg(lineColumns, from.lines), {source})) {
        LineInput l = lineOf(r);
        l.goods = r.text(u"g_sn"_s);
        const double factor = r.number(u"g_zhxs"_s);
        // A missing or non-positive conversion factor is stored as 1.
        l.factor = factor > 0 ? factor : 1;
        l.unit = r.text(u"dw_name"_s);
        l.barcode = r.text(u"g_sptm"_s);
        l.note = r.text(u"t_ph"_s);
        // Both callers' lineOf set an amount, so the dereference reads the source line's amount.
        // The due is the sum of each amount rounded to money.
        due += money(*l.amount);
        lines << l;
    }
    // Inserted as new entry lines, so they are stamped with the current operator and carry the
    // return kind's flag and defaults.
    insertLines(k, target, lines);
    tx.commit();
    const Db::Row &h = head.at(0);
    return ReturnCopy{target,
                      h.text(from.partnerColumn),
                      h.text(from.partnerNameColumn),
                      money(due),
                      h.number(from.paidColumn),
                      h.text(from.noteColumn),
                      int(lines.size())};
}

// Copies a receipt's lines into a return entry, with the receipt's quantity, price and amount on
// each line.
std::optional<ReturnCopy> copyReceiptForReturn(const QString &receipt, const QString &number,
                                               const QString &date)
{
    return copyForReturn(u"CT"_s, u"CJ"_s, receipt, number, date, "copyReceiptForReturn",
                         u"g_sn, jh_dj, jh_sl, jh_zje, g_zhxs, dw_name, g_sptm, t_ph"_s,
                         [](const Db::Row &r) {
                             LineInput l;
                             l.qty = r.number(u"jh_sl"_s);
                             l.price = r.number(u"jh_dj"_s);
                             l.amount = r.number(u"jh_zje"_s);
                             return l;
                         });
}

// Copies a sale's lines into a return entry, with quantity, price after rate, amount, cost and
// serial.
std::optional<ReturnCopy> copySaleForReturn(const QString &sale, const QString &number,
                                            const QString &date)
{
    return copyForReturn(u"XT"_s, u"XS"_s, sale, number, date, "copySaleForReturn",
                         u"g_sn, ls_dj, ls_dzl, ls_sl, ls_zje, ls_cbj, g_zhxs, dw_name, g_sptm, "
                         u"t_ph, g_xlh"_s,
                         [](const Db::Row &r) {
                             LineInput l;
                             l.qty = r.number(u"ls_sl"_s);
                             // A return line carries rate 1: its price is the
                             // sale's after its rate. A sale line without a
                             // rate (never written so) sold at its price.
                             const double rate =
                                 r.text(u"ls_dzl"_s).isEmpty() ? 1.0 : r.number(u"ls_dzl"_s);
                             // For example, a price of 10 at a rate of 0.85 becomes a return price
                             // of 8.50.
                             l.price = money(r.number(u"ls_dj"_s) * rate);
                             l.amount = r.number(u"ls_zje"_s);
                             l.cost = r.number(u"ls_cbj"_s);
                             l.serial = r.text(u"g_xlh"_s);
                             return l;
                         });
}

// ---- Pending documents ---------------------------------------------------------------

Db::Rows pendingLines(const QString &kind, qint64 headerId)
{
    const Kind &k = storeKind(kind, "pendingLines");
    Db::Params params{headerId};
    const Db::Rows header = Db::openQuerySelect(
        u"select gl_djh from %1 where id=?%2"_s.arg(k.header, ownRows(k, params)), params);
    // An unknown header id gives an empty result with the grid's columns, through a condition that
    // never matches.
    if (header.isEmpty())
        return linesWithGoods(k, u"0=1"_s, {});
    // The params are replaced; the lines are then read by the header's number, from all operators.
    params = {header[0].text(u"gl_djh"_s)};
    const QString condition = u"b.gl_djh=?"_s + ownRows(k, params, u"b."_s);
    return linesWithGoods(k, condition, params);
}

// Recomputes the pending header's totals from its lines, and reports Gone when the header no
// longer exists.
Pending retotal(const QString &kind, qint64 headerId)
{
    const Kind &k = storeKind(kind, "retotal");
    Db::Tx tx;
    const std::optional<Header> h = pendingHeader(k, headerId);
    if (!h) {
        tx.commit();
        return gone();
    }
    retotalHeader(k, *h);
    tx.commit();
    return done(h->number);
}

bool isLastPendingLine(const QString &kind, qint64 headerId, qint64 lineId)
{
    const Kind &k = storeKind(kind, "isLastPendingLine");
    Db::Params params{headerId};
    // Only an unreviewed header counts; a reviewed or missing one gives false.
    const Db::Rows header = Db::openQuerySelect(
        u"select gl_djh from %1 where id=? and %2=0%3"_s.arg(k.header, k.statusColumn,
                                                             ownRows(k, params)),
        params);
    if (header.isEmpty())
        return false;
    const QString number = header[0].text(u"gl_djh"_s);
    Db::Params line{lineId, number};
    // The line must belong to that document; otherwise the answer is false.
    if (!Db::exists(u"select 1 from %1 where id=? and gl_djh=?%2"_s.arg(k.lines, ownRows(k, line)),
                    line))
        return false;
    return !otherLineCarries(k, number, lineId);
}

Pending deletePendingLine(const QString &kind, qint64 headerId, qint64 lineId, LastLine lastLine)
{
    const Kind &k = storeKind(kind, "deletePendingLine");
    Db::Tx tx;
    const std::optional<Header> h = pendingHeader(k, headerId);
    if (!h) {
        tx.commit();
        return gone();
    }
    // With KeepDocument, the last line is not deleted: the document stays as it is and
    // documentKept tells the caller.
    if (lastLine == LastLine::KeepDocument && !otherLineCarries(k, h->number, lineId)) {
        tx.commit();
        Pending kept = done(h->number);
        kept.documentKept = true;
        return kept;
    }
    Db::Params params{lineId, h->number};
    Db::execSql(u"delete from %1 where id=? and gl_djh=?%2"_s.arg(k.lines, ownRows(k, params)),
                params);
    // Once the last line is gone, the header is deleted and logged, and the result marks the
    // header as deleted. Otherwise the header is re-totalled.
    const bool empty = !anyLineCarries(k, h->number);
    if (empty) {
        Db::execSql(u"delete from %1 where id=?"_s.arg(k.header), {h->id});
        Session::writeLog(k.deleteLog.arg(h->number));
    } else {
        retotalHeader(k, *h);
    }
    tx.commit();
    return done(h->number, empty);
}

Pending modifyPendingLine(const QString &kind, qint64 headerId, qint64 lineId,
                          const LineInput &line)
{
    const Kind &k = storeKind(kind, "modifyPendingLine");
    Db::Tx tx;
    const std::optional<Header> h = pendingHeader(k, headerId);
    if (!h) {
        tx.commit();
        return gone();
    }
    QStringList sets;
    Db::Params params;
    for (const auto &[column, value] : lineColumns(k, line, false)) {
        sets << column + u"=?"_s;
        params << value;
    }
    // The rewritten line is stamped with the current operator.
    sets << k.operatorColumn + u"=?"_s;
    params << currentOperator() << lineId << h->number;
    // A line id that is not under this number matches no row; the header is re-totalled anyway.
    Db::execSql(u"update %1 set %2 where id=? and gl_djh=?%3"_s.arg(
                    k.lines, sets.join(u", "_s), ownRows(k, params)),
                params);
    retotalHeader(k, *h);
    tx.commit();
    return done(h->number);
}

Pending addPendingLines(const QString &kind, qint64 headerId, const QList<LineInput> &lines)
{
    const Kind &k = storeKind(kind, "addPendingLines");
    Db::Tx tx;
    const std::optional<Header> h = pendingHeader(k, headerId);
    if (!h) {
        tx.commit();
        return gone();
    }
    // New lines go under the header's current number, which may be the repaired one.
    insertLines(k, h->number, lines);
    retotalHeader(k, *h);
    tx.commit();
    return done(h->number);
}

Pending deletePendingDocument(const QString &kind, qint64 headerId)
{
    const Kind &k = storeKind(kind, "deletePendingDocument");
    Db::Tx tx;
    const std::optional<Header> h = pendingHeader(k, headerId);
    if (!h) {
        tx.commit();
        return gone();
    }
    // The header is deleted first, then every line of its number of this kind, from all operators.
    Db::execSql(u"delete from %1 where id=?"_s.arg(k.header), {h->id});
    Db::Params params{h->number};
    Db::execSql(u"delete from %1 where gl_djh=?%2"_s.arg(k.lines, ownRows(k, params)), params);
    Session::writeLog(k.deleteLog.arg(h->number));
    tx.commit();
    return done(h->number, true);
}

Pending changePendingHeader(const QString &kind, qint64 headerId, const HeaderChange &change)
{
    const char *routine = "changePendingHeader";
    const Kind &k = storeKind(kind, routine);
    // A partner change on a kind without a partner column is a usage error, raised before the
    // transaction opens.
    if (!change.partner.isEmpty() && k.partnerColumn.isEmpty())
        usage(routine, u"a document of kind %1 has no partner"_s.arg(k.code));
    requireDate(change.date, routine);
    Db::Tx tx;
    const std::optional<Header> h = pendingHeader(k, headerId);
    if (!h) {
        tx.commit();
        return gone();
    }
    QString target = h->number;
    const QString day = dayOf(change.date);
    // Only a change of day gives a new number; a change within the same day keeps it.
    if (day != dayOf(h->date)) {
        target = Numbering::getNewDjNoForDate(k.header, numberColumn, k.code, day);
        // Any line under it is another document's, the operator's own
        // unsaved entry included.
        if (anyLineCarries(k, target) || headerCarries(k, target, h->id))
            target = Numbering::getFreeDjNo(k.code, day);
    }
    // The same day keeps the stored text, a time of day included: the time
    // orders the document in the ledger and in the stock-taking checks.
    QStringList sets{u"gl_djh=?"_s, k.dateColumn + u"=?"_s};
    // The new date text is written only when the day changes.
    Db::Params params{target, day == dayOf(h->date) ? h->date : change.date.trimmed()};
    // An empty partner or an absent note leaves that column unchanged.
    if (!change.partner.isEmpty()) {
        sets << k.partnerColumn + u"=?"_s;
        params << change.partner;
    }
    if (change.note) {
        sets << k.noteColumn + u"=?"_s;
        params << change.note->trimmed();
    }
    params << h->id;
    Db::execSql(u"update %1 set %2 where id=?"_s.arg(k.header, sets.join(u", "_s)), params);
    // The lines follow the header to its new number, whoever wrote them.
    if (target != h->number) {
        Db::Params lineParams{target, h->number};
        Db::execSql(u"update %1 set gl_djh=? where gl_djh=?%2"_s.arg(
                        k.lines, ownRows(k, lineParams)),
                    lineParams);
    }
    tx.commit();
    return done(target);
}

// ---- Row writers -------------------------------------------------------------------

QList<qint64> writeLines(const QString &kind, const QString &number,
                         const QList<LineInput> &lines)
{
    const Kind &k = storeKind(kind, "writeLines");
    // Requires a transaction already open on the account set, so these rows commit or roll back
    // with the caller's work. No check is made on the number; the caller owns it.
    Db::requireTx(Db::accountSet(), "writeLines");
    return insertLines(k, number, lines);
}

qint64 writeHeader(const QString &kind, const QString &number, const HeaderInput &header)
{
    const Kind &k = storeKind(kind, "writeHeader");
    // Same transaction requirement as writeLines. The header goes through the same checks as a
    // save, but no line count check and no renumbering.
    Db::requireTx(Db::accountSet(), "writeHeader");
    return insertHeader(k, number, header, "writeHeader");
}

} // namespace Documents
