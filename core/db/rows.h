#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace Db {

class Rows;

// The names of a result's columns and their lookup by name, without case
// (as the books name them). Made once per prepared statement and shared by
// every row set it reads, so no row set builds its own; a name as the
// statement spells it is one hash look-up.
class ColumnNames
{
public:
    explicit ColumnNames(QStringList names);

    const QStringList &names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    // -1 when there is no such column; of two names equal without case the
    // first wins.
    int indexOf(const QString &name) const;

private:
    QStringList m_names;
    QHash<QString, int> m_exact; // as spelled in the statement
    QHash<QString, int> m_lower; // lower-cased
};

// One fetched row; fields by name (case-insensitive, as the books name them).
class Row
{
public:
    Row(const Rows *rows, int index) : m_rows(rows), m_index(index) {}

    QVariant value(const QString &column) const;
    QVariant value(int column) const;
    // The field as text (NULL gives "", numbers as Db::numberText).
    QString text(const QString &column) const;
    double number(const QString &column) const;
    qint64 integer(const QString &column) const;
    bool isNull(const QString &column) const;
    int index() const { return m_index; }

private:
    const QVariant &cell(const QString &column) const;

    const Rows *m_rows;
    int m_index;
};

// A row set read to the end and detached from the database: nothing stays
// open on the connection, so a nested read cannot move it and a DROP TABLE
// is never blocked by it. The cells are one flat array, row after row.
class Rows
{
public:
    Rows() = default;
    Rows(QStringList columns, QList<QVariantList> data);
    // `cells` holds the rows one after the other, columns->count() cells each.
    Rows(std::shared_ptr<const ColumnNames> columns, QList<QVariant> cells);

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    int columnCount() const { return m_columns ? m_columns->count() : 0; }
    const QStringList &columns() const;
    // -1 when the row set has no such column.
    int columnIndex(const QString &column) const;
    // Throws DbError (kind Usage) when the column is missing.
    int requireColumn(const QString &column) const;

    Row at(int row) const { return Row(this, row); }
    Row operator[](int row) const { return at(row); }
    const QVariant &cell(int row, int column) const { return m_cells[row * m_width + column]; }
    // The rows as lists of fields (a copy).
    QList<QVariantList> data() const;

    class const_iterator
    {
    public:
        const_iterator(const Rows *rows, int index) : m_rows(rows), m_index(index) {}
        Row operator*() const { return Row(m_rows, m_index); }
        const_iterator &operator++() { ++m_index; return *this; }
        bool operator!=(const const_iterator &o) const { return m_index != o.m_index; }
        bool operator==(const const_iterator &o) const { return m_index == o.m_index; }

    private:
        const Rows *m_rows;
        int m_index;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count()); }

private:
    std::shared_ptr<const ColumnNames> m_columns;
    QList<QVariant> m_cells;
    int m_width = 0;
    int m_count = 0;
};

} // namespace Db
