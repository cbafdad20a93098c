#pragma once

#include "rows.h"
#include "sql.h"

#include <QObject>
#include <QString>

namespace Db {

class Connection;
class RowsModel;

// A named query that several windows share: a statement, the rows it read,
// the current row, and a read-only model for grids. The rows are a detached
// snapshot, so a shown grid never holds a cursor on the database. When the
// connection closes (the account set is switched), the query closes too.
class SharedQuery : public QObject
{
    Q_OBJECT
public:
    SharedQuery(const QString &name, const QString &designSql, Connection &connection);
    ~SharedQuery() override;

    const QString &name() const { return m_name; }
    const QString &sql() const { return m_sql; }

    // Closes the query and sets its statement without running it.
    void setQuerySql(const QString &sql, const Params &params = {});
    // setQuerySql, then open().
    void openQuery(const QString &sql, const Params &params = {});
    // Runs the statement set last (the design statement when none was set).
    void open();
    // Runs the statement again; the current row stays on the same key
    // column value when `keyColumn` is given, else on the same position.
    void requery(const QString &keyColumn = {});
    void close();
    bool isOpen() const { return m_open; }

    const Rows &rows() const { return m_rows; }
    int count() const { return m_rows.count(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    // -1 when the query is closed or empty.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int row);
    // The current row; throws DbError (kind Usage) when there is none.
    Row current() const;
    // Moves to the first row whose column equals `value` as text; false (and
    // no move) when none does.
    bool locate(const QString &column, const QString &value);

    RowsModel *model() const { return m_model; }

signals:
    void opened();
    void closed();
    void currentChanged(int row);

private:
    void setRows(Rows rows, int current);

    QString m_name;
    QString m_designSql;
    QString m_sql;
    Params m_params;
    Connection &m_connection;
    Rows m_rows;
    int m_current = -1;
    bool m_open = false;
    RowsModel *m_model;
};

} // namespace Db
