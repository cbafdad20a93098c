/*
 * Registers each purchasing window class in the form registry under its class name. These keys are
 * the strings that the descriptors' pickerForm, lineEditorForm, reviewForm, dateForm and
 * importForm hold.
 */
#include "purchasing.h"

#include "formregistry.h"
#include "purchasepickers.h"
#include "purchasedialogs.h"
#include "tf_cgjh.h"
#include "tf_cgth.h"

using namespace Qt::Literals::StringLiterals;

namespace Purchasing {

void registerForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Cgjh>(u"TF_Cgjh"_s);
    forms.add<TF_Cgth>(u"TF_Cgth"_s);
    forms.add<TF_Cgjh_Add>(u"TF_Cgjh_Add"_s);
    forms.add<TF_Cgjh_Sele>(u"TF_Cgjh_Sele"_s);
    forms.add<TF_Cgth_Add>(u"TF_Cgth_Add"_s);
    forms.add<TF_Cgth_Sele>(u"TF_Cgth_Sele"_s);
    // A review dialog reads its document afresh at each use.
    forms.add<TF_Cgjh_Check>(u"TF_Cgjh_Check"_s, FormRegistry::Lifetime::PerUse);
    forms.add<TF_Cgth_Check>(u"TF_Cgth_Check"_s, FormRegistry::Lifetime::PerUse);
    // A single date change dialog serves both purchase windows, because both descriptors name it
    // as their dateForm.
    forms.add<TF_ModiDateJh>(u"TF_ModiDateJh"_s);
    forms.add<TF_Cgjh_Import>(u"TF_Cgjh_Import"_s);
}

} // namespace Purchasing
