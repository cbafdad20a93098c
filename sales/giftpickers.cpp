/*
 * Builds the descriptors that turn the generic goods picker and line editor into the sales
 * window's gift picker and gift line editor. Each constructor hands its descriptor to the base
 * class. The picker names TF_Spxs_Sele2 as its line editor form, so goods chosen in it are edited
 * by the gift editor defined below. Both share kind "XS" and word "spxs" with the ordinary sales
 * forms.
 */
#include "giftpickers.h"

#include "tf_spxs.h"

using namespace Qt::Literals::StringLiterals;

GoodsPickerDescriptor TF_Spxs_Add2::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Spxs_Add2"_s;
    d.kind = u"XS"_s;
    d.word = u"spxs"_s;
    d.caption = u"增加商品(商品赠送)"_s;
    d.lineEditorForm = u"TF_Spxs_Sele2"_s;
    d.newGoodsForm = u"TF_Cgjh_Goods_Add"_s;
    d.lists = GoodsPickerDescriptor::Lists::Sale;
    // Gift mode lists only giveaway goods and applies Pricing::Gift in place of the sale pricing.
    d.giftsOnly = true;
    d.partyOnlyName = u"chkKh"_s;
    // A goods already staged is refused with duplicateRefusal rather than asked about, as the
    // ordinary sale picker does.
    d.duplicates = GoodsPickerDescriptor::Duplicates::RefuseStaged;
    d.duplicateRefusal = u"该商品已加入，不能重复加入！"_s;
    d.addStockRefusal = u"库存为零不能销售！"_s;
    d.stock = GoodsPickerDescriptor::Stock::ReturnShortage;
    d.shortageRefusal = u"库存数量小于出库数量，不能出库！"_s;
    // The shortage question is shared with the sales window, so the two pickers word it the same.
    d.shortageQuestion = TF_Spxs::stockShortQuestion;
    d.defaultQtyBox = false;
    d.multiSelect = false;
    d.pricing = GoodsPickerDescriptor::Pricing::Gift;
    d.listPriceField = u"g_sj"_s;
    d.listPriceCaption = u"预设售价"_s;
    d.stagedPriceCaption = u"单价"_s;
    d.salePriceRight = true;
    d.discountColumns = true;
    d.listCountCaption = u"商品数："_s;
    d.searchAsTyped = true;
    d.searchCaption = u"输入商品编号或名称查询："_s;
    d.listHint = u"请输入商品编号或名称查询商品,双击列表可以直接选择商品"_s;
    d.listAddCaption = u"选中此商品(&V)"_s;
    d.listNewGoodsCaption = u"添加新商品(&W)"_s;
    d.stagedMenu = false;
    d.stagedCount = false;
    d.closeQuestion = u"所选商品还未保存，是否保存？"_s;
    d.stagedWidth = 510;
    return d;
}

TF_Spxs_Add2::TF_Spxs_Add2(QWidget *parent) : GoodsPicker(descriptor(), parent) {}

LineEditorDescriptor TF_Spxs_Sele2::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Spxs_Sele2"_s;
    d.kind = u"XS"_s;
    d.word = u"spxs"_s;
    d.caption = u"商品信息(商品赠送)"_s;
    d.priceCaption = u"参考售价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    // The gift editor shows no amount field and sets giftLine. Its zero-quantity text also rejects
    // negative quantities.
    d.amountField = false;
    d.zeroQtyText = u"数量不能为0或负数，重新输入！"_s;
    d.shortageQuestion = u"库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?"_s;
    d.giftLine = true;
    return d;
}

TF_Spxs_Sele2::TF_Spxs_Sele2(QWidget *parent) : LineEditor(descriptor(), parent) {}
