// The bars along the grid's columns: the footer row below the rows and the band
// row above the header. The footer's texts are computed by the grid.

#include "gridbars.h"

#include "gridmodel.h"
#include "skins.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>
#include <climits>

using namespace Qt::Literals::StringLiterals;

GridFooterBar::GridFooterBar(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(u"gridFooter"_s);
    // The bar is tall enough for the taller of the red style's font and the bar's own, plus 8
    // pixels; with 14 and 16 pixel fonts it is 24 high.
    const int red = QFontMetrics(Grid::cxStyleRed().font).height();
    setFixedHeight(std::max(red, fontMetrics().height()) + 8);
}

void GridFooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    // The header gives positions in viewport coordinates, and this offset turns them into bar
    // coordinates; the clip keeps drawing within the viewport's width from there.
    const int offset = m_grid->viewportOffset(this);
    const int viewportWidth = m_grid->m_view->viewport()->width();
    p.setClipRect(QRect(offset, 0, viewportWidth, height()));
    const QHeaderView *header = m_grid->m_view->horizontalHeader();
    const GridModel *model = m_grid->m_model;
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(offset, 0, offset + viewportWidth, 0);
    // The loop walks logical columns, and sectionViewportPosition puts each at its current screen
    // place, so columns the user has moved still line up with the bar.
    for (int logical = 0; logical < model->cols.size(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const QRect cell(offset + header->sectionViewportPosition(logical), 0,
                         header->sectionSize(logical), height());
        // Cells lying wholly outside the visible span are skipped.
        if (cell.right() < offset || cell.left() > offset + viewportWidth)
            continue;
        p.setPen(pal.color(QPalette::Mid));
        // The divider is drawn before the text check, so columns without a footer text still show
        // their border.
        p.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m_grid->footerText(model->cols[logical].decl.field);
        if (text.isEmpty())
            continue;
        const Grid::Footer &f = model->cols[logical].decl.footer;
        // Red styling applies when the column asks for it, or when its footer kind is None yet the
        // grid still returned a text; readableOn adjusts the red against the bar's background.
        if (f.red || f.kind == Grid::Footer::Kind::None) {
            p.setFont(Grid::cxStyleRed().font);
            p.setPen(Skins::readableOn(Grid::cxStyleRed().textColour, pal.color(QPalette::Window)));
        } else {
            p.setFont(font());
            p.setPen(pal.color(QPalette::WindowText));
        }
        // Text footers sit at the left, and every other kind at the right, as numbers do.
        const Qt::Alignment align =
            f.kind == Grid::Footer::Kind::Text ? Qt::AlignLeft : Qt::AlignRight;
        // The text is inset 3 pixels at the left and 4 at the right, and elided to the inset
        // width.
        const QRect inner = cell.adjusted(3, 0, -4, 0);
        p.drawText(inner, int(align | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
}

GridBandBar::GridBandBar(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(u"gridBands"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridBandBar::sizeHint() const
{
    // The width is only nominal, since the horizontal policy is Preferred; the height copies the
    // header's so that the band row matches it.
    return QSize(100, m_grid->m_view->horizontalHeader()->sizeHint().height());
}

void GridBandBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const int offset = m_grid->viewportOffset(this);
    p.setClipRect(QRect(offset, 0, m_grid->m_view->viewport()->width(), height()));
    const QHeaderView *header = m_grid->m_view->horizontalHeader();
    for (const Grid::Band &band : std::as_const(m_grid->m_bands)) {
        // Starting from the extremes lets the first visible field set both edges; a band with no
        // visible field keeps left above right and is skipped.
        int left = INT_MAX;
        int right = INT_MIN;
        // A band spans from its leftmost to its rightmost visible field. Fields at 0 (width 80)
        // and 200 (width 50) give 0 to 250, including any columns that lie between them.
        for (const QString &field : band.fields) {
            const int logical = m_grid->columnOf(field);
            if (logical < 0 || header->isSectionHidden(logical))
                continue;
            const int x = header->sectionViewportPosition(logical);
            left = std::min(left, x);
            right = std::max(right, x + header->sectionSize(logical));
        }
        if (left >= right)
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = QRect(offset + left, 0, right - left, height());
        opt.text = band.caption;
        opt.textAlignment = Qt::AlignCenter;
        // Middle draws each band as a plain header section, with no end styling.
        opt.position = QStyleOptionHeader::Middle;
        opt.orientation = Qt::Horizontal;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}
