/*
 * Describes the role list and the role editor to RecordList and RecordEditor. The list reads
 * Users::roleRows keyed by r_sn, opens TF_Role_Add for adding, and asks Users for a refusal before
 * a modify or a delete. The editor adds a check tree of rights below the name field: prepare
 * rebuilds the tree from Users::rightGroups, and save turns it back into one right string per
 * group column, then either modifies the role by its id or adds it and keeps the returned key. A
 * select-all box mirrors the tree's ticks and can tick or clear all of them at once.
 */
#include "tf_role.h"

#include "services/users.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

using Field = RecordEditor::Field;

RecordList::Descriptor listDescriptor()
{
    RecordList::Descriptor d;
    d.formName = u"TF_Role"_s;
    d.caption = u"角色管理"_s;
    d.size = QSize(480, 400);
    d.read = Users::roleRows;
    d.keyField = u"r_sn"_s;
    d.columns = {
        {.field = u"r_sn"_s, .caption = u"角色编号"_s, .width = 110,
         .footer = {Grid::Footer::Kind::Count, u"记录数："_s}},
        {.field = u"r_name"_s, .caption = u"角色名称"_s, .width = 240},
    };
    d.actions = {RecordList::addAction(), RecordList::modifyAction(), RecordList::deleteAction(),
                 RecordList::exitAction()};
    d.addEditor = [](QWidget *parent) { return new TF_Role_Add(parent); };
    // Both guards work from the row's r_sn text, the same field the list is keyed by.
    d.modifyGuards = {[](const Db::Row &row) { return Users::roleModifyRefusal(row.text(u"r_sn"_s)); }};
    d.deleteGuards = {[](const Db::Row &row) { return Users::roleDeleteRefusal(row.text(u"r_sn"_s)); }};
    d.deleteQuestion = Users::Texts::deleteRoleQuestion;
    d.deleteRecord = [](const Db::Row &row) { Users::deleteRole(row.text(u"r_sn"_s)); };
    return d;
}

// Both the mode and a loaded record are required, so an editor in modify mode without a record is
// handled as adding.
bool isModify(const RecordEditor &e)
{
    return e.mode() == RecordEditor::Mode::Modify && e.hasRecord();
}

RecordEditor::Descriptor editorDescriptor()
{
    RecordEditor::Descriptor d;
    d.formName = u"TF_Role_Add"_s;
    d.caption = u"增加角色"_s;
    d.groupCaption = u"角色信息"_s;
    d.fields = {
        {.label = u"角色名称："_s, .objectName = u"tname"_s, .column = u"r_name"_s,
         .maxLength = 16},
    };
    // The cast holds because this descriptor is given only to TF_Role_Add's constructor.
    d.prepare = [](RecordEditor &e) { static_cast<TF_Role_Add &>(e).setChkTree(); };
    d.validate = [](RecordEditor &e) {
        // When adding, -1 is passed as the id; when modifying, the role's own id from its record
        // is passed.
        return Users::roleRefusal(e.text(u"tname"_s), isModify(e) ? e.record().integer(u"id"_s) : -1);
    };
    d.save = [](RecordEditor &e) {
        const Users::RoleInput input{e.text(u"tname"_s), static_cast<TF_Role_Add &>(e).rightStrings()};
        if (isModify(e)) {
            Users::modifyRole(e.record().integer(u"id"_s), input);
            // The saved key is the record's r_sn when modifying, and whatever addRole returns when
            // adding.
            e.setSavedKey(e.record().text(u"r_sn"_s));
        } else {
            e.setSavedKey(Users::addRole(input));
        }
    };
    return d;
}

} // namespace

TF_Role::TF_Role(QWidget *parent)
    : RecordList(listDescriptor(), parent)
{
}

TF_Role_Add::TF_Role_Add(QWidget *parent)
    : RecordEditor(editorDescriptor(), parent)
{
    // The tree and the box are added after the base has built the descriptor's fields, into the
    // base's body layout.
    chkTree = new QTreeWidget;
    chkTree->setObjectName(u"chkTree"_s);
    chkTree->setHeaderHidden(true);
    chkTree->setMinimumSize(300, 330);
    chkSele = new QCheckBox(u"全选"_s);
    chkSele->setObjectName(u"chkSele"_s);

    auto *box = new QGroupBox(u"操作权限"_s);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 14, 10, 10);
    inner->addWidget(chkTree, 1);
    inner->addWidget(chkSele);
    bodyLayout()->addWidget(box, 1);

    connect(chkSele, &QCheckBox::clicked, this, &TF_Role_Add::chkSeleClick);
    // Every item change, including those made by setChkTree and chkSeleClick, re-evaluates the
    // select-all box.
    connect(chkTree, &QTreeWidget::itemChanged, this, [this] { showSelectedAll(); });
}

void TF_Role_Add::setChkTree()
{
    // The box is unticked first; showSelectedAll at the end sets it again from the rebuilt tree.
    chkTree->clear();
    chkSele->setChecked(false);
    const bool modify = isModify(*this);
    for (const Users::RightGroup &group : Users::rightGroups()) {
        auto *node = new QTreeWidgetItem(chkTree, {group.caption});
        // Auto-tristate lets Qt derive each group node's state from its children and pass a tick
        // on the node down to them.
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Unchecked);
        // Adding starts with every position false; modifying decodes the role's string in that
        // group's column into flags, asking for as many as the group has positions, which the at()
        // calls below index.
        const QList<bool> granted = modify
            ? Users::grantedPositions(record().text(group.column), int(group.positions.size()))
            : QList<bool>(group.positions.size(), false);
        for (int i = 0; i < group.positions.size(); ++i) {
            auto *child = new QTreeWidgetItem(node, {group.positions.at(i)});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, granted.at(i) ? Qt::Checked : Qt::Unchecked);
        }
    }
    chkTree->expandAll();
    if (chkTree->topLevelItemCount() > 0)
        chkTree->scrollToItem(chkTree->topLevelItem(0));
    showSelectedAll();
}

QHash<QString, QString> TF_Role_Add::rightStrings() const
{
    QHash<QString, QString> rights;
    const QList<Users::RightGroup> &groups = Users::rightGroups();
    // Groups and top-level nodes are paired by index and the loop stops at the shorter list; each
    // node's children become flags in order, matching the positions built in setChkTree.
    for (int g = 0; g < groups.size() && g < chkTree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *node = chkTree->topLevelItem(g);
        QList<bool> granted;
        for (int i = 0; i < node->childCount(); ++i)
            granted << (node->child(i)->checkState(0) == Qt::Checked);
        rights.insert(groups.at(g).column, Users::rightString(granted));
    }
    return rights;
}

void TF_Role_Add::chkSeleClick(bool checked)
{
    // Each node and each child is set, so the whole tree ends in the clicked state, and every
    // change fires itemChanged.
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    for (int g = 0; g < chkTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *node = chkTree->topLevelItem(g);
        node->setCheckState(0, state);
        for (int i = 0; i < node->childCount(); ++i)
            node->child(i)->setCheckState(0, state);
    }
}

void TF_Role_Add::showSelectedAll()
{
    // Only child positions are counted, because group states follow from their children. For
    // example, 3 ticked of 40 gives partly ticked, 40 gives ticked, and 0 gives empty; an empty
    // tree, with 0 of 0, also gives empty.
    int ticked = 0;
    int rights = 0;
    for (int g = 0; g < chkTree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *node = chkTree->topLevelItem(g);
        for (int i = 0; i < node->childCount(); ++i) {
            ++rights;
            ticked += node->child(i)->checkState(0) == Qt::Checked ? 1 : 0;
        }
    }
    const Qt::CheckState state = ticked == 0 ? Qt::Unchecked
        : ticked == rights                   ? Qt::Checked
                                             : Qt::PartiallyChecked;
    // A partly ticked box moves on to ticked when clicked; out of that state
    // the box goes back to two states, so that a click on an empty box ticks.
    chkSele->setTristate(state == Qt::PartiallyChecked);
    chkSele->setCheckState(state);
}
