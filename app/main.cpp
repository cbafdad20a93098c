#include "application.h"
#include "dialogs.h"
#include "everyform.h"
#include "qtdialogs.h"
#include "startup.h"
#include "tf_main.h"

#include <QComboBox>
#include <QFont>
#include <QPushButton>
#include <QTimer>

namespace {

// Lets a smoke test start the program and see it quit by itself: the
// program quits after PALVEX_QUIT_AFTER_MS, whatever window is up, and with
// PALVEX_AUTOLOGIN the start-up login logs that operator (empty password)
// in to the first listed set. Neither is read without PALVEX_QUIT_AFTER_MS.
void installSmokeTestHooks(QApplication &app)
{
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("PALVEX_QUIT_AFTER_MS", &ok);
    if (!ok)
        return;
    // exit() rather than quit(): quit() closes the windows first, and the
    // main window would ask its exit question.
    QTimer::singleShot(quitAfter, &app, [] { QCoreApplication::exit(0); });

    const QString operatorName = qEnvironmentVariable("PALVEX_AUTOLOGIN");
    if (operatorName.isEmpty())
        return;
    auto *poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, operatorName] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QStringLiteral("TF_Login"))
            return;
        auto *operators = modal->findChild<QComboBox *>(QStringLiteral("comAdmin"));
        auto *okButton = modal->findChild<QPushButton *>(QStringLiteral("btnOK"));
        if (!operators || !okButton)
            return;
        poll->stop();
        operators->setCurrentIndex(operators->findText(operatorName));
        okButton->click();
    });
    poll->start(20);
}

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Palvex"));
    Application::setOrganizationName(QStringLiteral("Palvex"));
    Application::installQtTranslations();
    // Notes and reports name "宋体"; here it shows in the CJK faces we ship with.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});

    QtMessages messages;
    QtFileDialogs fileDialogs;
    Dialogs::setMessages(&messages);
    Dialogs::setFileDialogs(&fileDialogs);

    registerEveryForm();
    installSmokeTestHooks(app);

    Startup::Options options;
    options.makeMainWindow = [] { return std::make_unique<TF_Main>(); };
    return Startup::run(options);
}
