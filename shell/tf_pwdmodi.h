#pragma once

#include "basedialog.h"

class FilteredLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The password change of the operator logged in now: the old password,
// typed as at the login, then the new one twice. The new password is
// stored trimmed and escaped like every password, so it is taken at the
// login, the screen lock and the next change when typed as it was here.
class TF_PwdModi : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_PwdModi(QWidget *parent = nullptr);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    // "修改(F5)": true when the password was changed.
    bool btnOKClick();

    QLabel *aname = nullptr;
    QLineEdit *tOldPwd = nullptr;
    FilteredLineEdit *tnewpwd = nullptr;
    FilteredLineEdit *tnewpwd2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};
