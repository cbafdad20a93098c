#pragma once

#include "goodspicker.h"
#include "lineeditor.h"

// The goods pickers and line editors of the purchase receipt and return
// windows: the frames' shapes with the members' descriptors.

// Purchase receipt: every goods, or those on the supplier's reviewed
// receipts; the default quantity box and the duplicate question.
class TF_Cgjh_Add : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Add(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();
};

class TF_Cgjh_Sele : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Sele(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();
};

// Purchase return: the goods by the return parameters, staged at quantity 1
// with the shortage answer; the editor computes the amount and checks stock.
class TF_Cgth_Add : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Cgth_Add(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();
};

class TF_Cgth_Sele : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Cgth_Sele(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();
};
