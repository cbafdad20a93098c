/*
 * Fills the descriptors that turn the shared goods picker and line editor frames into the purchase
 * receipt members (kind "CJ", word "cgjh") and purchase return members (kind "CT", word "cgth").
 * Each constructor passes its own class's static descriptor to its frame. A picker reaches its
 * editor only through the lineEditorForm string, so that string must equal the editor's registered
 * key.
 */
#include "purchasepickers.h"

using namespace Qt::Literals::StringLiterals;

GoodsPickerDescriptor TF_Cgjh_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Cgjh_Add"_s;
    d.kind = u"CJ"_s;
    d.word = u"cgjh"_s;
    d.caption = u"增加商品(采购进货)"_s;
    d.lineEditorForm = u"TF_Cgjh_Sele"_s;
    d.newGoodsForm = u"TF_Spxxgl_Add"_s;
    d.addHint = u"把左侧选中的的商品添加到当前的采购单据上!--快捷键 F8"_s;
    // The receipt picker asks once about duplicates, checks no stock, shows the default quantity
    // box and can open a new goods form. The return picker sets no new goods form.
    d.lists = GoodsPickerDescriptor::Lists::Receipt;
    d.duplicates = GoodsPickerDescriptor::Duplicates::AskOnce;
    d.stock = GoodsPickerDescriptor::Stock::None;
    d.defaultQtyBox = true;
    return d;
}

TF_Cgjh_Add::TF_Cgjh_Add(QWidget *parent) : GoodsPicker(descriptor(), parent) {}

LineEditorDescriptor TF_Cgjh_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Cgjh_Sele"_s;
    d.kind = u"CJ"_s;
    d.word = u"cgjh"_s;
    d.caption = u"商品信息(采购进货)"_s;
    d.priceCaption = u"参考进价："_s;
    d.cancelCaption = u"取消(Esc)"_s;
    // The receipt editor shows an amount field without return rules, and the return editor
    // reverses both flags.
    d.amountField = true;
    d.returnRules = false;
    return d;
}

TF_Cgjh_Sele::TF_Cgjh_Sele(QWidget *parent) : LineEditor(descriptor(), parent) {}

GoodsPickerDescriptor TF_Cgth_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Cgth_Add"_s;
    d.kind = u"CT"_s;
    d.word = u"cgth"_s;
    d.caption = u"增加商品(采购退货)"_s;
    d.lineEditorForm = u"TF_Cgth_Sele"_s;
    d.addHint = u"把左侧选中的的商品添加到当前的退货单据上!\r快捷键 F8"_s;
    d.specCaption = u"规格"_s;
    d.listCountCaption = u"合计数量"_s;
    d.lists = GoodsPickerDescriptor::Lists::Return;
    d.duplicates = GoodsPickerDescriptor::Duplicates::None;
    d.stock = GoodsPickerDescriptor::Stock::ReturnShortage;
    d.defaultQtyBox = false;
    return d;
}

TF_Cgth_Add::TF_Cgth_Add(QWidget *parent) : GoodsPicker(descriptor(), parent) {}

LineEditorDescriptor TF_Cgth_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Cgth_Sele"_s;
    d.kind = u"CT"_s;
    d.word = u"cgth"_s;
    d.caption = u"商品信息(采购退货)"_s;
    d.priceCaption = u"退货单价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.amountField = false;
    d.returnRules = true;
    return d;
}

TF_Cgth_Sele::TF_Cgth_Sele(QWidget *parent) : LineEditor(descriptor(), parent) {}
