#pragma once

#include "recordeditor.h"

class FilteredLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The password change of the operator logged in now: the old password,
// typed as at the login, then the new one twice. The new password is
// stored trimmed and escaped like every password, so it is taken at the
// login, the screen lock and the next change when typed as it was here.
// It is a record editor over the operator's password: the refusals, the
// one transaction and the F5 and Esc keys are the editor's.
class TF_PwdModi : public RecordEditor
{
    Q_OBJECT
public:
    explicit TF_PwdModi(QWidget *parent = nullptr);

    // "修改(F5)": true when the password was changed.
    bool btnOKClick() { return saveValue(); }

    QLabel *aname = nullptr;
    QLineEdit *tOldPwd = nullptr;
    FilteredLineEdit *tnewpwd = nullptr;
    FilteredLineEdit *tnewpwd2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};
