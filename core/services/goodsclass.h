#pragma once

#include "db/rows.h"

#include <QString>

// The goods class tree kept in jxc_goodsclass: each row is a node with its
// key gc_key and its parent's key gc_pid; the root "所有类别" has key 1 and
// parent 0, the built-in "默认类别" key 2. Siblings are shown in key order,
// so a class's key also fixes its place among its siblings.
//
// Keys are handed out here: a new class takes the largest key plus one, and
// a key above 10 that divides by 10 (20, 30, ...) is never given. Class
// codes (gc_sn) and short codes are Numbering's (setNewClassCodes,
// renameClass); the rename command of the class trees is renameClass here.
namespace GoodsClass {

namespace Texts {
// The class was deleted (on another workstation) after the tree was read.
inline const QString renameGone = QStringLiteral("该类别已被删除，不能重命名！");
} // namespace Texts

// The root's key; its parent key is 0.
inline constexpr int rootKey = 1;
// gc_cid of the built-in default class. Its key may change when classes are
// moved, its gc_cid never does.
inline constexpr int defaultClassCid = 2;

// Every class row ("select *"), in key order (then id, should two rows ever
// share a key): what the class trees show.
Db::Rows classRows();

// The key the next class gets: the largest key plus one, passing over a key
// above 10 that divides by 10 (largest 19 gives 21, largest 9 gives 10).
// 1 when the table is empty.
int getNewClassKey();

struct NewClass
{
    qint64 id = 0;
    int key = 0;
};

// Appends a class named `name` under the class with key `parentKey`, with
// the key of getNewClassKey and no codes yet (Numbering::setNewClassCodes
// gives them, in the same transaction). A Tx must be open. Throws DbError
// (Usage) when no class has the key `parentKey`.
NewClass appendClass(int parentKey, const QString &name);

// Deletes the class with key `key` and every class below it (by gc_pid, to
// any depth), in one transaction of its own (nested in the caller's when one
// is open). Goods of those classes are left as they are: whether a class
// with goods may go is the caller's question. Returns the number of class
// rows deleted (0 when no class has the key). Throws DbError (Usage) when the
// subtree holds the root or the built-in default class, which the program
// relies on (a row with parent 0, a row with gc_cid 2).
int deleteClass(int key);

// The rename command: the class whose row id is `id` takes `name` as given
// and its pinyin initials as its short code (Numbering::renameClass), in one
// transaction of its own (nested in the caller's when one is open). Throws
// Ledger::Refusal (Texts::renameGone) when no class has the id, and DbError
// (Usage) for an empty or blank name, which a class tree never sends (a blank
// rename keeps the old name).
void renameClass(qint64 id, const QString &name);

} // namespace GoodsClass
