// 库存查询 and 进销存明细表 on books of a few years with every movement kind
// (books.h, 200,000 default ledger rows and the other kinds after them).
//  - The stock query over the books' 500 goods and over 10,000 goods (the
//    9,500 more added for that run and taken away after it), all goods
//    listed.
//  - The movement detail of the busiest goods over all time, and of every
//    goods over this month.
// Each is timed as the window runs it — the statement through core and its
// rows handed to the grid — beside the bare fetch of the same statement's
// rows and columns through the sqlite3 API. Engine and bare work run in
// turns and the figures are medians (pairs.h). The peak resident memory of
// the process is printed after each: the grid holds the rows once.
#include "clock.h"
#include "datagrid.h"
#include "datepreset.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "reports/stock.h"
#include "services/session.h"
#include "tf_jxcmx.h"
#include "tf_kccx.h"

#include "books.h"
#include "windowbench.h"
#include "pairs.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace BenchBooks;

constexpr int bookRows = 200000;
constexpr int manyGoods = 10000;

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

void rights()
{
    Session::State &s = Session::state();
    s.rightShowCost = u"1"_s;
    s.rightShowSalePrice = u"1"_s;
}

// Runs the window's query against the bare fetch and keeps the figures.
void measure(benchmark::State &state, const char *name, ReportWindow &window, const QString &sql,
             const Db::Params &params)
{
    Bench::Samples engineMs, bareMs;
    Bench::Side engine{{}, [&] { window.runQuery(); }, {}};
    Bench::Side bare{{}, [&] { benchmark::DoNotOptimize(bareFetch(sql, params)); }, {}};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engine, engineMs, bare, bareMs) / 1000.0);
    Figures &f = g_figures[QString::fromLatin1(name)];
    f.engine = engineMs.median();
    f.bare = bareMs.median();
    f.rows = window.grid()->rowCount();
    f.peakKb = peakKb();
    if (f.rows != bareFetch(sql, params))
        state.SkipWithError("the window and the bare fetch show different rows");
    state.counters["rows"] = f.rows;
    state.counters["x_bare"] = f.bare > 0 ? f.engine / f.bare : 0;
}

void runStock(benchmark::State &state, const char *name, bool many)
{
    books(bookRows, {true});
    rights();
    std::optional<Db::Tx> added;
    if (many) {
        // The goods beyond the books' own, rolled back after the run.
        added.emplace();
        Db::Statement insert(Db::accountSet(),
                             u"insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_kc,g_zdkc,g_jj,"
                             "g_pjjj,g_jy) values (?,?,?,'个','1000',?,5,2,2,0)"_s);
        for (int i = goodsCount; i < manyGoods; ++i)
            insert.exec({goodsCode(i), u"商品"_s + QString::number(i), u"SP"_s + QString::number(i),
                         double(i % 11)});
    }
    auto window = std::make_unique<TF_Kccx>();
    static_cast<FormDialog &>(*window).formActivate();
    Db::Params params;
    const QString sql = Reports::stockQuerySql({}, {}, std::nullopt, params);
    measure(state, name, *window, sql, params);
}

void BM_StockQuery500(benchmark::State &state)
{
    runStock(state, "stock query, 500 goods", false);
}
void BM_StockQuery10000(benchmark::State &state)
{
    runStock(state, "stock query, 10,000 goods", true);
}

void runDetail(benchmark::State &state, const char *name, bool busiest)
{
    books(bookRows, {true});
    rights();
    auto window = std::make_unique<TF_Jxcmx>();
    if (busiest)
        window->showGoods(hotGoods, u"商品库存明细表"_s);
    static_cast<FormDialog &>(*window).formActivate();
    const DatePresets::Range range =
        DatePresets::range(busiest ? DatePresets::Preset::AllTime : DatePresets::Preset::ThisMonth);
    window->findChild<DateEdit *>(u"tdate1"_s)->setValue(range.from);
    window->findChild<DateEdit *>(u"tdate2"_s)->setValue(range.to);
    Db::Params params;
    const QString sql = Reports::movementDetailSql(window->currentQuery(), params);
    measure(state, name, *window, sql, params);
}

void BM_DetailBusiestAllTime(benchmark::State &state)
{
    runDetail(state, "detail, busiest, all time", true);
}
void BM_DetailAllGoodsThisMonth(benchmark::State &state)
{
    runDetail(state, "detail, all goods, month", false);
}

const char *const allFigures[] = {"stock query, 500 goods", "stock query, 10,000 goods",
                                  "detail, busiest, all time", "detail, all goods, month"};

void summarize()
{
    std::printf("\n库存查询 and 进销存明细表 on %d-row books, medians of interleaved turns, %u cores\n",
                bookRows, std::thread::hardware_concurrency());
    std::printf("%-28s %8s %12s %12s %8s %14s\n", "work", "rows", "window ms", "bare ms", "x bare",
                "peak RSS MiB");
    for (const char *what : allFigures) {
        const Figures f = g_figures.value(QString::fromLatin1(what));
        if (f.engine == 0)
            continue;
        const double ratio = f.bare > 0 ? f.engine / f.bare : 0;
        std::printf("%-28s %8d %12.3f %12.3f %8.2f %14.1f (at most 5.0: %s)\n", what, f.rows, f.engine,
                    f.bare, ratio, f.peakKb / 1024.0, ratio <= 5 ? "holds" : "FAILS");
    }
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::runWindowBenchmarks(argc, argv, {
        {"BM_StockQuery500", BM_StockQuery500, 30},
        {"BM_StockQuery10000", BM_StockQuery10000, 10},
        {"BM_DetailBusiestAllTime", BM_DetailBusiestAllTime, 10},
        {"BM_DetailAllGoodsThisMonth", BM_DetailAllGoodsThisMonth, 20},
    }, summarize);
}
