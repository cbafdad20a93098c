#include "sales.h"

#include "formregistry.h"
#include "tf_spxs.h"
#include "tf_wxfk.h"

using namespace Qt::Literals::StringLiterals;

namespace Sales {

void registerForms()
{
    FormRegistry::instance().add<TF_Spxs>(u"TF_Spxs"_s);
    FormRegistry::instance().add<TF_Wxfk>(u"TF_Wxfk"_s);
}

} // namespace Sales
