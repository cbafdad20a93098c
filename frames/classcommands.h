#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class ClassTree;
class QAction;
class QMenu;
class QPoint;

// The class commands of a goods class tree: its popup menu with create,
// rename, delete (and, in the goods window, move), the question before a
// delete, the rename requests the tree sends, and reloading the tree on the
// class worked on. The commands themselves are GoodsClass's in core.
//
//     auto *commands = new ClassCommands(*tree, ClassCommands::Flavour::GoodsWindow, this);
//     commands->setMoveHandler([this] { openMove(); });
//     connect(commands, &ClassCommands::classesChanged, this, &Window::reloadList);
class ClassCommands : public QObject
{
    Q_OBJECT
public:
    enum class Flavour {
        // "创建类别(&W)", "重命名(&X)", "删除类别(&Y)", "类别移动(&Z)"; on the root
        // only create is enabled.
        GoodsWindow,
        // "创建类别(&X)", "重命名(&Y)", "删除类别(&Z)"; on the root none is.
        Editor,
    };

    // Attaches to the tree: its context menu pops this menu up, its rename
    // requests are stored through core.
    ClassCommands(ClassTree &tree, Flavour flavour, QObject *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    QAction *createAction() const { return m_create; }
    QAction *renameAction() const { return m_rename; }
    QAction *deleteAction() const { return m_delete; }
    QAction *moveAction() const { return m_move; } // null in the editors' flavour

    // What "类别移动(&Z)" runs for a class other than the root.
    void setMoveHandler(std::function<void()> handler) { m_moveHandler = std::move(handler); }

    // Enables the items for the current class, as before the menu pops up.
    void updateActions();
    void popup(const QPoint &globalPos);

    // The commands, on the tree's current class.
    void create();
    void rename();
    void remove();
    void move();

    // Reads the classes again and chooses `key` (the root when it is gone).
    static void reload(ClassTree &tree, int key);

signals:
    // A class was created, renamed, deleted or moved.
    void classesChanged();

private:
    ClassTree &m_tree;
    Flavour m_flavour;
    QMenu *m_menu;
    QAction *m_create;
    QAction *m_rename;
    QAction *m_delete;
    QAction *m_move = nullptr;
    std::function<void()> m_moveHandler;
};
