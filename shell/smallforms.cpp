#include "smallforms.h"

#include "formregistry.h"
#include "tf_about.h"
#include "tf_bbsj.h"
#include "tf_mryt.h"
#include "tf_rjbz.h"
#include "tf_skin.h"
#include "tf_xtsd.h"

#include "dialogs.h"

#include <QDesktopServices>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace Shell {

namespace Texts {
const QString noBrowser = u"没有找到可以打开网页的浏览器，请在浏览器中打开以下地址："_s;
const QString noFileOpener = u"没有找到可以打开该文件的程序，请手动打开以下文件："_s;
} // namespace Texts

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
    forms.add<TF_Bbsj>(u"TF_Bbsj"_s);
    forms.add<TF_Xtsd>(u"TF_Xtsd"_s);
}

void openUrl(const QUrl &url)
{
    if (opener()) {
        opener()(url);
        return;
    }
    if (QDesktopServices::openUrl(url))
        return;
    // No program to open it (no browser launcher installed): the operator
    // gets the address to open by hand, on a line of its own.
    if (url.isLocalFile())
        Dialogs::messages().information(Texts::noFileOpener + u"\n"_s
                                        + QDir::toNativeSeparators(url.toLocalFile()));
    else
        Dialogs::messages().information(Texts::noBrowser + u"\n"_s + url.toString());
}

void setUrlOpener(std::function<void(const QUrl &)> f)
{
    opener() = std::move(f);
}

} // namespace Shell
