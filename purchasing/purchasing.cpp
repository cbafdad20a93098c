#include "purchasing.h"

#include "formregistry.h"
#include "tf_cgjh.h"

using namespace Qt::Literals::StringLiterals;

namespace Purchasing {

void registerForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Cgjh>(u"TF_Cgjh"_s);
}

} // namespace Purchasing
