/*
 * Registers each stock window type with the FormRegistry under its class name, so that the main
 * window can open it by that key.
 */
#include "stock.h"

#include "formregistry.h"
#include "stockdialogs.h"
#include "stockpickers.h"
#include "tf_bmly.h"
#include "tf_bmth.h"
#include "tf_kcpd.h"
#include "tf_scrk.h"

using namespace Qt::Literals::StringLiterals;

namespace Stock {

// This has to run before any of these keys is opened; a new stock window needs its own line here,
// and the key must match the name the window is opened by.
void registerForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Bmly>(u"TF_Bmly"_s);
    forms.add<TF_Bmly_Add>(u"TF_Bmly_Add"_s);
    forms.add<TF_Bmly_Sele>(u"TF_Bmly_Sele"_s);
    forms.add<TF_Bmth>(u"TF_Bmth"_s);
    forms.add<TF_Bmth_Add>(u"TF_Bmth_Add"_s);
    forms.add<TF_Bmth_Sele>(u"TF_Bmth_Sele"_s);
    forms.add<TF_ModiDateLy>(u"TF_ModiDateLy"_s);
    forms.add<TF_Kcpd>(u"TF_Kcpd"_s);
    forms.add<TF_Kcpd_Add>(u"TF_Kcpd_Add"_s);
    forms.add<TF_Kcpd_Sele>(u"TF_Kcpd_Sele"_s);
    forms.add<TF_ModiDate>(u"TF_ModiDate"_s);
    forms.add<TF_Kcpd_Import>(u"TF_Kcpd_Import"_s);
    forms.add<TF_Scrk>(u"TF_Scrk"_s);
    forms.add<TF_Sctk>(u"TF_Sctk"_s);
    forms.add<TF_Scrk_Add>(u"TF_Scrk_Add"_s);
    forms.add<TF_Scrk_Sele>(u"TF_Scrk_Sele"_s);
}

} // namespace Stock
