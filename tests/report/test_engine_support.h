/*
 * Builds template objects and bands from a few arguments, and reads back the texts a rendered
 * document holds. text and barcode each give one Report::Object, which band then wraps into a
 * Report::Band with its dataset. pageTexts keeps only the text of each line that
 * PageText::pageLines finds on one page, and allTexts joins these page after page.
 */
#pragma once

#include "pagetext.h"
#include "report.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Small builders for templates and readers of rendered pages, shared by the
// engine's tests.
namespace EngineTest {

// The alignment defaults to left and vertically centred, and an empty format is stored as a null
// QString.
inline Report::Object text(const QRectF &mm, const QString &expression, const QString &format = QString(),
                           int alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    Report::Object o;
    o.type = Report::ObjectType::Text;
    o.rectMm = mm;
    o.text = expression;
    o.format = format;
    o.alignment = alignment;
    return o;
}

// Only the type, rectangle, data and symbology are set, so showBarcodeText and the other fields
// keep their defaults until the caller sets them.
inline Report::Object barcode(const QRectF &mm, const QString &data, Report::Symbology symbology)
{
    Report::Object o;
    o.type = Report::ObjectType::Barcode;
    o.rectMm = mm;
    o.text = data;
    o.symbology = symbology;
    return o;
}

inline Report::Band band(Report::BandType type, double heightMm, const QList<Report::Object> &objects,
                         const QString &dataset = QString())
{
    Report::Band b;
    b.type = type;
    b.heightMm = heightMm;
    b.objects = objects;
    b.dataset = dataset;
    return b;
}

using PageText::Line;
using PageText::pageFills;
using PageText::pageLines;

// Lines come in the order pageLines gives them, so the list keeps that order.
inline QStringList pageTexts(const Report::Document &document, int page)
{
    QStringList texts;
    for (const Line &line : pageLines(document, page))
        texts.append(line.text);
    return texts;
}

inline QStringList allTexts(const Report::Document &document)
{
    QStringList texts;
    // Pages are read by index from 0, so texts from an earlier page always come before those of a
    // later one.
    for (int i = 0; i < document.pages.size(); ++i)
        texts += pageTexts(document, i);
    return texts;
}

} // namespace EngineTest
