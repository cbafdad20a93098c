// The grid's export: the shown rows and columns as a worksheet, numbers as shown,
// written to .xlsx. Columns, rows and their display are in datagrid.cpp.

#include "datagrid.h"

#include "db/numbers.h"
#include "dialogs.h"
#include "gridcell.h"
#include "gridmodel.h"
#include "gridproxy.h"
#include "services/text.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;
using namespace GridCell;

namespace {

// Builds one worksheet cell from the stored value of a model row and column, following the
// column's display format so the sheet holds what the grid shows; a null value gives an empty
// cell.
Sheet::Cell exportCell(const GridModel &model, int row, int column)
{
    const Grid::Column &c = model.cols[column].decl;
    const QVariant v = model.raw(row, column);
    if (v.isNull())
        return {};
    double d = 0;
    switch (c.format) {
    case Grid::Format::Money: {
        const int dec = moneyDecimals(c, model.shown);
        // A Money value that is not a number goes out as its stored text rather than being
        // dropped.
        if (!numberOf(v, &d))
            return Sheet::Cell::text(Db::valueText(v));
        // When Text::isDisplayDecimals rejects the decimals, the number is written unrounded and
        // without a number format.
        if (!Text::isDisplayDecimals(dec))
            return Sheet::Cell::number(d);
        return Sheet::Cell::number(shownRound(d, dec),
                                   excelMoneyFormat(dec, model.shown.hideCurrencySign));
    }
    case Grid::Format::Quantity: {
        const int dec = qtyDecimals(c, model.shown);
        if (!numberOf(v, &d))
            return Sheet::Cell::text(Db::valueText(v));
        if (!Text::isDisplayDecimals(dec))
            return Sheet::Cell::number(d);
        return Sheet::Cell::number(shownRound(d, dec), Text::qtyFormat(dec));
    }
    case Grid::Format::Fixed:
        if (!numberOf(v, &d))
            return Sheet::Cell::text(Db::valueText(v));
        // Unlike Money and Quantity, Fixed takes c.decimals as given, with no fallback to the
        // grid's Display.
        return Sheet::Cell::number(shownRound(d, c.decimals), fixedPattern(c.decimals));
    case Grid::Format::Date: {
        const QDateTime dt = dateTimeOf(v);
        // Only a value at midnight whose pattern shows no hours becomes a real date cell; a time
        // such as 14:30, or a pattern with "HH", sends the cell's displayed text instead.
        if (dt.isValid() && dt.time() == QTime(0, 0) && !c.datePattern.contains(u'H'))
            return Sheet::Cell::date(dt.date());
        return Sheet::Cell::text(model.display(row, column));
    }
    case Grid::Format::Text:
        return Sheet::Cell::text(Db::valueText(v));
    case Grid::Format::Auto:
    case Grid::Format::Icon:
    case Grid::Format::Tick:
        // Shown as its text of at most 15 significant digits, and stored so.
        if (isNumberType(v))
            return Sheet::Cell::number(Db::numberText(v.toDouble()).toDouble());
        return Sheet::Cell::text(Db::valueText(v));
    }
    return {};
}

} // namespace

Sheet::Grid DataGrid::exportGrid() const
{
    Sheet::Grid grid;
    // Columns follow shownFields, so hidden or rights-denied columns never reach the sheet, and
    // titles, bands and cells share one column index.
    const QStringList shown = shownFields();
    QList<int> columns;
    for (const QString &f : shown)
        columns << columnOf(f);
    for (int i = 0; i < columns.size(); ++i) {
        const Grid::Column &c = m_model->cols[columns[i]].decl;
        grid.titles << c.caption;
        if (c.format == Grid::Format::Text)
            grid.textColumns.insert(i);
    }
    if (!m_bands.isEmpty()) {
        // -2 matches no band index, so the first shown column always opens a band. Neighbouring
        // columns of the same band, or neighbouring unbanded ones (-1), widen the last band
        // instead of opening another. For example, fields a and b in band 0 followed by c and d in
        // none give two bands of span 2, the second without a caption. A field listed in several
        // bands counts for the first.
        int previous = -2;
        for (const QString &f : shown) {
            int band = -1;
            for (int b = 0; b < m_bands.size() && band < 0; ++b)
                if (m_bands[b].fields.contains(f, Qt::CaseInsensitive))
                    band = b;
            if (band == previous && !grid.bands.isEmpty()) {
                ++grid.bands.last().span;
            } else {
                grid.bands << Sheet::Band{band >= 0 ? m_bands[band].caption : QString(), 1};
                previous = band;
            }
        }
    }
    // Rows come from shownRows, so the sheet has only the rows the filters keep, in screen order.
    const QList<int> rows = shownRows();
    grid.rows.reserve(rows.size());
    for (int row : rows) {
        QList<Sheet::Cell> cells;
        cells.reserve(columns.size());
        for (int column : std::as_const(columns))
            cells << exportCell(*m_model, row, column);
        grid.rows << cells;
    }
    return grid;
}

// Returns whatever Sheet::writeXlsx returns for the path.
QString DataGrid::exportXlsx(const QString &path) const
{
    return Sheet::writeXlsx(path, exportGrid());
}

QString DataGrid::exportWithDialog() const
{
    const QString path =
        Dialogs::fileDialogs().saveFileName(u"导出Excel表格"_s, QString(), u"Excel表格 (*.xlsx)"_s);
    // Cancelling the dialog writes nothing and returns "".
    if (path.isEmpty())
        return {};
    return exportXlsx(path);
}
