#pragma once

#include "datagrid.h"
#include "documentdescriptor.h"

// The column shapes the members' descriptors list their grids with: a text,
// the first column counting the rows, money and quantities summed in the
// footer, a date.
namespace Frames::Columns {

inline Grid::Column text(const QString &field, const QString &caption, int width = 80)
{
    return {.field = field, .caption = caption, .width = width, .format = Grid::Format::Text};
}

// The first column of a list: its footer counts the rows after `prefix`.
inline Grid::Column counted(const QString &field, const QString &caption, int width = 100,
                            const QString &prefix = DocumentTexts::countPrefix)
{
    Grid::Column c = text(field, caption, width);
    c.footer = {Grid::Footer::Kind::Count, prefix};
    return c;
}

// A list whose count is captioned under one column and shown under the next.
inline Grid::Column countCaption(const QString &field, const QString &caption, int width = 100,
                                 const QString &prefix = DocumentTexts::countPrefix)
{
    Grid::Column c = text(field, caption, width);
    c.footer = {Grid::Footer::Kind::Text, prefix};
    return c;
}

inline Grid::Column countShown(const QString &field, const QString &caption, int width = 100)
{
    Grid::Column c = text(field, caption, width);
    c.footer = {Grid::Footer::Kind::Count, {}};
    return c;
}

inline Grid::Column money(const QString &field, const QString &caption, bool summed = true)
{
    Grid::Column c{.field = field, .caption = caption, .width = 80, .format = Grid::Format::Money};
    if (summed)
        c.footer = {Grid::Footer::Kind::Sum, {}};
    return c;
}

inline Grid::Column quantity(const QString &field, const QString &caption, bool summed = true)
{
    Grid::Column c{.field = field, .caption = caption, .width = 70, .format = Grid::Format::Quantity};
    if (summed)
        c.footer = {Grid::Footer::Kind::Sum, {}};
    return c;
}

inline Grid::Column date(const QString &field, const QString &caption)
{
    return {.field = field, .caption = caption, .width = 86, .format = Grid::Format::Date};
}

} // namespace Frames::Columns
