#pragma once

#include <QApplication>

// The program's QApplication. notify() is the backstop of the error guard:
// an exception that escaped a slot or event handler is handed to
// Errors::handle() here instead of crossing Qt's event loop.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // Loads Qt's own texts in Chinese (file dialogs, the edit menu of text
    // fields, standard buttons) from the translations installed with Qt.
    // False, and Qt speaks English, when they are not installed.
    static bool installQtTranslations();
    bool notify(QObject *receiver, QEvent *event) override;
};
