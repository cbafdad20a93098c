#pragma once

#include "db/rows.h"

#include <QAbstractItemModel>
#include <QFlags>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include <memory>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Db {
class SharedQuery;
}

// The class tree: rows of classes as a tree by their key and their parent's
// key, siblings in key order. A class with subclasses shows a folder icon, a
// leaf a page icon; the current class is drawn bold and red. The tree knows
// no table: its owner gives it the rows (or a shared query) and names their
// fields, and performs the renames the tree asks for.
//
// Variants (options, combined as a window needs them):
//   - NoRoot: the root "所有类别" (parent 0) is left out and its children are
//     the top level (the goods pickers' trees);
//   - LeafOnly: only classes without subclasses can be chosen; the tree
//     opens on the first of them in tree order;
//   - Plain: no icons, no bold red, no rename (the read-only trees of the
//     class dialogs).
enum class ClassTreeOption {
    NoRoot = 0x1,
    LeafOnly = 0x2,
    Plain = 0x4,
};
Q_DECLARE_FLAGS(ClassTreeOptions, ClassTreeOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ClassTreeOptions)

// The fields of the rows a class tree shows, as its owner names them: the
// node's key, its parent's key (0 for a top class) and its text, and what the
// tree hands out about a class: its code, short code, class id and row id. A
// field the rows lack reads as empty or 0; a tree whose rows have no row id
// asks for no rename.
struct ClassTreeFields
{
    QString key;
    QString parentKey;
    QString name;
    QString code;
    QString shortCode;
    QString cid;
    QString id;
};

// The tree model over the class rows; one column, the class name.
class ClassTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // ClassTreeFields::key
        ParentKeyRole,              // parentKey
        CodeRole,                   // code
        ShortCodeRole,              // shortCode
        CidRole,                    // cid
        IdRole,                     // id
        SourceRowRole,              // the row's index in the rows given
    };

    explicit ClassTreeModel(ClassTreeFields fields, ClassTreeOptions options = {},
                            QObject *parent = nullptr);
    ~ClassTreeModel() override;

    ClassTreeOptions options() const { return m_options; }
    const ClassTreeFields &fields() const { return m_fields; }

    // Builds the tree. A row whose parent key names no row shown is a top
    // node; so is, once, a class caught in a parent loop (which a bad move
    // can leave), so that every row is shown exactly once.
    void setRows(const Db::Rows &rows);
    const Db::Rows &rows() const { return m_rows; }

    // The class drawn bold and red; -1 for none.
    void setCurrentKey(int key);
    int currentKey() const { return m_currentKey; }

    QModelIndex indexOfKey(int key) const;
    // The nodes in tree order (parent before children, siblings by key).
    QList<QModelIndex> nodesInTreeOrder() const;
    bool isRoot(const QModelIndex &index) const;
    bool isLeaf(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // An edit of a class's name asks for the rename and stores nothing: an
    // empty or blank name, or the name unchanged, asks nothing and the old
    // name stays; any other name, as typed, is sent in renameRequested. The
    // class shows the new name only once the owner has stored it and called
    // applyRename. Returns true when the class shows the edited name
    // afterwards (an owner connected directly has stored it by then).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The owner has stored the class's new name: the class shows it and
    // classRenamed is sent. False when no class has the key.
    bool applyRename(int key, const QString &name);

signals:
    // The user renamed the class whose key is `key` and row id `id` to
    // `name`; the receiver stores it and calls applyRename, or shows why not.
    void renameRequested(int key, qint64 id, const QString &name);
    void classRenamed(int key, const QString &name);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node) const;
    QString field(const Node *node, int column) const;

    ClassTreeFields m_fields;
    ClassTreeOptions m_options;
    Db::Rows m_rows;
    std::vector<std::unique_ptr<Node>> m_nodes;
    std::vector<Node *> m_top;
    int m_currentKey = -1;
    // Column indexes of the fields in m_rows (-1 when missing).
    int m_colName = -1, m_colKey = -1, m_colPid = -1, m_colCode = -1, m_colShortCode = -1,
        m_colCid = -1, m_colId = -1;
};

// Draws the current class bold and red also while it is selected, and
// limits the rename editor to the column's 64 characters.
class ClassTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

class ClassTree : public QTreeView
{
    Q_OBJECT
public:
    explicit ClassTree(ClassTreeFields fields, ClassTreeOptions options = {},
                       QWidget *parent = nullptr);

    ClassTreeModel *classModel() const { return m_model; }

    // Shows the classes of `rows`; the current class stays when it still
    // exists, else the tree opens on its first node (LeafOnly: its first
    // leaf). Top nodes are expanded.
    void setRows(const Db::Rows &rows);
    // Follows a shared query: rebuilt whenever it is opened, emptied when it
    // is closed; choosing a class makes its row the query's current row, and
    // moving the query's current row chooses its class.
    void bindQuery(Db::SharedQuery *query);

    // Chooses the class, expanding its ancestors. False (nothing changes)
    // when no class shown has the key, or with LeafOnly when it has
    // subclasses.
    bool selectKey(int key);
    // The first node in tree order whose name equals `name`; it is chosen
    // and expanded.
    bool selectByName(const QString &name);
    bool selectFirst();
    bool selectFirstLeaf();
    // Find by text: the next class after the current one in tree order
    // (wrapping round) whose name or short code begins with `text`, letter
    // case ignored; the root is never found. It is chosen and expanded.
    // False, and no move, when none matches or the text is blank.
    bool findNext(const QString &text);
    // The same from the top of the tree.
    bool findFirst(const QString &text);

    // The current class; -1 / "" / 0 when there is none.
    int currentKey() const { return m_model->currentKey(); }
    int currentParentKey() const;
    QString currentName() const;
    QString currentCode() const;
    QString currentShortCode() const;
    int currentCid() const;
    qint64 currentId() const;
    bool currentIsRoot() const;
    bool currentHasChildren() const;

    // Opens the current class's name for editing in place; on Enter the
    // rename is asked for (ClassTreeModel::setData, renameRequested).
    // False for the root, in a Plain tree or with no current class.
    bool startRename();
    // The owner stored a rename (ClassTreeModel::applyRename); a bound query
    // is read again once the editor has closed, staying on the class.
    bool applyRename(int key, const QString &name);

signals:
    void currentClassChanged(int key);
    // A double click on a class that can be chosen.
    void classActivated(int key);
    // The user asks to rename a class (ClassTreeModel::renameRequested).
    void renameRequested(int key, qint64 id, const QString &name);
    // A rename the owner stored is shown.
    void classRenamed(int key, const QString &name);

private:
    void adoptRows(const Db::Rows &rows, int preferredKey);
    void chooseIndex(const QModelIndex &index);
    bool findFrom(const QString &text, bool afterCurrent);
    QVariant currentValue(int role) const;

    ClassTreeModel *m_model;
    QPointer<Db::SharedQuery> m_query;
    bool m_syncing = false;
};

// A combo-like class field: a line showing the chosen class's name and a
// button beside it that drops down the class tree with "确认" and "退出".
// "确认", a double click on a class or Enter in the tree writes the class
// back (the line shows its name; its key, class id and code are kept) and
// closes the panel; the root is never taken. The tree has the focus while
// the panel shows: Up and Down move through the classes. While the line is editable, typing in it finds the
// first class whose name or short code begins with the text and makes it
// the tree's current class, without taking it. The caller fills the tree
// (tree()->setRows or bindQuery) and handles its rename requests.
class ClassDropDown : public QWidget
{
    Q_OBJECT
public:
    explicit ClassDropDown(ClassTreeFields fields, ClassTreeOptions treeOptions = {},
                           QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *dropButton() const { return m_button; }
    ClassTree *tree() const { return m_tree; }
    QFrame *panel() const { return m_panel; }
    // Puts a button of the caller's (such as an operations menu) before
    // "确认" in the panel.
    void addPanelButton(QPushButton *button);

    void setEditable(bool editable);

    void showPanel();
    void hidePanel();
    bool isPanelShown() const;

    // Takes the tree's current class; false (nothing written) for the root
    // or when there is none.
    bool confirm();
    // Shows the class as chosen without the panel (a record being edited);
    // false when the tree has no such class.
    bool setChosenKey(int key);
    void clearChoice();

    int chosenKey() const { return m_chosenKey; }
    int chosenCid() const { return m_chosenCid; }
    QString chosenCode() const { return m_chosenCode; }
    QString chosenName() const { return m_chosenName; }

signals:
    void classChosen(int key, const QString &code, const QString &name);

protected:
    // A click on the class line drops the panel down too.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeCurrent();

    QLineEdit *m_edit;
    QToolButton *m_button;
    QFrame *m_panel;
    QHBoxLayout *m_panelButtons;
    ClassTree *m_tree;
    int m_chosenKey = -1;
    int m_chosenCid = 0;
    QString m_chosenCode;
    QString m_chosenName;
};
