// The receivable ledger on books of a few years (books.h, 200,000
// stock-ledger rows, 1,000 customers with about 12,000 receivable rows).
//  - 明细表 and 汇总表 of 应收款管理 over this month and over all time, timed
//    as the window runs them: the statement through core and its rows handed
//    to the grid (the detail also fills the lines panel of its first row),
//    beside the bare fetch of the same statement's rows and columns through
//    the sqlite3 API.
//  - The recompute of every customer's balances from 2000-01-01, as the
//    recompute dialog runs it, beside the same reads and writes by hand in
//    one transaction: once on consistent books (every balance read and
//    compared, the customers' balance fields written) and once with every
//    running balance wrong (every row rewritten).
// Engine and bare work run in turns and the figures are medians (pairs.h).
#include "clock.h"
#include "datagrid.h"
#include "datepreset.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "ledger/balances.h"
#include "reports/partyledger.h"
#include "services/session.h"
#include "tf_yskgl.h"

#include "books.h"
#include "windowbench.h"
#include "pairs.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace BenchBooks;

constexpr int bookRows = 200000;

struct Figures
{
    double engine = 0;
    double bare = 0;
    int rows = 0;
};
QMap<QString, Figures> g_figures;

// Builds the detail (view 0) or summary (any other view) window over the date preset, then times
// its query against a bare fetch of the same statement and keeps the medians under name.
void runView(benchmark::State &state, const char *name, int view, DatePresets::Preset preset)
{
    books(bookRows);
    auto window = std::make_unique<TF_Yskgl>();
    // The window is activated through its FormDialog base before the view and the two date edits
    // are set.
    static_cast<FormDialog &>(*window).formActivate();
    window->setCurrentView(view);
    const DatePresets::Range range = DatePresets::range(preset);
    window->findChild<DateEdit *>(u"tdate11"_s)->setValue(range.from);
    window->findChild<DateEdit *>(u"tdate12"_s)->setValue(range.to);
    // A first run happens before currentQuery is read back, and the statement below is built from
    // that query with the same view choice as the window's.
    window->runQuery();
    const Reports::PartyLedgerQuery query = window->currentQuery();
    Db::Params params;
    const QString sql = view == 0 ? Reports::partyLedgerDetailSql(query, params)
                                  : Reports::partyLedgerSummarySql(query, params);

    // Both sides have empty before and after steps, so a turn is only the query and the fetch;
    // DoNotOptimize keeps the fetched row count in use.
    Bench::Samples engineMs, bareMs;
    Bench::Side engine{{}, [&] { window->runQuery(); }, {}};
    Bench::Side bare{{}, [&] { benchmark::DoNotOptimize(bareFetch(sql, params)); }, {}};
    long i = 0;
    // The turn counter i goes to runPair with each call; its result is in milliseconds and is
    // divided by 1000 because SetIterationTime takes seconds, so 12.5 ms becomes 0.0125.
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engine, engineMs, bare, bareMs) / 1000.0);
    // Figures are stored under name only after all turns, so a benchmark that never reaches here
    // leaves engine at 0 and summarize skips it.
    Figures &f = g_figures[QString::fromLatin1(name)];
    f.engine = engineMs.median();
    f.bare = bareMs.median();
    // Rows are read from the grid of the view that was timed, as left by the last engine turn.
    f.rows = window->grid(view)->rowCount();
    // A mismatch marks the run skipped, but its figures are already stored and still printed.
    if (f.rows != bareFetch(sql, params))
        state.SkipWithError("the window and the bare fetch show different rows");
    state.counters["rows"] = f.rows;
    // The ratio is 0 when the bare median is 0; an engine median of 6.0 ms against 2.0 ms gives
    // 3.0.
    state.counters["x_bare"] = f.bare > 0 ? f.engine / f.bare : 0;
}

void BM_DetailThisMonth(benchmark::State &state)
{
    runView(state, "detail, this month", 0, DatePresets::Preset::ThisMonth);
}
void BM_DetailAllTime(benchmark::State &state)
{
    runView(state, "detail, all time", 0, DatePresets::Preset::AllTime);
}
void BM_SummaryThisMonth(benchmark::State &state)
{
    runView(state, "summary, this month", 1, DatePresets::Preset::ThisMonth);
}
void BM_SummaryAllTime(benchmark::State &state)
{
    runView(state, "summary, all time", 1, DatePresets::Preset::AllTime);
}

// ---- The recompute of every customer ---------------------------------------------

const char *const recomputeFrom = "2000-01-01";

// A statement of the bare work, prepared once.
Stmt &bare(Books &b, const char *sql)
{
    // The entry in b.bare is empty the first time a statement is asked for and is filled in place,
    // so later turns reuse the prepared statement.
    std::unique_ptr<Stmt> &s = b.bare[sql];
    if (!s)
        s = std::make_unique<Stmt>(handle(), sql);
    return *s;
}

// Every customer in id order: the balance before the date, its rows from
// the date walked and rewritten where they differ, its balance field.
void bareRecompute(Books &b)
{
    // All codes are gathered first and the statement reset, so it can run again on the next turn.
    Stmt &codes = bare(b, "select kh_sn from jxc_khxx order by id");
    std::vector<std::string> customers;
    while (codes.step())
        customers.push_back(codes.text(0));
    codes.reset();
    // The latest running balance before the date, with ties on the date broken by the higher id.
    Stmt &earlier = bare(b, "select k_ljje from jxc_ysyfk where k_type='kh' and k_ghskh=? and "
                            "k_rq<? order by k_rq desc, id desc limit 1");
    Stmt &rows = bare(b, "select id, k_qcje, k_yfje, k_sfje, k_ljje from jxc_ysyfk where "
                         "k_type='kh' and k_ghskh=? and k_rq>=? order by k_rq, id");
    Stmt &update = bare(b, "update jxc_ysyfk set k_ljje=? where id=?");
    Stmt &field = bare(b, "update jxc_khxx set kh_lwje=? where kh_sn=?");
    // The savepoint nests inside the turn's transaction, so the writes below are undone with it
    // when the turn ends.
    bare(b, "SAVEPOINT bare").run();
    for (const std::string &code : customers) {
        earlier.bind(1, code).bind(2, recomputeFrom);
        // A customer with no row before the date starts from 0.
        double balance = earlier.step() ? earlier.number(0) : 0;
        earlier.reset();
        rows.bind(1, code).bind(2, recomputeFrom);
        while (rows.step()) {
            // Each row adds its opening amount and debit and takes off its credit: 100 + 0 + 50 −
            // 30 gives 120, rounded to 6 places.
            balance = Db::round(balance + rows.number(1) + rows.number(2) - rows.number(3), 6);
            // Only a null or differing stored balance is rewritten, so on consistent books no row
            // is updated and only the customer fields are written.
            if (!rows.isNull(4) && Db::round(rows.number(4), 6) == balance)
                continue;
            update.bind(1, balance).bind(2, rows.integer(0)).run();
        }
        rows.reset();
        // Every customer's field is written, with the last row's balance, or the earlier balance
        // when it has no rows from the date.
        field.bind(1, balance).bind(2, code).run();
    }
    bare(b, "RELEASE bare").run();
}

// Count, rounded sum and id-weighted sum together, so equal totals with amounts on different rows
// still differ; the customers' balance fields are added after the bar.
QString balancesFingerprint()
{
    return Db::getSqlValue(u"select count(*)||':'||round(sum(k_ljje),4)||':'||round(sum(k_ljje*id),2) "
                           "from jxc_ysyfk where k_type='kh'"_s)
        + u" | "_s
        + Db::getSqlValue(u"select round(sum(kh_lwje),4)||':'||round(sum(kh_lwje*id),2) from jxc_khxx"_s);
}

// One turn's transaction, rolled back when the turn ends.
std::optional<Db::Tx> g_turn;

void runRecompute(benchmark::State &state, const char *name, bool wrongBalances)
{
    Books &b = books(bookRows);
    // Opening the turn's transaction comes first; with wrongBalances every customer running
    // balance is set to 0, so each row whose recomputed balance isn't 0 must be rewritten.
    const auto begin = [&] {
        g_turn.emplace();
        if (wrongBalances)
            Db::execSql(u"update jxc_ysyfk set k_ljje=0 where k_type='kh'"_s);
    };
    const auto end = [] { g_turn.reset(); };
    qint64 written = 0;
    const Bench::Side engine{begin,
                             [&] {
                                 // The change count is taken inside the timed work, after begin,
                                 // so the zeroing in begin is not counted among the rows written.
                                 const qint64 before = sqlite3_total_changes64(handle());
                                 Ledger::recalcPartyBalancesFrom(u"kh"_s, Ledger::partyCodes(u"kh"_s),
                                                                 QString::fromLatin1(recomputeFrom));
                                 written = sqlite3_total_changes64(handle()) - before;
                             },
                             end};
    const Bench::Side bareSide{begin, [&] { bareRecompute(b); }, end};
    // One untimed pass of each side compares their results; the fingerprint is taken before
    // after() ends the turn and undoes the writes.
    QString left[2];
    for (int side = 0; side < 2; ++side) {
        const Bench::Side &s = side == 0 ? engine : bareSide;
        s.before();
        s.work();
        left[side] = balancesFingerprint();
        s.after();
    }
    // On a mismatch both fingerprints go to stderr and no timing is done, so no figures are stored
    // for name.
    if (left[0] != left[1]) {
        std::fprintf(stderr, "%s: the engine left %s, the bare work %s\n", name, qPrintable(left[0]),
                     qPrintable(left[1]));
        state.SkipWithError("the engine and the bare work leave different balances");
        return;
    }
    Bench::Samples engineMs, bareMs;
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engine, engineMs, bareSide, bareMs) / 1000.0);
    Figures &f = g_figures[QString::fromLatin1(name)];
    f.engine = engineMs.median();
    f.bare = bareMs.median();
    // The rows written are those of the last engine turn.
    f.rows = int(written);
    state.counters["rows_written"] = double(written);
    state.counters["x_bare"] = f.bare > 0 ? f.engine / f.bare : 0;
}

void BM_RecomputeConsistent(benchmark::State &state)
{
    runRecompute(state, "recompute, consistent", false);
}
void BM_RecomputeEveryRowWrong(benchmark::State &state)
{
    runRecompute(state, "recompute, all wrong", true);
}

// Names must match those passed to runView and runRecompute to be found in g_figures.
const char *const allFigures[] = {"detail, this month",    "detail, all time",
                                  "summary, this month",   "summary, all time",
                                  "recompute, consistent", "recompute, all wrong"};

void summarize()
{
    std::printf("\n应收款管理 on %d-row books (%d customers), medians of interleaved turns, %u cores\n",
                bookRows, customerCount, std::thread::hardware_concurrency());
    std::printf("%-24s %10s %12s %12s %8s\n", "work", "rows", "engine ms", "bare ms", "x bare");
    for (const char *what : allFigures) {
        const Figures f = g_figures.value(QString::fromLatin1(what));
        if (f.engine == 0)
            continue;
        std::printf("%-24s %10d %12.3f %12.3f %8.2f\n", what, f.rows, f.engine, f.bare,
                    f.bare > 0 ? f.engine / f.bare : 0);
    }
    std::printf("(rows: shown by the window; for the recompute, rows written)\n\n");
    // A figure with no bare median, because it never ran, gets no verdict line.
    const auto verdict = [](const char *text, const char *what, double goal) {
        const Figures f = g_figures.value(QString::fromLatin1(what));
        if (f.bare <= 0)
            return;
        const double ratio = f.engine / f.bare;
        std::printf("%-58s %6.2f (at most %.1f: %s)\n", text, ratio, goal,
                    ratio <= goal ? "holds" : "FAILS");
    };
    // The goal is 3 for the summaries and the recomputes, 5 for the details.
    verdict("summary this month, window x bare statement", "summary, this month", 3);
    verdict("summary all time, window x bare statement", "summary, all time", 3);
    verdict("detail this month, window x bare fetch", "detail, this month", 5);
    verdict("detail all time, window x bare fetch", "detail, all time", 5);
    verdict("recompute of every customer, consistent, x bare", "recompute, consistent", 3);
    verdict("recompute of every customer, every row wrong, x bare", "recompute, all wrong", 3);
}

} // namespace

int main(int argc, char **argv)
{
    // Each entry names a benchmark and its function, and summarize is handed over to print the
    // table from g_figures.
    return Bench::runWindowBenchmarks(argc, argv, {
        {"BM_DetailThisMonth", BM_DetailThisMonth, 30},
        {"BM_DetailAllTime", BM_DetailAllTime, 10},
        {"BM_SummaryThisMonth", BM_SummaryThisMonth, 30},
        {"BM_SummaryAllTime", BM_SummaryAllTime, 10},
        {"BM_RecomputeConsistent", BM_RecomputeConsistent, 8},
        {"BM_RecomputeEveryRowWrong", BM_RecomputeEveryRowWrong, 8},
    }, summarize);
}
