#include "sales.h"

#include "formregistry.h"
#include "tf_spxs.h"

using namespace Qt::Literals::StringLiterals;

namespace Sales {

void registerForms()
{
    FormRegistry::instance().add<TF_Spxs>(u"TF_Spxs"_s);
}

} // namespace Sales
