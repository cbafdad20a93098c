/*
 * Configures the generic goods picker and line editor for ordinary sales, and implements the
 * editor's picture and price chooser hooks. Both hooks call FormRegistry::openIfBuilt with a
 * callback that casts the form to its concrete class before passing it the goods. If the form is
 * of another class, the callback leaves it untouched.
 */
#include "salespickers.h"

#include "formregistry.h"
#include "goodspictures.h"
#include "tf_price.h"
#include "tf_spxs.h"

using namespace Qt::Literals::StringLiterals;

// This is the same word as the descriptors' word, and choosePrice passes it to TF_Price.
const QString TF_Spxs_Sele::priceChooserWord = u"spxs"_s;

GoodsPickerDescriptor TF_Spxs_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Spxs_Add"_s;
    d.kind = u"XS"_s;
    d.word = u"spxs"_s;
    d.caption = u"增加商品(商品销售)"_s;
    d.lineEditorForm = u"TF_Spxs_Sele"_s;
    d.lists = GoodsPickerDescriptor::Lists::Sale;
    // Unlike the gift picker, a staged duplicate leads to a question (AskOnce) rather than a
    // refusal, and a default quantity box is shown.
    d.duplicates = GoodsPickerDescriptor::Duplicates::AskOnce;
    d.stock = GoodsPickerDescriptor::Stock::ReturnShortage;
    d.shortageRefusal = u"库存数量小于销售数量，不能销售！"_s;
    d.shortageQuestion = TF_Spxs::stockShortQuestion;
    d.defaultQtyBox = true;
    d.pricing = GoodsPickerDescriptor::Pricing::Sale;
    d.listPriceField = u"g_sj"_s;
    d.listPriceCaption = u"预设售价"_s;
    d.stagedPriceCaption = u"单价"_s;
    d.salePriceRight = true;
    d.discountColumns = true;
    d.partyOnlyName = u"chkKh"_s;
    d.partyOnlyCaption = u"只显示当前客户的商品信息"_s;
    d.closeQuestion = u"所选商品还未保存，是否保存？"_s;
    d.stagedWidth = 510;
    d.listCountCaption = u"商品数："_s;
    return d;
}

TF_Spxs_Add::TF_Spxs_Add(QWidget *parent) : GoodsPicker(descriptor(), parent) {}

LineEditorDescriptor TF_Spxs_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Spxs_Sele"_s;
    d.kind = u"XS"_s;
    d.word = u"spxs"_s;
    d.caption = u"商品信息(商品销售)"_s;
    d.priceCaption = u"参考售价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.amountCaption = u"总计(元)："_s;
    // The sale editor shows the amount field with its caption, and adds the picture, price
    // chooser, discount rate and below-cost questions that the gift editor leaves out.
    d.amountField = true;
    d.zeroQtyText = u"数量不能为0，重新输入！"_s;
    d.shortageRefusal = TF_Spxs::stockShort;
    d.shortageQuestion = TF_Spxs::stockShortQuestion;
    d.pictureButton = true;
    d.salePricing = true;
    d.discountRate = true;
    d.priceChooser = true;
    d.belowCostQuestions = true;
    return d;
}

TF_Spxs_Sele::TF_Spxs_Sele(QWidget *parent) : LineEditor(descriptor(), parent) {}

void TF_Spxs_Sele::showPicture(const QString &goods)
{
    // The picture file name is the goods code plus ".jpg"; for example, goods "A01" gives
    // "A01.jpg".
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Pic2"_s, [&goods](FormDialog &form) {
        if (auto *viewer = qobject_cast<TF_Spxxgl_Pic2 *>(&form))
            viewer->setPictureFile(goods + u".jpg"_s);
    });
}

void TF_Spxs_Sele::choosePrice(const QString &goods, const QString &goodsName)
{
    // The chooser receives this window's word together with the goods code and name.
    FormRegistry::instance().openIfBuilt(u"TF_Price"_s, [&](FormDialog &form) {
        if (auto *chooser = qobject_cast<TF_Price *>(&form))
            chooser->setGoods(priceChooserWord, goods, goodsName);
    });
}
