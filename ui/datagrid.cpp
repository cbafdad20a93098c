#include "datagrid.h"

#include "db/numbers.h"
#include "db/sharedquery.h"
#include "dialogs.h"
#include "services/session.h"
#include "services/text.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFontDatabase>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

// ---- Footer style -----------------------------------------------------------

const Grid::Style &Grid::cxStyleRed()
{
    static const Style style = [] {
        Style s;
        s.textColour = QColor(Qt::red);
        QFont font = QApplication::font();
        // Tahoma where it is installed, else the desktop's own sans-serif.
        font.setFamilies({u"Tahoma"_s, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
        font.setPixelSize(11);
        s.font = font;
        return s;
    }();
    return style;
}

namespace {

bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A stored value as a number: numbers as they are, text when it reads as one.
bool numberOf(const QVariant &v, double *out)
{
    if (v.isNull())
        return false;
    if (isNumberType(v)) {
        *out = v.toDouble();
        return true;
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok)
        *out = d;
    return ok;
}

QString fixedPattern(int decimals)
{
    return decimals > 0 ? u"0."_s + QString(decimals, u'0') : u"0"_s;
}

// Excel's notation of the display formats (Text's patterns are in the
// report notation, whose "," alone switches on the thousands separators).
QString excelMoneyFormat(int decimals, bool hideSign)
{
    const QString base = decimals > 0 ? u"#,##0."_s + QString(decimals, u'0') : u"#,##0"_s;
    if (hideSign)
        return base + u";-"_s + base;
    return u"\"￥\""_s + base + u";-\"￥\""_s + base;
}

int moneyDecimals(const Grid::Column &c, const Grid::Display &display)
{
    return c.decimals >= 0 ? c.decimals : display.moneyDecimals;
}

int qtyDecimals(const Grid::Column &c, const Grid::Display &display)
{
    return c.decimals >= 0 ? c.decimals : display.qtyDecimals;
}

// A stored date or date-time ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss").
QDateTime dateTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString t = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(t, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd"_s);
        if (d.isValid() && (t.size() == 10))
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

bool isNumericFormat(Grid::Format f)
{
    return f == Grid::Format::Money || f == Grid::Format::Quantity || f == Grid::Format::Fixed;
}

// Rounded as the display formats round: the magnitude, half away from zero.
double shownRound(double value, int decimals)
{
    const double magnitude = Db::round(std::fabs(value), decimals);
    return magnitude == 0 ? 0.0 : std::copysign(magnitude, value);
}

bool isTick(const Grid::Column &c)
{
    return c.format == Grid::Format::Tick || c.edit == Grid::Edit::Tick;
}

} // namespace

// ---- The model over every row -------------------------------------------------

struct ModelColumn
{
    Grid::Column decl;
    bool declared = true;
    bool allowed = true;
    int rowColumn = -1; // column of the row set, -1 when the rows lack the field
    bool shown() const { return decl.visible && allowed; }
};

class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(QObject *parent) : QAbstractTableModel(parent) {}

    QList<ModelColumn> cols;
    Db::Rows rows;
    Grid::Display shown;
    std::function<QColor(int)> rowColour;
    std::function<bool(int, const QString &)> editable;
    std::function<void(int, const QString &, const QVariant &)> edited;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : rows.count();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(cols.size());
    }

    int columnOf(const QString &field) const { return m_byField.value(field.toLower(), -1); }

    bool inRange(const QModelIndex &index) const
    {
        return index.isValid() && index.model() == this && index.row() < rows.count()
            && index.column() < cols.size();
    }

    QVariant raw(int row, int column) const
    {
        const int rc = cols[column].rowColumn;
        return rc < 0 ? QVariant() : rows.cell(row, rc);
    }

    QString display(int row, int column) const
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

    // What the header filter compares: the shown text, or the stored value
    // of columns that show a picture.
    QString filterText(int row, int column) const
    {
        const Grid::Column &c = cols[column].decl;
        if (c.format == Grid::Format::Icon || isTick(c))
            return Db::valueText(raw(row, column));
        return display(row, column);
    }

    bool ticked(int row, int column) const
    {
        const QVariant v = raw(row, column);
        double d = 0;
        if (numberOf(v, &d))
            return d != 0;
        return Session::isTrue(v.toString());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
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
        case Qt::DecorationRole:
            if (c.format == Grid::Format::Icon) {
                double d = -1;
                if (numberOf(raw(row, column), &d) && d >= 0 && d < c.icons.size())
                    return c.icons.at(int(d));
            }
            return {};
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

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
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

    Qt::ItemFlags flags(const QModelIndex &index) const override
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

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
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
        QList<QVariantList> data = rows.data();
        data[index.row()][mc.rowColumn] = stored;
        rows = Db::Rows(rows.columns(), data);
        emit dataChanged(index, index);
        if (edited)
            edited(index.row(), mc.decl.field, stored);
        return true;
    }

    // Declared columns replace the old declarations; columns of the rows
    // that are not declared keep their state.
    void setDeclared(const QList<Grid::Column> &declared)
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

    void setRows(const Db::Rows &newRows)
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

    void columnChanged(int column)
    {
        emit headerDataChanged(Qt::Horizontal, column, column);
        if (rows.count() > 0)
            emit dataChanged(index(0, column), index(rows.count() - 1, column));
    }

    // The display changed its decimals or sign: every cell is shown anew.
    void displayChanged()
    {
        if (rows.count() > 0 && !cols.isEmpty())
            emit dataChanged(index(0, 0), index(rows.count() - 1, int(cols.size()) - 1),
                             {Qt::DisplayRole});
    }

    void rowColoursChanged()
    {
        if (rows.count() > 0 && !cols.isEmpty())
            emit dataChanged(index(0, 0), index(rows.count() - 1, int(cols.size()) - 1),
                             {Qt::ForegroundRole});
    }

private:
    void resolve()
    {
        m_byField.clear();
        for (int i = 0; i < cols.size(); ++i) {
            cols[i].rowColumn = rows.columnIndex(cols[i].decl.field);
            m_byField.insert(cols[i].decl.field.toLower(), i);
        }
    }

    QHash<QString, int> m_byField;
};

// ---- Filter and sort ------------------------------------------------------------

class GridProxy : public QSortFilterProxyModel
{
public:
    GridProxy(DataGrid *grid, GridModel *source) : QSortFilterProxyModel(grid), m_src(source)
    {
        setSourceModel(source);
        setSortRole(Qt::EditRole);
    }

    QList<Grid::Criterion> criteria;
    Grid::Combine combine = Grid::Combine::And;
    QMap<QString, QString> headerFilters; // field -> shown text
    int currentSourceRow = -1;

    // Resolves the fields against the rows shown now and filters again.
    void refilter()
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

    bool isFiltered() const { return !m_criteria.isEmpty() || !m_header.isEmpty(); }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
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

    void currentMoved()
    {
        if (rowCount() > 0)
            emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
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

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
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

private:
    struct Resolved
    {
        int rowColumn;
        Grid::Criterion::Op op;
        QString value;
    };
    GridModel *m_src;
    QList<Resolved> m_criteria;
    QList<QPair<int, QString>> m_header;
};

// ---- Header with the filter drop-down --------------------------------------------

class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

    // Where a click opens the value list: a small arrow at the left of the
    // caption, clear of the resize grip at the border.
    QRect glyphRect(int logical) const
    {
        const int x = sectionViewportPosition(logical);
        return QRect(x + 5, 0, 12, height());
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        painter->save();
        QHeaderView::paintSection(painter, rect, logical);
        painter->restore();
        if (!m_grid->m_headerFiltering || rect.width() < 30)
            return;
        const bool active = m_grid->headerFilterActive(logical);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(active ? QColor(0, 90, 200) : palette().color(QPalette::Mid));
        const int cx = rect.left() + 11;
        const int cy = rect.center().y() + 1;
        const QPointF arrow[3] = {QPointF(cx - 4, cy - 2), QPointF(cx + 4, cy - 2), QPointF(cx, cy + 3)};
        painter->drawPolygon(arrow, 3);
        painter->restore();
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        if (m_grid->m_headerFiltering && e->button() == Qt::LeftButton) {
            const int logical = logicalIndexAt(e->position().toPoint());
            if (logical >= 0 && sectionSize(logical) >= 30
                && glyphRect(logical).contains(e->position().toPoint())) {
                m_glyphPressed = true;
                m_grid->showHeaderFilterMenu(
                    logical, mapToGlobal(QPoint(sectionViewportPosition(logical), height())));
                return;
            }
        }
        QHeaderView::mousePressEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_glyphPressed) {
            m_glyphPressed = false;
            return;
        }
        QHeaderView::mouseReleaseEvent(e);
    }

private:
    DataGrid *m_grid;
    bool m_glyphPressed = false;
};

// ---- Cells: centred ticks and drop-down editors --------------------------------------

class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(DataGrid *grid, GridModel *model) : QStyledItemDelegate(grid), m_model(model) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const Grid::Column &c = column(index);
        if (!isTick(c)) {
            QStyleOptionViewItem opt = option;
            if (c.format == Grid::Format::Icon)
                opt.decorationAlignment = Qt::AlignCenter;
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool checked = opt.checkState == Qt::Checked;
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QStyleOptionViewItem check = opt;
        check.rect = checkRect(opt);
        check.state = (opt.state & ~QStyle::State_HasFocus) | (checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const Grid::Column &c = column(index);
        if (!isTick(c))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            return false;
        bool toggle = false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
            break;
        }
        case QEvent::MouseButtonDblClick:
            return true; // the two clicks already toggled twice
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
            break;
        }
        default:
            break;
        }
        if (!toggle)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const Grid::Column &c = column(index);
        if (c.edit != Grid::Edit::DropDown)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        combo->setObjectName(u"gridDropDown"_s);
        combo->addItems(c.items);
        connect(combo, &QComboBox::activated, this, [this, combo] {
            auto *self = const_cast<GridDelegate *>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            if (combo->currentIndex() >= 0 && combo->currentText() != index.data(Qt::EditRole).toString())
                model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    const Grid::Column &column(const QModelIndex &index) const
    {
        const QModelIndex source = static_cast<const QSortFilterProxyModel *>(index.model())->mapToSource(index);
        return m_model->cols[source.column()].decl;
    }

    static QRect checkRect(const QStyleOptionViewItem &opt)
    {
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, opt.widget);
        return QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
    }

    GridModel *m_model;
};

// ---- Footer row and band row -----------------------------------------------------------

class GridFooterBar : public QWidget
{
public:
    explicit GridFooterBar(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(u"gridFooter"_s);
        const int red = QFontMetrics(Grid::cxStyleRed().font).height();
        setFixedHeight(std::max(red, fontMetrics().height()) + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPalette pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Window));
        const int offset = m_grid->viewportOffset(this);
        const int viewportWidth = m_grid->m_view->viewport()->width();
        p.setClipRect(QRect(offset, 0, viewportWidth, height()));
        const QHeaderView *header = m_grid->m_view->horizontalHeader();
        const GridModel *model = m_grid->m_model;
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(offset, 0, offset + viewportWidth, 0);
        for (int logical = 0; logical < model->cols.size(); ++logical) {
            if (header->isSectionHidden(logical))
                continue;
            const QRect cell(offset + header->sectionViewportPosition(logical), 0,
                             header->sectionSize(logical), height());
            if (cell.right() < offset || cell.left() > offset + viewportWidth)
                continue;
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->footerText(model->cols[logical].decl.field);
            if (text.isEmpty())
                continue;
            const Grid::Footer &f = model->cols[logical].decl.footer;
            if (f.red || f.kind == Grid::Footer::Kind::None) {
                p.setFont(Grid::cxStyleRed().font);
                p.setPen(Grid::cxStyleRed().textColour);
            } else {
                p.setFont(font());
                p.setPen(pal.color(QPalette::WindowText));
            }
            const Qt::Alignment align =
                f.kind == Grid::Footer::Kind::Text ? Qt::AlignLeft : Qt::AlignRight;
            const QRect inner = cell.adjusted(3, 0, -4, 0);
            p.drawText(inner, int(align | Qt::AlignVCenter),
                       p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        }
    }

private:
    DataGrid *m_grid;
};

class GridBandBar : public QWidget
{
public:
    explicit GridBandBar(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(u"gridBands"_s);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return QSize(100, m_grid->m_view->horizontalHeader()->sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const int offset = m_grid->viewportOffset(this);
        p.setClipRect(QRect(offset, 0, m_grid->m_view->viewport()->width(), height()));
        const QHeaderView *header = m_grid->m_view->horizontalHeader();
        for (const Grid::Band &band : std::as_const(m_grid->m_bands)) {
            int left = INT_MAX;
            int right = INT_MIN;
            for (const QString &field : band.fields) {
                const int logical = m_grid->columnOf(field);
                if (logical < 0 || header->isSectionHidden(logical))
                    continue;
                const int x = header->sectionViewportPosition(logical);
                left = std::min(left, x);
                right = std::max(right, x + header->sectionSize(logical));
            }
            if (left >= right)
                continue;
            QStyleOptionHeader opt;
            opt.initFrom(this);
            opt.rect = QRect(offset + left, 0, right - left, height());
            opt.text = band.caption;
            opt.textAlignment = Qt::AlignCenter;
            opt.position = QStyleOptionHeader::Middle;
            opt.orientation = Qt::Horizontal;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }

private:
    DataGrid *m_grid;
};

// ---- DataGrid ---------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
{
    m_model = new GridModel(this);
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
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *rowsHeader = m_view->verticalHeader();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setDefaultSectionSize(fontMetrics().height() + 8);
    rowsHeader->setDefaultAlignment(Qt::AlignCenter);
    rowsHeader->hide();

    m_header->setSectionsMovable(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setSortIndicatorShown(true);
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
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        m_hScroll->setRange(min, max);
        m_hScroll->setPageStep(inner->pageStep());
        m_hScroll->setSingleStep(inner->singleStep());
        m_hScroll->setVisible(max > min);
    });
    connect(inner, &QScrollBar::valueChanged, m_hScroll, &QScrollBar::setValue);
    connect(m_hScroll, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, this, &DataGrid::updateBars);

    m_footerTimer = new QTimer(this);
    m_footerTimer->setSingleShot(true);
    m_footerTimer->setInterval(0);
    connect(m_footerTimer, &QTimer::timeout, this, [this] {
        computeFooters();
        emit footersUpdated();
        m_footer->update();
    });

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DataGrid::onViewCurrentChanged);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        emit rowClicked(m_proxy->mapToSource(index).row());
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        emit rowDoubleClicked(m_proxy->mapToSource(index).row());
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_busy)
            captureVisualOrder();
        updateBars();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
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
                if (!m_busy)
                    applySort(section, order, true);
            });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::markFootersDirty);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::markFootersDirty);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::markFootersDirty);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::markFootersDirty);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::markFootersDirty);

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
    if (column < 0)
        throw std::invalid_argument("no grid column " + field.toStdString());
    return column;
}

// ---- Columns ----------------------------------------------------------------------

void DataGrid::setColumns(const QList<Grid::Column> &columns)
{
    const int keep = m_current;
    ++m_busy;
    m_model->setDeclared(columns);
    m_order = fields();
    m_proxy->refilter();
    --m_busy;
    applyRights();
    settleCurrent(keep, true);
}

QStringList DataGrid::fields() const
{
    QStringList out;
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
    for (const QString &field : m_order) {
        const int c = columnOf(field);
        if (c >= 0 && m_model->cols[c].shown())
            out << m_model->cols[c].decl.field;
    }
    return out;
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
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
    m_model->shown = display;
    applyRights();
    m_model->displayChanged();
    markFootersDirty();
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
        if (c.decl.rights == Grid::NoRight)
            continue;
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
    markFootersDirty();
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    m_model->cols[requireColumn(field)].decl.width = std::max(width, 1);
    applySectionStates();
}

int DataGrid::columnWidth(const QString &field) const
{
    const int c = requireColumn(field);
    if (!m_header->isSectionHidden(c) && m_header->sectionSize(c) > 0)
        return m_header->sectionSize(c);
    return m_model->cols[c].decl.width;
}

void DataGrid::setBands(const QList<Grid::Band> &bands)
{
    m_bands = bands;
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
    ++m_busy;
    const QList<ModelColumn> &cols = m_model->cols;
    QStringList order;
    for (const QString &f : std::as_const(m_order))
        if (columnOf(f) >= 0 && !order.contains(f, Qt::CaseInsensitive))
            order << f;
    for (const ModelColumn &c : cols)
        if (!order.contains(c.decl.field, Qt::CaseInsensitive))
            order << c.decl.field;
    m_order = order;
    for (int v = 0; v < m_order.size() && v < m_header->count(); ++v) {
        const int logical = columnOf(m_order[v]);
        const int from = m_header->visualIndex(logical);
        if (from != v)
            m_header->moveSection(from, v);
    }
    for (int i = 0; i < cols.size() && i < m_header->count(); ++i) {
        m_header->setSectionHidden(i, !cols[i].shown());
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
    if (shown.isEmpty() || available <= 0 || total <= 0)
        return;
    ++m_busy;
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int c = shown[i];
        int w = i + 1 == shown.size() ? available - used
                                      : int(double(m_model->cols[c].decl.width) * available / total);
        w = std::max(w, 20);
        m_header->resizeSection(c, w);
        used += w;
    }
    --m_busy;
}

// ---- Rows ---------------------------------------------------------------------------

void DataGrid::unbindQuery()
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = nullptr;
}

void DataGrid::setRows(const Db::Rows &rows)
{
    unbindQuery();
    m_sql.clear();
    m_params.clear();
    setRowsKeeping(rows, 0);
}

void DataGrid::open(const QString &sql, const Db::Params &params)
{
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
    const int position = m_current;
    const QString key = !keyField.isEmpty() && m_current >= 0 ? text(m_current, keyField) : QString();
    const Db::Rows rows = Db::openQuerySelect(m_sql, m_params);
    int wanted = std::clamp(position, 0, std::max(rows.count() - 1, 0));
    const int keyColumn = rows.columnIndex(keyField);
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
    unbindQuery();
    m_query = query;
    m_sql.clear();
    m_params.clear();
    if (!query) {
        setRowsKeeping(Db::Rows(), -1);
        return;
    }
    connect(query, &Db::SharedQuery::opened, this,
            [this] { setRowsKeeping(m_query->rows(), m_query->currentIndex()); });
    connect(query, &Db::SharedQuery::closed, this, [this] { setRowsKeeping(Db::Rows(), -1); });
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
    ++m_busy;
    const int before = m_model->columnCount();
    m_model->setRows(rows);
    if (m_model->columnCount() != before || m_order.size() != m_model->cols.size())
        captureVisualOrderFromFields();
    m_proxy->refilter();
    --m_busy;
    applySectionStates();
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
    return m_model->display(row, requireColumn(field));
}

// ---- Current row -------------------------------------------------------------------

QModelIndex DataGrid::proxyIndexOf(int row, int column) const
{
    if (row < 0 || row >= rowCount() || m_model->columnCount() == 0)
        return {};
    return m_proxy->mapFromSource(m_model->index(row, std::max(column, 0)));
}

int DataGrid::firstShownColumn() const
{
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
    QModelIndex target = proxyIndexOf(wanted, firstShownColumn());
    if (!target.isValid() && m_proxy->rowCount() > 0)
        target = m_proxy->index(0, firstShownColumn());
    if (target.isValid() && target.row() != m_view->currentIndex().row()) {
        m_view->selectionModel()->setCurrentIndex(
            target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (target.isValid() && !m_view->selectionModel()->isRowSelected(target.row(), {})
               && m_view->selectionModel()->selectedRows().isEmpty()) {
        m_view->selectionModel()->select(target, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    --m_busy;
    const int row = target.isValid() ? m_proxy->mapToSource(target).row() : -1;
    if (row >= 0)
        m_view->scrollTo(m_proxy->index(target.row(), target.column()));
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
    if (m_query && m_current >= 0 && m_query->currentIndex() != m_current
        && m_current < m_query->count())
        m_query->setCurrentIndex(m_current);
}

void DataGrid::setCurrentRow(int row)
{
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
    QList<int> proxyRows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        proxyRows << index.row();
    std::sort(proxyRows.begin(), proxyRows.end());
    QList<int> out;
    for (int r : std::as_const(proxyRows))
        out << m_proxy->mapToSource(m_proxy->index(r, 0)).row();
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
        m_proxy->sort(-1);
        --m_busy;
    }
}

void DataGrid::applySort(int column, Qt::SortOrder order, bool byUser)
{
    if (byUser)
        emit sortRequested(sortField(), order);
    if (m_sortByCaller)
        return;
    const int keep = m_current;
    ++m_busy;
    m_proxy->sort(column >= 0 && column < m_model->cols.size() ? column : -1, order);
    --m_busy;
    settleCurrent(keep, false);
}

// ---- Filter -----------------------------------------------------------------------

void DataGrid::setFilter(const QList<Grid::Criterion> &criteria, Grid::Combine combine)
{
    m_proxy->criteria = criteria;
    m_proxy->combine = combine;
    filterChangedHere();
}

void DataGrid::clearFilter()
{
    m_proxy->criteria.clear();
    m_proxy->headerFilters.clear();
    filterChangedHere();
}

void DataGrid::setHeaderFilter(const QString &field, const QString &value)
{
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
    const int keep = m_current;
    ++m_busy;
    m_proxy->refilter();
    --m_busy;
    settleCurrent(keep, false);
    markFootersDirty();
    m_header->viewport()->update();
    emit filterChanged();
}

void DataGrid::showHeaderFilterMenu(int column, const QPoint &globalPos)
{
    const QString field = m_model->cols[column].decl.field;
    QSet<QString> seen;
    QStringList values;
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
    std::sort(values.begin(), values.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // A list longer than a screen helps nobody; the code filter covers the rest.
    constexpr int maxValues = 500;
    if (values.size() > maxValues)
        values = values.mid(0, maxValues);

    auto *menu = new QMenu(m_header);
    menu->setObjectName(u"headerFilterMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QMap<QString, QString> &active = m_proxy->headerFilters;
    const bool filtered = active.contains(field);
    QAction *all = menu->addAction(u"(全部)"_s);
    connect(all, &QAction::triggered, this, [this, field] { clearHeaderFilter(field); });
    if (blank) {
        QAction *a = menu->addAction(u"(空白)"_s);
        a->setCheckable(true);
        a->setChecked(filtered && active.value(field).isEmpty());
        connect(a, &QAction::triggered, this, [this, field] { setHeaderFilter(field, QString()); });
    }
    for (const QString &v : std::as_const(values)) {
        QAction *a = menu->addAction(v);
        a->setCheckable(true);
        a->setChecked(filtered && active.value(field).compare(v, Qt::CaseInsensitive) == 0);
        connect(a, &QAction::triggered, this, [this, field, v] { setHeaderFilter(field, v); });
    }
    menu->popup(globalPos);
}

// ---- Footer -------------------------------------------------------------------------

void DataGrid::setFooter(const QString &field, const Grid::Footer &footer)
{
    m_model->cols[requireColumn(field)].decl.footer = footer;
    markFootersDirty();
    updateBars();
}

void DataGrid::markFootersDirty()
{
    m_footersDirty = true;
    m_footerTimer->start();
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
    m_footerValues.insert(field.toLower(), value);
    markFootersDirty();
    updateBars();
}

void DataGrid::clearFooterValue(const QString &field)
{
    m_footerValues.remove(field.toLower());
    markFootersDirty();
    updateBars();
}

void DataGrid::clearFooterValues()
{
    m_footerValues.clear();
    markFootersDirty();
    updateBars();
}

// ---- Look -------------------------------------------------------------------------

void DataGrid::setRowNumbers(bool on)
{
    m_view->verticalHeader()->setVisible(on);
}

void DataGrid::setRowColourHook(std::function<QColor(int row)> hook)
{
    m_model->rowColour = std::move(hook);
    m_model->rowColoursChanged();
}

void DataGrid::setCellEditableHook(std::function<bool(int row, const QString &field)> hook)
{
    m_model->editable = std::move(hook);
}

void DataGrid::editCell(int row, const QString &field)
{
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
    return m_view->viewport()->mapTo(const_cast<DataGrid *>(this), QPoint(0, 0)).x() - bar->x();
}

void DataGrid::updateBars()
{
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
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::RightButton) {
                const QPoint global = me->globalPosition().toPoint();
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

// ---- Export -------------------------------------------------------------------------

namespace {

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
        if (!numberOf(v, &d))
            return Sheet::Cell::text(Db::valueText(v));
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
        return Sheet::Cell::number(shownRound(d, c.decimals), fixedPattern(c.decimals));
    case Grid::Format::Date: {
        const QDateTime dt = dateTimeOf(v);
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

QString DataGrid::exportXlsx(const QString &path) const
{
    return Sheet::writeXlsx(path, exportGrid());
}

QString DataGrid::exportWithDialog() const
{
    const QString path =
        Dialogs::fileDialogs().saveFileName(u"导出Excel表格"_s, QString(), u"Excel表格 (*.xlsx)"_s);
    if (path.isEmpty())
        return {};
    return exportXlsx(path);
}

// ---- Layout -------------------------------------------------------------------------

QList<Grid::ColumnState> DataGrid::columnStates() const
{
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
    if (m_bands.isEmpty()) {
        // A column the file does not know goes after the column declared
        // before it, as the window declared it.
        const QStringList declared = fields();
        for (int i = 0; i < declared.size(); ++i) {
            if (order.contains(declared[i]))
                continue;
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
