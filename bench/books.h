#pragma once

// The books the benchmarks run on: a few years of a small business, 500
// goods, 1,000 suppliers and 1,000 customers, and documents of ten lines
// written as posting leaves them (reviewed headers, lines, one stock-ledger
// row per line, one receivable/payable row per document, customer quotes,
// the log), then every ledger recomputed once by the engine. By default the
// documents are purchase receipts (cj) and sales (xs); BookOptions adds the
// other kinds after them. Each size of books lives in a program folder of
// its own and is built once per run.
#include "db/datamodule.h"
#include "db/sql.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace BenchBooks {

inline constexpr int goodsCount = 500;
inline constexpr int supplierCount = 1000;
inline constexpr int customerCount = 1000;
inline constexpr int linesPerDocument = 10;
// The busiest goods: on the first line of this many of the latest
// documents, so that a receipt dated before them has 2,000 later rows.
inline constexpr int hotDocuments = 2400;
inline constexpr int laterRowsWanted = 2000;
inline const QDate firstSaleDay(2026, 12, 12);
inline const QDate firstDay(2024, 1, 1);
inline const QDate lastDay(2026, 12, 11);
inline const QString hotGoods = QStringLiteral("G0000");

QString goodsCode(int i);
QString supplierCode(int i);
QString customerCode(int i);

// ---- Bare sqlite3 helpers ---------------------------------------------------------

// The open account set's connection.
sqlite3 *handle();
void check(int rc, sqlite3 *db, const char *what);
void exec(sqlite3 *db, const char *sql);

// One prepared statement, bound by position, reset after each step.
class Stmt
{
public:
    Stmt(sqlite3 *db, const char *sql) : m_db(db)
    {
        check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr), db, sql);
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

double money(double v);

// Every column of every row of a statement read through the sqlite3 API, its
// values bound as the engine binds them (numbers as numbers, the rest as
// text): the bare side of a read. Returns the row count.
int bareFetch(const QString &statement, const Db::Params &params);

// ---- The books --------------------------------------------------------------------

// What the books hold besides the default receipts and sales.
struct BookOptions
{
    // After the default documents: purchase returns (ct) and sales returns
    // (xt) of about 5% of the documents, requisitions (ly) and their returns
    // (lt) of about 5%, production receipts (sc) and a stock taking (pd) of
    // every goods per quarter. Their ledger rows only: no document headers
    // or lines.
    bool everyKind = false;
    bool operator<(const BookOptions &other) const { return everyKind < other.everyKind; }
};

struct Books
{
    int rows = 0;
    BookOptions options;
    std::unique_ptr<QTemporaryDir> home;
    // The bare work's statements, prepared on first use and kept, as the
    // engine keeps its own; let go before the books are.
    std::map<std::string, std::unique_ptr<Stmt>> bare;
    int receiptsEntered = 0;
    QString receiptDate;
    int laterRows = 0;
    double seedSeconds = 0;
    double recomputeSeconds = 0;
};

// Logs in as admin with money and quantity decimals 2; negative stock
// allowed (the window has asked before the review).
void loginAsAdmin();

// Every goods' stock ledger recomputed from its first row by the engine.
void recomputeEverything();

// Makes `b` the open account set. The bare work's statements on the books
// open before go first: SQLite closes a file only without statements on it.
void use(Books &b);

// The books of `rows` ledger rows (the default documents), built once per
// size and options, and opened.
Books &books(int rows, BookOptions options = {});

// Closes the account set and lets every books go (at the end of a run).
void closeAll();

} // namespace BenchBooks
