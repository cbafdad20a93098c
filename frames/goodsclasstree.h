#pragma once

#include "classtree.h"

#include <QString>

// The goods class trees of the windows: a ClassTree over jxc_goodsclass,
// its rows read by core, and the rename command behind its in-place rename.
//
//     auto *tree = new ClassTree(GoodsClassTree::fields());
//     GoodsClassTree::handleRenames(*tree);
//     GoodsClassTree::load(*tree);        // or tree->bindQuery(&query)
namespace GoodsClassTree {

// The fields of the class rows as the tree reads them.
ClassTreeFields fields();

// Shows every class (GoodsClass::classRows).
void load(ClassTree &tree);

// Performs one rename the tree asked for: GoodsClass::renameClass, in its
// own transaction; once stored, the tree shows the name (applyRename). A
// refusal is shown ("系统提示") and a failed write goes to the application's
// error handler; either way nothing is stored and the tree keeps the old
// name. True when the name was stored.
bool rename(ClassTree &tree, int key, qint64 id, const QString &name);

// Connects the tree's rename requests to rename().
void handleRenames(ClassTree &tree);

} // namespace GoodsClassTree
