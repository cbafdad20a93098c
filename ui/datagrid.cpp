/*
 * A table widget that shows Db::Rows through a GridModel and filters and sorts them through a
 * GridProxy. Above the QTableView sits a band bar; below it sit a footer bar and an outer
 * horizontal scroll bar. Columns are known by field name: m_order holds their screen order, and
 * applySectionStates pushes order, visibility and widths into the header. Rows come from setRows,
 * from SQL run by Db::openQuerySelect, or from a Db::SharedQuery whose current row is kept in step
 * in both directions. m_busy is raised around every change the grid makes itself, so header and
 * selection signals are not taken for user actions; settleCurrent then places and reports the
 * current row once.
 */
#include "datagrid.h"

#include "db/numbers.h"
#include "db/sharedquery.h"
#include "dialogs.h"
#include "gridbars.h"
#include "gridcell.h"
#include "griddelegate.h"
#include "gridheader.h"
#include "gridmodel.h"
#include "gridproxy.h"
#include "services/session.h"
#include "services/text.h"

#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using namespace GridCell;

// ---- Footer style -----------------------------------------------------------

const Grid::Style &Grid::cxStyleRed()
{
    // The lambda runs once, on the first call, and reads QApplication::font() only then; every
    // later caller shares that one Style.
    static const Style style = [] {
        Style s;
        s.textColour = QColor(Qt::red);
        QFont font = QApplication::font();
        // Tahoma where it is installed, else the desktop's own sans-serif.
        font.setFamilies({u"Tahoma"_s, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
        // A pixel size, not a point size, so the footer text has the same height on every screen
        // density.
        font.setPixelSize(11);
        s.font = font;
        return s;
    }();
    return style;
}

// ---- DataGrid ---------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
{
    m_model = new GridModel(this);
    // Forwards edits as source row numbers, that is positions in rows(), not in the sorted or
    // filtered view.
    m_model->edited = [this](int row, const QString &field, const QVariant &value) {
        emit cellEdited(row, field, value);
    };
    m_proxy = new GridProxy(this, m_model);
    m_view = new QTableView(this);
    m_view->setObjectName(u"gridView"_s);
    m_header = new GridHeader(this);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_proxy);
    m_view->setItemDelegate(new GridDelegate(this, m_model));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Typing alone never opens an editor; only a double click, a click on an already selected cell
    // or the platform edit key does.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed);
    m_view->setWordWrap(false);
    // The view's own bar stays hidden; m_hScroll mirrors it so the bar can sit below the footer.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *rowsHeader = m_view->verticalHeader();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed mode keeps every row at font height plus 8 px, so a row height never depends on its
    // content.
    rowsHeader->setDefaultSectionSize(fontMetrics().height() + 8);
    rowsHeader->setDefaultAlignment(Qt::AlignCenter);
    rowsHeader->hide();

    m_header->setSectionsMovable(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setSortIndicatorShown(true);
    // Section -1 means no column shows a sort arrow until a sort is set.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setDefaultAlignment(Qt::AlignCenter);

    m_bandBar = new GridBandBar(this);
    m_bandBar->hide();
    m_footer = new GridFooterBar(this);
    m_footer->hide();
    // The scroll bar sits below the footer, as the footer belongs to the rows.
    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_hScroll->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bandBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_hScroll);
    setFocusProxy(m_view);

    QScrollBar *inner = m_view->horizontalScrollBar();
    // The outer bar copies the inner range and steps, and it is shown only when there is something
    // to scroll; content that fits gives a range of 0..0 and hides it.
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        m_hScroll->setRange(min, max);
        m_hScroll->setPageStep(inner->pageStep());
        m_hScroll->setSingleStep(inner->singleStep());
        m_hScroll->setVisible(max > min);
    });
    connect(inner, &QScrollBar::valueChanged, m_hScroll, &QScrollBar::setValue);
    // The two connections mirror the value in both directions; the echo stops because
    // QScrollBar::setValue emits nothing for an unchanged value.
    connect(m_hScroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // Bands and footers are painted against the scrolled columns, so they must repaint on every
    // horizontal scroll.
    connect(inner, &QScrollBar::valueChanged, this, &DataGrid::updateBars);

    m_footerTimer = new QTimer(this);
    m_footerTimer->setObjectName(u"footerTimer"_s);
    m_footerTimer->setSingleShot(true);
    // A zero-interval single-shot timer fires on a later pass of the event loop, and restarting it
    // before then still gives one timeout, so several input changes in a row lead to one
    // computeFooters.
    m_footerTimer->setInterval(0);
    connect(m_footerTimer, &QTimer::timeout, this, [this] {
        computeFooters();
        emit footersUpdated();
        m_footer->update();
    });

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DataGrid::onViewCurrentChanged);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // Click signals, like currentRowChanged, carry source row numbers mapped back through the
        // proxy.
        emit rowClicked(m_proxy->mapToSource(index).row());
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        emit rowDoubleClicked(m_proxy->mapToSource(index).row());
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        // Only moves dragged by the user are stored; the moves made by applySectionStates run with
        // m_busy raised and must not overwrite m_order halfway through.
        if (!m_busy)
            captureVisualOrder();
        updateBars();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width the user drags becomes the column's declared width, so it survives the next
        // applySectionStates. A size of 0 is never stored, and with auto width on, refit spreads
        // the other columns again.
        if (!m_busy && size > 0 && logical < m_model->cols.size()) {
            m_model->cols[logical].decl.width = size;
            if (m_autoWidth)
                refit();
        }
        updateBars();
    });
    connect(m_header, &QHeaderView::geometriesChanged, this, &DataGrid::updateBars);
    connect(m_header, &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                // sortBy and clearSort move the indicator under m_busy, so only header clicks
                // reach applySort with byUser set and emit sortRequested.
                if (!m_busy)
                    applySort(section, order, true);
            });
    // Every change in the proxy's rows or values can change a footer total, so each one is
    // reported.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::footerInputsChanged);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::footerInputsChanged);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::footerInputsChanged);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::footerInputsChanged);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::footerInputsChanged);

    // The filter on the viewport handles resizes (refit) and right-clicks (popup menu).
    m_view->viewport()->installEventFilter(this);
}

DataGrid::~DataGrid() = default;

QAbstractItemModel *DataGrid::sourceModel() const
{
    return m_model;
}

QAbstractItemModel *DataGrid::model() const
{
    return m_proxy;
}

int DataGrid::columnOf(const QString &field) const
{
    return m_model->columnOf(field);
}

int DataGrid::requireColumn(const QString &field) const
{
    const int column = columnOf(field);
    // columnOf gives a negative value for an unknown field; the throwing accessors below rely on
    // this to reject such names.
    if (column < 0)
        throw std::invalid_argument("no grid column " + field.toStdString());
    return column;
}

// ---- Columns ----------------------------------------------------------------------

void DataGrid::setColumns(const QList<Grid::Column> &columns)
{
    // keep is a source row number, so it is still right after the new columns are set, whatever
    // the sort.
    const int keep = m_current;
    ++m_busy;
    m_model->setDeclared(columns);
    // A new column set drops any order dragged by the user and starts from the declared order.
    m_order = fields();
    m_proxy->refilter();
    --m_busy;
    // applyRights runs after m_busy is lowered, because it calls applySectionStates, which raises
    // m_busy again itself.
    applyRights();
    // force reports the current row even if its number stayed the same, as the columns under it
    // changed.
    settleCurrent(keep, true);
}

QStringList DataGrid::fields() const
{
    QStringList out;
    // Logical order, the order of the model's columns, not the order on screen.
    for (const ModelColumn &c : std::as_const(m_model->cols))
        out << c.decl.field;
    return out;
}

bool DataGrid::hasColumn(const QString &field) const
{
    return columnOf(field) >= 0;
}

const Grid::Column &DataGrid::column(const QString &field) const
{
    return m_model->cols[requireColumn(field)].decl;
}

QStringList DataGrid::shownFields() const
{
    QStringList out;
    // Screen order, limited to the columns whose shown() is true.
    for (const QString &field : m_order) {
        const int c = columnOf(field);
        if (c >= 0 && m_model->cols[c].shown())
            out << m_model->cols[c].decl.field;
    }
    return out;
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    // Only the declared flag changes here; applySectionStates then hides or shows the header
    // section.
    m_model->cols[requireColumn(field)].decl.visible = visible;
    applySectionStates();
}

bool DataGrid::isColumnShown(const QString &field) const
{
    return m_model->cols[requireColumn(field)].shown();
}

void DataGrid::setColumnAllowed(const QString &field, bool allowed)
{
    m_model->cols[requireColumn(field)].allowed = allowed;
    applySectionStates();
}

bool DataGrid::isColumnAllowed(const QString &field) const
{
    return m_model->cols[requireColumn(field)].allowed;
}

void DataGrid::setDisplay(const Grid::Display &display)
{
    // Rights are applied before the model repaints, so a column losing its right is hidden in the
    // same update.
    m_model->shown = display;
    applyRights();
    m_model->displayChanged();
    footerInputsChanged();
}

const Grid::Display &DataGrid::display() const
{
    return m_model->shown;
}

void DataGrid::applyRights()
{
    const bool cost = m_model->shown.rights & Grid::CostRight;
    const bool sale = m_model->shown.rights & Grid::SalePriceRight;
    for (ModelColumn &c : m_model->cols) {
        // A column that needs no right keeps its allowed value, including one set by
        // setColumnAllowed.
        if (c.decl.rights == Grid::NoRight)
            continue;
        // A column is allowed only if the display holds every right it needs: a column with
        // CostRight and SalePriceRight is refused when the display has only CostRight.
        c.allowed = (!(c.decl.rights & Grid::CostRight) || cost)
            && (!(c.decl.rights & Grid::SalePriceRight) || sale);
    }
    applySectionStates();
}

void DataGrid::setColumnCaption(const QString &field, const QString &caption)
{
    const int c = requireColumn(field);
    m_model->cols[c].decl.caption = caption;
    m_model->columnChanged(c);
}

void DataGrid::setColumnFormat(const QString &field, Grid::Format format, int decimals)
{
    const int c = requireColumn(field);
    m_model->cols[c].decl.format = format;
    m_model->cols[c].decl.decimals = decimals;
    m_model->columnChanged(c);
    footerInputsChanged();
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    // Widths below 1 are raised to 1.
    m_model->cols[requireColumn(field)].decl.width = std::max(width, 1);
    applySectionStates();
}

int DataGrid::columnWidth(const QString &field) const
{
    const int c = requireColumn(field);
    // The size on screen is preferred, because with auto width it differs from the declared one; a
    // hidden section falls back to the declared width.
    if (!m_header->isSectionHidden(c) && m_header->sectionSize(c) > 0)
        return m_header->sectionSize(c);
    return m_model->cols[c].decl.width;
}

void DataGrid::setBands(const QList<Grid::Band> &bands)
{
    m_bands = bands;
    // Locking the order makes bands and columns line up, since each band covers columns next to
    // each other in declared order.
    if (!m_bands.isEmpty()) {
        // Bands span neighbouring columns, so the columns keep their order.
        m_order = fields();
        m_header->setSectionsMovable(false);
    } else {
        m_header->setSectionsMovable(true);
    }
    applySectionStates();
}

// Brings the header in line with the columns: order, visibility, widths.
void DataGrid::applySectionStates()
{
    // m_busy keeps the sectionMoved and sectionResized handlers from storing the moves and sizes
    // made here.
    ++m_busy;
    const QList<ModelColumn> &cols = m_model->cols;
    QStringList order;
    // The new order keeps the known columns of m_order without duplicates, compared
    // case-insensitively, and adds missing columns in model order; m_order {b, a} with columns a,
    // b, c gives b, a, c.
    for (const QString &f : std::as_const(m_order))
        if (columnOf(f) >= 0 && !order.contains(f, Qt::CaseInsensitive))
            order << f;
    for (const ModelColumn &c : cols)
        if (!order.contains(c.decl.field, Qt::CaseInsensitive))
            order << c.decl.field;
    m_order = order;
    // Each step puts the column of screen position v there; moveSection shifts only later
    // positions, so the positions already placed stay put.
    for (int v = 0; v < m_order.size() && v < m_header->count(); ++v) {
        const int logical = columnOf(m_order[v]);
        const int from = m_header->visualIndex(logical);
        if (from != v)
            m_header->moveSection(from, v);
    }
    for (int i = 0; i < cols.size() && i < m_header->count(); ++i) {
        m_header->setSectionHidden(i, !cols[i].shown());
        // With auto width the declared widths are not pushed; refit below sizes the sections
        // instead.
        if (cols[i].shown() && !m_autoWidth)
            m_header->resizeSection(i, cols[i].decl.width);
    }
    --m_busy;
    if (m_autoWidth)
        refit();
    updateBars();
}

void DataGrid::captureVisualOrder()
{
    // Reads the header's screen order back into m_order as field names.
    QStringList order;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (logical >= 0 && logical < m_model->cols.size())
            order << m_model->cols[logical].decl.field;
    }
    m_order = order;
}

void DataGrid::setAutoColumnWidth(bool on)
{
    if (m_autoWidth == on)
        return;
    if (!on) {
        // The widths on screen become the columns' own, so nothing jumps.
        for (int i = 0; i < m_model->cols.size() && i < m_header->count(); ++i)
            if (!m_header->isSectionHidden(i) && m_header->sectionSize(i) > 0)
                m_model->cols[i].decl.width = m_header->sectionSize(i);
    }
    m_autoWidth = on;
    applySectionStates();
}

void DataGrid::refit()
{
    // Shares the viewport width among the shown columns in proportion to their declared widths.
    const int available = m_view->viewport()->width();
    QList<int> shown;
    long total = 0;
    for (const QString &f : std::as_const(m_order)) {
        const int c = columnOf(f);
        if (c >= 0 && m_model->cols[c].shown() && c < m_header->count()) {
            shown << c;
            total += m_model->cols[c].decl.width;
        }
    }
    // Nothing to share when no column is shown, the viewport has no width yet or the widths add up
    // to nothing.
    if (shown.isEmpty() || available <= 0 || total <= 0)
        return;
    // Raised so the sectionResized handler does not store the fitted sizes as declared widths.
    ++m_busy;
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int c = shown[i];
        // The last column takes what is left, so rounding loses no pixels: declared widths 50, 50
        // and 50 in 100 px give 33, 33 and 34.
        int w = i + 1 == shown.size() ? available - used
                                      : int(double(m_model->cols[c].decl.width) * available / total);
        // No section goes below 20 px.
        w = std::max(w, 20);
        m_header->resizeSection(c, w);
        used += w;
    }
    --m_busy;
}

// ---- Rows ---------------------------------------------------------------------------

void DataGrid::unbindQuery()
{
    // Cuts every connection from the old query to this grid, so its later signals no longer reload
    // the rows.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = nullptr;
}

void DataGrid::setRows(const Db::Rows &rows)
{
    // Plain rows forget both the SQL and the shared query, so requery does nothing afterwards.
    unbindQuery();
    m_sql.clear();
    m_params.clear();
    setRowsKeeping(rows, 0);
}

void DataGrid::open(const QString &sql, const Db::Params &params)
{
    // The SQL runs before any state changes, so an exception from it leaves the grid bound as
    // before.
    Db::Rows rows = Db::openQuerySelect(sql, params);
    unbindQuery();
    m_sql = sql;
    m_params = params;
    setRowsKeeping(rows, 0);
}

void DataGrid::requery(const QString &keyField)
{
    if (m_query) {
        m_query->requery(keyField);
        return;
    }
    if (m_sql.isEmpty())
        return;
    // Without a key match the grid keeps the same position, clamped to the new rows: current row 7
    // with 5 new rows gives 4, and no current row (-1) gives 0.
    const int position = m_current;
    const QString key = !keyField.isEmpty() && m_current >= 0 ? text(m_current, keyField) : QString();
    const Db::Rows rows = Db::openQuerySelect(m_sql, m_params);
    int wanted = std::clamp(position, 0, std::max(rows.count() - 1, 0));
    const int keyColumn = rows.columnIndex(keyField);
    // The first row whose key text equals the old one becomes current, wherever the new data put
    // it.
    if (!key.isNull() && keyColumn >= 0) {
        for (int i = 0; i < rows.count(); ++i) {
            if (Db::valueText(rows.cell(i, keyColumn)) == key) {
                wanted = i;
                break;
            }
        }
    }
    setRowsKeeping(rows, wanted);
}

void DataGrid::setQuery(Db::SharedQuery *query)
{
    // A shared query replaces any SQL, so requery then goes to the query.
    unbindQuery();
    m_query = query;
    m_sql.clear();
    m_params.clear();
    // A null query leaves the grid empty, with no current row.
    if (!query) {
        setRowsKeeping(Db::Rows(), -1);
        return;
    }
    connect(query, &Db::SharedQuery::opened, this,
            [this] { setRowsKeeping(m_query->rows(), m_query->currentIndex()); });
    connect(query, &Db::SharedQuery::closed, this, [this] { setRowsKeeping(Db::Rows(), -1); });
    // The query's current row is followed only when it differs and exists here; pushCurrentToQuery
    // sets m_current first, so its own echo stops at this check.
    connect(query, &Db::SharedQuery::currentChanged, this, [this](int row) {
        if (row >= 0 && row != m_current && row < rowCount())
            setCurrentRow(row);
    });
    setRowsKeeping(query->rows(), query->currentIndex());
}

void DataGrid::clear()
{
    setRows(Db::Rows());
}

void DataGrid::setRowsKeeping(const Db::Rows &rows, int wanted)
{
    // The model and proxy change under m_busy, so the view's intermediate current-row signals are
    // ignored.
    ++m_busy;
    const int before = m_model->columnCount();
    m_model->setRows(rows);
    // The order is rebuilt only when the columns changed; a reload with the same columns keeps the
    // user's order.
    if (m_model->columnCount() != before || m_order.size() != m_model->cols.size())
        captureVisualOrderFromFields();
    m_proxy->refilter();
    --m_busy;
    applySectionStates();
    // wanted refers to the new rows, so the old current number is dropped before settling.
    m_current = -1;
    settleCurrent(wanted, true);
}

// Keeps the screen order of the columns that remain; new ones follow.
void DataGrid::captureVisualOrderFromFields()
{
    QStringList order;
    for (const QString &f : std::as_const(m_order))
        if (columnOf(f) >= 0)
            order << f;
    for (const ModelColumn &c : std::as_const(m_model->cols))
        if (!order.contains(c.decl.field, Qt::CaseInsensitive))
            order << c.decl.field;
    m_order = order;
}

const Db::Rows &DataGrid::rows() const
{
    return m_model->rows;
}

int DataGrid::rowCount() const
{
    return m_model->rows.count();
}

QList<int> DataGrid::shownRows() const
{
    // Source row numbers, in screen order, after filter and sort.
    QList<int> out;
    const int n = m_proxy->rowCount();
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << m_proxy->mapToSource(m_proxy->index(i, 0)).row();
    return out;
}

int DataGrid::shownRowCount() const
{
    return m_proxy->rowCount();
}

QVariant DataGrid::value(int row, const QString &field) const
{
    // Looks the field up in the rows, not among the columns, so a field read by the query can be
    // read without a declared column; a bad row or field gives an invalid QVariant.
    const int rc = m_model->rows.columnIndex(field);
    if (row < 0 || row >= rowCount() || rc < 0)
        return {};
    return m_model->rows.cell(row, rc);
}

QString DataGrid::text(int row, const QString &field) const
{
    return Db::valueText(value(row, field));
}

QString DataGrid::displayText(int row, const QString &field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // Unlike value, an undeclared field throws here, as the display format belongs to the column.
    return m_model->display(row, requireColumn(field));
}

// ---- Current row -------------------------------------------------------------------

QModelIndex DataGrid::proxyIndexOf(int row, int column) const
{
    // A negative column means 0. The result is invalid for a row out of range, or when there are
    // no columns.
    if (row < 0 || row >= rowCount() || m_model->columnCount() == 0)
        return {};
    return m_proxy->mapFromSource(m_model->index(row, std::max(column, 0)));
}

int DataGrid::firstShownColumn() const
{
    // Falls back to column 0 when no column is shown, so an index can still be built.
    for (const QString &f : m_order) {
        const int c = columnOf(f);
        if (c >= 0 && m_model->cols[c].shown())
            return c;
    }
    return 0;
}

// Puts the current row on `wanted` when it is shown, else on the first
// shown row; `force` reports the row even when its number did not change
// (new rows were read).
void DataGrid::settleCurrent(int wanted, bool force)
{
    ++m_busy;
    // When wanted is not shown, the first row on screen becomes current, so a filter leaves a
    // current row whenever any row remains.
    QModelIndex target = proxyIndexOf(wanted, firstShownColumn());
    if (!target.isValid() && m_proxy->rowCount() > 0)
        target = m_proxy->index(0, firstShownColumn());
    // A new current row clears the selection; if the row stays the same, the selection is kept,
    // and the row is added only when nothing is selected.
    if (target.isValid() && target.row() != m_view->currentIndex().row()) {
        m_view->selectionModel()->setCurrentIndex(
            target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (target.isValid() && !m_view->selectionModel()->isRowSelected(target.row(), {})
               && m_view->selectionModel()->selectedRows().isEmpty()) {
        m_view->selectionModel()->select(target, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    --m_busy;
    // Read as a source row, which is what m_current and every signal carry.
    const int row = target.isValid() ? m_proxy->mapToSource(target).row() : -1;
    if (row >= 0)
        m_view->scrollTo(m_proxy->index(target.row(), target.column()));
    // Without force, the signal goes out only when the source row really changed.
    if (row != m_current || force) {
        m_current = row;
        m_proxy->currentSourceRow = row;
        m_proxy->currentMoved();
        emit currentRowChanged(row);
        pushCurrentToQuery();
    }
}

void DataGrid::onViewCurrentChanged()
{
    // Changes made by the grid itself are reported by settleCurrent instead, so they are not
    // reported twice.
    if (m_busy)
        return;
    const QModelIndex index = m_view->currentIndex();
    const int row = index.isValid() ? m_proxy->mapToSource(index).row() : -1;
    if (row == m_current)
        return;
    m_current = row;
    m_proxy->currentSourceRow = row;
    m_proxy->currentMoved();
    emit currentRowChanged(row);
    pushCurrentToQuery();
}

void DataGrid::pushCurrentToQuery()
{
    // The query is set only when it differs and holds that row.
    if (m_query && m_current >= 0 && m_query->currentIndex() != m_current
        && m_current < m_query->count())
        m_query->setCurrentIndex(m_current);
}

void DataGrid::setCurrentRow(int row)
{
    // A row that is filtered out or out of range is ignored, and the current row stays where it
    // is.
    if (!proxyIndexOf(row, 0).isValid())
        return;
    settleCurrent(row, false);
}

QVariant DataGrid::currentValue(const QString &field) const
{
    return value(m_current, field);
}

QString DataGrid::currentText(const QString &field) const
{
    return text(m_current, field);
}

bool DataGrid::locate(const QString &field, const QString &value)
{
    // Compares the value's text exactly and case-sensitively, in screen order; rows hidden by the
    // filter never match.
    const int rc = m_model->rows.columnIndex(field);
    if (rc < 0)
        return false;
    for (int row : shownRows()) {
        if (Db::valueText(m_model->rows.cell(row, rc)) == value) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

QList<int> DataGrid::selectedRows() const
{
    // Selected positions are sorted on screen first, then mapped: selected rows 2 and 0 come back
    // as the source rows at positions 0 and 2.
    QList<int> proxyRows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        proxyRows << index.row();
    std::sort(proxyRows.begin(), proxyRows.end());
    QList<int> out;
    for (int r : std::as_const(proxyRows))
        out << m_proxy->mapToSource(m_proxy->index(r, 0)).row();
    // With nothing selected, the current row counts as the selection, so actions on the selection
    // work on a plain click.
    if (out.isEmpty() && m_current >= 0)
        out << m_current;
    return out;
}

void DataGrid::selectAll()
{
    m_view->selectAll();
}

// ---- Sorting ------------------------------------------------------------------------

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    const int column = requireColumn(field);
    // The indicator changes under m_busy so the header handler stays silent; sortRequested is
    // emitted only for clicks.
    ++m_busy;
    m_header->setSortIndicator(column, order);
    --m_busy;
    applySort(column, order, false);
}

void DataGrid::clearSort()
{
    ++m_busy;
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    --m_busy;
    applySort(-1, Qt::AscendingOrder, false);
}

QString DataGrid::sortField() const
{
    const int section = m_header->sortIndicatorSection();
    return section >= 0 && section < m_model->cols.size() ? m_model->cols[section].decl.field : QString();
}

Qt::SortOrder DataGrid::sortOrder() const
{
    return m_header->sortIndicatorOrder();
}

void DataGrid::setSortByCaller(bool on)
{
    m_sortByCaller = on;
    if (on) {
        ++m_busy;
        // Column -1 drops the proxy's own sort, so the rows stay in the order the caller gives;
        // the header arrow is left as it is.
        m_proxy->sort(-1);
        --m_busy;
    }
}

void DataGrid::applySort(int column, Qt::SortOrder order, bool byUser)
{
    // sortField reads the indicator, which the header has already moved to the clicked section.
    if (byUser)
        emit sortRequested(sortField(), order);
    // In this mode the grid only reports the request; the caller reloads the rows in the wanted
    // order.
    if (m_sortByCaller)
        return;
    const int keep = m_current;
    ++m_busy;
    m_proxy->sort(column >= 0 && column < m_model->cols.size() ? column : -1, order);
    --m_busy;
    // The same source row stays current after the sort, and the view scrolls to it.
    settleCurrent(keep, false);
}

// ---- Filter -----------------------------------------------------------------------

void DataGrid::setFilter(const QList<Grid::Criterion> &criteria, Grid::Combine combine)
{
    // Header filters are kept; they work in addition to these criteria.
    m_proxy->criteria = criteria;
    m_proxy->combine = combine;
    filterChangedHere();
}

void DataGrid::clearFilter()
{
    // Clears both kinds of filter, unlike setFilter.
    m_proxy->criteria.clear();
    m_proxy->headerFilters.clear();
    filterChangedHere();
}

void DataGrid::setHeaderFilter(const QString &field, const QString &value)
{
    // Keyed by the declared field name, not the argument's spelling, so headerFilterActive and the
    // menu find the entry.
    m_proxy->headerFilters.insert(m_model->cols[requireColumn(field)].decl.field, value);
    filterChangedHere();
}

void DataGrid::clearHeaderFilter(const QString &field)
{
    m_proxy->headerFilters.remove(m_model->cols[requireColumn(field)].decl.field);
    filterChangedHere();
}

QMap<QString, QString> DataGrid::headerFilters() const
{
    return m_proxy->headerFilters;
}

bool DataGrid::isFiltered() const
{
    return m_proxy->isFiltered();
}

void DataGrid::setHeaderFiltering(bool on)
{
    m_headerFiltering = on;
    m_header->viewport()->update();
}

bool DataGrid::headerFilterActive(int column) const
{
    return column >= 0 && column < m_model->cols.size()
        && m_proxy->headerFilters.contains(m_model->cols[column].decl.field);
}

void DataGrid::filterChangedHere()
{
    // The current row is kept when the new filter still shows it, else the first shown row takes
    // its place; footers follow the shown rows.
    const int keep = m_current;
    ++m_busy;
    m_proxy->refilter();
    --m_busy;
    settleCurrent(keep, false);
    footerInputsChanged();
    m_header->viewport()->update();
    emit filterChanged();
}

void DataGrid::showHeaderFilterMenu(int column, const QPoint &globalPos)
{
    const QString field = m_model->cols[column].decl.field;
    QSet<QString> seen;
    QStringList values;
    // Values come from all rows, not only the shown ones, so a value filtered away can be chosen
    // again.
    bool blank = false;
    for (int row = 0; row < rowCount(); ++row) {
        const QString t = m_model->filterText(row, column);
        if (t.isEmpty())
            blank = true;
        else if (!seen.contains(t)) {
            seen.insert(t);
            values << t;
        }
    }
    // Duplicates are removed case-sensitively, but the list is sorted case-insensitively.
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // A list longer than a screen helps nobody; the code filter covers the rest.
    constexpr int maxValues = 500;
    // Only the first 500 values after sorting are offered.
    if (values.size() > maxValues)
        values = values.mid(0, maxValues);

    auto *menu = new QMenu(m_header);
    menu->setObjectName(u"headerFilterMenu"_s);
    // The menu deletes itself when closed, so each call builds a new one without leaking the last.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QMap<QString, QString> &active = m_proxy->headerFilters;
    const bool filtered = active.contains(field);
    // The first action removes this column's header filter.
    QAction *all = menu->addAction(u"(全部)"_s);
    connect(all, &QAction::triggered, this, [this, field] { clearHeaderFilter(field); });
    if (blank) {
        QAction *a = menu->addAction(u"(空白)"_s);
        a->setCheckable(true);
        // The blank entry is offered only when some row has empty text, and it is checked when the
        // active filter is empty.
        a->setChecked(filtered && active.value(field).isEmpty());
        connect(a, &QAction::triggered, this, [this, field] { setHeaderFilter(field, QString()); });
    }
    for (const QString &v : std::as_const(values)) {
        QAction *a = menu->addAction(v);
        a->setCheckable(true);
        // A value is checked when it matches the active filter, ignoring case.
        a->setChecked(filtered && active.value(field).compare(v, Qt::CaseInsensitive) == 0);
        connect(a, &QAction::triggered, this, [this, field, v] { setHeaderFilter(field, v); });
    }
    menu->popup(globalPos);
}

// ---- Look -------------------------------------------------------------------------

void DataGrid::setRowNumbers(bool on)
{
    // Row numbers are the view's vertical header, hidden by the constructor.
    m_view->verticalHeader()->setVisible(on);
}

void DataGrid::setRowColourHook(std::function<QColor(int row)> hook)
{
    // The model is told at once, so the new colours are painted without a reload.
    m_model->rowColour = std::move(hook);
    m_model->rowColoursChanged();
}

void DataGrid::setCellEditableHook(std::function<bool(int row, const QString &field)> hook)
{
    m_model->editable = std::move(hook);
}

void DataGrid::editCell(int row, const QString &field)
{
    // Does nothing for a row that is not shown; otherwise it makes the row current (with its
    // signal), moves to the cell and opens its editor.
    const QModelIndex index = proxyIndexOf(row, requireColumn(field));
    if (!index.isValid())
        return;
    setCurrentRow(row);
    m_view->setCurrentIndex(index);
    m_view->edit(index);
}

void DataGrid::setPopupMenu(QMenu *menu)
{
    m_popup = menu;
}

int DataGrid::viewportOffset(QWidget *bar) const
{
    // The distance from the bar's left edge to the viewport's left edge, both in the grid's
    // coordinates, so the bars can line up with the columns: a viewport at x 2 and a bar at x 0
    // give 2.
    return m_view->viewport()->mapTo(const_cast<DataGrid *>(this), QPoint(0, 0)).x() - bar->x();
}

void DataGrid::updateBars()
{
    // The footer is shown when any footer value has been computed or any column declares a footer;
    // the band bar only when there are bands.
    bool footers = !m_footerValues.isEmpty();
    for (const ModelColumn &c : std::as_const(m_model->cols))
        footers = footers || c.decl.footer.kind != Grid::Footer::Kind::None;
    m_footer->setVisible(footers);
    m_bandBar->setVisible(!m_bands.isEmpty());
    m_footer->update();
    m_bandBar->update();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Resizing the viewport refits auto-width columns, and right-clicks drive the popup menu.
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_autoWidth)
                refit();
            updateBars();
            break;
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::RightButton) {
                // The row under the mouse becomes current, unless it is part
                // of a selection the popup is meant to act on.
                const QModelIndex index = m_view->indexAt(me->position().toPoint());
                if (index.isValid() && !m_view->selectionModel()->isRowSelected(index.row(), {}))
                    m_view->selectionModel()->setCurrentIndex(
                        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                // The press is consumed so the view does not apply its own click selection on top.
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::RightButton) {
                const QPoint global = me->globalPosition().toPoint();
                // Slots connected directly to popupRequested run before the menu opens, so they
                // can adjust its actions.
                emit popupRequested(global);
                if (m_popup)
                    m_popup->popup(global);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Layout -------------------------------------------------------------------------

QList<Grid::ColumnState> DataGrid::columnStates() const
{
    // In screen order, with the width on screen when shown, and the declared visible flag rather
    // than what rights allow.
    QList<Grid::ColumnState> out;
    for (const QString &f : m_order) {
        const int c = columnOf(f);
        if (c < 0)
            continue;
        const ModelColumn &mc = m_model->cols[c];
        out << Grid::ColumnState{mc.decl.field, columnWidth(mc.decl.field), mc.decl.visible};
    }
    return out;
}

void DataGrid::restoreColumnStates(const QList<Grid::ColumnState> &states)
{
    QStringList order;
    // Fields the grid no longer has and repeated fields are skipped; a width of 0 or less keeps
    // the declared width.
    for (const Grid::ColumnState &s : states) {
        const int c = columnOf(s.field);
        if (c < 0)
            continue; // a column the grid no longer has
        const QString field = m_model->cols[c].decl.field;
        if (order.contains(field))
            continue;
        order << field;
        if (s.width > 0)
            m_model->cols[c].decl.width = s.width;
        m_model->cols[c].decl.visible = s.visible;
    }
    // With bands the saved order is not applied, as bands need the declared order; widths and
    // visibility still are.
    if (m_bands.isEmpty()) {
        // A column the file does not know goes after the column declared
        // before it, as the window declared it.
        const QStringList declared = fields();
        for (int i = 0; i < declared.size(); ++i) {
            if (order.contains(declared[i]))
                continue;
            // Declared a, b, c, d and saved d, a: b goes after a, giving d, a, b, then c after b,
            // giving d, a, b, c; a column with no earlier declared one in the list goes first.
            int at = 0;
            for (int j = i - 1; j >= 0; --j) {
                const int k = order.indexOf(declared[j]);
                if (k >= 0) {
                    at = k + 1;
                    break;
                }
            }
            order.insert(at, declared[i]);
        }
        m_order = order;
    }
    applySectionStates();
}
