/*
 * Builds the account-set schema from table definitions. A registry gathers the system, master and
 * document tables by name and orders them by creationOrder. createTable turns one definition into
 * SQLite statements: it drops the table, creates it and its indexes, then inserts the default
 * rows. It calls Db::requireTx first, so callers run it inside a Db::Tx. createAllTables,
 * clearBusinessData and clearBusinessAndPartners wrap these re-creations in their own
 * transactions.
 */
#include "schema.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace Schema {

namespace {

// Creation order of a complete account set.
const QStringList creationOrder = {
        u"jxc_skin"_s,
        u"jxc_goodsclass"_s,
        u"jxc_goods"_s,
        u"jxc_color"_s,
        u"jxc_dw"_s,
        u"jxc_ggxh"_s,
        u"jxc_ghsxx"_s,
        u"jxc_import"_s,
        u"jxc_importchk"_s,
        u"jxc_importdata"_s,
        u"jxc_ghstype"_s,
        u"jxc_zone"_s,
        u"jxc_khxx"_s,
        u"jxc_khtype"_s,
        u"jxc_admin"_s,
        u"jxc_company"_s,
        u"jxc_goodslist"_s,
        u"jxc_jhsp"_s,
        u"jxc_jhd"_s,
        u"jxc_tempspxf"_s,
        u"jxc_wxfk"_s,
        u"jxc_thd"_s,
        u"jxc_thsp"_s,
        u"jxc_log"_s,
        u"jxc_lsxssp"_s,
        u"jxc_lsxsd"_s,
        u"jxc_xsthsp"_s,
        u"jxc_xsthd"_s,
        u"jxc_backup"_s,
        u"jxc_nj"_s,
        u"jxc_role"_s,
        u"jxc_mryt"_s,
        u"jxc_xtcs"_s,
        u"jxc_dept"_s,
        u"jxc_ysyfk"_s,
        u"jxc_plxx"_s,
        u"jxc_hjxx"_s,
        u"jxc_scrkd"_s,
        u"jxc_scrksp"_s,
        u"jxc_bmlyd"_s,
        u"jxc_bmlysp"_s,
        u"jxc_kcpd"_s,
        u"jxc_kcpdsp"_s,
        u"jxc_jxchz"_s,
        u"jxc_khbj"_s,
        u"jxc_txm"_s,
        u"jxc_tm"_s,
        u"jxc_ysyfk_dj"_s,
        u"jxc_goodstm"_s,
        u"jxc_goodsdw"_s,
        u"jxc_goodsdwtmp"_s,
        u"jxc_goodstmp"_s
};

// Re-created by clearBusinessData, in this order.
const QStringList businessTables = {
    u"jxc_importchk"_s, u"jxc_importdata"_s, u"jxc_goodslist"_s, u"jxc_jhsp"_s, u"jxc_jhd"_s,
    u"jxc_tempspxf"_s, u"jxc_wxfk"_s, u"jxc_thd"_s, u"jxc_thsp"_s, u"jxc_log"_s,
    u"jxc_lsxssp"_s, u"jxc_lsxsd"_s, u"jxc_xsthsp"_s, u"jxc_xsthd"_s, u"jxc_dept"_s,
    u"jxc_ysyfk"_s, u"jxc_plxx"_s, u"jxc_hjxx"_s, u"jxc_scrkd"_s, u"jxc_scrksp"_s,
    u"jxc_bmlyd"_s, u"jxc_bmlysp"_s, u"jxc_kcpd"_s, u"jxc_kcpdsp"_s, u"jxc_jxchz"_s,
    u"jxc_khbj"_s, u"jxc_txm"_s, u"jxc_tm"_s, u"jxc_ysyfk_dj"_s, u"jxc_goodstm"_s,
    u"jxc_goodsdw"_s, u"jxc_goodsdwtmp"_s, u"jxc_goodstmp"_s,
};

// Re-created by clearBusinessAndPartners after clearBusinessData.
const QStringList partnerTables = {
    u"jxc_ghsxx"_s, u"jxc_ghstype"_s, u"jxc_zone"_s, u"jxc_khxx"_s, u"jxc_khtype"_s,
};

// tables holds the definitions in creation order; byName maps each name to its position in tables.
struct Registry
{
    QList<Table> tables;
    QHash<QString, int> byName;
};

const Registry &registry()
{
    // Built once, on the first call. If a creationOrder name has no definition, the throw leaves
    // the static unset, so the next call tries again.
    static const Registry r = [] {
        QHash<QString, Table> all;
        // QHash::insert replaces, so a later group's table of the same name wins. Definitions
        // whose names are not in creationOrder are left out.
        for (const QList<Table> &group : {systemTables(), masterTables(), documentTables()})
            for (const Table &t : group)
                all.insert(t.name, t);
        Registry built;
        for (const QString &name : creationOrder) {
            if (!all.contains(name))
                throw DbError(DbError::Kind::Usage, u"allTables"_s, u"no definition of "_s + name);
            // The size is read before the append, so it is exactly the index the definition lands
            // at.
            built.byName.insert(name, int(built.tables.size()));
            built.tables << all.value(name);
        }
        return built;
    }();
    return r;
}

// Double quotes make SQLite read the name as an identifier rather than a keyword or string.
QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

void recreate(Db::Connection &connection, const QStringList &names)
{
    for (const QString &name : names)
        createTable(connection, name);
}

// jxc_goods, jxc_ghsxx and jxc_khxx are not in businessTables, so their rows survive and only
// these columns are zeroed.
void resetStockAndBalances(Db::Connection &connection)
{
    // The ledgers that back stock, stock value and running balances are
    // emptied, so those figures go to 0 with them.
    Db::execSql(connection, u"update jxc_goods set g_kc=0,g_hyj=0,ghs_sn='100001'"_s);
    Db::execSql(connection, u"update jxc_ghsxx set ghs_lwje=0"_s);
    Db::execSql(connection, u"update jxc_khxx set kh_lwje=0"_s);
}

} // namespace

const QList<Table> &allTables()
{
    return registry().tables;
}

const Table &table(const QString &name)
{
    const auto &r = registry();
    // The name is lowercased before the lookup, so "JXC_Goods" finds jxc_goods; this relies on
    // creationOrder holding lowercase names.
    const auto it = r.byName.constFind(name.toLower());
    if (it == r.byName.constEnd())
        throw DbError(DbError::Kind::Usage, u"table"_s, u"no account-set table named "_s + name);
    return r.tables[*it];
}

QStringList tableNames()
{
    return creationOrder;
}

QString sqliteType(const QString &declaredType)
{
    static const QRegularExpression textType(u"^n?varchar\\(\\d+\\)$"_s);
    static const QRegularExpression numericType(u"^numeric\\(\\d+,\\d+\\)$"_s);
    // The type is trimmed and lowercased first, so " NVarChar(50)" matches the text pattern.
    // "numeric(12, 2)" has a space after the comma, matches nothing and throws.
    const QString t = declaredType.trimmed().toLower();
    if (textType.match(t).hasMatch() || t == u"text"_s)
        return u"TEXT COLLATE NOCASE"_s;
    if (numericType.match(t).hasMatch())
        return u"REAL"_s;
    if (t == u"int"_s)
        return u"INTEGER"_s;
    if (t == u"bit"_s)
        return u"INTEGER NOT NULL DEFAULT 0"_s;
    throw DbError(DbError::Kind::Usage, u"sqliteType"_s, u"unknown column type "_s + declaredType);
}

QString createStatement(const Table &table)
{
    // Every table gets this id column ahead of its declared columns.
    QStringList parts{u"\"id\" INTEGER PRIMARY KEY AUTOINCREMENT"_s};
    for (const Column &c : table.columns)
        parts << quoted(c.name) + u' ' + sqliteType(c.type);
    return u"CREATE TABLE "_s + quoted(table.name) + u" ("_s + parts.join(u", "_s) + u')';
}

QString indexName(const Table &table, const Index &index)
{
    if (!index.name.isEmpty())
        return index.name;
    // An unnamed index on columns a and b of jxc_goods is called "ix_jxc_goods_a_b".
    return u"ix_"_s + table.name + u'_' + index.columns.join(u'_');
}

void createTable(Db::Connection &connection, const Table &table)
{
    Db::requireTx(connection, "createTable");
    // Dropping first turns creation into re-creation: existing rows are discarded. This is how the
    // clear functions empty their tables.
    Db::dropTableIfExists(connection, table.name);
    Db::execSql(connection, createStatement(table));
    for (const Index &index : table.indexes) {
        QStringList columns;
        for (const QString &c : index.columns)
            columns << quoted(c);
        Db::execSql(connection, u"CREATE INDEX "_s + quoted(indexName(table, index)) + u" ON "_s
                                    + quoted(table.name) + u" ("_s + columns.join(u',') + u')');
    }
    if (table.defaults.rows.isEmpty())
        return;
    QStringList columns, marks;
    for (const QString &c : table.defaults.columns) {
        columns << quoted(c);
        marks << u"?"_s;
    }
    // One prepared statement is reused for every default row; each row's values bind in
    // defaults.columns order.
    Db::Statement insert(connection, u"INSERT INTO "_s + quoted(table.name) + u" ("_s
                                         + columns.join(u',') + u") VALUES ("_s
                                         + marks.join(u',') + u')');
    for (const QVariantList &row : table.defaults.rows)
        insert.exec(row);
}

void createTable(Db::Connection &connection, const QString &name)
{
    createTable(connection, table(name));
}

void createAllTables(Db::Connection &connection)
{
    Db::Tx tx(connection);
    recreate(connection, creationOrder);
    // This runs after jxc_xtcs has been created with its default rows, and it sets cs_employdate
    // on every row.
    Db::execSql(connection, u"update jxc_xtcs set cs_employdate=?"_s, {latestVersion});
    tx.commit();
}

void clearBusinessData(Db::Connection &connection)
{
    Db::Tx tx(connection);
    // Balances are zeroed before the ledgers are re-created, and both steps sit in one
    // transaction, so both land or neither does.
    resetStockAndBalances(connection);
    recreate(connection, businessTables);
    tx.commit();
}

void clearBusinessAndPartners(Db::Connection &connection)
{
    Db::Tx tx(connection);
    // clearBusinessData opens its own Db::Tx while this one is open. The partner tables are then
    // re-created, discarding the ghs_lwje and kh_lwje updates just made.
    clearBusinessData(connection);
    recreate(connection, partnerTables);
    tx.commit();
}

} // namespace Schema
