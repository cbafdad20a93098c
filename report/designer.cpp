/*
 * Implements the report template designer, a modal dialog opened by designTemplate. It has a
 * toolbar, a tree of insertable expressions, a Canvas that draws the page's bands and objects at
 * the current zoom, and a stacked property panel for the page, a band or an object. Edits arrive
 * from mouse drags on the canvas, keys, toolbar actions or the property widgets, and go into the
 * Model. Each path then calls changed(), which reselects (clamping stale indices), refills the
 * panel, resizes the canvas and retitles the window. The selection is a band index and an object
 * index: band -1 means the page, and object -1 with a band means the band itself. While
 * fillProperties writes the widgets it sets m_filling, so their change signals do not write back
 * into the model.
 */
#include "designer.h"

#include "dialogs.h"
#include "preview.h"
#include "render.h"
#include "templatenames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using Report::BandType;
using Report::ObjectType;

namespace Report {

// Returns false only when the template can't be read, after showing the open result's message.
// Otherwise it runs the designer modally and returns true once the dialog closes, whether or not
// anything was saved.
bool designTemplate(const QString &name, QWidget *parent)
{
    const Design::Opened opened = Design::openTemplate(name);
    if (opened.state == Design::Opened::State::Unreadable) {
        Dialogs::messages().information(opened.message);
        return false;
    }
    TF_Design designer(opened, parent);
    designer.centreOnOwner();
    designer.openModal();
    return true;
}

namespace Design {

namespace {

constexpr int deskPx = 24;    // grey desk around the page
constexpr int captionPx = 18; // the title strip above each band
// Side of each painted selection handle, and half the side of the square that grabs the resize
// handle at an object's bottom-right corner.
constexpr int handlePx = 6;

// The captions and symbologies offered in the object panel's barcode type box, in this order. The
// list is built once, on the first call.
const QList<std::pair<QString, Symbology>> &symbologies()
{
    static const QList<std::pair<QString, Symbology>> list = {
        {u"EAN-13"_s, Symbology::Ean13}, {u"EAN-8"_s, Symbology::Ean8}, {u"UPC-A"_s, Symbology::UpcA},
        {u"Code 128"_s, Symbology::Code128}, {u"Code 39"_s, Symbology::Code39}};
    return list;
}

// Content drawn in place of a barcode whose text is an expression, so the canvas shows bars
// instead of an encoding error. The EAN-13, EAN-8 and UPC-A samples have 12, 7 and 11 digits, one
// fewer than each symbology's full length.
QString sampleData(Symbology s)
{
    switch (s) {
    case Symbology::Ean13: return u"690123456789"_s;
    case Symbology::Ean8: return u"1234567"_s;
    case Symbology::UpcA: return u"01234567890"_s;
    case Symbology::Code128:
    case Symbology::Code39: return u"ABC123"_s;
    }
    return {}; // defensive: every symbology is listed
}

// Caption strip text. A master data band with a dataset gets that dataset appended, plus the
// column count when there is more than one column. For example, dataset "items" with 3 columns
// gives caption + "：items（3 列）", and with 1 column the count is left off. Group headers and
// footers append their group field when it is set.
QString bandTitle(const Band &band)
{
    QString title = bandCaption(band.type);
    if (band.type == BandType::MasterData && !band.dataset.isEmpty()) {
        title += u"："_s + band.dataset;
        if (band.columns > 1)
            title += u"（%1 列）"_s.arg(band.columns);
    }
    if ((band.type == BandType::GroupHeader || band.type == BandType::GroupFooter) && !band.groupField.isEmpty())
        title += u"："_s + band.groupField;
    return title;
}

} // namespace

// The page as the designer shows it: bands stacked from the top margin, each
// under its title strip, at true size times the zoom.
class Canvas : public QWidget
{
public:
    // The canvas keeps no copy of the template and reads it through the designer on every call.
    // Mouse tracking lets hovering change the cursor with no button down. Strong focus makes a
    // click turn the canvas into the focus widget, which formKeyDown checks before it handles
    // editing keys.
    explicit Canvas(TF_Design *designer) : QWidget(designer), m_designer(designer)
    {
        setObjectName(u"canvas"_s);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x86, 0x8c));
        setPalette(p);
    }

    const Template &report() const { return m_designer->model().report(); }
    // Pixels per millimetre are the zoom times the horizontal logical DPI, divided by 25.4 mm per
    // inch. At 96 dpi and 100% this is about 3.78 px/mm, the figure used in the examples below.
    double ppm() const { return m_designer->zoom() * logicalDpiX() / 25.4; }
    QRectF pageRect() const
    {
        const QSizeF size = pageSizeMm(report().page);
        double contentPx = report().page.marginTopMm * ppm();
        for (const Band &b : report().bands)
            contentPx += captionPx + b.heightMm * ppm();
        contentPx += report().page.marginBottomMm * ppm();
        return QRectF(deskPx, deskPx, size.width() * ppm(), std::max(size.height() * ppm(), contentPx));
    }
    double leftPx() const { return pageRect().left() + report().page.marginLeftMm * ppm(); }
    double widthPx() const
    {
        const PageFormat &p = report().page;
        return (pageSizeMm(p).width() - p.marginLeftMm - p.marginRightMm) * ppm();
    }
    // The band's area below its title strip.
    QRectF bandRect(int band) const
    {
        // Starts at the top margin and adds each earlier band's caption strip and height. Example
        // with a 10 mm top margin, a 20 mm band 0 and 3.78 px/mm: for band 1, y = 24 + 37.8 + 18 +
        // 75.6 = 155.4, and its area starts 18 px lower, at 173.4.
        double y = pageRect().top() + report().page.marginTopMm * ppm();
        for (int i = 0; i < band; ++i)
            y += captionPx + report().bands[i].heightMm * ppm();
        return QRectF(leftPx(), y + captionPx, widthPx(), report().bands[band].heightMm * ppm());
    }
    QRectF objectRect(int band, const QRectF &rectMm) const
    {
        const QRectF b = bandRect(band);
        return QRectF(b.left() + rectMm.left() * ppm(), b.top() + rectMm.top() * ppm(), rectMm.width() * ppm(),
                      rectMm.height() * ppm());
    }
    void updateSize()
    {
        const QRectF page = pageRect();
        setMinimumSize(int(page.right()) + deskPx, int(page.bottom()) + deskPx);
        update();
    }

    // The band under a point (title strip included) or -1.
    int bandAt(QPointF pos, bool *onCaption = nullptr) const
    {
        for (int i = 0; i < report().bands.size(); ++i) {
            const QRectF b = bandRect(i);
            const QRectF whole(b.left(), b.top() - captionPx, b.width(), b.height() + captionPx);
            if (whole.contains(pos)) {
                if (onCaption)
                    *onCaption = pos.y() < b.top();
                return i;
            }
        }
        return -1;
    }
    int objectAt(int band, QPointF pos) const
    {
        const QList<Object> &objects = report().bands[band].objects;
        for (int i = int(objects.size()) - 1; i >= 0; --i) {
            if (objectRect(band, objects[i].rectMm).adjusted(-3, -3, 3, 3).contains(pos))
                return i;
        }
        return -1;
    }
    QRectF resizeHandle() const
    {
        const int band = m_designer->selectedBand(), object = m_designer->selectedObject();
        if (band < 0 || object < 0)
            return {};
        const QRectF r = objectRect(band, report().bands[band].objects[object].rectMm);
        return QRectF(r.right() - handlePx, r.bottom() - handlePx, 2 * handlePx, 2 * handlePx);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRectF page = pageRect();
        painter.fillRect(page.translated(4, 4), QColor(0x50, 0x50, 0x50));
        painter.fillRect(page, Qt::white);
        const PageFormat &p = report().page;
        painter.setPen(QPen(QColor(0xc0, 0xc8, 0xd8), 1, Qt::DashLine));
        painter.drawRect(QRectF(leftPx(), page.top() + p.marginTopMm * ppm(), widthPx(),
                                page.height() - (p.marginTopMm + p.marginBottomMm) * ppm()));
        for (int i = 0; i < report().bands.size(); ++i)
            paintBand(painter, i);
        paintSelection(painter);
        if (m_dragging && m_mode == Drag::BandHeight) {
            const QRectF b = bandRect(m_designer->selectedBand());
            painter.setPen(QPen(QColor(0x20, 0x60, 0xe0), 1, Qt::DashLine));
            const double y = b.top() + m_dragHeightMm * ppm();
            painter.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
        }
    }

    void paintBand(QPainter &painter, int index)
    {
        const Band &band = report().bands[index];
        const QRectF area = bandRect(index);
        const bool selected = m_designer->selectedBand() == index && m_designer->selectedObject() < 0;
        const QRectF caption(area.left(), area.top() - captionPx, area.width(), captionPx);
        painter.fillRect(caption, selected ? QColor(0xff, 0xd8, 0x80) : QColor(0xdc, 0xe6, 0xf2));
        painter.setPen(QColor(0x60, 0x70, 0x88));
        painter.drawRect(caption);
        QFont small = font();
        small.setPixelSize(11);
        painter.setFont(small);
        painter.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, bandTitle(band));
        // The grid: a dot every 5 mm, a stronger one every 10 mm.
        for (double x = 0; x * ppm() < area.width(); x += 5) {
            for (double y = 0; y * ppm() < area.height(); y += 5) {
                // x and y step by exactly 5 from 0, so fmod(...,10) == 0 holds on every second
                // step in both directions. Those dots, at the 10 mm crossings, are drawn stronger.
                painter.setPen(std::fmod(x, 10) == 0 && std::fmod(y, 10) == 0 ? QColor(0xa8, 0xb4, 0xc4)
                                                                               : QColor(0xd8, 0xde, 0xe6));
                painter.drawPoint(QPointF(area.left() + x * ppm(), area.top() + y * ppm()));
            }
        }
        // Label sheets print several columns: show where the others go.
        if (band.columns > 1) {
            // Column width is the content width minus the gaps between columns, divided by the
            // column count. Example: 190 mm, 3 columns, 5 mm gap gives (190 − 10) / 3 = 60 mm, so
            // dotted lines fall at 65 mm and 130 mm from the band's left edge.
            const double w = (widthPx() - (band.columns - 1) * band.columnGapMm * ppm()) / band.columns;
            painter.setPen(QPen(QColor(0x90, 0xa0, 0xc0), 1, Qt::DotLine));
            for (int c = 1; c < band.columns; ++c)
                painter.drawLine(QPointF(area.left() + c * (w + band.columnGapMm * ppm()), area.top()),
                                 QPointF(area.left() + c * (w + band.columnGapMm * ppm()), area.bottom()));
        }
        painter.setPen(QPen(QColor(0x90, 0xa0, 0xb8), 1));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        for (int i = 0; i < band.objects.size(); ++i) {
            QRectF r = band.objects[i].rectMm;
            // While the selected object is moved or resized, it is drawn at the drag rect rather
            // than its stored rect.
            if (m_dragging && m_mode != Drag::BandHeight && m_designer->selectedBand() == index
                && m_designer->selectedObject() == i)
                r = m_dragRectMm;
            paintObject(painter, band.objects[i], objectRect(index, r));
        }
    }

    void paintObject(QPainter &painter, const Object &o, const QRectF &r)
    {
        // Each object type changes the pen, font or clip, so the painter state is saved here and
        // restored at the end for the next object.
        painter.save();
        const QPen outline(QColor(0xb0, 0xb8, 0xc8), 1, Qt::DotLine);
        // The line width converted to pixels, but never thinner than 1 px, so hairlines stay
        // visible at low zoom.
        const QPen pen(o.color, std::max(1.0, o.lineWidthMm * ppm()));
        switch (o.type) {
        case ObjectType::Text: {
            painter.setPen(o.frame ? pen : outline);
            painter.drawRect(r);
            QFont f(o.fontFamily.isEmpty() ? Render::defaultFontFamily() : o.fontFamily);
            // Converts points to pixels as pt × 25.4 / 72 mm per point × px/mm. For example, 10 pt
            // at 3.78 px/mm gives 13.3, drawn at 13 px, and the size is never below 1 px.
            f.setPixelSize(std::max(1, int(std::lround(o.fontSizePt * 25.4 / 72 * ppm()))));
            f.setBold(o.bold);
            painter.setFont(f);
            painter.setPen(o.color);
            int flags = o.alignment;
            // A missing horizontal part defaults to left. A missing vertical part defaults to
            // vertically centred, the same default the vertical alignment box shows in
            // fillProperties.
            if (!(flags & Qt::AlignHorizontal_Mask))
                flags |= Qt::AlignLeft;
            if (!(flags & Qt::AlignVertical_Mask))
                flags |= Qt::AlignVCenter;
            if (o.wordWrap)
                flags |= Qt::TextWordWrap;
            // Clipped one pixel beyond the box so long text can't spill over neighbouring objects.
            painter.setClipRect(r.adjusted(-1, -1, 1, 1));
            painter.drawText(r.adjusted(1, 0, -1, 0), flags, o.text);
            break;
        }
        case ObjectType::Line:
            painter.setPen(pen);
            // A line runs from its rect's top-left to its bottom-right, so a horizontal rule is a
            // rect of zero height and a diagonal is any other rect.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectType::Rect:
            painter.setPen(pen);
            painter.drawRect(r);
            break;
        case ObjectType::Picture: {
            // A crossed placeholder box stands in for the picture. It is labelled with the file
            // name from the path in text, or with the object caption when no path is set.
            painter.fillRect(r, QColor(0xee, 0xf2, 0xf6));
            painter.setPen(outline);
            painter.drawRect(r);
            painter.drawLine(r.topLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomLeft());
            painter.setPen(QColor(0x50, 0x60, 0x70));
            painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap,
                             o.text.isEmpty() ? objectCaption(o.type) : QFileInfo(o.text).fileName());
            break;
        }
        case ObjectType::Barcode: {
            painter.setPen(outline);
            painter.drawRect(r);
            // Text containing '[' is treated as an expression. Its bars come from sampleData and
            // the strip below shows the expression itself. Otherwise the literal text is encoded
            // and the encoder's text is shown.
            const bool expression = o.text.contains(u'[');
            const Render::Bars bars = Render::encodeBarcode(o.symbology, expression ? sampleData(o.symbology) : o.text);
            // The human-readable strip is a third of the height but at most 3.5 mm, and 0 when
            // hidden. Example: a 15 mm tall barcode at 3.78 px/mm is 56.7 px, giving min(18.9,
            // 13.2) = 13.2 px.
            const double textH = o.showBarcodeText ? std::min(r.height() / 3, 3.5 * ppm()) : 0;
            const QRectF area(r.left(), r.top(), r.width(), r.height() - textH);
            if (bars.ok && bars.widthModules > 0) {
                // Bar positions and widths come from the encoder in modules. One module is the bar
                // area's width divided by the total module count, so the symbol always fills the
                // object's width.
                const double module = area.width() / bars.widthModules;
                for (const QRectF &bar : bars.bars)
                    painter.fillRect(QRectF(area.left() + bar.x() * module, area.top(), bar.width() * module,
                                            area.height()),
                                     Qt::black);
            } else {
                // When encoding fails or yields no modules, the encoder's error text is drawn in
                // red in place of the bars.
                painter.setPen(Qt::red);
                painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, bars.error);
            }
            if (textH > 0) {
                QFont f = painter.font();
                // The strip's font is 80% of the strip height but never smaller than 6 px.
                f.setPixelSize(std::max(6, int(textH * 0.8)));
                painter.setFont(f);
                painter.setPen(Qt::black);
                painter.drawText(QRectF(r.left(), area.bottom(), r.width(), textH), Qt::AlignCenter,
                                 expression ? o.text : bars.text);
            }
            break;
        }
        }
        painter.restore();
    }

    void paintSelection(QPainter &painter)
    {
        const int band = m_designer->selectedBand(), object = m_designer->selectedObject();
        if (band < 0 || object < 0)
            return;
        const QRectF r = objectRect(band, m_dragging && m_mode != Drag::BandHeight ? m_dragRectMm : report().bands[band].objects[object].rectMm);
        painter.setPen(QPen(QColor(0x20, 0x60, 0xe0), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
        painter.setBrush(QColor(0x20, 0x60, 0xe0));
        for (const QPointF &c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                                 QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()),
                                 QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())})
            painter.drawRect(QRectF(c.x() - handlePx / 2.0, c.y() - handlePx / 2.0, handlePx, handlePx));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        setFocus();
        if (event->button() != Qt::LeftButton)
            return;
        const QPointF pos = event->position();
        m_pressPos = pos;
        m_mode = Drag::None;
        if (resizeHandle().contains(pos)) {
            m_mode = Drag::Resize;
        } else {
            // A band's lower edge resizes the band.
            for (int i = 0; i < report().bands.size(); ++i) {
                const QRectF b = bandRect(i);
                // Within 3 px of a band's bottom edge and inside its width, the press selects that
                // band and starts a height drag. It returns early, so no object drag rect is set
                // up.
                if (std::abs(pos.y() - b.bottom()) <= 3 && pos.x() >= b.left() && pos.x() <= b.right()) {
                    m_designer->select(i, -1);
                    m_mode = Drag::BandHeight;
                    m_startHeightMm = report().bands[i].heightMm;
                    return;
                }
            }
            bool onCaption = false;
            const int band = bandAt(pos, &onCaption);
            const int object = band >= 0 && !onCaption ? objectAt(band, pos) : -1;
            m_designer->select(band, object);
            // The click point in band millimetres becomes where insertObject places the next
            // object. A click on the caption strip selects the band but leaves the point as it
            // was.
            if (band >= 0 && !onCaption)
                m_insertAtMm = QPointF((pos.x() - bandRect(band).left()) / ppm(), (pos.y() - bandRect(band).top()) / ppm());
            if (object >= 0)
                m_mode = Drag::Move;
        }
        if (m_mode == Drag::Move || m_mode == Drag::Resize)
            m_dragRectMm = report().bands[m_designer->selectedBand()].objects[m_designer->selectedObject()].rectMm;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        const QPointF pos = event->position();
        if (!(event->buttons() & Qt::LeftButton) || m_mode == Drag::None) {
            bool nearEdge = false;
            for (int i = 0; i < report().bands.size(); ++i)
                nearEdge = nearEdge || std::abs(pos.y() - bandRect(i).bottom()) <= 3;
            setCursor(resizeHandle().contains(pos) ? Qt::SizeFDiagCursor
                      : nearEdge                   ? Qt::SizeVerCursor
                                                   : Qt::ArrowCursor);
            return;
        }
        // The offset is measured from the press point, not the previous move. Each event
        // recomputes from the unchanged stored rect, so snapping can't build up error over many
        // moves.
        const QPointF deltaMm = (pos - m_pressPos) / ppm();
        const int band = m_designer->selectedBand(), object = m_designer->selectedObject();
        if (m_mode == Drag::BandHeight) {
            m_dragging = true;
            // The new height is passed through snap and kept at least minBandMm. The model keeps
            // the old height until release.
            m_dragHeightMm = std::max(minBandMm, snap(m_startHeightMm + deltaMm.y()));
            update();
            return;
        }
        const QRectF start = report().bands[band].objects[object].rectMm;
        m_dragging = true;
        if (m_mode == Drag::Move)
            m_dragRectMm = start.translated(snap(deltaMm.x()), snap(deltaMm.y()));
        else
            m_dragRectMm = QRectF(start.topLeft(), QSizeF(std::max(0.0, snap(start.width() + deltaMm.x())),
                                                          std::max(0.0, snap(start.height() + deltaMm.y()))));
        update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const Drag mode = m_mode;
        m_mode = Drag::None;
        if (!m_dragging)
            return;
        m_dragging = false;
        const int band = m_designer->selectedBand(), object = m_designer->selectedObject();
        Model &model = m_designer->model();
        if (mode == Drag::BandHeight) {
            model.setBandHeight(band, m_dragHeightMm);
            m_designer->changed();
            return;
        }
        const QRectF start = report().bands[band].objects[object].rectMm;
        if (mode == Drag::Move) {
            bool onCaption = false;
            const int target = bandAt(event->position(), &onCaption);
            // Dropped on another band's body, the object moves into that band. Its position is
            // re-expressed relative to the target band's top-left and converted to millimetres. It
            // is then selected at the index moveObjectToBand returns. Dropped on a caption strip,
            // outside any band, or in its own band, it just shifts by the snapped offset.
            if (target >= 0 && target != band && !onCaption) {
                const QPointF topLeft = objectRect(band, m_dragRectMm).topLeft() - bandRect(target).topLeft();
                const int moved = model.moveObjectToBand(band, object, target, topLeft / ppm());
                m_designer->select(target, moved);
            } else {
                model.moveObject(band, object, m_dragRectMm.left() - start.left(), m_dragRectMm.top() - start.top());
            }
        } else if (mode == Drag::Resize) {
            model.setObjectRect(band, object, m_dragRectMm);
        }
        m_designer->changed();
    }

public:
    // Band-relative millimetres where the next inserted object goes. Mouse presses set it, and
    // TF_Design::insertObject reads it and resets it to (2, 1) when it has to choose a band
    // itself.
    QPointF m_insertAtMm{2, 1};

private:
    // None means no drag. Move is the selected object's position. Resize is its bottom-right
    // handle. BandHeight is the selected band's lower edge.
    enum class Drag { None, Move, Resize, BandHeight };

    TF_Design *m_designer;
    Drag m_mode = Drag::None;
    QPointF m_pressPos;
    QRectF m_dragRectMm;
    // Set only once the mouse moves during a drag. Release uses it to tell a drag from a click.
    bool m_dragging = false;
    double m_startHeightMm = 0;
    // Only used while a lower edge is dragged, to paint the guide line and to pass the height on
    // release.
    double m_dragHeightMm = 0; // a band's lower edge while dragged; set on release
};

} // namespace Design

} // namespace Report

using namespace Report;
using namespace Report::Design;

TF_Design::TF_Design(const Opened &opened, QWidget *parent)
    : FormDialog(parent), m_name(QFileInfo(opened.path).completeBaseName()), m_model(opened.report, opened.path)
{
    setObjectName(u"TF_Design"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    resize(1280, 820);
    m_vocabulary = knownVocabulary(m_name, m_model.report());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(toolBar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    treeData = new QTreeWidget(splitter);
    treeData->setObjectName(u"treeData"_s);
    treeData->setHeaderLabel(u"数据（双击插入）"_s);
    m_canvas = new Canvas(this);
    m_scroll = new QScrollArea(splitter);
    // setWidget reparents the canvas into the scroll area. setWidgetResizable(false) leaves its
    // size to updateSize.
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);
    stackProps = new QStackedWidget(splitter);
    stackProps->setObjectName(u"stackProps"_s);
    stackProps->addWidget(buildPagePage());
    stackProps->addWidget(buildBandPage());
    stackProps->addWidget(buildObjectPage());
    splitter->addWidget(treeData);
    splitter->addWidget(m_scroll);
    splitter->addWidget(stackProps);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 850, 260});
    layout->addWidget(splitter, 1);

    fillDataTree();
    connect(treeData, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { insertFromTree(item); });
    // Fills the property panel with the page settings (nothing is selected yet) and sizes the
    // canvas to the page.
    changed();
}

TF_Design::~TF_Design() = default;

void TF_Design::buildToolBar()
{
    toolBar = new QToolBar(this);
    toolBar->setObjectName(u"toolBar"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [this](const QString &text, const QString &name, auto slot) {
        QAction *a = toolBar->addAction(text, this, slot);
        a->setObjectName(name);
        return a;
    };
    add(u"保存"_s, u"actSave"_s, [this] { saveTemplateFile(); });
    add(u"另存为"_s, u"actSaveAs"_s, [this] { saveTemplateAs(); });
    add(u"预览"_s, u"actPreview"_s, [this] { previewTemplate(); });
    toolBar->addSeparator();
    for (const ObjectType type : {ObjectType::Text, ObjectType::Line, ObjectType::Rect, ObjectType::Picture,
                                  ObjectType::Barcode})
        add(objectCaption(type), u"actInsert"_s + QString::number(int(type)), [this, type] { insertObject(type); });
    toolBar->addSeparator();
    auto *bandMenu = new QMenu(this);
    for (const BandType type : bandTypes())
        bandMenu->addAction(bandCaption(type), this, [this, type] { addBand(type); });
    auto *bandButton = new QToolButton(toolBar);
    bandButton->setObjectName(u"btnAddBand"_s);
    bandButton->setText(u"添加栏"_s);
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(bandButton);
    add(u"栏上移"_s, u"actBandUp"_s, [this] { moveSelectedBand(-1); });
    add(u"栏下移"_s, u"actBandDown"_s, [this] { moveSelectedBand(+1); });
    toolBar->addSeparator();
    add(u"复制"_s, u"actCopy"_s, [this] { copySelected(); });
    add(u"粘贴"_s, u"actPaste"_s, [this] { paste(); });
    add(u"删除"_s, u"actDelete"_s, [this] { deleteSelected(); });
    add(u"撤销"_s, u"actUndo"_s, [this] { undo(); });
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(u" 缩放 "_s, toolBar));
    m_zoomBox = new QComboBox(toolBar);
    m_zoomBox->setObjectName(u"comZoom"_s);
    for (const int percent : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(u"%1%"_s.arg(percent), percent / 100.0);
    // Index 2 is 100%. The change handler is connected afterwards, so this initial choice doesn't
    // call setZoom.
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this] { setZoom(m_zoomBox->currentData().toDouble()); });
    toolBar->addWidget(m_zoomBox);
}

namespace {

QDoubleSpinBox *mmBox(QWidget *parent, const QString &name, double max = 1000)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSuffix(u" mm"_s);
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

QWidget *TF_Design::buildObjectPage()
{
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    lObjectType = new QLabel(page);
    lObjectType->setObjectName(u"lObjectType"_s);
    QFont bold = lObjectType->font();
    bold.setBold(true);
    lObjectType->setFont(bold);
    form->addRow(lObjectType);
    memText = new QPlainTextEdit(page);
    memText->setObjectName(u"memText"_s);
    memText->setFixedHeight(64);
    form->addRow(u"内容"_s, memText);
    comFormat = new QComboBox(page);
    comFormat->setObjectName(u"comFormat"_s);
    comFormat->setEditable(true);
    comFormat->addItems({QString(), u"money"_s, u"qty"_s, u"#,0.00"_s, u"0.000"_s, u"yyyy-MM-dd"_s,
                         u"yyyy-MM-dd HH:mm:ss"_s, u"capitals"_s});
    form->addRow(u"显示格式"_s, comFormat);
    comFont = new QFontComboBox(page);
    comFont->setObjectName(u"comFont"_s);
    form->addRow(u"字体"_s, comFont);
    edFontSize = new QDoubleSpinBox(page);
    edFontSize->setObjectName(u"edFontSize"_s);
    edFontSize->setRange(1, 200);
    edFontSize->setDecimals(1);
    edFontSize->setKeyboardTracking(false);
    form->addRow(u"字号"_s, edFontSize);
    chkBold = new QCheckBox(u"粗体"_s, page);
    chkBold->setObjectName(u"chkBold"_s);
    form->addRow(chkBold);
    comHAlign = new QComboBox(page);
    comHAlign->setObjectName(u"comHAlign"_s);
    comHAlign->addItem(u"左对齐"_s, int(Qt::AlignLeft));
    comHAlign->addItem(u"居中"_s, int(Qt::AlignHCenter));
    comHAlign->addItem(u"右对齐"_s, int(Qt::AlignRight));
    form->addRow(u"水平对齐"_s, comHAlign);
    comVAlign = new QComboBox(page);
    comVAlign->setObjectName(u"comVAlign"_s);
    comVAlign->addItem(u"顶端"_s, int(Qt::AlignTop));
    comVAlign->addItem(u"居中"_s, int(Qt::AlignVCenter));
    comVAlign->addItem(u"底端"_s, int(Qt::AlignBottom));
    form->addRow(u"垂直对齐"_s, comVAlign);
    chkWrap = new QCheckBox(u"自动换行"_s, page);
    chkWrap->setObjectName(u"chkWrap"_s);
    form->addRow(chkWrap);
    chkFrame = new QCheckBox(u"边框"_s, page);
    chkFrame->setObjectName(u"chkFrame"_s);
    form->addRow(chkFrame);
    edLineWidth = mmBox(page, u"edLineWidth"_s, 10);
    edLineWidth->setDecimals(2);
    edLineWidth->setSingleStep(0.1);
    form->addRow(u"线宽"_s, edLineWidth);
    comSymbology = new QComboBox(page);
    comSymbology->setObjectName(u"comSymbology"_s);
    for (const auto &[caption, symbology] : symbologies())
        comSymbology->addItem(caption, int(symbology));
    form->addRow(u"条码类型"_s, comSymbology);
    chkBarcodeText = new QCheckBox(u"显示条码文字"_s, page);
    chkBarcodeText->setObjectName(u"chkBarcodeText"_s);
    form->addRow(chkBarcodeText);
    edLeft = mmBox(page, u"edLeft"_s);
    edTop = mmBox(page, u"edTop"_s);
    edWidth = mmBox(page, u"edWidth"_s);
    edHeight = mmBox(page, u"edHeight"_s);
    form->addRow(u"左"_s, edLeft);
    form->addRow(u"上"_s, edTop);
    form->addRow(u"宽"_s, edWidth);
    form->addRow(u"高"_s, edHeight);

    // Every change signal runs the same applyObject. Its m_filling guard and unchanged-object
    // check keep panel refills from turning into edits.
    connect(memText, &QPlainTextEdit::textChanged, this, [this] { applyObject(); });
    connect(comFormat, &QComboBox::currentTextChanged, this, [this] { applyObject(); });
    connect(comFont, &QFontComboBox::currentFontChanged, this, [this] { applyObject(); });
    for (QComboBox *box : {comHAlign, comVAlign, comSymbology})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { applyObject(); });
    for (QCheckBox *box : {chkBold, chkWrap, chkFrame, chkBarcodeText})
        connect(box, &QCheckBox::toggled, this, [this] { applyObject(); });
    for (QDoubleSpinBox *box : {edFontSize, edLineWidth, edLeft, edTop, edWidth, edHeight})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { applyObject(); });
    return page;
}

QWidget *TF_Design::buildBandPage()
{
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    comBandType = new QComboBox(page);
    comBandType->setObjectName(u"comBandType"_s);
    for (const BandType type : bandTypes())
        comBandType->addItem(bandCaption(type), int(type));
    form->addRow(u"栏类型"_s, comBandType);
    edBandHeight = mmBox(page, u"edBandHeight"_s);
    form->addRow(u"高度"_s, edBandHeight);
    comDataset = new QComboBox(page);
    comDataset->setObjectName(u"comDataset"_s);
    comDataset->setEditable(true);
    comDataset->addItems(m_vocabulary.fields.keys());
    form->addRow(u"数据集"_s, comDataset);
    edColumns = new QSpinBox(page);
    edColumns->setObjectName(u"edColumns"_s);
    edColumns->setRange(1, 20);
    edColumns->setKeyboardTracking(false);
    form->addRow(u"列数"_s, edColumns);
    edColumnGap = mmBox(page, u"edColumnGap"_s, 100);
    form->addRow(u"列间距"_s, edColumnGap);
    comGroupField = new QComboBox(page);
    comGroupField->setObjectName(u"comGroupField"_s);
    comGroupField->setEditable(true);
    comGroupField->addItem(QString());
    for (auto it = m_vocabulary.fields.cbegin(); it != m_vocabulary.fields.cend(); ++it) {
        for (const QString &field : it.value())
            comGroupField->addItem(it.key() + u'.' + field);
    }
    form->addRow(u"分组字段"_s, comGroupField);
    connect(comBandType, &QComboBox::currentIndexChanged, this, [this] { applyBand(); });
    connect(comDataset, &QComboBox::currentTextChanged, this, [this] { applyBand(); });
    connect(comGroupField, &QComboBox::currentTextChanged, this, [this] { applyBand(); });
    connect(edColumns, &QSpinBox::valueChanged, this, [this] { applyBand(); });
    for (QDoubleSpinBox *box : {edBandHeight, edColumnGap})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { applyBand(); });
    return page;
}

QWidget *TF_Design::buildPagePage()
{
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    auto *title = new QLabel(u"页面设置"_s, page);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    form->addRow(title);
    comPaper = new QComboBox(page);
    comPaper->setObjectName(u"comPaper"_s);
    comPaper->addItem(u"A4"_s, u"A4"_s);
    comPaper->addItem(u"A5"_s, u"A5"_s);
    comPaper->addItem(u"自定义"_s, u"Custom"_s);
    form->addRow(u"纸张"_s, comPaper);
    edPageWidth = mmBox(page, u"edPageWidth"_s);
    edPageHeight = mmBox(page, u"edPageHeight"_s);
    form->addRow(u"纸宽"_s, edPageWidth);
    form->addRow(u"纸高"_s, edPageHeight);
    chkLandscape = new QCheckBox(u"横向"_s, page);
    chkLandscape->setObjectName(u"chkLandscape"_s);
    form->addRow(chkLandscape);
    edMarginLeft = mmBox(page, u"edMarginLeft"_s, 100);
    edMarginTop = mmBox(page, u"edMarginTop"_s, 100);
    edMarginRight = mmBox(page, u"edMarginRight"_s, 100);
    edMarginBottom = mmBox(page, u"edMarginBottom"_s, 100);
    form->addRow(u"左边距"_s, edMarginLeft);
    form->addRow(u"上边距"_s, edMarginTop);
    form->addRow(u"右边距"_s, edMarginRight);
    form->addRow(u"下边距"_s, edMarginBottom);
    connect(comPaper, &QComboBox::currentIndexChanged, this, [this] { applyPage(); });
    connect(chkLandscape, &QCheckBox::toggled, this, [this] { applyPage(); });
    for (QDoubleSpinBox *box : {edPageWidth, edPageHeight, edMarginLeft, edMarginTop, edMarginRight, edMarginBottom})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { applyPage(); });
    return page;
}

void TF_Design::fillDataTree()
{
    treeData->clear();
    for (auto it = m_vocabulary.fields.cbegin(); it != m_vocabulary.fields.cend(); ++it) {
        auto *dataset = new QTreeWidgetItem(treeData, {it.key()});
        dataset->setData(0, Qt::UserRole, u"[COUNT(%1)]"_s.arg(it.key()));
        for (const QString &field : it.value()) {
            auto *item = new QTreeWidgetItem(dataset, {field});
            item->setData(0, Qt::UserRole, u"[%1.%2]"_s.arg(it.key(), field));
        }
        dataset->setExpanded(true);
    }
    auto *variables = new QTreeWidgetItem(treeData, {u"变量"_s});
    for (const QString &name : m_vocabulary.variables)
        (new QTreeWidgetItem(variables, {name}))->setData(0, Qt::UserRole, u"[%1]"_s.arg(name));
    variables->setExpanded(true);
    auto *system = new QTreeWidgetItem(treeData, {u"系统变量"_s});
    const QList<std::pair<QString, QString>> systemVariables = {
        {u"页码"_s, u"[PAGE#]"_s}, {u"总页数"_s, u"[TOTALPAGES#]"_s}, {u"行号"_s, u"[LINE#]"_s},
        {u"打印日期"_s, u"[DATE]"_s}, {u"打印时间"_s, u"[TIME]"_s}};
    for (const auto &[caption, expression] : systemVariables)
        (new QTreeWidgetItem(system, {caption + u"  "_s + expression}))->setData(0, Qt::UserRole, expression);
    system->setExpanded(true);
}

void TF_Design::insertFromTree(QTreeWidgetItem *item)
{
    const QString expression = item->data(0, Qt::UserRole).toString();
    // Items without an expression, such as the grouping items, insert nothing.
    if (!expression.isEmpty())
        insertObject(ObjectType::Text, expression);
}

void TF_Design::select(int band, int object)
{
    const int bands = int(m_model.report().bands.size());
    if (band < 0 || band >= bands)
        band = object = -1;
    else if (object >= m_model.report().bands[band].objects.size())
        object = -1;
    m_band = band;
    m_object = object;
    fillProperties();
    m_canvas->update();
}

void TF_Design::setZoom(double zoom)
{
    // Clamped to 25%–400%, wider than the 50%–200% the zoom box offers.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    m_canvas->updateSize();
}

void TF_Design::changed()
{
    select(m_band, m_object);
    m_canvas->updateSize();
    updateCaption();
}

void TF_Design::updateCaption()
{
    // The title ends in " *" while the model reports unsaved changes.
    setWindowTitle(u"报表设计 - "_s + TemplateNames::reportTitle(m_name)
                   + (m_model.isModified() ? u" *"_s : QString()));
}

void TF_Design::fillProperties()
{
    // Setting the controls fires their change signals. m_filling makes the apply methods return at
    // once, so the refill doesn't write back into the model.
    m_filling = true;
    const Template &t = m_model.report();
    if (m_band >= 0 && m_object >= 0) {
        const Object &o = t.bands[m_band].objects[m_object];
        stackProps->setCurrentIndex(2);
        lObjectType->setText(objectCaption(o.type) + u" · "_s + bandCaption(t.bands[m_band].type));
        // Reset only when different. Typing in this box runs applyObject, then changed(), then
        // this method, so an unconditional reset would move the cursor on every keystroke.
        if (memText->toPlainText() != o.text)
            memText->setPlainText(o.text);
        comFormat->setCurrentText(o.format);
        comFont->setCurrentFont(QFont(o.fontFamily.isEmpty() ? Render::defaultFontFamily() : o.fontFamily));
        edFontSize->setValue(o.fontSizePt);
        chkBold->setChecked(o.bold);
        // findData returns -1 for a stored value the box doesn't list, and std::max then shows the
        // first entry instead of leaving the box blank.
        comHAlign->setCurrentIndex(std::max(0, comHAlign->findData(int(o.alignment & Qt::AlignHorizontal_Mask))));
        comVAlign->setCurrentIndex(
            std::max(0, comVAlign->findData(int(o.alignment & Qt::AlignVertical_Mask) ? int(o.alignment & Qt::AlignVertical_Mask)
                                                                                       : int(Qt::AlignVCenter))));
        chkWrap->setChecked(o.wordWrap);
        chkFrame->setChecked(o.frame);
        edLineWidth->setValue(o.lineWidthMm);
        comSymbology->setCurrentIndex(std::max(0, comSymbology->findData(int(o.symbology))));
        chkBarcodeText->setChecked(o.showBarcodeText);
        edLeft->setValue(o.rectMm.left());
        edTop->setValue(o.rectMm.top());
        edWidth->setValue(o.rectMm.width());
        edHeight->setValue(o.rectMm.height());
        const bool text = o.type == ObjectType::Text;
        // These text controls are enabled only for text objects, except that the font and size
        // also stay enabled for barcodes, whose human-readable text uses them. The line width box
        // is never disabled.
        for (QWidget *w : {static_cast<QWidget *>(comFormat), static_cast<QWidget *>(comFont),
                           static_cast<QWidget *>(edFontSize), static_cast<QWidget *>(chkBold),
                           static_cast<QWidget *>(comHAlign), static_cast<QWidget *>(comVAlign),
                           static_cast<QWidget *>(chkWrap), static_cast<QWidget *>(chkFrame)})
            w->setEnabled(text || (o.type == ObjectType::Barcode && (w == comFont || w == edFontSize)));
        memText->setEnabled(o.type == ObjectType::Text || o.type == ObjectType::Barcode || o.type == ObjectType::Picture);
        comSymbology->setEnabled(o.type == ObjectType::Barcode);
        chkBarcodeText->setEnabled(o.type == ObjectType::Barcode);
    } else if (m_band >= 0) {
        const Band &b = t.bands[m_band];
        stackProps->setCurrentIndex(1);
        comBandType->setCurrentIndex(std::max(0, comBandType->findData(int(b.type))));
        edBandHeight->setValue(b.heightMm);
        comDataset->setCurrentText(b.dataset);
        edColumns->setValue(b.columns);
        edColumnGap->setValue(b.columnGapMm);
        comGroupField->setCurrentText(b.groupField);
        // The dataset applies to master data and group bands, the columns and gap only to master
        // data, and the group field only to group headers and footers.
        const bool master = b.type == BandType::MasterData;
        const bool group = b.type == BandType::GroupHeader || b.type == BandType::GroupFooter;
        comDataset->setEnabled(master || group);
        edColumns->setEnabled(master);
        edColumnGap->setEnabled(master);
        comGroupField->setEnabled(group);
    } else {
        const PageFormat &p = t.page;
        stackProps->setCurrentIndex(0);
        comPaper->setCurrentIndex(std::max(0, comPaper->findData(p.paper)));
        edPageWidth->setValue(p.widthMm);
        edPageHeight->setValue(p.heightMm);
        // Width and height are editable only when paperSize(p.paper) is false.
        edPageWidth->setEnabled(!paperSize(p.paper));
        edPageHeight->setEnabled(!paperSize(p.paper));
        chkLandscape->setChecked(p.landscape);
        edMarginLeft->setValue(p.marginLeftMm);
        edMarginTop->setValue(p.marginTopMm);
        edMarginRight->setValue(p.marginRightMm);
        edMarginBottom->setValue(p.marginBottomMm);
    }
    m_filling = false;
}

void TF_Design::applyObject()
{
    if (m_filling || m_band < 0 || m_object < 0)
        return;
    Object o = m_model.report().bands[m_band].objects[m_object];
    o.text = memText->toPlainText();
    o.format = comFormat->currentText().trimmed();
    // Only text and barcode objects take the font box's family. A family equal to the default is
    // stored empty, so the object keeps following the default font.
    if (o.type == ObjectType::Text || o.type == ObjectType::Barcode) {
        const QString family = comFont->currentFont().family();
        o.fontFamily = family == Render::defaultFontFamily() ? QString() : family;
    }
    o.fontSizePt = edFontSize->value();
    o.bold = chkBold->isChecked();
    o.alignment = comHAlign->currentData().toInt() | comVAlign->currentData().toInt();
    o.wordWrap = chkWrap->isChecked();
    o.frame = chkFrame->isChecked();
    o.lineWidthMm = edLineWidth->value();
    o.symbology = Symbology(comSymbology->currentData().toInt());
    o.showBarcodeText = chkBarcodeText->isChecked();
    o.rectMm = QRectF(edLeft->value(), edTop->value(), edWidth->value(), edHeight->value());
    const Object &old = m_model.report().bands[m_band].objects[m_object];
    if (o.text == old.text && o.format == old.format && o.fontFamily == old.fontFamily
        && o.fontSizePt == old.fontSizePt && o.bold == old.bold && o.alignment == old.alignment
        && o.wordWrap == old.wordWrap && o.frame == old.frame && o.lineWidthMm == old.lineWidthMm
        && o.symbology == old.symbology && o.showBarcodeText == old.showBarcodeText && o.rectMm == old.rectMm)
        return;
    m_model.setObject(m_band, m_object, o);
    changed();
}

void TF_Design::applyBand()
{
    if (m_filling || m_band < 0 || m_object >= 0)
        return;
    Band b = m_model.report().bands[m_band];
    b.type = BandType(comBandType->currentData().toInt());
    b.heightMm = edBandHeight->value();
    b.dataset = comDataset->currentText();
    b.columns = edColumns->value();
    b.columnGapMm = edColumnGap->value();
    b.groupField = comGroupField->currentText();
    const Band &old = m_model.report().bands[m_band];
    if (b.type == old.type && b.heightMm == old.heightMm && b.dataset == old.dataset && b.columns == old.columns
        && b.columnGapMm == old.columnGapMm && b.groupField == old.groupField)
        return;
    m_model.setBandProperties(m_band, b);
    changed();
}

void TF_Design::applyPage()
{
    if (m_filling)
        return;
    PageFormat p = m_model.report().page;
    p.paper = comPaper->currentData().toString();
    p.widthMm = edPageWidth->value();
    p.heightMm = edPageHeight->value();
    p.landscape = chkLandscape->isChecked();
    p.marginLeftMm = edMarginLeft->value();
    p.marginTopMm = edMarginTop->value();
    p.marginRightMm = edMarginRight->value();
    p.marginBottomMm = edMarginBottom->value();
    const PageFormat &old = m_model.report().page;
    if (p.paper == old.paper && p.widthMm == old.widthMm && p.heightMm == old.heightMm && p.landscape == old.landscape
        && p.marginLeftMm == old.marginLeftMm && p.marginTopMm == old.marginTopMm
        && p.marginRightMm == old.marginRightMm && p.marginBottomMm == old.marginBottomMm)
        return;
    m_model.setPage(p);
    changed();
}

void TF_Design::insertObject(ObjectType type, const QString &text)
{
    int band = m_band;
    if (band < 0) {
        // Nothing selected: the first data band, else the first band, else a new data band.
        const QList<Band> &bands = m_model.report().bands;
        const auto master = std::find_if(bands.cbegin(), bands.cend(),
                                       [](const Band &b) { return b.type == BandType::MasterData; });
        band = master != bands.cend() ? int(master - bands.cbegin()) : (bands.isEmpty() ? -1 : 0);
        if (band < 0)
            band = m_model.addBand(BandType::MasterData);
        m_canvas->m_insertAtMm = QPointF(2, 1);
    }
    const int object = m_model.insertObject(band, type, m_canvas->m_insertAtMm, text);
    m_band = band;
    m_object = object;
    changed();
}

void TF_Design::addBand(BandType type)
{
    m_band = m_model.addBand(type);
    m_object = -1;
    changed();
}

void TF_Design::deleteSelected()
{
    if (m_band < 0)
        return;
    if (m_object >= 0) {
        m_model.deleteObject(m_band, m_object);
        m_object = -1;
    } else {
        m_model.removeBand(m_band);
        m_band = -1;
    }
    changed();
}

void TF_Design::copySelected()
{
    if (m_band >= 0 && m_object >= 0)
        m_clipboard = m_model.report().bands[m_band].objects[m_object];
}

void TF_Design::paste()
{
    if (!m_clipboard || m_band < 0)
        return;
    Object o = *m_clipboard;
    o.rectMm.translate(gridMm, gridMm);
    m_clipboard = o;
    m_object = m_model.pasteObject(m_band, o);
    changed();
}

void TF_Design::duplicateSelected()
{
    if (m_band < 0 || m_object < 0)
        return;
    m_object = m_model.duplicateObject(m_band, m_object);
    changed();
}

void TF_Design::undo()
{
    m_model.undo();
    changed();
}

void TF_Design::moveSelectedBand(int direction)
{
    if (m_band < 0 || m_object >= 0)
        return;
    if (m_model.moveBand(m_band, direction))
        m_band += direction < 0 ? -1 : 1;
    changed();
}

void TF_Design::showError(const QString &text)
{
    Dialogs::messages().information(text);
}

bool TF_Design::saveTemplateFile()
{
    try {
        m_model.save();
    } catch (const ReportError &e) {
        showError(e.text());
        return false;
    }
    updateCaption();
    return true;
}

void TF_Design::saveTemplateAs()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, u"另存为"_s, u"模板名称："_s, QLineEdit::Normal, m_name, &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    try {
        m_model.saveAs(name);
    } catch (const ReportError &e) {
        showError(e.text());
        return;
    }
    m_name = QFileInfo(m_model.path()).completeBaseName();
    updateCaption();
}

void TF_Design::previewTemplate()
{
    Document document;
    try {
        document = Report::render(m_model.report(), placeholderInputs(m_model.report(), m_vocabulary));
    } catch (const ReportError &e) {
        showError(e.text());
        return;
    }
    showDocument(document, TemplateNames::reportTitle(m_name), Mode::Preview, this);
}

bool TF_Design::formKeyDown(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (ctrl && event->key() == Qt::Key_S) {
        saveTemplateFile();
        return true;
    }
    // The editing keys act on the page only; in the data tree and the
    // property panel they stay with their control.
    QWidget *focus = focusWidget();
    if (focus && focus != m_canvas)
        return false;
    if (ctrl) {
        switch (event->key()) {
        case Qt::Key_Z: undo(); return true;
        case Qt::Key_C: copySelected(); return true;
        case Qt::Key_V: paste(); return true;
        case Qt::Key_D: duplicateSelected(); return true;
        default: return false;
        }
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        deleteSelected();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // With no object selected, arrows return false and reach other handlers.
        if (m_band < 0 || m_object < 0)
            return false;
        // Each arrow steps by gridMm. Without Shift it moves the object. With Shift it changes the
        // width or height, keeping the top-left corner.
        const double dx = event->key() == Qt::Key_Left ? -gridMm : event->key() == Qt::Key_Right ? gridMm : 0;
        const double dy = event->key() == Qt::Key_Up ? -gridMm : event->key() == Qt::Key_Down ? gridMm : 0;
        if (shift) {
            const QRectF r = m_model.report().bands[m_band].objects[m_object].rectMm;
            m_model.setObjectRect(m_band, m_object, QRectF(r.topLeft(), QSizeF(r.width() + dx, r.height() + dy)));
        } else {
            m_model.moveObject(m_band, m_object, dx, dy);
        }
        changed();
        return true;
    }
    default:
        return false;
    }
}

bool TF_Design::canClose()
{
    if (!m_model.isModified())
        return true;
    switch (Dialogs::messages().questionWithCancel(Texts::modified)) {
    case Dialogs::Answer::Yes: return saveTemplateFile();
    case Dialogs::Answer::No: return true;
    case Dialogs::Answer::Cancel: return false;
    }
    return false; // defensive: every answer is listed
}
