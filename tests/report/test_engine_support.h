#pragma once

#include "export_recorder.h"
#include "report.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

// Small builders for templates and readers of rendered pages, shared by the
// engine's tests.
namespace EngineTest {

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

// One line of text as a reader sees it, in millimetres. Qt draws a line in
// runs (Chinese and Latin separately); runs that meet on one baseline are
// joined here.
struct Line
{
    QString text;
    double left = 0;
    double right = 0;
    double baseline = 0;
};

inline QList<Line> pageLines(const Report::Document &document, int page)
{
    QList<Line> runs;
    for (const Report::Record::Item &item : Report::Record::recordPage(document, page)) {
        if (item.kind == Report::Record::Item::Kind::Text && !item.text.isEmpty())
            runs.append({item.text, item.rect.left() / Report::unitsPerMm, item.rect.right() / Report::unitsPerMm,
                         item.baseline.y() / Report::unitsPerMm});
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Line &a, const Line &b) {
        if (std::fabs(a.baseline - b.baseline) > 0.05)
            return a.baseline < b.baseline;
        return a.left < b.left;
    });
    QList<Line> lines;
    for (const Line &run : runs) {
        if (!lines.isEmpty() && std::fabs(lines.last().baseline - run.baseline) <= 0.05
            && std::fabs(lines.last().right - run.left) <= 0.2) {
            lines.last().text += run.text;
            lines.last().right = run.right;
        } else {
            lines.append(run);
        }
    }
    return lines;
}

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
    for (int i = 0; i < document.pages.size(); ++i)
        texts += pageTexts(document, i);
    return texts;
}

inline QList<QRectF> pageFills(const Report::Document &document, int page)
{
    QList<QRectF> fills;
    for (const Report::Record::Item &item : Report::Record::recordPage(document, page)) {
        if (item.kind == Report::Record::Item::Kind::Fill)
            fills.append(QRectF(item.rect.topLeft() / Report::unitsPerMm, item.rect.size() / Report::unitsPerMm));
    }
    return fills;
}

} // namespace EngineTest
