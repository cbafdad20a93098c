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

} // namespace

Db::Rows classRows()
{
    return Db::openQuerySelect(u"select * from jxc_goodsclass order by gc_key, id"_s);
}

int getNewClassKey()
{
    const QString largest = Db::getSqlValue(u"select max(gc_key) from jxc_goodsclass"_s);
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

} // namespace GoodsClass
