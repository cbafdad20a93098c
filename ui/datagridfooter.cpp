// The grid's footer row: counts, sums and set values per column, computed over
// every row the filter keeps. The bar that draws them is in gridbars.cpp.

#include "datagrid.h"

#include "db/numbers.h"
#include "gridbars.h"
#include "gridcell.h"
#include "gridmodel.h"
#include "gridproxy.h"
#include "services/text.h"

#include <QTimer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace GridCell;

// The footers are computed over the shown rows, so they are computed again
// only when what they count changes: the rows, a cell, the filter, a
// column's footer or format, the display. That marks them dirty and starts
// the footer timer, which computes them once the change is done and tells
// the window (footersUpdated). A window's own value is not such a change: it
// marks only the texts dirty and repaints the bar, and starts no timer, so a
// window that answers footersUpdated by setting values is never answered
// again; and a value set to what the footer already holds changes nothing.

void DataGrid::setFooter(const QString &field, const Grid::Footer &footer)
{
    m_model->cols[requireColumn(field)].decl.footer = footer;
    footerInputsChanged();
    updateBars();
}

void DataGrid::footerInputsChanged()
{
    m_footersDirty = true;
    m_footerTimer->start();
}

void DataGrid::footerValuesChanged()
{
    m_footersDirty = true;
    updateBars();
}

QString DataGrid::formatFooterNumber(int column, double value) const
{
    const Grid::Column &c = m_model->cols[column].decl;
    switch (c.format) {
    case Grid::Format::Money:
        return Text::formatMoneySummary(value, moneyDecimals(c, m_model->shown));
    case Grid::Format::Quantity:
        return Text::formatQty(value, qtyDecimals(c, m_model->shown));
    case Grid::Format::Fixed:
        return Text::formatFloat(fixedPattern(c.decimals), value);
    default:
        // Stored amounts carry six decimals; the sum's binary noise goes.
        return Db::numberText(Db::round(value, 6));
    }
}

double DataGrid::footerSum(const QString &field) const
{
    const int column = requireColumn(field);
    // Compensated summation, so 10,000 amounts add up as the database adds them.
    double sum = 0;
    double compensation = 0;
    const int n = m_proxy->rowCount();
    for (int i = 0; i < n; ++i) {
        const int row = m_proxy->mapToSource(m_proxy->index(i, 0)).row();
        double v = 0;
        if (!numberOf(m_model->raw(row, column), &v))
            continue;
        const double t = sum + v;
        compensation += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
    }
    return sum + compensation;
}

void DataGrid::computeFooters() const
{
    if (!m_footersDirty)
        return;
    m_footerTexts.clear();
    const int shown = m_proxy->rowCount();
    for (int c = 0; c < m_model->cols.size(); ++c) {
        const Grid::Column &col = m_model->cols[c].decl;
        const Grid::Footer &f = col.footer;
        QString text;
        const auto value = m_footerValues.constFind(col.field.toLower());
        if (value != m_footerValues.cend()) {
            double d = 0;
            text = isNumberType(*value) && numberOf(*value, &d) ? f.text + formatFooterNumber(c, d)
                                                                : value->toString();
        } else {
            switch (f.kind) {
            case Grid::Footer::Kind::None:
                break;
            case Grid::Footer::Kind::Count:
                text = f.text + QString::number(shown);
                break;
            case Grid::Footer::Kind::Sum:
                text = f.text + formatFooterNumber(c, footerSum(col.field));
                break;
            case Grid::Footer::Kind::Text:
                text = f.text;
                break;
            }
        }
        if (!text.isEmpty())
            m_footerTexts.insert(c, text);
    }
    m_footersDirty = false;
}

QString DataGrid::footerText(const QString &field) const
{
    const int column = requireColumn(field);
    computeFooters();
    return m_footerTexts.value(column);
}

void DataGrid::setFooterValue(const QString &field, const QVariant &value)
{
    requireColumn(field);
    const QString key = field.toLower();
    const auto held = m_footerValues.constFind(key);
    // Of the same type too: 5 and "5" show differently.
    if (held != m_footerValues.cend() && held->metaType() == value.metaType() && *held == value)
        return;
    m_footerValues.insert(key, value);
    footerValuesChanged();
}

void DataGrid::clearFooterValue(const QString &field)
{
    if (m_footerValues.remove(field.toLower()) > 0)
        footerValuesChanged();
}

void DataGrid::clearFooterValues()
{
    if (m_footerValues.isEmpty())
        return;
    m_footerValues.clear();
    footerValuesChanged();
}
