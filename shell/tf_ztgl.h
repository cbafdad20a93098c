#pragma once

#include "recordlist.h"

class TF_Ztgl_BackUp;
class TF_Ztgl_Restore;

// "帐套管理": the account-set catalogue as a record list, with the editors
// TF_Ztgl_Add ("建立新帐套") and TF_Ztgl_Modi ("修改帐套"), the delete
// guards, and the file backup and restore of the selected set.
//
// The catalogue is open while the window shows. The set the operator works
// in stays open the whole time: a new set is filled on a connection of its
// own (AccountSets::addAccountSet), and the set in use can be neither
// deleted nor restored here (the backup window restores it).
class TF_Ztgl : public RecordList
{
    Q_OBJECT
public:
    explicit TF_Ztgl(QWidget *parent = nullptr);
    ~TF_Ztgl() override;

    static Descriptor makeDescriptor();

    void formActivate() override;
    void formClose() override;
    // The list's delete, then the set's file settled by what became of
    // the row (AccountSets::finishDeletes), whether it committed or threw.
    void deleteRecord() override;

    // "备份帐套数据到文件(&Y)" and "从帐套备份文件恢复数据(&Z)" on the current row.
    void btnBackUpClick();
    void btnRestoreClick();

    // The file dialogs, made on first use and kept with the window.
    TF_Ztgl_BackUp *backupDialog();
    TF_Ztgl_Restore *restoreDialog();

private:
    TF_Ztgl_BackUp *m_backup = nullptr;
    TF_Ztgl_Restore *m_restore = nullptr;
};
