#include "sql.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "numbers.h"
#include "tx.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Db {

namespace {

std::function<void(const QString &)> &writeHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void beforeWrite(const QString &sql)
{
    if (writeHook())
        writeHook()(sql);
}

[[noreturn]] void fail(Connection &connection, const char *routine, const QString &sql,
                       const QSqlError &e)
{
    bool ok = false;
    int code = e.nativeErrorCode().toInt(&ok);
    if (!ok)
        code = -1;
    QString message = e.databaseText().trimmed();
    if (message.isEmpty())
        message = e.driverText().trimmed();
    throw DbError(DbError::Kind::Statement, QString::fromLatin1(routine), message, sql, code,
                  connection.path(), DbError::Source::Driver);
}

QVariant boundValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return Db::round(value.toDouble(), 6);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // Qt binds a null QString as NULL; the books keep '' and NULL apart, and
    // only an empty QVariant means NULL.
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return value;
}

void prepare(QSqlQuery &q, Connection &connection, const char *routine, const QString &sql)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(connection, routine, sql, q.lastError());
}

void bind(QSqlQuery &q, const Params &params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, boundValue(params[i]));
}

void execute(QSqlQuery &q, Connection &connection, const char *routine, const QString &sql)
{
    if (!q.exec())
        fail(connection, routine, sql, q.lastError());
}

Rows fetchAll(QSqlQuery &q, Connection &connection, const char *routine, const QString &sql)
{
    const QSqlRecord record = q.record();
    QStringList columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QList<QVariantList> data;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        data << std::move(row);
    }
    if (q.lastError().isValid())
        fail(connection, routine, sql, q.lastError());
    q.finish();
    return Rows(std::move(columns), std::move(data));
}

Rows select(Connection &connection, const char *routine, const QString &sql, const Params &params)
{
    QSqlQuery q(connection.database());
    prepare(q, connection, routine, sql);
    bind(q, params);
    execute(q, connection, routine, sql);
    return fetchAll(q, connection, routine, sql);
}

QVariant firstValue(Connection &connection, const char *routine, const QString &sql,
                    const Params &params)
{
    QSqlQuery q(connection.database());
    prepare(q, connection, routine, sql);
    bind(q, params);
    execute(q, connection, routine, sql);
    QVariant value;
    if (q.next())
        value = q.value(0);
    else if (q.lastError().isValid())
        fail(connection, routine, sql, q.lastError());
    q.finish();
    return value;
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
    const QString wrapped = QStringLiteral("SELECT EXISTS(") + sql + u')';
    return firstValue(connection, "exists", wrapped, params).toInt() != 0;
}

int execSql(const QString &sql, const Params &params)
{
    return execSql(accountSet(), sql, params);
}

int execSql(Connection &connection, const QString &sql, const Params &params)
{
    requireTx(connection, "execSql");
    beforeWrite(sql);
    QSqlQuery q(connection.database());
    prepare(q, connection, "execSql", sql);
    bind(q, params);
    execute(q, connection, "execSql", sql);
    const int changed = q.numRowsAffected();
    q.finish();
    return changed;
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
    requireTx(connection, "dropTableIfExists");
    const QString sql = QStringLiteral("DROP TABLE IF EXISTS \"") + table + u'"';
    beforeWrite(sql);
    QSqlQuery q(connection.database());
    if (!q.exec(sql))
        fail(connection, "dropTableIfExists", sql, q.lastError());
}

bool tableExists(Connection &connection, const QString &table)
{
    return !firstValue(connection, "tableExists",
                       QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                       {table})
                .isNull();
}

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

struct Statement::Impl
{
    Connection &connection;
    QString sql;
    QSqlQuery query;
    qint64 lastInsertId = 0;
};

Statement::Statement(Connection &connection, const QString &sql)
    : d(new Impl{connection, sql, QSqlQuery(connection.database()), 0})
{
    try {
        prepare(d->query, connection, "Statement", sql);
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
    requireTx(d->connection, "Statement::exec");
    beforeWrite(d->sql);
    bind(d->query, params);
    execute(d->query, d->connection, "Statement::exec", d->sql);
    const int changed = d->query.numRowsAffected();
    // Read before finish(): the driver forgets the id once the statement is reset.
    d->lastInsertId = d->query.lastInsertId().toLongLong();
    d->query.finish();
    return changed;
}

Rows Statement::select(const Params &params)
{
    bind(d->query, params);
    execute(d->query, d->connection, "Statement::select", d->sql);
    return fetchAll(d->query, d->connection, "Statement::select", d->sql);
}

qint64 Statement::lastInsertId() const
{
    return d->lastInsertId;
}

} // namespace Db
