/*
 * Builds the member structs that configure the generic review and date change dialogs for sales.
 * Their form names match the keys that registerForms uses, and both use kind "XS".
 */
#include "salesdialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace Sales {

Frames::ReviewMember saleReviewMember()
{
    Frames::ReviewMember m{u"TF_Spxs_Check"_s, u"XS"_s, u"应收金额："_s, u"实收金额："_s, u"xs"_s, {}};
    m.partyCaption = u"客户名称："_s;
    m.amountsBySalePriceRight = true;
    return m;
}

Frames::DateChangeMember saleDateMember()
{
    Frames::DateChangeMember m;
    m.formName = u"TF_ModiDateXs"_s;
    m.kind = u"XS"_s;
    m.partyCaption = u"客户名称："_s;
    m.partyName = u"comKh"_s;
    return m;
}

} // namespace Sales
