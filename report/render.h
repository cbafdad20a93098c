#pragma once

#include "report.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Pieces of the renderer that the exports and the tests use as well.
namespace Report::Render {

// The font of a text or barcode object, sized in page units (0.1 mm) so
// that a page replays at any resolution: an empty family is the sans with
// Chinese glyphs.
QFont objectFont(const Object &object);
QString defaultFontFamily();

// A barcode as zint encodes it: bars in modules (X-dimensions) from the left
// edge, the symbol's width in modules and the human-readable text (with the
// check digit zint adds). `ok` is false when the symbology refuses the data;
// `error` then holds zint's reason.
struct Bars
{
    bool ok = false;
    QList<QRectF> bars; // x and width in modules; y 0, height 1 (the bar area)
    double widthModules = 0;
    QString text;
    QString error;
};
Bars encodeBarcode(Symbology symbology, const QString &data);

} // namespace Report::Render
