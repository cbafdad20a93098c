#pragma once

#include "basedialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The screen lock (F2 in the main window): a borderless window over the
// program that only the logged-in operator's password takes away. Esc, the
// close command (Alt+F4) and every other way of closing leave it in place.
class TF_Xtsd : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Xtsd(QWidget *parent = nullptr);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    bool canClose() override { return false; }

    QLabel *lAdmin = nullptr;
    QLineEdit *tpwd = nullptr;
    QPushButton *btnOK = nullptr;

private:
    void btnOKClick();
};
