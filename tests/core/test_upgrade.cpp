/*
 * Checks the account-set upgrade against sets taken back to older versions. makeOlderSet starts
 * from the latest schema, removes what the release tables say later releases added, and stamps the
 * old version. seedBooks then fills the set, and Upgrade::upgradeDatabase runs. Each test compares
 * the schema shape with the one SetUp recorded, counts the version stamps written, and checks each
 * query in effects() against the value expected for the starting version. A write hook installed
 * with Db::setWriteHook records or fails each SQL write and must be cleared before the checks.
 * Other tests cover the failure and resume of a step and the refusal of a non-table name.
 */
#include "db/connection.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "schema/schema.h"
#include "schema/upgrade.h"

#include <QFile>

#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// What each release added to the account set, written out independently of
// the upgrade: an account set at an older version is the latest schema
// without what the later releases added. No columns: the whole table is new.
struct Added
{
    // Version at which the release added this. makeOlderSet drops the entry only when the old
    // version sorts before it as a string.
    QString step;
    // Looked up with Schema::table so that indexes covering a dropped column can be found by name.
    QString table;
    // Empty means the release created the whole table, so the table is dropped rather than
    // altered.
    QStringList columns;
};

// Built once as a function-local static. The same table can appear in several entries, and each
// entry removes only its own columns.
const QList<Added> &addedByReleases()
{
    static const QList<Added> added = {
        {u"2013-10-30"_s, u"jxc_lsxssp"_s, {u"t_zp"_s}},
        {u"2013-10-30"_s, u"jxc_goodslist"_s, {u"t_zp"_s}},
        {u"2013-10-30"_s, u"jxc_tempspxf"_s, {u"t_zp"_s}},
        {u"2013-12-08"_s, u"jxc_skin"_s, {u"a_name"_s}},
        {u"2013-12-15"_s, u"jxc_import"_s, {}},
        {u"2013-12-15"_s, u"jxc_khtype"_s, {}},
        {u"2013-12-15"_s, u"jxc_khxx"_s, {u"kt_sn"_s}},
        {u"2013-12-15"_s, u"jxc_goods"_s, {u"g_sj1"_s, u"g_sj2"_s, u"g_sj3"_s, u"g_sj4"_s, u"g_sj5"_s}},
        {u"2014-01-01"_s, u"jxc_txm"_s, {}},
        {u"2014-01-01"_s, u"jxc_tm"_s, {}},
        {u"2014-01-01"_s, u"jxc_ysyfk_dj"_s, {}},
        {u"2014-01-01"_s, u"jxc_zone"_s, {u"z_jm"_s}},
        {u"2014-01-02"_s, u"jxc_xtcs"_s, {u"cs_cgje"_s}},
        {u"2014-02-08"_s, u"jxc_backup"_s, {u"back_days"_s}},
        {u"2014-12-10"_s, u"jxc_bmlysp"_s, {u"gl_djh2"_s, u"id2"_s, u"ly_hhsl"_s, u"ly_qxsl"_s}},
        {u"2014-12-10"_s, u"jxc_bmlyd"_s, {u"ly_flag"_s}},
        {u"2015-02-21"_s, u"jxc_xtcs"_s, {u"cs_djrq"_s}},
        {u"2015-02-22"_s, u"jxc_goodstm"_s, {}},
        {u"2015-02-22"_s, u"jxc_goodsdw"_s, {}},
        {u"2015-02-22"_s, u"jxc_goodsdwtmp"_s, {}},
        {u"2015-02-22"_s, u"jxc_goodstmp"_s, {}},
        {u"2015-02-22"_s, u"jxc_goodslist"_s, {u"id2"_s, u"gl_cbj"_s, u"gl_zcb"_s}},
        {u"2015-02-22"_s, u"jxc_xtcs"_s, {u"cs_fzdw"_s}},
        {u"2015-02-22"_s, u"jxc_jhsp"_s, {u"jh_zsl"_s, u"id2"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s}},
        {u"2015-02-22"_s, u"jxc_thsp"_s, {u"th_zsl"_s, u"id2"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s}},
        {u"2015-02-22"_s, u"jxc_lsxssp"_s,
         {u"ls_zsl"_s, u"id2"_s, u"ls_cbj"_s, u"ls_zcb"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s}},
        {u"2015-02-22"_s, u"jxc_xsthsp"_s,
         {u"th_cbj"_s, u"th_zcb"_s, u"th_zsl"_s, u"id2"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s}},
        {u"2015-02-22"_s, u"jxc_scrksp"_s, {u"sc_zsl"_s, u"id2"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s}},
        {u"2015-02-22"_s, u"jxc_bmlysp"_s, {u"ly_zsl"_s, u"dw_name"_s, u"g_sptm"_s, u"g_zhxs"_s}},
        {u"2015-02-27"_s, u"jxc_xtcs"_s, {u"cs_hcj"_s}},
        {u"2015-03-10"_s, u"jxc_xtcs"_s, {u"cs_zjews"_s}},
        {u"2015-03-16"_s, u"jxc_wxfk"_s, {}},
        {u"2015-03-16"_s, u"jxc_xtcs"_s, {u"cs_wxzf"_s, u"cs_mchid"_s, u"cs_key"_s}},
        {u"2015-03-16"_s, u"jxc_lsxsd"_s, {u"ls_zftype"_s, u"ls_transactionid"_s}},
        {u"2015-03-22"_s, u"jxc_xtcs"_s, {u"cs_jews"_s}},
        {u"2015-04-22"_s, u"jxc_xtcs"_s, {u"cs_bcqdy"_s, u"cs_cs001"_s, u"cs_cs002"_s, u"cs_cs003"_s}},
        {u"2015-04-26"_s, u"jxc_xtcs"_s, {u"cs_dysx"_s, u"cs_cs004"_s, u"cs_cs005"_s, u"cs_cs006"_s}},
        {u"2016-06-06"_s, u"jxc_goodslist"_s, {u"gl_bz"_s}},
        {u"2016-08-28"_s, u"jxc_lsxssp"_s, {u"ls_cbj2"_s}},
        {u"2018-12-28"_s, u"jxc_goodsclass"_s, {u"gc_key"_s}},
        {u"2018-12-28"_s, u"jxc_xtcs"_s,
         {u"cs_cs007"_s, u"cs_cs008"_s, u"cs_cs009"_s, u"cs_cs010"_s, u"cs_cs011"_s, u"cs_cs012"_s,
          u"cs_cs013"_s, u"cs_cs014"_s}},
        {u"2019-03-16"_s, u"jxc_xtcs"_s, {u"cs_jhzk"_s, u"cs_zdzk"_s}},
        {u"2019-04-01"_s, u"jxc_xtcs"_s,
         {u"cs_cs015"_s, u"cs_cs016"_s, u"cs_cs017"_s, u"cs_cs018"_s, u"cs_cs019"_s, u"cs_cs020"_s}},
        {u"2019-04-04"_s, u"jxc_jxchz"_s, {u"id2"_s}},
    };
    return added;
}

// Indexes a release added to tables an older set already has.
const QList<Added> &indexesAddedByReleases()
{
    // Here the columns are an index's key columns. makeOlderSet rebuilds the index name from them
    // with Schema::indexName, so they must match the schema's definition in order.
    static const QList<Added> added = {
        {u"2026-12-12"_s, u"jxc_goodslist"_s, {u"gl_flag"_s, u"gl_kdrq"_s}},
        {u"2026-12-12"_s, u"jxc_goodslist"_s, {u"ghs_sn"_s, u"gl_kdrq"_s}},
        {u"2026-12-12"_s, u"jxc_ysyfk"_s, {u"k_type"_s, u"k_rq"_s}},
        {u"2026-12-12"_s, u"jxc_ysyfk_dj"_s, {u"k_djlx"_s, u"k_rq"_s}},
        {u"2026-12-12"_s, u"jxc_goodsclass"_s, {u"gc_sn"_s}},
    };
    return added;
}

// Returns the stamp each finished step writes, read back as text.
QString version()
{
    return Db::getSqlValue(u"select cs_employdate from jxc_xtcs"_s);
}

// The fields of the first row, as text, joined by '|'.
QString rowText(const char *sql)
{
    // Field order follows the select list, and only the first row counts. A NULL comes out as
    // empty text, which is why the gc_sn effect wraps it in coalesce to tell NULL apart from
    // empty.
    const Db::Rows rows = Db::openQuerySelect(QString::fromUtf8(sql));
    if (rows.isEmpty())
        return {};
    QStringList fields;
    for (const QString &column : rows.columns())
        fields << rows[0].text(column);
    return fields.join(u'|');
}

using Fields = std::initializer_list<std::pair<QString, QVariant>>;

// Inserts the fields whose columns the table has at its version.
void insertRow(const QString &table, Fields fields)
{
    // Columns the table has at the set's current version. An empty list means the table does not
    // exist yet, so the row is not inserted.
    const QStringList present = TestDb::columnNames(Db::accountSet(), table);
    if (present.isEmpty())
        return;
    QStringList columns, marks;
    Db::Params values;
    // Values are bound by position, so each kept value is appended in the same iteration as its
    // column and its "?" mark.
    for (const auto &[column, value] : fields) {
        if (!present.contains(column))
            continue;
        columns << column;
        marks << u"?"_s;
        values << value;
    }
    Db::execSql(u"insert into "_s + table + u" ("_s + columns.join(u',') + u") values ("_s
                    + marks.join(u',') + u')',
                values);
}

// Each present column is set by its own update with no WHERE, so every row of jxc_xtcs gets the
// value. Columns the version lacks are skipped.
void setParameters(Fields fields)
{
    const QStringList present = TestDb::columnNames(Db::accountSet(), u"jxc_xtcs"_s);
    for (const auto &[column, value] : fields) {
        if (present.contains(column))
            Db::execSql(u"update jxc_xtcs set "_s + column + u"=?"_s, {value});
    }
}

// A new account set taken back to `old`: what later releases added is
// dropped, and the version set.
void makeOlderSet(const QString &old)
{
    // Starts from the full latest schema so that only what the release tables list is removed.
    Schema::createAllTables();
    // All removals and the stamp are committed together.
    Db::Tx tx;
    for (const Added &a : addedByReleases()) {
        // An entry whose step equals old is kept, because a set stamped with a step's version
        // already has that step done.
        if (!(old < a.step))
            continue;
        // Dropping the table removes its indexes with it.
        if (a.columns.isEmpty()) {
            Db::dropTableIfExists(a.table);
            continue;
        }
        const Schema::Table &definition = Schema::table(a.table);
        for (const QString &column : a.columns) {
            // An index that uses the column is dropped first, because SQLite refuses to drop a
            // column an index refers to.
            for (const Schema::Index &index : definition.indexes) {
                if (index.columns.contains(column))
                    Db::execSql(u"drop index if exists \""_s + Schema::indexName(definition, index)
                                + u'"');
            }
            Db::execSql(u"alter table "_s + a.table + u" drop column "_s + column);
        }
    }
    // The tableExists check covers tables dropped whole above, such as jxc_ysyfk_dj, whose later
    // indexes would otherwise be dropped from a missing table.
    for (const Added &a : indexesAddedByReleases()) {
        if (old < a.step && Db::tableExists(Db::accountSet(), a.table))
            Db::execSql(u"drop index if exists \""_s
                        + Schema::indexName(Schema::table(a.table), {a.columns, {}}) + u'"');
    }
    // The stamp is written last so that the upgrade starts from exactly `old`.
    Db::execSql(u"update jxc_xtcs set cs_employdate=?"_s, {old});
    tx.commit();
}

// Rows in every corner a step writes to. Columns the set does not have yet
// are left out, so a value seeded here survives only where no step touches
// it.
void seedBooks()
{
    // One transaction for all seed rows.
    Db::Tx tx;
    const QString goods = u"10000001"_s;
    // Values for columns the version lacks are left out. Which of the remaining values survive is
    // what effects() checks, for example g_sj1 reads 7 only when the set already had it.
    insertRow(u"jxc_goods"_s, {{u"g_sn"_s, goods}, {u"g_name"_s, u"铅笔"_s}, {u"g_sj"_s, 5},
                               {u"g_pjjj"_s, 2.5}, {u"dw_name"_s, u"盒"_s}, {u"g_sptm"_s, u"6901"_s},
                               {u"g_iszp"_s, 1}, {u"g_sj1"_s, 7}});
    insertRow(u"jxc_goodsclass"_s, {{u"gc_name"_s, u"文具"_s}, {u"gc_pid"_s, 1}, {u"gc_cid"_s, 3},
                                    {u"gc_key"_s, 9}});
    insertRow(u"jxc_khxx"_s, {{u"kh_sn"_s, u"100002"_s}, {u"kh_name"_s, u"学校"_s},
                              {u"kt_sn"_s, u"1002"_s}, {u"kt_name"_s, u"批发客户"_s}});
    insertRow(u"jxc_skin"_s, {{u"skin_name"_s, u"Blue"_s}, {u"a_name"_s, u"zhang"_s}});
    insertRow(u"jxc_role"_s, {{u"r_sn"_s, u"100002"_s}, {u"r_name"_s, u"收银员"_s},
                              {u"cggl"_s, u"101"_s}, {u"xsgl"_s, u"11"_s}, {u"kcgl"_s, u"1"_s}});
    insertRow(u"jxc_nj"_s, {{u"nj_jsrq"_s, u"2025-12-31"_s}, {u"nj_xm"_s, u"采购"_s}});
    insertRow(u"jxc_jxchz"_s, {{u"g_sn"_s, goods}, {u"hz_txt1"_s, u"铅笔"_s}, {u"id2"_s, 5}});
    // Keeps ids up to 30. The effects expect 36 rows after the step that rewrites the captions and
    // 30 when that step does not run.
    if (Db::tableExists(Db::accountSet(), u"jxc_import"_s))
        Db::execSql(u"delete from jxc_import where id>30"_s);
    insertRow(u"jxc_tempspxf"_s, {{u"g_sn"_s, goods}, {u"a_name"_s, u"admin"_s}, {u"t_zp"_s, u"1"_s}});

    // CJ1 has due equal to paid and CJ2 has due below paid, both with 10 off. The effects expect
    // CJ1's j_yfje to become 100 on older sets while CJ2 stays 80, so the pair tells the two cases
    // apart.
    for (const auto &[number, due, paid] : {std::tuple{"CJ1", 90, 90}, std::tuple{"CJ2", 80, 90}})
        insertRow(u"jxc_jhd"_s, {{u"gl_djh"_s, QString::fromLatin1(number)}, {u"j_status"_s, 1},
                                 {u"j_yfje"_s, due}, {u"j_sfje"_s, paid}, {u"j_yhje"_s, 10}});
    insertRow(u"jxc_lsxsd"_s, {{u"gl_djh"_s, u"XS1"_s}, {u"ls_status"_s, 1}, {u"ls_yfje"_s, 90},
                               {u"ls_sfje"_s, 90}, {u"ls_yhje"_s, 10}});
    insertRow(u"jxc_jhsp"_s, {{u"gl_djh"_s, u"CJ1"_s}, {u"g_sn"_s, goods}, {u"jh_sl"_s, 4},
                              {u"jh_dj"_s, 3}, {u"jh_zsl"_s, 8}, {u"g_zhxs"_s, 2}, {u"id2"_s, 0},
                              {u"dw_name"_s, u"箱"_s}});
    insertRow(u"jxc_lsxssp"_s, {{u"gl_djh"_s, u"XS1"_s}, {u"g_sn"_s, goods}, {u"ls_sl"_s, 3},
                                {u"ls_dj"_s, 5}, {u"t_zp"_s, u"1"_s}, {u"ls_cbj"_s, 2},
                                {u"ls_zcb"_s, 6}, {u"ls_cbj2"_s, 9}, {u"id2"_s, 0},
                                {u"g_zhxs"_s, 1}, {u"ls_zsl"_s, 3}, {u"dw_name"_s, u"盒"_s}});
    insertRow(u"jxc_goodslist"_s, {{u"g_sn"_s, goods}, {u"gl_djh"_s, u"XS1"_s}, {u"gl_flag"_s, u"xs"_s},
                                   {u"gl_kdrq"_s, u"2026-11-01"_s}, {u"gl_sl"_s, 3},
                                   {u"gl_cbj"_s, 2}, {u"gl_zcb"_s, 6}, {u"id2"_s, 0}});
    // One ledger row per kind, dated 01 to 05 through i + 1. The jxc_ysyfk_dj effect expects four
    // bills, YF,FK,YS,SK, so the XS row is not carried over.
    const char *kinds[] = {"YF", "FK", "YS", "SK", "XS"};
    for (int i = 0; i < 5; ++i)
        insertRow(u"jxc_ysyfk"_s, {{u"gl_djh"_s, u"K%1"_s.arg(i)},
                                   {u"k_rq"_s, u"2026-11-0%1"_s.arg(i + 1)},
                                   {u"k_djlx"_s, QString::fromLatin1(kinds[i])},
                                   {u"a_name"_s, u"张三"_s}, {u"k_type"_s, u"ghs"_s},
                                   {u"k_ghskh"_s, u"100001"_s}, {u"k_yfje"_s, 10}});
    insertRow(u"jxc_zone"_s, {{u"z_sn"_s, u"100009"_s}, {u"z_name"_s, u" 华南 "_s}, {u"z_jm"_s, u"X"_s}});
    insertRow(u"jxc_backup"_s, {{u"back_auto"_s, 1}, {u"back_sj"_s, 2}, {u"back_days"_s, 7}});
    // Both bills get flag 5. The effects expect 1,-1 after the step that sets the flags and 5,5
    // when that step does not run.
    for (const QString &number : {u"LY1"_s, u"LT1"_s})
        insertRow(u"jxc_bmlyd"_s, {{u"gl_djh"_s, number}, {u"ly_flag"_s, 5}});
    insertRow(u"jxc_bmlysp"_s, {{u"gl_djh"_s, u"LY1"_s}, {u"g_sn"_s, goods}, {u"ly_sl"_s, 2},
                                {u"id2"_s, 0}, {u"ly_hhsl"_s, 4}, {u"gl_djh2"_s, u"Z"_s},
                                {u"ly_zsl"_s, 5}, {u"dw_name"_s, u"箱"_s}});
    setParameters({{u"cs_xsws"_s, 4}, {u"cs_xsjgts"_s, 0}, {u"cs_activatets"_s, 1},
                   {u"cs_djrq"_s, 5}, {u"cs_cs013"_s, 0}, {u"cs_mchid"_s, u"M1"_s},
                   {u"cs_hcj"_s, 1}});
    tx.commit();
}

// Tables with their column names (as a set: an added column comes last) and
// the index names, one line each.
QStringList shape()
{
    // Columns are sorted so that a column appended by ALTER TABLE compares equal to the same
    // column in a freshly created table.
    QStringList lines;
    const Db::Rows tables = Db::openQuerySelect(
        u"select name from sqlite_master where type='table' and name like 'jxc%' order by name"_s);
    for (const Db::Row &t : tables) {
        QStringList columns = TestDb::columnNames(Db::accountSet(), t.text(u"name"_s));
        columns.sort();
        lines << t.text(u"name"_s) + u": "_s + columns.join(u',');
    }
    // Names starting with sqlite are SQLite's automatic indexes, which the schema does not name.
    const Db::Rows indexes = Db::openQuerySelect(
        u"select name from sqlite_master where type='index' and name not like 'sqlite%' order by name"_s);
    for (const Db::Row &i : indexes)
        lines << u"index "_s + i.text(u"name"_s);
    return lines;
}

// The lines only one of the shapes has, marked with the side they are on.
QStringList shapeDifference(const QStringList &actual, const QStringList &expected)
{
    // Empty exactly when both lists hold the same lines, ignoring order and duplicates. Lines only
    // in actual come first, marked "+".
    QStringList difference;
    for (const QString &line : actual) {
        if (!expected.contains(line))
            difference << u"+ "_s + line;
    }
    for (const QString &line : expected) {
        if (!actual.contains(line))
            difference << u"- "_s + line;
    }
    return difference;
}

// What a query reads after the upgrade: the value of the first entry whose
// step is later than the version the set started at, else `otherwise`.
struct Effect
{
    // Query whose first row, read through rowText, is compared.
    const char *sql;
    // Checked in list order and the first entry whose step sorts after old wins, so entries must
    // be in ascending step order. For g_iszp, a version between the two steps gets the second
    // value, 1|5|5.
    std::vector<std::pair<QString, QString>> whileOlderThan;
    QString otherwise;

    // An empty list means every starting version expects `otherwise`.
    QString expected(const QString &old) const
    {
        for (const auto &[step, value] : whileOlderThan) {
            if (old < step)
                return value;
        }
        return otherwise;
    }
};

// One entry per corner seedBooks writes, giving the value after the upgrade for each starting
// version.
const std::vector<Effect> &effects()
{
    static const std::vector<Effect> all = {
        {"select cggl,xsgl,kcgl from jxc_role where r_sn='100002'", {{u"2015-02-24"_s, u"1011|111|1"_s}}, u"101|11|1"_s},
        {"select length(cggl),length(xsgl) from jxc_role where r_sn='100001'", {}, u"60|60"_s},
        {"select count(*) from jxc_nj", {{u"2016-09-02"_s, u"0"_s}}, u"1"_s},
        {"select count(*) from jxc_jxchz", {{u"2016-08-08"_s, u"0"_s}}, u"1"_s},
        {"select count(*) from jxc_import", {{u"2018-12-28"_s, u"36"_s}}, u"30"_s},
        {"select count(*) from jxc_tempspxf", {{u"2016-08-28"_s, u"0"_s}}, u"1"_s},
        {"select j_yfje from jxc_jhd where gl_djh='CJ1'", {{u"2013-12-18"_s, u"100"_s}}, u"90"_s},
        {"select j_yfje from jxc_jhd where gl_djh='CJ2'", {}, u"80"_s},
        {"select ls_yfje from jxc_lsxsd where gl_djh='XS1'", {{u"2013-12-18"_s, u"100"_s}}, u"90"_s},
        {"select g_iszp,g_sj1,g_sj5 from jxc_goods where g_sn='10000001'",
         {{u"2013-10-30"_s, u"0|5|5"_s}, {u"2013-12-15"_s, u"1|5|5"_s}}, u"1|7|"_s},
        {"select coalesce(gc_sn,'NULL'),gc_key from jxc_goodsclass where gc_name='文具'",
         {{u"2013-12-08"_s, u"|3"_s}, {u"2018-12-28"_s, u"NULL|3"_s}}, u"NULL|9"_s},
        {"select group_concat(a_name,',') from (select a_name from jxc_skin order by id)",
         {{u"2013-12-08"_s, u"admin,admin"_s}}, u"admin,zhang"_s},
        {"select kt_sn,kt_name from jxc_khxx where kh_sn='100002'",
         {{u"2013-12-15"_s, u"1000|零售客户"_s}}, u"1002|批发客户"_s},
        {"select count(*),min(k_check),max(k_checker),group_concat(k_djlx,','),min(k_chkrq=k_rq) "
         "from jxc_ysyfk_dj",
         {{u"2014-01-01"_s, u"4|1|张三|YF,FK,YS,SK|1"_s}}, u"0||||"_s},
        {"select z_jm from jxc_zone where z_sn='100009'", {{u"2014-01-01"_s, u"HN"_s}}, u"X"_s},
        {"select back_days from jxc_backup", {{u"2014-02-08"_s, u"0"_s}}, u"7"_s},
        {"select group_concat(ly_flag,',') from (select ly_flag from jxc_bmlyd order by id)",
         {{u"2014-12-10"_s, u"1,-1"_s}}, u"5,5"_s},
        {"select gl_djh2,id2=id,ly_hhsl,ly_zsl,dw_name from jxc_bmlysp",
         {{u"2014-12-10"_s, u"|1|0|2|盒"_s}, {u"2015-02-22"_s, u"Z|0|4|2|盒"_s}}, u"Z|0|4|5|箱"_s},
        {"select jh_zsl,g_zhxs,id2=id,dw_name,g_sptm from jxc_jhsp",
         {{u"2015-02-22"_s, u"4|1|1|盒|6901"_s}}, u"8|2|0|箱|"_s},
        {"select t_zp,ls_cbj,ls_zcb,ls_cbj2,id2=id,g_sptm from jxc_lsxssp",
         {{u"2013-10-30"_s, u"|2.5|7.5|2.5|1|6901"_s},
          {u"2015-02-22"_s, u"1|2.5|7.5|2.5|1|6901"_s},
          {u"2016-08-28"_s, u"1|2|6|2|0|"_s}},
         u"1|2|6|9|0|"_s},
        {"select gl_cbj,gl_zcb,id2 from jxc_goodslist", {{u"2015-02-22"_s, u"2.5|7.5|1"_s}}, u"2|6|0"_s},
        // Settings survive the re-created parameter table.
        {"select cs_xsws,cs_cgje from jxc_xtcs", {}, u"4|0"_s},
        {"select cs_xsjgts,cs_activatets from jxc_xtcs", {{u"2013-12-08"_s, u"1|0"_s}}, u"0|1"_s},
        {"select cs_djrq from jxc_xtcs", {{u"2015-02-21"_s, u"0"_s}}, u"5"_s},
        {"select cs_hcj from jxc_xtcs", {{u"2015-02-27"_s, u"0"_s}}, u"1"_s},
        {"select cs_mchid from jxc_xtcs", {{u"2015-03-16"_s, u""_s}}, u"M1"_s},
        {"select cs_cs013 from jxc_xtcs", {{u"2018-12-28"_s, u"1"_s}}, u"0"_s},
    };
    return all;
}

// The exact SQL text every step's version write is compared against. stamps() counts equal
// strings, so a step written in other spelling would go uncounted.
const QString stamp = u"update jxc_xtcs set cs_employdate=?"_s;

class UpgradeTest : public AccountSetTest
{
protected:
    // The shape is taken after the base fixture prepares the set and before any test takes it
    // back, so it is the latest schema.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        m_latestShape = shape();
    }

    // Counts the writes of one upgrade run, and the version stamps among
    // them.
    void countWrites()
    {
        // Clears writes left from a previous run, so stamps() counts only the next upgrade.
        m_writes.clear();
        // The hook captures `this`, so every test clears it with setWriteHook({}) before checking
        // or ending.
        Db::setWriteHook([this](const QString &sql) { m_writes << sql; });
    }
    int stamps() const { return int(m_writes.count(stamp)); }

    QStringList m_latestShape;
    QStringList m_writes;
};

// Steps must strictly increase by date so that a stamp marks a clear point. The last one must
// equal the version a fresh set is stamped with.
TEST_F(UpgradeTest, StepsAreInDateOrderAndTheLastIsTheVersionOfANewSet)
{
    const QList<Upgrade::Step> &steps = Upgrade::steps();
    ASSERT_FALSE(steps.isEmpty());
    for (qsizetype i = 1; i < steps.size(); ++i)
        EXPECT_LT(steps[i - 1].date, steps[i].date) << steps[i].date.toStdString();
    EXPECT_EQ(steps.last().date, Schema::latestVersion);
    EXPECT_EQ(version(), Schema::latestVersion);
}

TEST_F(UpgradeTest, EveryOlderVersionReachesTheLatestSchemaWithWhatItsStepsWrite)
{
    // Each pair is a starting version and the number of stamps the upgrade should write. An empty
    // version runs all 28 steps, and later versions run fewer.
    const std::pair<QString, int> olderSets[] = {
        {u""_s, 28},           // before the first release: every step
        {u"2013-12-10"_s, 26}, // between two steps
        {u"2014-01-01"_s, 23}, // on a step's date: that step is done
        {u"2015-02-23"_s, 17}, // units done, rights not yet extended
        {u"2015-03-01"_s, 15}, // from 2015-03-10 on
        {u"2016-08-30"_s, 7},
        {u"2019-04-01"_s, 3},  // the summary's id2 and the report indexes missing
        {u"2019-04-04"_s, 2},  // the report indexes missing, passwords not hashed
    };
    // The same connection is taken back anew for each starting version.
    for (const auto &[old, stepsRun] : olderSets) {
        SCOPED_TRACE(old.isEmpty() ? std::string("empty version") : old.toStdString());
        makeOlderSet(old);
        // Guards against a take-back that changed nothing, which would make the later checks pass
        // trivially.
        ASSERT_NE(shape(), m_latestShape);
        seedBooks();

        countWrites();
        Upgrade::upgradeDatabase();
        // Cleared before the checks so that their own statements are not recorded.
        Db::setWriteHook({});

        EXPECT_EQ(version(), Schema::latestVersion);
        EXPECT_EQ(stamps(), stepsRun);
        // An empty difference means tables, columns and index names all match the latest set.
        EXPECT_EQ(shapeDifference(shape(), m_latestShape), QStringList());
        for (const Effect &e : effects())
            EXPECT_EQ(rowText(e.sql), e.expected(old)) << e.sql;
        EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
    }
}

// Columns already present mean no ADD COLUMN is written, and the seeded values show which data
// steps still run when the version is empty.
TEST_F(UpgradeTest, ACompleteSchemaWithAnEmptyVersionRunsOnlyTheUnconditionalSteps)
{
    seedBooks();
    Db::Tx tx;
    Db::execSql(stamp, {u""_s});
    tx.commit();

    countWrites();
    Upgrade::upgradeDatabase();
    Db::setWriteHook({});

    EXPECT_EQ(version(), Schema::latestVersion);
    EXPECT_EQ(stamps(), 28);
    // The check is case-sensitive, so it only catches ADD COLUMN written in this spelling.
    EXPECT_FALSE(m_writes.join(u'\n').contains(u"ADD COLUMN"_s));
    EXPECT_EQ(shapeDifference(shape(), m_latestShape), QStringList());
    const std::pair<const char *, QString> expected[] = {
        {"select count(*) from jxc_nj", u"0"_s},
        {"select count(*) from jxc_jxchz", u"0"_s},
        {"select count(*) from jxc_import", u"36"_s},
        {"select cggl,xsgl from jxc_role where r_sn='100002'", u"1011|111"_s},
        {"select length(cggl),length(xsgl) from jxc_role where r_sn='100001'", u"60|60"_s},
        {"select j_yfje from jxc_jhd where gl_djh='CJ1'", u"100"_s},
        // Repairs did not run: the seeded values stand.
        {"select cs_xsws,cs_djrq,cs_cs013,cs_mchid from jxc_xtcs", u"4|5|0|M1"_s},
        {"select t_zp,ls_cbj,ls_cbj2 from jxc_lsxssp", u"1|2|9"_s},
        {"select count(*) from jxc_tempspxf", u"1"_s},
    };
    for (const auto &[sql, value] : expected)
        EXPECT_EQ(rowText(sql), value) << sql;
}

TEST_F(UpgradeTest, ASetAtOrBeyondTheLatestVersionIsLeftUnchanged)
{
    seedBooks();
    // Covers a version equal to the latest and one beyond it. Neither may write anything.
    for (const QString &v : {Schema::latestVersion, u"2099-01-01"_s}) {
        Db::Tx tx;
        Db::execSql(stamp, {v});
        tx.commit();
        const QString before = TestDb::dump(Db::accountSet());

        countWrites();
        Upgrade::upgradeDatabase();
        Db::setWriteHook({});

        // No write reached the hook and the dump is unchanged.
        EXPECT_EQ(m_writes, QStringList()) << v.toStdString();
        EXPECT_EQ(TestDb::dump(Db::accountSet()), before) << v.toStdString();
    }
}

TEST_F(UpgradeTest, AFailingStepIsRolledBackAndRunsAgainAtTheNextLogin)
{
    makeOlderSet(u"2016-08-30"_s);
    seedBooks();

    // The last write of the 2018-12-28 repair fails: the import captions.
    Db::setWriteHook([](const QString &sql) {
        if (sql.startsWith(u"INSERT INTO \"jxc_import\""_s))
            throw DbError(DbError::Kind::Statement, u"test"_s, u"disk I/O error"_s, sql, 10, {},
                          DbError::Source::Driver);
    });
    try {
        Upgrade::upgradeDatabase();
        ADD_FAILURE() << "the upgrade reported success";
    } catch (const DbError &e) {
        // The routine names the step that failed.
        EXPECT_TRUE(e.routine().contains(u"2018-12-28"_s)) << e.routine().toStdString();
        EXPECT_EQ(e.message(), u"disk I/O error"_s);
        EXPECT_TRUE(e.fromDriver()); // still shown as the driver's words
    }
    Db::setWriteHook({});

    // 2016-09-02 is done; nothing of 2018-12-28 is left behind.
    EXPECT_EQ(version(), u"2016-09-02"_s);
    EXPECT_EQ(rowText("select count(*) from jxc_nj"), u"0"_s);
    EXPECT_FALSE(Upgrade::hasColumn(Db::accountSet(), u"jxc_goodsclass"_s, u"gc_key"_s));
    EXPECT_FALSE(Upgrade::hasColumn(Db::accountSet(), u"jxc_xtcs"_s, u"cs_cs007"_s));
    EXPECT_EQ(rowText("select count(*) from jxc_import"), u"30"_s);
    EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));

    // A settlement made in between survives: 2016-09-02 does not run again.
    Db::Tx tx;
    // A row added between the failed run and the next one. The step that emptied jxc_nj must not
    // run again and clear it.
    Db::execSql(u"insert into jxc_nj (nj_jsrq,nj_xm) values ('2026-12-01','销售')"_s);
    tx.commit();

    Upgrade::upgradeDatabase();
    EXPECT_EQ(version(), Schema::latestVersion);
    EXPECT_EQ(shapeDifference(shape(), m_latestShape), QStringList());
    EXPECT_EQ(rowText("select count(*) from jxc_nj"), u"1"_s);
    // Reads 3 rather than the seeded 9, because gc_key was absent when seedBooks ran.
    EXPECT_EQ(rowText("select gc_key from jxc_goodsclass where gc_name='文具'"), u"3"_s);
    // A cross join, so a count of 36 also means jxc_xtcs holds one row.
    EXPECT_EQ(rowText("select count(*),cs_cs013 from jxc_import,jxc_xtcs"), u"36|1"_s);
}

TEST_F(UpgradeTest, AFailedWriteLeavesTheLastFinishedStepAndTheNextRunEndsTheSame)
{
    // An empty starting version makes every step run, so every step gets failure points.
    const QString old;
    makeOlderSet(old);
    seedBooks();
    countWrites();
    Upgrade::upgradeDatabase();
    Db::setWriteHook({});
    // Reference sequence of writes for an uninterrupted run. Failure points are indexes into it,
    // which requires every later run to issue the same writes in the same order.
    const QStringList writes = m_writes;
    const QString upgraded = TestDb::dump(Db::accountSet());

    // dates[k - 1] is the version after k stamps, because steps stamp in list order.
    QStringList dates;
    for (const Upgrade::Step &step : Upgrade::steps())
        dates << step.date;

    // Taking a set back is slow (every dropped column rewrites its table),
    // so the old set is made once and copied for each run.
    makeOlderSet(old);
    seedBooks();
    Db::Connection &set = Db::accountSet();
    const QString path = set.path();
    const QString oldCopy = path + u".old"_s;
    // The connection is closed so the copied file is complete, then reopened on the same path.
    set.close();
    ASSERT_TRUE(QFile::copy(path, oldCopy));
    set.open(path);

    // Every step fails at its first write, at its last write before the
    // stamp and at the stamp itself; writes in between are sampled.
    std::set<qsizetype> failures;
    // Index of the first write of the current step.
    qsizetype first = 0;
    for (qsizetype i = 0; i < writes.size(); ++i) {
        // Samples writes 12, 37, 62 and so on, between the step boundaries.
        if (i % 25 == 12)
            failures.insert(i);
        if (writes[i] != stamp)
            continue;
        // For a step whose writes are 5 to 9 with the stamp at 9, this adds 5, 8 and 9, then moves
        // first to 10.
        failures.insert(first);
        if (i > first)
            failures.insert(i - 1);
        failures.insert(i);
        first = i + 1;
    }

    // std::set removes duplicates, such as a step whose only write is its stamp, and keeps the
    // points in order.
    for (const qsizetype failAt : failures) {
        SCOPED_TRACE(writes[failAt].toStdString());
        set.close();
        ASSERT_TRUE(QFile::remove(path));
        // Each run starts from the same pre-upgrade file.
        ASSERT_TRUE(QFile::copy(oldCopy, path));
        set.open(path);
        qsizetype n = 0;
        // n counts writes from zero, so the write that fails is the one at index failAt in the
        // reference sequence.
        Db::setWriteHook([&n, failAt](const QString &sql) {
            if (n++ == failAt)
                throw DbError(DbError::Kind::Statement, u"test"_s, u"injected"_s, sql);
        });
        EXPECT_THROW(Upgrade::upgradeDatabase(), DbError);
        Db::setWriteHook({});

        // Stamps before failAt are the steps that finished. A failure at the stamp itself leaves
        // that step undone.
        const qsizetype done = writes.mid(0, failAt).count(stamp);
        ASSERT_EQ(version(), done == 0 ? old : dates[done - 1]) << failAt;
        ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
        // Running again after any failure must end in the same dump as the uninterrupted run.
        Upgrade::upgradeDatabase();
        ASSERT_EQ(TestDb::dump(Db::accountSet()), upgraded) << failAt;
    }
}

TEST_F(UpgradeTest, CopyingUnitsToLinesRefusesWhatIsNotATableName)
{
    Db::Tx tx;
    // A name carrying a second statement is refused with DbError before jxc_goods is touched.
    EXPECT_THROW(Upgrade::copyGoodsUnitToLines(u"jxc_jhsp;drop table jxc_goods"_s), DbError);
    EXPECT_TRUE(Db::tableExists(Db::accountSet(), u"jxc_goods"_s));
}

} // namespace
