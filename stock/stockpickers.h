#pragma once

#include "goodspicker.h"
#include "lineeditor.h"

// The goods picker and line editor of the requisition window: the frames'
// shapes, lines priced at cost (the goods' cost at the document's date) and
// checked against stock; no default quantity, duplicate question or
// purchase history.

class TF_Bmly_Add : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Bmly_Add(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();
};

class TF_Bmly_Sele : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Bmly_Sele(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();

protected:
    // The picture viewer, with the goods code + ".jpg" as its file.
    void showPicture(const QString &goods) override;
};

// The stock taking's goods picker: every enabled goods, the best-selling
// first, staged at its book quantity; a goods already staged or on the
// target is refused once per add command.
class TF_Kcpd_Add : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Kcpd_Add(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();
};

// The production windows' goods picker: every enabled goods, the most
// received first, staged at quantity 1 at its average cost, no duplicate or
// stock test. One form serves the receipt and the return window: the lines
// go to the kind the window opened it with.
class TF_Scrk_Add : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Scrk_Add(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();
};

// The production windows' line editor: cost price, quantity, total, unit
// and note of one line, captioned by the kind it is opened with.
class TF_Scrk_Sele : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Scrk_Sele(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();
};
