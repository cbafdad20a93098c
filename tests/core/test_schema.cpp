/*
 * Tests that first start builds the account set with every declared table, column and built-in
 * row. They also check that a second start changes neither the account set nor the catalogue, and
 * that re-creating the tables or clearing business data keeps or resets the right rows. Each test
 * runs on the AccountSetTest fixture, seeds rows with fillWithBusiness where needed, and compares
 * whole-database dumps from TestDb to show that nothing else moved. A hook set with
 * Db::setWriteHook throws at a chosen statement to show that each routine, and first start itself,
 * leaves the file as it was. Query plans after a clearing and the mapping of declared column types
 * onto SQLite are checked too.
 */
#include "apppaths.h"
#include "db/connection.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "schema/firststart.h"
#include "schema/schema.h"
#include "services/productinfo.h"

#include <QFile>
#include <QFileInfo>

namespace {

using Db::getSqlValue;

// Runs one UTF-8 statement and returns its single value as text, so a test can pack several
// columns, joined with ||, into one expected string.
QString q(const char *sql)
{
    return getSqlValue(QString::fromUtf8(sql));
}

// Business rows in every corner a clearing must reach or spare.
void fillWithBusiness()
{
    // One transaction for all rows. Without the commit at the end they are rolled back when tx
    // leaves scope, as WriteLogBelongsToTheCallersTransaction shows for a Tx that is never
    // committed.
    Db::Tx tx;
    // The update of ghs_lwje runs after the insert and sets the balance on every supplier row, the
    // built-in one included, so a clearing must zero more than the row added here.
    const char *statements[] = {
        "insert into jxc_goods (g_sn,g_name,g_kc,g_hyj,g_pjjj,ghs_sn) values ('10000001','铅笔',12,120,10,'100002')",
        "insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_key) values ('文具',1,3,'1001',3)",
        "insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_lwje) values ('100002','纸厂',500)",
        "update jxc_ghsxx set ghs_lwje=80",
        "insert into jxc_khxx (kh_sn,kh_name,kh_lwje) values ('100002','学校',300)",
        "insert into jxc_ghstype (gt_sn,gt_name) values ('100009','临时')",
        "insert into jxc_color (color_sn,color_name) values ('100009','紫')",
        "insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','张三','100001','x')",
        "insert into jxc_goodslist (g_sn,gl_kdrq,gl_djh,gl_flag,gl_sl) values ('10000001','2026-12-01','CJ26120110001','cj',12)",
        "insert into jxc_jhd (gl_djh) values ('CJ26120110001')",
        "insert into jxc_jhsp (gl_djh,g_sn) values ('CJ26120110001','10000001')",
        "insert into jxc_ysyfk (gl_djh,k_type,k_ghskh,k_rq,k_ljje) values ('CJ26120110001','ghs','100002','2026-12-01',80)",
        "insert into jxc_log (log_time,a_name,log_note) values ('2026-12-01 10:00:00','admin','登录系统')",
        "insert into jxc_dept (de_sn,de_name) values ('100009','仓库')",
        "insert into jxc_nj (nj_jsrq,nj_xm) values ('2025-12-31','采购')",
        "insert into jxc_backup (back_auto,back_sj) values (1,2)",
        "update jxc_company set c_name='本店'",
    };
    for (const char *s : statements)
        Db::execSql(QString::fromUtf8(s));
    // Committed before the caller dumps or clears, so the dumps and clearings see every row above.
    tx.commit();
}

// Column counts after id, as the books lay the tables out.
const std::map<QString, int> columnCounts = {
    {"jxc_skin", 2},       {"jxc_goodsclass", 6}, {"jxc_goods", 56},      {"jxc_color", 5},
    {"jxc_dw", 2},         {"jxc_ggxh", 2},       {"jxc_ghsxx", 13},      {"jxc_import", 3},
    {"jxc_importchk", 4},  {"jxc_importdata", 4}, {"jxc_ghstype", 3},     {"jxc_zone", 4},
    {"jxc_khxx", 14},      {"jxc_khtype", 3},     {"jxc_admin", 6},       {"jxc_company", 5},
    {"jxc_goodslist", 41}, {"jxc_jhsp", 14},      {"jxc_jhd", 16},        {"jxc_tempspxf", 22},
    {"jxc_wxfk", 19},      {"jxc_thd", 15},       {"jxc_thsp", 14},       {"jxc_log", 3},
    {"jxc_lsxssp", 25},    {"jxc_lsxsd", 21},     {"jxc_xsthsp", 18},     {"jxc_xsthd", 18},
    {"jxc_backup", 5},     {"jxc_nj", 6},         {"jxc_role", 9},        {"jxc_mryt", 3},
    {"jxc_xtcs", 84},      {"jxc_dept", 2},       {"jxc_ysyfk", 17},      {"jxc_plxx", 5},
    {"jxc_hjxx", 4},       {"jxc_scrkd", 16},     {"jxc_scrksp", 15},     {"jxc_bmlyd", 13},
    {"jxc_bmlysp", 18},    {"jxc_kcpd", 9},       {"jxc_kcpdsp", 5},      {"jxc_jxchz", 14},
    {"jxc_khbj", 6},       {"jxc_txm", 1},        {"jxc_tm", 2},          {"jxc_ysyfk_dj", 20},
    {"jxc_goodstm", 2},    {"jxc_goodsdw", 15},   {"jxc_goodsdwtmp", 16}, {"jxc_goodstmp", 3},
};

using SchemaTest = AccountSetTest;

// Checks three counts that must agree: the jxc tables in sqlite_master, the entries in
// columnCounts and Schema::tableNames. A column added to or removed from a Schema table without a
// matching edit to columnCounts fails here.
TEST_F(SchemaTest, FirstStartCreatesEveryTableWithItsColumns)
{
    const Db::Rows tables = Db::openQuerySelect(QStringLiteral(
        "select name from sqlite_master where type='table' and name like 'jxc%' order by name"));
    EXPECT_EQ(tables.count(), 52);
    EXPECT_EQ(columnCounts.size(), 52u);
    for (const Schema::Table &t : Schema::allTables()) {
        QStringList expected{QStringLiteral("id")};
        for (const Schema::Column &c : t.columns)
            expected << c.name;
        // QStringList equality is ordered, so the live table must hold id first, then the declared
        // columns in their declared order.
        EXPECT_EQ(TestDb::columnNames(Db::accountSet(), t.name), expected) << t.name.toStdString();
        // ASSERT rather than EXPECT, so a table missing from the map stops the test before
        // columnCounts.at throws on it.
        ASSERT_TRUE(columnCounts.count(t.name)) << t.name.toStdString();
        EXPECT_EQ(t.columns.size(), columnCounts.at(t.name)) << t.name.toStdString();
    }
    EXPECT_EQ(Schema::tableNames().size(), 52);
}

TEST_F(SchemaTest, FirstStartWritesTheBuiltInRecords)
{
    using ProductInfo::Text;
    // Most queries prefix count(*) to the column values, so one string checks both that there is a
    // single row and what it holds. The '|' keeps a_pwd apart from r_sn.
    const std::pair<const char *, QString> expected[] = {
        {"select count(*)||a_name||a_pwd||'|'||r_sn from jxc_admin", QStringLiteral("1admin|100001")},
        {"select count(*)||r_name from jxc_role where r_sn='100001'", QStringLiteral("1系统管理员")},
        {"select cggl||xsgl||kcgl||wlzk||tjgl||rcgl||qtcz from jxc_role", QString(420, u'1')},
        {"select count(*) from jxc_xtcs", QStringLiteral("1")},
        {"select cs_cgdj||cs_xsdj||cs_xgdj||cs_cbjs||cs_xsws||cs_xsjgts||cs_activatets||cs_cs013 from jxc_xtcs",
         QStringLiteral("01122111")},
        {"select cs_employdate from jxc_xtcs", QStringLiteral("2026-12-13")},
        {"select count(*) from jxc_xtcs where cs_ts='' and cs_mchid='' and cs_key=''", QStringLiteral("1")},
        {"select c_sn||c_name||c_jc||c_tele||ifnull(c_address,'NULL') from jxc_company",
         QStringLiteral("100001") + ProductInfo::text(Text::MakerCompanyName)
             + ProductInfo::text(Text::MakerBrandSoftware) + ProductInfo::text(Text::MakerTelephone)
             + QStringLiteral("NULL")},
        {"select skin_name||a_name from jxc_skin", QStringLiteral("iMaginaryadmin")},
        {"select count(*)||min(mr_state)||max(mr_state)||min(mr_rq) from jxc_mryt", QStringLiteral("6002011-1-1")},
        {"select mr_ts from jxc_mryt order by id desc limit 1", QStringLiteral("系统对商品成本价，采用加权平均算法! ")},
        {"select g_name||g_jy from jxc_goods where g_sn='00000000'", QStringLiteral("优惠商品1")},
        {"select count(*) from jxc_goods", QStringLiteral("1")},
        {"select group_concat(gc_name||gc_key||gc_pid, ',') from jxc_goodsclass", QStringLiteral("所有类别10,默认类别21")},
        {"select count(*)||ghs_sn||ghs_default from jxc_ghsxx", QStringLiteral("11000011")},
        {"select count(*)||kh_sn||kh_default from jxc_khxx", QStringLiteral("11000011")},
        {"select count(*) from jxc_ghstype", QStringLiteral("3")},
        {"select count(*) from jxc_zone", QStringLiteral("3")},
        {"select group_concat(kt_sn, ',') from jxc_khtype", QStringLiteral("1000,1001,1002,1003,1004,1005")},
        {"select count(*) from jxc_import", QStringLiteral("36")},
        {"select count(*) from jxc_hjxx", QStringLiteral("1")},
        {"select count(*) from jxc_log", QStringLiteral("0")},
        {"select count(*) from jxc_backup", QStringLiteral("0")},
    };
    // Streaming sql into the failure message names the query that differs.
    for (const auto &[sql, value] : expected)
        EXPECT_EQ(q(sql), value) << sql;
    // Only nonzero counts are required for these lookup tables, so their default lists may change
    // without breaking this test.
    EXPECT_GT(q("select count(*) from jxc_dept").toInt(), 0);
    EXPECT_GT(q("select count(*) from jxc_color").toInt(), 0);
    EXPECT_GT(q("select count(*) from jxc_dw").toInt(), 0);
    EXPECT_GT(q("select count(*) from jxc_ggxh").toInt(), 0);

    // The catalogue is a separate database that must be opened and closed around its read. Its one
    // row must name jxc.db as the account set's file.
    Db::openCatalogue();
    EXPECT_EQ(Db::getCatalogueValue(QStringLiteral(
                  "select count(*)||zt_sn||zt_default||zt_forbid||zt_dbname from jxc_xtzt")),
              QStringLiteral("110000110jxc.db"));
    Db::closeCatalogue();
}

TEST_F(SchemaTest, ASecondStartChangesNothing)
{
    // Business rows are added first, so a second start that reseeded or cleared anything would
    // show up in the dump comparison.
    fillWithBusiness();
    const QString before = TestDb::dump(Db::accountSet());
    Db::openCatalogue();
    const QString catalogueBefore = TestDb::dump(Db::catalogue());
    Db::closeCatalogue();

    // An empty created list means ensureDatabases made no new file.
    EXPECT_TRUE(FirstStart::ensureDatabases().created.isEmpty());
    FirstStart::openBuiltInSet();
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    Db::openCatalogue();
    EXPECT_EQ(TestDb::dump(Db::catalogue()), catalogueBefore);
}

TEST_F(SchemaTest, CreateAllTablesLeavesOnlyTheDefaultRows)
{
    // The dump is taken before any business rows exist, so it is the state a fresh first start
    // leaves.
    const QString fresh = TestDb::dump(Db::accountSet());
    fillWithBusiness();
    Schema::createAllTables();
    // Ids restart too: the tables were re-created, not emptied.
    EXPECT_EQ(TestDb::dump(Db::accountSet()), fresh);
}

TEST_F(SchemaTest, ClearBusinessDataKeepsMasterDataAndZeroesWhatTheLedgersBacked)
{
    fillWithBusiness();
    Schema::clearBusinessData();

    // After the clearing, goods, classes, partners, types, operators, company, year-end and backup
    // rows stay. Stock and partner balances are zeroed, while g_pjjj keeps its 10. Document,
    // ledger and log tables are emptied. For example, jxc_ghstype ends with 4 rows: its three
    // built-in rows plus the one fillWithBusiness added.
    const std::pair<const char *, const char *> expected[] = {
        {"select count(*) from jxc_goods", "2"},
        {"select ghs_sn from jxc_goods where g_sn='10000001'", "100001"},
        {"select g_kc from jxc_goods where g_sn='10000001'", "0"},
        {"select g_hyj from jxc_goods where g_sn='10000001'", "0"},
        {"select g_pjjj from jxc_goods where g_sn='10000001'", "10"},
        {"select count(*) from jxc_goodsclass", "3"},
        {"select count(*) from jxc_ghsxx", "2"},
        {"select sum(ghs_lwje) from jxc_ghsxx", "0"},
        {"select count(*) from jxc_khxx", "2"},
        {"select sum(kh_lwje) from jxc_khxx", "0"},
        {"select count(*) from jxc_ghstype", "4"},
        {"select count(*) from jxc_admin", "2"},
        {"select c_name from jxc_company", "本店"},
        {"select count(*) from jxc_nj", "1"},
        {"select count(*) from jxc_backup", "1"},
        {"select count(*) from jxc_goodslist", "0"},
        {"select count(*) from jxc_jhd", "0"},
        {"select count(*) from jxc_jhsp", "0"},
        {"select count(*) from jxc_ysyfk", "0"},
        {"select count(*) from jxc_log", "0"},
        {"select count(*) from jxc_dept where de_sn='100009'", "0"},
        {"select count(*) from jxc_hjxx", "1"},
    };
    for (const auto &[sql, value] : expected)
        EXPECT_EQ(q(sql), QString::fromUtf8(value)) << sql;
    // The department row added by fillWithBusiness is gone, yet the table is not empty, so default
    // departments are written back after the clearing.
    EXPECT_GT(q("select count(*) from jxc_dept").toInt(), 0) << "departments come back with their defaults";
    EXPECT_EQ(q("select count(*) from jxc_color"), QStringLiteral("3")) << "lookups stay";
}

TEST_F(SchemaTest, ClearBusinessAndPartnersAlsoResetsThePartnerTables)
{
    fillWithBusiness();
    Schema::clearBusinessAndPartners();
    // The partner tables go back to their single built-in row with a zero balance, and the type,
    // zone and customer-type tables go back to their first-start counts (3, 3 and 6). Goods and
    // operators still survive, as with clearBusinessData.
    const std::pair<const char *, const char *> expected[] = {
        {"select count(*)||ghs_sn from jxc_ghsxx", "1100001"},
        {"select ghs_lwje from jxc_ghsxx", "0"},
        {"select count(*)||kh_sn from jxc_khxx", "1100001"},
        {"select kh_lwje from jxc_khxx", "0"},
        {"select count(*) from jxc_ghstype", "3"},
        {"select count(*) from jxc_zone", "3"},
        {"select count(*) from jxc_khtype", "6"},
        {"select count(*) from jxc_goods", "2"},
        {"select count(*) from jxc_admin", "2"},
        {"select count(*) from jxc_goodslist", "0"},
    };
    for (const auto &[sql, value] : expected)
        EXPECT_EQ(q(sql), QString::fromUtf8(value)) << sql;
}

// Fails the routine at the start of its Nth table, for every N, and checks
// that the file is exactly as before and sound.
TEST_F(SchemaTest, AFailureAtAnyTableLeavesTheFileAsItWas)
{
    // Each routine is swept in turn with the same fail-at-the-Nth-drop loop.
    const std::pair<const char *, std::function<void()>> routines[] = {
        {"createAllTables", [] { Schema::createAllTables(); }},
        {"clearBusinessData", [] { Schema::clearBusinessData(); }},
        {"clearBusinessAndPartners", [] { Schema::clearBusinessAndPartners(); }},
    };
    for (const auto &[name, routine] : routines) {
        // Resetting and refilling before each routine gives every sweep the same starting file,
        // whatever the previous routine left.
        Schema::createAllTables();
        fillWithBusiness();
        const QString snapshot = TestDb::dump(Db::accountSet());
        // The loop ends at the first n at which the routine finishes without reaching an nth DROP
        // TABLE, so it tries every drop the routine issues.
        for (int n = 1;; ++n) {
            // drops restarts at zero for each n, so exactly the nth DROP TABLE statement throws
            // and every earlier one goes through.
            int drops = 0;
            Db::setWriteHook([&](const QString &sql) {
                if (sql.startsWith(QStringLiteral("DROP TABLE")) && ++drops == n)
                    throw std::runtime_error("injected failure");
            });
            bool failed = false;
            try {
                routine();
            } catch (const std::runtime_error &) {
                failed = true;
            }
            // The hook is removed before the dump and before the next routine, so their own writes
            // are not counted or failed.
            Db::setWriteHook({});
            if (!failed) {
                // Reaching here means n passed the last drop. More than 30 drops shows the routine
                // really worked through the tables, so the sweep covered them.
                EXPECT_GT(n, 30) << name;
                break;
            }
            // ASSERT stops at the first differing dump instead of piling later failures onto an
            // already changed file.
            ASSERT_EQ(TestDb::dump(Db::accountSet()), snapshot) << name << " failing at table " << n;
            // The file must be byte-level sound as well as holding the same rows.
            ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
        }
    }
}

TEST_F(SchemaTest, LedgerWalksUseAnIndexAlsoAfterAClearing)
{
    // Runs EXPLAIN QUERY PLAN on the statement and joins the detail text of each plan step with
    // semicolons, so a single contains test can search every step.
    auto plan = [](const char *sql) {
        QStringList steps;
        for (const Db::Row &r : Db::openQuerySelect(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromUtf8(sql)))
            steps << r.text(QStringLiteral("detail"));
        return steps.join(u';');
    };
    // The walks look rows up by goods and date, by partner ledger and date, by document number, by
    // goods number and by operator.
    const char *walks[] = {
        "select * from jxc_goodslist where g_sn='10000001' and gl_kdrq>='2026-01-01' order by gl_kdrq, id",
        "select * from jxc_ysyfk where k_type='ghs' and k_ghskh='100002' and k_rq>='2026-01-01' order by k_rq, id",
        "select * from jxc_goodslist where gl_djh='CJ26120110001'",
        "select * from jxc_goods where g_sn='10000001'",
        "select * from jxc_tempspxf where a_name='admin'",
    };
    // Round 0 checks the freshly built file. Round 1 runs after clearBusinessAndPartners, so
    // indexes lost in the clearing would show up.
    for (int round = 0; round < 2; ++round) {
        for (const char *walk : walks) {
            const QString steps = plan(walk);
            EXPECT_TRUE(steps.contains(QStringLiteral("USING INDEX"))) << walk << " -> " << steps.toStdString();
            // No TEMP B-TREE in the plan means the order by is served by the index, without a
            // separate sort.
            EXPECT_FALSE(steps.contains(QStringLiteral("TEMP B-TREE"))) << walk << " -> " << steps.toStdString();
        }
        Schema::clearBusinessAndPartners();
    }
}

TEST_F(SchemaTest, AFailedFirstStartLeavesNoHalfDatabase)
{
    // The fixture's connection is closed, then the account-set file and its WAL and shared-memory
    // companions are deleted, so ensureDatabases finds no account set and runs first start again.
    m_dataModule->accountSet().close();
    QFile::remove(AppPaths::dataFile(QStringLiteral("jxc.db")));
    QFile::remove(AppPaths::dataFile(QStringLiteral("jxc.db-wal")));
    QFile::remove(AppPaths::dataFile(QStringLiteral("jxc.db-shm")));
    // The 40th write of first start throws, partway through building the file.
    int writes = 0;
    Db::setWriteHook([&](const QString &) {
        if (++writes == 40)
            throw std::runtime_error("disk full");
    });
    EXPECT_THROW(FirstStart::ensureDatabases(), std::runtime_error);
    Db::setWriteHook({});
    // The failed start must remove its partly built file rather than leave it for the next start
    // to treat as existing.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::dataFile(QStringLiteral("jxc.db"))));
    // A clean retry then creates exactly jxc.db, and its one goods row is the built-in record.
    EXPECT_EQ(FirstStart::ensureDatabases().created, QStringList{QStringLiteral("jxc.db")});
    FirstStart::openBuiltInSet();
    EXPECT_EQ(q("select count(*) from jxc_goods"), QStringLiteral("1"));
}

TEST(SchemaTypes, DeclaredTypesMapOntoSQLite)
{
    // Every text type maps to TEXT COLLATE NOCASE, int to INTEGER and bit to a non-null integer
    // defaulting to 0. numeric maps to REAL whatever its precision.
    const std::pair<const char *, const char *> cases[] = {
        {"varchar(8)", "TEXT COLLATE NOCASE"},   {"nvarchar(200)", "TEXT COLLATE NOCASE"},
        {"text", "TEXT COLLATE NOCASE"},         {"int", "INTEGER"},
        {"bit", "INTEGER NOT NULL DEFAULT 0"},   {"numeric(28,6)", "REAL"},
        {"numeric(20,6)", "REAL"},
    };
    for (const auto &[declared, sqlite] : cases)
        EXPECT_EQ(Schema::sqliteType(QString::fromLatin1(declared)), QString::fromLatin1(sqlite)) << declared;
    // An undeclared type such as money throws, and so does asking for an unknown table.
    EXPECT_ANY_THROW(Schema::sqliteType(QStringLiteral("money")));
    EXPECT_ANY_THROW(Schema::table(QStringLiteral("jxc_nosuch")));
}

} // namespace
