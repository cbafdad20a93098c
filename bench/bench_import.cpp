// Importing 10,000 goods from an .xlsx sheet of 10 columns: the sheet read
// with Sheet::readFirstSheet and its rows written through the SQL funnel (one
// prepared insert, one transaction), beside the bare work: the two XML parts
// inflated with minizip and read in one plain QXmlStreamReader pass that
// keeps each cell's stored text, and the same rows written with a prepared
// sqlite3 statement. The read alone and the inserts alone are timed as pairs
// of their own, so the summary shows where the time goes. Every turn removes
// the goods it wrote, untimed, so each finds the same empty table.
//
// The goods import of the column-mapping wizard runs the same sheet through
// MappingImport (titles mapped, rows staged, each row checked and written
// with its opening ledger row and its units, models and colours, all in one
// transaction), beside the bare work it implies: the sheet read as above,
// and per row the code looked up and the goods row and its opening row
// written with prepared sqlite3 statements, each new unit, model and colour
// once. Both leave the same rows, compared by a digest before timing.
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "home.h"
#include "imports/mappingimport.h"
#include "pairs.h"
#include "sheet/sheet.h"
#include "sheet/writer.h"
#include "services/pinyin.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unzip.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Goods rows the sheet holds; the import checks and startsWith tests expect exactly this count.
constexpr int goodsCount = 10000;
constexpr int columnCount = 10;
// The columns' kinds: true for the numbers (bound as numbers), false for texts.
constexpr std::array<bool, columnCount> numeric{false, false, false, false, false, true, true, true, false, false};
// The ten columns in sheet order, so sheet column c binds to placeholder c + 1.
const char *insertSql = "insert into jxc_goods (g_sn, g_name, dw_name, gg_name, color_name, g_jj, g_sj, "
                        "g_zdkc, g_sptm, g_sccs) values (?,?,?,?,?,?,?,?,?,?)";

// Accepts SQLITE_ROW and SQLITE_DONE as well as SQLITE_OK, so prepare, exec and step results all
// pass through it.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A goods sheet as a shop fills it in: codes and barcodes as text, names
// mostly different, units, models, colours and makers repeating, prices with
// cents and whole minimum stocks.
QString writeGoodsSheet(const QString &folder)
{
    const QStringList units{u"个"_s, u"箱"_s, u"件"_s, u"台"_s, u"包"_s};
    const QStringList colours{u"红"_s, u"蓝"_s, u"黑"_s, u"白"_s};
    Sheet::Grid grid;
    grid.titles = QStringList{u"商品编号"_s, u"商品名称"_s, u"单位"_s, u"规格型号"_s, u"颜色"_s,
                              u"预设进价"_s, u"预设售价"_s, u"最低库存"_s, u"商品条码"_s, u"生产厂商"_s};
    // Columns 0 and 8 hold digit strings; they are listed as text columns as well as written as
    // text cells.
    grid.textColumns = {0, 8};
    grid.rows.reserve(goodsCount);
    for (int i = 0; i < goodsCount; ++i) {
        // For i=3, (3*37) % 100000 = 111, so the cost is 1.11 + 1 = 2.11 and the sale price
        // 2.6375; costs range from 1.00 to 1000.99.
        const double cost = double((i * 37) % 100000) / 100 + 1;
        grid.rows.append({
            Sheet::Cell::text(QString::number(10000000 + i)),
            Sheet::Cell::text(u"商品%1号 %2"_s.arg(i).arg(i % 7 ? u"标准装"_s : u"礼盒装"_s)),
            Sheet::Cell::text(units.at(i % units.size())),
            Sheet::Cell::text(u"规格-%1"_s.arg(i % 50)),
            Sheet::Cell::text(colours.at(i % colours.size())),
            Sheet::Cell::number(cost),
            Sheet::Cell::number(cost * 1.25),
            Sheet::Cell::number(i % 20),
            Sheet::Cell::text(QString::number(6900000000000LL + i * 7LL)),
            Sheet::Cell::text(u"厂商%1"_s.arg(i % 200)),
        });
    }
    // The path writeXlsx returns is what Import keeps and every benchmark reads.
    return Sheet::writeXlsx(folder + u"/goods.xlsx"_s, grid);
}

// The bare read's rows: each cell's text as stored, the shared strings
// looked up, numbers left as the file writes them.
using BareRows = std::vector<std::array<QString, columnCount>>;

QByteArray inflate(unzFile zip, const char *part)
{
    // A part that is missing or cannot be opened throws with its name.
    if (unzLocateFile(zip, part, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        throw std::runtime_error(std::string("no part ") + part);
    QByteArray data;
    char buffer[65536];
    // Reads in 64 KiB chunks until unzReadCurrentFile returns zero or less.
    for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    unzCloseCurrentFile(zip);
    return data;
}

BareRows bareRead(const QString &path)
{
    struct Close
    {
        void operator()(void *zip) const { unzClose(zip); }
    };
    // The custom deleter closes the archive on every way out, throws included.
    std::unique_ptr<void, Close> zip(unzOpen64(path.toLocal8Bit().constData()));
    if (!zip)
        throw std::runtime_error("not a ZIP file");

    // Collects the text of every t element in document order; a shared cell's value is used as an
    // index into this list.
    std::vector<QString> strings;
    {
        QXmlStreamReader xml(inflate(zip.get(), "xl/sharedStrings.xml"));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t")
                strings.push_back(xml.readElementText());
        }
    }

    BareRows rows;
    // One row more than the goods, for the title row the sheet also holds.
    rows.reserve(goodsCount + 1);
    QXmlStreamReader xml(inflate(zip.get(), "xl/worksheets/sheet1.xml"));
    bool shared = false;
    int column = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"row") {
            rows.emplace_back();
            // Starting at -1 lets the row's first c element bring the column to 0.
            column = -1;
        } else if (name == u"c") {
            const QXmlStreamAttributes attributes = xml.attributes();
            // t="s" marks a shared-string index; any other cell keeps its v text unconverted,
            // numbers included.
            shared = attributes.value("t"_L1) == u"s";
            ++column;
        } else if (name == u"v" && column >= 0 && column < columnCount) {
            const QString value = xml.readElementText();
            // strings.at throws on an index past the shared strings.
            rows.back()[size_t(column)] = shared ? strings.at(size_t(value.toInt())) : value;
        }
    }
    if (xml.hasError())
        throw std::runtime_error(xml.errorString().toStdString());
    return rows;
}

struct Import
{
    QString path;
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    // The sheet is written once into the program folder, and the insert is prepared on the data
    // layer's own connection.
    Import()
    {
        Bench::programFolder();
        path = writeGoodsSheet(Bench::programFolder().dir.path());
        db = Db::accountSet().handle();
        check(sqlite3_prepare_v3(db, insertSql, -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr), db, insertSql);
    }
    ~Import() { sqlite3_finalize(insert); }
};

Import &import()
{
    static Import i;
    return i;
}

// Numbers go as double QVariants and texts as strings, through one prepared Db::Statement reused
// for every row inside one Tx; params is cleared and refilled each row.
void funnelInserts(const Sheet::Table &table)
{
    Db::Tx tx;
    Db::Statement insert(Db::accountSet(), QString::fromLatin1(insertSql));
    Db::Params params;
    for (int row = 0; row < table.rowCount(); ++row) {
        params.clear();
        for (int column = 0; column < columnCount; ++column) {
            const QString text = table.cell(row, column);
            params.append(numeric[size_t(column)] ? QVariant(text.toDouble()) : QVariant(text));
        }
        insert.exec(params);
    }
    tx.commit();
}

// The rows under the title row, as the funnel's import writes them.
void bareInserts(const BareRows &rows)
{
    Import &i = import();
    check(sqlite3_exec(i.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), i.db, "begin");
    // Row 0 is the title row bareRead kept, so writing starts at 1 and the same rows are written
    // as by funnelInserts.
    for (size_t row = 1; row < rows.size(); ++row) {
        for (int column = 0; column < columnCount; ++column) {
            const QString &text = rows[row][size_t(column)];
            if (numeric[size_t(column)])
                sqlite3_bind_double(i.insert, column + 1, text.toDouble());
            else
                sqlite3_bind_text16(i.insert, column + 1, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
        }
        check(sqlite3_step(i.insert), i.db, insertSql);
        sqlite3_reset(i.insert);
    }
    // Clearing sets every parameter to NULL, so the statement holds no pointer into rows once the
    // call returns.
    sqlite3_clear_bindings(i.insert);
    check(sqlite3_exec(i.db, "COMMIT", nullptr, nullptr, nullptr), i.db, "commit");
}

// Keeps the goods row coded 00000000 and empties the ledger rows and the three lookup tables, so
// each turn starts from the same books.
void clearGoods()
{
    Db::Tx tx;
    Db::execSql(u"delete from jxc_goods where g_sn<>'00000000'"_s);
    Db::execSql(u"delete from jxc_goodslist"_s);
    Db::execSql(u"delete from jxc_dw"_s);
    Db::execSql(u"delete from jxc_ggxh"_s);
    Db::execSql(u"delete from jxc_color"_s);
    tx.commit();
}

// What an import left in the books, to see that both sides write the same.
QString goodsDigest()
{
    // Count, sums of prices, minimum stocks and name lengths, and the largest barcode, maker and
    // lookup names, joined with |, so both sides must agree on every column the import fills.
    return Db::getSqlValue(u"select count(*) || '|' || sum(g_jj) || '|' || sum(g_sj) || '|' || sum(g_zdkc) || '|' "
                           "|| sum(length(g_name)) || '|' || max(g_sptm) || '|' || max(g_sccs) || '|' "
                           "|| min(dw_name) || max(color_name) || max(gg_name) from jxc_goods "
                           "where g_sn<>'00000000'"_s);
}

void sameBooks()
{
    // Static, so the comparison runs once per process however many benchmarks call it.
    static bool checked = false;
    if (checked)
        return;
    funnelInserts(Sheet::readFirstSheet(import().path));
    const QString engine = goodsDigest();
    clearGoods();
    bareInserts(bareRead(import().path));
    const QString bare = goodsDigest();
    clearGoods();
    // Besides matching, the engine digest must start with 10000|, so two imports that both wrote
    // nothing still fail.
    if (engine != bare || !engine.startsWith(QString::number(goodsCount) + u'|'))
        throw std::runtime_error("the import and its bare work leave different goods: " + engine.toStdString()
                                 + " / " + bare.toStdString());
    checked = true;
}


// ---- The wizard's goods import --------------------------------------------

MappingImport::Options wizardOptions()
{
    MappingImport::Options options;
    // The class with gc_sn 1000 is the class every imported goods row is given.
    const Db::Rows leaf = Db::openQuerySelect(u"select gc_sn, gc_cid, gc_name from jxc_goodsclass where gc_sn='1000'"_s);
    options.goodsClass = {leaf[0].text(u"gc_sn"_s), leaf[0].text(u"gc_cid"_s), leaf[0].text(u"gc_name"_s)};
    options.autoNumber = false; // the codes come from the sheet
    return options;
}

void wizardImport(const QString &path)
{
    using namespace MappingImport;
    const Sheet::Table table = Sheet::readFirstSheet(path);
    const Mapping mapping = mapTitles(Target::Goods, table.titles());
    const Options options = wizardOptions();
    Staged staged = stage(Target::Goods, table, mapping, true, options);
    const Summary summary = importRows(Target::Goods, table, mapping, staged, options);
    // Any row count other than goodsCount stops the benchmark with an error.
    if (summary.imported != goodsCount)
        throw std::runtime_error("the wizard imported " + std::to_string(summary.imported) + " goods");
}

// What the wizard writes per goods beyond the sheet's cells, and the
// statements of the bare side, prepared once.
struct BareWizard
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *exists = nullptr;
    sqlite3_stmt *goods = nullptr;
    sqlite3_stmt *opening = nullptr;
    // Units, models and colours in that order, the same order as sheet columns 2 to 4.
    sqlite3_stmt *lookups[3] = {};
    QString supplier, supplierName, operatorName, classSn, classKey;
    BareWizard()
    {
        db = Db::accountSet().handle();
        const auto prepare = [this](const char *sql, sqlite3_stmt **stmt) {
            check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr), db, sql);
        };
        prepare("select 1 from jxc_goods where g_sn=?", &exists);
        // ?4 fills the cost into four columns, g_jj, g_scjj, g_cbj and g_pjjj; the literals are
        // the fixed values written for every goods row.
        prepare("insert into jxc_goods (g_sn, g_name, g_jm, g_jj, g_scjj, g_cbj, g_pjjj, g_hyj, g_kc, g_sj, "
                "g_sj1, g_sj2, g_sj3, g_sj4, g_sj5, g_zdkc, g_sccs, g_bz, g_sptm, dw_name, gg_name, color_name, "
                "ghs_sn, gc_cid, gc_sn, hj_name, g_dzll, g_tym, g_tjsp, g_cgpl, g_xspl, g_jy, g_clxs, g_tjqx, "
                "g_dxdz, g_tj, g_yjlx, g_tssp, g_tcje, g_jgpl, g_plpl) values (?1, ?2, ?3, ?4, ?4, ?4, ?4, 0, 0, "
                "?5, 0, 0, 0, 0, 0, ?6, ?7, '', ?8, ?9, ?10, ?11, ?12, ?13, ?14, '默认货架', 1, '', 0, 0, 0, 0, "
                "0, 0, 0, 0, 0, 0, '', '', '')",
                &goods);
        // ?7 puts the cost into both gl_dj and gl_pjjj, and every quantity and amount column is 0,
        // so the opening row adds no stock.
        prepare("insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, gg_name, "
                "color_name, gl_dj, gl_sl, gl_sysl, gl_kc, gl_zje, gl_pjjj, gl_kczje, gl_lr, gl_dqkc, gl_sqsl, "
                "gl_sqje, a_name, ghs_sn, ghs_name, gl_note, u_name, ck_sn, ck_name, gl_fdmc, g_xlh, gl_checker, "
                "gl_chkrq, t_ph) values ('qc', '', '2010-01-01', ?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 0, 0, 0, ?7, 0, "
                "0, 0, 0, 0, ?8, ?9, ?10, '期初数', '', '', '', '', '', '', '', '')",
                &opening);
        prepare("insert into jxc_dw (dw_sn, dw_name) values (?, ?)", &lookups[0]);
        prepare("insert into jxc_ggxh (gg_sn, gg_name) values (?, ?)", &lookups[1]);
        prepare("insert into jxc_color (color_sn, color_name) values (?, ?)", &lookups[2]);
        // The default supplier first, else the one with the lowest id; its name is read separately
        // for the opening rows.
        supplier = Db::getSqlValue(u"select ghs_sn from jxc_ghsxx order by ghs_default desc, id limit 1"_s);
        supplierName = Db::getSqlValue(u"select ghs_name from jxc_ghsxx where ghs_sn=?"_s, {supplier});
        const MappingImport::Options options = wizardOptions();
        classSn = options.goodsClass.sn;
        classKey = options.goodsClass.key;
    }
    ~BareWizard()
    {
        // Finalizes all six statements, lookups included.
        for (sqlite3_stmt *stmt : {exists, goods, opening, lookups[0], lookups[1], lookups[2]})
            sqlite3_finalize(stmt);
    }
};

BareWizard &bareWizard()
{
    static BareWizard b;
    return b;
}

// The pinyin initials of every name, made untimed: the bare side stores
// what the import computes.
std::vector<QString> initialsOf(const BareRows &rows)
{
    // Index 0 stays empty for the title row, so initials[row] lines up with rows[row]; each is cut
    // to 32 characters.
    std::vector<QString> out(rows.size());
    for (size_t row = 1; row < rows.size(); ++row)
        out[row] = Pinyin::getPinyinInitials(rows[row][1].trimmed()).left(32);
    return out;
}

void bind(sqlite3_stmt *stmt, int index, const QString &text)
{
    // SQLITE_STATIC: SQLite reads text's buffer without copying, so the string must stay alive
    // until the statement is stepped.
    sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
}

void step(sqlite3 *db, sqlite3_stmt *stmt, const char *what)
{
    // Reset after checking, so the statement is ready for the next row.
    check(sqlite3_step(stmt), db, what);
    sqlite3_reset(stmt);
}

void bareWizardInserts(const BareRows &rows, const std::vector<QString> &initials)
{
    BareWizard &b = bareWizard();
    sqlite3 *db = b.db;
    const QString operatorName = b.operatorName;
    // Values already inserted into each lookup during this call; numbering starts at 100001, so
    // the first new unit gets 100001 and the next 100002.
    QSet<QString> known[3];
    int nextSn[3] = {100001, 100001, 100001};
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    for (size_t row = 1; row < rows.size(); ++row) {
        const auto &cells = rows[row];
        const QString code = cells[0].trimmed();
        bind(b.exists, 1, code);
        // SQLITE_ROW means the code already exists, which throws; SQLITE_DONE lets the row go on.
        const int found = sqlite3_step(b.exists);
        check(found, db, "exists");
        sqlite3_reset(b.exists);
        if (found == SQLITE_ROW)
            throw std::runtime_error("a code of the sheet is taken");
        const QString name = cells[1].trimmed();
        // The cost cell feeds both the goods row (?4) and the opening row (?7).
        const double cost = cells[5].toDouble();
        bind(b.goods, 1, code);
        bind(b.goods, 2, name);
        bind(b.goods, 3, initials[row]);
        sqlite3_bind_double(b.goods, 4, cost);
        sqlite3_bind_double(b.goods, 5, cells[6].toDouble());
        sqlite3_bind_double(b.goods, 6, cells[7].toDouble());
        bind(b.goods, 7, cells[9]);
        bind(b.goods, 8, cells[8]);
        bind(b.goods, 9, cells[2]);
        bind(b.goods, 10, cells[3]);
        bind(b.goods, 11, cells[4]);
        bind(b.goods, 12, b.supplier);
        bind(b.goods, 13, b.classKey);
        bind(b.goods, 14, b.classSn);
        step(db, b.goods, "insert goods");
        bind(b.opening, 1, code);
        bind(b.opening, 2, name);
        bind(b.opening, 3, initials[row]);
        bind(b.opening, 4, cells[2]);
        bind(b.opening, 5, cells[3]);
        bind(b.opening, 6, cells[4]);
        sqlite3_bind_double(b.opening, 7, cost);
        bind(b.opening, 8, operatorName);
        bind(b.opening, 9, b.supplier);
        bind(b.opening, 10, b.supplierName);
        step(db, b.opening, "insert opening row");
        // Each non-empty value seen for the first time is inserted once; with five units, the
        // first five rows insert 100001 to 100005 and later rows add none.
        for (int l = 0; l < 3; ++l) {
            const QString &value = cells[size_t(2 + l)];
            if (value.isEmpty() || known[l].contains(value))
                continue;
            known[l].insert(value);
            const QString sn = QString::number(nextSn[l]++);
            bind(b.lookups[l], 1, sn);
            bind(b.lookups[l], 2, value);
            step(db, b.lookups[l], "insert lookup");
        }
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

// The goods, their opening rows and the lookups an import left.
QString wizardDigest()
{
    // The goods digest, then the fields the wizard adds to goods, then the opening rows, then the
    // three lookup counts, so any part the two sides write differently shows.
    return goodsDigest() + u" / "_s
         + Db::getSqlValue(u"select count(*) || '|' || sum(length(g_jm)) || '|' || max(gc_sn) || max(gc_cid) "
                           "|| '|' || max(ghs_sn) || max(hj_name) from jxc_goods where g_sn<>'00000000'"_s)
         + u" / "_s
         + Db::getSqlValue(u"select count(*) || '|' || sum(gl_dj) || '|' || sum(gl_sl) || '|' || sum(gl_pjjj) "
                           "|| '|' || min(gl_kdrq) || max(gl_note) || max(ghs_name) || '|' || sum(length(g_jm)) "
                           "from jxc_goodslist where gl_flag='qc'"_s)
         + u" / "_s
         + Db::getSqlValue(u"select (select count(*) from jxc_dw) || '|' || (select count(*) from jxc_ggxh) "
                           "|| '|' || (select count(*) from jxc_color)"_s);
}

// Like sameBooks, but it clears first and takes the rows and initials read before timing.
void sameWizardBooks(const BareRows &rows, const std::vector<QString> &initials)
{
    static bool checked = false;
    if (checked)
        return;
    clearGoods();
    wizardImport(import().path);
    const QString engine = wizardDigest();
    clearGoods();
    bareWizardInserts(rows, initials);
    const QString bare = wizardDigest();
    clearGoods();
    if (engine != bare || !engine.startsWith(QString::number(goodsCount) + u'|'))
        throw std::runtime_error("the wizard's import and its bare work leave different books: "
                                 + engine.toStdString() + " // " + bare.toStdString());
    checked = true;
}

void report(benchmark::State &state, const char *name, const Bench::Samples &engine, const Bench::Samples &bare,
            double goal = 0)
{
    const double e = engine.median(), b = bare.median();
    Bench::medians()[name] = {e, b};
    // Only a goal above 0 is recorded; summarize compares the median ratio with it.
    if (goal > 0)
        Bench::goals()[name] = goal;
    state.counters["engine_ms"] = e;
    state.counters["bare_ms"] = b;
    state.counters["x_bare"] = b > 0 ? e / b : 0;
    state.SetItemsProcessed(state.iterations() * goodsCount);
}

void BM_XlsxRead(benchmark::State &state)
{
    const QString path = import().path;
    Bench::Samples engine, bare;
    int rows = 0;
    // The row counts are summed only so the reads cannot be optimized away; the two sides count
    // the title row differently and are not compared.
    const Bench::Side engineSide{nullptr, [&] { rows += Sheet::readFirstSheet(path).rowCount(); }, nullptr};
    const Bench::Side bareSide{nullptr, [&] { rows += int(bareRead(path).size()); }, nullptr};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engineSide, engine, bareSide, bare) / 1000);
    benchmark::DoNotOptimize(rows);
    report(state, "xlsx read 10,000 x 10", engine, bare);
}
BENCHMARK(BM_XlsxRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_GoodsInserts(benchmark::State &state)
{
    // The sheet is read once here, outside the turns, so only the inserts are timed.
    const Sheet::Table table = Sheet::readFirstSheet(import().path);
    const BareRows rows = bareRead(import().path);
    Bench::Samples engine, bare;
    const Bench::Side engineSide{nullptr, [&] { funnelInserts(table); }, clearGoods};
    const Bench::Side bareSide{nullptr, [&] { bareInserts(rows); }, clearGoods};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engineSide, engine, bareSide, bare) / 1000);
    report(state, "insert 10,000 goods", engine, bare);
}
BENCHMARK(BM_GoodsInserts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_XlsxImport(benchmark::State &state)
{
    // The two imports are compared before any turn is timed.
    sameBooks();
    const QString path = import().path;
    Bench::Samples engine, bare;
    const Bench::Side engineSide{nullptr, [&] { funnelInserts(Sheet::readFirstSheet(path)); }, clearGoods};
    const Bench::Side bareSide{nullptr, [&] { bareInserts(bareRead(path)); }, clearGoods};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engineSide, engine, bareSide, bare) / 1000);
    // Goal 2: the engine's median may take at most twice the bare median to count as met.
    report(state, "xlsx import 10,000 goods", engine, bare, 2);
}
BENCHMARK(BM_XlsxImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_WizardGoodsImport(benchmark::State &state)
{
    const QString path = import().path;
    const BareRows rows = bareRead(path);
    // The initials are made once, untimed, while the bare side reads the sheet again in every
    // turn, so its reading is timed like the wizard's.
    const std::vector<QString> initials = initialsOf(rows);
    sameWizardBooks(rows, initials);
    Bench::Samples engine, bare;
    const Bench::Side engineSide{nullptr, [&] { wizardImport(path); }, clearGoods};
    const Bench::Side bareSide{nullptr, [&] { bareWizardInserts(bareRead(path), initials); }, clearGoods};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engineSide, engine, bareSide, bare) / 1000);
    report(state, "wizard import 10,000 goods", engine, bare, 2);
}
// Fewer iterations than the other imports, since each turn runs the full wizard import.
BENCHMARK(BM_WizardGoodsImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

} // namespace
