/*
 * Supplies the review dialog's settings for a pending sales return. Its form name and kind match
 * the returns window's reviewForm and kind.
 */
#include "xsthdialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace Sales {

Frames::ReviewMember saleReturnReviewMember()
{
    return {.formName = u"TF_Xsth_Check"_s,
            .kind = u"XT"_s,
            .dueCaption = u"应付金额："_s,
            .paidCaption = u"实付金额："_s,
            .settlementWord = {},
            .settlementText = u"余款记入应收帐款"_s,
            .partyCaption = u"客户名称："_s,
            .amountsBySalePriceRight = true,
            .paidName = u"tssje"_s};
}

} // namespace Sales
