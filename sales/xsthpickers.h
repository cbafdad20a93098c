#pragma once

#include "goodspicker.h"
#include "lineeditor.h"

// The goods picker and line editor of the sales returns window: the frames'
// shapes with the return's descriptors.

// Goods a customer brings back: by default only those on any of the
// customer's sales (gifts and unreviewed sales included), in the order they
// were created, whatever their stock; each staged at quantity 1 and the
// customer's price with the cost at the return's date, without a question.
// The OK copy puts the staging into the return's lines (jxc_xsthsp).
class TF_Xsth_Add : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Xsth_Add(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();
};

// One return line: the customer's price (or the unit's by the customer's
// level), quantity, unit and note; the amount is quantity × price and the
// line carries the cost at the return's date × the unit's factor. The only
// check is a quantity other than 0: a negative one is taken.
class TF_Xsth_Sele : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Xsth_Sele(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();

    // The word the price chooser is opened with.
    static const QString priceChooserWord;

protected:
    // The sale price chooser; it writes the chosen price into `tgsj`.
    void choosePrice(const QString &goods, const QString &goodsName) override;
};
