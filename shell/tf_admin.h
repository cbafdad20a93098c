#pragma once

#include "recordeditor.h"
#include "recordlist.h"
#include "services/users.h"

// The operators of the open account set: the list window TF_Admin with its
// search, copy and paste, and the editors TF_Admin_Add and TF_Admin_Modi.
//
// An operator who entered purchase receipts or sales, the built-in operator
// and the operator logged in now cannot be deleted. Modifying the operator
// logged in now carries the new name and role into the login state and the
// main window's status pane at once, so that his scratch lines, log lines
// and rights follow him.
class TF_Admin : public RecordList
{
    Q_OBJECT
public:
    explicit TF_Admin(QWidget *parent = nullptr);

    void formActivate() override;

    // "复制操作员(&Y)": remembers the current operator.
    void btnRCopyClick();
    // "粘贴操作员(&Z)": adds an operator from the copy; each paste adds one.
    void btnRPasteClick();
    bool hasCopy() const { return m_copied; }

private:
    Users::CopiedOperator m_copy;
    bool m_copied = false;
};

class TF_Admin_Add : public RecordEditor
{
    Q_OBJECT
public:
    explicit TF_Admin_Add(QWidget *parent = nullptr);
};

class TF_Admin_Modi : public RecordEditor
{
    Q_OBJECT
public:
    explicit TF_Admin_Modi(QWidget *parent = nullptr);
};
