#pragma once

#include "basedialog.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The file dialogs of the account-set window, both for the set selected in
// its list: TF_Ztgl_BackUp copies the set's database into a chosen folder,
// TF_Ztgl_Restore replaces it by a chosen backup file. They share one shape:
// the box "帐套信息" with the set's name and note, the path with its browse
// button, a progress bar and "确定(F5)" / "退出(Esc)".
class ZtglFileDialog : public FormDialog
{
    Q_OBJECT
public:
    // The set the dialog works on; the account-set window sets it before
    // every opening.
    void setAccountSet(const QString &name, const QString &note, const QString &dbFileName);
    const QString &accountSetName() const { return m_name; }
    const QString &dbFileName() const { return m_dbFileName; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    QLabel *labName = nullptr;
    QLabel *labNote = nullptr;
    QLineEdit *tPath = nullptr;
    QPushButton *btnBack = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;

protected:
    ZtglFileDialog(const QString &objectName, const QString &caption, QWidget *parent);
    virtual void btnBackClick() = 0;
    virtual void btnOKClick() = 0;

private:
    QString m_name;
    QString m_note;
    QString m_dbFileName;
};

// "帐套数据备份到文件": a copy of the selected set into the chosen folder,
// named after the set and the time.
class TF_Ztgl_BackUp : public ZtglFileDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl_BackUp(QWidget *parent = nullptr);

protected:
    void btnBackClick() override;
    void btnOKClick() override;
};

// "从备份文件恢复帐套数据": the selected set's database replaced by a backup
// file, which must be an account-set database (Restore::restoreDatabase).
// Never used on the set in use; the backup window restores that one.
class TF_Ztgl_Restore : public ZtglFileDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl_Restore(QWidget *parent = nullptr);

protected:
    void btnBackClick() override;
    void btnOKClick() override;
};
