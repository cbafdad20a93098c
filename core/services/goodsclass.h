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
inline const QString newClassName = QStringLiteral("新类别");
// A class command given while no class of the tree is chosen.
inline const QString chooseClass = QStringLiteral("请选择类别！");
inline const QString bottomLevel = QStringLiteral("该类别层数已到底层，不能添加下级类别！");
inline const QString classHasGoods = QStringLiteral("该类别下有商品信息，不能删除！");
inline const QString confirmDelete = QStringLiteral("您确定要删除当前类别吗?");
inline const QString classGone = QStringLiteral("该类别已被删除！");
inline const QString moveSame = QStringLiteral("移动的类别不能与目标类别相同，请选择其他类别！");
inline const QString moveBesideRoot = QStringLiteral("当前类别是最高级类别，不能出现同级别的类别！");
inline const QString moveIntoOwn = QStringLiteral("不能将类别移动到它自己的下级类别中！");
inline const QString moveDone = QStringLiteral("类别移动成功！");
// A class of the moved subtree would pass the bottom level.
QString moveTooDeepBelow(const QString &className);
QString moveTooDeepBeside(const QString &className);
} // namespace Texts

// The longest class code; a class with a code this long takes no subclass.
inline constexpr int maxCodeLength = 16;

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

// ---- Commands of the class trees -----------------------------------------------------
// Each runs in one transaction of its own (nested in the caller's when one is
// open); a refusal comes back as text ("" when the command ran) and changes
// nothing.

struct Created
{
    QString refusal;
    NewClass added; // with its codes; zero when refused
};

// Creates the class "新类别" under the class with key `parentKey`, with its
// codes (Numbering::setNewClassCodes). Refused (Texts::bottomLevel) under a
// class whose code has 16 or more characters. Throws DbError (Usage) when no
// class has the key.
Created createClass(int parentKey);

// What deleting the class with key `key` would meet, read before the
// question is asked: Refused with Texts::classHasGoods when a goods' code
// begins with the class's code (its subclasses' goods included); Silent for
// the root, the default class and a subtree holding the default class (moves
// can put it below another class); Ask (Texts::confirmDelete) otherwise.
struct DeleteCheck
{
    enum class Verdict { Ask, Refused, Silent };
    Verdict verdict = Verdict::Ask;
    QString text; // the refusal or the question
};
DeleteCheck checkDeleteClass(int key);

// Deletes the class `key` with its whole subtree after the question was
// answered Yes; the check runs again inside the transaction and a verdict
// other than Ask comes back unchanged with nothing deleted (a class gone in
// the meantime is refused with Texts::classGone).
DeleteCheck deleteClassCommand(int key);

// Where a moved class goes relative to the destination class.
enum class MovePosition {
    Below,  // "下级类别": a child of the destination, keeping its key
    After,  // "同级下一行": the destination's next sibling
    Before, // "同级上一行": the destination's previous sibling
};

// Moves the class with key `movedKey` with its subtree and goods next to or
// below the class with key `destinationKey`. Siblings are ordered by key, so
// a sibling move renumbers the keys between the two classes by one (every
// gc_key and gc_pid through one old-to-new map, so parent links hold however
// the keys were shuffled before). Whenever the moved class's parent changes,
// its subtree and its goods are recoded under the new parent. gc_cid never
// changes. Refusals: Texts::moveSame, Texts::moveBesideRoot,
// Texts::moveIntoOwn, Texts::moveTooDeepBelow (a subtree code length plus the
// destination's code length above 15), Texts::moveTooDeepBeside (a recoded
// code would pass 16 characters). Returns "" when moved. Throws DbError
// (Usage) when either key names no class.
QString moveClass(int movedKey, int destinationKey, MovePosition position);

} // namespace GoodsClass
