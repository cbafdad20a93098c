// The ledger engine on books of a few years: 200,000 stock-ledger rows over
// 500 goods and 2,000 partners, and the same at 50,000 rows. Each engine
// command is timed beside its bare SQLite work: the same rows read and
// written, and the same checks made, through the sqlite3 API on the same
// connection, with its statements kept prepared as the engine keeps its own.
// The engine's figure says what the data layer and the generality of the
// engine cost on top of the work itself; its time at 200,000 rows beside its
// time at 50,000 says whether the cost grows with the ledger instead of with
// the rows changed.
//
// Engine and bare work run in turns, and the figures are medians of the
// turns (pairs.h); the two sizes take turns too, block by block. Every turn
// runs inside a transaction that is rolled back afterwards, with the
// document it reviews entered in it (untimed), so each turn finds the same
// books: "50,000 rows" is 50,000 rows on every turn. The command's own
// transaction is then a savepoint, for the engine and the bare work alike;
// what the final commit writes is the same for both and not timed. Before
// the timed turns, one turn of each side counts its statements and checks
// that both leave the same numbers in the books.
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

#include "books.h"
#include "pairs.h"

#include <QCoreApplication>
#include <QDate>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace BenchBooks;

constexpr int saleLineCount = 20;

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

// A 20-line sale of today, entered as the sales window saves it; the turn
// that reviews it is rolled back, so every turn reviews the day's first sale.
Entered enterSale()
{
    const QDate day = firstSaleDay;
    Clock::setFixed(QDateTime(day, QTime(10, 0, 0)));
    Db::Tx tx;
    Entered e;
    e.number = u"XS"_s + day.toString(u"yyMMdd"_s) + u"10001"_s;
    e.headerId = Db::insertRow(
        u"insert into jxc_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, ls_note, "
        "ls_status, ls_checker, ls_chkrq, ls_jsfs, a_name, ls_yhje, ls_hkje, ls_th, ls_qk) "
        "values (?, 'K0001', '', ?, 0, 0, '', '', 0, '', '', 1, 'admin', 0, 0, 0, 0)"_s,
        {e.number, today()});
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
    e.headerId = Db::insertRow(
        u"insert into jxc_jhd (gl_djh, ghs_sn, ck_sn, j_jhrq, j_yfje, j_sfje, u_sn, j_note, a_name, "
        "j_status, j_checker, j_chkrq, j_yhje, j_hkje, j_th, j_jsfs) "
        "values (?, 'S0001', '', ?, 105, 105, '', '', 'admin', 0, '', '', 0, 0, 0, 1)"_s,
        {e.number, b.receiptDate});
    // A price far from the average, so that every later row changes.
    Db::execSql(u"insert into jxc_jhsp (gl_djh, g_sn, jh_dj, jh_sl, jh_zje, jh_zsl, g_zhxs, dw_name, "
                "g_sptm, a_name, t_ph) values (?, ?, 10.5, 10, 105, 10, 1, '个', '', 'admin', '')"_s,
                {e.number, hotGoods});
    tx.commit();
    return e;
}

// ---- Turns ------------------------------------------------------------------------

// Medians by "what/rows": the engine's and its bare work's.
struct Figures
{
    double engine = 0;
    double bare = 0;
};
QMap<QString, Figures> g_figures;

QString key(const char *what, int rows)
{
    return QString::fromLatin1(what) + u'/' + QString::number(rows);
}

// A statement of the bare work, prepared once per books.
Stmt &bare(Books &b, const char *sql)
{
    std::unique_ptr<Stmt> &s = b.bare[sql];
    if (!s)
        s = std::make_unique<Stmt>(handle(), sql);
    return *s;
}

// One turn's transaction, rolled back when the turn ends.
std::optional<Db::Tx> g_turn;

// What a turn left in the books, in numbers: the engine and the bare work
// must leave the same, or the comparison is of different work.
using Fingerprint = std::function<QString()>;

QString documentFingerprint(const QString &number)
{
    return Db::getSqlValue(
               u"select group_concat(g_sn||':'||round(gl_sl,6)||':'||round(gl_dj,6)||':'||"
               "round(gl_sqsl,6)||':'||round(gl_sqje,6)||':'||round(gl_kc,6)||':'||round(gl_pjjj,6)"
               "||':'||round(gl_kczje,6), ';') from (select * from jxc_goodslist where gl_djh=? "
               "order by id)"_s,
               {number})
        + u" | "_s
        + Db::getSqlValue(u"select group_concat(g_sn||':'||round(g_kc,6)||':'||round(g_pjjj,6)||':'||"
                          "round(g_hyj,4)||':'||g_cgpl||':'||g_xspl, ';') from (select * from jxc_goods "
                          "where g_sn in (select g_sn from jxc_goodslist where gl_djh=?) order by g_sn)"_s,
                          {number})
        + u" | "_s
        + Db::getSqlValue(u"select round(k_ljje,6)||':'||round(k_yfje,6)||':'||round(k_sfje,6) from "
                          "jxc_ysyfk where gl_djh=?"_s,
                          {number});
}

QString goodsFingerprint()
{
    return Db::getSqlValue(u"select group_concat(g_sn||':'||round(g_kc,6)||':'||round(g_pjjj,6)||':'||"
                           "round(g_hyj,4), ';') from (select * from jxc_goods order by g_sn)"_s);
}

int countStatement(unsigned, void *context, void *, void *)
{
    ++*static_cast<int *>(context);
    return 0;
}

// One untimed turn of a side: the statements it runs, and what it leaves in
// the books by `fingerprint`. It also prepares what the side keeps prepared.
int countedTurn(const Bench::Side &side, const Fingerprint &fingerprint, QString &left)
{
    int statements = 0;
    side.before();
    sqlite3_trace_v2(handle(), SQLITE_TRACE_STMT, countStatement, &statements);
    try {
        side.work();
    } catch (...) {
        sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
    if (fingerprint)
        left = fingerprint();
    side.after();
    return statements;
}

// The sizes of the books, compared with each other.
constexpr int sizes[] = {50000, 200000};

// What a benchmark does on a size's books: enter its document (untimed),
// run the engine, run the bare work, and tell what they left.
struct Command
{
    std::function<void(Books &)> enter;
    std::function<void(Books &)> engine;
    std::function<void(Books &)> bare;
    std::function<QString(Books &)> fingerprint;
};

// Runs a command on both sizes' books in blocks, the sizes taking turns
// block by block (the iterations of the benchmark), so that the comparison
// of the sizes is interleaved too; the first pair of each block warms the
// books just opened and is not counted. Within a block the engine and the
// bare work take turns (pairs.h), each turn in a transaction of its own
// that the command's document is entered in and the end rolls back. An
// untimed turn of each side on each size first counts its statements and
// checks that both leave the same books.
void runBlocks(benchmark::State &state, const char *what, const Command &command, int pairsPerBlock)
{
    struct Run
    {
        Bench::Samples engine, bare;
        bool checked = false;
    };
    std::map<int, Run> runs;
    for (const int rows : sizes)
        books(rows);

    long block = 0;
    for (auto _ : state) {
        const int rows = sizes[block++ % 2];
        Books &b = books(rows);
        Run &run = runs[rows];
        const auto begin = [&] {
            g_turn.emplace();
            if (command.enter)
                command.enter(b);
        };
        const auto end = [] { g_turn.reset(); };
        const Bench::Side engineSide{begin, [&] { command.engine(b); }, end};
        const Bench::Side bareSide{begin, [&] { command.bare(b); }, end};

        if (!run.checked) {
            run.checked = true;
            QString engineLeft, bareLeft;
            const Fingerprint left = [&] {
                return command.fingerprint ? command.fingerprint(b) : QString();
            };
            const std::string suffix = "_statements_" + std::to_string(rows / 1000) + "k";
            state.counters["engine" + suffix] = countedTurn(engineSide, left, engineLeft);
            state.counters["bare" + suffix] = countedTurn(bareSide, left, bareLeft);
            if (engineLeft != bareLeft) {
                std::fprintf(stderr, "%s at %d rows: the engine left\n  %s\nthe bare work\n  %s\n",
                             what, rows, qPrintable(engineLeft), qPrintable(bareLeft));
                state.SkipWithError("the engine and the bare work leave different books");
                return;
            }
        } else {
            Bench::Samples warm;
            Bench::runPair(0, engineSide, warm, bareSide, warm);
        }
        double engineMs = 0;
        for (int i = 0; i < pairsPerBlock; ++i)
            engineMs += Bench::runPair(i, engineSide, run.engine, bareSide, run.bare);
        state.SetIterationTime(engineMs / pairsPerBlock / 1000);
    }

    for (const int rows : sizes) {
        const Run &run = runs[rows];
        Figures &f = g_figures[key(what, rows)];
        f.engine = run.engine.median();
        f.bare = run.bare.median();
        const std::string suffix = "_" + std::to_string(rows / 1000) + "k";
        state.counters["engine_ms" + suffix] = f.engine;
        state.counters["bare_ms" + suffix] = f.bare;
        state.counters["x_bare" + suffix] = f.bare > 0 ? f.engine / f.bare : 0;
    }
}

// The checks a review makes before it writes, as bare SQL: no other header
// under the number, no stock taking standing in the way, and (for the kinds
// that take goods out) the shortage question the window has asked.
std::string bareChecks(Books &b, const char *header, const char *lines, qint64 headerId,
                       const char *dateColumn, bool shortage)
{
    const std::string h = header, l = lines;
    Stmt &number = bare(b, ("select gl_djh from " + h + " where id=?").c_str());
    number.bind(1, headerId);
    number.step();
    const std::string documentNumber = number.text(0);
    number.reset();
    Stmt &carriers = bare(b, ("select count(*) from " + h + " where gl_djh=?").c_str());
    carriers.bind(1, documentNumber);
    carriers.step();
    if (carriers.integer(0) != 1)
        throw std::runtime_error("the bare review expects one header per number");
    carriers.reset();

    Stmt &date = bare(b, ("select " + std::string(dateColumn) + " from " + h + " where id=?").c_str());
    date.bind(1, headerId);
    date.step();
    const std::string day = date.text(0);
    date.reset();
    for (const std::string condition : {"a.pd_status=0 and a.pd_rq<=?", "a.pd_status=1 and a.pd_rq>?"}) {
        Stmt &stocktake = bare(
            b, ("select exists(select 1 from jxc_kcpd a join jxc_kcpdsp b on a.gl_djh=b.gl_djh where "
                + condition + " and a.gl_djh<>? and b.g_sn in (select g_sn from " + l
                + " where gl_djh=?) limit 1)")
                   .c_str());
        stocktake.bind(1, day).bind(2, documentNumber).bind(3, documentNumber);
        stocktake.step();
        if (stocktake.integer(0) != 0)
            throw std::runtime_error("a stock taking stands in the way");
        stocktake.reset();
    }
    if (shortage) {
        Stmt &shortOf = bare(b, ("select a.g_sn from (select g_sn, sum(ls_zsl) as sl from " + l
                                 + " where gl_djh=? group by g_sn) a join jxc_goods b on "
                                   "a.g_sn=b.g_sn where round(coalesce(a.sl,0),2) > "
                                   "round(coalesce(b.g_kc,0),2) order by a.g_sn limit 1")
                                    .c_str());
        shortOf.bind(1, documentNumber);
        shortOf.step(); // the window asked, and the user said Yes
        shortOf.reset();
    }
    return documentNumber;
}

// The partner's receivable/payable row and running balance: the balance
// before the document, the new row, the later rows walked, the partner's
// record.
void bareParty(Books &b, const char *kind, const char *code, const std::string &number,
               const std::string &partner, const std::string &date, double due, double paid)
{
    const std::string k = kind;
    Stmt &before = bare(b, ("select k_ljje from jxc_ysyfk where k_type='" + k
                            + "' and k_ghskh=? and k_rq<=? order by k_rq desc, id desc limit 1")
                               .c_str());
    before.bind(1, partner).bind(2, date);
    double balance = (before.step() ? before.number(0) : 0) + due - paid;
    before.reset();
    Stmt &party = bare(b, "insert into jxc_ysyfk (gl_djh, k_rq, k_ghskh, k_type, k_djlx, k_djtxt, "
                          "k_yfje, k_sfje, k_yhje, k_qcje, k_ljje, k_flag, k_note, a_name, u_sn, k_fkfs) "
                          "values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 1, '', 'admin', '', '')");
    party.bind(1, number).bind(2, date).bind(3, partner).bind(4, kind).bind(5, code)
        .bind(6, k == "kh" ? "商品销售单" : "采购进货单").bind(7, due).bind(8, paid).bind(9, balance).run();
    Stmt &later = bare(b, ("select id, k_qcje, k_yfje, k_sfje from jxc_ysyfk where k_type='" + k
                           + "' and k_ghskh=? and k_rq>? order by k_rq, id")
                              .c_str());
    Stmt &setBalance = bare(b, "update jxc_ysyfk set k_ljje=? where id=?");
    later.bind(1, partner).bind(2, date);
    while (later.step()) {
        balance += later.number(1) + later.number(2) - later.number(3);
        setBalance.bind(1, balance).bind(2, later.integer(0)).run();
    }
    later.reset();
    Stmt &field = bare(b, k == "kh" ? "update jxc_khxx set kh_lwje=? where kh_sn=?"
                                    : "update jxc_ghsxx set ghs_lwje=? where ghs_sn=?");
    field.bind(1, balance).bind(2, partner).run();
}

// The later rows of a goods after a new row at `date` (the last of its day),
// walked from its state: each row's running values written.
Running bareWalkLater(Books &b, const std::string &goods, const std::string &date, Running s)
{
    Stmt &later = bare(b, "select id, gl_flag, gl_sl, gl_dj from jxc_goodslist where g_sn=? and "
                          "gl_kdrq>? order by gl_kdrq, id");
    Stmt &update = bare(b, "update jxc_goodslist set gl_sqsl=?, gl_sqje=?, gl_pjjj=?, gl_kc=?, "
                           "gl_kczje=? where id=?");
    later.bind(1, goods).bind(2, date);
    while (later.step()) {
        const Running after = move(s, later.text(1), later.number(2), later.number(3));
        update.bind(1, s.stock).bind(2, s.value).bind(3, after.average).bind(4, after.stock)
            .bind(5, after.value).bind(6, later.integer(0)).run();
        s = after;
    }
    later.reset();
    return s;
}

// The state a new row of the goods dated `date` follows.
Running bareRowBefore(Books &b, const std::string &goods, const std::string &date)
{
    Stmt &previous = bare(b, "select gl_kc, gl_kczje, gl_pjjj from jxc_goodslist where g_sn=? and "
                             "(gl_kdrq, id)<(?, ?) order by gl_kdrq desc, id desc limit 1");
    previous.bind(1, goods).bind(2, date).bind(3, std::numeric_limits<qint64>::max());
    Running s;
    if (previous.step())
        s = {previous.number(0), previous.number(1), previous.number(2)};
    previous.reset();
    return s;
}

// ---- The 20-line sale reviewed today --------------------------------------------------

// The window asked the shortage question, if any, and the user said Yes.
const Ledger::ReviewInput reviewAnswered{{}, {{Ledger::Question::Kind::Shortage}}};

// The same review by hand: the checks, the header, the receivable row and
// balance, then per line the ledger row with its running values from the
// row before, the later rows of its goods, the goods and the customer's
// quote; the log.
void bareSale(Books &b, qint64 headerId)
{
    sqlite3 *db = handle();
    bare(b, "SAVEPOINT bare").run();
    const std::string number = bareChecks(b, "jxc_lsxsd", "jxc_lsxssp", headerId, "ls_xsrq", true);

    Stmt &header = bare(b, "select a.kh_sn, a.ls_xsrq, a.ls_yfje, a.ls_sfje, a.ls_status, "
                           "coalesce(k.kh_name,''), coalesce(k.kh_address,'') from jxc_lsxsd a "
                           "left join jxc_khxx k on k.kh_sn=a.kh_sn where a.id=?");
    header.bind(1, headerId);
    header.step();
    const std::string customer = header.text(0), date = header.text(1), name = header.text(5),
                      address = header.text(6);
    const double due = header.number(2), paid = header.number(3);
    if (header.integer(4) != 0)
        throw std::runtime_error("the sale is reviewed already");
    header.reset();
    bare(b, "update jxc_lsxsd set ls_status=1, ls_checker='admin', ls_chkrq=? where id=?")
        .bind(1, today()).bind(2, headerId).run();
    bare(b, "delete from jxc_lsxsd where ls_status=0 and gl_djh=?").bind(1, number).run();

    bareParty(b, "kh", "XS", number, customer, date, due, paid);

    bare(b, "update jxc_lsxssp set id2=id where gl_djh=?").bind(1, number).run();
    Stmt &lines = bare(b, "select b.id, b.g_sn, b.ls_dj, b.ls_zsl, b.ls_zje, b.ls_zcb, b.ls_cbj, "
                          "d.g_name, d.g_jm, d.g_sn is null, exists(select 1 from jxc_goodslist l "
                          "where l.g_sn=b.g_sn and l.gl_kdrq>?) from jxc_lsxssp b left join "
                          "jxc_goods d on d.g_sn=b.g_sn where b.gl_djh=? order by b.id");
    Stmt &insert = bare(b, "insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, "
                           "dw_name, gl_dj, gl_sl, gl_zje, gl_lr, a_name, ghs_sn, ghs_name, gg_name, "
                           "color_name, gl_sysl, gl_fdmc, gl_dqkc, gl_note, gl_kc, gl_pjjj, gl_kczje, "
                           "gl_checker, gl_chkrq, gl_sqsl, gl_sqje, t_ph, id2, ck_name, gl_cbj, gl_zcb) "
                           "values ('xs', ?, ?, ?, ?, ?, '个', ?, ?, ?, ?, 'admin', ?, ?, '', '', ?, "
                           "'', 0, '', ?, ?, ?, 'admin', ?, ?, ?, '', ?, ?, ?, ?)");
    Stmt &goods = bare(b, "update jxc_goods set g_kc=?, g_pjjj=?, g_hyj=?, g_xspl=g_xspl+1 where g_sn=?");
    Stmt &quote = bare(b, "update jxc_khbj set kb_dj=?, kb_date=?, kb_note='最近交易价' where kh_sn=? "
                          "and g_sn=?");
    Stmt &newQuote = bare(b, "insert into jxc_khbj (g_sn, kh_sn, kb_dj, kb_note, kb_date, a_name) "
                             "values (?, ?, ?, '最近交易价', ?, 'admin')");
    lines.bind(1, date).bind(2, number);
    while (lines.step()) {
        const std::string g = lines.text(1);
        if (lines.integer(9) != 0)
            throw std::runtime_error("a line's goods is missing");
        const double price = lines.number(2), qty = lines.number(3), amount = lines.number(4);
        const double cost = lines.number(5);
        const Running s = bareRowBefore(b, g, date);
        Running after = move(s, "xs", qty, price);
        insert.bind(1, number).bind(2, date).bind(3, g).bind(4, lines.text(7)).bind(5, lines.text(8))
            .bind(6, price).bind(7, qty).bind(8, amount).bind(9, amount - cost).bind(10, customer)
            .bind(11, name).bind(12, qty).bind(13, after.stock).bind(14, after.average)
            .bind(15, after.value).bind(16, today()).bind(17, s.stock).bind(18, s.value)
            .bind(19, lines.integer(0)).bind(20, address).bind(21, lines.number(6)).bind(22, cost);
        insert.run();
        if (lines.integer(10) != 0)
            after = bareWalkLater(b, g, date, after);
        goods.bind(1, after.stock).bind(2, after.average).bind(3, after.stock * after.average).bind(4, g).run();
        quote.bind(1, price).bind(2, today()).bind(3, customer).bind(4, g).run();
        if (sqlite3_changes(db) == 0)
            newQuote.bind(1, g).bind(2, customer).bind(3, price).bind(4, today()).run();
    }
    lines.reset();
    bare(b, "insert into jxc_log (log_time, a_name, log_note) values (?, 'admin', ?)")
        .bind(1, today()).bind(2, "审核销售单").run();
    bare(b, "RELEASE bare").run();
}

void BM_Sale20(benchmark::State &state)
{
    Entered sale;
    runBlocks(state, "sale20",
              {[&](Books &) { sale = enterSale(); },
               [&](Books &) {
                   if (!Ledger::review(u"XS"_s, sale.headerId, reviewAnswered).done())
                       throw std::runtime_error("the sale was not posted");
               },
               [&](Books &b) { bareSale(b, sale.headerId); },
               [&](Books &) { return documentFingerprint(sale.number); }},
              20);
}

// ---- A back-dated receipt with 2,000 later rows of its goods ---------------------------

void bareReceipt(Books &b, qint64 headerId)
{
    const std::string goodsSN = hotGoods.toStdString();
    bare(b, "SAVEPOINT bare").run();
    const std::string number = bareChecks(b, "jxc_jhd", "jxc_jhsp", headerId, "j_jhrq", false);

    Stmt &header = bare(b, "select a.ghs_sn, a.j_jhrq, a.j_yfje, a.j_sfje, a.j_status, "
                           "coalesce(g.ghs_name,'') from jxc_jhd a left join jxc_ghsxx g on "
                           "g.ghs_sn=a.ghs_sn where a.id=?");
    header.bind(1, headerId);
    header.step();
    const std::string supplier = header.text(0), date = header.text(1), name = header.text(5);
    const double due = header.number(2), paid = header.number(3);
    if (header.integer(4) != 0)
        throw std::runtime_error("the receipt is reviewed already");
    header.reset();
    bare(b, "update jxc_jhd set j_status=1, j_checker='admin', j_chkrq=? where id=?")
        .bind(1, today()).bind(2, headerId).run();
    bare(b, "delete from jxc_jhd where j_status=0 and gl_djh=?").bind(1, number).run();

    bareParty(b, "ghs", "CJ", number, supplier, date, due, paid);

    // The ledger row, then the goods' later rows from it.
    bare(b, "update jxc_jhsp set id2=id where gl_djh=?").bind(1, number).run();
    Stmt &line = bare(b, "select b.id, b.jh_dj, b.jh_zsl, b.jh_zje, d.g_name, d.g_jm, d.g_sn is null, "
                         "exists(select 1 from jxc_goodslist l where l.g_sn=b.g_sn and l.gl_kdrq>?) "
                         "from jxc_jhsp b left join jxc_goods d on d.g_sn=b.g_sn where b.gl_djh=? "
                         "order by b.id");
    line.bind(1, date).bind(2, number);
    line.step();
    if (line.integer(6) != 0)
        throw std::runtime_error("the line's goods is missing");
    const double price = line.number(1), qty = line.number(2), amount = line.number(3);
    const Running s = bareRowBefore(b, goodsSN, date);
    Running after = move(s, "cj", qty, price);
    Stmt &insert = bare(b, "insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, "
                           "dw_name, gl_dj, gl_sl, gl_zje, gl_lr, a_name, ghs_sn, ghs_name, gg_name, "
                           "color_name, gl_sysl, gl_fdmc, gl_dqkc, gl_note, gl_kc, gl_pjjj, gl_kczje, "
                           "gl_checker, gl_chkrq, gl_sqsl, gl_sqje, t_ph, id2) values ('cj', ?, ?, ?, "
                           "?, ?, '个', ?, ?, ?, 0, 'admin', ?, ?, '', '', ?, '', 0, '', ?, ?, ?, "
                           "'admin', ?, ?, ?, '', ?)");
    insert.bind(1, number).bind(2, date).bind(3, goodsSN).bind(4, line.text(4)).bind(5, line.text(5))
        .bind(6, price).bind(7, qty).bind(8, amount).bind(9, supplier).bind(10, name).bind(11, qty)
        .bind(12, after.stock).bind(13, after.average).bind(14, after.value).bind(15, today())
        .bind(16, s.stock).bind(17, s.value).bind(18, line.integer(0));
    const bool later = line.integer(7) != 0;
    line.reset();
    insert.run();
    if (later)
        after = bareWalkLater(b, goodsSN, date, after);
    bare(b, "update jxc_goods set g_kc=?, g_pjjj=?, g_hyj=?, g_cgpl=g_cgpl+1, g_scjj=?, ghs_sn=? "
            "where g_sn=?")
        .bind(1, after.stock).bind(2, after.average).bind(3, after.stock * after.average)
        .bind(4, price).bind(5, supplier).bind(6, goodsSN).run();
    bare(b, "insert into jxc_log (log_time, a_name, log_note) values (?, 'admin', ?)")
        .bind(1, today()).bind(2, "进货单通过审核").run();
    bare(b, "RELEASE bare").run();
}

void BM_BackdatedReceipt(benchmark::State &state)
{
    Entered receipt;
    qint64 written = 0;
    runBlocks(state, "backdated",
              {[&](Books &b) { receipt = enterReceipt(b); },
               [&](Books &) {
                   const qint64 before = sqlite3_total_changes64(handle());
                   if (!Ledger::review(u"CJ"_s, receipt.headerId).done())
                       throw std::runtime_error("the receipt was not posted");
                   written = sqlite3_total_changes64(handle()) - before;
               },
               [&](Books &b) { bareReceipt(b, receipt.headerId); },
               [&](Books &) {
                   return documentFingerprint(receipt.number)
                       + Db::getSqlValue(
                           u"select ' | '||round(sum(gl_kc),6)||':'||round(sum(gl_kczje),6)||':'||"
                           "round(sum(gl_pjjj),6)||':'||round(sum(gl_sqsl),6)||':'||"
                           "round(sum(gl_sqje),6) from jxc_goodslist where g_sn=?"_s,
                           {hotGoods});
               }},
              6);
    for (const int rows : sizes)
        state.counters["later_rows_" + std::to_string(rows / 1000) + "k"] = books(rows).laterRows;
    state.counters["rows_written"] = double(written);
}

// ---- Recomputing every stock ledger --------------------------------------------------

// Every ledger row read in ledger order per goods, its running values
// computed and compared, and each goods record written.
void bareRecompute(Books &b)
{
    Stmt &all = bare(b, "select g_sn, gl_flag, gl_sl, gl_dj, gl_sqsl, gl_sqje, gl_kc, gl_pjjj, gl_kczje "
                        "from jxc_goodslist order by g_sn, gl_kdrq, id");
    Stmt &goods = bare(b, "update jxc_goods set g_kc=?, g_pjjj=?, g_hyj=? where g_sn=?");
    std::string current;
    Running s;
    int differing = 0;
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
    all.reset();
    finish();
    if (differing != 0)
        throw std::runtime_error("the bare recomputation differs from the books");
}

void BM_RecomputeAll(benchmark::State &state)
{
    qint64 written = 0;
    runBlocks(state, "recompute",
              {nullptr,
               [&](Books &) {
                   const qint64 before = sqlite3_total_changes64(handle());
                   recomputeEverything();
                   written = sqlite3_total_changes64(handle()) - before;
               },
               [&](Books &b) { bareRecompute(b); }, [&](Books &) { return goodsFingerprint(); }},
              2);
    // The books are consistent: only the goods records are rewritten.
    state.counters["rows_written"] = double(written);
}

void registerAll()
{
    // Iterations are blocks, the sizes taking turns: an even count.
    benchmark::RegisterBenchmark("BM_Sale20", BM_Sale20)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);
    benchmark::RegisterBenchmark("BM_BackdatedReceipt", BM_BackdatedReceipt)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
    benchmark::RegisterBenchmark("BM_RecomputeAll", BM_RecomputeAll)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
}

// Every figure beside its bare work, and the verdicts on the goals.
void summarize()
{
    std::printf("\nmedians of interleaved turns, %u cores\n", std::thread::hardware_concurrency());
    std::printf("%-12s %8s %12s %12s %8s %12s %12s\n", "command", "rows", "engine ms", "bare ms",
                "x bare", "engine x 50k", "bare x 50k");
    for (const char *what : {"sale20", "backdated", "recompute"}) {
        for (const int rows : sizes) {
            const Figures f = g_figures.value(key(what, rows));
            const Figures small = g_figures.value(key(what, sizes[0]));
            if (f.engine == 0)
                continue;
            std::printf("%-12s %8d %12.3f %12.3f %8.2f %12.2f %12.2f\n", what, rows, f.engine, f.bare,
                        f.bare ? f.engine / f.bare : 0, small.engine ? f.engine / small.engine : 0,
                        small.bare ? f.bare / small.bare : 0);
        }
    }
    std::printf("\n");
    const auto verdict = [](const char *what, double ratio, double goal) {
        if (ratio > 0)
            std::printf("%-58s %6.2f (at most %.1f: %s)\n", what, ratio, goal,
                        ratio <= goal ? "holds" : "FAILS");
    };
    const auto xBare = [](const char *what) {
        const Figures f = g_figures.value(key(what, 200000));
        return f.bare > 0 ? f.engine / f.bare : 0;
    };
    const auto xSmall = [](const char *what) {
        const double small = g_figures.value(key(what, 50000)).engine;
        return small > 0 ? g_figures.value(key(what, 200000)).engine / small : 0;
    };
    verdict("20-line sale at 200,000 rows, x its bare work", xBare("sale20"), 3);
    const double sale = xBare("sale20");
    if (sale > 0)
        std::printf("%-58s %6.2f (aim at most 2.0: %s)\n", "", sale, sale <= 2 ? "reached" : "not reached");
    verdict("back-dated receipt at 200,000 rows, x its bare work", xBare("backdated"), 3);
    verdict("recomputing every ledger at 200,000 rows, x its bare work", xBare("recompute"), 3);
    verdict("20-line sale, time at 200,000 rows x time at 50,000", xSmall("sale20"), 1.2);
    verdict("back-dated receipt, time at 200,000 rows x time at 50,000", xSmall("backdated"), 1.2);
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
    closeAll();
    return 0;
}
