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

// The texts laid out as rows: a band's instance (or a line of labels side
// by side) gives one row per distinct top of its objects, in the order of
// the tops; an object whose cell in its row is taken goes into a further
// row under it.
Sheet::Grid sheetGrid(const QList<const Report::ShownText *> &texts)
{
    QMap<qint64, int> columns; // left edge -> column
    for (const Report::ShownText *shown : texts)
        columns.insert(unitsOf(shown->rectMm.left()), 0);
    int next = 0;
    for (int &column : columns)
        column = next++;

    Sheet::Grid grid;
    for (qsizetype from = 0; from < texts.size();) {
        const int page = texts.at(from)->page;
        const qint64 bandTop = unitsOf(texts.at(from)->bandTopMm);
        QMap<qint64, QList<QList<Sheet::Cell>>> rowsByTop;
        qsizetype to = from;
        for (; to < texts.size() && texts.at(to)->page == page && unitsOf(texts.at(to)->bandTopMm) == bandTop; ++to) {
            const Report::ShownText &shown = *texts.at(to);
            const int column = columns.value(unitsOf(shown.rectMm.left()));
            QList<QList<Sheet::Cell>> &rows = rowsByTop[unitsOf(shown.rectMm.top())];
            auto free = std::find_if(rows.begin(), rows.end(), [column](const QList<Sheet::Cell> &row) {
                return column >= row.size() || row.at(column).kind() == Sheet::Cell::Kind::Empty;
            });
            if (free == rows.end())
                free = rows.insert(rows.end(), QList<Sheet::Cell>());
            if (free->size() <= column)
                free->resize(column + 1);
            (*free)[column] = cellOf(shown);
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
        Sheet::writeXlsx(path, sheetGrid(texts));
    } catch (const Sheet::SheetError &e) {
        failWrite(Sheet::xlsxPath(path), e.reason());
    }
}
