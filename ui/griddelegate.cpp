// How the grid paints and edits cells: ticks centred in their cells and the
// drop-down editor of choice columns. Values and edits go through the model.

#include "griddelegate.h"

#include "gridcell.h"
#include "gridmodel.h"
#include "skins.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

using namespace Qt::Literals::StringLiterals;
using namespace GridCell;

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
           const QModelIndex &index) const
{
    // Columns other than tick columns use the standard painting, with icon columns only centring
    // their decoration.
    const Grid::Column &c = column(index);
    if (!isTick(c)) {
        QStyleOptionViewItem opt = option;
        if (c.format == Grid::Format::Icon)
            opt.decorationAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    // For ticks, the cell is drawn without its text and without the style's own indicator, and
    // then one indicator is drawn centred in the cell.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The check state is read before HasCheckIndicator is cleared, because it decides whether the
    // centred box is drawn on or off.
    const bool checked = opt.checkState == Qt::Checked;
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QStyleOptionViewItem check = opt;
    check.rect = checkRect(opt);
    // Focus is dropped from the indicator's state so that only the cell itself shows focus.
    check.state = (opt.state & ~QStyle::State_HasFocus) | (checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A colour the window gave a text (a red amount) reads on the skin's
    // rows, the dark ones included.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // Only an explicit QColor from the model is adjusted; every other cell keeps the style's text
    // colour.
    if (foreground.typeId() != QMetaType::QColor)
        return;
    // Alternate rows are checked against AlternateBase, since that is the background they are
    // painted on.
    const QPalette::ColorRole ground = option->features.testFlag(QStyleOptionViewItem::Alternate)
        ? QPalette::AlternateBase
        : QPalette::Base;
    option->palette.setColor(QPalette::Text,
                             Skins::readableOn(foreground.value<QColor>(), option->palette.color(ground)));
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                 const QModelIndex &index)
{
    const Grid::Column &c = column(index);
    if (!isTick(c))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // A tick cell that is not user-checkable reports the event as unhandled and never toggles.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The toggle happens on release, and only inside the cell, so a press dragged out of the
        // cell changes nothing.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true; // the two clicks already toggled twice
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    // The new state flips the current one, and any value other than Checked, partial or empty
    // included, becomes Checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const
{
    const Grid::Column &c = column(index);
    if (c.edit != Grid::Edit::DropDown)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    combo->setObjectName(u"gridDropDown"_s);
    combo->addItems(c.items);
    // Choosing an item commits and closes straight away instead of waiting for focus to leave. The
    // const_cast is there because createEditor is const while the delegate's signals are not.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto *self = const_cast<GridDelegate *>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // A stored text not in the list gives index -1, which leaves the combo with no current
        // item.
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Nothing is written when no item is chosen or the text is unchanged, so such a pick makes
        // no setData call.
        if (combo->currentIndex() >= 0 && combo->currentText() != index.data(Qt::EditRole).toString())
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

const Grid::Column &GridDelegate::column(const QModelIndex &index) const
{
    // The view's model is taken to be a QSortFilterProxyModel over GridModel. Mapping to the
    // source keeps the column declaration right after sorting or filtering.
    const QModelIndex source = static_cast<const QSortFilterProxyModel *>(index.model())->mapToSource(index);
    return m_model->cols[source.column()].decl;
}

QRect GridDelegate::checkRect(const QStyleOptionViewItem &opt)
{
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, opt.widget);
    // The indicator is centred in the cell: a 13 by 13 indicator in a cell centred at (50,10) is
    // placed at (44,4).
    return QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
}
