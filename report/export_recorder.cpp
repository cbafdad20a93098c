/*
 * Records what the shared drawPage paints on a page, as a list of items in page units, instead of
 * pixels. recordPage paints onto a RecordingDevice, whose RecordingEngine keeps the transform, pen
 * and brush from updateState and maps each primitive through the transform current when it
 * arrives. Rectangles become fill and frame items, lines become line items, polygons and paths are
 * reduced to their segments plus a filled bounding box, images are cut to their source rectangle,
 * and text keeps its string, its font scaled to the page and its box. The items are read from the
 * device after the painter has ended.
 */
#include "export_recorder.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <cmath>
#include <utility>

namespace {

using Report::Record::Item;

// A paint engine that draws nothing and keeps what it is asked to draw. It
// claims every feature, so QPainter hands it untransformed primitives with
// the transform in the state, and nothing is turned into paths on the way.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Filled in drawing order; the device returns a copy of it.
    QList<Item> items;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the transform, pen and brush are kept; the font comes with each text item, and the clip
    // and other state are ignored.
    void updateState(const QPaintEngineState &changed) override
    {
        if (changed.state() & QPaintEngine::DirtyTransform)
            m_transform = changed.transform();
        if (changed.state() & QPaintEngine::DirtyPen)
            m_pen = changed.pen();
        if (changed.state() & QPaintEngine::DirtyBrush)
            m_brush = changed.brush();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            addRect(rects[i]);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            addRect(QRectF(rects[i]));
    }

    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // A line drawn with no pen is invisible, so it is not recorded.
            if (m_pen.style() == Qt::NoPen)
                continue;
            Item item;
            item.kind = Item::Kind::Line;
            // Both ends are mapped to page units here; the pen width is scaled separately in
            // scaledWidth.
            item.line = m_transform.map(lines[i]);
            item.color = m_pen.color();
            item.penWidth = scaledWidth(m_pen.widthF());
            items.append(item);
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }

    // Lines reach the engine as two-point polylines when a picture replays
    // them. Other polygons the renderer does not draw; a filled one is kept
    // as its box, so that nothing drawn goes unseen.
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // With fewer than two points there is no segment to record.
        if (count < 2)
            return;
        if (mode != PolylineMode && m_brush.style() != Qt::NoBrush) {
            // The pen is set aside so that addRect records only the fill and not a frame around
            // the box; the outline is recorded as lines below.
            const QPen pen = std::exchange(m_pen, QPen(Qt::NoPen));
            addRect(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
            m_pen = pen;
        }
        QList<QLineF> lines;
        for (int i = 1; i < count; ++i)
            lines.append(QLineF(points[i - 1], points[i]));
        // Outside polyline mode the shape is closed: three points give three lines, where a
        // polyline of three gives two.
        if (mode != PolylineMode)
            lines.append(QLineF(points[count - 1], points[0]));
        drawLines(lines.constData(), int(lines.size()));
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        const QPolygonF polygon(QPolygon(QList<QPoint>(points, points + count)));
        drawPolygon(polygon.constData(), int(polygon.size()), mode);
    }
    // A picture replays rectangles with fractional corners as paths.
    void drawPath(const QPainterPath &path) override
    {
        if (m_brush.style() != Qt::NoBrush) {
            const QPen pen = std::exchange(m_pen, QPen(Qt::NoPen));
            addRect(path.boundingRect());
            m_pen = pen;
        }
        if (m_pen.style() == Qt::NoPen)
            return;
        // toSubpathPolygons flattens curves into straight segments; repeated points are skipped so
        // no zero-length lines are kept.
        for (const QPolygonF &polygon : path.toSubpathPolygons()) {
            QList<QLineF> lines;
            for (int i = 1; i < polygon.size(); ++i) {
                if (polygon.at(i - 1) != polygon.at(i))
                    lines.append(QLineF(polygon.at(i - 1), polygon.at(i)));
            }
            drawLines(lines.constData(), int(lines.size()));
        }
    }

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override
    {
        // The source rectangle is rounded out to whole pixels and only that part of the pixmap is
        // kept.
        addImage(r, pixmap.toImage().copy(source.toAlignedRect()));
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        addImage(r, image.copy(source.toAlignedRect()));
    }

    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        // The scale is the length of the transform's vertical axis, so a pixel size of 12 at scale
        // 2.5 becomes 30, and never less than 1; a font sized in points has pixel size -1 and is
        // left as it is.
        const double scale = verticalScale();
        Item item;
        item.kind = Item::Kind::Text;
        item.baseline = m_transform.map(p);
        item.text = textItem.text();
        item.font = textItem.font();
        if (item.font.pixelSize() > 0)
            item.font.setPixelSize(std::max(1, int(std::lround(item.font.pixelSize() * scale))));
        item.color = m_pen.color();
        // The box runs from the ascent above the baseline to the descent below it, with the run's
        // width scaled along the horizontal axis.
        item.rect = QRectF(item.baseline.x(), item.baseline.y() - textItem.ascent() * scale,
                           textItem.width() * horizontalScale(), (textItem.ascent() + textItem.descent()) * scale);
        items.append(item);
    }

private:
    // Axis lengths do not change under rotation: a scale of 2 turned by 90 degrees still gives 2.
    double horizontalScale() const { return std::hypot(m_transform.m11(), m_transform.m12()); }
    double verticalScale() const { return std::hypot(m_transform.m21(), m_transform.m22()); }
    double scaledWidth(double width) const
    {
        // The square root of the determinant's magnitude is the mean scale of the two axes: a
        // scale of 4 across and 1 down gives 2.
        return width * std::sqrt(std::fabs(m_transform.determinant()));
    }

    void addRect(const QRectF &r)
    {
        // mapRect gives the upright bounding box of the mapped rectangle, so a rotated rectangle
        // is kept as its box.
        const QRectF mapped = m_transform.mapRect(r);
        if (m_brush.style() != Qt::NoBrush) {
            Item item;
            item.kind = Item::Kind::Fill;
            item.rect = mapped;
            item.color = m_brush.color();
            items.append(item);
        }
        if (m_pen.style() != Qt::NoPen) {
            Item item;
            item.kind = Item::Kind::Frame;
            item.rect = mapped;
            item.color = m_pen.color();
            item.penWidth = scaledWidth(m_pen.widthF());
            items.append(item);
        }
    }

    void addImage(const QRectF &r, const QImage &image)
    {
        Item item;
        item.kind = Item::Kind::Image;
        item.rect = m_transform.mapRect(r);
        item.image = image;
        items.append(item);
    }

    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
};

// A page-sized device at 254 dots per inch, one dot a page unit.
class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSizeF pageSizeMm) : m_size((pageSizeMm * Report::unitsPerMm).toSize()) {}
    ~RecordingDevice() override = default;

    // The engine is mutable because this method is const.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<Item> items() const { return m_engine.items; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Integer division, so the size in millimetres drops any part of a millimetre.
        case PdmWidthMM: return m_size.width() / int(Report::unitsPerMm);
        case PdmHeightMM: return m_size.height() / int(Report::unitsPerMm);
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 254;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

} // namespace

QList<Report::Record::Item> Report::Record::recordPage(const Document &document, int index)
{
    // An index outside the pages gives an empty list, not an error.
    if (index < 0 || index >= document.pages.size())
        return {};
    RecordingDevice device(document.pageSizeMm);
    {
        // The painter is scoped so that it ends before the items are read.
        QPainter painter(&device);
        // The target rectangle is the page in page units, the same size as the device.
        drawPage(painter, document, index,
                 QRectF(QPointF(0, 0), document.pageSizeMm * unitsPerMm));
    }
    return device.items();
}
