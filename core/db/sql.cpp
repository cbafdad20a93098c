#include "sql.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "numbers.h"
#include "statementcache.h"
#include "tx.h"

#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

// The routines run on SQLite's own interface, on the handle under the Qt
// connection (D1): a command runs a few hundred statements, and preparing
// each anew, Qt's rewriting of placeholders and its result objects cost more
// than the database work. Statements are kept prepared per connection
// (statementcache.h); values are bound by position as before.

namespace Db {

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialization; setWriteHook replaces it and beforeWrite reads it.
std::function<void(const QString &)> &writeHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Calls the hook only when one is set; an exception from it propagates out of write() before any
// statement is leased, so nothing has run.
void beforeWrite(const QString &sql)
{
    if (writeHook())
        writeHook()(sql);
}

// What a statement does to the schema decides whether it is kept prepared.
enum class Shape {
    Plain,        // kept prepared
    Once,         // run once: definitions, pragmas, maintenance
    SchemaChange  // drops or alters: every kept statement goes first
};

// Only the first run of letters after leading blanks counts, compared case-insensitively: "
// Create Temp Table t" reads the verb "Create" and is Once, "DROP INDEX i" is SchemaChange, and
// "INSERT", "SELECT" or "WITH" are Plain.
Shape shapeOf(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    qsizetype end = i;
    while (end < sql.size() && sql[end].isLetter())
        ++end;
    const QStringView verb = QStringView(sql).mid(i, end - i);
    const auto is = [&](const char *word) {
        return verb.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    };
    if (is("drop") || is("alter"))
        return Shape::SchemaChange;
    if (is("create") || is("pragma") || is("vacuum") || is("attach") || is("detach")
        || is("analyze") || is("reindex"))
        return Shape::Once;
    return Shape::Plain;
}

// One run of a statement on a connection: bind, step, read; the statement
// goes back to the cache reset when the run ends, also on an error.
class Run
{
public:
    // cache false asks for a statement prepared for this run only. The lease is taken in the
    // initializer, so a statement SQLite refuses throws before the Run exists. m_sql refers to the
    // caller's text, which must outlive the Run.
    Run(Connection &connection, const char *routine, const QString &sql, bool cache = true)
        : m_connection(connection)
        , m_routine(routine)
        , m_sql(sql)
        , m_lease(connection.statements().lease(sql, routine, cache))
        , m_stmt(m_lease.statement())
    {
    }

    void bind(const Params &params)
    {
        // More values than placeholders fail. Fewer leave the trailing placeholders unbound, which
        // SQLite reads as NULL, since a statement given back has its bindings cleared.
        const int wanted = sqlite3_bind_parameter_count(m_stmt);
        if (params.size() > wanted)
            fail(SQLITE_RANGE, QStringLiteral("Parameter count mismatch"));
        for (int i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] binds ?1.
            const int rc = bindValue(i + 1, params[i]);
            if (rc != SQLITE_OK)
                fail(rc);
        }
    }

    // True while there is a row.
    bool step()
    {
        // Any result other than ROW or DONE throws through fail(); DONE ends the rows.
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(rc);
        return false;
    }

    // Converts by the storage class of this row's value, not by a declared column type: INTEGER
    // gives qlonglong, TEXT is decoded from UTF-8 with its byte length, and a BLOB becomes a
    // QByteArray of its bytes.
    QVariant cell(int column) const
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, column));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                sqlite3_column_bytes(m_stmt, column)));
        case SQLITE_BLOB: {
            const void *blob = sqlite3_column_blob(m_stmt, column);
            return QVariant(QByteArray(static_cast<const char *>(blob),
                                       sqlite3_column_bytes(m_stmt, column)));
        }
        default:
            // A NULL reads as a null text, as the books have always read it.
            return QVariant(QMetaType::fromType<QString>());
        }
    }

    // Cells are kept row after row in one flat list. The names are read at the first row, and the
    // list is reserved for eight rows of that width, so 3 columns reserve 24 cells. With no row
    // the names are still read after the loop, so an empty result keeps its columns.
    Rows fetchAll()
    {
        std::shared_ptr<const ColumnNames> names;
        QList<QVariant> cells;
        int width = 0;
        while (step()) {
            if (!names) {
                names = m_lease.columnNames();
                width = names->count();
                cells.reserve(qsizetype(width) * 8);
            }
            for (int c = 0; c < width; ++c)
                cells.emplaceBack(cell(c));
        }
        if (!names)
            names = m_lease.columnNames();
        return Rows(std::move(names), std::move(cells));
    }

    // Both read the connection, not the statement: sqlite3_changes counts rows of the latest
    // finished INSERT, UPDATE or DELETE on the handle.
    int changes() const { return sqlite3_changes(m_connection.handle()); }
    qint64 lastInsertId() const { return sqlite3_last_insert_rowid(m_connection.handle()); }

    // SQLite's own message, or the program's when `message` is given.
    [[noreturn]] void fail(int rc, const QString &message = {}) const
    {
        // A program message is thrown without the Driver source; otherwise SQLite's latest error
        // text on the handle is used, trimmed.
        if (!message.isEmpty())
            throw DbError(DbError::Kind::Statement, QString::fromLatin1(m_routine), message, m_sql,
                          rc, m_connection.path());
        throw DbError(DbError::Kind::Statement, QString::fromLatin1(m_routine),
                      QString::fromUtf8(sqlite3_errmsg(m_connection.handle())).trimmed(), m_sql, rc,
                      m_connection.path(), DbError::Source::Driver);
    }

private:
    // Values bind as the books store them: doubles rounded to 6 decimals,
    // true as 1, and a QString always as text ('' for a null QString: only an
    // empty QVariant means NULL). Texts are bound in place; the caller's
    // values outlive the run.
    int bindValue(int index, const QVariant &value)
    {
        // A QString is bound here, before the null check, so it never becomes NULL: a null QString
        // binds the literal u"" with length 0. SQLITE_STATIC points SQLite at the QString's own
        // buffer.
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            const void *chars = text.isNull() ? static_cast<const void *>(u"")
                                              : static_cast<const void *>(text.utf16());
            return sqlite3_bind_text16(m_stmt, index, chars,
                                       int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
        }
        default:
            break;
        }
        if (value.isNull())
            return sqlite3_bind_null(m_stmt, index);
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            // Rounded as stored amounts are, to 6 decimals by Db::round.
            return sqlite3_bind_double(m_stmt, index, Db::round(value.toDouble(), 6));
        case QMetaType::Bool:
            return sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // Every integer width binds as a 64-bit integer.
            return sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        case QMetaType::QByteArray: {
            const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
            // A null QByteArray binds NULL; an empty but non-null one binds a zero-length blob.
            if (bytes.isNull())
                return sqlite3_bind_null(m_stmt, index);
            return sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()),
                                     SQLITE_STATIC);
        }
        case QMetaType::QDateTime:
            // Dates and times bind as text with milliseconds; a time of 9:05:03.007 binds as
            // "09:05:03.007".
            return bindText(index, value.toDateTime().toString(Qt::ISODateWithMs));
        case QMetaType::QTime:
            return bindText(index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
        default:
            // Any other type binds the text of QVariant::toString().
            return bindText(index, value.toString());
        }
    }

    int bindText(int index, const QString &text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, needed because the QString here is a
        // temporary made in bindValue.
        return sqlite3_bind_text16(m_stmt, index, text.utf16(),
                                   int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }

    Connection &m_connection;
    const char *m_routine;
    // A reference, used only in error messages.
    const QString &m_sql;
    // Declared before m_stmt, so the lease is taken first and m_stmt reads its statement; the
    // lease's destructor gives the statement back when the Run ends.
    StatementCache::Lease m_lease;
    sqlite3_stmt *m_stmt;
};

// Reads every row before returning, so the statement is reset and back in the cache when the
// caller gets the Rows.
Rows select(Connection &connection, const char *routine, const QString &sql, const Params &params)
{
    Run run(connection, routine, sql);
    run.bind(params);
    return run.fetchAll();
}

QVariant firstValue(Connection &connection, const char *routine, const QString &sql,
                    const Params &params)
{
    Run run(connection, routine, sql);
    run.bind(params);
    // Reads only the first row: a missing row gives an invalid QVariant, and a NULL field gives
    // the null QString of cell().
    return run.step() ? run.cell(0) : QVariant();
}

// Runs a write; `inserted` receives the new row's id (0 when nothing was
// written).
int write(Connection &connection, const char *routine, const QString &sql, const Params &params,
          qint64 *inserted = nullptr)
{
    // The Tx check and the hook come before any statement is cleared or prepared, so a refused
    // write leaves the cache as it was.
    requireTx(connection, routine);
    beforeWrite(sql);
    const Shape shape = shapeOf(sql);
    // Kept statements are finalized before a drop or alter; lent ones are retired and finalized
    // when their runs end.
    if (shape == Shape::SchemaChange)
        connection.statements().clear();
    Run run(connection, routine, sql, shape == Shape::Plain);
    run.bind(params);
    // One step: a write is not read for rows.
    run.step();
    const int changed = run.changes();
    if (inserted)
        *inserted = changed > 0 ? run.lastInsertId() : 0;
    return changed;
}

} // namespace

QString getSqlValue(const QString &sql, const Params &params)
{
    return getSqlValue(accountSet(), sql, params);
}

QString getSqlValue(Connection &connection, const QString &sql, const Params &params)
{
    return valueText(firstValue(connection, "getSqlValue", sql, params));
}

// Runs on the catalogue() connection instead of accountSet().
QString getCatalogueValue(const QString &sql, const Params &params)
{
    return valueText(firstValue(catalogue(), "getCatalogueValue", sql, params));
}

QVariant getSqlVariant(Connection &connection, const QString &sql, const Params &params)
{
    return firstValue(connection, "getSqlVariant", sql, params);
}

bool exists(const QString &sql, const Params &params)
{
    return exists(accountSet(), sql, params);
}

bool exists(Connection &connection, const QString &sql, const Params &params)
{
    // The SELECT is wrapped rather than stepped for a row: "SELECT 1 FROM t WHERE id=?" becomes
    // "SELECT EXISTS(SELECT 1 FROM t WHERE id=?)", which gives 0 or 1. Placeholders keep their
    // order, so params bind unchanged.
    const QString wrapped = QStringLiteral("SELECT EXISTS(") + sql + u')';
    return firstValue(connection, "exists", wrapped, params).toInt() != 0;
}

int execSql(const QString &sql, const Params &params)
{
    return execSql(accountSet(), sql, params);
}

int execSql(Connection &connection, const QString &sql, const Params &params)
{
    return write(connection, "execSql", sql, params);
}

qint64 insertRow(const QString &sql, const Params &params)
{
    return insertRow(accountSet(), sql, params);
}

// write() stores the id only when a row changed, so id stays 0 otherwise.
qint64 insertRow(Connection &connection, const QString &sql, const Params &params)
{
    qint64 id = 0;
    write(connection, "insertRow", sql, params, &id);
    return id;
}

Rows openQuerySelect(const QString &sql, const Params &params)
{
    return openQuerySelect(accountSet(), sql, params);
}

Rows openQuerySelect(Connection &connection, const QString &sql, const Params &params)
{
    return select(connection, "openQuerySelect", sql, params);
}

void requireIdentifier(const QString &name, const char *routine)
{
    // Compiled once. "_tmp1" passes; "1x", "a b" and a name holding a quote are refused with a
    // Usage error.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine),
                      QStringLiteral("not a table or column name: ") + name);
}

void dropTableIfExists(const QString &table)
{
    dropTableIfExists(accountSet(), table);
}

void dropTableIfExists(Connection &connection, const QString &table)
{
    requireIdentifier(table, "dropTableIfExists");
    // The checked name is put in double quotes. The statement reads as SchemaChange, so write()
    // empties the cache first.
    write(connection, "dropTableIfExists",
          QStringLiteral("DROP TABLE IF EXISTS \"") + table + u'"', {});
}

bool tableExists(Connection &connection, const QString &table)
{
    // The name is bound, and NOCASE matches "Accounts" to a table created as "ACCOUNTS". A found
    // row gives 1; no row gives an invalid QVariant, which isNull reports.
    return !firstValue(connection, "tableExists",
                       QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                       {table})
                .isNull();
}

// "code" gives "code<>'' and code not glob '*[^0-9]*'". The glob alone would accept '', which
// holds no non-digit, hence the first part. A NULL expression makes the whole condition NULL, so
// that row is not chosen.
QString digitsOnlyCondition(const QString &expression)
{
    // GLOB is SQLite's own; kept here with the other SQLite-only SQL.
    return expression + QStringLiteral("<>'' and ") + expression
        + QStringLiteral(" not glob '*[^0-9]*'");
}

void setWriteHook(std::function<void(const QString &sql)> hook)
{
    writeHook() = std::move(hook);
}

// Takes no values and steps once, with no Tx check and no write hook, since BEGIN must run while
// no Tx is open yet. Each control text stays prepared in the cache.
void runControl(Connection &connection, const QString &sql, const char *routine)
{
    Run run(connection, routine, sql);
    run.step();
}

// Holds the connection by reference, so a Statement must end before its connection; lastInsertId
// is the rowid read after the latest exec.
struct Statement::Impl
{
    Connection &connection;
    QString sql;
    qint64 lastInsertId = 0;
};

Statement::Statement(Connection &connection, const QString &sql)
    : d(new Impl{connection, sql, 0})
{
    // d is allocated before the try, and a constructor that throws runs no destructor, so d is
    // deleted here before rethrowing. The lease ends at once: a Plain statement stays cached for
    // exec and select, and any other is finalized, so for those this only checks the SQL.
    try {
        // Prepared now, so a statement SQLite refuses fails here, before
        // the loop that runs it.
        connection.statements().lease(sql, "Statement", shapeOf(sql) == Shape::Plain);
    } catch (...) {
        delete d;
        throw;
    }
}

Statement::~Statement()
{
    delete d;
}

int Statement::exec(const Params &params)
{
    const int changed = write(d->connection, "Statement::exec", d->sql, params);
    // Read right after the write, before another statement can change the connection's rowid;
    // unlike insertRow, it is taken whether or not a row changed.
    d->lastInsertId = sqlite3_last_insert_rowid(d->connection.handle());
    return changed;
}

Rows Statement::select(const Params &params)
{
    // Qualified, since the member select hides the free function.
    return Db::select(d->connection, "Statement::select", d->sql, params);
}

qint64 Statement::lastInsertId() const
{
    return d->lastInsertId;
}

} // namespace Db
