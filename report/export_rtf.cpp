#include "export_recorder.h"
#include "rtf/rtf.h"
#include "wholefile.h"

#include <QBuffer>
#include <QDir>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// Each page becomes a section of its own paper size with no margins, so that
// a word processor shows it where the report put everything:
// - every text run in a frame positioned on the page (\phpg\pvpg\posx\posy),
//   with its font, size, weight and colour; the text stays text;
// - lines, frames and fills as drawing shapes behind the text;
// - pictures as PNG in a positioned frame.
// Positions are in twips (1/1440 inch); pages are drawn in 0.1 mm units.

namespace {

qint64 twips(double units)
{
    return qRound64(units / Report::unitsPerMm * 1440.0 / 25.4);
}

Rtf::Color rtfColor(const QColor &color)
{
    return {color.red(), color.green(), color.blue()};
}

// Shape colours are 0x00BBGGRR.
qint64 shapeColor(const QColor &color)
{
    return color.red() + color.green() * 256 + qint64(color.blue()) * 65536;
}

// Line widths of shapes are in EMU: 360000 to the centimetre, 3600 to the
// page unit.
qint64 shapeLineWidth(double units)
{
    return qRound64(std::max(units, 1.0) * 3600);
}

class PageWriter
{
public:
    explicit PageWriter(Rtf::Writer &writer) : w(writer) {}

    void text(const Report::Record::Item &item)
    {
        const QFont &font = item.font;
        Rtf::Format format;
        format.family = font.family();
        format.pointSize = font.pixelSize() > 0 ? font.pixelSize() / Report::unitsPerMm * 72.0 / 25.4
                                                : font.pointSizeF();
        format.bold = font.bold();
        format.italic = font.italic();
        format.underline = font.underline();
        format.color = rtfColor(item.color);
        // Another program's metrics may make a run a little wider: the
        // slack keeps it on one line.
        const QRectF box = item.rect;
        frame(box.left(), box.top(), box.width() * 1.15 + 20, box.height());
        w.format(format);
        w.text(item.text);
        w.word("par");
    }

    void picture(const Report::Record::Item &item)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (item.image.isNull() || !item.image.save(&buffer, "PNG"))
            return;
        const QRectF box = item.rect;
        frame(box.left(), box.top(), box.width(), -box.height());
        w.word("plain");
        w.open();
        w.word("pict");
        w.word("pngblip");
        w.word("picw", item.image.width());
        w.word("pich", item.image.height());
        w.word("picwgoal", twips(box.width()));
        w.word("pichgoal", twips(box.height()));
        w.hex(png);
        w.close();
        w.word("par");
    }

    void line(const Report::Record::Item &item)
    {
        QLineF l = item.line;
        if (l.x1() > l.x2())
            l = QLineF(l.p2(), l.p1());
        const QRectF box = QRectF(l.p1(), l.p2()).normalized();
        beginShape(box);
        property("shapeType", 20);
        // A shape's line runs from its top-left to its bottom-right corner
        // unless flipped.
        if (l.y1() > l.y2())
            property("fFlipV", 1);
        property("lineColor", shapeColor(item.color));
        property("lineWidth", shapeLineWidth(item.penWidth));
        property("fFilled", 0);
        endShape();
    }

    void rectangle(const Report::Record::Item &item, bool filled)
    {
        beginShape(item.rect);
        property("shapeType", 1);
        if (filled) {
            property("fFilled", 1);
            property("fillColor", shapeColor(item.color));
            property("fLine", 0);
        } else {
            property("fFilled", 0);
            property("lineColor", shapeColor(item.color));
            property("lineWidth", shapeLineWidth(item.penWidth));
        }
        endShape();
    }

private:
    // A paragraph framed at a place on the page; a negative height is exact,
    // a positive one the least.
    void frame(double left, double top, double width, double height)
    {
        w.word("pard");
        w.word("phpg");
        w.word("pvpg");
        w.word("posx", twips(left));
        w.word("posy", twips(top));
        w.word("absw", std::max<qint64>(1, twips(width)));
        w.word("absh", height < 0 ? std::min<qint64>(-1, -twips(-height)) : twips(height));
        w.word("dxfrtext", 0);
        w.word("dfrmtxtx", 0);
        w.word("dfrmtxty", 0);
    }

    void beginShape(const QRectF &box)
    {
        ++m_shapes;
        w.open();
        w.word("shp");
        w.open();
        w.word("*");
        w.word("shpinst");
        w.word("shpleft", twips(box.left()));
        w.word("shptop", twips(box.top()));
        w.word("shpright", twips(box.right()));
        w.word("shpbottom", twips(box.bottom()));
        w.word("shpfhdr", 0);
        w.word("shpbxpage");
        w.word("shpbxignore");
        w.word("shpbypage");
        w.word("shpbyignore");
        w.word("shpwr", 3);
        w.word("shpwrk", 0);
        w.word("shpfblwtxt", 1);
        w.word("shpz", m_shapes);
        w.word("shplid", 1024 + m_shapes);
    }

    void property(const char *name, qint64 value)
    {
        w.open();
        w.word("sp");
        w.open();
        w.word("sn");
        w.text(QString::fromLatin1(name));
        w.close();
        w.open();
        w.word("sv");
        w.text(QString::number(value));
        w.close();
        w.close();
    }

    void endShape()
    {
        w.close();
        w.close();
    }

    Rtf::Writer &w;
    int m_shapes = 0;
};

void writePage(Rtf::Writer &w, const Report::Document &document, int index)
{
    using Kind = Report::Record::Item::Kind;
    const QList<Report::Record::Item> items = Report::Record::recordPage(document, index);
    PageWriter page(w);
    // The shapes hang on one ordinary paragraph at the top of the page; the
    // framed paragraphs take no room of their own.
    w.word("pard");
    w.word("plain");
    w.word("fs", 2);
    for (const Report::Record::Item &item : items) {
        if (item.kind == Kind::Fill)
            page.rectangle(item, true);
    }
    for (const Report::Record::Item &item : items) {
        if (item.kind == Kind::Line)
            page.line(item);
        else if (item.kind == Kind::Frame)
            page.rectangle(item, false);
    }
    w.word("par");
    for (const Report::Record::Item &item : items) {
        if (item.kind == Kind::Text && !item.text.trimmed().isEmpty())
            page.text(item);
        else if (item.kind == Kind::Image)
            page.picture(item);
    }
}

} // namespace

void Report::exportRtf(const Document &document, const QString &path)
{
    if (document.pages.isEmpty() || document.pageSizeMm.isEmpty())
        throw ReportError(u"报表没有可以导出的页面"_s);
    const qint64 width = twips(document.pageSizeMm.width() * unitsPerMm);
    const qint64 height = twips(document.pageSizeMm.height() * unitsPerMm);
    const bool landscape = width > height;

    Rtf::Writer w;
    w.word("paperw", width);
    w.word("paperh", height);
    w.word("margl", 0);
    w.word("margr", 0);
    w.word("margt", 0);
    w.word("margb", 0);
    if (landscape)
        w.word("landscape");
    for (int i = 0; i < document.pages.size(); ++i) {
        if (i > 0)
            w.word("sect");
        w.word("sectd");
        w.word("sbkpage");
        w.word("pgwsxn", width);
        w.word("pghsxn", height);
        w.word("marglsxn", 0);
        w.word("margrsxn", 0);
        w.word("margtsxn", 0);
        w.word("margbsxn", 0);
        w.word("headery", 0);
        w.word("footery", 0);
        if (landscape)
            w.word("lndscpsxn");
        writePage(w, document, i);
    }
    const QByteArray bytes = w.document();

    const QString reason = WholeFile::write(path, bytes);
    if (!reason.isEmpty())
        throw ReportError(u"文件无法写入：\n"_s + QDir::toNativeSeparators(path) + u"（"_s + reason + u"）"_s);
}
