/*
 * Builds the member values that give the shared review, date change and import dialogs their
 * purchase details, and supplies the receipt import's copy step.
 */
#include "purchasedialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace Purchasing {

Frames::ReviewMember receiptReviewMember()
{
    // The receipt's member carries the settlement word "cg" and no fixed text, while the return's
    // below leaves the word empty and carries a fixed settlement text instead.
    return {u"TF_Cgjh_Check"_s, u"CJ"_s, u"应付金额："_s, u"实付金额："_s, u"cg"_s, {}};
}

Frames::ReviewMember returnReviewMember()
{
    return {u"TF_Cgth_Check"_s, u"CT"_s, u"应收金额："_s, u"实收金额："_s, {}, u"余款记入应付帐款"_s};
}

Frames::DateChangeMember purchaseDateMember()
{
    Frames::DateChangeMember m;
    m.formName = u"TF_ModiDateJh"_s;
    m.kind = u"CJ"_s;
    m.partyCaption = u"供货商名称："_s;
    return m;
}

Frames::ImportMember receiptImportMember()
{
    Frames::ImportMember m;
    m.formName = u"TF_Cgjh_Import"_s;
    m.caption = u"采购单据导入"_s;
    m.itemWord = u"商品"_s;
    m.templateKind = Sheet::TemplateKind::PurchaseReceipt;
    m.fileFilter = u"(*.xlsx)|*.xlsx|(*.xls)|*.xls"_s;
    m.descriptor = &TemplateImport::purchaseReceiptImport();
    return m;
}

std::optional<QString> TF_Cgjh_Import::copyAccepted()
{
    // Passes the dialog's number and date to the purchase receipt import and returns only the
    // number field of its result.
    return TemplateImport::importPurchaseReceipt(m_number, m_date).number;
}

} // namespace Purchasing
