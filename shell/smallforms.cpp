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
#include <QProcess>
#include <QStandardPaths>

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

// The free desktops' launcher of the default program. The desktop services
// start it and count that as success, whatever it answers; run here, its
// exit code tells whether a program took the address.
QString &launcherName()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    static QString name = u"xdg-open"_s;
#else
    static QString name;
#endif
    return name;
}

// No program to open it: the operator gets the address to open by hand,
// on a line of its own.
void showAddress(const QUrl &url)
{
    if (url.isLocalFile())
        Dialogs::messages().information(Texts::noFileOpener + u"\n"_s
                                        + QDir::toNativeSeparators(url.toLocalFile()));
    else
        Dialogs::messages().information(Texts::noBrowser + u"\n"_s + url.toString());
}

// Runs the launcher on the address; a launcher that cannot start, crashes
// or exits with an error (no browser, no program for the file) leaves the
// address shown. The launcher may run as long as the program it opened, so
// its end is awaited without blocking; a launcher still running when the
// program quits is left running.
void launch(const QString &program, const QUrl &url)
{
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, url](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             showAddress(url);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash is reported by finished()
        process->deleteLater();
        showAddress(url);
    });
    process->start();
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
    if (!launcherName().isEmpty()) {
        const QString program = QStandardPaths::findExecutable(launcherName());
        if (!program.isEmpty()) {
            launch(program, url);
            return;
        }
    }
    // No launcher of our own: the desktop services find another way, and
    // say when there is none.
    if (!QDesktopServices::openUrl(url))
        showAddress(url);
}

void setUrlOpener(std::function<void(const QUrl &)> f)
{
    opener() = std::move(f);
}

void setUrlLauncher(const QString &program)
{
    launcherName() = program;
}

} // namespace Shell
