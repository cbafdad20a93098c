#pragma once
// The main of a benchmark of windows over the books: the offscreen
// platform, the books' clock and a data module; each benchmark runs its
// fixed number of turns, then the summary prints.

#include "books.h"
#include "clock.h"
#include "db/datamodule.h"

#include <QApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <initializer_list>

namespace Bench {

struct Registration
{
    const char *name;
    void (*run)(benchmark::State &);
    int iterations;
};

inline int runWindowBenchmarks(int argc, char **argv, std::initializer_list<Registration> all,
                               void (*summarize)())
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(BenchBooks::firstSaleDay, QTime(10, 0, 0)));
    Db::DataModule dataModule;
    for (const Registration &b : all)
        benchmark::RegisterBenchmark(b.name, b.run)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(b.iterations);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summarize();
    BenchBooks::closeAll();
    return 0;
}

} // namespace Bench
