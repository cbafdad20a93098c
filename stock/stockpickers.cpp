#include "stockpickers.h"

#include "edits.h"
#include "formregistry.h"
#include "goodspictures.h"
#include "ledger/stocktake.h"
#include "stocktexts.h"

using namespace Qt::Literals::StringLiterals;

GoodsPickerDescriptor TF_Bmly_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Bmly_Add"_s;
    d.kind = u"LY"_s;
    d.word = u"bmly"_s;
    d.caption = u"领用商品添加"_s;
    d.lineEditorForm = u"TF_Bmly_Sele"_s;
    d.lists = GoodsPickerDescriptor::Lists::Issue;
    d.duplicates = GoodsPickerDescriptor::Duplicates::None;
    d.stock = GoodsPickerDescriptor::Stock::ReturnShortage;
    d.shortageRefusal = StockTexts::pickShort;
    d.shortageQuestion = StockTexts::pickShortQuestion;
    d.defaultQtyBox = false;
    d.pricing = GoodsPickerDescriptor::Pricing::CostAtDate;
    d.listPriceField = u"g_pjjj"_s;
    d.listPriceCaption = u"单价"_s;
    d.stagedPriceCaption = u"单价"_s;
    return d;
}

TF_Bmly_Add::TF_Bmly_Add(QWidget *parent) : GoodsPicker(descriptor(), parent) {}

LineEditorDescriptor TF_Bmly_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Bmly_Sele"_s;
    d.kind = u"LY"_s;
    d.word = u"bmly"_s;
    d.caption = u"领用商品设置"_s;
    d.priceCaption = u"成本价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.amountField = false;
    d.costPricing = true;
    d.zeroQtyText = u"数量不能为0，重新输入！"_s;
    d.shortageRefusal = StockTexts::editShort;
    d.shortageQuestion = StockTexts::editShortQuestion;
    d.pictureButton = true;
    return d;
}

TF_Bmly_Sele::TF_Bmly_Sele(QWidget *parent) : LineEditor(descriptor(), parent) {}

void TF_Bmly_Sele::showPicture(const QString &goods)
{
    FormRegistry::instance().openIfBuilt(u"TF_Spxxgl_Pic2"_s, [&goods](FormDialog &form) {
        if (auto *viewer = qobject_cast<TF_Spxxgl_Pic2 *>(&form))
            viewer->setPictureFile(goods + u".jpg"_s);
    });
}

GoodsPickerDescriptor TF_Kcpd_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Kcpd_Add"_s;
    d.kind = u"PD"_s;
    d.word = u"kcpd"_s;
    d.caption = u"盘点商品添加"_s;
    d.lineEditorForm = u"TF_Kcpd_Sele"_s;
    d.lists = GoodsPickerDescriptor::Lists::Count;
    d.duplicates = GoodsPickerDescriptor::Duplicates::RefuseOnce;
    d.duplicateRefusal = Stocktake::Texts::duplicate;
    d.defaultQtyBox = false;
    d.pricing = GoodsPickerDescriptor::Pricing::Count;
    d.stagedPriceCaption = u"库存数量"_s;
    return d;
}

TF_Kcpd_Add::TF_Kcpd_Add(QWidget *parent) : GoodsPicker(descriptor(), parent) {}

GoodsPickerDescriptor TF_Scrk_Add::descriptor()
{
    GoodsPickerDescriptor d;
    d.formName = u"TF_Scrk_Add"_s;
    d.kind = u"SC"_s;
    d.word = u"scrk"_s;
    d.caption = u"添加商品"_s;
    d.lineEditorForm = u"TF_Scrk_Sele"_s;
    d.lists = GoodsPickerDescriptor::Lists::Plain;
    d.duplicates = GoodsPickerDescriptor::Duplicates::None;
    d.defaultQtyBox = false;
    d.pricing = GoodsPickerDescriptor::Pricing::AverageCost;
    d.listPriceField = u"g_pjjj"_s;
    d.listPriceCaption = u"成本价"_s;
    d.stagedPriceCaption = u"成本价"_s;
    d.searchColour = false;
    d.listCountCaption = u"记录数："_s;
    return d;
}

TF_Scrk_Add::TF_Scrk_Add(QWidget *parent) : GoodsPicker(descriptor(), parent)
{
    // The search takes every character typed.
    findChild<SearchBox *>(u"tkey"_s)->setFilterEnabled(false);
}

LineEditorDescriptor TF_Scrk_Sele::descriptor()
{
    LineEditorDescriptor d;
    d.formName = u"TF_Scrk_Sele"_s;
    d.kind = u"SC"_s;
    d.word = u"scrk"_s;
    d.caption = u"生产入库商品设置"_s;
    d.kindCaptions = {{u"ST"_s, u"生产退库商品设置"_s}};
    d.priceCaption = u"成本价："_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.averageCost = true;
    d.pendingSuffix = u"_modi2"_s;
    return d;
}

TF_Scrk_Sele::TF_Scrk_Sele(QWidget *parent) : LineEditor(descriptor(), parent) {}
