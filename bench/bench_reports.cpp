// The statistics lists on books of a few years with every movement kind
// (books.h, 200,000 default ledger rows and the other kinds after them).
// 出库统计表 is timed as the window runs it — the statement through core and
// its rows handed to the grid — over this month and over all time (about
// 120,000 rows), beside the bare fetch of the same rows and columns through
// the sqlite3 API. Engine and bare work run in turns and the figures are
// medians (pairs.h). The peak resident memory of the process is printed
// after each range: the grid holds the rows once.
// Two aggregates are timed through core beside the same statement through
// the sqlite3 API: 销售毛利统计表's summary over a year, and the reminders'
// receivables page over the books' 1,000 customers.
#include "clock.h"
#include "datagrid.h"
#include "datepreset.h"
#include "db/datamodule.h"
#include "edits.h"
#include "reports/reminders.h"
#include "reports/statistics.h"
#include "services/session.h"
#include "tf_rktj.h"

#include "books.h"
#include "windowbench.h"
#include "pairs.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace BenchBooks;

constexpr int bookRows = 200000;

struct Figures
{
    double engine = 0;
    double bare = 0;
    int rows = 0;
    long peakKb = 0;
};
QMap<QString, Figures> g_figures;

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The same statement and values as the window's.
int bareList(const Reports::LedgerRowQuery &query)
{
    Db::Params params;
    const QString sql = Reports::ledgerRowsSql(query, params);
    return bareFetch(sql, params);
}

void runAggregate(benchmark::State &state, const char *name, const std::function<int()> &engineRun,
                  const std::function<int()> &bareRun)
{
    books(bookRows, {true});
    Bench::Samples engineMs, bareMs;
    int rows = 0;
    Bench::Side engine{{}, [&] { rows = engineRun(); }, {}};
    Bench::Side bare{{}, [&] { benchmark::DoNotOptimize(bareRun()); }, {}};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engine, engineMs, bare, bareMs) / 1000.0);
    Figures &f = g_figures[QString::fromLatin1(name)];
    f.engine = engineMs.median();
    f.bare = bareMs.median();
    f.rows = rows;
    f.peakKb = peakKb();
}

void BM_GrossProfitYear(benchmark::State &state)
{
    Reports::LedgerRowQuery q;
    q.partnerFlags = {u"xs"_s, u"xt"_s};
    q.keywordColumns = {u"g_sn"_s, u"g_name"_s, u"g_jm"_s, u"ck_name"_s};
    q.from = lastDay.addYears(-1).addDays(1).toString(u"yyyy-MM-dd"_s);
    q.to = lastDay.toString(u"yyyy-MM-dd"_s);
    runAggregate(
        state, "gross profit", [&] { return int(Reports::grossProfitSummary(q).count()); },
        [&] {
            Db::Params params;
            const QString sql = Reports::grossProfitSummarySql(q, params);
            return bareFetch(sql, params);
        });
}

void BM_Receivables(benchmark::State &state)
{
    runAggregate(
        state, "receivables", [] { return int(Reports::customerBalances(std::nullopt).count()); },
        [] {
            Db::Params params;
            const QString sql = Reports::customerBalancesSql(std::nullopt, -1, params);
            return bareFetch(sql, params);
        });
}

void runRange(benchmark::State &state, const char *name, DatePresets::Preset preset)
{
    books(bookRows, {true});
    Session::State &s = Session::state();
    s.rightShowCost = u"1"_s;
    s.rightShowSalePrice = u"1"_s;
    auto window = std::make_unique<TF_Cktj>();
    static_cast<FormDialog &>(*window).formActivate();
    const DatePresets::Range range = DatePresets::range(preset);
    window->findChild<DateEdit *>(u"tdate1"_s)->setValue(range.from);
    window->findChild<DateEdit *>(u"tdate2"_s)->setValue(range.to);
    const Reports::LedgerRowQuery query = window->currentQuery();

    Bench::Samples engineMs, bareMs;
    Bench::Side engine{{}, [&] { window->runQuery(); }, {}};
    Bench::Side bare{{}, [&] { benchmark::DoNotOptimize(bareList(query)); }, {}};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engine, engineMs, bare, bareMs) / 1000.0);
    Figures &f = g_figures[QString::fromLatin1(name)];
    f.engine = engineMs.median();
    f.bare = bareMs.median();
    f.rows = window->grid()->rowCount();
    f.peakKb = peakKb();
}

void BM_IssuesThisMonth(benchmark::State &state)
{
    runRange(state, "this month", DatePresets::Preset::ThisMonth);
}

void BM_IssuesAllTime(benchmark::State &state)
{
    runRange(state, "all time", DatePresets::Preset::AllTime);
}

void summarize()
{
    std::printf("\n出库统计表, medians of interleaved turns\n");
    std::printf("%-12s %8s %12s %12s %8s %14s\n", "range", "rows", "window ms", "bare ms", "x bare",
                "peak RSS MiB");
    for (const char *what : {"this month", "all time"}) {
        const Figures f = g_figures.value(QString::fromLatin1(what));
        if (f.engine == 0)
            continue;
        const double ratio = f.bare > 0 ? f.engine / f.bare : 0;
        std::printf("%-12s %8d %12.3f %12.3f %8.2f %14.1f\n", what, f.rows, f.engine, f.bare, ratio,
                    f.peakKb / 1024.0);
    }
    std::printf("\nAggregates, medians of interleaved turns\n");
    std::printf("%-22s %8s %12s %12s %8s\n", "statement", "rows", "core ms", "bare ms", "x bare");
    for (const char *what : {"gross profit", "receivables"}) {
        const Figures f = g_figures.value(QString::fromLatin1(what));
        if (f.bare <= 0)
            continue;
        const double ratio = f.engine / f.bare;
        std::printf("%-22s %8d %12.3f %12.3f %8.2f (at most 3.0: %s)\n", what, f.rows, f.engine,
                    f.bare, ratio, ratio <= 3 ? "holds" : "FAILS");
    }
    const Figures all = g_figures.value(u"all time"_s);
    if (all.bare > 0) {
        const double ratio = all.engine / all.bare;
        std::printf("%-58s %6.2f (at most 5.0: %s)\n", "all-time list, statement plus grid x bare fetch",
                    ratio, ratio <= 5 ? "holds" : "FAILS");
    }
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::runWindowBenchmarks(argc, argv, {
        {"BM_IssuesThisMonth", BM_IssuesThisMonth, 20},
        {"BM_IssuesAllTime", BM_IssuesAllTime, 6},
        {"BM_GrossProfitYear", BM_GrossProfitYear, 10},
        {"BM_Receivables", BM_Receivables, 20},
    }, summarize);
}
