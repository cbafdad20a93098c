#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Db {

class Rows;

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
    const Rows *m_rows;
    int m_index;
};

// A row set read to the end and detached from the database: nothing stays
// open on the connection, so a nested read cannot move it and a DROP TABLE
// is never blocked by it.
class Rows
{
public:
    Rows() = default;
    Rows(QStringList columns, QList<QVariantList> data);

    int count() const { return int(m_data.size()); }
    bool isEmpty() const { return m_data.isEmpty(); }
    const QStringList &columns() const { return m_columns; }
    // -1 when the row set has no such column.
    int columnIndex(const QString &column) const;
    // Throws DbError (kind Usage) when the column is missing.
    int requireColumn(const QString &column) const;

    Row at(int row) const { return Row(this, row); }
    Row operator[](int row) const { return at(row); }
    const QVariant &cell(int row, int column) const { return m_data[row][column]; }
    const QList<QVariantList> &data() const { return m_data; }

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
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-cased name -> column
    QList<QVariantList> m_data;
};

} // namespace Db
