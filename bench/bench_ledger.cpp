// The ledger engine on books of a few years: 200,000 stock-ledger rows over
// 500 goods and 2,000 partners, and the same at 50,000 rows. Each engine
// command is timed beside its bare SQLite work: the same rows read and
// written in one transaction through the sqlite3 API, with statements
// prepared once per command. The engine's figure says what the data layer,
// the checks and the generality of the engine cost on top of the work itself;
// its time at 200,000 rows beside its time at 50,000 says whether the cost
// grows with the ledger instead of with the rows changed.
//
// A review is timed on a document entered afresh for each iteration (the
// entry is not timed) and commits, as it does from the window; its bare work
// reviews a fresh document of its own and commits too. Recomputing every
// ledger is rolled back, so each iteration finds the same books. The books
// grow by the reviewed documents, a few thousand rows beside 50,000 or
// 200,000.
#include "apppaths.h"
#include "clock.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/balances.h"
#include "ledger/commands.h"
#include "ledger/stockledger.h"
#include "schema/firststart.h"
#include "services/session.h"

#include <QCoreApplication>
#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int goodsCount = 500;
constexpr int supplierCount = 1000;
constexpr int customerCount = 1000;
constexpr int linesPerDocument = 10;
// The busiest goods: on the first line of this many of the latest
// documents, so that a receipt dated before them has 2,000 later rows.
constexpr int hotDocuments = 2400;
constexpr int laterRowsWanted = 2000;
constexpr int saleLineCount = 20;
const QDate firstSaleDay(2026, 12, 12);
const QDate firstDay(2024, 1, 1);
const QDate lastDay(2026, 12, 11);

const QString hotGoods = u"G0000"_s;

QString goodsCode(int i)
{
    return u"G%1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

QString supplierCode(int i)
{
    return u"S%1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

QString customerCode(int i)
{
    return u"K%1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

sqlite3 *handle()
{
    const QVariant v = Db::accountSet().database().driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("no SQLite handle");
    return *static_cast<sqlite3 *const *>(v.constData());
}

// ---- Bare sqlite3 helpers ---------------------------------------------------------

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// One prepared statement, bound by position, reset after each step.
class Stmt
{
public:
    Stmt(sqlite3 *db, const char *sql) : m_db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), db, sql);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    Stmt &bind(int i, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Stmt &bind(int i, int v)
    {
        sqlite3_bind_int(m_stmt, i, v);
        return *this;
    }
    Stmt &bind(int i, const std::string &v)
    {
        sqlite3_bind_text(m_stmt, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &bind(int i, const QString &v) { return bind(i, v.toStdString()); }
    Stmt &bind(int i, const char *v) { return bind(i, std::string(v)); }

    // True while a row is there.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        check(rc, m_db, sqlite3_sql(m_stmt));
        return rc == SQLITE_ROW;
    }
    void run()
    {
        step();
        reset();
    }
    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    double number(int c) const { return sqlite3_column_double(m_stmt, c); }
    qint64 integer(int c) const { return sqlite3_column_int64(m_stmt, c); }
    std::string text(int c) const
    {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
        return t ? std::string(t) : std::string();
    }
    bool isNull(int c) const { return sqlite3_column_type(m_stmt, c) == SQLITE_NULL; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

double money(double v)
{
    return Db::round(v, 2);
}

// The running state of a goods after a row, as the recomputation keeps it.
struct Running
{
    double stock = 0, value = 0, average = 0;
};

// The movement rule for the flags the benchmark books hold: receipts (cj)
// re-average, sales (xs) leave at the average.
Running move(Running s, const std::string &flag, double qty, double price)
{
    if (flag == "cj") {
        double q = s.stock, v = s.value, add = qty, amount = qty * price;
        if (s.stock < 0) {
            q = std::abs(q);
            v = std::abs(v);
        }
        s.stock += qty;
        q += add;
        v += amount;
        if (Db::round(q, 2) != 0)
            s.average = std::abs(v / q);
        else
            s.average = price;
    } else {
        s.stock -= qty;
    }
    s.value = Db::round(s.stock, 2) == 0 ? 0 : s.average * s.stock;
    s.average = money(s.average);
    s.value = money(s.value);
    s.stock = Db::round(s.stock, 2);
    return s;
}

// ---- The books --------------------------------------------------------------------

struct Books
{
    int rows = 0;
    std::unique_ptr<QTemporaryDir> home;
    int salesEntered = 0;
    int receiptsEntered = 0;
    QString receiptDate;
    int laterRows = 0;
    double seedSeconds = 0;
    double recomputeSeconds = 0;
};

std::unique_ptr<Books> g_books;

void loginAsAdmin()
{
    Session::state() = Session::State{};
    Session::handOver() = Session::HandOver{};
    Session::loadSettings();
    Session::State &s = Session::state();
    s.curOperatorName = u"admin"_s;
    s.curRoleSN = u"100001"_s;
    s.paramMoneyDecimals = 2;
    s.paramQtyDecimals = 2;
    // The window has asked about negative stock before the review.
    s.paramAllowZeroStockIssue = u"1"_s;
}

// Documents written as posting leaves them: reviewed headers, their lines
// (id2 = id), one stock-ledger row per line with its running values still
// 0, one receivable/payable row per document, customer quotes and the log;
// then every ledger recomputed once by the engine.
void writeBooks(Books &b)
{
    sqlite3 *db = handle();
    std::mt19937 rng(20261212u);
    const auto below = [&](int n) { return int(rng() % unsigned(n)); };
    const auto cents = [&](int low, int high) { return (low * 100 + below((high - low) * 100)) / 100.0; };

    Db::Tx tx;
    {
        Stmt goods(db, "insert into jxc_goods (g_sn, g_name, g_jm, dw_name, gg_name, color_name, gc_sn, "
                       "gc_cid, g_jj, g_sj, g_kc, g_pjjj, g_hyj, g_scjj, g_cgpl, g_xspl, g_jy, g_sptm, "
                       "ghs_sn) values (?, ?, ?, '个', '', '', '1000', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '')");
        for (int i = 0; i < goodsCount; ++i)
            goods.bind(1, goodsCode(i)).bind(2, u"商品%1"_s.arg(i)).bind(3, goodsCode(i)).run();
        Stmt supplier(db, "insert into jxc_ghsxx (ghs_sn, ghs_name, ghs_jm, ghs_lxr, ghs_tele, "
                          "ghs_address, ghs_lwje, ghs_default, ghs_pl, ghs_forbid) "
                          "values (?, ?, ?, '', '', '', 0, 0, 0, 0)");
        for (int i = 0; i < supplierCount; ++i)
            supplier.bind(1, supplierCode(i)).bind(2, u"供货商%1"_s.arg(i)).bind(3, supplierCode(i)).run();
        Stmt customer(db, "insert into jxc_khxx (kh_sn, kh_name, kh_jm, kh_lxr, kh_tele, kh_address, "
                          "kh_lwje, kh_default, kh_pl, kh_forbid, kt_sn) "
                          "values (?, ?, ?, '', '', ?, 0, 0, 0, 0, '1000')");
        for (int i = 0; i < customerCount; ++i)
            customer.bind(1, customerCode(i)).bind(2, u"客户%1"_s.arg(i)).bind(3, customerCode(i))
                .bind(4, u"地址%1"_s.arg(i)).run();

        Stmt receipt(db, "insert into jxc_jhd (gl_djh, ghs_sn, ck_sn, j_jhrq, j_yfje, j_sfje, u_sn, "
                         "j_note, a_name, j_status, j_checker, j_chkrq, j_yhje, j_hkje, j_th, j_jsfs) "
                         "values (?, ?, '', ?, ?, ?, '', '', 'admin', 1, 'admin', ?, 0, 0, 0, 1)");
        Stmt receiptLine(db, "insert into jxc_jhsp (gl_djh, g_sn, jh_dj, jh_sl, jh_zje, jh_zsl, g_zhxs, "
                             "dw_name, g_sptm, a_name, t_ph) values (?, ?, ?, ?, ?, ?, 1, '个', '', 'admin', '')");
        Stmt sale(db, "insert into jxc_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, "
                      "ls_note, ls_status, ls_checker, ls_chkrq, ls_jsfs, a_name, ls_yhje, ls_hkje, ls_th, "
                      "ls_qk) values (?, ?, '', ?, ?, ?, '', '', 1, 'admin', ?, 1, 'admin', 0, 0, 0, 0)");
        Stmt saleLine(db, "insert into jxc_lsxssp (gl_djh, g_sn, ls_dj, ls_sl, ls_zje, ls_dzl, ls_zhje, "
                          "ls_cbj, ls_zcb, ls_zsl, g_zhxs, dw_name, g_sptm, a_name, t_ph, t_zp) "
                          "values (?, ?, ?, ?, ?, 1, ?, 0, 0, ?, 1, '个', '', 'admin', '', '')");
        Stmt ledger(db,
                    "insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, "
                    "gl_dj, gl_sl, gl_zje, gl_lr, a_name, ghs_sn, ghs_name, gg_name, color_name, gl_sysl, "
                    "gl_fdmc, gl_dqkc, gl_note, gl_kc, gl_pjjj, gl_kczje, gl_checker, gl_chkrq, gl_sqsl, "
                    "gl_sqje, t_ph, id2, ck_name, gl_cbj, gl_zcb) values (?, ?, ?, ?, ?, ?, '个', ?, ?, ?, "
                    "?, 'admin', ?, ?, '', '', ?, '', 0, '', 0, 0, 0, 'admin', ?, 0, 0, '', "
                    "last_insert_rowid(), ?, 0, 0)");
        Stmt party(db, "insert into jxc_ysyfk (gl_djh, k_rq, k_ghskh, k_type, k_djlx, k_djtxt, k_yfje, "
                       "k_sfje, k_yhje, k_qcje, k_ljje, k_flag, k_note, a_name, u_sn, k_fkfs) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 1, '', 'admin', '', '')");
        Stmt quote(db, "update jxc_khbj set kb_dj=?, kb_date=? where kh_sn=? and g_sn=?");
        Stmt newQuote(db, "insert into jxc_khbj (g_sn, kh_sn, kb_dj, kb_note, kb_date, a_name) "
                          "values (?, ?, ?, '最近交易价', ?, 'admin')");
        Stmt log(db, "insert into jxc_log (log_time, a_name, log_note) values (?, 'admin', ?)");

        const int documents = b.rows / linesPerDocument;
        const int days = int(firstDay.daysTo(lastDay));
        QMap<QString, int> perDay;
        for (int d = 0; d < documents; ++d) {
            const QDate day = firstDay.addDays(qint64(d) * days / documents);
            const QString date = day.toString(u"yyyy-MM-dd"_s);
            // Every goods is bought before it is first sold.
            const bool isReceipt = d < goodsCount / linesPerDocument || below(5) < 2;
            const QString kind = isReceipt ? u"CJ"_s : u"XS"_s;
            const QString number =
                kind + day.toString(u"yyMMdd"_s) + QString::number(10000 + ++perDay[kind + date]);
            const int p = below(isReceipt ? supplierCount : customerCount);
            const QString partner = isReceipt ? supplierCode(p) : customerCode(p);
            const QString partnerName = (isReceipt ? u"供货商%1"_s : u"客户%1"_s).arg(p);
            double total = 0;
            for (int l = 0; l < linesPerDocument; ++l) {
                int g = d < goodsCount / linesPerDocument ? d * linesPerDocument + l
                                                          : 1 + below(goodsCount - 1);
                if (l == 0 && d >= documents - hotDocuments)
                    g = 0;
                const double qty = isReceipt ? 20 + below(40) : 1 + below(10);
                const double price = isReceipt ? cents(5, 50) : cents(8, 80);
                const double amount = money(qty * price);
                total += amount;
                Stmt &line = isReceipt ? receiptLine : saleLine;
                line.bind(1, number).bind(2, goodsCode(g)).bind(3, price).bind(4, qty).bind(5, amount);
                if (isReceipt)
                    line.bind(6, qty);
                else
                    line.bind(6, amount).bind(7, qty);
                line.run();
                ledger.bind(1, isReceipt ? "cj" : "xs").bind(2, number).bind(3, date)
                    .bind(4, goodsCode(g)).bind(5, u"商品%1"_s.arg(g)).bind(6, goodsCode(g))
                    .bind(7, price).bind(8, qty).bind(9, amount).bind(10, isReceipt ? 0.0 : amount)
                    .bind(11, partner).bind(12, partnerName).bind(13, qty).bind(14, date)
                    .bind(15, isReceipt ? QString() : u"地址%1"_s.arg(p));
                ledger.run();
                if (!isReceipt) {
                    quote.bind(1, price).bind(2, date).bind(3, partner).bind(4, goodsCode(g));
                    quote.run();
                    if (sqlite3_changes(db) == 0)
                        newQuote.bind(1, goodsCode(g)).bind(2, partner).bind(3, price).bind(4, date).run();
                }
            }
            total = money(total);
            Stmt &header = isReceipt ? receipt : sale;
            header.bind(1, number).bind(2, partner).bind(3, date).bind(4, total).bind(5, total)
                .bind(6, date).run();
            party.bind(1, number).bind(2, date).bind(3, partner).bind(4, isReceipt ? "ghs" : "kh")
                .bind(5, kind).bind(6, isReceipt ? "采购进货单" : "商品销售单").bind(7, total)
                .bind(8, total * (below(4) == 0 ? 0.5 : 1)).run();
            log.bind(1, date + u" 09:00:00"_s).bind(2, u"审核%1"_s.arg(number)).run();
        }
        exec(db, "update jxc_jhsp set id2=id; update jxc_lsxssp set id2=id");
        exec(db, "update jxc_goods set "
                 "g_cgpl=(select count(*) from jxc_goodslist l where l.g_sn=jxc_goods.g_sn and gl_flag='cj'), "
                 "g_xspl=(select count(*) from jxc_goodslist l where l.g_sn=jxc_goods.g_sn and gl_flag='xs')");
    }
    tx.commit();
}

// Every goods' stock ledger recomputed from its first row.
void recomputeEverything()
{
    const Db::Rows goods = Db::openQuerySelect(u"select g_sn from jxc_goods order by g_sn"_s);
    for (const Db::Row &g : goods) {
        const QString first = Db::getSqlValue(u"select id from jxc_goodslist where g_sn=? order by "_s
                                                  + Ledger::ledgerOrder + u" limit 1"_s,
                                              {g.text(u"g_sn"_s)});
        if (!first.isEmpty())
            Ledger::recalcStockLedger(first.toLongLong(), Ledger::RecalcMode::FromRow);
    }
}

// A document entered and saved, not yet reviewed.
struct Entered
{
    QString number;
    qint64 headerId = 0;
};

QString today()
{
    return Clock::todayText();
}

// A 20-line sale of today, entered as the sales window saves it. Each sale
// has a day of its own (the clock moves on a day per sale): a shop's day
// holds a handful of sales of a goods, not one per iteration of a benchmark.
Entered enterSale(Books &b)
{
    const QDate day = firstSaleDay.addDays(b.salesEntered++);
    Clock::setFixed(QDateTime(day, QTime(10, 0, 0)));
    Db::Tx tx;
    Entered e;
    e.number = u"XS"_s + day.toString(u"yyMMdd"_s) + u"10001"_s;
    Db::execSql(u"insert into jxc_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, ls_note, "
                "ls_status, ls_checker, ls_chkrq, ls_jsfs, a_name, ls_yhje, ls_hkje, ls_th, ls_qk) "
                "values (?, 'K0001', '', ?, 0, 0, '', '', 0, '', '', 1, 'admin', 0, 0, 0, 0)"_s,
                {e.number, today()});
    e.headerId = Db::getSqlValue(u"select last_insert_rowid()"_s).toLongLong();
    double total = 0;
    for (int l = 0; l < saleLineCount; ++l) {
        const QString goods = goodsCode(1 + l * 23);
        const double qty = 1 + l % 4;
        const double price = 20 + l;
        const double cost = Ledger::getCostAtDate(goods, today());
        total += qty * price;
        Db::execSql(u"insert into jxc_lsxssp (gl_djh, g_sn, ls_dj, ls_sl, ls_zje, ls_dzl, ls_zhje, ls_cbj, "
                    "ls_zcb, ls_zsl, g_zhxs, dw_name, g_sptm, a_name, t_ph, t_zp) "
                    "values (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 1, '个', '', 'admin', '', '')"_s,
                    {e.number, goods, price, qty, qty * price, qty * price, cost, money(cost * qty), qty});
    }
    Db::execSql(u"update jxc_lsxsd set ls_yfje=?, ls_sfje=? where id=?"_s, {total, total, e.headerId});
    tx.commit();
    return e;
}

// A one-line receipt of the busiest goods, dated the day before its
// 2,000th row from the end.
Entered enterReceipt(Books &b)
{
    if (b.receiptDate.isEmpty()) {
        const QString date = Db::getSqlValue(
            u"select gl_kdrq from jxc_goodslist where g_sn=? order by gl_kdrq desc, id desc limit 1 "
            "offset ?"_s,
            {hotGoods, laterRowsWanted - 1});
        b.receiptDate =
            QDate::fromString(date, u"yyyy-MM-dd"_s).addDays(-1).toString(u"yyyy-MM-dd"_s);
        b.laterRows = Db::getSqlValue(
                          u"select count(*) from jxc_goodslist where g_sn=? and gl_kdrq>?"_s,
                          {hotGoods, b.receiptDate})
                          .toInt();
    }
    Db::Tx tx;
    Entered e;
    e.number = u"CJ"_s + QDate::fromString(b.receiptDate, u"yyyy-MM-dd"_s).toString(u"yyMMdd"_s)
        + QString::number(50000 + ++b.receiptsEntered);
    Db::execSql(u"insert into jxc_jhd (gl_djh, ghs_sn, ck_sn, j_jhrq, j_yfje, j_sfje, u_sn, j_note, a_name, "
                "j_status, j_checker, j_chkrq, j_yhje, j_hkje, j_th, j_jsfs) "
                "values (?, 'S0001', '', ?, 105, 105, '', '', 'admin', 0, '', '', 0, 0, 0, 1)"_s,
                {e.number, b.receiptDate});
    e.headerId = Db::getSqlValue(u"select last_insert_rowid()"_s).toLongLong();
    // A price far from the average, so that every later row changes.
    Db::execSql(u"insert into jxc_jhsp (gl_djh, g_sn, jh_dj, jh_sl, jh_zje, jh_zsl, g_zhxs, dw_name, "
                "g_sptm, a_name, t_ph) values (?, ?, 10.5, 10, 105, 10, 1, '个', '', 'admin', '')"_s,
                {e.number, hotGoods});
    tx.commit();
    return e;
}

// The books of `rows` ledger rows, built once per size.
Books &books(int rows)
{
    if (g_books && g_books->rows == rows)
        return *g_books;
    auto b = std::make_unique<Books>();
    b->rows = rows;
    b->home = std::make_unique<QTemporaryDir>();
    Clock::setFixed(QDateTime(firstSaleDay, QTime(10, 0, 0)));
    qputenv("PALVEX_HOME", b->home->path().toUtf8());
    AppPaths::reset();
    FirstStart::openBuiltInSet();
    loginAsAdmin();

    const auto started = std::chrono::steady_clock::now();
    writeBooks(*b);
    const auto written = std::chrono::steady_clock::now();
    {
        Db::Tx tx;
        recomputeEverything();
        for (const Db::Row &p : Db::openQuerySelect(u"select distinct k_type, k_ghskh from jxc_ysyfk"_s))
            Ledger::recalcPartyBalances(p.text(u"k_ghskh"_s), p.text(u"k_type"_s), QString());
        tx.commit();
    }
    const auto recomputed = std::chrono::steady_clock::now();
    b->seedSeconds = std::chrono::duration<double>(written - started).count();
    b->recomputeSeconds = std::chrono::duration<double>(recomputed - written).count();
    exec(handle(), "PRAGMA wal_checkpoint(TRUNCATE)");
    std::fprintf(stderr, "books of %d rows: written in %.1f s, recomputed in %.1f s\n", rows,
                 b->seedSeconds, b->recomputeSeconds);
    g_books = std::move(b);
    return *g_books;
}

// ---- Timings ----------------------------------------------------------------------

// Mean milliseconds per iteration, by "what/rows".
QMap<QString, double> g_ms;

class Timer
{
public:
    void start() { m_start = std::chrono::steady_clock::now(); }
    void stop()
    {
        m_total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        ++m_count;
    }
    double mean() const { return m_count ? m_total / m_count : 0; }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_total = 0;
    int m_count = 0;
};

QString key(const char *what, int rows)
{
    return QString::fromLatin1(what) + u'/' + QString::number(rows);
}

// The engine's counters: its bare work and its time at the smaller size.
void report(benchmark::State &state, const char *what, int rows, double ms)
{
    g_ms[key(what, rows)] = ms;
    const QString bare = key((std::string(what) + "_bare").c_str(), rows);
    if (g_ms.contains(bare)) {
        state.counters["bare_ms"] = g_ms[bare];
        state.counters["x_bare"] = ms / g_ms[bare];
    }
    if (rows != 50000 && g_ms.contains(key(what, 50000)))
        state.counters["x_50k"] = ms / g_ms[key(what, 50000)];
}

// ---- The 20-line sale reviewed today --------------------------------------------------

// The window asked the shortage question, if any, and the user said Yes.
const Ledger::ReviewInput reviewAnswered{{}, {{Ledger::Question::Kind::Shortage}}};

void BM_Sale20(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Books &b = books(rows);
    Timer timer;
    for (auto _ : state) {
        state.PauseTiming();
        const Entered sale = enterSale(b);
        state.ResumeTiming();
        timer.start();
        const Ledger::Outcome outcome = Ledger::review(u"XS"_s, sale.headerId, reviewAnswered);
        timer.stop();
        if (!outcome.done())
            state.SkipWithError("the sale was not posted");
    }
    report(state, "sale20", rows, timer.mean());
}

// The same review by hand: header, receivable row and balance, then per line
// the ledger row with its running values from the row before, the goods and
// the customer's quote; the log.
void BM_Sale20_bare(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Books &b = books(rows);
    sqlite3 *db = handle();
    Timer timer;
    for (auto _ : state) {
        state.PauseTiming();
        const Entered sale = enterSale(b);
        const std::string number = sale.number.toStdString();
        state.ResumeTiming();
        timer.start();
        exec(db, "BEGIN IMMEDIATE");
        {
            Stmt header(db, "select gl_djh, kh_sn, ls_xsrq, ls_yfje, ls_sfje, ls_note, a_name, ls_status "
                            "from jxc_lsxsd where id=?");
            header.bind(1, sale.headerId);
            header.step();
            const std::string customer = header.text(1), date = header.text(2);
            const double due = header.number(3), paid = header.number(4);
            header.reset();
            Stmt reviewed(db, "update jxc_lsxsd set ls_status=1, ls_checker='admin', ls_chkrq=? where id=?");
            reviewed.bind(1, today()).bind(2, sale.headerId).run();

            Stmt before(db, "select k_ljje from jxc_ysyfk where k_type='kh' and k_ghskh=? and k_rq<=? "
                            "order by k_rq desc, id desc limit 1");
            before.bind(1, customer).bind(2, date);
            const double balance = (before.step() ? before.number(0) : 0) + due - paid;
            before.reset();
            Stmt party(db, "insert into jxc_ysyfk (gl_djh, k_rq, k_ghskh, k_type, k_djlx, k_djtxt, k_yfje, "
                           "k_sfje, k_yhje, k_qcje, k_ljje, k_flag, k_note, a_name, u_sn, k_fkfs) "
                           "values (?, ?, ?, 'kh', 'XS', '商品销售单', ?, ?, 0, 0, ?, 1, '', 'admin', '', '')");
            party.bind(1, number).bind(2, date).bind(3, customer).bind(4, due).bind(5, paid).bind(6, balance).run();
            Stmt field(db, "update jxc_khxx set kh_lwje=? where kh_sn=?");
            field.bind(1, balance).bind(2, customer).run();

            exec(db, ("update jxc_lsxssp set id2=id where gl_djh='" + number + "'").c_str());
            Stmt lines(db, "select b.id, b.g_sn, b.ls_dj, b.ls_zsl, b.ls_zje, b.ls_zcb, d.g_name, d.g_jm "
                           "from jxc_lsxssp b join jxc_goods d on d.g_sn=b.g_sn where b.gl_djh=? order by b.id");
            Stmt previous(db, "select gl_kc, gl_kczje, gl_pjjj from jxc_goodslist where g_sn=? and "
                              "(gl_kdrq, id)<(?, ?) order by gl_kdrq desc, id desc limit 1");
            Stmt insert(db, "insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, "
                            "gl_dj, gl_sl, gl_zje, gl_lr, a_name, ghs_sn, ghs_name, gg_name, color_name, gl_sysl, "
                            "gl_fdmc, gl_dqkc, gl_note, gl_kc, gl_pjjj, gl_kczje, gl_checker, gl_chkrq, gl_sqsl, "
                            "gl_sqje, t_ph, id2, ck_name, gl_cbj, gl_zcb) values ('xs', ?, ?, ?, ?, ?, '个', ?, "
                            "?, ?, ?, 'admin', ?, '', '', '', ?, '', 0, '', ?, ?, ?, 'admin', ?, ?, ?, '', ?, "
                            "'', 0, ?)");
            Stmt goods(db, "update jxc_goods set g_kc=?, g_pjjj=?, g_hyj=?, g_xspl=g_xspl+1 where g_sn=?");
            Stmt quote(db, "update jxc_khbj set kb_dj=?, kb_date=?, kb_note='最近交易价' where kh_sn=? and g_sn=?");
            Stmt newQuote(db, "insert into jxc_khbj (g_sn, kh_sn, kb_dj, kb_note, kb_date, a_name) "
                              "values (?, ?, ?, '最近交易价', ?, 'admin')");
            lines.bind(1, number);
            while (lines.step()) {
                const std::string g = lines.text(1);
                const double price = lines.number(2), qty = lines.number(3), amount = lines.number(4);
                previous.bind(1, g).bind(2, date).bind(3, qint64(1) << 62);
                Running s;
                if (previous.step())
                    s = {previous.number(0), previous.number(1), previous.number(2)};
                previous.reset();
                const Running after = move(s, "xs", qty, price);
                insert.bind(1, number).bind(2, date).bind(3, g).bind(4, lines.text(6)).bind(5, lines.text(7))
                    .bind(6, price).bind(7, qty).bind(8, amount).bind(9, amount - lines.number(5))
                    .bind(10, customer).bind(11, qty).bind(12, after.stock).bind(13, after.average)
                    .bind(14, after.value).bind(15, today()).bind(16, s.stock).bind(17, s.value)
                    .bind(18, lines.integer(0)).bind(19, lines.number(5));
                insert.run();
                goods.bind(1, after.stock).bind(2, after.average).bind(3, after.stock * after.average).bind(4, g).run();
                quote.bind(1, price).bind(2, today()).bind(3, customer).bind(4, g).run();
                if (sqlite3_changes(db) == 0)
                    newQuote.bind(1, g).bind(2, customer).bind(3, price).bind(4, today()).run();
            }
            Stmt log(db, "insert into jxc_log (log_time, a_name, log_note) values (?, 'admin', ?)");
            log.bind(1, today()).bind(2, "审核销售单").run();
        }
        exec(db, "COMMIT");
        timer.stop();
    }
    report(state, "sale20_bare", rows, timer.mean());
}

// ---- A back-dated receipt with 2,000 later rows of its goods ---------------------------

void BM_BackdatedReceipt(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Books &b = books(rows);
    Timer timer;
    sqlite3 *db = handle();
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Entered receipt = enterReceipt(b);
        state.ResumeTiming();
        timer.start();
        const qint64 before = sqlite3_total_changes64(db);
        Ledger::review(u"CJ"_s, receipt.headerId);
        written = sqlite3_total_changes64(db) - before;
        timer.stop();
    }
    state.counters["later_rows"] = b.laterRows;
    state.counters["rows_written"] = double(written);
    report(state, "backdated", rows, timer.mean());
}

void BM_BackdatedReceipt_bare(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Books &b = books(rows);
    sqlite3 *db = handle();
    const std::string goodsSN = hotGoods.toStdString();
    Timer timer;
    for (auto _ : state) {
        state.PauseTiming();
        const Entered receipt = enterReceipt(b);
        const std::string number = receipt.number.toStdString();
        state.ResumeTiming();
        timer.start();
        exec(db, "BEGIN IMMEDIATE");
        {
            Stmt header(db, "select ghs_sn, j_jhrq, j_yfje, j_sfje from jxc_jhd where id=?");
            header.bind(1, receipt.headerId);
            header.step();
            const std::string supplier = header.text(0), date = header.text(1);
            const double due = header.number(2), paid = header.number(3);
            header.reset();
            Stmt reviewed(db, "update jxc_jhd set j_status=1, j_checker='admin', j_chkrq=? where id=?");
            reviewed.bind(1, today()).bind(2, receipt.headerId).run();

            // The receivable/payable row and the supplier's later balances.
            Stmt party(db, "insert into jxc_ysyfk (gl_djh, k_rq, k_ghskh, k_type, k_djlx, k_djtxt, k_yfje, "
                           "k_sfje, k_yhje, k_qcje, k_ljje, k_flag, k_note, a_name, u_sn, k_fkfs) "
                           "values (?, ?, ?, 'ghs', 'CJ', '采购进货单', ?, ?, 0, 0, 0, 1, '', 'admin', '', '')");
            party.bind(1, number).bind(2, date).bind(3, supplier).bind(4, due).bind(5, paid).run();
            Stmt start(db, "select k_ljje from jxc_ysyfk where k_type='ghs' and k_ghskh=? and k_rq<? "
                           "order by k_rq desc, id desc limit 1");
            start.bind(1, supplier).bind(2, date);
            double balance = start.step() ? start.number(0) : 0;
            start.reset();
            Stmt walk(db, "select id, k_qcje, k_yfje, k_sfje from jxc_ysyfk where k_type='ghs' and k_ghskh=? "
                          "and k_rq>=? order by k_rq, id");
            Stmt setBalance(db, "update jxc_ysyfk set k_ljje=? where id=?");
            walk.bind(1, supplier).bind(2, date);
            while (walk.step()) {
                balance += walk.number(1) + walk.number(2) - walk.number(3);
                setBalance.bind(1, balance).bind(2, walk.integer(0)).run();
            }
            walk.reset();
            Stmt field(db, "update jxc_ghsxx set ghs_lwje=? where ghs_sn=?");
            field.bind(1, balance).bind(2, supplier).run();

            // The ledger row, then the goods' later rows from the row before it.
            exec(db, ("update jxc_jhsp set id2=id where gl_djh='" + number + "'").c_str());
            Stmt line(db, "select b.id, b.jh_dj, b.jh_zsl, b.jh_zje, d.g_name, d.g_jm from jxc_jhsp b "
                          "join jxc_goods d on d.g_sn=b.g_sn where b.gl_djh=?");
            line.bind(1, number);
            line.step();
            const double price = line.number(1), qty = line.number(2), amount = line.number(3);
            Stmt insert(db, "insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, "
                            "gl_dj, gl_sl, gl_zje, gl_lr, a_name, ghs_sn, ghs_name, gg_name, color_name, gl_sysl, "
                            "gl_fdmc, gl_dqkc, gl_note, gl_kc, gl_pjjj, gl_kczje, gl_checker, gl_chkrq, gl_sqsl, "
                            "gl_sqje, t_ph, id2) values ('cj', ?, ?, ?, ?, ?, '个', ?, ?, ?, 0, 'admin', ?, '', "
                            "'', '', ?, '', 0, '', 0, 0, 0, 'admin', ?, 0, 0, '', ?)");
            insert.bind(1, number).bind(2, date).bind(3, goodsSN).bind(4, line.text(4)).bind(5, line.text(5))
                .bind(6, price).bind(7, qty).bind(8, amount).bind(9, supplier).bind(10, qty).bind(11, today())
                .bind(12, line.integer(0));
            line.reset();
            insert.run();
            const qint64 rowId = sqlite3_last_insert_rowid(db);

            Stmt previous(db, "select gl_kc, gl_kczje, gl_pjjj from jxc_goodslist where g_sn=? and "
                              "(gl_kdrq, id)<(?, ?) order by gl_kdrq desc, id desc limit 1");
            previous.bind(1, goodsSN).bind(2, date).bind(3, rowId);
            Running s;
            if (previous.step())
                s = {previous.number(0), previous.number(1), previous.number(2)};
            previous.reset();
            Stmt later(db, "select id, gl_flag, gl_sl, gl_dj from jxc_goodslist where g_sn=? and "
                           "(gl_kdrq, id)>=(?, ?) order by gl_kdrq, id");
            Stmt update(db, "update jxc_goodslist set gl_sqsl=?, gl_sqje=?, gl_pjjj=?, gl_kc=?, gl_kczje=? "
                            "where id=?");
            later.bind(1, goodsSN).bind(2, date).bind(3, rowId);
            while (later.step()) {
                const Running after = move(s, later.text(1), later.number(2), later.number(3));
                update.bind(1, s.stock).bind(2, s.value).bind(3, after.average).bind(4, after.stock)
                    .bind(5, after.value).bind(6, later.integer(0)).run();
                s = after;
            }
            later.reset();
            Stmt goods(db, "update jxc_goods set g_kc=?, g_pjjj=?, g_hyj=?, g_cgpl=g_cgpl+1, g_scjj=?, "
                           "ghs_sn=? where g_sn=?");
            goods.bind(1, s.stock).bind(2, s.average).bind(3, s.stock * s.average).bind(4, price)
                .bind(5, supplier).bind(6, goodsSN).run();
            Stmt log(db, "insert into jxc_log (log_time, a_name, log_note) values (?, 'admin', ?)");
            log.bind(1, today()).bind(2, "进货单通过审核").run();
        }
        exec(db, "COMMIT");
        timer.stop();
    }
    report(state, "backdated_bare", rows, timer.mean());
}

// ---- Recomputing every stock ledger --------------------------------------------------

void BM_RecomputeAll(benchmark::State &state)
{
    const int rows = int(state.range(0));
    books(rows);
    sqlite3 *db = handle();
    Timer timer;
    qint64 written = 0;
    for (auto _ : state) {
        timer.start();
        const qint64 before = sqlite3_total_changes64(db);
        {
            Db::Tx tx;
            recomputeEverything();
            written = sqlite3_total_changes64(db) - before;
        }
        timer.stop();
    }
    // The books are consistent: only the goods records are rewritten.
    state.counters["rows_written"] = double(written);
    report(state, "recompute", rows, timer.mean());
}

// Every ledger row read in ledger order per goods, its running values
// computed and compared, and each goods record written.
void BM_RecomputeAll_bare(benchmark::State &state)
{
    const int rows = int(state.range(0));
    books(rows);
    sqlite3 *db = handle();
    Timer timer;
    int differing = 0;
    for (auto _ : state) {
        timer.start();
        exec(db, "BEGIN IMMEDIATE");
        {
            Stmt all(db, "select g_sn, gl_flag, gl_sl, gl_dj, gl_sqsl, gl_sqje, gl_kc, gl_pjjj, gl_kczje "
                         "from jxc_goodslist order by g_sn, gl_kdrq, id");
            Stmt goods(db, "update jxc_goods set g_kc=?, g_pjjj=?, g_hyj=? where g_sn=?");
            std::string current;
            Running s;
            differing = 0;
            const auto finish = [&] {
                if (!current.empty())
                    goods.bind(1, s.stock).bind(2, s.average).bind(3, s.stock * s.average).bind(4, current).run();
            };
            while (all.step()) {
                std::string g = all.text(0);
                if (g != current) {
                    finish();
                    current = std::move(g);
                    s = {};
                }
                const Running after = move(s, all.text(1), all.number(2), all.number(3));
                if (after.stock != all.number(6) || after.average != all.number(7) || after.value != all.number(8)
                    || s.stock != all.number(4) || s.value != all.number(5))
                    ++differing;
                s = after;
            }
            finish();
        }
        exec(db, "ROLLBACK");
        timer.stop();
    }
    state.counters["rows_differing"] = differing;
    report(state, "recompute_bare", rows, timer.mean());
}

void registerAll()
{
    // Grouped by size, so that each size's books are built once; the bare
    // work first, so the engine's counters can name its ratio.
    for (const int rows : {50000, 200000}) {
        benchmark::RegisterBenchmark("BM_Sale20_bare", BM_Sale20_bare)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Sale20", BM_Sale20)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_BackdatedReceipt_bare", BM_BackdatedReceipt_bare)
            ->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_BackdatedReceipt", BM_BackdatedReceipt)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_RecomputeAll_bare", BM_RecomputeAll_bare)
            ->Arg(rows)->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark("BM_RecomputeAll", BM_RecomputeAll)->Arg(rows)->Unit(benchmark::kMillisecond)->Iterations(3);
    }
}

// The requirements on the 20-line sale, and every figure beside its bare work.
void summarize()
{
    std::printf("\n%-12s %8s %12s %12s %8s %8s\n", "command", "rows", "engine ms", "bare ms", "x bare", "x 50k");
    for (const char *what : {"sale20", "backdated", "recompute"}) {
        for (const int rows : {50000, 200000}) {
            const double ms = g_ms.value(key(what, rows));
            const double bare = g_ms.value(key((std::string(what) + "_bare").c_str(), rows));
            const double small = g_ms.value(key(what, 50000));
            if (ms == 0)
                continue;
            std::printf("%-12s %8d %12.3f %12.3f %8.2f %8.2f\n", what, rows, ms, bare, bare ? ms / bare : 0,
                        small ? ms / small : 0);
        }
    }
    const double sale = g_ms.value(key("sale20", 200000));
    const double bare = g_ms.value(key("sale20_bare", 200000));
    const double small = g_ms.value(key("sale20", 50000));
    if (sale > 0 && bare > 0 && small > 0) {
        std::printf("\n20-line sale at 200,000 rows: %.2f x its bare work (at most 5: %s), "
                    "%.2f x its time at 50,000 rows (at most 1.5: %s)\n",
                    sale / bare, sale / bare <= 5 ? "holds" : "FAILS", sale / small,
                    sale / small <= 1.5 ? "holds" : "FAILS");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(firstSaleDay, QTime(10, 0, 0)));
    Db::DataModule dataModule;
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summarize();
    g_books.reset();
    return 0;
}
