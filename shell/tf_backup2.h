#pragma once

#include "basedialog.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// "备份当前数据库", the setup guide's backup: the folder and the backup on
// exit are stored (the automatic backup stays as it was set in the backup
// window), the login state takes them at once, and a copy of the current
// set goes into the folder. Old copies are left alone.
class TF_Backup2 : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Backup2(QWidget *parent = nullptr);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    void btnOKClick();

    QLineEdit *tPath = nullptr;
    QPushButton *btnBack = nullptr;
    QCheckBox *chkExit = nullptr;
    QProgressBar *progressBar = nullptr;
    QToolButton *Image1 = nullptr;
    QFrame *RzPanel_Msg = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};
