// The rows the grid shows, filtered (code and header filters) and sorted, with
// their row numbers. The rows and cells themselves are the model's.

#include "gridproxy.h"

#include "db/numbers.h"
#include "gridcell.h"
#include "gridmodel.h"

#include <QColor>

using namespace Qt::Literals::StringLiterals;
using namespace GridCell;

// The sort role is EditRole, but lessThan reads raw values straight from the model.
GridProxy::GridProxy(DataGrid *grid, GridModel *source) : QSortFilterProxyModel(grid), m_src(source)
{
    setSourceModel(source);
    setSortRole(Qt::EditRole);
}

// Field names are resolved at call time: criteria against row-set columns and header filters
// against model columns. Call refilter again after rows or columns change. A header filter on an
// unknown field is dropped; a criterion on a missing field stays and compares empty text.
void GridProxy::refilter()
{
    m_criteria.clear();
    for (const Grid::Criterion &c : std::as_const(criteria))
        m_criteria << Resolved{m_src->rows.columnIndex(c.field), c.op, c.value};
    m_header.clear();
    for (auto it = headerFilters.cbegin(); it != headerFilters.cend(); ++it) {
        const int column = m_src->columnOf(it.key());
        if (column >= 0)
            m_header << qMakePair(column, it.value());
    }
    invalidateFilter();
}

// Vertical headers number the shown rows from 1 in their filtered, sorted order. The row whose
// source row is currentSourceRow is drawn in red.
QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return QSortFilterProxyModel::headerData(section, orientation, role);
    if (section < 0 || section >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return section + 1;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    case Qt::ForegroundRole:
        if (currentSourceRow >= 0 && mapToSource(index(section, 0)).row() == currentSourceRow)
            return QColor(Qt::red);
        return {};
    default:
        return {};
    }
}

// Repaints every row number so the red mark follows the current row.
void GridProxy::currentMoved()
{
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// Criteria compare the raw stored text regardless of case. With Combine::And every criterion must
// match, otherwise any one is enough. Every header filter must then equal the model's filterText
// exactly, regardless of case.
bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_criteria.isEmpty()) {
        bool any = false;
        bool all = true;
        for (const Resolved &c : m_criteria) {
            const QString text = c.rowColumn < 0
                ? QString()
                : Db::valueText(m_src->rows.cell(sourceRow, c.rowColumn));
            bool match = false;
            switch (c.op) {
            case Grid::Criterion::Op::Contains:
                match = text.contains(c.value, Qt::CaseInsensitive);
                break;
            case Grid::Criterion::Op::BeginsWith:
                match = text.startsWith(c.value, Qt::CaseInsensitive);
                break;
            case Grid::Criterion::Op::Equals:
                match = text.compare(c.value, Qt::CaseInsensitive) == 0;
                break;
            }
            any = any || match;
            all = all && match;
        }
        if (!(combine == Grid::Combine::And ? all : any))
            return false;
    }
    for (const auto &h : m_header) {
        if (m_src->filterText(sourceRow, h.first).compare(h.second, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Nulls sort first. Two values of number type compare as numbers. Text that both read as numbers
// compares numerically unless the column is Text, so "9" sorts before "10". Anything else compares
// as text regardless of case.
bool GridProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant a = m_src->raw(left.row(), left.column());
    const QVariant b = m_src->raw(right.row(), right.column());
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    double x = 0;
    double y = 0;
    if (isNumberType(a) && isNumberType(b))
        return a.toDouble() < b.toDouble();
    if (numberOf(a, &x) && numberOf(b, &y) && m_src->cols[left.column()].decl.format != Grid::Format::Text)
        return x < y;
    return QString::compare(Db::valueText(a), Db::valueText(b), Qt::CaseInsensitive) < 0;
}
