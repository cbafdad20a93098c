/*
 * Holds query results in memory with no tie to the database. ColumnNames maps each column name to
 * its index through two hashes: one for names spelled exactly as in the statement and one for
 * lower-cased names. Rows keeps every cell in one flat list, row after row, so cell (r, c) sits at
 * r × width + c, and it shares its ColumnNames through a shared_ptr. Row is only a pointer to its
 * Rows plus a row index, so it is valid only while that Rows object is alive, and its lookups by
 * name throw through requireColumn.
 */
#include "rows.h"

#include "dberror.h"
#include "numbers.h"

namespace Db {

ColumnNames::ColumnNames(QStringList names)
    : m_names(std::move(names))
{
    m_exact.reserve(m_names.size());
    m_lower.reserve(m_names.size());
    // With the names Id, ID and id, all three spellings go into the exact hash and all map to
    // index 0, as does any other spelling of the name through the lower-cased hash.
    for (int i = 0; i < m_names.size(); ++i) {
        const QString key = m_names[i].toLower();
        const auto first = m_lower.constFind(key);
        const int target = first == m_lower.cend() ? i : *first;
        if (first == m_lower.cend())
            m_lower.insert(key, i);
        // For an exact duplicate the first index stays; insert would replace it.
        if (!m_exact.contains(m_names[i]))
            m_exact.insert(m_names[i], target);
    }
}

int ColumnNames::indexOf(const QString &name) const
{
    // Callers nearly always spell a column as the statement does; only the
    // other spellings pay for lower-casing.
    const auto exact = m_exact.constFind(name);
    if (exact != m_exact.cend())
        return *exact;
    return m_lower.value(name.toLower(), -1);
}

Rows::Rows(QStringList columns, QList<QVariantList> data)
    : m_columns(std::make_shared<const ColumnNames>(std::move(columns)))
    , m_width(m_columns->count())
    , m_count(int(data.size()))
{
    m_cells.reserve(qsizetype(m_width) * m_count);
    for (QVariantList &row : data) {
        // Short rows are padded with null cells and long rows are cut to the width, so the row ×
        // width arithmetic holds for every row.
        row.resize(m_width);
        for (QVariant &cell : row)
            m_cells.append(std::move(cell));
    }
}

Rows::Rows(std::shared_ptr<const ColumnNames> columns, QList<QVariant> cells)
    : m_columns(std::move(columns))
    , m_cells(std::move(cells))
    , m_width(m_columns ? m_columns->count() : 0)
    , m_count(m_width > 0 ? int(m_cells.size() / m_width) : 0)
{
}

const QStringList &Rows::columns() const
{
    // columns() returns a reference, so a row set with no names needs a lasting empty list to
    // point at.
    static const QStringList none;
    return m_columns ? m_columns->names() : none;
}

int Rows::columnIndex(const QString &column) const
{
    return m_columns ? m_columns->indexOf(column) : -1;
}

int Rows::requireColumn(const QString &column) const
{
    const int i = columnIndex(column);
    if (i < 0)
        throw DbError(DbError::Kind::Usage, QStringLiteral("field"),
                      QStringLiteral("no column named ") + column);
    return i;
}

QList<QVariantList> Rows::data() const
{
    QList<QVariantList> rows;
    rows.reserve(m_count);
    // Each row is copied out of its slice of the flat list.
    for (int r = 0; r < m_count; ++r)
        rows.append(QVariantList(m_cells.cbegin() + qsizetype(r) * m_width,
                                 m_cells.cbegin() + qsizetype(r + 1) * m_width));
    return rows;
}

const QVariant &Row::cell(const QString &column) const
{
    // An unknown name throws here, so Row's accessors never read a wrong cell; value(int) does no
    // such check.
    return m_rows->cell(m_index, m_rows->requireColumn(column));
}

QVariant Row::value(const QString &column) const
{
    return cell(column);
}

QVariant Row::value(int column) const
{
    return m_rows->cell(m_index, column);
}

QString Row::text(const QString &column) const
{
    return valueText(cell(column));
}

double Row::number(const QString &column) const
{
    return cell(column).toDouble();
}

qint64 Row::integer(const QString &column) const
{
    return cell(column).toLongLong();
}

bool Row::isNull(const QString &column) const
{
    return cell(column).isNull();
}

} // namespace Db
