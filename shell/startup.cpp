#include "startup.h"

#include "apppaths.h"
#include "db/datamodule.h"
#include "dialogs.h"
#include "errors.h"
#include "formregistry.h"
#include "gateway/gatewaytext.h"
#include "instancelock.h"
#include "schema/firststart.h"
#include "services/session.h"
#include "tf_login.h"
#include "tf_splash.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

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

QString olderDataMessage(const QString &olderData, const QString &dataDir,
                         const QString &programDir)
{
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
    return u"程序所在的文件夹中有以前使用的数据：\n%1\n\n"
           "现在的数据保存在：\n%2\n\n"
           "原有的数据没有被移动。若要继续使用原有的数据，请退出程序，然后设置环境变量 "
           "PALVEX_HOME=%3 后再启动程序，或者在程序所在的文件夹 %3 中放一个名为 %4 的文件。"_s
        .arg(shown(olderData), shown(dataDir),
             shown(programDir), QLatin1String(AppPaths::portableMarker));
}

namespace {

// Runs `work` once the splash is on screen: after its first paint has gone
// out, or, on a platform that never paints it, at half its first step. The
// work blocks the message loop, so it must not start before the splash shows.
class WhenShown : public QObject
{
public:
    WhenShown(TF_Loading &splash, int tickMs, std::function<void()> work)
        : m_work(std::move(work))
    {
        splash.installEventFilter(this);
        QTimer::singleShot(tickMs / 2, this, [this] { run(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_work) {
            watched->removeEventFilter(this);
            // Queued, so that the painted splash is flushed to the screen first.
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return QObject::eventFilter(watched, event);
    }

    // Runs the work unless it ran already.
    void run()
    {
        if (auto work = std::exchange(m_work, nullptr))
            work();
    }

private:
    std::function<void()> m_work;
};

} // namespace

int run(const Options &options)
{
    InstanceLock lock;
    if (!lock.tryAcquire())
        return 0; // another copy runs on this program folder: leave silently

    // Books an earlier release kept beside the program stay where they are;
    // the first start here (no built-in set yet) says where they are.
    const QString olderData = QFileInfo::exists(AppPaths::dataFile(u"jxc.db"_s))
        ? QString()
        : AppPaths::dataBesideProgram();

    if (QDir(u":/shipped"_s).exists())
        AppPaths::installShipped(u":/shipped"_s);
    // The payment traces a killed run left in tmp/ (they hold payment codes).
    Gateway::removeTmpLeftovers();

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

    // What comes before the login is done while the splash shows its three
    // seconds, so that the login follows the splash at once: the data
    // module, the main window (made hidden), the built-in set, the window's
    // first caption and skin, and the login dialog. The data module opens no
    // file when made, so the window may find it from its first moment; the
    // built-in set is opened after the window.
    bool ready = false;
    // The books an interrupted restore left aside are put back (or named,
    // when their place cannot be told) before anyone logs in.
    FirstStart::Report started;
    std::optional<TF_Loading> splash(std::in_place, options.splashTickMs);
    // An error is shown with the splash out of the way: it stays on top and
    // would hide the message until its time is up.
    const auto guarded = [&splash](const auto &step) {
        try {
            step();
            return true;
        } catch (...) {
            if (splash)
                splash->hide();
            Errors::handle(std::current_exception());
            return false;
        }
    };
    const auto prepare = [&] {
        if (!Db::DataModule::exists())
            dataModule = std::make_unique<Db::DataModule>();
        const bool made = guarded([&] {
            if (options.makeMainWindow) {
                window = options.makeMainWindow();
                if (auto *widget = dynamic_cast<QWidget *>(window.get()))
                    FormRegistry::instance().setOwner(widget);
            }
        });
        setMainWindow(window.get());
        if (!made || !guarded([&started] { started = FirstStart::openBuiltInSet(); }) || Errors::terminating())
            return;
        if (window)
            guarded([&window] { window->firstShow(); });
        guarded([] { loginDialog().ensurePolished(); });
        ready = true;
    };
    {
        WhenShown whenShown(*splash, options.splashTickMs, [&] {
            prepare();
            // Nothing to log in to: the splash need not wait out its time.
            if (!ready)
                splash->accept();
        });
        splash->openModal();
        // A splash closed before its work began (its timer outran the
        // paint) leaves the work to be done now.
        whenShown.run();
    }
    splash.reset();
    if (!ready || Errors::terminating())
        return 1;
    if (!olderData.isEmpty())
        Dialogs::messages().information(
            olderDataMessage(olderData, AppPaths::dataDir(), AppPaths::programDir()));
    for (const QString &text : started.messages())
        Dialogs::messages().information(text);

    if (!startupLogin())
        return Errors::terminating() ? 1 : 0;
    if (window)
        Errors::guard([&window] { window->activate(); });

    return options.exec ? options.exec() : QApplication::exec();
}

} // namespace Startup
