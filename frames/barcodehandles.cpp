// The pictures of the barcode panel's two handles, drawn to show on the panel
// in every skin.
#include "barcodehandles.h"

#include <QPainter>
#include <QPolygonF>
#include <utility>

namespace Frames {

// The barcode panel's handles: a few bars of a barcode, and a cross of four
// arrows that says the panel moves. They carry their own light ground (the
// barcode a white label, the cross a white rim), so that they show on the
// panel in light and dark skins alike.
QPixmap barcodePicture()
{
    QPixmap picture(24, 18);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::white);
    p.drawRect(0, 0, 23, 17);
    int x = 3;
    for (int width : {2, 1, 1, 3, 1, 2, 1, 1, 2, 1, 3, 1}) {
        if (x + width > 21)
            break;
        p.fillRect(x, 3, width, 12, Qt::black);
        x += width + 1;
    }
    return picture;
}

QPixmap movePicture()
{
    QPixmap picture(18, 18);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF heads[] = {QPolygonF({QPointF(9, 0.5), QPointF(5.5, 4.5), QPointF(12.5, 4.5)}),
                               QPolygonF({QPointF(9, 17.5), QPointF(5.5, 13.5), QPointF(12.5, 13.5)}),
                               QPolygonF({QPointF(0.5, 9), QPointF(4.5, 5.5), QPointF(4.5, 12.5)}),
                               QPolygonF({QPointF(17.5, 9), QPointF(13.5, 5.5), QPointF(13.5, 12.5)})};
    // The rim first, the blue cross over it.
    for (const auto &[colour, width] : {std::pair{QColor(Qt::white), 3.5}, std::pair{QColor(0x1d, 0x4f, 0x91), 1.5}}) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(colour);
        p.drawLine(QPointF(9, 3), QPointF(9, 15));
        p.drawLine(QPointF(3, 9), QPointF(15, 9));
        for (const QPolygonF &head : heads)
            p.drawPolygon(head);
    }
    return picture;
}

} // namespace Frames
