#pragma once

// Engine and bare SQLite timed side by side: each iteration of a benchmark
// runs both, in turns (engine first, then bare first), so a machine that
// slows down or speeds up during the run weighs on both alike; the figures
// are the medians of the samples, which one slow iteration (a checkpoint,
// another process) does not move.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

class Samples
{
public:
    void add(double ms) { m_ms.push_back(ms); }
    bool empty() const { return m_ms.empty(); }
    int count() const { return int(m_ms.size()); }
    double median() const
    {
        if (m_ms.empty())
            return 0;
        std::vector<double> sorted = m_ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

private:
    std::vector<double> m_ms;
};

// Milliseconds `work` takes; `before` and `after` run untimed around it.
inline double timed(const std::function<void()> &before, const std::function<void()> &work,
                    const std::function<void()> &after)
{
    if (before)
        before();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto stop = std::chrono::steady_clock::now();
    if (after)
        after();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

// One side of a pair: what it sets up untimed, the work timed, what undoes it.
struct Side
{
    std::function<void()> before;
    std::function<void()> work;
    std::function<void()> after;
};

// Iteration `i` of a pair: the engine first on even iterations, the bare
// work first on odd ones. Returns the engine's milliseconds.
inline double runPair(long i, const Side &engine, Samples &engineMs, const Side &bare,
                      Samples &bareMs)
{
    double ms = 0;
    const auto runEngine = [&] {
        ms = timed(engine.before, engine.work, engine.after);
        engineMs.add(ms);
    };
    const auto runBare = [&] { bareMs.add(timed(bare.before, bare.work, bare.after)); };
    if (i % 2 == 0) {
        runEngine();
        runBare();
    } else {
        runBare();
        runEngine();
    }
    return ms;
}

// Engine and bare medians by the name of the work, for the summary a
// benchmark program prints at its end.
inline std::map<std::string, std::pair<double, double>> &medians()
{
    static std::map<std::string, std::pair<double, double>> byName;
    return byName;
}

// The most each work may take as a multiple of its bare work, by name.
inline std::map<std::string, double> &goals()
{
    static std::map<std::string, double> byName;
    return byName;
}

} // namespace Bench
