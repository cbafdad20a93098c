#pragma once

#include "goodspicker.h"
#include "lineeditor.h"

// The gift goods picker and gift line editor of the sales window: goods
// given away with a sale are lines of the sale at price 0, amount 0 and
// discount rate 1 with the gift mark "(赠品)"; they move stock and carry
// their cost at the sale's date like any sale line.

// Giveaway goods only (g_iszp), one at a time: the add command refuses a
// goods already staged and, without negative stock, one whose stock is 0 or
// less, then opens the gift editor; a quick pick stages quantity 1 (its
// stock must reach 1 unless the user accepts negative stock); a new goods
// from the quick-add form goes straight to the gift editor.
class TF_Spxs_Add2 : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Spxs_Add2(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();
};

// One gift line: its quantity and note, with the goods' latest sales.
class TF_Spxs_Sele2 : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Spxs_Sele2(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();
};
