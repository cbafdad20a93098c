#pragma once

#include "basedialog.h"

#include <QColor>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

// The screen lock (F2 in the main window): a borderless window over the
// program that only the logged-in operator's password takes away. Esc, the
// close command (Alt+F4) and every other way of closing leave it in place,
// and as a modal window it keeps every other window of the program from
// input.
//
// While it shows, every other window of the program that is open (the main
// window first) lies under a blank cover of one colour, so that no figure
// of the books can be read past a locked screen; at unlock the covers go
// and the windows are as they were.
class TF_Xtsd : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Xtsd(QWidget *parent = nullptr);
    ~TF_Xtsd() override;

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    bool canClose() override { return false; }

    // The one colour the covered windows show.
    static QColor coverColour();

    QLabel *lAdmin = nullptr;
    QLineEdit *tpwd = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void btnOKClick();
    void coverWindows();
    void uncoverWindows();

    QList<QPointer<QWidget>> m_covers;
};
