/*
 * Fills the shared FormRegistry with the accounts and report window types. Each type is added by a
 * template call under a key spelled exactly like its class name, so other code can open a window
 * by that string, as TF_Jxcmx::checkPrices does with "TF_Jxctj_Tb".
 */
#include "accounts.h"

#include "formregistry.h"
#include "tf_bqjl.h"
#include "tf_kcbj.h"
#include "tf_jxchz.h"
#include "tf_jxcmx.h"
#include "tf_jxctj_tb.h"
#include "tf_kccx.h"
#include "tf_rktj.h"
#include "tf_shdzd.h"
#include "tf_xsmltj.h"
#include "tf_yskdj.h"
#include "tf_yskgl.h"

using namespace Qt::Literals::StringLiterals;

namespace Accounts {

void registerForms()
{
    FormRegistry &forms = FormRegistry::instance();
    // A key that differs from the spelling a caller opens by leaves that window unreachable by
    // name, so keep each string equal to its type's name.
    forms.add<TF_Bqjl>(u"TF_Bqjl"_s);
    forms.add<TF_Rktj>(u"TF_Rktj"_s);
    forms.add<TF_Rkthtj>(u"TF_Rkthtj"_s);
    forms.add<TF_Cktj>(u"TF_Cktj"_s);
    forms.add<TF_Cktktj>(u"TF_Cktktj"_s);
    forms.add<TF_Shdzd>(u"TF_Shdzd"_s);
    forms.add<TF_Fhdzd>(u"TF_Fhdzd"_s);
    forms.add<TF_Fhcb>(u"TF_Fhcb"_s);
    forms.add<TF_Xsmltj>(u"TF_Xsmltj"_s);
    forms.add<TF_Kcbj>(u"TF_Kcbj"_s);
    forms.add<TF_Yskdj>(u"TF_Yskdj"_s);
    forms.add<TF_Ysksk>(u"TF_Ysksk"_s);
    forms.add<TF_Yfkdj>(u"TF_Yfkdj"_s);
    forms.add<TF_Yfkfk>(u"TF_Yfkfk"_s);
    forms.add<TF_Yskgl>(u"TF_Yskgl"_s);
    forms.add<TF_Yfkgl>(u"TF_Yfkgl"_s);
    forms.add<TF_Jxchz>(u"TF_Jxchz"_s);
    forms.add<TF_Jxctj_Tb>(u"TF_Jxctj_Tb"_s);
    forms.add<TF_Kccx>(u"TF_Kccx"_s);
    forms.add<TF_Jxcmx>(u"TF_Jxcmx"_s);
}

} // namespace Accounts
