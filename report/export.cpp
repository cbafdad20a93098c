#include "report.h"

#include "pdf_text.h"
#include "render.h"

#include "wholefile.h"
#include "sheet/sheet.h"
#include "sheet/writer.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void requirePages(const Report::Document &document)
{
    if (document.pages.isEmpty() || document.pageSizeMm.isEmpty())
        throw Report::ReportError(u"报表没有可以导出的页面"_s);
}

[[noreturn]] void failWrite(const QString &path, const QString &reason)
{
    throw Report::ReportError(u"文件无法写入："_s + shown(path) + u"（"_s + reason + u"）"_s);
}

} // namespace

// The PDF pages have the report's page size, with no margins of their own;
// text stays text, and Qt embeds the subset of the font's glyphs it uses, so
// the Chinese prints on machines without the font. The file's text layer
// (what a reader copies and searches) is then made from what the pages drew.
void Report::exportPdf(const Document &document, const QString &path)
{
    requirePages(document);
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(u"Palvex"_s);
        writer.setResolution(600);
        const QSizeF size = document.pageSizeMm;
        const bool landscape = size.width() > size.height();
        const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            failWrite(path, u"无法开始绘制"_s);
        for (int i = 0; i < document.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            drawPage(painter, document, i, QRectF(0, 0, writer.width(), writer.height()));
        }
        painter.end();
    }
    PdfText::mapGlyphsAsDrawn(pdf, document);
    const QString reason = WholeFile::write(path, pdf);
    if (!reason.isEmpty())
        failWrite(path, reason);
}

QStringList Report::exportJpeg(const Document &document, const QString &basePath, int dpi)
{
    requirePages(document);
    if (dpi < 36 || dpi > 1200)
        throw ReportError(u"图片分辨率应在 36 到 1200 之间"_s);
    QString base = basePath;
    for (const QString &suffix : {u".jpg"_s, u".jpeg"_s}) {
        if (base.endsWith(suffix, Qt::CaseInsensitive)) {
            base.chop(suffix.size());
            break;
        }
    }

    const QSize pixels(qRound(document.pageSizeMm.width() / 25.4 * dpi),
                       qRound(document.pageSizeMm.height() / 25.4 * dpi));
    QStringList written;
    for (int i = 0; i < document.pages.size(); ++i) {
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(Qt::white);
        const int dotsPerMeter = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
            drawPage(painter, document, i, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        const QString path = base + u'_' + QString::number(i + 1) + u".jpg"_s;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(90);
        if (!writer.write(image))
            failWrite(path, writer.errorString());
        const QString reason = WholeFile::write(path, jpeg);
        if (!reason.isEmpty())
            failWrite(path, reason);
        written.append(path);
    }
    return written;
}

// ---- The spreadsheet export ---------------------------------------------------

namespace {

// A number as a page shows it, as a cell: the number the text shows and an
// Excel format that shows that number the same. The texts of the report's
// number formats are an optional minus and currency sign (either first),
// the digits with or without thousands commas (or none before the point:
// "-.50"), and the decimals. Any other text, one with more digits than a
// double holds, or one that does not show `value` gives no cell.
std::optional<Sheet::Cell> numberCell(const QString &text, double value)
{
    static const QRegularExpression shape(
        uR"(^(-?)([￥¥$]?)(-?)([0-9]{1,3}(?:,[0-9]{3})+|[0-9]*)(?:\.([0-9]+))?$)"_s);
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool signFirst = !m.captured(1).isEmpty();
    const bool signAfterCurrency = !m.captured(3).isEmpty();
    const QString currency = m.captured(2);
    const QString whole = m.captured(4);
    const QString decimals = m.captured(5);
    if ((signFirst && signAfterCurrency) || (signAfterCurrency && currency.isEmpty())
        || (whole.isEmpty() && decimals.isEmpty()))
        return std::nullopt;
    QString digits = whole;
    digits.remove(u',');
    QString significant = digits + decimals;
    while (significant.startsWith(u'0'))
        significant.remove(0, 1);
    if (significant.size() > 15)
        return std::nullopt;
    const bool negative = signFirst || signAfterCurrency;
    const double number = QString((negative ? u"-"_s : QString()) + (digits.isEmpty() ? u"0"_s : digits)
                                  + (decimals.isEmpty() ? QString() : u'.' + decimals))
                              .toDouble();
    // The text must show `value` rounded to its decimals; one that shows
    // something else (a pattern with digits of its own) stays text, and so
    // does "-0.00", which no format shows for the number 0.
    const double halfStep = 0.5 * std::pow(10.0, -double(decimals.size()));
    if (std::fabs(number - value) > halfStep + 1e-9 * std::max(1.0, std::fabs(value))
        || (negative && number == 0))
        return std::nullopt;

    const QString integer = whole.contains(u',') ? u"#,##0"_s : whole.isEmpty() ? u"#"_s : u"0"_s;
    const QString body = integer + (decimals.isEmpty() ? QString() : u'.' + QString(decimals.size(), u'0'));
    const QString sign = currency.isEmpty() ? QString() : u'"' + currency + u'"';
    // Excel puts the minus before the whole positive section; a minus after
    // the currency sign needs a negative section of its own.
    const QString format = signAfterCurrency ? sign + body + u';' + sign + u'-' + body : sign + body;
    return Sheet::Cell::number(number, format);
}

// The cell of a text: a number or a date it shows as one, else its text.
Sheet::Cell cellOf(const Report::ShownText &shown)
{
    if (shown.value.typeId() == QMetaType::Double) {
        if (const std::optional<Sheet::Cell> cell = numberCell(shown.text, shown.value.toDouble()))
            return *cell;
    } else if (shown.value.typeId() == QMetaType::QDateTime || shown.value.typeId() == QMetaType::QDate) {
        const QDate date = shown.value.toDate();
        if (date.isValid() && shown.text == date.toString(u"yyyy-MM-dd"_s))
            return Sheet::Cell::date(date);
    }
    return Sheet::Cell::text(shown.text);
}

// Positions on a page in tenths of a millimetre, the page units, so that
// edges and tops that differ by rounding alone count as one.
qint64 unitsOf(double mm)
{
    return qRound64(mm * Report::unitsPerMm);
}

// The texts that go into the sheet: every text drawn, but a page header
// only from the first page and a page footer only from the last.
QList<const Report::ShownText *> sheetTexts(const Report::Document &document)
{
    const int lastPage = int(document.pages.size()) - 1;
    QList<const Report::ShownText *> texts;
    for (const Report::ShownText &shown : document.texts) {
        if (shown.text.trimmed().isEmpty())
            continue;
        if (shown.band == Report::BandType::PageHeader && shown.page > 0)
            continue;
        if (shown.band == Report::BandType::PageFooter && shown.page < lastPage)
            continue;
        texts.append(&shown);
    }
    return texts;
}

// The widest line of a text, in the sheet's character units.
int widthOf(const QString &text)
{
    int width = 0;
    for (const QString &line : text.split(u'\n'))
        width = std::max(width, Sheet::displayWidth(line));
    return width;
}

// The sheet's columns by their left edges on the page, ascending. With data
// bands they are the table's: the left edges of the data bands' texts. An
// object that shows nothing in any row is a column only under a column title
// (a page header's text at its edge), which then stands over it; without a
// title it would be a column empty from top to bottom. A report without data
// bands, or whose data bands show nothing, has a column per left edge of its
// texts.
class SheetColumns
{
public:
    SheetColumns(const Report::Document &document, const QList<const Report::ShownText *> &texts)
    {
        QList<qint64> shown;
        for (const Report::ShownText *text : texts) {
            if (text->band == Report::BandType::MasterData || text->band == Report::BandType::PageHeader)
                shown.append(unitsOf(text->rectMm.left()));
        }
        std::sort(shown.begin(), shown.end());
        for (const double mm : document.dataEdgesMm) {
            if (std::binary_search(shown.cbegin(), shown.cend(), unitsOf(mm)))
                m_edges.append(unitsOf(mm));
        }
        m_table = !m_edges.isEmpty();
        if (!m_table) {
            for (const Report::ShownText *text : texts)
                m_edges.append(unitsOf(text->rectMm.left()));
        }
        std::sort(m_edges.begin(), m_edges.end());
        m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
    }

    bool table() const { return m_table; }
    int count() const { return int(m_edges.size()); }

    // Whether a text stands in the column of its own left edge: a data
    // band's, or any text of a report without data bands.
    bool keepsItsEdge(const Report::ShownText &shown) const
    {
        return !m_table || shown.band == Report::BandType::MasterData;
    }

    // The column whose edge is nearest at or before `left`; the first for a
    // text left of every one.
    int at(qint64 left) const
    {
        return std::max(0, int(std::upper_bound(m_edges.cbegin(), m_edges.cend(), left) - m_edges.cbegin()) - 1);
    }

    // Whether a text sets the width of its column: a data band's, or a
    // column title, which is a page header's text over one column of the
    // table, from that column's edge to no further than the next one's.
    bool measures(const Report::ShownText &shown) const
    {
        if (!m_table)
            return false;
        if (shown.band == Report::BandType::MasterData)
            return true;
        if (shown.band != Report::BandType::PageHeader)
            return false;
        const auto edge = std::lower_bound(m_edges.cbegin(), m_edges.cend(), unitsOf(shown.rectMm.left()));
        if (edge == m_edges.cend() || *edge != unitsOf(shown.rectMm.left()))
            return false;
        const auto next = std::next(edge);
        return next == m_edges.cend() || unitsOf(shown.rectMm.right()) <= *next + unitsOf(titleOverrunMm);
    }

private:
    // A title a little wider than its column's data is still the column's.
    static constexpr double titleOverrunMm = 1;

    QList<qint64> m_edges;
    bool m_table = false;
};

// The texts laid out as rows: a band's instance (or a line of labels side
// by side) gives one row per distinct top of its objects, in the order of
// the tops. A text that keeps the column of its edge goes, when its cell in
// its row is taken, into a further row under it; any other text goes into
// the next free cell to the right.
Sheet::Grid sheetGrid(const Report::Document &document, const QList<const Report::ShownText *> &texts)
{
    const SheetColumns columns(document, texts);
    Sheet::Grid grid;
    if (columns.table())
        grid.fitWidths.resize(columns.count());
    for (qsizetype from = 0; from < texts.size();) {
        const int page = texts.at(from)->page;
        const qint64 bandTop = unitsOf(texts.at(from)->bandTopMm);
        qsizetype to = from;
        while (to < texts.size() && texts.at(to)->page == page && unitsOf(texts.at(to)->bandTopMm) == bandTop)
            ++to;
        // From the left, so that of two texts bound for one column the left
        // one takes it.
        QList<const Report::ShownText *> instance = texts.mid(from, to - from);
        std::stable_sort(instance.begin(), instance.end(), [](const auto *a, const auto *b) {
            return unitsOf(a->rectMm.left()) < unitsOf(b->rectMm.left());
        });
        QMap<qint64, QList<QList<Sheet::Cell>>> rowsByTop;
        for (const Report::ShownText *shown : std::as_const(instance)) {
            QList<QList<Sheet::Cell>> &rows = rowsByTop[unitsOf(shown->rectMm.top())];
            int column = columns.at(unitsOf(shown->rectMm.left()));
            const auto taken = [&column](const QList<Sheet::Cell> &row) {
                return column < row.size() && row.at(column).kind() != Sheet::Cell::Kind::Empty;
            };
            QList<Sheet::Cell> *row = nullptr;
            if (columns.keepsItsEdge(*shown)) {
                auto free = std::find_if_not(rows.begin(), rows.end(), taken);
                row = &*(free == rows.end() ? rows.insert(rows.end(), QList<Sheet::Cell>()) : free);
            } else {
                if (rows.isEmpty())
                    rows.append(QList<Sheet::Cell>());
                row = &rows.first();
                while (taken(*row))
                    ++column;
            }
            if (row->size() <= column)
                row->resize(column + 1);
            (*row)[column] = cellOf(*shown);
            if (columns.measures(*shown)) {
                if (grid.fitWidths.size() <= column)
                    grid.fitWidths.resize(column + 1);
                grid.fitWidths[column] = std::max(grid.fitWidths.at(column), widthOf(shown->text));
            }
        }
        for (const QList<QList<Sheet::Cell>> &rows : std::as_const(rowsByTop))
            grid.rows.append(rows);
        from = to;
    }
    return grid;
}

} // namespace

void Report::exportXlsx(const Document &document, const QString &path)
{
    const QList<const ShownText *> texts = sheetTexts(document);
    if (texts.isEmpty())
        throw ReportError(u"报表没有可以导出的数据"_s);
    try {
        Sheet::writeXlsx(path, sheetGrid(document, texts));
    } catch (const Sheet::SheetError &e) {
        failWrite(Sheet::xlsxPath(path), e.reason());
    }
}
