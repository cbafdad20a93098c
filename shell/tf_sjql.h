#pragma once

#include "basedialog.h"

class QRadioButton;
class QPushButton;
class QStackedWidget;

// "软件数据清理(系统初始化)": clears the open account set, or hands over to
// the setup guide (TF_Guide). Page 1 chooses between clearing by hand and
// the guide; page 2 between keeping the master data (clearBusinessData) and
// a new, empty account set (createAllTables, only admin left, with an empty
// password). Before clearing, an offered safety copy of the set goes into
// the program folder; when the copy fails, nothing is cleared. Each clearing
// is one transaction.
class TF_Sjql : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Sjql(QWidget *parent = nullptr);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    // "确定(F5)": page 2, or the guide.
    void btnOkClick();
    // "确定(F6)": the clearing chosen on page 2.
    void btnOK2Click();
    void btnExitClick();

    // 0 for page 1, 1 for page 2.
    int currentPage() const;

    QStackedWidget *pages = nullptr;
    QRadioButton *rSele11 = nullptr;
    QRadioButton *rSele12 = nullptr;
    QRadioButton *rSele21 = nullptr;
    QRadioButton *rSele23 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnOK2 = nullptr;
    QPushButton *btnExit2 = nullptr;

private:
    // The safety copy the operator agreed to; false (the reason shown) when
    // none was made.
    bool backup();
};

// What follows a clearing, shared with the setup guide.
namespace Clearing {

// The parameters and backup settings of the cleared set are loaded, and
// the main window's backup timer follows them.
void afterClearing();

// A new account set keeps only admin: when the operator logged in is gone,
// the login dialog shows as at start-up (a cancel ends the program) and the
// main window takes the new login.
void loginAgainIfOperatorGone();

} // namespace Clearing
