/*
 * Descriptors for the returns window's goods picker and line editor. Both carry kind XT and word
 * xsth, and each names the line editor TF_Xsth_Sele. The line editor's price button opens the
 * registered price chooser for the goods.
 */
#include "xsthpickers.h"

#include "formregistry.h"
#include "tf_price.h"

using namespace Qt::Literals::StringLiterals;

// The same word as both descriptors' word. A change here alone would open the price chooser under
// a different word from the lines.
const QString TF_Xsth_Sele::priceChooserWord = u"xsth"_s;

GoodsPickerDescriptor TF_Xsth_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Xsth_Add"_s;
    d.kind = u"XT"_s;
    d.word = u"xsth"_s;
    d.caption = u"增加商品(销售退货)"_s;
    d.lineEditorForm = u"TF_Xsth_Sele"_s;
    d.addHint = u"把左侧选中的的商品添加到当前的退货单据上!\r快捷键 F8"_s;
    d.lists = GoodsPickerDescriptor::Lists::SaleReturn;
    // No duplicates check and no stock check are made for a return.
    d.duplicates = GoodsPickerDescriptor::Duplicates::None;
    d.stock = GoodsPickerDescriptor::Stock::None;
    d.defaultQtyBox = false;
    d.pricing = GoodsPickerDescriptor::Pricing::Sale;
    d.listPriceField = u"g_sj"_s;
    d.listPriceCaption = u"预设售价"_s;
    d.stagedPriceCaption = u"价格"_s;
    d.listCountCaption = u"商品数："_s;
    d.salePriceRight = true;
    d.discountColumns = false;
    d.closeQuestion = u"当前单据还未保存，是否保存？"_s;
    d.stagedWidth = 498;
    d.stagedBoxName = u"RzGroupBox_Sele"_s;
    d.listHint = u"请输入商品编号或名称查询商品,双击列表可以直接选择商品"_s;
    d.enterSearchesInPlace = true;
    d.enterInListAdds = false;
    d.classGridPage = true;
    return d;
}

TF_Xsth_Add::TF_Xsth_Add(QWidget *parent) : GoodsPicker(descriptor(), parent) {}

// The form name must match the registry key and the lineEditorForm values that name this editor.
LineEditorDescriptor TF_Xsth_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Xsth_Sele"_s;
    d.kind = u"XT"_s;
    d.word = u"xsth"_s;
    d.caption = u"商品信息(销售退货)"_s;
    d.priceCaption = u"退货单价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.amountField = false;
    d.returnRules = false;
    d.zeroQtyText = u"数量不能为0！"_s;
    d.pictureButton = false;
    d.salePricing = true;
    d.discountRate = false;
    d.priceChooser = true;
    d.belowCostQuestions = false;
    d.historyName = u"cxGridView"_s;
    d.unitCaptionName = u"lDw"_s;
    d.noteCaptionName = u"Label6"_s;
    return d;
}

TF_Xsth_Sele::TF_Xsth_Sele(QWidget *parent) : LineEditor(descriptor(), parent) {}

void TF_Xsth_Sele::choosePrice(const QString &goods, const QString &goodsName)
{
    // Nothing opens if TF_Price is not built. The cast skips any other form under that key, and
    // the goods reach the chooser before it shows.
    FormRegistry::instance().openIfBuilt(u"TF_Price"_s, [&](FormDialog &form) {
        if (auto *chooser = qobject_cast<TF_Price *>(&form))
            chooser->setGoods(priceChooserWord, goods, goodsName);
    });
}
