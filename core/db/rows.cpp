#include "rows.h"

#include "dberror.h"
#include "numbers.h"

namespace Db {

Rows::Rows(QStringList columns, QList<QVariantList> data)
    : m_columns(std::move(columns))
    , m_data(std::move(data))
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString key = m_columns[i].toLower();
        if (!m_index.contains(key)) // the first of two equal names wins
            m_index.insert(key, i);
    }
}

int Rows::columnIndex(const QString &column) const
{
    return m_index.value(column.toLower(), -1);
}

int Rows::requireColumn(const QString &column) const
{
    const int i = columnIndex(column);
    if (i < 0)
        throw DbError(DbError::Kind::Usage, QStringLiteral("field"),
                      QStringLiteral("no column named ") + column);
    return i;
}

QVariant Row::value(const QString &column) const
{
    return m_rows->cell(m_index, m_rows->requireColumn(column));
}

QVariant Row::value(int column) const
{
    return m_rows->cell(m_index, column);
}

QString Row::text(const QString &column) const
{
    return valueText(value(column));
}

double Row::number(const QString &column) const
{
    return value(column).toDouble();
}

qint64 Row::integer(const QString &column) const
{
    return value(column).toLongLong();
}

bool Row::isNull(const QString &column) const
{
    return value(column).isNull();
}

} // namespace Db
