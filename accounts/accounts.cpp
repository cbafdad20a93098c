#include "accounts.h"

#include "formregistry.h"
#include "tf_bqjl.h"

using namespace Qt::Literals::StringLiterals;

namespace Accounts {

void registerForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Bqjl>(u"TF_Bqjl"_s);
}

} // namespace Accounts
