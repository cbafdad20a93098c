// The cost of the data layer over bare SQLite: the same rows written and read
// through Db::Statement / Db::openQuerySelect and through the sqlite3 API.
#include "apppaths.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int rowCount = 10000;
const char *createSql = "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "g_sn TEXT COLLATE NOCASE, gl_sl REAL, gl_dj REAL, gl_zje REAL)";

struct Home
{
    QTemporaryDir dir;
    Db::DataModule dataModule;
    Home()
    {
        qputenv("PALVEX_HOME", dir.path().toUtf8());
        AppPaths::reset();
        Db::Connection::create(AppPaths::dataFile(QStringLiteral("jxc.db")));
        Db::openAccountSet(QStringLiteral("jxc.db"));
        Db::Tx tx;
        Db::execSql(QString::fromLatin1(createSql));
        tx.commit();
    }
};

Home &home()
{
    static Home h;
    return h;
}

void BM_WriteRowsThroughDb(benchmark::State &state)
{
    home();
    for (auto _ : state) {
        Db::Tx tx;
        Db::execSql(QStringLiteral("DELETE FROM t"));
        Db::Statement insert(Db::accountSet(),
                             QStringLiteral("INSERT INTO t (g_sn, gl_sl, gl_dj, gl_zje) VALUES (?,?,?,?)"));
        for (int i = 0; i < rowCount; ++i)
            insert.exec({QString::number(10000000 + i % 500), i * 0.5, 12.34, i * 0.5 * 12.34});
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_WriteRowsThroughDb)->Unit(benchmark::kMillisecond);

void BM_WriteRowsBareSqlite(benchmark::State &state)
{
    home();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppPaths::dataFile(QStringLiteral("bare.db")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, createSql, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM t", nullptr, nullptr, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t (g_sn, gl_sl, gl_dj, gl_zje) VALUES (?,?,?,?)", -1, &stmt, nullptr);
        for (int i = 0; i < rowCount; ++i) {
            const std::string sn = std::to_string(10000000 + i % 500);
            sqlite3_bind_text(stmt, 1, sn.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(stmt, 2, i * 0.5);
            sqlite3_bind_double(stmt, 3, 12.34);
            sqlite3_bind_double(stmt, 4, i * 0.5 * 12.34);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_WriteRowsBareSqlite)->Unit(benchmark::kMillisecond);

void BM_ReadRowsThroughDb(benchmark::State &state)
{
    home();
    double total = 0;
    for (auto _ : state) {
        const Db::Rows rows = Db::openQuerySelect(QStringLiteral("SELECT * FROM t ORDER BY id"));
        for (const Db::Row &r : rows)
            total += r.number(QStringLiteral("gl_zje"));
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_ReadRowsThroughDb)->Unit(benchmark::kMillisecond);

void BM_ReadRowsBareSqlite(benchmark::State &state)
{
    home();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(AppPaths::dataFile(QStringLiteral("jxc.db")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    double total = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM t ORDER BY id", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            total += sqlite3_column_double(stmt, 4);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * rowCount);
}
BENCHMARK(BM_ReadRowsBareSqlite)->Unit(benchmark::kMillisecond);

void BM_NumberText(benchmark::State &state)
{
    double x = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Db::numberText(Db::round(x, 2)));
        x += 0.37;
    }
}
BENCHMARK(BM_NumberText);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
