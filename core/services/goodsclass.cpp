/*
 * Reads and changes the goods class tree of jxc_goodsclass. A class's place is set by its key and
 * parent key, and its code gc_sn is a prefix shared by its whole subtree and its goods. Subtrees
 * are found in two ways: by the recursive key walk subtreeKeys, and by code prefix through
 * codeBeginsWith. Each command checks once outside a transaction, so that a refusal opens none,
 * then checks again inside its Db::Tx and writes only if that check passes.
 */
#include "goodsclass.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "services/numbering.h"

using namespace Qt::Literals::StringLiterals;

namespace GoodsClass {

namespace {

[[noreturn]] void usage(const char *routine, const QString &message)
{
    throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine), message);
}

// The keys of the class `key` and of every class below it. UNION (not UNION
// ALL) stops at a key already taken, so a parent loop left by a bad move
// cannot make the walk endless.
const QString subtreeKeys = u"with recursive subtree(k) as ("
                            u"select gc_key from jxc_goodsclass where gc_key=? "
                            u"union "
                            u"select c.gc_key from jxc_goodsclass c join subtree s on c.gc_pid=s.k) "
                            u"select k from subtree"_s;

// A class row as read by classByKey; when no row has the key, found stays false and every field
// stays zero or empty.
struct ClassInfo
{
    bool found = false;
    qint64 id = 0;
    int key = 0;
    int parentKey = 0;
    QString code;
    int cid = 0;
    QString name;
};

ClassInfo classByKey(int key)
{
    ClassInfo info;
    const Db::Rows rows = Db::openQuerySelect(
        u"select id, gc_key, gc_pid, gc_sn, gc_cid, gc_name from jxc_goodsclass "
        u"where gc_key=? order by id limit 1"_s,
        {key});
    if (rows.isEmpty())
        return info;
    info.found = true;
    info.id = rows[0].integer(u"id"_s);
    info.key = int(rows[0].integer(u"gc_key"_s));
    info.parentKey = int(rows[0].integer(u"gc_pid"_s));
    info.code = rows[0].text(u"gc_sn"_s);
    info.cid = int(rows[0].integer(u"gc_cid"_s));
    info.name = rows[0].text(u"gc_name"_s);
    return info;
}

ClassInfo requireClass(int key, const char *routine)
{
    ClassInfo info = classByKey(key);
    if (!info.found)
        usage(routine, u"no goods class with key "_s + QString::number(key));
    return info;
}

// "The code begins with `prefix`", without LIKE's wildcards and case rules.
const QString codeBeginsWith = u"substr(gc_sn, 1, length(?))=?"_s;

bool goodsBelow(const QString &code)
{
    // The prefix is bound twice, once for length(?) and once for the comparison. A code of ""
    // matches every goods row.
    return Db::exists(u"select 1 from jxc_goods where "_s + codeBeginsWith, {code, code});
}

bool subtreeHoldsRootOrDefault(int key)
{
    // The subtree's top key fills subtreeKeys' one placeholder, then the default class's gc_cid is
    // bound.
    return Db::exists(u"select 1 from jxc_goodsclass where gc_key in ("_s + subtreeKeys
                          + u") and (gc_pid=0 or gc_cid=?)"_s,
                      {key, defaultClassCid});
}

bool inSubtree(int key, int of)
{
    // Binds `of` into the walk and then tests `key`: true when `key` is `of` itself or lies
    // anywhere below it.
    return Db::exists(u"select 1 from ("_s + subtreeKeys + u") where k=?"_s, {of, key});
}

// The name of the first class (by id) of the subtree coded `code` whose
// code's length plus `extraLength` passes the longest code; "" when none.
QString firstTooDeep(const QString &code, int extraLength)
{
    // Example: code "0001" with extraLength 13 names the first class under that prefix whose code
    // has 4 or more characters, since 4+13 > 16.
    return Db::getSqlValue(u"select gc_name from jxc_goodsclass where "_s + codeBeginsWith
                               + u" and length(gc_sn)+?>? order by id limit 1"_s,
                           {code, code, extraLength, maxCodeLength});
}

// The subtree coded `from` and its goods take the code `to` in its place.
void recode(const QString &from, const QString &to)
{
    // The values follow placeholder order: the new prefix, the position just after the old prefix,
    // then the old prefix twice for the match. Example: from "0001" to "0002003" turns "0001005"
    // into "0002003005".
    const Db::Params params = {to, from.size() + 1, from, from};
    Db::execSql(u"update jxc_goodsclass set gc_sn=?||substr(gc_sn, ?) where "_s + codeBeginsWith,
                params);
    Db::execSql(u"update jxc_goods set gc_sn=?||substr(gc_sn, ?) where "_s + codeBeginsWith, params);
}

QString moveRefusal(const ClassInfo &moved, const ClassInfo &destination, MovePosition position)
{
    if (moved.key == destination.key || moved.code == destination.code)
        return Texts::moveSame;
    // A class with parent 0 or an empty code is treated as the root: only a Below move onto it is
    // allowed.
    const bool destinationIsRoot = destination.parentKey == 0 || destination.code.isEmpty();
    if (destinationIsRoot && position != MovePosition::Below)
        return Texts::moveBesideRoot;
    // A destination inside the moved subtree, the moved class included, would make the class its
    // own ancestor.
    if (inSubtree(destination.key, moved.key))
        return Texts::moveIntoOwn;
    if (position == MovePosition::Below) {
        // The depth rule below another class: a subtree code's length plus
        // the destination code's length may not pass 15, as it always has
        // been (it counts the whole code moved, not the recoded one).
        const QString name = firstTooDeep(moved.code, int(destination.code.size()) + 1);
        if (!name.isEmpty())
            return Texts::moveTooDeepBelow(name);
        return {};
    }
    if (destination.parentKey != moved.parentKey) {
        // The moved class becomes a child of the destination's parent: four
        // digits at the top, else the parent's code and three.
        const ClassInfo parent = classByKey(destination.parentKey);
        // Example: a new parent coded "0005" gives the moved class 7 characters. With moved code
        // "0001", every subtree code grows by 3, so a subtree code of 14 characters would reach 17
        // and is refused.
        const int newLength = parent.code.isEmpty() ? 4 : int(parent.code.size()) + 3;
        const QString name = firstTooDeep(moved.code, newLength - int(moved.code.size()));
        if (!name.isEmpty())
            return Texts::moveTooDeepBeside(name);
    }
    return {};
}

} // namespace

namespace Texts {
QString moveTooDeepBelow(const QString &className)
{
    return u"类别‘"_s + className + u"’ 层数移动之后超过底层，不能移动到下级类别！"_s;
}
QString moveTooDeepBeside(const QString &className)
{
    return u"类别‘"_s + className + u"’ 层数移动之后超过底层，不能移动！"_s;
}
} // namespace Texts

Db::Rows classRows()
{
    return Db::openQuerySelect(u"select * from jxc_goodsclass order by gc_key, id"_s);
}

int getNewClassKey()
{
    const QString largest = Db::getSqlValue(u"select max(gc_key) from jxc_goodsclass"_s);
    // An empty max (an empty table) starts at 1. Example: largest 29 gives 30, which is passed
    // over for 31.
    int key = largest.isEmpty() ? 1 : largest.toInt() + 1;
    // Keys above 10 that divide by 10 stay unused, as they always have been:
    // stored trees never hold them.
    if (key > 10 && key % 10 == 0)
        ++key;
    return key;
}

NewClass appendClass(int parentKey, const QString &name)
{
    Db::requireTx(Db::accountSet(), "appendClass");
    if (!Db::exists(u"select 1 from jxc_goodsclass where gc_key=?"_s, {parentKey}))
        usage("appendClass", u"no goods class with key "_s + QString::number(parentKey));
    NewClass added;
    added.key = getNewClassKey();
    // gc_cid 0 keeps a new class from ever being taken for the default class; the codes stay empty
    // until Numbering gives them.
    Db::Statement insert(Db::accountSet(),
                         u"insert into jxc_goodsclass (gc_name, gc_pid, gc_key, gc_sn, gc_jm, gc_cid) "
                         u"values (?, ?, ?, '', '', 0)"_s);
    insert.exec({name, parentKey, added.key});
    added.id = insert.lastInsertId();
    return added;
}

int deleteClass(int key)
{
    Db::Tx tx;
    const QString inSubtree = u" where gc_key in ("_s + subtreeKeys + u')';
    if (Db::exists(u"select 1 from jxc_goodsclass"_s + inSubtree + u" and (gc_pid=0 or gc_cid=?)"_s,
                   {key, defaultClassCid}))
        usage("deleteClass", u"the classes below key "_s + QString::number(key)
                                 + u" hold the root or the default class"_s);
    // The return value is the delete's row count; a key that names no class walks an empty subtree
    // and deletes 0.
    const int deleted = Db::execSql(u"delete from jxc_goodsclass"_s + inSubtree, {key});
    tx.commit();
    return deleted;
}

void renameClass(qint64 id, const QString &name)
{
    if (name.trimmed().isEmpty())
        usage("renameClass", u"a class name may not be blank"_s);
    Db::Tx tx;
    if (!Db::exists(u"select 1 from jxc_goodsclass where id=?"_s, {id}))
        throw Ledger::Refusal(Texts::renameGone);
    Numbering::renameClass(id, name);
    tx.commit();
}

Created createClass(int parentKey)
{
    Created result;
    const ClassInfo parent = requireClass(parentKey, "createClass");
    // The first read refuses without opening a transaction; the read is repeated inside the
    // transaction, so a code changed in between still decides.
    if (parent.code.size() >= maxCodeLength) {
        result.refusal = Texts::bottomLevel;
        return result;
    }
    Db::Tx tx;
    if (requireClass(parentKey, "createClass").code.size() >= maxCodeLength) {
        result.refusal = Texts::bottomLevel;
        return result;
    }
    result.added = appendClass(parentKey, Texts::newClassName);
    Numbering::setNewClassCodes(result.added.id);
    tx.commit();
    return result;
}

DeleteCheck checkDeleteClass(int key)
{
    const ClassInfo info = classByKey(key);
    if (!info.found)
        return {DeleteCheck::Verdict::Refused, Texts::classGone};
    // Order matters: gone, then goods, then the protected classes, so a protected class that has
    // goods is Refused rather than Silent.
    if (goodsBelow(info.code))
        return {DeleteCheck::Verdict::Refused, Texts::classHasGoods};
    if (info.parentKey == 0 || info.cid == defaultClassCid || subtreeHoldsRootOrDefault(key))
        return {DeleteCheck::Verdict::Silent, {}};
    return {DeleteCheck::Verdict::Ask, Texts::confirmDelete};
}

DeleteCheck deleteClassCommand(int key)
{
    Db::Tx tx;
    const DeleteCheck check = checkDeleteClass(key);
    if (check.verdict != DeleteCheck::Verdict::Ask)
        return check;
    deleteClass(key);
    tx.commit();
    return check;
}

QString moveClass(int movedKey, int destinationKey, MovePosition position)
{
    {
        // Read and checked once outside the transaction, so a refusal opens none, then read and
        // checked again inside it before any write.
        const QString refusal = moveRefusal(requireClass(movedKey, "moveClass"),
                                            requireClass(destinationKey, "moveClass"), position);
        if (!refusal.isEmpty())
            return refusal;
    }
    Db::Tx tx;
    const ClassInfo moved = requireClass(movedKey, "moveClass");
    const ClassInfo destination = requireClass(destinationKey, "moveClass");
    const QString refusal = moveRefusal(moved, destination, position);
    if (!refusal.isEmpty())
        return refusal;

    const int s = moved.key;
    const int d = destination.key;
    // One old-to-new key map: the moved class takes `newKey`, the keys in
    // [low, high] move by `shift`, every other key stays.
    int newKey = s;
    int low = 0;
    int high = -1;
    int shift = 0;
    // With s=3, d=6: After maps 3→6 and 4..6→3..5; Before maps 3→5 and 4..5→3..4. With s=6, d=3:
    // After maps 6→4 and 4..5→5..6; Before maps 6→3 and 3..5→4..6. Below leaves the range empty
    // (low 0, high -1) and every key unchanged.
    if (position == MovePosition::After) {
        if (s < d) {
            newKey = d, low = s + 1, high = d, shift = -1;
        } else {
            newKey = d + 1, low = d + 1, high = s - 1, shift = 1;
        }
    } else if (position == MovePosition::Before) {
        if (s < d) {
            newKey = d - 1, low = s + 1, high = d - 1, shift = -1;
        } else {
            newKey = d, low = d, high = s - 1, shift = 1;
        }
    }
    const auto mapped = [&](int key) {
        if (key == s)
            return newKey;
        return key >= low && key <= high ? key + shift : key;
    };
    if (position != MovePosition::Below) {
        const QString map = u"case when %1=? then ? when %1 between ? and ? then %1+? else %1 end"_s;
        const Db::Params params = {s, newKey, low, high, shift};
        // One statement maps gc_key and gc_pid of every row from their old values at once, so no
        // key is mapped twice; the five values are bound once for each case expression.
        Db::execSql(u"update jxc_goodsclass set gc_key="_s + map.arg(u"gc_key"_s)
                        + u", gc_pid="_s + map.arg(u"gc_pid"_s),
                    params + params);
    }
    // Below hangs the class under the destination's key, which Below never renumbers; a sibling
    // move takes the destination's parent after the map. The update then overwrites the gc_pid the
    // map gave the moved row.
    const int newParent = position == MovePosition::Below ? d : mapped(destination.parentKey);
    const qint64 oldParentId = classByKey(moved.parentKey).id;
    Db::execSql(u"update jxc_goodsclass set gc_pid=? where id=?"_s, {newParent, moved.id});
    // The subtree and its goods are recoded only when the parent row changes; a sibling move under
    // the same parent keeps every code.
    if (classByKey(newParent).id != oldParentId)
        recode(moved.code, Numbering::getNewClassSN(QString::number(newKey)));
    tx.commit();
    return {};
}

} // namespace GoodsClass
