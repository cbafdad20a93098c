#include "purchasing.h"

#include "formregistry.h"
#include "purchasepickers.h"
#include "tf_cgjh.h"

using namespace Qt::Literals::StringLiterals;

namespace Purchasing {

void registerForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Cgjh>(u"TF_Cgjh"_s);
    forms.add<TF_Cgjh_Add>(u"TF_Cgjh_Add"_s);
    forms.add<TF_Cgjh_Sele>(u"TF_Cgjh_Sele"_s);
    forms.add<TF_Cgth_Add>(u"TF_Cgth_Add"_s);
    forms.add<TF_Cgth_Sele>(u"TF_Cgth_Sele"_s);
}

} // namespace Purchasing
