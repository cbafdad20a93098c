// The cost of the data layer over bare SQLite: the same rows written and read
// through Db::Statement / Db::openQuerySelect and through the sqlite3 API, on
// the same file and connection, in turns (pairs.h). The bare side keeps its
// statement prepared, as the data layer does, and reads every column the
// data layer reads into values of its own.
#include "apppaths.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "home.h"
#include "pairs.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Rows written per write turn and held in the table for the read turns; report multiplies
// iterations by it for items processed.
constexpr int rowCount = 10000;
// The AUTOINCREMENT id keeps readSql's ORDER BY id in insertion order.
const char *createSql = "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "g_sn TEXT COLLATE NOCASE, gl_sl REAL, gl_dj REAL, gl_zje REAL)";
const char *insertSql = "INSERT INTO t (g_sn, gl_sl, gl_dj, gl_zje) VALUES (?,?,?,?)";
const char *readSql = "SELECT * FROM t ORDER BY id";

// Accepts SQLITE_ROW and SQLITE_DONE besides SQLITE_OK, so one check serves prepare, exec and
// step; any other code throws with the connection's message.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A statement of the bare side, prepared once.
class Stmt
{
public:
    Stmt(sqlite3 *db, const char *sql)
    {
        // SQLITE_PREPARE_PERSISTENT marks the statement as reused over many turns; the length -1
        // reads the SQL up to its terminating zero.
        check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr), db, sql);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// The rows the benchmarks write, the same on both sides.
std::string goodsCode(int i)
{
    // 500 distinct codes repeating: i=0 and i=500 both give 10000000, and i=1234 gives 10000234.
    return std::to_string(10000000 + i % 500);
}

struct Home
{
    sqlite3 *db = nullptr;
    std::unique_ptr<Stmt> insert;
    std::unique_ptr<Stmt> read;
    // Built once through home(): the data layer creates and fills the table in one Tx, and only
    // then does the bare side take the same connection's handle and prepare its statements, so
    // both sides work on the same file.
    Home()
    {
        // Called for the setup it does before the first Db call; its result is not used here.
        Bench::programFolder();
        // The table always holds rowCount rows: the write benchmark replaces
        // them, the read benchmark reads them.
        Db::Tx tx;
        Db::execSql(QString::fromLatin1(createSql));
        Db::Statement fill(Db::accountSet(), QString::fromLatin1(insertSql));
        for (int i = 0; i < rowCount; ++i)
            fill.exec({QString::fromStdString(goodsCode(i)), i * 0.5, 12.34, i * 0.5 * 12.34});
        tx.commit();
        db = Db::accountSet().handle();
        insert = std::make_unique<Stmt>(db, insertSql);
        read = std::make_unique<Stmt>(db, readSql);
    }
    // Finalizes only the two bare statements; the sqlite3 handle came from the data layer and is
    // not closed here.
    ~Home()
    {
        insert.reset();
        read.reset();
    }
};

Home &home()
{
    // Function-local static, so the table is filled when the first benchmark asks for it, before
    // any timed turn.
    static Home h;
    return h;
}

void report(benchmark::State &state, const char *name, const Bench::Samples &engine,
            const Bench::Samples &bare)
{
    // Medians of the samples runPair collected; x_bare is engine over bare, so 15 ms against 10 ms
    // gives 1.5, and 0 when bare took no time.
    const double e = engine.median(), b = bare.median();
    // Kept by name for summarize, which prints the table after all benchmarks ran.
    Bench::medians()[name] = {e, b};
    state.counters["engine_ms"] = e;
    state.counters["bare_ms"] = b;
    state.counters["x_bare"] = b > 0 ? e / b : 0;
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_WriteRows(benchmark::State &state)
{
    Home &h = home();
    Bench::Samples engine, bare;
    const Bench::Side engineSide{
        nullptr,
        [] {
            Db::Tx tx;
            // Every turn deletes and rewrites the rows in one Tx, so the table still holds
            // rowCount rows for the read benchmark.
            Db::execSql(QStringLiteral("DELETE FROM t"));
            Db::Statement insert(Db::accountSet(), QString::fromLatin1(insertSql));
            for (int i = 0; i < rowCount; ++i)
                insert.exec({QString::fromStdString(goodsCode(i)), i * 0.5, 12.34,
                             i * 0.5 * 12.34});
            tx.commit();
        },
        nullptr};
    const Bench::Side bareSide{
        nullptr,
        [&h] {
            // BEGIN IMMEDIATE and the delete go in one exec; the transaction stays open over the
            // inserts until the COMMIT below.
            check(sqlite3_exec(h.db, "BEGIN IMMEDIATE; DELETE FROM t", nullptr, nullptr, nullptr),
                  h.db, "delete");
            sqlite3_stmt *stmt = h.insert->get();
            for (int i = 0; i < rowCount; ++i) {
                const std::string sn = goodsCode(i);
                // SQLITE_TRANSIENT makes SQLite copy the text, because sn goes out of scope at the
                // end of each pass.
                sqlite3_bind_text(stmt, 1, sn.c_str(), int(sn.size()), SQLITE_TRANSIENT);
                // The numbers pass through Db::round to 6 places before binding, so the bare side
                // does that rounding work as well.
                sqlite3_bind_double(stmt, 2, Db::round(i * 0.5, 6));
                sqlite3_bind_double(stmt, 3, 12.34);
                sqlite3_bind_double(stmt, 4, Db::round(i * 0.5 * 12.34, 6));
                check(sqlite3_step(stmt), h.db, insertSql);
                // Reset lets the same prepared insert run for the next row; each pass rebinds all
                // four parameters.
                sqlite3_reset(stmt);
            }
            check(sqlite3_exec(h.db, "COMMIT", nullptr, nullptr, nullptr), h.db, "commit");
        },
        nullptr};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engineSide, engine, bareSide, bare) / 1000);
    report(state, "write 10,000 rows", engine, bare);
}
BENCHMARK(BM_WriteRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// The bare read keeps every field of every row, as the data layer's rows do.
struct BareRow
{
    qint64 id;
    std::string goods;
    double quantity, price, amount;
};

void BM_ReadRows(benchmark::State &state)
{
    Home &h = home();
    Bench::Samples engine, bare;
    double engineTotal = 0, bareTotal = 0;
    const Bench::Side engineSide{
        nullptr,
        [&] {
            // Each row's gl_zje and g_sn length are added up so the read values are used; both
            // totals reach DoNotOptimize after the loop.
            const Db::Rows rows = Db::openQuerySelect(QString::fromLatin1(readSql));
            for (const Db::Row &r : rows)
                engineTotal += r.number(QStringLiteral("gl_zje")) + double(r.text(QStringLiteral("g_sn")).size());
        },
        nullptr};
    const Bench::Side bareSide{
        nullptr,
        [&] {
            sqlite3_stmt *stmt = h.read->get();
            std::vector<BareRow> rows;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // Column 1 is g_sn; its bytes are copied by the length sqlite3_column_bytes
                // reports, not up to a terminating zero.
                const auto *goods = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
                rows.push_back({sqlite3_column_int64(stmt, 0),
                                std::string(goods, size_t(sqlite3_column_bytes(stmt, 1))),
                                sqlite3_column_double(stmt, 2), sqlite3_column_double(stmt, 3),
                                sqlite3_column_double(stmt, 4)});
            }
            // Reset after the last row so the next turn runs the query again from the first row.
            sqlite3_reset(stmt);
            for (const BareRow &r : rows)
                bareTotal += r.amount + double(r.goods.size());
        },
        nullptr};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engineSide, engine, bareSide, bare) / 1000);
    benchmark::DoNotOptimize(engineTotal);
    benchmark::DoNotOptimize(bareTotal);
    report(state, "read 10,000 rows", engine, bare);
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

// One-sided: the cost of formatting a rounded number; x grows by 0.37 so each iteration formats a
// different value.
void BM_NumberText(benchmark::State &state)
{
    double x = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Db::numberText(Db::round(x, 2)));
        x += 0.37;
    }
}
BENCHMARK(BM_NumberText);

void summarize()
{
    // Empty when only BM_NumberText ran, since it never calls report.
    if (Bench::medians().empty())
        return;
    std::printf("\n%-26s %12s %12s %8s   (medians of interleaved runs)\n", "work", "engine ms",
                "bare ms", "x bare");
    for (const auto &[name, m] : Bench::medians()) {
        // Same ratio as the x_bare counter, 0 when the bare median is 0.
        const double ratio = m.second > 0 ? m.first / m.second : 0;
        std::printf("%-26s %12.3f %12.3f %8.2f", name.c_str(), m.first, m.second, ratio);
        const auto goal = Bench::goals().find(name);
        // A verdict is printed only for names that have an entry in Bench::goals(); a ratio at or
        // below the goal reads met.
        if (goal != Bench::goals().end())
            std::printf("   (goal at most %.1f: %s)", goal->second, ratio <= goal->second ? "met" : "NOT MET");
        std::printf("\n");
    }
    std::printf("%u cores\n", std::thread::hardware_concurrency());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after Shutdown, so the summary table follows the benchmark library's own output.
    summarize();
    return 0;
}
