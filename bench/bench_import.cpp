// Importing 10,000 goods from an .xlsx sheet of 10 columns: the sheet read
// with Sheet::readFirstSheet and its rows written through the SQL funnel (one
// prepared insert, one transaction), beside the bare work: the two XML parts
// inflated with minizip and read in one plain QXmlStreamReader pass that
// keeps each cell's stored text, and the same rows written with a prepared
// sqlite3 statement. The read alone and the inserts alone are timed as pairs
// of their own, so the summary shows where the time goes. Every turn removes
// the goods it wrote, untimed, so each finds the same empty table.
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "home.h"
#include "pairs.h"
#include "sheet/sheet.h"
#include "sheet/writer.h"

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

constexpr int goodsCount = 10000;
constexpr int columnCount = 10;
// The columns' kinds: true for the numbers (bound as numbers), false for texts.
constexpr std::array<bool, columnCount> numeric{false, false, false, false, false, true, true, true, false, false};
const char *insertSql = "insert into jxc_goods (g_sn, g_name, dw_name, gg_name, color_name, g_jj, g_sj, "
                        "g_zdkc, g_sptm, g_sccs) values (?,?,?,?,?,?,?,?,?,?)";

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
    grid.textColumns = {0, 8};
    grid.rows.reserve(goodsCount);
    for (int i = 0; i < goodsCount; ++i) {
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
    return Sheet::writeXlsx(folder + u"/goods.xlsx"_s, grid);
}

// The bare read's rows: each cell's text as stored, the shared strings
// looked up, numbers left as the file writes them.
using BareRows = std::vector<std::array<QString, columnCount>>;

QByteArray inflate(unzFile zip, const char *part)
{
    if (unzLocateFile(zip, part, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        throw std::runtime_error(std::string("no part ") + part);
    QByteArray data;
    char buffer[65536];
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
    std::unique_ptr<void, Close> zip(unzOpen64(path.toLocal8Bit().constData()));
    if (!zip)
        throw std::runtime_error("not a ZIP file");

    std::vector<QString> strings;
    {
        QXmlStreamReader xml(inflate(zip.get(), "xl/sharedStrings.xml"));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t")
                strings.push_back(xml.readElementText());
        }
    }

    BareRows rows;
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
            column = -1;
        } else if (name == u"c") {
            const QXmlStreamAttributes attributes = xml.attributes();
            shared = attributes.value("t"_L1) == u"s";
            ++column;
        } else if (name == u"v" && column >= 0 && column < columnCount) {
            const QString value = xml.readElementText();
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
    sqlite3_clear_bindings(i.insert);
    check(sqlite3_exec(i.db, "COMMIT", nullptr, nullptr, nullptr), i.db, "commit");
}

void clearGoods()
{
    Db::Tx tx;
    Db::execSql(u"delete from jxc_goods"_s);
    tx.commit();
}

// What an import left in the books, to see that both sides write the same.
QString goodsDigest()
{
    return Db::getSqlValue(u"select count(*) || '|' || sum(g_jj) || '|' || sum(g_sj) || '|' || sum(g_zdkc) || '|' "
                           "|| sum(length(g_name)) || '|' || max(g_sptm) || '|' || max(g_sccs) || '|' "
                           "|| min(dw_name) || max(color_name) || max(gg_name) from jxc_goods"_s);
}

void sameBooks()
{
    static bool checked = false;
    if (checked)
        return;
    funnelInserts(Sheet::readFirstSheet(import().path));
    const QString engine = goodsDigest();
    clearGoods();
    bareInserts(bareRead(import().path));
    const QString bare = goodsDigest();
    clearGoods();
    if (engine != bare || !engine.startsWith(QString::number(goodsCount) + u'|'))
        throw std::runtime_error("the import and its bare work leave different goods: " + engine.toStdString()
                                 + " / " + bare.toStdString());
    checked = true;
}

void report(benchmark::State &state, const char *name, const Bench::Samples &engine, const Bench::Samples &bare,
            double goal = 0)
{
    const double e = engine.median(), b = bare.median();
    Bench::medians()[name] = {e, b};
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
    sameBooks();
    const QString path = import().path;
    Bench::Samples engine, bare;
    const Bench::Side engineSide{nullptr, [&] { funnelInserts(Sheet::readFirstSheet(path)); }, clearGoods};
    const Bench::Side bareSide{nullptr, [&] { bareInserts(bareRead(path)); }, clearGoods};
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engineSide, engine, bareSide, bare) / 1000);
    report(state, "xlsx import 10,000 goods", engine, bare, 2);
}
BENCHMARK(BM_XlsxImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace
