/*
 * Registers every sales and sales-return form class with the FormRegistry singleton under a string
 * key. These keys match the formName values that the descriptors and members set, such as
 * TF_Spxs_Sele2, which the gift picker names as its line editor. A form is therefore found by key
 * only after registerForms has run.
 */
#include "sales.h"

#include "formregistry.h"
#include "giftpickers.h"
#include "kitpicker.h"
#include "salesdialogs.h"
#include "salespickers.h"
#include "tf_spxs.h"
#include "tf_spxs_import.h"
#include "tf_wxcx.h"
#include "tf_wxfk.h"
#include "tf_xsth.h"
#include "xsthdialogs.h"
#include "xsthpickers.h"

using namespace Qt::Literals::StringLiterals;

namespace Sales {

void registerForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Spxs>(u"TF_Spxs"_s);
    forms.add<TF_Spxs_Add>(u"TF_Spxs_Add"_s);
    forms.add<TF_Spxs_Sele>(u"TF_Spxs_Sele"_s);
    forms.add<TF_Spxs_Import>(u"TF_Spxs_Import"_s);
    forms.add<TF_Spxs_Add2>(u"TF_Spxs_Add2"_s);
    forms.add<TF_Spxs_Sele2>(u"TF_Spxs_Sele2"_s);
    forms.add<TF_Wxfk>(u"TF_Wxfk"_s);
    forms.add<TF_Wxcx>(u"TF_Wxcx"_s);
    // A review dialog reads its document afresh at each use.
    forms.add<TF_Spxs_Check>(u"TF_Spxs_Check"_s, FormRegistry::Lifetime::PerUse);
    forms.add<TF_ModiDateXs>(u"TF_ModiDateXs"_s);
    // The kit picker serves the requisition window too.
    forms.add<TF_Spxs_Clsele>(KitPicker::formKey);
    forms.add<TF_Xsth_Add>(u"TF_Xsth_Add"_s);
    forms.add<TF_Xsth_Sele>(u"TF_Xsth_Sele"_s);
    // The return review dialog is registered PerUse, like the sale review dialog.
    forms.add<TF_Xsth_Check>(u"TF_Xsth_Check"_s, FormRegistry::Lifetime::PerUse);
    forms.add<TF_Xsth>(u"TF_Xsth"_s);
}

} // namespace Sales
