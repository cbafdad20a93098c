/*
 * Gives SQLite connections opened through Qt two SQL functions, round and isnumeric, registered on
 * the raw handle that sqliteHandle takes from the Qt driver. The SQL isnumeric and the C++
 * isNumericText share one regular expression, so both read text alike.
 */
#include "sqlfunctions.h"

#include "dberror.h"
#include "numbers.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <sqlite3.h>

namespace Db {

namespace {

void sqlRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // NULL in either argument gives NULL, so round(NULL, 2) and round(1.5, NULL) are both NULL.
    // decimals is read as an int, so round(x, 2.9) uses 2.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    int decimals = 0;
    if (argc > 1) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        decimals = sqlite3_value_int(argv[1]);
    }
    sqlite3_result_double(ctx, Db::round(sqlite3_value_double(argv[0]), decimals));
}

void sqlIsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Numbers count by storage class, and only TEXT is matched against the pattern; BLOB and NULL
    // give 0.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_int(ctx, 1);
        return;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        const int bytes = sqlite3_value_bytes(argv[0]);
        sqlite3_result_int(ctx, isNumericText(QString::fromUtf8(text, bytes)) ? 1 : 0);
        return;
    }
    default:
        sqlite3_result_int(ctx, 0);
    }
}

} // namespace

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Qt's SQLite driver hands out the handle as a QVariant whose type is named "sqlite3*"; any
    // other driver gives another type, and this returns null.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

bool isNumericText(const QString &text)
{
    // " -1.5e3 ", "7." and ".5" match; ".", "1,5", "1e" and "" do not.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

void registerFunctions(QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        throw DbError(DbError::Kind::Open, QStringLiteral("registerFunctions"),
                      QStringLiteral("the SQLite driver gave no handle"));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Registering round for 1 and 2 arguments replaces SQLite's built-in round of those arities on
    // this connection. Each registration runs only when the one before succeeded, so the message
    // of the first failure is reported.
    int rc = sqlite3_create_function_v2(handle, "round", 1, flags, nullptr, sqlRound, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "round", 2, flags, nullptr, sqlRound, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "isnumeric", 1, flags, nullptr, sqlIsNumeric,
                                        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(DbError::Kind::Open, QStringLiteral("registerFunctions"),
                      QString::fromUtf8(sqlite3_errmsg(handle)), {}, rc, {},
                      DbError::Source::Driver);
}

} // namespace Db
