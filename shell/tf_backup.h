#pragma once

#include "basedialog.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

// "备份/恢复数据库": the current account set's backup and restore, and its
// automatic backup settings.
//
// Page "备份数据", OK: the settings are stored, take effect at once (login
// state and the main window's timer), then a copy of the set goes into the
// folder and the copies older than the days kept are pruned. A folder
// longer than 128 characters is used for this copy but not stored, which
// stops the automatic and exit backups.
// Page "恢复数据", OK: the set in use is replaced by a backup file
// (Restore::restoreDatabase), then upgraded to the current schema, and its
// settings and backup timer are loaded as for a login.
class TF_Backup : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Backup(QWidget *parent = nullptr);

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    void btnOKClick();

    QTabWidget *cxPage = nullptr;
    QLineEdit *tPath = nullptr;
    QPushButton *btnBack = nullptr;
    QCheckBox *chkAuto = nullptr;
    QSpinBox *tsj = nullptr;
    QComboBox *comDays = nullptr;
    QCheckBox *chkExit = nullptr;
    QProgressBar *progressBar = nullptr;
    QToolButton *Image1 = nullptr;
    QFrame *RzPanel_Msg = nullptr;
    QPushButton *btnClose = nullptr;
    QLineEdit *tPath1 = nullptr;
    QPushButton *btnRestore = nullptr;
    QProgressBar *progressBar1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;

private:
    void backupCurrentSet();
    void restoreCurrentSet();
    void cxPageChange(int index);
};
