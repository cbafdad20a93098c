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

// The returns windows' summary: the return rows of the goods under the
// cursor, with the party named by `partyCaption`.
inline QList<Grid::Column> returnedGoodsRows(const QString &partyCaption)
{
    return {counted(QStringLiteral("ghs_name"), partyCaption, 140),
            date(QStringLiteral("gl_kdrq"), QStringLiteral("开单日期")),
            text(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 110),
            money(QStringLiteral("gl_dj"), QStringLiteral("单价"), false),
            quantity(QStringLiteral("sl"), QStringLiteral("数量")),
            money(QStringLiteral("zje"), QStringLiteral("总金额")),
            text(QStringLiteral("dw_name"), QStringLiteral("单位"), 50),
            text(QStringLiteral("gg_name"), QStringLiteral("规格型号")),
            text(QStringLiteral("color_name"), QStringLiteral("颜色"), 60),
            text(QStringLiteral("gl_checker"), QStringLiteral("审核人"), 60),
            date(QStringLiteral("gl_chkrq"), QStringLiteral("审核日期")),
            text(QStringLiteral("t_ph"), QStringLiteral("备注"), 100)};
}

} // namespace Frames::Columns
