#include "stockdialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace Stock {

Frames::DateChangeMember departmentDateMember()
{
    Frames::DateChangeMember m;
    m.formName = u"TF_ModiDateLy"_s;
    m.kind = u"LY"_s;
    m.partyCaption = u"部门名称："_s;
    m.partyName = u"comDept"_s;
    m.noteField = true;
    return m;
}

Frames::DateChangeMember stocktakeDateMember()
{
    Frames::DateChangeMember m;
    m.formName = u"TF_ModiDate"_s;
    m.kind = u"PD"_s;
    return m;
}

} // namespace Stock
