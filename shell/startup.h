#pragma once

#include <QString>
#include <functional>
#include <memory>

// Start-up of the program and the login of an operator.
//
// run() is the program: one copy per program folder, the splash, and while
// it shows the main window made hidden, the built-in account set opened and
// the login dialog made, so the start-up login follows the splash at once;
// only after the login the message loop. The login dialog (TF_Login) is made once
// and kept for the run; the main window's change-of-operator command shows
// the same dialog again through changeOperator().
namespace Startup {

// The main window as start-up and the login dialog see it. TF_Main
// implements it; tests give a recording stand-in.
class MainWindow
{
public:
    virtual ~MainWindow() = default;
    // Before the start-up login, on the built-in account set: the caption
    // and the first skin of jxc_skin. The window stays hidden.
    virtual void firstShow() = 0;
    // A successful login, at start-up or a change of operator, once the
    // login state is set: the status panes show the operator and the account
    // set, and the one-shot post-login timer (200 ms: daily tip, reminders)
    // starts. The login goes on with its log line, the settings, the
    // upgrade and the skin, so the timer fires after all of them.
    virtual void loggedIn() = 0;
    // Once, after the start-up login: the activation, and the window shows.
    virtual void activate() = 0;
    // The caption again, after the company or the settings changed; the
    // page and the hand-over values stay as they are.
    virtual void refreshCaption() {}
};

// The main window the login reports to; run() registers the one it made.
// With none registered (tests of the login alone) the login reports to
// nobody.
void setMainWindow(MainWindow *window);
MainWindow *mainWindow();

// The start-up login: true when an operator logged in; false when the user
// cancelled or closed the dialog, which ends the program.
bool startupLogin();

// Change of operator (the login dialog in its change-of-operator mode): true
// when an operator logged in. On a cancel, or the dialog's close button, the
// operator, role and account set stay as they were and the current set's
// database is open again. Either way the caller reloads the settings.
bool changeOperator();

// What the first start in a program folder tells when an earlier release
// left its books in data/ beside the program (`olderData`): where they are,
// where the books are kept now (`dataDir`), and how to go on using the
// older ones.
QString olderDataMessage(const QString &olderData, const QString &dataDir,
                         const QString &programDir);

struct Options
{
    // The splash advances one step per tick and closes on the third.
    int splashTickMs = 1000;
    // Makes the main window, hidden. Owned by run() until it returns.
    std::function<std::unique_ptr<MainWindow>()> makeMainWindow;
    // The message loop; QApplication::exec when empty.
    std::function<int()> exec;
};

// The program: returns the exit code. A second copy on the same program
// folder and a cancelled start-up login return 0 without a message loop.
// The first start in a program folder (no built-in set yet) with books of
// an earlier release beside the program moves nothing and shows
// olderDataMessage() after the splash.
int run(const Options &options);

} // namespace Startup
