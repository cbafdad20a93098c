#include "upgrade.h"

#include "db/dberror.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "schema.h"
#include "services/passwords.h"
#include "services/pinyin.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace Upgrade {

namespace {

Action sql(const QString &statement)
{
    return {Action::Kind::Sql, {}, {}, statement, nullptr};
}

Action recreate(const QString &table)
{
    return {Action::Kind::Recreate, table, {}, {}, nullptr};
}

// Adding a column is always "when missing": an account set may have been
// repaired in part by hand or by an older program, and a column that is
// already there must neither stop the upgrade nor lose its values to the
// statement that fills a new column.
Action add(const QString &table, const QStringList &columns, const QString &fill = {})
{
    return {Action::Kind::AddColumns, table, columns, fill, nullptr};
}

Action call(void (*routine)(Db::Connection &))
{
    return {Action::Kind::Routine, {}, {}, {}, routine};
}

QStringList numbered(const QString &prefix, int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << prefix + QString::number(i).rightJustified(3, u'0');
    return names;
}

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

// Adds the columns the table lacks, with the type the schema declares for
// them, and then the schema's indexes over columns that are all present now
// (the barcode indexes of the line tables come with their columns). True
// when a column was added.
bool addColumns(Db::Connection &connection, const QString &table, const QStringList &columns)
{
    Db::requireIdentifier(table, "addColumns");
    const Schema::Table &definition = Schema::table(table);
    QStringList present;
    const Db::Rows info = Db::openQuerySelect(
        connection, u"select lower(name) as name from pragma_table_info(?)"_s, {table});
    for (const Db::Row &row : info)
        present << row.text(u"name"_s);

    bool added = false;
    for (const QString &column : columns) {
        Db::requireIdentifier(column, "addColumns");
        if (present.contains(column.toLower()))
            continue;
        QString type;
        for (const Schema::Column &c : definition.columns) {
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                type = c.type;
        }
        if (type.isEmpty())
            throw DbError(DbError::Kind::Usage, u"addColumns"_s,
                          u"the schema of "_s + table + u" has no column "_s + column);
        Db::execSql(connection, u"ALTER TABLE "_s + quoted(table) + u" ADD COLUMN "_s + quoted(column)
                                    + u' ' + Schema::sqliteType(type));
        present << column.toLower();
        added = true;
    }
    if (!added)
        return false;
    for (const Schema::Index &index : definition.indexes) {
        QStringList indexColumns;
        bool complete = true;
        for (const QString &c : index.columns) {
            complete = complete && present.contains(c.toLower());
            indexColumns << quoted(c);
        }
        if (complete)
            Db::execSql(connection, u"CREATE INDEX IF NOT EXISTS "_s
                                        + quoted(Schema::indexName(definition, index)) + u" ON "_s
                                        + quoted(table) + u" ("_s + indexColumns.join(u',') + u')');
    }
    return true;
}

void run(Db::Connection &connection, const Action &action)
{
    switch (action.kind) {
    case Action::Kind::Sql:
        Db::execSql(connection, action.sql);
        break;
    case Action::Kind::Recreate:
        Schema::createTable(connection, action.table);
        break;
    case Action::Kind::AddColumns:
        if (addColumns(connection, action.table, action.columns) && !action.sql.isEmpty())
            Db::execSql(connection, action.sql);
        break;
    case Action::Kind::Routine:
        action.routine(connection);
        break;
    }
}

// The schema's history. Each step carries the date of the release that
// introduced it; the probe of a repair is a column that release added.
QList<Step> buildSteps()
{
    const QStringList bits7to14 = numbered(u"cs_cs"_s, 7, 14);
    const QStringList bits15to20 = numbered(u"cs_cs"_s, 15, 20);
    return {
        // Gift lines: the gift mark on sales, the ledger and the scratch
        // lines; period settlements start over.
        {u"2013-10-30"_s,
         {recreate(u"jxc_nj"_s)},
         {{{u"jxc_lsxssp"_s, u"t_zp"_s},
           {add(u"jxc_lsxssp"_s, {u"t_zp"_s}, u"update jxc_lsxssp set t_zp=''"_s),
            add(u"jxc_goodslist"_s, {u"t_zp"_s}, u"update jxc_goodslist set t_zp=''"_s),
            add(u"jxc_tempspxf"_s, {u"t_zp"_s}, u"update jxc_tempspxf set t_zp=''"_s),
            sql(u"update jxc_goods set g_iszp=0"_s)}}}},

        // Skins per operator; price hints on, activation hints off; classes
        // without a code get empty code and initials.
        {u"2013-12-08"_s,
         {},
         {{{u"jxc_skin"_s, u"a_name"_s},
           {add(u"jxc_skin"_s, {u"a_name"_s}, u"update jxc_skin set a_name='admin'"_s),
            sql(u"update jxc_xtcs set cs_xsjgts=1,cs_activatets=0"_s),
            sql(u"update jxc_goodsclass set gc_sn='',gc_jm='' where gc_sn is null"_s)}}}},

        // Customer types and five sale prices per goods, each starting at
        // the sale price; every customer becomes a retail customer.
        {u"2013-12-15"_s,
         {},
         {{{u"jxc_goods"_s, u"g_sj1"_s},
           {recreate(u"jxc_import"_s),
            recreate(u"jxc_khtype"_s),
            add(u"jxc_khxx"_s, {u"kt_sn"_s}, u"update jxc_khxx set kt_sn='1000',kt_name='零售客户'"_s),
            add(u"jxc_goods"_s, {u"g_sj1"_s, u"g_sj2"_s, u"g_sj3"_s, u"g_sj4"_s, u"g_sj5"_s},
                u"update jxc_goods set g_sj1=g_sj,g_sj2=g_sj,g_sj3=g_sj,g_sj4=g_sj,g_sj5=g_sj"_s)}}}},

        // Reviewed purchase receipts and sales paid in full with a discount
        // get the discount back into the amount due.
        {u"2013-12-18"_s,
         {sql(u"update jxc_jhd set j_yfje=round(j_yfje+j_yhje,6) where j_status=1 "
              "and round(j_yfje,6)=round(j_sfje,6) and j_yhje<>0"_s),
          sql(u"update jxc_lsxsd set ls_yfje=round(ls_yfje+ls_yhje,6) where ls_status=1 "
              "and round(ls_yfje,6)=round(ls_sfje,6) and ls_yhje<>0"_s)},
         {}},

        // Barcode labels and money documents; region initials. (That
        // release also widened goods names, makers and notes; SQLite text
        // has no width, so nothing is left to do for them.)
        {u"2014-01-01"_s,
         {},
         {{{u"jxc_zone"_s, u"z_jm"_s},
           {recreate(u"jxc_txm"_s),
            recreate(u"jxc_tm"_s),
            recreate(u"jxc_import"_s),
            recreate(u"jxc_ysyfk_dj"_s),
            call(copyMoneyDocuments),
            add(u"jxc_zone"_s, {u"z_jm"_s}),
            call(fillRegionInitials)}}}},

        // The parameter table of that release, with its many new settings.
        {u"2014-01-02"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_cgje"_s},
           {call(recreateParameterTable), recreate(u"jxc_import"_s)}}}},

        // Keeping backups for a number of days.
        {u"2014-02-08"_s,
         {},
         {{{u"jxc_backup"_s, u"back_days"_s},
           {add(u"jxc_backup"_s, {u"back_days"_s}, u"update jxc_backup set back_days=0"_s)}}}},

        // New import captions.
        {u"2014-02-09"_s, {recreate(u"jxc_import"_s)}, {}},

        // Requisition returns: a return line points at the requisition line;
        // requisitions and returns told apart by ly_flag from their numbers.
        {u"2014-12-10"_s,
         {},
         {{{u"jxc_bmlysp"_s, u"id2"_s},
           {recreate(u"jxc_tempspxf"_s),
            add(u"jxc_bmlysp"_s, {u"gl_djh2"_s, u"id2"_s, u"ly_hhsl"_s, u"ly_qxsl"_s},
                u"update jxc_bmlysp set gl_djh2='',id2=id,ly_hhsl=0,ly_qxsl=0"_s),
            add(u"jxc_bmlyd"_s, {u"ly_flag"_s}),
            sql(u"update jxc_bmlyd set ly_flag=1 where gl_djh like 'LY%'"_s),
            sql(u"update jxc_bmlyd set ly_flag=-1 where gl_djh like 'LT%'"_s)}}}},

        // Dates of documents may be changed.
        {u"2015-02-21"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_djrq"_s},
           {add(u"jxc_xtcs"_s, {u"cs_djrq"_s}, u"update jxc_xtcs set cs_djrq=0"_s)}}}},

        // Auxiliary units and barcodes on document lines.
        {u"2015-02-22"_s, {}, {{{u"jxc_jhsp"_s, u"jh_zsl"_s}, {call(repairUnitConversion)}}}},

        // Two more purchase and sales rights for every role but the
        // built-in one, which already holds every right.
        {u"2015-02-24"_s,
         {sql(u"update jxc_role set cggl=cggl||'1',xsgl=xsgl||'1' where r_sn<>'100001'"_s)},
         {}},

        {u"2015-02-27"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_hcj"_s},
           {add(u"jxc_xtcs"_s, {u"cs_hcj"_s}, u"update jxc_xtcs set cs_hcj=0"_s)}}}},

        {u"2015-03-10"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_zjews"_s},
           {add(u"jxc_xtcs"_s, {u"cs_zjews"_s}, u"update jxc_xtcs set cs_zjews=0"_s)}}}},

        // Scan-code payment of sales. The sales part has a probe of its own:
        // a parameter table re-created by 2014-01-02 already has the
        // settings, and the payment records and sales columns must come all
        // the same.
        {u"2015-03-16"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_wxzf"_s},
           {add(u"jxc_xtcs"_s, {u"cs_wxzf"_s, u"cs_mchid"_s, u"cs_key"_s},
                u"update jxc_xtcs set cs_wxzf=0,cs_mchid='',cs_key=''"_s)}},
          {{u"jxc_lsxsd"_s, u"ls_zftype"_s},
           {recreate(u"jxc_wxfk"_s),
            add(u"jxc_lsxsd"_s, {u"ls_zftype"_s, u"ls_transactionid"_s})}}}},

        {u"2015-03-22"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_jews"_s},
           {add(u"jxc_xtcs"_s, {u"cs_jews"_s}, u"update jxc_xtcs set cs_jews=0"_s)}}}},

        {u"2015-04-22"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_bcqdy"_s},
           {add(u"jxc_xtcs"_s, {u"cs_bcqdy"_s, u"cs_cs001"_s, u"cs_cs002"_s, u"cs_cs003"_s},
                u"update jxc_xtcs set cs_bcqdy=0,cs_cs001=0,cs_cs002=0,cs_cs003=0"_s)}}}},

        {u"2015-04-26"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_dysx"_s},
           {add(u"jxc_xtcs"_s, {u"cs_dysx"_s, u"cs_cs004"_s, u"cs_cs005"_s, u"cs_cs006"_s},
                u"update jxc_xtcs set cs_dysx=0,cs_cs004=0,cs_cs005=0,cs_cs006=0"_s)}}}},

        // Remarks on stock ledger rows.
        {u"2016-06-06"_s,
         {},
         {{{u"jxc_goodslist"_s, u"gl_bz"_s},
           {add(u"jxc_goodslist"_s, {u"gl_bz"_s})}}}},

        // New layout of the movement summary's work table.
        {u"2016-08-08"_s, {recreate(u"jxc_jxchz"_s)}, {}},

        // The cost a sale line was entered with, beside its posted cost.
        {u"2016-08-28"_s,
         {},
         {{{u"jxc_lsxssp"_s, u"ls_cbj2"_s},
           {add(u"jxc_lsxssp"_s, {u"ls_cbj2"_s}, u"update jxc_lsxssp set ls_cbj2=ls_cbj"_s),
            recreate(u"jxc_tempspxf"_s)}}}},

        // Period settlements start over.
        {u"2016-09-02"_s, {recreate(u"jxc_nj"_s)}, {}},

        // Goods classes ordered by a node key; eight new settings.
        {u"2018-12-28"_s,
         {},
         {{{u"jxc_goodsclass"_s, u"gc_key"_s},
           {add(u"jxc_goodsclass"_s, {u"gc_key"_s}, u"update jxc_goodsclass set gc_key=gc_cid"_s),
            add(u"jxc_xtcs"_s, bits7to14,
                u"update jxc_xtcs set cs_cs007=0,cs_cs008=0,cs_cs009=0,cs_cs010=0,cs_cs011=0,"
                "cs_cs012=0,cs_cs013=1,cs_cs014=0"_s),
            recreate(u"jxc_import"_s)}}}},

        // Purchase discounts.
        {u"2019-03-16"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_jhzk"_s},
           {add(u"jxc_xtcs"_s, {u"cs_jhzk"_s, u"cs_zdzk"_s}, u"update jxc_xtcs set cs_jhzk=0,cs_zdzk=0"_s)}}}},

        {u"2019-04-01"_s,
         {},
         {{{u"jxc_xtcs"_s, u"cs_cs015"_s},
           {add(u"jxc_xtcs"_s, bits15to20,
                u"update jxc_xtcs set cs_cs015=0,cs_cs016=0,cs_cs017=0,cs_cs018=0,cs_cs019=0,"
                "cs_cs020=0"_s)}}}},

        // Summary rows grouped under a parent row.
        {u"2019-04-04"_s,
         {},
         {{{u"jxc_jxchz"_s, u"id2"_s},
           {add(u"jxc_jxchz"_s, {u"id2"_s})}}}},

        // Indexes for the reports: the stock ledger by kind or party over a
        // date range, the account ledgers by side and the money documents by
        // kind over a date range, goods classes by code. Sets that have them
        // are left as they are.
        {u"2026-12-12"_s,
         {sql(u"CREATE INDEX IF NOT EXISTS \"ix_jxc_goodslist_gl_flag_gl_kdrq\" "
              "ON \"jxc_goodslist\" (\"gl_flag\",\"gl_kdrq\")"_s),
          sql(u"CREATE INDEX IF NOT EXISTS \"ix_jxc_goodslist_ghs_sn_gl_kdrq\" "
              "ON \"jxc_goodslist\" (\"ghs_sn\",\"gl_kdrq\")"_s),
          sql(u"CREATE INDEX IF NOT EXISTS \"ix_jxc_ysyfk_k_type_k_rq\" "
              "ON \"jxc_ysyfk\" (\"k_type\",\"k_rq\")"_s),
          sql(u"CREATE INDEX IF NOT EXISTS \"ix_jxc_ysyfk_dj_k_djlx_k_rq\" "
              "ON \"jxc_ysyfk_dj\" (\"k_djlx\",\"k_rq\")"_s),
          sql(u"CREATE INDEX IF NOT EXISTS \"ix_jxc_goodsclass_gc_sn\" "
              "ON \"jxc_goodsclass\" (\"gc_sn\")"_s)},
         {}},

        // Operators' passwords kept as salted hashes instead of the text
        // typed: every password still kept as text is hashed.
        {Passwords::hashedSince, {call(hashTextPasswords)}, {}},
    };
}

// The line tables that carry units, the columns they gained with units, and
// how their existing lines are filled: factor 1, base quantity = quantity,
// the line linked to itself.
struct UnitLines
{
    QString table;
    QStringList columns;
    QString fill;
};

const QList<UnitLines> &unitLines()
{
    static const QList<UnitLines> lines = {
        {u"jxc_jhsp"_s,
         {u"jh_zsl"_s, u"id2"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s},
         u"update jxc_jhsp set g_zhxs=1,jh_zsl=jh_sl,id2=id"_s},
        {u"jxc_thsp"_s,
         {u"th_zsl"_s, u"id2"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s},
         u"update jxc_thsp set g_zhxs=1,th_zsl=th_sl,id2=id"_s},
        {u"jxc_lsxssp"_s,
         {u"ls_zsl"_s, u"id2"_s, u"ls_cbj"_s, u"ls_zcb"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s},
         u"update jxc_lsxssp set g_zhxs=1,ls_zsl=ls_sl,id2=id,ls_cbj=0,ls_zcb=0"_s},
        {u"jxc_xsthsp"_s,
         {u"th_cbj"_s, u"th_zcb"_s, u"th_zsl"_s, u"id2"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s},
         u"update jxc_xsthsp set g_zhxs=1,th_zsl=th_sl,id2=id,th_cbj=0,th_zcb=0"_s},
        {u"jxc_scrksp"_s,
         {u"sc_zsl"_s, u"id2"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s},
         u"update jxc_scrksp set g_zhxs=1,sc_zsl=sc_sl,id2=id"_s},
        // Requisition lines already point at their source line (id2).
        {u"jxc_bmlysp"_s,
         {u"id2"_s, u"ly_zsl"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s},
         u"update jxc_bmlysp set g_zhxs=1,ly_zsl=ly_sl"_s},
    };
    return lines;
}

// Tables whose rows are costed at the goods' average cost: quantity, unit
// cost, total cost.
struct CostedRows
{
    QString table;
    QString quantity;
    QString cost;
    QString total;
};

} // namespace

const QList<Step> &steps()
{
    static const QList<Step> all = buildSteps();
    return all;
}

bool hasColumn(Db::Connection &connection, const QString &table, const QString &column)
{
    return Db::exists(connection,
                      u"select 1 from pragma_table_info(?) where lower(name)=lower(?)"_s,
                      {table, column});
}

QMap<QString, QStringList> baselineTables()
{
    QSet<QString> madeLater;          // tables a step creates
    QSet<QString> addedLater;         // "table.column" a step adds
    const auto added = [&](const QString &table, const QStringList &columns) {
        for (const QString &c : columns)
            addedLater.insert(table + u'.' + c.toLower());
    };
    const auto note = [&](const Action &action) {
        if (action.kind == Action::Kind::Recreate)
            madeLater.insert(action.table);
        else if (action.kind == Action::Kind::AddColumns)
            added(action.table, action.columns);
    };
    for (const Step &step : steps()) {
        for (const Action &action : step.always)
            note(action);
        for (const Repair &repair : step.repairs)
            for (const Action &action : repair.actions)
                note(action);
    }
    // What the routines of the steps create and add.
    for (const QString &table : {u"jxc_tempspxf"_s, u"jxc_goodstm"_s, u"jxc_goodsdw"_s,
                                 u"jxc_goodsdwtmp"_s, u"jxc_goodstmp"_s})
        madeLater.insert(table);
    added(u"jxc_goodslist"_s, {u"id2"_s, u"gl_cbj"_s, u"gl_zcb"_s});
    for (const UnitLines &lines : unitLines())
        added(lines.table, lines.columns);

    QMap<QString, QStringList> baseline;
    for (const Schema::Table &table : Schema::allTables()) {
        if (madeLater.contains(table.name))
            continue;
        QStringList columns;
        if (table.name == u"jxc_xtcs"_s) {
            columns << u"cs_employdate"_s;
        } else {
            for (const Schema::Column &c : table.columns)
                if (!addedLater.contains(table.name + u'.' + c.name.toLower()))
                    columns << c.name.toLower();
        }
        baseline.insert(table.name, columns);
    }
    return baseline;
}

bool upgradeNeeded(Db::Connection &connection)
{
    const QString version = Db::getSqlValue(connection, u"select cs_employdate from jxc_xtcs"_s);
    return !steps().isEmpty() && version < steps().constLast().date;
}

void upgradeDatabase(Db::Connection &connection)
{
    // Read once: a step that re-creates the parameter table empties the
    // version, and the steps after it still run.
    const QString version = Db::getSqlValue(connection, u"select cs_employdate from jxc_xtcs"_s);
    for (const Step &step : steps()) {
        if (!(version < step.date))
            continue;
        try {
            Db::Tx tx(connection);
            for (const Action &action : step.always)
                run(connection, action);
            for (const Repair &repair : step.repairs) {
                if (hasColumn(connection, repair.probe.table, repair.probe.column))
                    continue;
                for (const Action &action : repair.actions)
                    run(connection, action);
            }
            Db::execSql(connection, u"update jxc_xtcs set cs_employdate=?"_s, {step.date});
            tx.commit();
        } catch (const DbError &e) {
            throw DbError(e.kind(), u"upgradeDatabase "_s + step.date + u": "_s + e.routine(),
                          e.message(), e.sql(), e.code(), e.file(), e.source());
        }
    }
}

void copyGoodsUnitToLines(const QString &table, Db::Connection &connection)
{
    Db::requireTx(connection, "copyGoodsUnitToLines");
    Db::requireIdentifier(table, "copyGoodsUnitToLines");
    Db::execSql(connection, u"update "_s + table
                                + u" set dw_name=jxc_goods.dw_name,g_sptm=jxc_goods.g_sptm "
                                  "from jxc_goods where "_s
                                + table + u".g_sn=jxc_goods.g_sn"_s);
}

void copyMoneyDocuments(Db::Connection &connection)
{
    Db::requireTx(connection, "copyMoneyDocuments");
    Db::execSql(connection,
                u"insert into jxc_ysyfk_dj (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                "k_flag,k_type,k_djlx,k_djtxt,k_note,k_check,k_checker,k_chkrq,u_sn,a_name,k_ghskh) "
                "select gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,"
                "k_djtxt,k_note,1,a_name,k_rq,u_sn,a_name,k_ghskh from jxc_ysyfk "
                "where k_djlx in ('YF','FK','YS','SK') order by id"_s);
}

void fillRegionInitials(Db::Connection &connection)
{
    Db::requireTx(connection, "fillRegionInitials");
    const Db::Rows regions =
        Db::openQuerySelect(connection, u"select id,z_name from jxc_zone order by id"_s);
    Db::Statement update(connection, u"update jxc_zone set z_jm=? where id=?"_s);
    for (const Db::Row &region : regions)
        update.exec({Pinyin::getPinyinInitials(region.text(u"z_name"_s).trimmed()),
                     region.value(u"id"_s)});
}

void repairUnitConversion(Db::Connection &connection)
{
    Db::requireTx(connection, "repairUnitConversion");
    for (const QString &table : {u"jxc_tempspxf"_s, u"jxc_goodstm"_s, u"jxc_goodsdw"_s,
                                 u"jxc_goodsdwtmp"_s, u"jxc_goodstmp"_s})
        Schema::createTable(connection, table);

    addColumns(connection, u"jxc_goodslist"_s, {u"id2"_s, u"gl_cbj"_s, u"gl_zcb"_s});
    Db::execSql(connection, u"update jxc_goodslist set gl_cbj=0,gl_zcb=0"_s);
    if (addColumns(connection, u"jxc_xtcs"_s, {u"cs_fzdw"_s}))
        Db::execSql(connection, u"update jxc_xtcs set cs_fzdw=0"_s);

    for (const UnitLines &lines : unitLines()) {
        addColumns(connection, lines.table, lines.columns);
        Db::execSql(connection, lines.fill);
    }

    // Sales, sales returns and the stock ledger are costed at the goods'
    // current average cost; rows of goods that no longer exist keep 0.
    static const CostedRows costed[] = {
        {u"jxc_lsxssp"_s, u"ls_sl"_s, u"ls_cbj"_s, u"ls_zcb"_s},
        {u"jxc_xsthsp"_s, u"th_sl"_s, u"th_cbj"_s, u"th_zcb"_s},
        {u"jxc_goodslist"_s, u"gl_sl"_s, u"gl_cbj"_s, u"gl_zcb"_s},
    };
    for (const CostedRows &c : costed) {
        Db::execSql(connection, u"update "_s + c.table + u" set "_s + c.cost + u"=jxc_goods.g_pjjj,"_s
                                    + c.total + u"=round("_s + c.table + u'.' + c.quantity
                                    + u"*jxc_goods.g_pjjj,6) from jxc_goods where "_s + c.table
                                    + u".g_sn=jxc_goods.g_sn"_s);
    }

    // Each ledger row points at the document line it was posted from.
    for (const UnitLines &lines : unitLines()) {
        const QString &t = lines.table;
        Db::execSql(connection, u"update jxc_goodslist set id2="_s + t + u".id2 from "_s + t
                                    + u" where jxc_goodslist.gl_djh="_s + t
                                    + u".gl_djh and jxc_goodslist.g_sn="_s + t + u".g_sn"_s);
    }

    for (const UnitLines &lines : unitLines())
        copyGoodsUnitToLines(lines.table, connection);
}

void hashTextPasswords(Db::Connection &connection)
{
    Db::requireTx(connection, "hashTextPasswords");
    const Db::Rows operators = Db::openQuerySelect(
        connection, u"select id,a_pwd from jxc_admin where coalesce(a_pwd,'')<>'' order by id"_s);
    Db::Statement update(connection, u"update jxc_admin set a_pwd=? where id=?"_s);
    for (const Db::Row &row : operators) {
        const QString stored = row.text(u"a_pwd"_s);
        // The text is the password as it was stored (trimmed and escaped),
        // which is what a login hashes and compares from now on.
        if (!Passwords::isHashed(stored))
            update.exec({Passwords::hash(stored), row.value(u"id"_s)});
    }
}

void recreateParameterTable(Db::Connection &connection)
{
    Db::requireTx(connection, "recreateParameterTable");
    const QString table = u"jxc_xtcs"_s;
    const Db::Rows old = Db::tableExists(connection, table)
                             ? Db::openQuerySelect(connection,
                                                   u"select * from jxc_xtcs order by id limit 1"_s)
                             : Db::Rows();
    Schema::createTable(connection, table);
    if (old.isEmpty())
        return;

    // Settings the user made stay; the version is the caller's to stamp, and
    // a NULL keeps the new column's default.
    QStringList assignments;
    Db::Params values;
    for (const Schema::Column &column : Schema::table(table).columns) {
        const int i = old.columnIndex(column.name);
        if (i < 0 || column.name == u"cs_employdate"_s || old.cell(0, i).isNull())
            continue;
        assignments << quoted(column.name) + u"=?"_s;
        values << old.cell(0, i);
    }
    if (!assignments.isEmpty())
        Db::execSql(connection, u"update jxc_xtcs set "_s + assignments.join(u','), values);
}

} // namespace Upgrade
