/*
 * Routes every event through QApplication::notify, catching any exception a handler throws and
 * passing it to Errors::handle, and installs Qt's Chinese translations at most once.
 */
#include "application.h"

#include "errors.h"

#include <QLibraryInfo>
#include <QTranslator>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Errors::handle(std::current_exception());
        return false;
    }
}

bool Application::installQtTranslations()
{
    // Set only after a load succeeds, so a failed call leaves it null and the next call tries
    // again; qApp owns the translator.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
