#include "startup.h"

#include "apppaths.h"
#include "db/datamodule.h"
#include "dialogs.h"
#include "errors.h"
#include "formregistry.h"
#include "instancelock.h"
#include "schema/firststart.h"
#include "services/session.h"
#include "tf_login.h"
#include "tf_splash.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace Startup {

namespace {

const QString loginForm = u"TF_Login"_s;

MainWindow *&registeredMainWindow()
{
    static MainWindow *window = nullptr;
    return window;
}

// The login dialog is made once and kept: the change of operator shows the
// same dialog as the start-up login.
TF_Login &loginDialog()
{
    FormRegistry &forms = FormRegistry::instance();
    if (!forms.contains(loginForm))
        forms.add<TF_Login>(loginForm);
    return *forms.form<TF_Login>(loginForm);
}

// Opens the login dialog in the mode given; false when it never showed.
bool openLogin(TF_Login::Mode mode)
{
    loginDialog(); // registered on first use
    return Errors::guard([mode] {
        FormRegistry::instance().open(loginForm, [mode](FormDialog &form) {
            static_cast<TF_Login &>(form).setMode(mode);
        });
    });
}

} // namespace

void setMainWindow(MainWindow *window)
{
    registeredMainWindow() = window;
}

MainWindow *mainWindow()
{
    return registeredMainWindow();
}

bool startupLogin()
{
    // An opening routine that fails (the catalogue cannot be read) leaves
    // nothing to log in to.
    if (!openLogin(TF_Login::Mode::StartUp))
        return false;
    return loginDialog().keepRunning();
}

bool changeOperator()
{
    if (!openLogin(TF_Login::Mode::ChangeOfOperator)) {
        // The dialog never showed; the login stays, and so must its set.
        Errors::guard([] { Db::openAccountSet(Session::state().curDbFileName); });
        return false;
    }
    return loginDialog().result() == QDialog::Accepted;
}

int run(const Options &options)
{
    InstanceLock lock;
    if (!lock.tryAcquire())
        return 0; // another copy runs on this program folder: leave silently

    if (QDir(u":/shipped"_s).exists())
        AppPaths::installShipped(u":/shipped"_s);

    {
        TF_Loading splash(options.splashTickMs);
        splash.openModal();
    }

    // Declared before the window so that the window and its forms go first.
    std::unique_ptr<Db::DataModule> dataModule;
    std::unique_ptr<MainWindow> window;
    struct EndOfRun
    {
        ~EndOfRun()
        {
            setMainWindow(nullptr);
            FormRegistry::instance().clear();
        }
    } endOfRun;

    // The data module opens no file when made, so the window may find it
    // from its first moment; the built-in set is opened after the window.
    if (!Db::DataModule::exists())
        dataModule = std::make_unique<Db::DataModule>();
    if (options.makeMainWindow) {
        window = options.makeMainWindow();
        if (auto *widget = dynamic_cast<QWidget *>(window.get()))
            FormRegistry::instance().setOwner(widget);
    }
    setMainWindow(window.get());

    // The books an interrupted restore left aside are put back (or named,
    // when their place cannot be told) before anyone logs in.
    FirstStart::Report started;
    if (!Errors::guard([&started] { started = FirstStart::openBuiltInSet(); })
        || Errors::terminating())
        return 1;
    for (const QString &text : started.messages())
        Dialogs::messages().information(text);

    if (window)
        Errors::guard([&window] { window->firstShow(); });
    if (!startupLogin())
        return Errors::terminating() ? 1 : 0;
    if (window)
        Errors::guard([&window] { window->activate(); });

    return options.exec ? options.exec() : QApplication::exec();
}

} // namespace Startup
