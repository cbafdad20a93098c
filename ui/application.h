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
    bool notify(QObject *receiver, QEvent *event) override;
};
