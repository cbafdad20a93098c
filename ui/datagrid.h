#pragma once

#include "db/rows.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "sheet/writer.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QMenu;
class GridModel;
class GridProxy;
class GridHeader;
class GridFooterBar;
class GridBandBar;
class GridDelegate;
class QScrollBar;
class QTableView;
class QTimer;

// The list grid of every window: a table over a row set read from the
// database (a statement, a shared query or plain rows), with declared
// columns and their display formats, a footer row of counts and sums, code
// and header filters, sorting, an optional band row, row numbers, editable
// tick and drop-down columns and the spreadsheet export. Rows are addressed
// by their index in the row set ("row"), whatever the sort and filter; sort,
// filter, footers and export always see every row, never only those on
// screen.
namespace Grid {

// How a column shows its values.
enum class Format {
    Auto,     // numbers by Db::numberText, everything else as stored
    Text,     // as stored, numbers never formatted (codes)
    Money,    // the money display format (Text::moneyFormat)
    Quantity, // the quantity display format (Text::qtyFormat)
    Fixed,    // a fixed number of decimals ("0.0000" for a discount rate)
    Date,     // a date or date-time text shown by datePattern
    Icon,     // the value picks an icon from `icons`
    Tick      // a check box, ticked for a value other than 0 / empty
};

// Rights a column needs; a column whose right is missing is hidden and no
// code or layout file can show it.
enum Right {
    NoRight = 0,
    CostRight = 1,      // the operator may see cost prices
    SalePriceRight = 2  // the operator may see sale prices
};

// What the operator may see in a grid and how it writes numbers. The grid
// reads no login state: its owner hands these in (DataGrid::setDisplay) from
// the login it runs under. Until then a grid grants no right and shows two
// decimals with the currency sign.
struct Display
{
    int rights = NoRight;          // the Right flags granted
    int moneyDecimals = 2;         // Money columns without decimals of their own
    int qtyDecimals = 2;           // Quantity columns without decimals of their own
    bool hideCurrencySign = false; // money cells without "￥"
    bool operator==(const Display &) const = default;
};

// What the footer row shows under a column.
struct Footer
{
    enum class Kind { None, Count, Sum, Text };
    Kind kind = Kind::None;
    // Text: the text shown. Count and Sum: put before the value ("记录数：").
    QString text;
    // The shared footer style cxStyleRed; false: the grid's own font and colour.
    bool red = true;
};

// Editing in the grid: the grid never writes to the database; every edit
// is reported by DataGrid::cellEdited and kept in the grid's rows.
enum class Edit { None, Tick, DropDown };

struct Column
{
    QString field;
    QString caption;        // empty: the field name
    int width = 80;
    bool visible = true;
    Format format = Format::Auto;
    // Money and Quantity: -1 takes the decimals of the grid's Display;
    // Fixed: the number of decimals.
    int decimals = -1;
    QString datePattern = QStringLiteral("yyyy-MM-dd");
    int rights = NoRight;   // Right flags
    Footer footer;
    Edit edit = Edit::None;
    QStringList items;      // the choices of a drop-down column
    QList<QIcon> icons;     // Icon: the icon of value 0, 1, 2, ...
    // The text colour of every cell of the column; a row's colour
    // (setRowColourHook) wins. Invalid: the grid's own.
    QColor textColour;
};

// A caption over several neighbouring columns (banded grids).
struct Band
{
    QString caption;
    QStringList fields;
};

struct Criterion
{
    enum class Op { Contains, BeginsWith, Equals };
    QString field;          // any field of the rows, shown or not
    Op op = Op::Contains;
    QString value;          // compared with the stored value as text, ignoring case
};

enum class Combine { And, Or };

// A column as a layout keeps it.
struct ColumnState
{
    QString field;
    int width = 0;
    bool visible = true;    // as asked for; rights may still hide the column
    bool operator==(const ColumnState &) const = default;
};

// The shared footer style: red text in Tahoma at 11 pixels, or the default
// sans-serif face where Tahoma is missing.
struct Style
{
    QColor textColour;
    QFont font;
};
const Style &cxStyleRed();

} // namespace Grid

class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // ---- Columns ----------------------------------------------------------
    // Functions taking a field throw std::invalid_argument for a field the
    // grid has no column for (a programming error, not a user's).
    //
    // Declares the columns in their order. Fields of the rows that are not
    // declared follow them, hidden, captioned with their name; a grid with
    // no declared column shows every field of its rows. Rights are applied.
    void setColumns(const QList<Grid::Column> &columns);
    // Every column's field: the declared ones, then the others.
    QStringList fields() const;
    bool hasColumn(const QString &field) const;
    const Grid::Column &column(const QString &field) const;
    // The shown columns in screen order.
    QStringList shownFields() const;

    void setColumnVisible(const QString &field, bool visible);
    // Visible as asked for and allowed by the rights.
    bool isColumnShown(const QString &field) const;
    // A column that is not allowed stays hidden until it is allowed again.
    void setColumnAllowed(const QString &field, bool allowed);
    bool isColumnAllowed(const QString &field) const;
    // The rights and number formats the grid shows with; the columns that
    // declare rights are hidden or allowed again, and every cell and footer
    // is shown with the new decimals. Owners hand in the login's at each
    // opening, as the login's rights are read again at every activation of
    // the main window.
    void setDisplay(const Grid::Display &display);
    const Grid::Display &display() const;

    void setColumnCaption(const QString &field, const QString &caption);
    void setColumnFormat(const QString &field, Grid::Format format, int decimals = -1);
    void setColumnWidth(const QString &field, int width);
    int columnWidth(const QString &field) const;

    // Captions over groups of columns; the columns of a banded grid keep
    // their declared order. An empty list removes the band row.
    void setBands(const QList<Grid::Band> &bands);

    // ---- Rows -------------------------------------------------------------
    // Each way of giving rows replaces the one before (a bound query is let go).
    void setRows(const Db::Rows &rows);
    // Reads the rows of a SELECT on the account set and shows them.
    void open(const QString &sql, const Db::Params &params = {});
    // Runs the statement of open() again; the current row stays on the same
    // value of `keyField` when given, else on the same position.
    void requery(const QString &keyField = {});
    // Shows the rows of a shared query and keeps the grid's current row and
    // the query's current row in step, both ways. nullptr unbinds.
    void setQuery(Db::SharedQuery *query);
    Db::SharedQuery *query() const { return m_query; }
    void clear();

    // Every row, as read.
    const Db::Rows &rows() const;
    int rowCount() const;
    // The rows the filters let through, in screen order.
    QList<int> shownRows() const;
    int shownRowCount() const;
    QVariant value(int row, const QString &field) const;
    // The stored value as text (Db::valueText).
    QString text(int row, const QString &field) const;
    // The value as the cell shows it.
    QString displayText(int row, const QString &field) const;

    // ---- Current row and selection ---------------------------------------
    // -1 when no row is shown.
    int currentRow() const { return m_current; }
    // A row that is filtered out cannot become current.
    void setCurrentRow(int row);
    QVariant currentValue(const QString &field) const;
    QString currentText(const QString &field) const;
    // Makes the first shown row whose field holds `value` (as text) current;
    // false, and no move, when there is none.
    bool locate(const QString &field, const QString &value);
    // The selected rows in screen order (the current row when nothing else
    // is selected).
    QList<int> selectedRows() const;
    void selectAll();

    // ---- Sorting ----------------------------------------------------------
    // A click on a header sorts by that column, a second click reverses.
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort();
    QString sortField() const;
    Qt::SortOrder sortOrder() const;
    // When on, a header click only shows the indicator and emits
    // sortRequested; the rows keep the order they were read in (windows that
    // let the database sort reopen their statement).
    void setSortByCaller(bool on);

    // ---- Filter -----------------------------------------------------------
    // The code filter: rows for which the criteria hold, combined by AND or
    // OR. An empty list lets every row through.
    void setFilter(const QList<Grid::Criterion> &criteria, Grid::Combine combine = Grid::Combine::And);
    // Removes the code filter and every header filter.
    void clearFilter();
    // The user's filter on one column: rows whose cell shows exactly `value`
    // (ignoring case); several columns combine by AND, and with the code
    // filter by AND. Set from the header's drop-down or by code.
    void setHeaderFilter(const QString &field, const QString &value);
    void clearHeaderFilter(const QString &field);
    QMap<QString, QString> headerFilters() const;
    bool isFiltered() const;
    // Offers the header drop-down (on by default).
    void setHeaderFiltering(bool on);

    // ---- Footer -----------------------------------------------------------
    void setFooter(const QString &field, const Grid::Footer &footer);
    // The footer under a column as it is shown: the window value when one is
    // set, else the count, sum or text over the shown rows.
    QString footerText(const QString &field) const;
    // The sum of the column over the shown rows, unrounded.
    double footerSum(const QString &field) const;
    // A value the window computes itself, shown instead of the footer's own
    // until cleared: a number gets the footer's format and prefix, text is
    // shown as it is. A value the footer already holds changes nothing.
    void setFooterValue(const QString &field, const QVariant &value);
    void clearFooterValue(const QString &field);
    void clearFooterValues();

    // ---- Look -------------------------------------------------------------
    // The row indicator with row numbers, the current row's in red.
    void setRowNumbers(bool on);
    // The text colour of a row (an invalid colour keeps the default).
    void setRowColourHook(std::function<QColor(int row)> hook);
    // Whether an editable cell may be edited in this row (all by default).
    void setCellEditableHook(std::function<bool(int row, const QString &field)> hook);
    // Opens the editor of a cell (the row becomes current).
    void editCell(int row, const QString &field);
    // Fits the shown columns to the grid's width, in proportion to their
    // widths. The layout tip and a loaded layout switch it off.
    void setAutoColumnWidth(bool on);
    bool autoColumnWidth() const { return m_autoWidth; }
    // A menu shown where the right mouse button is released over the rows,
    // after popupRequested (whose receivers set its items' states).
    void setPopupMenu(QMenu *menu);

    // ---- Layout -----------------------------------------------------------
    // Every column in screen order with its width and asked-for visibility.
    QList<Grid::ColumnState> columnStates() const;
    // Restores stored states: stored columns take the stored order, widths
    // and visibility; stored fields the grid does not have are dropped;
    // columns the states lack keep their declared place (after the column
    // declared before them); a column the rights hide stays hidden.
    void restoreColumnStates(const QList<Grid::ColumnState> &states);

    // ---- Export -----------------------------------------------------------
    // The shown rows and columns as a worksheet: titles and the band row as
    // shown, numbers as numbers rounded as shown with their display format,
    // dates as dates, text columns as text.
    Sheet::Grid exportGrid() const;
    // Writes exportGrid() through Sheet::writeXlsx; returns the file written.
    QString exportXlsx(const QString &path) const;
    // Asks for the file in a save dialog; "" when the user cancels.
    QString exportWithDialog() const;

    // ---- Parts ------------------------------------------------------------
    QTableView *view() const { return m_view; }
    // The model over every row, and the filtered and sorted one the view shows.
    QAbstractItemModel *sourceModel() const;
    QAbstractItemModel *model() const;

signals:
    void currentRowChanged(int row);
    void rowClicked(int row);
    void rowDoubleClicked(int row);
    // The right mouse button was released over the rows.
    void popupRequested(const QPoint &globalPos);
    void cellEdited(int row, const QString &field, const QVariant &value);
    // The footers were computed again after a change of what they count
    // (rows, cells, filter, columns, display). Values set by
    // setFooterValue are not such a change: a window may answer this
    // signal by setting its own values without being answered again.
    void footersUpdated();
    void sortRequested(const QString &field, Qt::SortOrder order);
    void filterChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridFooterBar;
    friend class GridBandBar;
    friend class GridHeader;
    friend class GridDelegate;
    friend class GridProxy;

    int columnOf(const QString &field) const; // model column, -1 when missing
    int requireColumn(const QString &field) const;
    void setRowsKeeping(const Db::Rows &rows, int wanted);
    void unbindQuery();
    void applyRights();
    void applySectionStates();
    void refit();
    void captureVisualOrder();
    void captureVisualOrderFromFields();
    QModelIndex proxyIndexOf(int row, int column) const;
    int firstShownColumn() const;
    void settleCurrent(int wanted, bool force);
    void pushCurrentToQuery();
    void onViewCurrentChanged();
    void applySort(int column, Qt::SortOrder order, bool byUser);
    void filterChangedHere();
    void footerInputsChanged();
    void footerValuesChanged();
    void computeFooters() const;
    QString formatFooterNumber(int column, double value) const;
    void updateBars();
    void showHeaderFilterMenu(int column, const QPoint &globalPos);
    bool headerFilterActive(int column) const;
    int viewportOffset(QWidget *bar) const;

    GridModel *m_model;
    GridProxy *m_proxy;
    QTableView *m_view;
    GridHeader *m_header;
    GridFooterBar *m_footer;
    GridBandBar *m_bandBar;
    QScrollBar *m_hScroll;
    QTimer *m_footerTimer;
    QPointer<Db::SharedQuery> m_query;
    QPointer<QMenu> m_popup;

    QString m_sql;
    Db::Params m_params;
    QStringList m_order;           // every column's field in screen order
    QList<Grid::Band> m_bands;
    QMap<QString, QVariant> m_footerValues;
    mutable QMap<int, QString> m_footerTexts;
    mutable bool m_footersDirty = true;
    int m_current = -1;
    bool m_autoWidth = false;
    bool m_sortByCaller = false;
    bool m_headerFiltering = true;
    int m_busy = 0;                // programmatic changes under way
};
