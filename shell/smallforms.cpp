#include "smallforms.h"

#include "formregistry.h"
#include "tf_about.h"
#include "tf_mryt.h"
#include "tf_rjbz.h"
#include "tf_skin.h"
#include "tf_xtsd.h"

#include <QDesktopServices>

using namespace Qt::Literals::StringLiterals;

namespace Shell {

namespace {

std::function<void(const QUrl &)> &opener()
{
    static std::function<void(const QUrl &)> f;
    return f;
}

} // namespace

void registerSmallForms()
{
    FormRegistry &forms = FormRegistry::instance();
    forms.add<TF_Skin>(u"TF_Skin"_s);
    forms.add<TF_Mryt>(u"TF_Mryt"_s);
    forms.add<TF_Rjbz>(u"TF_Rjbz"_s);
    forms.add<TF_About>(u"TF_About"_s);
    forms.add<TF_Xtsd>(u"TF_Xtsd"_s);
}

void openUrl(const QUrl &url)
{
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void setUrlOpener(std::function<void(const QUrl &)> f)
{
    opener() = std::move(f);
}

} // namespace Shell
