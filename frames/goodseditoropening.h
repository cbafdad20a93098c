#pragma once

#include <QString>

// What an opener hands the goods editors of master data, which the windows
// outside it know only by their keys (TF_Spxxgl_Add, TF_Cgjh_Goods_Add):
// where the editor was opened from ("spxxgl" the goods window, "cgjh" the
// purchase receipt window and its picker, or the gift picker's word) and the
// `id` of the goods to copy (add) or to change (modify), 0 for none. A form
// that is not a goods editor is left alone.
//
// The new goods' code comes back in Session::handOver().passValue, which the
// purchase and gift windows read after the editor closed; openers empty it
// before opening.
class GoodsEditorOpening
{
public:
    virtual ~GoodsEditorOpening() = default;
    virtual void setOpening(const QString &origin, qint64 goodsId) = 0;
};
