#pragma once

#include "goodspicker.h"
#include "lineeditor.h"

class QLabel;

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

// The stock taking's count editor: the counted quantity alone, never below
// 0; the book quantity of a line never changes here (a new staged row takes
// the stock read at opening).
class TF_Kcpd_Sele : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Kcpd_Sele(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();

    void formActivate() override;
    void btnOKClick() override;

private:
    double m_book = 0;
};

// The requisition return's line chooser: it lists the outstanding
// requisition lines of the return's department (the entry's department, or
// the pending return's) instead of goods. A line is staged at its remaining
// quantity and source price, remembers its source line, and is copied into
// the entry or the pending return; 整单退回 adds every outstanding line of
// the focused row's requisition.
class TF_Bmth_Add : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TF_Bmth_Add(QWidget *parent = nullptr);
    static GoodsPickerDescriptor descriptor();

    // 整单退回.
    void btnZdrkClick();

protected:
    Db::Rows sourceRows(const QString &classCode) override;
    void stageSource(const DataGrid &grid, int row) override;
    Result copySources() override;
    void extraCommand() override { btnZdrkClick(); }
};

// The requisition return's line editor: the quantity returned against one
// source requisition line, in its unit and factor, never above what remains
// of it; the cost can be edited; no stock test.
class TF_Bmth_Sele : public LineEditor
{
    Q_OBJECT
public:
    explicit TF_Bmth_Sele(QWidget *parent = nullptr);
    static LineEditorDescriptor descriptor();

    void formActivate() override;
    void btnOKClick() override;

    // The source line the editor opened on.
    qint64 sourceLine() const { return m_source; }

private:
    qint64 m_source = 0;
    QLabel *m_issued = nullptr;
    QLabel *m_returned = nullptr;
    QLabel *m_requisition = nullptr;
    QLabel *m_unit = nullptr;
};
