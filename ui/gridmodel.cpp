// The grid's model over every row of its row set: columns, what each cell shows,
// and the edits of tick and drop-down cells. Filter and sort are the proxy's.

#include "gridmodel.h"

#include "db/numbers.h"
#include "gridcell.h"
#include "services/session.h"
#include "services/text.h"

#include <QSet>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using namespace GridCell;

// A flat table: a valid parent has no children, so it reports 0 rows. The same rule holds for
// columns.
int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.count();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(cols.size());
}

// Rejects indexes of another model and any row or column beyond the present rows and cols. After
// setRows or setDeclared shrinks the table, an older index fails here instead of reading past the
// lists.
bool GridModel::inRange(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < rows.count()
        && index.column() < cols.size();
}

// rowColumn is -1 when the row set lacks the declared field. Such cells read as null, so they show
// empty text and sort before every value.
QVariant GridModel::raw(int row, int column) const
{
    const int rc = cols[column].rowColumn;
    return rc < 0 ? QVariant() : rows.cell(row, rc);
}

// A null value shows empty in every format. Each numeric format shows the stored text when
// numberOf cannot read a number, so "n/a" in a Money column shows as "n/a". Icon and Tick cells
// show no text; their picture or check box comes from data().
QString GridModel::display(int row, int column) const
{
    const Grid::Column &c = cols[column].decl;
    const QVariant v = raw(row, column);
    if (v.isNull())
        return {};
    double d = 0;
    switch (c.format) {
    case Grid::Format::Auto:
    case Grid::Format::Text:
        return Db::valueText(v);
    case Grid::Format::Money:
        return numberOf(v, &d)
            ? Text::formatMoney(d, moneyDecimals(c, shown), shown.hideCurrencySign)
            : Db::valueText(v);
    case Grid::Format::Quantity:
        return numberOf(v, &d) ? Text::formatQty(d, qtyDecimals(c, shown)) : Db::valueText(v);
    case Grid::Format::Fixed:
        return numberOf(v, &d) ? Text::formatFloat(fixedPattern(c.decimals), d) : Db::valueText(v);
    case Grid::Format::Date: {
        const QDateTime dt = dateTimeOf(v);
        return dt.isValid() ? dt.toString(c.datePattern) : Db::valueText(v);
    }
    case Grid::Format::Icon:
    case Grid::Format::Tick:
        return {};
    }
    return {};
}

// Icon and tick cells show no text, so the header filter compares their stored value instead.
// Every other column compares the formatted text, so a Money filter must match the money text as
// shown.
QString GridModel::filterText(int row, int column) const
{
    const Grid::Column &c = cols[column].decl;
    if (c.format == Grid::Format::Icon || isTick(c))
        return Db::valueText(raw(row, column));
    return display(row, column);
}

// Any nonzero number ticks the box, so 2 or -1 is ticked and 0 is not. Values that are not numbers
// go by Session::isTrue on their text.
bool GridModel::ticked(int row, int column) const
{
    const QVariant v = raw(row, column);
    double d = 0;
    if (numberOf(v, &d))
        return d != 0;
    return Session::isTrue(v.toString());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!inRange(index))
        return {};
    const int row = index.row();
    const int column = index.column();
    const Grid::Column &c = cols[column].decl;
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case Qt::EditRole:
        return raw(row, column);
    // Numeric formats align right. An Auto column aligns right only in rows whose raw value has a
    // number type, so one Auto column can mix alignments. Icon and tick columns are centred, and
    // every cell is centred vertically.
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = Qt::AlignLeft;
        if (isNumericFormat(c.format) || (c.format == Grid::Format::Auto && isNumberType(raw(row, column))))
            a = Qt::AlignRight;
        else if (c.format == Grid::Format::Icon || isTick(c))
            a = Qt::AlignHCenter;
        return QVariant::fromValue(a | Qt::AlignVCenter);
    }
    case Qt::CheckStateRole:
        if (isTick(c))
            return ticked(row, column) ? Qt::Checked : Qt::Unchecked;
        return {};
    // The number is used as an index into the column's icons, cut to an int, so 2.7 picks
    // icons[2]. Negative, out-of-range or non-numeric values give no picture.
    case Qt::DecorationRole:
        if (c.format == Grid::Format::Icon) {
            double d = -1;
            if (numberOf(raw(row, column), &d) && d >= 0 && d < c.icons.size())
                return c.icons.at(int(d));
        }
        return {};
    // The row colour wins over the column's text colour. An invalid colour from rowColour falls
    // back to the column's colour.
    case Qt::ForegroundRole:
        if (rowColour) {
            const QColor colour = rowColour(row);
            if (colour.isValid())
                return colour;
        }
        if (c.textColour.isValid())
            return c.textColour;
        return {};
    default:
        return {};
    }
}

// Horizontal headers give the declared caption. Vertical headers count model rows from 1;
// GridProxy answers the vertical header of the shown rows itself.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= cols.size())
            return {};
        if (role == Qt::DisplayRole)
            return cols[section].decl.caption;
        return {};
    }
    if (role == Qt::DisplayRole && section >= 0 && section < rows.count())
        return section + 1;
    return {};
}

// Cells are read-only when the column has no edit kind or its field is missing from the rows. The
// editable callback can refuse a cell by row and field. Tick columns become checkable, never
// text-editable, and drop-down columns become editable.
Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!inRange(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const ModelColumn &mc = cols[index.column()];
    if (mc.decl.edit == Grid::Edit::None || mc.rowColumn < 0)
        return f;
    if (editable && !editable(index.row(), mc.decl.field))
        return f;
    if (mc.decl.edit == Grid::Edit::Tick)
        f |= Qt::ItemIsUserCheckable;
    else
        f |= Qt::ItemIsEditable;
    return f;
}

// Accepts only a tick through CheckStateRole or a drop-down value through EditRole. Each is
// checked against flags() again, so a cell refused by editable() rejects the write. A tick is
// stored as 1 or 0.
bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!inRange(index))
        return false;
    const ModelColumn &mc = cols[index.column()];
    QVariant stored;
    if (mc.decl.edit == Grid::Edit::Tick && role == Qt::CheckStateRole
        && (flags(index) & Qt::ItemIsUserCheckable))
        stored = qlonglong(value.toInt() == Qt::Checked ? 1 : 0);
    else if (mc.decl.edit == Grid::Edit::DropDown && role == Qt::EditRole
             && (flags(index) & Qt::ItemIsEditable))
        stored = value.toString();
    else
        return false;
    // The row set is rebuilt from a changed copy of its data with the same columns. dataChanged
    // and edited run only after the new value is in rows, so the callback reads the updated row.
    QList<QVariantList> data = rows.data();
    data[index.row()][mc.rowColumn] = stored;
    rows = Db::Rows(rows.columns(), data);
    emit dataChanged(index, index);
    if (edited)
        edited(index.row(), mc.decl.field, stored);
    return true;
}

// Fields must be nonempty and unique regardless of case, so "Code" and "code" clash and throw
// std::invalid_argument. A missing caption becomes the field name, and a width of 0 or less
// becomes 80.
void GridModel::setDeclared(const QList<Grid::Column> &declared)
{
    beginResetModel();
    QList<ModelColumn> next;
    QSet<QString> names;
    for (Grid::Column d : declared) {
        if (d.field.isEmpty() || names.contains(d.field.toLower()))
            throw std::invalid_argument("empty or repeated grid column: " + d.field.toStdString());
        names.insert(d.field.toLower());
        if (d.caption.isEmpty())
            d.caption = d.field;
        if (d.width <= 0)
            d.width = 80;
        ModelColumn m;
        m.decl = d;
        next << m;
    }
    // Undeclared columns that are not redeclared stay after the declared ones. They are visible
    // only when nothing was declared.
    for (const ModelColumn &c : std::as_const(cols)) {
        if (!c.declared && !names.contains(c.decl.field.toLower())) {
            ModelColumn m = c;
            m.decl.visible = next.isEmpty();
            next << m;
        }
    }
    cols = next;
    resolve();
    endResetModel();
}

// Declared columns keep their order. Each row-set field without a column is appended, matched
// regardless of case, and takes back its earlier undeclared state when it had one. For example,
// with declared {code, name} and rows {CODE, name, price}, only price is appended, and it is
// hidden because declared columns exist.
void GridModel::setRows(const Db::Rows &newRows)
{
    beginResetModel();
    rows = newRows;
    QHash<QString, ModelColumn> old;
    QList<ModelColumn> next;
    int declaredCount = 0;
    for (const ModelColumn &c : std::as_const(cols)) {
        if (c.declared) {
            next << c;
            ++declaredCount;
        } else {
            old.insert(c.decl.field.toLower(), c);
        }
    }
    QSet<QString> names;
    for (const ModelColumn &c : std::as_const(next))
        names.insert(c.decl.field.toLower());
    for (const QString &field : rows.columns()) {
        const QString key = field.toLower();
        if (names.contains(key))
            continue;
        names.insert(key);
        ModelColumn m = old.value(key);
        // old.value returns an empty ModelColumn for a field it lacks, so an empty field marks a
        // column seen for the first time.
        if (m.decl.field.isEmpty()) {
            m.declared = false;
            m.decl.field = field;
            m.decl.caption = field;
            m.decl.visible = declaredCount == 0;
        }
        next << m;
    }
    cols = next;
    resolve();
    endResetModel();
}

// Refreshes the header and every cell of one column. There is no dataChanged without rows, since
// index(-1, column) would be invalid.
void GridModel::columnChanged(int column)
{
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (rows.count() > 0)
        emit dataChanged(index(0, column), index(rows.count() - 1, column));
}

void GridModel::displayChanged()
{
    if (rows.count() > 0 && !cols.isEmpty())
        emit dataChanged(index(0, 0), index(rows.count() - 1, int(cols.size()) - 1),
                         {Qt::DisplayRole});
}

void GridModel::rowColoursChanged()
{
    if (rows.count() > 0 && !cols.isEmpty())
        emit dataChanged(index(0, 0), index(rows.count() - 1, int(cols.size()) - 1),
                         {Qt::ForegroundRole});
}

// Must follow every change of cols or rows: it finds each column's place in the row set again and
// rebuilds the lowercase field map that columnOf reads.
void GridModel::resolve()
{
    m_byField.clear();
    for (int i = 0; i < cols.size(); ++i) {
        cols[i].rowColumn = rows.columnIndex(cols[i].decl.field);
        m_byField.insert(cols[i].decl.field.toLower(), i);
    }
}
