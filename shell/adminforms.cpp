/*
 * Registers each administration window with the form registry under a key equal to its class name,
 * so other code can open it by that name.
 */
#include "adminforms.h"

#include "formregistry.h"
#include "tf_admin.h"
#include "tf_backup.h"
#include "tf_backup2.h"
#include "tf_guide.h"
#include "tf_nzjs.h"
#include "tf_pwdmodi.h"
#include "tf_role.h"
#include "tf_sjql.h"
#include "tf_xtcs.h"
#include "tf_ztgl.h"

using namespace Qt::Literals::StringLiterals;

namespace Shell {

void registerAdminForms()
{
    // Each add ties the key to the class; a key spelled differently from the one used to open the
    // form would not be found.
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Admin>(u"TF_Admin"_s);
    forms.add<TF_Role>(u"TF_Role"_s);
    forms.add<TF_PwdModi>(u"TF_PwdModi"_s);
    forms.add<TF_Xtcs>(u"TF_Xtcs"_s);
    forms.add<TF_Ztgl>(u"TF_Ztgl"_s);
    forms.add<TF_Backup>(u"TF_Backup"_s);
    forms.add<TF_Backup2>(u"TF_Backup2"_s);
    forms.add<TF_Sjql>(u"TF_Sjql"_s);
    forms.add<TF_Guide>(u"TF_Guide"_s);
    forms.add<TF_Nzjs>(u"TF_Nzjs"_s);
}

} // namespace Shell
