/*
 * Keeps the money documents of jxc_ysyfk_dj. It adds, changes and deletes entered documents,
 * reviews them into the ledger jxc_ysyfk, takes a review back, and serves the reads the windows
 * need. Each write command opens a Db::Tx, checks the stored document inside it and commits only
 * at its end, so a Ledger::Refusal thrown before the first write leaves nothing committed.
 * Per-kind texts and columns come from the static Member table, while partner table, name column
 * and sign come from Ledger::kind through moneyKind. Review copies the row into the ledger with a
 * running balance and then lets recalcPartyBalances fix the party's later rows; cancelReview
 * deletes those rows and recalculates from the earliest affected date.
 */
#include "moneydocs.h"

#include "balances.h"
#include "clock.h"
#include "kinds.h"

#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/numbering.h"
#include "services/session.h"
#include "services/text.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace MoneyDocs {

namespace {

// Every column the document reads return, all on alias a. list and voucher append the party name
// after them, so this order is what callers see.
const QString documentColumns =
    u"a.id, a.gl_djh, a.k_rq, a.k_fkfs, a.k_yfje, a.k_sfje, a.k_qcje, a.k_yhje, a.k_ljje, "
    "a.k_flag, a.k_type, a.k_djlx, a.k_djtxt, a.gl_djh2, a.k_note, a.k_check, a.k_checker, "
    "a.k_chkrq, a.u_sn, a.a_name, a.k_ghskh"_s;

// Debt-raising kinds (YS, YF) keep their amount in k_yfje, and the payments SK and FK keep it in
// k_sfje. The customer flag picks the refusal text and kh_name versus ghs_name.
QList<Member> buildMembers()
{
    const auto make = [](const QString &kind, const QString &way, const QString &addLog,
                         const QString &modifyLog, const QString &zero, bool customer,
                         bool raises) {
        Member m;
        m.kind = kind;
        m.wayText = way;
        m.addLog = addLog;
        m.modifyLog = modifyLog;
        m.zeroRefusal = zero;
        m.noPartyRefusal = customer ? u"请选择客户！"_s : u"请选择供货商！"_s;
        m.raises = raises;
        m.amountColumn = raises ? u"k_yfje"_s : u"k_sfje"_s;
        m.partyNameColumn = customer ? u"kh_name"_s : u"ghs_name"_s;
        return m;
    };
    return {
        make(u"YS"_s, u"应收款"_s, u"增加应收款，客户："_s, u"修改应收款，客户："_s,
             u"应收款不能为0！"_s, true, true),
        make(u"SK"_s, QString(), u"增加收款，客户："_s, u"修改收款，客户："_s,
             u"收款不能为0！"_s, true, false),
        make(u"YF"_s, u"应付款"_s, u"增加未审核应付款，供货商："_s,
             u"修改未审核应付款，供货商："_s, u"应付款不能为0！"_s, false, true),
        make(u"FK"_s, QString(), u"增加付款，供货商："_s, u"修改付款，供货商："_s,
             u"付款不能为0！"_s, false, false),
    };
}

// Throws DbError Usage, naming the calling routine, unless the kind belongs to the Money family.
// Every public command that takes a kind code passes through here before touching the tables.
const Ledger::Kind &moneyKind(const QString &code, const char *routine)
{
    const Ledger::Kind &k = Ledger::kind(code);
    if (k.family != Ledger::Family::Money)
        throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine),
                      u"not a money document kind: "_s + code);
    return k;
}

// The key column is kh_sn when the kind's partner kind is "kh" and ghs_sn otherwise; partyExists
// makes the same choice.
QString nameOf(const Ledger::Kind &k, const QString &party)
{
    return Db::getSqlValue(u"select %1 from %2 where %3=?"_s.arg(
                               k.partnerNameColumn, k.partnerTable,
                               k.partnerKind == u"kh" ? u"kh_sn"_s : u"ghs_sn"_s),
                           {party});
}

bool partyExists(const Ledger::Kind &k, const QString &party)
{
    return Db::exists(u"select 1 from %1 where %2=?"_s.arg(
                          k.partnerTable, k.partnerKind == u"kh" ? u"kh_sn"_s : u"ghs_sn"_s),
                      {party});
}

// The stored document, read inside the caller's transaction.
Db::Rows document(qint64 id)
{
    // No partner join, so a document whose party record is gone still reads.
    return Db::openQuerySelect(u"select "_s + documentColumns + u" from jxc_ysyfk_dj a where a.id=?"_s,
                               {id});
}

double amountOf(const Db::Row &row)
{
    // The column depends on the row's own kind: a YS row reads k_yfje and an FK row reads k_sfje.
    // A non-money k_djlx makes member throw.
    return row.number(member(row.text(u"k_djlx"_s)).amountColumn);
}

// The amount as the user typed it, at the money decimals.
double moneyAmount(double amount)
{
    // add and modify round the amount before their zero check, so an amount that rounds to 0 at
    // the configured decimals is refused like a typed 0.
    return Db::round(amount, Session::state().paramMoneyDecimals);
}

QString trimmedNote(const QString &note)
{
    // Trims the outer whitespace first, then keeps at most 64 characters.
    return note.trimmed().left(64);
}

// "yymmdd" of a "yyyy-MM-dd" date, as the numbers carry it.
QString dayPart(const QString &date)
{
    // Only the first 10 characters are parsed, so a stored date followed by a time still yields
    // its day. An unparsable date gives "", which cannot equal a six-character slice, so modify
    // renumbers in that case.
    const QDate d = QDate::fromString(date.left(10), u"yyyy-MM-dd"_s);
    return d.isValid() ? d.toString(u"yyMMdd"_s) : QString();
}

} // namespace

const Member &member(const QString &kind)
{
    // Built on first use and searched linearly; the returned reference lives for the rest of the
    // program.
    static const QList<Member> all = buildMembers();
    for (const Member &m : all) {
        if (m.kind == kind)
            return m;
    }
    throw DbError(DbError::Kind::Usage, u"MoneyDocs::member"_s,
                  u"not a money document kind: "_s + kind);
}

Saved add(const QString &kind, const QString &party, const QString &date, double amount,
          const QString &note)
{
    // The kind check and the rounding run before the transaction. The party and zero checks run
    // inside it, before any write, so a refusal returns without a commit.
    const Ledger::Kind &k = moneyKind(kind, "MoneyDocs::add");
    const Member &m = member(kind);
    const double value = moneyAmount(amount);
    try {
        Db::Tx tx;
        // A blank code is refused without a query; an unknown code is refused after the lookup.
        if (party.trimmed().isEmpty() || !partyExists(k, party))
            throw Ledger::Refusal(m.noPartyRefusal);
        if (value == 0)
            throw Ledger::Refusal(m.zeroRefusal);
        const QString name = nameOf(k, party);
        // The number is taken only after both refusals have passed.
        const QString number = Numbering::getFreeDjNo(kind, date);
        // The new row is unreviewed (k_check 0) with blank u_sn, checker and review date. A
        // collection of 50 stores k_yfje 0 and k_sfje 50, while a receivable of 50 stores the
        // reverse. k_type holds the partner kind and k_flag holds the kind's ledger sign.
        const qint64 id = Db::insertRow(
            u"insert into jxc_ysyfk_dj (gl_djh, k_rq, k_ghskh, a_name, u_sn, k_fkfs, k_yfje, "
            "k_sfje, k_yhje, k_qcje, k_ljje, k_type, k_djlx, k_djtxt, k_flag, k_note, k_check, "
            "k_checker, k_chkrq) values (?, ?, ?, ?, '', ?, ?, ?, 0, 0, 0, ?, ?, ?, ?, ?, 0, '', '')"_s,
            {number, date, party, Session::state().curOperatorName, m.wayText,
             m.raises ? value : 0.0, m.raises ? 0.0 : value, k.partnerKind, kind, k.name,
             k.ledgerSign, trimmedNote(note)});
        Session::writeLog(m.addLog + name + u"，金额："_s + Db::numberText(value));
        tx.commit();
        return {{}, id, number};
    } catch (const Ledger::Refusal &refusal) {
        return {refusal.text(), 0, {}};
    }
}

Saved modify(qint64 id, const QString &date, double amount, const QString &note)
{
    const double value = moneyAmount(amount);
    try {
        Db::Tx tx;
        const Db::Rows rows = document(id);
        // A document gone since listing yields an empty Saved (id 0) and writes nothing.
        if (rows.isEmpty())
            return {};
        const Db::Row row = rows[0];
        const QString kind = row.text(u"k_djlx"_s);
        const Ledger::Kind &k = moneyKind(kind, "MoneyDocs::modify");
        const Member &m = member(kind);
        // The review flag is read inside the transaction, so a review done at another workstation
        // since listing is honoured.
        if (row.integer(u"k_check"_s) == 1)
            throw Ledger::Refusal(reviewedNoModify);
        if (value == 0)
            throw Ledger::Refusal(m.zeroRefusal);
        QString number = row.text(u"gl_djh"_s);
        // An entered document has no ledger row to follow it: one moved to
        // another day takes that day's number, as its label showed.
        if (number.mid(2, 6) != dayPart(date))
            number = Numbering::getFreeDjNo(kind, date);
        // Only the kind's amount column is rewritten. SK and FK also blank k_fkfs, while YS and YF
        // keep their way text; party and kind stay as stored.
        Db::execSql(u"update jxc_ysyfk_dj set gl_djh=?, a_name=?, u_sn='', "_s + m.amountColumn
                        + u"=?"_s + (m.raises ? QString() : u", k_fkfs=''"_s)
                        + u", k_note=?, k_rq=? where id=?"_s,
                    {number, Session::state().curOperatorName, value, trimmedNote(note), date, id});
        Session::writeLog(m.modifyLog + nameOf(k, row.text(u"k_ghskh"_s)) + u"，金额："_s
                          + Db::numberText(value));
        tx.commit();
        return {{}, id, number};
    } catch (const Ledger::Refusal &refusal) {
        // A refusal keeps the id so the window can still point at the document.
        return {refusal.text(), id, {}};
    }
}

QString remove(qint64 id)
{
    Db::Tx tx;
    // The reviewed check runs inside the transaction, and the delete's own k_check=0 condition
    // guards as well. A missing id deletes nothing and returns "" like a deletion.
    if (Db::exists(u"select 1 from jxc_ysyfk_dj where id=? and k_check=1"_s, {id}))
        return reviewedNoDelete;
    Db::execSql(u"delete from jxc_ysyfk_dj where id=? and k_check=0"_s, {id});
    tx.commit();
    return {};
}

Ledger::Outcome review(qint64 id)
{
    Db::Tx tx;
    const Db::Rows rows = document(id);
    if (rows.isEmpty())
        return {};
    const Db::Row row = rows[0];
    const QString number = row.text(u"gl_djh"_s);
    // An already reviewed document returns Unchanged with its number and writes nothing.
    if (row.integer(u"k_check"_s) == 1)
        return {Ledger::Outcome::Status::Unchanged, number, {}};
    const Ledger::Kind &k = moneyKind(row.text(u"k_djlx"_s), "MoneyDocs::review");
    const QString party = row.text(u"k_ghskh"_s);
    const QString date = row.text(u"k_rq"_s);
    const double amount = amountOf(row);
    const double before =
        Ledger::getPartyBalanceBefore(party, k.partnerKind, 0, date).toDouble();
    // The running value is the balance before the document's date plus opening, raised and minus
    // paid, rounded to 6 decimals. With a balance before of 100, a YS of 30 gives 130 and an SK of
    // 30 gives 70.
    const double running = Db::round(before + row.number(u"k_qcje"_s) + row.number(u"k_yfje"_s)
                                         - row.number(u"k_sfje"_s),
                                     6);
    // Copies the stored document row into the ledger, adding the computed running value as k_ljje.
    Db::execSql(
        u"insert into jxc_ysyfk (gl_djh, k_rq, k_ghskh, a_name, u_sn, k_fkfs, k_yfje, k_sfje, "
        "k_yhje, k_qcje, k_type, k_djlx, k_djtxt, k_note, k_flag, k_ljje) "
        "select gl_djh, k_rq, k_ghskh, a_name, u_sn, k_fkfs, k_yfje, k_sfje, k_yhje, k_qcje, "
        "k_type, k_djlx, k_djtxt, k_note, k_flag, ? from jxc_ysyfk_dj where id=?"_s,
        {running, id});
    // Runs after the insert so that the party's rows from this date on follow the new row.
    Ledger::recalcPartyBalances(party, k.partnerKind, date);
    // The document is marked reviewed only after the ledger writes; all of them commit together.
    Db::execSql(u"update jxc_ysyfk_dj set k_check=1, k_checker=?, k_chkrq=? where id=?"_s,
                {Session::state().curOperatorName, Clock::todayText(), id});
    Session::writeLog(k.postLog.arg(nameOf(k, party), Db::numberText(amount)));
    tx.commit();
    return {Ledger::Outcome::Status::Done, number, {}};
}

Ledger::Outcome cancelReview(qint64 id)
{
    Db::Tx tx;
    const Db::Rows rows = document(id);
    if (rows.isEmpty())
        return {};
    const Db::Row row = rows[0];
    const QString number = row.text(u"gl_djh"_s);
    if (row.integer(u"k_check"_s) != 1)
        return {Ledger::Outcome::Status::Unchanged, number, {}};
    const Ledger::Kind &k = moneyKind(row.text(u"k_djlx"_s), "MoneyDocs::cancelReview");
    const QString party = row.text(u"k_ghskh"_s);
    // The ledger row carries the document's date; recompute from the earlier
    // of the two should they ever differ.
    QString from = row.text(u"k_rq"_s);
    // Takes the earliest k_rq among the ledger rows matching number, partner kind and party. An
    // empty result keeps the document date, and the plain text comparison relies on the yyyy-MM-dd
    // form.
    const QString rowDate = Db::getSqlValue(
        u"select min(k_rq) from jxc_ysyfk where gl_djh=? and k_type=? and k_ghskh=?"_s,
        {number, k.partnerKind, party});
    if (!rowDate.isEmpty() && rowDate < from)
        from = rowDate;
    // Deletes every ledger row of the number for that party, then recalculates from the earliest
    // date so later running balances lose this amount.
    Db::execSql(u"delete from jxc_ysyfk where gl_djh=? and k_type=? and k_ghskh=?"_s,
                {number, k.partnerKind, party});
    Ledger::recalcPartyBalances(party, k.partnerKind, from);
    Db::execSql(u"update jxc_ysyfk_dj set k_check=0, k_checker='', k_chkrq='' where id=?"_s, {id});
    // The amount comes from the row read before the review fields were cleared.
    Session::writeLog(k.cancelLog.arg(nameOf(k, party), Db::numberText(amountOf(row))));
    tx.commit();
    return {Ledger::Outcome::Status::Done, number, {}};
}

Db::Rows list(const QString &kind, const QString &from, const QString &to, const QString &party)
{
    const Ledger::Kind &k = moneyKind(kind, "MoneyDocs::list");
    const QString codeColumn = k.partnerKind == u"kh" ? u"kh_sn"_s : u"ghs_sn"_s;
    QString end = to.trimmed();
    // A bare 10-character end date is widened to the day's last second, so documents stored with a
    // time on that day are included.
    if (end.size() == 10)
        end += u" 23:59:59"_s;
    // An inner join, so documents whose party record is missing are not listed.
    QString sql = u"select "_s + documentColumns + u", c."_s + k.partnerNameColumn + u" from jxc_ysyfk_dj a join "_s
                  + k.partnerTable + u" c on a.k_ghskh=c."_s + codeColumn
                  + u" where a.k_djlx=? and a.k_rq>=? and a.k_rq<=?"_s;
    Db::Params params{kind, from.trimmed(), end};
    if (!party.isEmpty()) {
        sql += u" and a.k_ghskh=?"_s;
        params << party;
    }
    sql += u" order by a.id desc"_s;
    return Db::openQuerySelect(sql, params);
}

Voucher voucher(qint64 id)
{
    // Reads outside any transaction.
    const Db::Rows doc = document(id);
    if (doc.isEmpty())
        return {};
    const Ledger::Kind &k = moneyKind(doc[0].text(u"k_djlx"_s), "MoneyDocs::voucher");
    const Member &m = member(k.code);
    const QString codeColumn = k.partnerKind == u"kh" ? u"kh_sn"_s : u"ghs_sn"_s;
    Voucher v;
    // A left join, unlike list, so a document whose party record is gone still prints, with an
    // empty name.
    v.rows = Db::openQuerySelect(u"select "_s + documentColumns + u", c."_s + k.partnerNameColumn
                                     + u" from jxc_ysyfk_dj a left join "_s + k.partnerTable
                                     + u" c on a.k_ghskh=c."_s + codeColumn + u" where a.id=?"_s,
                                 {id});
    const Db::Row row = v.rows[0];
    double balance =
        Ledger::getPartyBalance(row.text(u"k_ghskh"_s), k.partnerKind).toDouble();
    // While a YS or YF is unreviewed, its amount is not yet in the ledger balance, so k_yfje is
    // added. A balance of 100 with an unreviewed YS of 30 prints 130; SK, FK and reviewed
    // documents print the balance as it is.
    if (m.raises && row.integer(u"k_check"_s) != 1)
        balance = Db::round(balance + row.number(u"k_yfje"_s), 6);
    v.variables.insert(u"comName"_s, Session::state().companyName);
    v.variables.insert(u"ysyfje"_s, Db::numberText(balance));
    // The amount is formatted to 2 decimals before it is turned into capitals.
    v.variables.insert(u"yf"_s,
                       Text::getAmountInCapitals(QString::number(amountOf(row), 'f', 2)));
    return v;
}

QString latestBalance(const QString &kind, const QString &party)
{
    const Ledger::Kind &k = moneyKind(kind, "MoneyDocs::latestBalance");
    // The newest ledger row by date, with ties going to the higher id.
    const Db::Rows rows = Db::openQuerySelect(
        u"select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
        "order by k_rq desc, id desc limit 1"_s,
        {k.partnerKind, party});
    if (rows.isEmpty())
        return {};
    return Db::numberText(Db::round(rows[0].number(u"k_ljje"_s), 2));
}

QString partyName(const QString &kind, const QString &party)
{
    return nameOf(moneyKind(kind, "MoneyDocs::partyName"), party);
}

qint64 idOfNumber(const QString &number)
{
    // When several documents share a number, the smallest id wins.
    return Db::getSqlValue(u"select id from jxc_ysyfk_dj where gl_djh=? order by id limit 1"_s,
                           {number})
        .toLongLong();
}

} // namespace MoneyDocs
