/*
 * Supplies the context menu of a class tree and runs its create, rename, delete and move commands.
 * Every action runs against the tree's current item, and updateActions() enables them just before
 * each popup. After a change in the database, the tree is reloaded with GoodsClassTree::load, a
 * fitting item is selected again, and classesChanged() is emitted. Moving is only offered in the
 * goods-window flavour, and it is handed off to m_moveHandler.
 */
#include "classcommands.h"

#include "classtree.h"
#include "dialogs.h"
#include "errors.h"
#include "goodsclasstree.h"
#include "services/goodsclass.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

// The accelerator letters differ by flavour. The move action and its connection exist only in the
// goods window, so m_move stays null otherwise.
ClassCommands::ClassCommands(ClassTree &tree, Flavour flavour, QObject *parent)
    : QObject(parent), m_tree(tree), m_flavour(flavour), m_menu(new QMenu(&tree))
{
    const bool goodsWindow = flavour == Flavour::GoodsWindow;
    m_create = m_menu->addAction(goodsWindow ? u"创建类别(&W)"_s : u"创建类别(&X)"_s);
    m_rename = m_menu->addAction(goodsWindow ? u"重命名(&X)"_s : u"重命名(&Y)"_s);
    m_delete = m_menu->addAction(goodsWindow ? u"删除类别(&Y)"_s : u"删除类别(&Z)"_s);
    if (goodsWindow)
        m_move = m_menu->addAction(u"类别移动(&Z)"_s);
    connect(m_create, &QAction::triggered, this, &ClassCommands::create);
    connect(m_rename, &QAction::triggered, this, &ClassCommands::rename);
    connect(m_delete, &QAction::triggered, this, &ClassCommands::remove);
    if (m_move)
        connect(m_move, &QAction::triggered, this, &ClassCommands::move);

    tree.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popup(m_tree.viewport()->mapToGlobal(pos)); });
    // An inline edit finished on the tree is saved here, and classesChanged() is emitted only when
    // GoodsClassTree::rename reports success.
    connect(&tree, &ClassTree::renameRequested, this,
            [this](int key, qint64 id, const QString &name) {
                if (GoodsClassTree::rename(m_tree, key, id, name))
                    emit classesChanged();
            });
}

void ClassCommands::updateActions()
{
    // No selection (a negative key) counts as the root, so every action needing a real class is
    // disabled.
    const bool root = m_tree.currentKey() < 0 || m_tree.currentIsRoot();
    const bool builtIn = m_tree.currentCid() == GoodsClass::defaultClassCid;
    // In the goods window, creating is allowed at the root too, which adds a top-level class.
    m_create->setEnabled(m_flavour == Flavour::GoodsWindow || !root);
    m_rename->setEnabled(!root);
    // The built-in default class can be renamed but never deleted.
    m_delete->setEnabled(!root && !builtIn);
    if (m_move)
        m_move->setEnabled(!root);
}

void ClassCommands::popup(const QPoint &globalPos)
{
    updateActions();
    m_menu->popup(globalPos);
}

// If the wanted item is gone after reloading, the first item is selected instead, so the tree
// never ends with nothing chosen.
void ClassCommands::reload(ClassTree &tree, int key)
{
    GoodsClassTree::load(tree);
    if (!tree.selectKey(key))
        tree.selectFirst();
}

void ClassCommands::create()
{
    if (m_tree.currentKey() < 0) {
        Dialogs::messages().information(GoodsClass::Texts::chooseClass);
        return;
    }
    try {
        const GoodsClass::Created made = GoodsClass::createClass(m_tree.currentKey());
        if (!made.refusal.isEmpty()) {
            Dialogs::messages().information(made.refusal);
            return;
        }
        // The new class's key is selected after the reload, so the user lands on it.
        reload(m_tree, made.added.key);
    } catch (...) {
        Errors::handle(std::current_exception());
        return;
    }
    emit classesChanged();
}

void ClassCommands::rename()
{
    m_tree.startRename();
}

void ClassCommands::remove()
{
    const int key = m_tree.currentKey();
    if (key < 0)
        return;
    try {
        using Verdict = GoodsClass::DeleteCheck::Verdict;
        const GoodsClass::DeleteCheck check = GoodsClass::checkDeleteClass(key);
        // A refusal is shown, any other verdict but Ask ends silently, and Ask continues to the
        // question.
        if (check.verdict == Verdict::Refused)
            Dialogs::messages().information(check.text);
        if (check.verdict != Verdict::Ask)
            return;
        if (Dialogs::messages().question(check.text) != Dialogs::Answer::Yes)
            return;
        // The parent key is taken before deleting, because the current item is gone once the
        // delete succeeds, and the reload then selects the parent.
        const int parentKey = m_tree.currentParentKey();
        const GoodsClass::DeleteCheck done = GoodsClass::deleteClassCommand(key);
        if (done.verdict == Verdict::Refused)
            Dialogs::messages().information(done.text);
        // The command's own result is checked the same way, and only Ask counts as a completed
        // delete.
        if (done.verdict != Verdict::Ask)
            return;
        reload(m_tree, parentKey);
    } catch (...) {
        Errors::handle(std::current_exception());
        return;
    }
    emit classesChanged();
}

void ClassCommands::move()
{
    if (m_tree.currentKey() < 0) {
        Dialogs::messages().information(GoodsClass::Texts::chooseClass);
        return;
    }
    // The root has no code and cannot be moved.
    if (m_tree.currentCode().isEmpty() || !m_moveHandler)
        return;
    m_moveHandler();
}
