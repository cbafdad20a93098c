/*
 * Builds the data that ledger tests start from and reads the results back. SetUp resets the global
 * session, loads the new set's settings and then sets the operator and the decimals. Master data
 * is inserted straight into the tables. Documents go through the Documents store under an
 * OperatorScope, so header and lines carry the chosen operator. Raw ledger and party rows bypass
 * the store. Each writer opens its own Db::Tx. The readers turn rows into structs or text, and
 * statementsRun and queryPlan reach SQLite through the driver handle.
 */
#include "ledgerfixture.h"

#include "clock.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/kinds.h"
#include "ledger/stockledger.h"
#include "services/numbering.h"
#include "services/session.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <cmath>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Statement::lastInsertId reads 0 once the statement is finished; SQLite
// itself knows the row.
qint64 lastRowId()
{
    // last_insert_rowid belongs to the connection, so it is read right after the insert and before
    // anything else inserts.
    return Db::getSqlValue(u"select last_insert_rowid()"_s).toLongLong();
}

double money(double v)
{
    // The decimals come from the session, which SetUp sets to 2.
    return Db::round(v, Session::state().paramMoneyDecimals);
}

QString partyTable(const QString &partyKind)
{
    // Any kind other than "kh" selects the supplier table.
    return partyKind == u"kh" ? u"jxc_khxx"_s : u"jxc_ghsxx"_s;
}

} // namespace

void LedgerTest::SetUp()
{
    AccountSetTest::SetUp();
    Session::state() = Session::State{};
    Session::handOver() = Session::HandOver{};
    // The settings are loaded before the decimals are set, so the assignments below override
    // whatever the set stores.
    Session::loadSettings();
    Session::State &s = Session::state();
    s.curOperatorName = u"admin"_s;
    s.curRoleSN = u"100001"_s;
    s.paramMoneyDecimals = 2;
    s.paramQtyDecimals = 2;
}

void LedgerTest::TearDown()
{
    // The session is global, so it is cleared before the base fixture ends and nothing carries
    // into the next test.
    Session::state() = Session::State{};
    Session::handOver() = Session::HandOver{};
    AccountSetTest::TearDown();
}

// ---- Master data ------------------------------------------------------------

void LedgerTest::makeGoods(const QString &code, const QString &name, const QString &unit,
                           double averageCost, double stock)
{
    Db::Tx tx;
    // g_jj and g_pjjj both receive averageCost, and g_hyj receives stock × averageCost. For
    // example, 10 at 12 stores 120. The code is also written to g_jm, and the class is fixed at
    // '1000' / 2.
    Db::execSql(u"insert into jxc_goods (g_sn, g_name, g_jm, dw_name, gg_name, color_name, "
                "gc_sn, gc_cid, g_jj, g_sj, g_kc, g_pjjj, g_hyj, g_scjj, g_cgpl, g_xspl, g_jy, "
                "g_sptm, ghs_sn) values (?, ?, ?, ?, '', '', '1000', 2, ?, 0, ?, ?, ?, 0, 0, 0, 0, "
                "'', '')"_s,
                {code, name, code, unit, averageCost, stock, averageCost, stock * averageCost});
    tx.commit();
}

void LedgerTest::addUnit(const QString &goods, const QString &unit, double factor)
{
    Db::Tx tx;
    Db::execSql(u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs) values (?, ?, '', ?)"_s,
                {goods, unit, factor});
    tx.commit();
}

void LedgerTest::makeSupplier(const QString &code, const QString &name)
{
    Db::Tx tx;
    Db::execSql(u"insert into jxc_ghsxx (ghs_sn, ghs_name, ghs_jm, ghs_lxr, ghs_tele, ghs_address, "
                "ghs_lwje, ghs_default, ghs_pl, ghs_forbid) values (?, ?, ?, '', '', '', 0, 0, 0, 0)"_s,
                {code, name, code});
    tx.commit();
}

void LedgerTest::makeCustomer(const QString &code, const QString &name, const QString &address)
{
    Db::Tx tx;
    Db::execSql(u"insert into jxc_khxx (kh_sn, kh_name, kh_jm, kh_lxr, kh_tele, kh_address, "
                "kh_lwje, kh_default, kh_pl, kh_forbid, kt_sn) "
                "values (?, ?, ?, '', '', ?, 0, 0, 0, 0, '1000')"_s,
                {code, name, code, address});
    tx.commit();
}

void LedgerTest::makeDepartment(const QString &code, const QString &name)
{
    Db::Tx tx;
    Db::execSql(u"insert into jxc_dept (de_sn, de_name) values (?, ?)"_s, {code, name});
    tx.commit();
}

void LedgerTest::makeRole(const QString &roleSN, const Rights &rights)
{
    // An empty right string becomes a null QVariant, so its column is stored as NULL.
    const auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    Db::Tx tx;
    Db::execSql(u"insert into jxc_role (r_sn, r_name, cggl, xsgl, kcgl, tjgl, wlzk, qtcz) "
                "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {roleSN, roleSN, text(rights.cggl), text(rights.xsgl), text(rights.kcgl),
                 text(rights.tjgl), text(rights.wlzk), text(rights.qtcz)});
    tx.commit();
}

void LedgerTest::makeOperator(const QString &name, const QString &roleSN)
{
    Db::Tx tx;
    // The new a_sn is drawn inside the transaction that inserts it.
    Db::execSql(u"insert into jxc_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje) values (?, ?, ?, '', 0)"_s,
                {Numbering::getNewSN(u"jxc_admin"_s, u"a_sn"_s), name, roleSN});
    tx.commit();
}

void LedgerTest::loginAs(const QString &name)
{
    Session::state().curOperatorName = name;
    // The role is taken from the oldest jxc_admin row with that name.
    Session::state().curRoleSN =
        value(u"select r_sn from jxc_admin where a_name=? order by id limit 1"_s, {name});
}

QString LedgerTest::rightString(std::initializer_list<int> granted, int length)
{
    // For example, {1, 3} with length 5 gives "10100". Positions outside 1..length are ignored,
    // and repeated positions change nothing.
    QString s(length, u'0');
    for (int position : granted) {
        if (position >= 1 && position <= length)
            s[position - 1] = u'1';
    }
    return s;
}

// ---- Documents ----------------------------------------------------------------

namespace {

// Makes `name` the current operator until the scope ends: the store writes
// as the operator logged in, as the windows do.
class OperatorScope
{
public:
    // The previous name is saved even when `name` is empty, so the destructor restores it in every
    // case.
    explicit OperatorScope(const QString &name) : m_saved(Session::state().curOperatorName)
    {
        if (!name.isEmpty())
            Session::state().curOperatorName = name;
    }
    ~OperatorScope() { Session::state().curOperatorName = m_saved; }
    // Copying is deleted, so the saved name is restored exactly once.
    OperatorScope(const OperatorScope &) = delete;
    OperatorScope &operator=(const OperatorScope &) = delete;

private:
    QString m_saved;
};

double lineAmount(const QString &kind, double q, double price, double discount)
{
    // Only XS applies the discount. For example, XS 3 × 10 × 0.9 gives 27, while any other kind
    // gives 30.
    return money(q * price * (kind == u"XS" ? discount : 1.0));
}

} // namespace

QList<Documents::LineInput> LedgerTest::lineInputs(const QString &kind, const QList<Line> &lines,
                                                   const QString &date)
{
    // left(10) drops a sale's " HH:mm:ss", so the cost is looked up for the day.
    const QString day = date.isEmpty() ? Clock::todayText() : date.left(10);
    QList<Documents::LineInput> inputs;
    for (const Line &l : lines) {
        Documents::LineInput in;
        in.goods = l.goods;
        in.qty = l.qty;
        in.price = l.price;
        in.factor = l.factor;
        in.unit = l.unit;
        in.discount = kind == u"XS" ? l.discount : 1.0;
        if (kind == u"XS" || kind == u"XT") {
            const double cost =
                std::isnan(l.cost) ? Ledger::getCostAtDate(l.goods, day) : l.cost;
            // The cost per base unit is scaled to the line unit. For example, a cost of 2 with
            // factor 12 stores 24.
            in.cost = cost * l.factor;
        }
        in.gift = l.gift;
        in.note = l.note;
        if (kind == u"PD")
            in.bookQty = std::isnan(l.bookQty)
                ? number(u"select g_kc from jxc_goods where g_sn=?"_s, {l.goods})
                : l.bookQty;
        in.sourceLine = l.sourceLine;
        in.sourceNumber = l.sourceNumber;
        inputs << in;
    }
    return inputs;
}

void LedgerTest::addLines(const QString &kindCode, const QString &docNumber, const QList<Line> &lines,
                          const QString &operatorName)
{
    const Ledger::Kind &k = Ledger::kind(kindCode);
    // The date comes from the first header row with that number. An absent header gives whatever
    // getSqlValue returns for no row.
    const QString date = value(u"select "_s + k.dateColumn + u" from "_s + k.header
                                   + u" where gl_djh=? order by id limit 1"_s,
                               {docNumber});
    // `as` is declared before `tx`, so the transaction ends before the operator is restored.
    const OperatorScope as(operatorName);
    Db::Tx tx;
    Documents::writeLines(kindCode, docNumber, lineInputs(kindCode, lines, date));
    tx.commit();
}

QString LedgerTest::makeDocument(const Document &d)
{
    const Ledger::Kind &k = Ledger::kind(d.kind);
    // Every kind except PD defaults to partner "100001", while PD keeps an empty partner.
    const QString partner = d.partner.isEmpty() && d.kind != u"PD" ? u"100001"_s : d.partner;

    // The discount goods carries the settlement difference outside the
    // amount due.
    double total = 0;
    for (const Line &l : d.lines) {
        // Lines of the discount goods are left out of the total. For example, 10@12 plus a
        // discount line gives 120.
        if (l.goods != Ledger::discountGoods)
            total += lineAmount(d.kind, l.qty, l.price, l.discount);
    }
    Documents::HeaderInput header;
    header.date = d.date;
    header.partner = partner;
    header.due = std::isnan(d.due) ? money(total) : d.due;
    // SC and ST always take paid = due. Other kinds take the given paid amount when it is set.
    header.paid = std::isnan(d.paid) || k.code == u"SC" || k.code == u"ST" ? header.due : d.paid;
    header.settlement = d.settlement;
    header.note = d.note;

    const OperatorScope as(d.operatorName);
    Db::Tx tx;
    const QList<Documents::LineInput> lines = lineInputs(d.kind, d.lines, d.date);
    // The proposal is computed even when a number is given, and it is only used when d.number is
    // empty.
    const QString proposal =
        Numbering::getNewDjNoForDate(k.header, u"gl_djh"_s, d.kind, d.date.left(10));
    QString docNumber;
    if (d.number.isEmpty() && !lines.isEmpty()) {
        // As the windows do: lines entered under the proposed number, then
        // saved. The tests review or post themselves, so no save log.
        const Documents::Added added = Documents::addEntryLines(d.kind, proposal, d.date, lines);
        // The saved number is the one the store returns, which may differ from the proposal.
        docNumber = Documents::saveDocument(d.kind, added.number, header, true).number;
    } else {
        // A header without lines, or one under a given number (another copy
        // of a number, which the store's rules would never write).
        docNumber = d.number.isEmpty() ? proposal : d.number;
        Documents::writeLines(d.kind, docNumber, lines);
        Documents::writeHeader(d.kind, docNumber, header);
    }
    tx.commit();
    return docNumber;
}

QString LedgerTest::makeMoneyDocument(const QString &kindCode, const QString &date,
                                      const QString &partner, double amount, const QString &note)
{
    const Ledger::Kind &k = Ledger::kind(kindCode);
    // Stock kinds are refused before anything is written.
    if (k.family != Ledger::Family::Money)
        throw DbError(DbError::Kind::Usage, u"LedgerTest::makeMoneyDocument"_s,
                      u"not a money document kind: "_s + kindCode);
    // A positive ledgerSign puts the amount into k_yfje. Otherwise it goes into k_sfje, and the
    // other column gets 0.
    const bool raises = k.ledgerSign > 0;
    QString way;
    // Only YS and YF get a payment-way text, and the other kinds leave it empty.
    if (kindCode == u"YS")
        way = u"应收款"_s;
    else if (kindCode == u"YF")
        way = u"应付款"_s;
    Db::Tx tx;
    const QString number =
        Numbering::getNewDjNoForDate(u"jxc_ysyfk_dj"_s, u"gl_djh"_s, kindCode, date);
    Db::execSql(u"insert into jxc_ysyfk_dj (gl_djh, k_rq, k_fkfs, k_yfje, k_sfje, k_qcje, k_yhje, "
                "k_ljje, k_flag, k_type, k_djlx, k_djtxt, k_note, k_check, k_checker, k_chkrq, u_sn, "
                "a_name, k_ghskh) values (?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?, ?, ?, 0, '', '', '', ?, ?)"_s,
                {number, date, way, raises ? amount : 0.0, raises ? 0.0 : amount, k.ledgerSign,
                 k.partnerKind, kindCode, k.name, note, Session::state().curOperatorName, partner});
    tx.commit();
    return number;
}

void LedgerTest::setStatus(const QString &kindCode, const QString &number, int status,
                           const QString &checker)
{
    const Ledger::Kind &k = Ledger::kind(kindCode);
    // The reviewer and the review date are filled only for status 1. The reviewer defaults to the
    // current operator, and the date is today's text from the fixed clock.
    const QString who = status == 1
        ? (checker.isEmpty() ? Session::state().curOperatorName : checker)
        : QString();
    Db::Tx tx;
    // Table and column names come from the Kind, while the values are bound.
    Db::execSql(u"update "_s + k.header + u" set "_s + k.statusColumn + u"=?, "_s + k.checkerColumn
                    + u"=?, "_s + k.checkDateColumn + u"=? where gl_djh=?"_s,
                {status, who, status == 1 ? Clock::todayText() : QString(), number});
    tx.commit();
}

QList<qint64> LedgerTest::lineIds(const QString &kindCode, const QString &docNumber)
{
    const Ledger::Kind &k = Ledger::kind(kindCode);
    QList<qint64> ids;
    for (const Db::Row &r : Db::openQuerySelect(
             u"select id from "_s + k.lines + u" where gl_djh=? order by id"_s, {docNumber}))
        ids << r.integer(u"id"_s);
    return ids;
}

// ---- Raw ledger rows ----------------------------------------------------------

qint64 LedgerTest::addLedgerRow(const QString &flag, const QString &date, const QString &goods,
                                double q, double price, const QString &number)
{
    Db::Tx tx;
    // The insert selects from jxc_goods, copying the goods' names and unit. An unknown code
    // inserts no row and fails the check below.
    Db::Statement insert(
        Db::accountSet(),
        u"insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, gl_dj, "
        "gl_sl, gl_zje, gl_lr, a_name, ghs_sn, ghs_name, gg_name, color_name, gl_sysl, gl_fdmc, "
        "gl_dqkc, gl_note, gl_kc, gl_pjjj, gl_kczje, gl_checker, gl_chkrq, gl_sqsl, gl_sqje, t_ph, id2) "
        "select ?, ?, ?, g_sn, g_name, g_jm, dw_name, ?, ?, ?, 0, ?, '', '', gg_name, color_name, ?, "
        "'', 0, '', 0, coalesce(g_pjjj, 0), 0, ?, ?, 0, 0, '', 0 from jxc_goods where g_sn=?"_s);
    // An empty number becomes the upper-cased flag followed by the date text. gl_sysl gets |q|,
    // and gl_zje gets money(q × price), for example -3 × 4 gives -12.
    const int written = insert.exec({flag, number.isEmpty() ? flag.toUpper() + date : number, date,
                                     price, q, money(q * price), Session::state().curOperatorName,
                                     std::abs(q), Session::state().curOperatorName,
                                     Clock::todayText(), goods});
    if (written != 1)
        throw DbError(DbError::Kind::Usage, u"LedgerTest::addLedgerRow"_s,
                      u"no goods "_s + goods);
    const qint64 id = lastRowId();
    tx.commit();
    return id;
}

qint64 LedgerTest::postLedgerRow(const QString &flag, const QString &date, const QString &goods,
                                 double q, double price, const QString &number)
{
    Db::Tx tx;
    const qint64 id = addLedgerRow(flag, date, goods, q, price, number);
    // addLedgerRow's own Tx nests in this one, so the row and its recomputation commit together.
    Ledger::recalcStockLedger(id, Ledger::RecalcMode::FromRow);
    tx.commit();
    return id;
}

qint64 LedgerTest::addOpeningRow(const QString &goods, const QString &date, double stock,
                                 double average)
{
    Db::Tx tx;
    const qint64 id = addLedgerRow(u"qc"_s, date, goods, stock, average, QString());
    // The row is then turned into an opening row: no number, the note, and the running columns set
    // directly. For example, 5 at 2.5 gives gl_kczje 12.5.
    Db::execSql(u"update jxc_goodslist set gl_djh='', gl_note='期初数', gl_kc=?, gl_pjjj=?, "
                "gl_kczje=? where id=?"_s,
                {stock, average, money(stock * average), id});
    tx.commit();
    return id;
}

qint64 LedgerTest::addPartyRow(const QString &partyKind, const QString &partner,
                               const QString &date, double due, double paid, double opening,
                               const QString &number)
{
    Db::Tx tx;
    Db::Statement insert(
        Db::accountSet(),
        u"insert into jxc_ysyfk (gl_djh, k_rq, k_fkfs, k_yfje, k_sfje, k_qcje, k_yhje, k_ljje, "
        "k_flag, k_type, k_djlx, k_djtxt, k_note, u_sn, a_name, k_ghskh) "
        "values (?, ?, '', ?, ?, ?, 0, 0, 1, ?, '', '', '', '', ?, ?)"_s);
    // k_flag is fixed at 1 and k_ljje at 0, leaving the running balance to the engine.
    insert.exec({number, date, due, paid, opening, partyKind, Session::state().curOperatorName,
                 partner});
    const qint64 id = lastRowId();
    tx.commit();
    return id;
}

// ---- Readers ----------------------------------------------------------------

LedgerTest::GoodsState LedgerTest::goodsState(const QString &goods)
{
    const Db::Rows rows =
        Db::openQuerySelect(u"select g_kc, g_pjjj, g_hyj from jxc_goods where g_sn=?"_s, {goods});
    GoodsState s;
    // An unknown goods code returns all zeros.
    if (!rows.isEmpty()) {
        s.stock = rows[0].number(u"g_kc"_s);
        s.average = rows[0].number(u"g_pjjj"_s);
        s.value = rows[0].number(u"g_hyj"_s);
    }
    return s;
}

QList<LedgerTest::LedgerRow> LedgerTest::ledgerRows(const QString &goods)
{
    const Db::Rows rows = Db::openQuerySelect(
        u"select * from jxc_goodslist where g_sn=? order by "_s + Ledger::ledgerOrder, {goods});
    QList<LedgerRow> out;
    for (const Db::Row &r : rows) {
        LedgerRow l;
        l.id = r.integer(u"id"_s);
        l.flag = r.text(u"gl_flag"_s);
        l.number = r.text(u"gl_djh"_s);
        l.date = r.text(u"gl_kdrq"_s);
        l.qty = r.number(u"gl_sl"_s);
        l.price = r.number(u"gl_dj"_s);
        l.amount = r.number(u"gl_zje"_s);
        l.stockBefore = r.number(u"gl_sqsl"_s);
        l.valueBefore = r.number(u"gl_sqje"_s);
        l.stock = r.number(u"gl_kc"_s);
        l.average = r.number(u"gl_pjjj"_s);
        l.value = r.number(u"gl_kczje"_s);
        out << l;
    }
    return out;
}

QString LedgerTest::ledgerText(const QString &goods)
{
    QStringList lines;
    for (const LedgerRow &r : ledgerRows(goods)) {
        lines << r.flag + u' ' + Db::numberText(r.qty) + u'@' + Db::numberText(r.price) + u": "_s
                + Db::numberText(r.stockBefore) + u'/' + Db::numberText(r.valueBefore) + u" -> "_s
                + Db::numberText(r.stock) + u" x "_s + Db::numberText(r.average) + u" = "_s
                + Db::numberText(r.value);
    }
    return lines.join(u'\n');
}

double LedgerTest::partyBalanceField(const QString &partyKind, const QString &partner)
{
    const QString table = partyTable(partyKind);
    const QString prefix = partyKind == u"kh" ? u"kh"_s : u"ghs"_s;
    // The prefix selects the kh_ or ghs_ columns to match partyTable.
    return number(u"select "_s + prefix + u"_lwje from "_s + table + u" where "_s + prefix
                      + u"_sn=?"_s,
                  {partner});
}

QStringList LedgerTest::partyBalances(const QString &partyKind, const QString &partner)
{
    QStringList out;
    const Db::Rows rows = Db::openQuerySelect(
        u"select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? order by k_rq, id"_s,
        {partyKind, partner});
    for (const Db::Row &r : rows)
        out << Db::numberText(r.number(u"k_ljje"_s));
    return out;
}

QStringList LedgerTest::logNotes()
{
    QStringList out;
    for (const Db::Row &r : Db::openQuerySelect(u"select log_note from jxc_log order by id"_s))
        out << r.text(u"log_note"_s);
    return out;
}

QString LedgerTest::value(const QString &sql, const QVariantList &params)
{
    return Db::getSqlValue(sql, params);
}

double LedgerTest::number(const QString &sql, const QVariantList &params)
{
    return Db::getSqlValue(sql, params).toDouble();
}

namespace {

sqlite3 *sqliteHandle()
{
    const QVariant v = Db::accountSet().database().driver()->handle();
    // Only a driver whose handle is a sqlite3* is accepted. Any other driver returns null and
    // makes statementsRun throw.
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The QVariant holds the pointer itself, so constData is read as a pointer to that pointer.
    return *static_cast<sqlite3 *const *>(v.constData());
}

int traceStatement(unsigned, void *context, void *, void *text)
{
    // With SQLITE_TRACE_STMT, the last argument is the statement's text as prepared, without bound
    // values. The context is the list passed in statementsRun.
    static_cast<QStringList *>(context)->append(QString::fromUtf8(static_cast<const char *>(text)));
    return 0;
}

} // namespace

QStringList LedgerTest::statementsRun(const std::function<void()> &action)
{
    sqlite3 *db = sqliteHandle();
    if (!db)
        throw DbError(DbError::Kind::Usage, u"LedgerTest::statementsRun"_s, u"no SQLite handle"_s);
    QStringList statements;
    // Tracing is removed on both the normal and the exception path, so the callback never outlives
    // the local list.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, &statements);
    try {
        action();
    } catch (...) {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return statements;
}

QStringList LedgerTest::queryPlan(const QString &sql)
{
    QVariantList params;
    // One NULL is bound per '?' so the statement can be planned without real values.
    for (qsizetype i = 0; i < sql.count(u'?'); ++i)
        params << QVariant();
    QStringList details;
    // Each plan row's detail column becomes one line.
    for (const Db::Row &r : Db::openQuerySelect(u"EXPLAIN QUERY PLAN "_s + sql, params))
        details << r.text(u"detail"_s);
    return details;
}
