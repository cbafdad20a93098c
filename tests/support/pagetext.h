#pragma once

#include "export_recorder.h"
#include "report.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>

// Readers of rendered pages for the tests: the lines of text a reader of a
// page sees, and the filled boxes (the bars of barcodes), in millimetres.
namespace PageText {

// One line of text as a reader sees it. Qt draws a line in runs (Chinese and
// Latin separately); runs that meet on one baseline are joined here.
struct Line
{
    QString text;
    double left = 0;
    double right = 0;
    double baseline = 0;
    double top = 0; // of the glyphs' box, from the ascent
};

inline QList<Line> pageLines(const Report::Document &document, int page)
{
    QList<Line> runs;
    for (const Report::Record::Item &item : Report::Record::recordPage(document, page)) {
        if (item.kind == Report::Record::Item::Kind::Text && !item.text.isEmpty())
            runs.append({item.text, item.rect.left() / Report::unitsPerMm, item.rect.right() / Report::unitsPerMm,
                         item.baseline.y() / Report::unitsPerMm, item.rect.top() / Report::unitsPerMm});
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
            lines.last().top = std::min(lines.last().top, run.top);
        } else {
            lines.append(run);
        }
    }
    return lines;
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

} // namespace PageText
