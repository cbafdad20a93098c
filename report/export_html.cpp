/*
 * Writes a report as one standalone HTML file. exportHtml checks that there are pages, writes a
 * head whose CSS gives the printed page the report's size with no margin and shows the pages as
 * white sheets on grey on screen, then appends one SVG per page. pageSvg gets a page's drawing as
 * a list of items from Record::recordPage and turns each kind of item into one SVG element, in
 * page units, with a viewBox that scales those units to the page's millimetres. The whole text
 * goes to disk in one WholeFile::write call, whose non-empty result is the reason it failed.
 */
#include "export_recorder.h"
#include "render.h"
#include "wholefile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

// Each page becomes an inline SVG of the page size in page units, so that a
// browser shows and prints it where the report put everything, and the text
// stays text (searchable, copyable). Every text run carries the width Qt laid
// it out with, so a browser with other font metrics still ends right-aligned
// amounts at the column's edge.

namespace {

// Coordinates keep one decimal of a page unit.
QString number(double value)
{
    return QString::number(value, 'f', 1);
}

// The opacity attribute is added only for a colour that is not fully opaque; alpha 128, for
// example, gives fill-opacity "0.502" (128 / 255).
QString colour(const QColor &color)
{
    QString text = u"fill=\""_s + color.name(QColor::HexRgb) + u'"';
    if (color.alpha() != 255)
        text += u" fill-opacity=\""_s + QString::number(color.alphaF(), 'f', 3) + u'"';
    return text;
}

// The width is never less than one page unit, so a pen recorded with width 0 or 0.3 is still drawn
// one unit wide.
QString stroke(const QColor &color, double width)
{
    return u"stroke=\""_s + color.name(QColor::HexRgb) + u"\" stroke-width=\""_s + number(std::max(width, 1.0))
        + u'"';
}

// The CSS family list is the font's families (or its single family), then the renderer's default
// family if it is not already there, each quoted and escaped, and sans-serif last for a browser
// that has none of them.
QString fontFamilies(const QFont &font)
{
    QStringList families = font.families();
    if (families.isEmpty())
        families.append(font.family());
    if (!families.contains(Report::Render::defaultFontFamily()))
        families.append(Report::Render::defaultFontFamily());
    QStringList quoted;
    for (const QString &family : families)
        quoted.append(u'\'' + family.toHtmlEscaped() + u'\'');
    quoted.append(u"sans-serif"_s);
    return quoted.join(u", "_s);
}

// Images go inline as base64 PNG data URIs, so the HTML needs no files beside it.
QString imageData(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

QString pageSvg(const Report::Document &document, int index)
{
    const QSizeF size = document.pageSizeMm;
    QString svg = u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""_s + number(size.width())
        + u"mm\" height=\""_s + number(size.height()) + u"mm\" viewBox=\"0 0 "_s
        + number(size.width() * Report::unitsPerMm) + u' ' + number(size.height() * Report::unitsPerMm)
        + u"\">\n"_s;
    // Items come in drawing order, so later elements paint over earlier ones as they did on the
    // page.
    for (const Report::Record::Item &item : Report::Record::recordPage(document, index)) {
        using Kind = Report::Record::Item::Kind;
        switch (item.kind) {
        case Kind::Text:
            // Blank runs would add nothing visible, so they are skipped.
            if (item.text.trimmed().isEmpty())
                break;
            // SVG text sits on its y, so the recorded baseline is used rather than the box's top;
            // the font size is the pixel size the recorder left in the font.
            svg += u"<text x=\""_s + number(item.baseline.x()) + u"\" y=\""_s + number(item.baseline.y())
                + u"\" font-family=\""_s + fontFamilies(item.font) + u"\" font-size=\""_s
                + QString::number(item.font.pixelSize()) + u'"'
                + (item.font.bold() ? u" font-weight=\"bold\""_s : QString()) + u' ' + colour(item.color)
                + u" textLength=\""_s + number(item.rect.width())
                + u"\" lengthAdjust=\"spacingAndGlyphs\" xml:space=\"preserve\">"_s + item.text.toHtmlEscaped()
                + u"</text>\n"_s;
            break;
        case Kind::Line:
            svg += u"<line x1=\""_s + number(item.line.x1()) + u"\" y1=\""_s + number(item.line.y1())
                + u"\" x2=\""_s + number(item.line.x2()) + u"\" y2=\""_s + number(item.line.y2()) + u"\" "_s
                + stroke(item.color, item.penWidth) + u"/>\n"_s;
            break;
        case Kind::Frame:
            svg += u"<rect x=\""_s + number(item.rect.x()) + u"\" y=\""_s + number(item.rect.y())
                + u"\" width=\""_s + number(item.rect.width()) + u"\" height=\""_s + number(item.rect.height())
                + u"\" fill=\"none\" "_s + stroke(item.color, item.penWidth) + u"/>\n"_s;
            break;
        case Kind::Fill:
            svg += u"<rect x=\""_s + QString::number(item.rect.x(), 'f', 2) + u"\" y=\""_s
                + number(item.rect.y()) + u"\" width=\""_s + QString::number(item.rect.width(), 'f', 2)
                + u"\" height=\""_s + number(item.rect.height()) + u"\" "_s + colour(item.color) + u"/>\n"_s;
            break;
        case Kind::Image:
            // preserveAspectRatio none stretches the image to the recorded rectangle, as the
            // painter did.
            svg += u"<image x=\""_s + number(item.rect.x()) + u"\" y=\""_s + number(item.rect.y())
                + u"\" width=\""_s + number(item.rect.width()) + u"\" height=\""_s + number(item.rect.height())
                + u"\" preserveAspectRatio=\"none\" href=\""_s + imageData(item.image) + u"\"/>\n"_s;
            break;
        }
    }
    return svg + u"</svg>\n"_s;
}

} // namespace

void Report::exportHtml(const Document &document, const QString &path)
{
    // Nothing is built or written for an empty report or one without a page size.
    if (document.pages.isEmpty() || document.pageSizeMm.isEmpty())
        throw ReportError(u"报表没有可以导出的页面"_s);
    const QSizeF size = document.pageSizeMm;
    // The title is the file name without its last suffix: "sales.2024.html" gives "sales.2024".
    QString html = u"<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>"_s
        + QFileInfo(path).completeBaseName().toHtmlEscaped() + u"</title>\n<style>\n"_s
        + u"@page { size: "_s + number(size.width()) + u"mm "_s + number(size.height()) + u"mm; margin: 0; }\n"_s
        + u"body { margin: 0; background: #808080; }\n"_s
        + u"svg { display: block; margin: 6mm auto; background: #ffffff; box-shadow: 0 0 2mm #404040; }\n"_s
        + u"@media print { body { background: none; } svg { margin: 0; box-shadow: none; "_s
        + u"break-after: page; } }\n</style>\n</head>\n<body>\n"_s;
    // Pages are appended in order; the print rule break-after puts each one on its own sheet.
    for (int i = 0; i < document.pages.size(); ++i)
        html += pageSvg(document, i);
    html += u"</body>\n</html>\n"_s;

    const QString reason = WholeFile::write(path, html.toUtf8());
    if (!reason.isEmpty())
        throw ReportError(u"文件无法写入：\n"_s + QDir::toNativeSeparators(path) + u"（"_s + reason + u"）"_s);
}
