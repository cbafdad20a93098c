#include "masterdata.h"

#include "formregistry.h"
#include "tf_spxxgl.h"
#include "tf_spxxgl_dialogs.h"
#include "tf_spxxgl_move.h"

using namespace Qt::Literals::StringLiterals;

namespace MasterData {

void registerForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Spxxgl>(u"TF_Spxxgl"_s);
    forms.add<TF_Spxxgl_Class>(u"TF_Spxxgl_Class"_s);
    forms.add<TF_Spxxgl_Dele>(u"TF_Spxxgl_Dele"_s);
    forms.add<TF_Spxxgl_JmModi>(u"TF_Spxxgl_JmModi"_s);
    forms.add<TF_Spxxgl_Move>(u"TF_Spxxgl_Move"_s);
    forms.add<TF_Spxxgl_Pfj>(u"TF_Spxxgl_Pfj"_s);
}

} // namespace MasterData
