#pragma once

#include "basedialog.h"

class FixedListCombo;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// The settings window: the company data of the open account set on the
// page "公司信息", its system parameters on the page "系统参数", and the
// command that puts the parameters back to those of a new set.
//
// Every showing reads both from the database. A save writes the company and
// the parameters in one transaction (Settings::saveValue), closes the
// window and makes the login state and the main window follow at once,
// whether it came from the button or from F5. The scan-code payment values
// sit in a group that stays hidden: they are shown for completeness and the
// save carries them over from the stored row.
class TF_Xtcs : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Xtcs(QWidget *parent = nullptr);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    // Checks the company data, saves, and closes the window. False, with
    // the window left open, when the company data is incomplete.
    bool saveValue();

    QTabWidget *cxPage = nullptr;
    QWidget *cxTab1 = nullptr;
    QWidget *cxTab2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnDefault = nullptr;

    QLineEdit *tname = nullptr;
    QLineEdit *tjc = nullptr;
    QLineEdit *ttele = nullptr;
    QLineEdit *taddress = nullptr;

    QCheckBox *chkJhzk = nullptr;
    QLineEdit *tzdzk = nullptr;
    QCheckBox *chkZjews = nullptr;
    QSpinBox *tzjews = nullptr;
    QSpinBox *tXsws = nullptr;
    QSpinBox *tCbjs = nullptr;
    FixedListCombo *comXsjgts = nullptr;

    QGroupBox *grpWxzf = nullptr;
    QCheckBox *chkWxzf = nullptr;
    QLineEdit *tmchid = nullptr;
    QLineEdit *tkey = nullptr;

private:
    QWidget *buildCompanyPage();
    QWidget *buildParameterPage();
    void loadValues();
    void btnOKClick();
    void btnCancelClick();
    void btnDefaultClick();
    // After a save or a restore: the login state reads the settings again
    // and the main window shows them.
    void settingsApplied();
};
