#include "application.h"
#include "apppaths.h"
#include "db/datamodule.h"
#include "dialogs.h"
#include "errors.h"
#include "instancelock.h"
#include "qtdialogs.h"
#include "schema/firststart.h"

#include <QDir>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Palvex"));
    Application::setOrganizationName(QStringLiteral("Palvex"));

    InstanceLock lock;
    if (!lock.tryAcquire())
        return 0; // another copy runs on this program folder

    QtMessages messages;
    QtFileDialogs fileDialogs;
    Dialogs::setMessages(&messages);
    Dialogs::setFileDialogs(&fileDialogs);

    if (QDir(QStringLiteral(":/shipped")).exists())
        AppPaths::installShipped(QStringLiteral(":/shipped"));

    Db::DataModule dataModule;
    Errors::guard([] { FirstStart::openBuiltInSet(); });
    if (Errors::terminating())
        return 1;

    QMainWindow window;
    window.setObjectName(QStringLiteral("TF_Main"));
    window.setWindowTitle(QStringLiteral("Palvex"));
    window.resize(1024, 700);
    window.show();

    // Lets a smoke test start the program and see it quit by itself.
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("PALVEX_QUIT_AFTER_MS", &ok);
    if (ok)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);

    return app.exec();
}
