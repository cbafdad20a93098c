#pragma once

#include "report.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// What a page draws, as a list of primitives in page units (0.1 mm): the
// HTML export writes them as SVG, and the tests read text positions and bars
// from them.
namespace Report::Record {

struct Item
{
    enum class Kind { Text, Line, Frame, Fill, Image };
    Kind kind = Kind::Text;
    QRectF rect;      // Frame, Fill, Image; Text: its box from ascent to descent
    QLineF line;      // Line
    QPointF baseline; // Text: the left end of its baseline
    QString text;     // Text: one line as drawn
    QFont font;       // Text: pixel size in page units
    QColor color;     // text, line or frame colour; fill colour
    double penWidth = 0;
    QImage image;
};

QList<Item> recordPage(const Document &document, int index);

} // namespace Report::Record
