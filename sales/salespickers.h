#pragma once

#include "goodspicker.h"
#include "lineeditor.h"

// The goods picker and line editor of the sales window: the frames' shapes
// with the sale's descriptors.

// Goods for a sale: the best-selling first, in stock unless negative stock
// is allowed, or only those the customer bought on reviewed sales; staged at
// the default quantity and the customer's price with the cost at the sale's
// date, after the duplicate question and the stock answer of the add
// command.
class TF_Spxs_Add : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Spxs_Add(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();
};

// One sale line: the customer's price, a discount rate that a typed total
// gives, the unit's price by the customer's level, the goods' latest sales,
// and the checks of a sale (rate, quantity, lowest discount, stock, the two
// below-cost questions) before the line is written with its cost.
class TF_Spxs_Sele : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Spxs_Sele(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();

    // The word the price chooser is opened with.
    static const QString priceChooserWord;

protected:
    // The picture viewer, with the goods code + ".jpg" as its file.
    void showPicture(const QString &goods) override;
    // The sale price chooser; it writes the chosen price into `tgsj`.
    void choosePrice(const QString &goods, const QString &goodsName) override;
};
