/*
 * Connects a ClassTree to the goods class rows: fields() maps the tree onto the gc_ columns,
 * load() fills it from GoodsClass::classRows, and handleRenames routes each rename the tree asks
 * for into rename(), which stores the name before the tree shows it.
 */
#include "goodsclasstree.h"

#include "dialogs.h"
#include "errors.h"
#include "ledger/commands.h"
#include "services/goodsclass.h"

using namespace Qt::Literals::StringLiterals;

namespace GoodsClassTree {

ClassTreeFields fields()
{
    return {.key = u"gc_key"_s,
            .parentKey = u"gc_pid"_s,
            .name = u"gc_name"_s,
            .code = u"gc_sn"_s,
            .shortCode = u"gc_jm"_s,
            .cid = u"gc_cid"_s,
            .id = u"id"_s};
}

void load(ClassTree &tree)
{
    tree.setRows(GoodsClass::classRows());
}

bool rename(ClassTree &tree, int key, qint64 id, const QString &name)
{
    try {
        GoodsClass::renameClass(id, name);
    } catch (const Ledger::Refusal &refusal) {
        Dialogs::messages().information(refusal.text());
        return false;
    } catch (...) {
        Errors::handle(std::current_exception());
        return false;
    }
    // Reached only once renameClass returned, so a refusal or a failed write leaves the tree
    // showing the old name.
    tree.applyRename(key, name);
    return true;
}

void handleRenames(ClassTree &tree)
{
    QObject::connect(&tree, &ClassTree::renameRequested, &tree,
                     [&tree](int key, qint64 id, const QString &name) {
                         rename(tree, key, id, name);
                     });
}

} // namespace GoodsClassTree
