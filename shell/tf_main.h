#pragma once

#include "startup.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

class FormRegistry;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace Commands {
struct Command;
}

// The main window: the hub from which every business and administration
// window is opened. Six command pages (one per right group) hold large
// buttons; every button runs through one gate (Commands) that tests the
// operator's rights and either opens its window through the FormRegistry or
// tells the operator what was denied. A top bar holds notes, change of
// operator, password, help and exit; the status bar the account set, the
// operator, a clock and the help and lock hints.
//
// The activation (first page, settings reloaded, caption, help pane,
// hand-over values cleared, backup timer) runs when start-up calls
// activate() after the login and after a change of operator, and at no
// other time: Qt's WindowActivate also comes when a command's modal window
// closes, and the operator must come back to the page he left, with the
// document number that window handed back still in place.
class TF_Main : public QMainWindow, public Startup::MainWindow
{
    Q_OBJECT
public:
    explicit TF_Main(QWidget *parent = nullptr);
    ~TF_Main() override;

    // Startup::MainWindow.
    void firstShow() override;
    void loggedIn() override;
    void activate() override;
    void refreshCaption() override;

    // The page buttons (menu1_btnClick ... menu6_btnClick): shows page 1..6.
    void showPage(int number);
    int currentPage() const;

    // The click of a command button: its gate, then what it runs.
    void runCommand(const QString &objectName);

    // The automatic backup timer after the settings: running with an interval
    // of backupIntervalHours hours while automatic backup is on with a
    // positive interval, stopped otherwise. A timer already running with the
    // same interval is left alone, so that its count is not restarted.
    void applyBackupTimer();

    // Change of operator: the login dialog in its change mode, then the
    // panes and the activation for whoever is logged in now.
    void changeOperator();

    // The status panes from the login state.
    void refreshLoginPanes();

    // The registry the commands open their windows from; the program's own
    // unless a test gives another.
    void setFormRegistry(FormRegistry &forms) { m_forms = &forms; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildLeftPanel();
    QWidget *buildPage(int number);
    void buildStatusBar();
    QToolButton *makeCommandButton(const Commands::Command &command, QWidget *parent);

    void run(const Commands::Command &command);
    bool passesGate(const Commands::Command &command) const;
    void openForm(const QString &key, bool fromMenu);
    void openHelpFile();
    void openWebAddress();
    void lockScreen();
    // Timer1: the daily tip and the reminders shortly after each login.
    void postLoginTimer();
    void backupTimer();
    void updateClock();

    FormRegistry *m_forms;
    QStackedWidget *m_pages = nullptr;
    QHash<int, QToolButton *> m_pageButtons;
    QToolButton *homeUrl = nullptr;
    QToolButton *homeUrl_Left = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *RzStatusPane_Rj = nullptr;
    QLabel *RzStatusPane_Admin = nullptr;
    QLabel *RzClockStatus1 = nullptr;
    QToolButton *RzStatusPane_Help = nullptr;
    QLabel *RzStatusPane_Btns = nullptr;
    QToolButton *btn_Menu2_BtnC = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *TimerBackUp = nullptr;
    QTimer *m_clockTimer = nullptr;
};
