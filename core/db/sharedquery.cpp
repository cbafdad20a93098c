/*
 * Keeps one named statement, its last result and a current row in step for every window that shows
 * them. open and requery read the whole result through openQuerySelect and pass it to setRows,
 * which stores the rows, hands the same snapshot to the RowsModel, clamps the current row and
 * emits opened and currentChanged. close empties the rows and the model and emits closed and
 * currentChanged(-1); it runs on its own when the connection signals aboutToClose. setQuerySql
 * only stores a statement, so open or requery must follow before any rows exist.
 */
#include "sharedquery.h"

#include "connection.h"
#include "dberror.h"
#include "numbers.h"
#include "rowsmodel.h"

namespace Db {

SharedQuery::SharedQuery(const QString &name, const QString &designSql, Connection &connection)
    : m_name(name)
    , m_designSql(designSql)
    , m_sql(designSql)
    , m_connection(connection)
    , m_model(new RowsModel(this))
{
    // Closing on the connection's signal drops rows read from an account set that is about to go
    // away.
    connect(&connection, &Connection::aboutToClose, this, &SharedQuery::close);
}

SharedQuery::~SharedQuery() = default;

void SharedQuery::setQuerySql(const QString &sql, const Params &params)
{
    // The old rows are dropped first, so no window keeps showing rows of a statement that is no
    // longer set.
    close();
    m_sql = sql;
    m_params = params;
}

void SharedQuery::openQuery(const QString &sql, const Params &params)
{
    setQuerySql(sql, params);
    open();
}

void SharedQuery::open()
{
    if (m_sql.isEmpty())
        throw DbError(DbError::Kind::Usage, QStringLiteral("open"),
                      QStringLiteral("no statement set on ") + m_name);
    Rows rows = openQuerySelect(m_connection, m_sql, m_params);
    setRows(std::move(rows), 0);
}

void SharedQuery::requery(const QString &keyColumn)
{
    QString key;
    const int position = m_current;
    const bool byKey = !keyColumn.isEmpty() && m_current >= 0;
    // The key is taken as text before the new read; current() would throw when there is no current
    // row, hence the m_current check above.
    if (byKey)
        key = current().text(keyColumn);
    Rows rows = openQuerySelect(m_connection, m_sql, m_params);
    // Without a key match the old position is kept; setRows then clamps it, so row 7 of a result
    // that is now 5 rows long becomes row 4.
    int target = position < 0 ? 0 : position;
    if (byKey) {
        const int column = rows.columnIndex(keyColumn);
        for (int i = 0; column >= 0 && i < rows.count(); ++i) {
            if (valueText(rows.cell(i, column)) == key) {
                target = i;
                break;
            }
        }
    }
    setRows(std::move(rows), target);
}

void SharedQuery::close()
{
    // An already closed, empty query returns early, so repeated closes emit no further signals.
    if (!m_open && m_rows.isEmpty())
        return;
    m_open = false;
    m_rows = Rows();
    m_model->setRows(Rows());
    m_current = -1;
    emit closed();
    emit currentChanged(-1);
}

void SharedQuery::setRows(Rows rows, int current)
{
    m_rows = std::move(rows);
    m_open = true;
    m_model->setRows(m_rows);
    // An empty result leaves no current row; otherwise any position is clamped into 0..count-1.
    m_current = m_rows.isEmpty() ? -1 : std::clamp(current, 0, m_rows.count() - 1);
    emit opened();
    emit currentChanged(m_current);
}

void SharedQuery::setCurrentIndex(int row)
{
    // An index out of range clears the current row rather than being clamped; a signal is emitted
    // only on a change.
    const int target = (row >= 0 && row < m_rows.count()) ? row : -1;
    if (target == m_current)
        return;
    m_current = target;
    emit currentChanged(m_current);
}

Row SharedQuery::current() const
{
    if (m_current < 0)
        throw DbError(DbError::Kind::Usage, QStringLiteral("current"),
                      QStringLiteral("no current row in ") + m_name);
    return m_rows.at(m_current);
}

bool SharedQuery::locate(const QString &column, const QString &value)
{
    const int c = m_rows.columnIndex(column);
    if (c < 0)
        return false;
    for (int i = 0; i < m_rows.count(); ++i) {
        // Cells are compared as valueText gives them, so a stored 3.0 matches the text "3".
        if (valueText(m_rows.cell(i, c)) == value) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace Db
