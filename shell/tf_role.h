#pragma once

#include "recordeditor.h"
#include "recordlist.h"

class QCheckBox;
class QTreeWidget;

// The roles of the open account set: the list window TF_Role and the role
// editor TF_Role_Add, which serves both adding and modifying. The editor's
// check tree defines the rights: one group node per jxc_role right column,
// one child per position (Users::rightGroups()). The built-in role holds
// every right and can be neither modified nor deleted; a role still
// assigned to an operator cannot be deleted.
class TF_Role : public RecordList
{
    Q_OBJECT
public:
    explicit TF_Role(QWidget *parent = nullptr);
};

class TF_Role_Add : public RecordEditor
{
    Q_OBJECT
public:
    explicit TF_Role_Add(QWidget *parent = nullptr);

    // Rebuilds the tree unchecked and, when modifying, checks the positions
    // the role's strings grant.
    void setChkTree();
    // The six right strings as the tree stands, each as long as its group.
    QHash<QString, QString> rightStrings() const;

    QTreeWidget *chkTree = nullptr;
    QCheckBox *chkSele = nullptr;

private:
    void chkSeleClick(bool checked);
    // "全选" follows the tree: ticked when every right is, partly ticked
    // when some are, empty when none is. A click on it ticks or clears
    // everything; the partial state is only shown, never clicked to.
    void showSelectedAll();
};
