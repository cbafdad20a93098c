// The grid's column header with the arrow that opens a column's filter drop-down;
// the drop-down menu and the filter it sets are the grid's.

#include "gridheader.h"

#include "datagrid.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;
GridHeader::GridHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

QRect GridHeader::glyphRect(int logical) const
{
    const int x = sectionViewportPosition(logical);
    // This 12 pixel strip, from 5 to 17 past the section's left edge, spans the full header
    // height.
    return QRect(x + 5, 0, 12, height());
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logical);
    painter->restore();
    // The arrow is drawn only when header filtering is on and the section is at least 30 pixels
    // wide; mousePressEvent applies the same 30 pixel limit.
    if (!m_grid->m_headerFiltering || rect.width() < 30)
        return;
    const bool active = m_grid->headerFilterActive(logical);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // An active filter turns the arrow blue; otherwise it uses the palette's Mid colour.
    painter->setBrush(active ? QColor(0, 90, 200) : palette().color(QPalette::Mid));
    // x = left + 11 is the middle of glyphRect's 5 to 17 strip, so the arrow sits where clicks are
    // caught.
    const int cx = rect.left() + 11;
    const int cy = rect.center().y() + 1;
    const QPointF arrow[3] = {QPointF(cx - 4, cy - 2), QPointF(cx + 4, cy - 2), QPointF(cx, cy + 3)};
    painter->drawPolygon(arrow, 3);
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *e)
{
    if (m_grid->m_headerFiltering && e->button() == Qt::LeftButton) {
        const int logical = logicalIndexAt(e->position().toPoint());
        if (logical >= 0 && sectionSize(logical) >= 30
            && glyphRect(logical).contains(e->position().toPoint())) {
            // The press is remembered so that the matching release is swallowed and never reaches
            // QHeaderView, which did not see the press.
            m_glyphPressed = true;
            m_grid->showHeaderFilterMenu(
                logical, mapToGlobal(QPoint(sectionViewportPosition(logical), height())));
            return;
        }
    }
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_glyphPressed) {
        m_glyphPressed = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(e);
}
