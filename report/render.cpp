#include "render.h"

#include "apppaths.h"
#include "clock.h"
#include "db/numbers.h"
#include "services/text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

// Rendering runs in two passes. The layout pass places band instances on
// pages from the band heights alone (bands do not stretch), so before the
// first object is drawn the number of pages, the rows on every page and the
// rows of every group are known: [TOTALPAGES#], page sums in page headers
// and group sums in group headers need no second drawing pass. The paint
// pass then draws every placed band into its page picture.
//
// Page order, top to bottom: the report title (page 1 only), the page
// headers, then the master data bands in template order, each with its group
// headers and footers, then the summaries; the page footers sit at the
// bottom of every page and the space they take is kept free. A band that
// does not fit in what is left of the page starts a new page, unless the
// page holds nothing but its headers (a band taller than a page is then
// placed and runs over). A group header also wants its first data row on the
// same page. Data bands with N columns fill a line of N labels left to
// right before moving down.

namespace {

constexpr double epsilon = 1e-6;
constexpr double textPaddingMm = 0.5;

double units(double mm)
{
    return mm * Report::unitsPerMm;
}

QRectF unitsRect(const QRectF &mm)
{
    return QRectF(units(mm.x()), units(mm.y()), units(mm.width()), units(mm.height()));
}

// ---- Inputs, resolved ---------------------------------------------------------

struct Source
{
    const Report::Dataset *dataset = nullptr;
    QHash<QString, int> columns; // lower-case name -> index

    int rowCount() const { return dataset ? int(dataset->rows.size()) : 0; }
    QVariant value(int row, const QString &field) const
    {
        const int column = columns.value(field.toLower(), -1);
        if (!dataset || column < 0 || row < 0 || row >= dataset->rows.size())
            return {};
        const QVariantList &values = dataset->rows.at(row);
        return column < values.size() ? values.at(column) : QVariant();
    }
};

// Dataset and field names are matched without case, like the column names
// of the database they come from.
class Sources
{
public:
    explicit Sources(const QList<Report::Dataset> &datasets)
    {
        for (const Report::Dataset &d : datasets) {
            if (m_index.contains(d.name.toLower()))
                continue; // the first of two equal names wins
            Source s;
            s.dataset = &d;
            for (int i = 0; i < d.columns.size(); ++i)
                s.columns.insert(d.columns.at(i).toLower(), i);
            m_index.insert(d.name.toLower(), int(m_sources.size()));
            m_sources.append(s);
        }
    }
    // -1 for a name no dataset has.
    int find(const QString &name) const { return m_index.value(name.trimmed().toLower(), -1); }
    const Source &at(int index) const { return m_sources.at(index); }
    int rowCount(int index) const { return index < 0 ? 0 : m_sources.at(index).rowCount(); }

private:
    QList<Source> m_sources;
    QHash<QString, int> m_index;
};

// ---- Layout -------------------------------------------------------------------

struct Placement
{
    const Report::Band *band = nullptr;
    QPointF originMm;
    double widthMm = 0;
    int source = -1; // dataset of a data or group band
    int row = -1;    // data band: its row
    int first = -1;  // group bands: the group's rows
    int last = -1;
};

struct PageLayout
{
    QList<Placement> placements;
    QHash<int, QList<int>> rows; // dataset -> its data rows on this page, in order
};

struct GroupLevel
{
    QString field; // without the dataset
    const Report::Band *header = nullptr;
    const Report::Band *footer = nullptr;
};

QString groupKey(const Source &source, int row, const QString &field)
{
    return Db::valueText(source.value(row, field));
}

class Layout
{
public:
    Layout(const Report::Template &report, const Sources &sources, QSizeF pageSizeMm)
        : m_report(report), m_sources(sources)
    {
        const Report::PageFormat &p = report.page;
        m_left = p.marginLeftMm;
        m_top = p.marginTopMm;
        m_width = std::max(0.0, pageSizeMm.width() - p.marginLeftMm - p.marginRightMm);
        double footers = 0;
        for (const Report::Band &b : report.bands) {
            if (b.type == Report::BandType::PageFooter)
                footers += b.heightMm;
        }
        m_footerTop = pageSizeMm.height() - p.marginBottomMm - footers;
    }

    QList<PageLayout> run()
    {
        startPage(true);
        for (const Report::Band &b : m_report.bands) {
            if (b.type == Report::BandType::MasterData)
                placeMaster(b);
        }
        for (const Report::Band &b : m_report.bands) {
            if (b.type == Report::BandType::Summary) {
                ensure(b.heightMm);
                place(b, -1, -1, -1, -1);
            }
        }
        for (PageLayout &page : m_pages) {
            double y = m_footerTop;
            for (const Report::Band &b : m_report.bands) {
                if (b.type == Report::BandType::PageFooter) {
                    page.placements.append({&b, QPointF(m_left, y), m_width});
                    y += b.heightMm;
                }
            }
        }
        return m_pages;
    }

private:
    void startPage(bool first)
    {
        m_pages.append(PageLayout());
        m_y = m_top;
        if (first) {
            for (const Report::Band &b : m_report.bands) {
                if (b.type == Report::BandType::ReportTitle)
                    place(b, -1, -1, -1, -1);
            }
        }
        for (const Report::Band &b : m_report.bands) {
            if (b.type == Report::BandType::PageHeader)
                place(b, -1, -1, -1, -1);
        }
        m_bodyStart = m_y;
    }

    void ensure(double heightMm)
    {
        if (m_y + heightMm > m_footerTop + epsilon && m_y > m_bodyStart + epsilon)
            startPage(false);
    }

    void place(const Report::Band &band, int source, int row, int first, int last)
    {
        m_pages.last().placements.append({&band, QPointF(m_left, m_y), m_width, source, row, first, last});
        m_y += band.heightMm;
    }

    // The group bands of a data band are those naming its dataset (or, with
    // no dataset of their own, whose group field begins with it); a group
    // header and footer on the same field make one level, outer levels first.
    QList<GroupLevel> groupLevels(const Report::Band &master) const
    {
        QList<GroupLevel> levels;
        const QString dataset = master.dataset.trimmed().toLower();
        for (const Report::Band &b : m_report.bands) {
            if (b.type != Report::BandType::GroupHeader && b.type != Report::BandType::GroupFooter)
                continue;
            QString field = b.groupField.trimmed();
            QString owner = b.dataset.trimmed();
            const qsizetype dot = field.indexOf(u'.');
            if (dot >= 0) {
                if (owner.isEmpty())
                    owner = field.left(dot);
                field = field.mid(dot + 1);
            }
            if (owner.toLower() != dataset || field.isEmpty())
                continue;
            GroupLevel *level = nullptr;
            for (GroupLevel &l : levels) {
                if (l.field.compare(field, Qt::CaseInsensitive) == 0)
                    level = &l;
            }
            if (!level) {
                levels.append({field});
                level = &levels.last();
            }
            if (b.type == Report::BandType::GroupHeader && !level->header)
                level->header = &b;
            else if (b.type == Report::BandType::GroupFooter && !level->footer)
                level->footer = &b;
        }
        return levels;
    }

    void placeMaster(const Report::Band &master)
    {
        const int source = m_sources.find(master.dataset);
        const int rows = m_sources.rowCount(source);
        if (rows == 0)
            return;
        const QList<GroupLevel> levels = groupLevels(master);
        const Source &s = m_sources.at(source);

        // groupEnd[l][r]: the last row of the level-l group that row r is in;
        // a group ends where its key or the key of an outer level changes.
        QList<QList<int>> groupEnd(levels.size(), QList<int>(rows));
        QList<int> groupStart(levels.size(), 0);
        for (int r = rows - 1; r >= 0; --r) {
            bool changed = r == rows - 1;
            for (int l = 0; l < levels.size(); ++l) {
                if (!changed)
                    changed = groupKey(s, r, levels.at(l).field) != groupKey(s, r + 1, levels.at(l).field);
                groupEnd[l][r] = changed ? r : groupEnd[l][r + 1];
            }
        }

        const int columns = std::max(1, master.columns);
        const double gap = columns > 1 ? master.columnGapMm : 0;
        const double columnWidth = std::max(0.0, (m_width - gap * (columns - 1)) / columns);
        int column = 0;
        double lineY = 0;
        auto flush = [&] {
            if (column > 0) {
                m_y = lineY + master.heightMm;
                column = 0;
            }
        };

        for (int r = 0; r < rows; ++r) {
            for (int l = 0; l < levels.size(); ++l) {
                const bool starts = r == 0 || groupEnd[l][r - 1] == r - 1;
                if (!starts)
                    continue;
                groupStart[l] = r;
                if (const Report::Band *header = levels.at(l).header) {
                    flush();
                    ensure(header->heightMm + master.heightMm);
                    place(*header, source, r, r, groupEnd[l][r]);
                }
            }

            if (column == 0) {
                ensure(master.heightMm);
                lineY = m_y;
            }
            const double x = m_left + column * (columnWidth + gap);
            m_pages.last().placements.append({&master, QPointF(x, lineY), columnWidth, source, r, -1, -1});
            m_pages.last().rows[source].append(r);
            if (++column == columns)
                flush();

            for (int l = int(levels.size()) - 1; l >= 0; --l) {
                if (groupEnd[l][r] != r)
                    continue;
                if (const Report::Band *footer = levels.at(l).footer) {
                    flush();
                    ensure(footer->heightMm);
                    place(*footer, source, r, groupStart[l], r);
                }
            }
        }
        flush();
    }

    const Report::Template &m_report;
    const Sources &m_sources;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_footerTop = 0;
    double m_y = 0;
    double m_bodyStart = 0;
    QList<PageLayout> m_pages;
};

// ---- Expressions and formats --------------------------------------------------

bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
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

bool numberOf(const QVariant &value, double *number)
{
    if (isNumberType(value)) {
        *number = value.toDouble();
        return true;
    }
    if (value.typeId() != QMetaType::QString)
        return false;
    // Variables are texts, and rows filled from a grid may be too: a text
    // that is wholly a number takes a number format.
    bool ok = false;
    *number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(*number);
}

QDateTime dateTimeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    for (const QString &pattern : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-ddTHH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s}) {
        const QDateTime t = QDateTime::fromString(text, pattern);
        if (t.isValid())
            return t;
    }
    const QDate d = QDate::fromString(text, u"yyyy-MM-dd"_s);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

QString plainText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return Clock::dateText(value.toDate());
    case QMetaType::QDateTime:
        return Clock::dateTimeText(value.toDateTime());
    default:
        return Db::valueText(value);
    }
}

// The text of one expression's value under the object's format.
QString formatValue(const QVariant &value, const QString &format, const Report::Inputs &inputs)
{
    if (format.isEmpty() || value.isNull())
        return plainText(value);
    double number = 0;
    if (format == u"money"_s)
        return numberOf(value, &number) ? Text::formatMoneySummary(number, inputs.moneyDecimals) : plainText(value);
    if (format == u"qty"_s)
        return numberOf(value, &number) ? Text::formatQty(number, inputs.qtyDecimals) : plainText(value);
    if (format == u"capitals"_s) {
        if (value.typeId() == QMetaType::QString)
            return Text::getAmountInCapitals(value.toString().trimmed());
        if (numberOf(value, &number))
            return Text::getAmountInCapitals(QString::number(Db::round(number, 2), 'f', 2));
        return plainText(value);
    }
    if (format.contains(u'0') || format.contains(u'#'))
        return numberOf(value, &number) ? Text::formatFloat(format, number) : plainText(value);
    const QDateTime time = dateTimeOf(value);
    return time.isValid() ? time.toString(format) : plainText(value);
}

// True for a format that shows numbers as numbers (not in capitals, not a
// date pattern).
bool isNumberFormat(const QString &format)
{
    return format == u"money"_s || format == u"qty"_s
        || (format != u"capitals"_s && (format.contains(u'0') || format.contains(u'#')));
}

// Everything an expression may look at for one placed band.
struct Context
{
    const Placement *placement = nullptr;
    const PageLayout *page = nullptr;
    int pageNumber = 0;
    int pageCount = 0;
    const QHash<int, int> *currentRows = nullptr; // dataset -> row for bands without their own
    int primarySource = -1;                        // the first data band's dataset
};

class Evaluator
{
public:
    Evaluator(const Sources &sources, const Report::Inputs &inputs)
        : m_sources(sources), m_inputs(inputs), m_now(Clock::now())
    {
        for (auto it = inputs.variables.cbegin(); it != inputs.variables.cend(); ++it)
            m_variablesNoCase.insert(it.key().toLower(), it.value());
    }

    // What a text of exactly one expression shows, typed: a double for a
    // number (a value of a number type, or a number under a number format),
    // a QDateTime for a date; null for any other text. A code that is a text
    // of digits stays text.
    QVariant singleValue(const QString &text, const QString &format, const Context &context) const
    {
        const QString whole = text.trimmed();
        if (!whole.startsWith(u'[') || whole.indexOf(u']') != whole.size() - 1 || whole.indexOf(u'[', 1) >= 0)
            return {};
        const QVariant value = evaluate(whole.mid(1, whole.size() - 2).trimmed(), context);
        if (value.isNull() || format == u"capitals"_s)
            return {};
        double number = 0;
        if (isNumberFormat(format))
            return numberOf(value, &number) ? QVariant(number) : QVariant();
        if (format.isEmpty() && isNumberType(value))
            return value.toDouble();
        const QDateTime time = dateTimeOf(value);
        return time.isValid() ? QVariant(time) : QVariant();
    }

    // A text with [expressions] replaced; `format` applies to their values.
    // With `asFileName` every value must be a plain file name (a goods code
    // in "picture/[...].jpg"), so that the data never adds a folder or a
    // "..": one that is not makes the whole text "".
    QString expand(const QString &text, const QString &format, const Context &context,
                   bool asFileName = false) const
    {
        QString result;
        qsizetype from = 0;
        while (from < text.size()) {
            const qsizetype open = text.indexOf(u'[', from);
            const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
            if (open < 0 || close < 0) {
                result += text.mid(from);
                break;
            }
            result += text.mid(from, open - from);
            const QString value =
                formatValue(evaluate(text.mid(open + 1, close - open - 1).trimmed(), context), format, m_inputs);
            if (asFileName && !AppPaths::isPlainFileName(value))
                return {};
            result += value;
            from = close + 1;
        }
        return result;
    }

private:
    QVariant evaluate(const QString &expression, const Context &context) const
    {
        const auto variable = m_inputs.variables.constFind(expression);
        if (variable != m_inputs.variables.cend())
            return *variable;

        const QString upper = expression.toUpper();
        if (upper == u"PAGE#"_s)
            return context.pageNumber;
        if (upper == u"TOTALPAGES#"_s)
            return context.pageCount;
        if (upper == u"LINE#"_s)
            return lineNumber(context);
        if (upper == u"DATE"_s)
            return m_now.date();
        if (upper == u"TIME"_s)
            return m_now.time().toString(u"HH:mm:ss"_s);

        const qsizetype paren = expression.indexOf(u'(');
        if (paren > 0 && expression.endsWith(u')')) {
            const QString function = upper.left(paren).trimmed();
            const QString argument = expression.mid(paren + 1, expression.size() - paren - 2).trimmed();
            if (function == u"SUM"_s || function == u"PAGESUM"_s || function == u"COUNT"_s
                || function == u"PAGECOUNT"_s)
                return aggregate(function, argument, context);
            return {};
        }

        const qsizetype dot = expression.indexOf(u'.');
        if (dot > 0) {
            const int source = m_sources.find(expression.left(dot));
            if (source >= 0)
                return m_sources.at(source).value(currentRow(source, context), expression.mid(dot + 1).trimmed());
        }
        return m_variablesNoCase.value(expression.toLower());
    }

    // The row a field refers to: a data band's own row; in a group band the
    // group's first row (header) or last row (footer); elsewhere the row the
    // paint pass keeps as current for the page.
    int currentRow(int source, const Context &context) const
    {
        const Placement &p = *context.placement;
        if (p.source == source && p.row >= 0)
            return p.row;
        return context.currentRows->value(source, 0);
    }

    QVariant lineNumber(const Context &context) const
    {
        const Placement &p = *context.placement;
        if (p.source >= 0 && p.row >= 0)
            return p.row + 1;
        // Outside data bands: the current row of the first data band's dataset.
        return context.primarySource < 0 ? 0 : currentRow(context.primarySource, context) + 1;
    }

    QVariant aggregate(const QString &function, const QString &argument, const Context &context) const
    {
        const qsizetype dot = argument.indexOf(u'.');
        const int source = m_sources.find(dot < 0 ? argument : argument.left(dot));
        const QString field = dot < 0 ? QString() : argument.mid(dot + 1).trimmed();
        const bool count = function.endsWith(u"COUNT"_s);
        if (source < 0)
            return count ? QVariant(0) : QVariant(0.0);

        // The rows summed: the page's, the group's in a group band of the
        // same dataset, else the whole dataset's.
        QList<int> rows;
        const Placement &p = *context.placement;
        if (function.startsWith(u"PAGE"_s)) {
            rows = context.page->rows.value(source);
        } else if (p.first >= 0 && p.source == source) {
            for (int r = p.first; r <= p.last; ++r)
                rows.append(r);
        } else {
            const int n = m_sources.rowCount(source);
            rows.reserve(n);
            for (int r = 0; r < n; ++r)
                rows.append(r);
        }
        if (count)
            return int(rows.size());
        double sum = 0;
        const Source &s = m_sources.at(source);
        for (int r : rows) {
            double number = 0;
            if (numberOf(s.value(r, field), &number))
                sum += number;
        }
        return sum;
    }

    const Sources &m_sources;
    const Report::Inputs &m_inputs;
    QDateTime m_now;
    QHash<QString, QString> m_variablesNoCase;
};

// ---- Painting -----------------------------------------------------------------

int horizontalOf(int alignment)
{
    const int h = alignment & Qt::AlignHorizontal_Mask;
    return h ? h : int(Qt::AlignLeft);
}

int verticalOf(int alignment)
{
    const int v = alignment & Qt::AlignVertical_Mask;
    return v ? v : int(Qt::AlignVCenter);
}

// The lines of a text that fit its box: wrapped at the box width when the
// object wraps, cut to the box otherwise (an ellipsis marks what is left
// out), and no more lines than the box is high, at least one. Drawing only
// what fits, instead of clipping, keeps the pages free of clip regions that
// a zoomed preview would have to undo.
QStringList fittingLines(const QString &text, const QFont &font, const QSizeF &box, bool wrap)
{
    const QFontMetricsF metrics(font);
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        if (!wrap || paragraph.isEmpty()) {
            lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    const int room = std::max(1, int((box.height() + epsilon) / metrics.lineSpacing()));
    const bool cut = lines.size() > room;
    if (cut)
        lines = lines.mid(0, room);
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (cut && i == lines.size() - 1)
            line += u"…"_s;
        if (metrics.horizontalAdvance(line) > box.width())
            line = metrics.elidedText(line, Qt::ElideRight, box.width());
        lines[i] = line;
    }
    return lines;
}

// Returns the text as drawn: its lines as they fit, "" when nothing is.
QString drawText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &color,
                 int alignment, bool wrap)
{
    if (text.isEmpty() || box.width() <= 0)
        return {};
    const double padding = std::min(units(textPaddingMm), box.width() / 10);
    const QRectF inner = box.adjusted(padding, 0, -padding, 0);
    const QString drawn = fittingLines(text, font, inner.size(), wrap).join(u'\n');
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(inner, horizontalOf(alignment) | verticalOf(alignment) | Qt::TextDontClip, drawn);
    return drawn;
}

QPen linePen(const Report::Object &o)
{
    QPen pen(o.color, std::max(0.0, units(o.lineWidthMm)));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

class Painter
{
public:
    // The texts drawn are added to `texts`.
    Painter(const Sources &sources, const Report::Inputs &inputs, QList<Report::ShownText> &texts)
        : m_evaluator(sources, inputs), m_texts(texts)
    {
    }

    void paintBand(QPainter &painter, const Placement &placement, const Context &context)
    {
        const QPointF origin = placement.originMm;
        for (const Report::Object &o : placement.band->objects) {
            const QRectF box = unitsRect(o.rectMm.translated(origin));
            painter.save();
            switch (o.type) {
            case Report::ObjectType::Text:
                paintText(painter, o, box, context);
                break;
            case Report::ObjectType::Line:
                painter.setPen(linePen(o));
                painter.drawLine(box.topLeft(), box.bottomRight());
                break;
            case Report::ObjectType::Rect:
                painter.setPen(linePen(o));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                break;
            case Report::ObjectType::Picture:
                paintPicture(painter, o, box, context);
                break;
            case Report::ObjectType::Barcode:
                paintBarcode(painter, o, box, context);
                break;
            }
            painter.restore();
        }
    }

private:
    void paintText(QPainter &painter, const Report::Object &o, const QRectF &box, const Context &context)
    {
        const QString drawn = drawText(painter, box, m_evaluator.expand(o.text, o.format, context),
                                       Report::Render::objectFont(o), o.color, o.alignment, o.wordWrap);
        if (!drawn.trimmed().isEmpty()) {
            const Placement &p = *context.placement;
            m_texts.append({context.pageNumber - 1, p.band->type, p.originMm.y(), o.rectMm.translated(p.originMm),
                            drawn, m_evaluator.singleValue(o.text, o.format, context)});
        }
        if (o.frame) {
            painter.setPen(linePen(o));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
    }

    // A picture is a file under the program folder (or an absolute path),
    // named in the template or by an expression such as
    // "picture/[frxDBDataset1.g_sn].jpg"; it keeps its proportions within
    // the box. A missing or unreadable file draws nothing, and so does a
    // value that cannot be a file name (a code such as "../../x").
    void paintPicture(QPainter &painter, const Report::Object &o, const QRectF &box, const Context &context)
    {
        QString file = m_evaluator.expand(o.text, QString(), context, true).trimmed();
        if (file.isEmpty())
            return;
        file.replace(u'\\', u'/');
        if (QFileInfo(file).isRelative())
            file = AppPaths::path(file);
        auto cached = m_images.constFind(file);
        if (cached == m_images.cend())
            cached = m_images.insert(file, QImage(file));
        const QImage &image = *cached;
        if (image.isNull() || box.isEmpty())
            return;
        QSizeF size = image.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(box.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }

    // Bars across the box, the human-readable text below them in the
    // object's font. Data the symbology refuses (a wrong check digit, a
    // Chinese text in Code 39) prints as plain text, so the label still
    // shows what it was meant to carry.
    void paintBarcode(QPainter &painter, const Report::Object &o, const QRectF &box, const Context &context)
    {
        const QString data = m_evaluator.expand(o.text, QString(), context).trimmed();
        const QFont font = Report::Render::objectFont(o);
        const Report::Render::Bars bars = Report::Render::encodeBarcode(o.symbology, data);
        if (!bars.ok) {
            drawText(painter, box, data, font, o.color, o.alignment, true);
            return;
        }
        QRectF barArea = box;
        if (o.showBarcodeText) {
            const double textHeight = std::min(QFontMetricsF(font).height(), box.height() / 2);
            barArea.setBottom(box.bottom() - textHeight);
            drawText(painter, QRectF(box.left(), barArea.bottom(), box.width(), textHeight), bars.text, font,
                     o.color, Qt::AlignHCenter | Qt::AlignVCenter, false);
        }
        const double module = barArea.width() / bars.widthModules;
        for (const QRectF &bar : bars.bars)
            painter.fillRect(QRectF(barArea.left() + bar.x() * module, barArea.top(), bar.width() * module,
                                    barArea.height()),
                             o.color);
    }

    Evaluator m_evaluator;
    QList<Report::ShownText> &m_texts;
    QHash<QString, QImage> m_images;
};

} // namespace

QSizeF Report::pageSizeMm(const PageFormat &page)
{
    QSizeF size(page.widthMm, page.heightMm);
    if (page.paper.compare(u"A4"_s, Qt::CaseInsensitive) == 0)
        size = QSizeF(210, 297);
    else if (page.paper.compare(u"A5"_s, Qt::CaseInsensitive) == 0)
        size = QSizeF(148, 210);
    return page.landscape ? size.transposed() : size;
}

QString Report::Render::defaultFontFamily()
{
    return u"Noto Sans CJK SC"_s;
}

QFont Report::Render::objectFont(const Object &object)
{
    QFont font;
    QStringList families;
    if (!object.fontFamily.trimmed().isEmpty())
        families.append(object.fontFamily.trimmed());
    families.append(defaultFontFamily());
    font.setFamilies(families);
    // Points to page units: 1 pt = 25.4 / 72 mm. Pixel sizes are whole
    // units, 0.1 mm, fine enough for print.
    font.setPixelSize(std::max(1, int(std::lround(object.fontSizePt * 25.4 / 72 * unitsPerMm))));
    font.setBold(object.bold);
    // Unhinted outlines scale to any printer or zoom the same way.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Report::Document Report::render(const Template &report, const Inputs &inputs)
{
    const Sources sources(inputs.datasets);
    Document document;
    document.pageSizeMm = pageSizeMm(report.page);

    const QList<PageLayout> pages = Layout(report, sources, document.pageSizeMm).run();

    for (const Band &b : report.bands) {
        if (b.type != BandType::MasterData)
            continue;
        const int source = sources.find(b.dataset);
        if (source < 0)
            continue;
        const Dataset &d = *sources.at(source).dataset;
        const bool listed = std::any_of(document.dataRows.cbegin(), document.dataRows.cend(),
                                        [&](const Dataset &e) { return e.name == d.name; });
        if (!listed)
            document.dataRows.append(d);
    }

    QMap<qint64, double> dataEdges; // by the edge in page units, so that rounding counts once
    for (const PageLayout &page : pages) {
        for (const Placement &placement : page.placements) {
            if (placement.band->type != BandType::MasterData)
                continue;
            for (const Object &o : placement.band->objects) {
                if (o.type == ObjectType::Text) {
                    const double left = o.rectMm.translated(placement.originMm).left();
                    dataEdges.insert(qRound64(left * unitsPerMm), left);
                }
            }
        }
    }
    document.dataEdgesMm = dataEdges.values();

    int primarySource = -1;
    for (const Band &b : report.bands) {
        if (b.type == BandType::MasterData && primarySource < 0)
            primarySource = sources.find(b.dataset);
    }

    Painter painter(sources, inputs, document.texts);
    QHash<int, int> lastPrinted; // dataset -> last data row on the pages so far
    const QRectF pageRect(QPointF(0, 0), document.pageSizeMm * unitsPerMm);
    for (int i = 0; i < pages.size(); ++i) {
        const PageLayout &page = pages.at(i);
        // Outside data bands a field shows the page's first row in the
        // headers and its last row in the footers (the document number on
        // every page, the last line's values under the lines).
        QHash<int, int> firstRows = lastPrinted;
        QHash<int, int> lastRows = lastPrinted;
        for (auto it = page.rows.cbegin(); it != page.rows.cend(); ++it) {
            firstRows[it.key()] = it.value().first();
            lastRows[it.key()] = it.value().last();
            lastPrinted[it.key()] = it.value().last();
        }

        QPicture picture;
        picture.setBoundingRect(pageRect.toAlignedRect());
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        for (const Placement &placement : page.placements) {
            Context context;
            context.placement = &placement;
            context.page = &page;
            context.pageNumber = i + 1;
            context.pageCount = int(pages.size());
            context.primarySource = primarySource;
            QHash<int, int> rows;
            switch (placement.band->type) {
            case BandType::ReportTitle:
                break; // every dataset at its first row
            case BandType::PageHeader:
            case BandType::GroupHeader:
                rows = firstRows;
                break;
            default:
                rows = lastRows;
                break;
            }
            context.currentRows = &rows;
            painter.paintBand(p, placement, context);
        }
        p.end();
        document.pages.append(picture);
    }
    return document;
}

void Report::drawPage(QPainter &painter, const Document &document, int index, const QRectF &target)
{
    if (index < 0 || index >= document.pages.size() || document.pageSizeMm.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / (document.pageSizeMm.width() * unitsPerMm),
                  target.height() / (document.pageSizeMm.height() * unitsPerMm));
    // QPicture replays scaled by the device's resolution over its own (a
    // picture made at 96 dpi comes out 6.25 times larger on a 600 dpi PDF);
    // the pages are in page units whatever the device, so undo that.
    const QPicture &picture = document.pages.at(index);
    if (const QPaintDevice *device = painter.device()) {
        if (device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
            painter.scale(double(picture.logicalDpiX()) / device->logicalDpiX(),
                          double(picture.logicalDpiY()) / device->logicalDpiY());
    }
    painter.drawPicture(0, 0, picture);
    painter.restore();
}
