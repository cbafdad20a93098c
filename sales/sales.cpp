#include "sales.h"

#include "formregistry.h"
#include "salespickers.h"
#include "tf_spxs.h"

using namespace Qt::Literals::StringLiterals;

namespace Sales {

void registerForms()
{
    FormRegistry::instance().add<TF_Spxs>(u"TF_Spxs"_s);
    FormRegistry::instance().add<TF_Spxs_Add>(u"TF_Spxs_Add"_s);
    FormRegistry::instance().add<TF_Spxs_Sele>(u"TF_Spxs_Sele"_s);
}

} // namespace Sales
