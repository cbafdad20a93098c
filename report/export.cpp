#include "report.h"

#include "render.h"

#include "db/numbers.h"
#include "wholefile.h"
#include "sheet/sheet.h"
#include "sheet/writer.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QRawFont>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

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

// Qt's PDF writer tells readers which character each glyph is (the
// ToUnicode map) by the lowest code point the font maps to that glyph. Noto
// CJK draws many ideographs with the glyph of a radical (页 and ⻚, 日 and
// ⽇, 户 and ⼾), and the space with the glyph of the tab, so a search for
// "第2页" or a copied date would fail. The ideograph each radical's glyph
// stands for in the report font is found once; the map's targets are then
// replaced in place, four hex digits by four, so no offset in the file moves.
QHash<ushort, ushort> preferredCodePoints()
{
    QHash<ushort, ushort> preferred;
    preferred.insert(0x09, 0x20);
    const QRawFont font = QRawFont::fromFont(QFont(Report::Render::defaultFontFamily()));
    if (!font.isValid())
        return preferred;
    QString ideographs;
    for (char16_t c = 0x3400; c <= 0x9FFF; ++c)
        ideographs.append(QChar(c));
    const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
    QHash<quint32, ushort> ideographOfGlyph;
    for (int i = 0; i < glyphs.size(); ++i) {
        if (glyphs.at(i) != 0 && !ideographOfGlyph.contains(glyphs.at(i)))
            ideographOfGlyph.insert(glyphs.at(i), ushort(0x3400 + i));
    }
    QString radicals;
    for (char16_t c = 0x2E80; c <= 0x2FDF; ++c)
        radicals.append(QChar(c));
    const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
    for (int i = 0; i < radicalGlyphs.size(); ++i) {
        const auto ideograph = ideographOfGlyph.constFind(radicalGlyphs.at(i));
        if (radicalGlyphs.at(i) != 0 && ideograph != ideographOfGlyph.cend())
            preferred.insert(ushort(0x2E80 + i), *ideograph);
    }
    return preferred;
}

void replaceTarget(QByteArray &pdf, qsizetype at, const QHash<ushort, ushort> &preferred)
{
    // `at` is the '<' of a four-digit target.
    bool ok = false;
    const ushort code = pdf.mid(at + 1, 4).toUShort(&ok, 16);
    if (!ok || pdf.at(at + 5) != '>')
        return;
    const auto better = preferred.constFind(code);
    if (better != preferred.cend())
        pdf.replace(at + 1, 4, QByteArray::number(*better, 16).rightJustified(4, '0').toUpper());
}

void fixToUnicode(QByteArray &pdf)
{
    static const QHash<ushort, ushort> preferred = preferredCodePoints();
    for (qsizetype from = 0;;) {
        const qsizetype begin = pdf.indexOf("beginbfrange", from);
        if (begin < 0)
            break;
        const qsizetype end = pdf.indexOf("endbfrange", begin);
        if (end < 0)
            break;
        // Lines "<first> <last> [<target> ...]": only the targets in brackets.
        for (qsizetype open = pdf.indexOf('[', begin); open >= 0 && open < end; open = pdf.indexOf('[', open)) {
            const qsizetype close = pdf.indexOf(']', open);
            if (close < 0 || close > end)
                break;
            for (qsizetype at = pdf.indexOf('<', open); at >= 0 && at < close; at = pdf.indexOf('<', at + 1))
                replaceTarget(pdf, at, preferred);
            open = close;
        }
        from = end;
    }
    for (qsizetype from = 0;;) {
        const qsizetype begin = pdf.indexOf("beginbfchar", from);
        if (begin < 0)
            break;
        const qsizetype end = pdf.indexOf("endbfchar", begin);
        if (end < 0)
            break;
        // Lines "<glyph> <target>".
        for (qsizetype line = pdf.indexOf('\n', begin) + 1; line > 0 && line < end;) {
            const qsizetype next = pdf.indexOf('\n', line);
            const qsizetype second = pdf.indexOf('<', pdf.indexOf('>', line));
            if (second > 0 && (next < 0 || second < next))
                replaceTarget(pdf, second, preferred);
            line = next < 0 ? -1 : next + 1;
        }
        from = end;
    }
}

} // namespace

// The PDF pages have the report's page size, with no margins of their own;
// text stays text, and Qt embeds the subset of the font's glyphs it uses, so
// the Chinese prints on machines without the font.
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
    fixToUnicode(pdf);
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

// The data rows of the report, one sheet: the first dataset's columns as
// the title row; a further dataset follows after an empty row, with its own
// column names as a row of texts.
void Report::exportXlsx(const Document &document, const QString &path)
{
    if (document.dataRows.isEmpty())
        throw ReportError(u"报表没有可以导出的数据"_s);
    auto cell = [](const QVariant &value) {
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return Sheet::Cell::number(value.toDouble());
        case QMetaType::QDate:
            return Sheet::Cell::date(value.toDate());
        default:
            return Sheet::Cell::text(Db::valueText(value));
        }
    };

    Sheet::Grid grid;
    for (int d = 0; d < document.dataRows.size(); ++d) {
        const Dataset &dataset = document.dataRows.at(d);
        if (d == 0) {
            grid.titles = dataset.columns;
        } else {
            grid.rows.append(QList<Sheet::Cell>());
            QList<Sheet::Cell> titles;
            for (const QString &column : dataset.columns)
                titles.append(Sheet::Cell::text(column));
            grid.rows.append(titles);
        }
        for (const QVariantList &row : dataset.rows) {
            QList<Sheet::Cell> cells;
            cells.reserve(row.size());
            for (const QVariant &value : row)
                cells.append(cell(value));
            grid.rows.append(cells);
        }
    }
    try {
        Sheet::writeXlsx(path, grid);
    } catch (const Sheet::SheetError &e) {
        failWrite(Sheet::xlsxPath(path), e.reason());
    }
}
