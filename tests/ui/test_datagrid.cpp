/*
 * Tests DataGrid, the widget that shows Db rows through a source model and a shown model that
 * filters and sorts them, with footers, cell formats, rights, editing and xlsx export. Helpers
 * seed a repeatable goods ledger, declare its columns and find the on-screen centre of a cell, so
 * tests can drive the grid by code, by mouse or through a shared query. Rows are named by their
 * index in the rows handed to the grid, and shownRows maps screen order back to those indices. The
 * fixture resets Session::state around each test, because some tests write login state to show
 * that the grid ignores it.
 */
#include "datagrid.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "griddisplay.h"
#include "services/session.h"
#include "services/text.h"
#include "sheet/sheet.h"
#include "xlsxparts.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using Grid::Column;
using Grid::Criterion;
using Grid::Footer;
using Grid::Format;

namespace {

using Op = Criterion::Op;

// Names and initials belong together by index: goods 2 takes both its name and its initials from
// index 2.
const QStringList goodsNames = {u"铅笔"_s, u"钢笔"_s, u"圆珠笔"_s, u"笔记本"_s, u"橡皮"_s, u"文件夹"_s};
const QStringList goodsInitials = {u"QB"_s, u"GB"_s, u"YZB"_s, u"BJB"_s, u"XP"_s, u"WJJ"_s};
// Row i takes flags[i % 6], so among 60 rows each flag occurs ten times, and rows 1, 7, 13 and so
// on carry xs.
const QStringList flags = {u"cj"_s, u"xs"_s, u"ct"_s, u"xt"_s, u"sc"_s, u"ly"_s};

// What a window hands its grids after a login with both price rights and
// two decimals.
const Grid::Display bothRights{.rights = Grid::CostRight | Grid::SalePriceRight};

// A ledger of `count` rows over six goods: codes 10000000.., amounts with
// cents, quantities with three decimals, some of them negative.
void seedLedger(int count)
{
    // One transaction covers every insert, and the prepared statement is reused for each row.
    Db::Tx tx;
    Db::Statement insert(Db::accountSet(),
                         u"insert into jxc_goodslist (g_sn, g_name, g_jm, gl_flag, gl_sl, gl_zje, "
                         "gl_kdrq, gl_djh) values (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // A fixed seed makes every run produce the same rows. Later tests rely on this when they name
    // codes, counts or document numbers.
    quint32 seed = 12345;
    auto next = [&seed] {
        // quint32 arithmetic wraps modulo 2^32. The shift and mask keep bits 8 to 23, giving a
        // value in 0..65535.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    for (int i = 0; i < count; ++i) {
        const int goods = int(next() % 6);
        // next() % 20000 gives 0..19999; minus 4000 and over 1000 gives quantities of
        // -4.000..15.999. The amounts work the same way and span -500.00..4499.99.
        const double qty = (int(next() % 20000) - 4000) / 1000.0;
        const double amount = (int(next() % 500000) - 50000) / 100.0;
        // Codes fall in 10000000..10002999. Dates step one day per row and wrap every 300 rows.
        // The document number is CJ2601 followed by 10001 + i, so row 20 holds CJ260110021.
        insert.exec({QString::number(10000000 + int(next() % 3000)), goodsNames[goods],
                     goodsInitials[goods], flags[i % flags.size()], qty, amount,
                     QDate(2026, 1, 1).addDays(i % 300).toString(u"yyyy-MM-dd"_s),
                     u"CJ2601%1"_s.arg(10001 + i)});
    }
    tx.commit();
}

QList<Column> ledgerColumns()
{
    // gl_zje needs CostRight, and g_jm is declared hidden but can still be filtered. The id and
    // gl_djh fields that ledgerSql also selects are undeclared and therefore hidden. The footers
    // are a fixed label, a count with its prefix, and sums under quantity and amount.
    return {
        Column{.field = u"g_sn"_s, .caption = u"商品编号"_s, .format = Format::Text,
               .footer = Footer{Footer::Kind::Text, u"合计:"_s}},
        Column{.field = u"g_name"_s, .caption = u"商品名称"_s, .width = 120,
               .footer = Footer{Footer::Kind::Count, u"记录数："_s}},
        Column{.field = u"gl_flag"_s, .caption = u"类型"_s, .width = 50},
        Column{.field = u"gl_sl"_s, .caption = u"数量"_s, .format = Format::Quantity,
               .footer = Footer{Footer::Kind::Sum}},
        Column{.field = u"gl_zje"_s, .caption = u"总金额"_s, .width = 100, .format = Format::Money,
               .rights = Grid::CostRight, .footer = Footer{Footer::Kind::Sum}},
        Column{.field = u"gl_kdrq"_s, .caption = u"开单日期"_s, .format = Format::Date},
        Column{.field = u"g_jm"_s, .caption = u"名称简码"_s, .visible = false},
    };
}

// Ordered by id, so grid row i is the i-th row seedLedger inserted.
const QString ledgerSql =
    u"select id, g_sn, g_name, g_jm, gl_flag, gl_sl, gl_zje, gl_kdrq, gl_djh from jxc_goodslist "
    "order by id"_s;

Db::Rows rowsOf(const QStringList &columns, const QList<QVariantList> &data)
{
    return Db::Rows(columns, data);
}

// Two pens of the ledger's columns: 5 in quantity, 30 in amount.
void fillWithTwoPens(DataGrid &grid)
{
    // Rights are set before the columns so that gl_zje is shown. The rows fill only four of the
    // declared fields, and the others show empty.
    grid.setDisplay(bothRights);
    grid.setColumns(ledgerColumns());
    grid.setRows(rowsOf({u"g_sn"_s, u"g_name"_s, u"gl_sl"_s, u"gl_zje"_s},
                        {{u"1"_s, u"铅笔"_s, 2.0, 10.0}, {u"2"_s, u"钢笔"_s, 3.0, 20.0}}));
}

QPoint cellCentre(const DataGrid &grid, int row, const QString &field)
{
    const QAbstractItemModel *proxy = grid.model();
    // Relies on grid.fields() listing fields in the shown model's column order. If a field is
    // listed twice, the last match wins.
    int column = -1;
    for (int c = 0; c < proxy->columnCount(); ++c)
        if (grid.fields().at(c) == field)
            column = c;
    for (int r = 0; r < proxy->rowCount(); ++r) {
        // shownRows maps a screen position to a row index. A row that is not shown yields a null
        // QPoint.
        if (grid.shownRows().at(r) == row)
            return grid.view()->visualRect(proxy->index(r, column)).center();
    }
    return {};
}

class DataGridTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // Some tests write rights and parameters into the login state. Resetting it on both sides
        // keeps those values from reaching other tests.
        Session::state() = Session::State{};
    }
    void TearDown() override
    {
        Session::state() = Session::State{};
        AccountSetTest::TearDown();
    }

    void showGrid(DataGrid &grid, QSize size = QSize(900, 360))
    {
        grid.resize(size);
        grid.show();
        // Lets the shown grid lay out, so visual rectangles, header sections and viewport widths
        // are real before a test clicks or measures.
        QApplication::processEvents();
    }
};

// ---- Footers ---------------------------------------------------------------------

TEST_F(DataGridTest, FootersOverTenThousandRowsEqualSqlSumsUnderEveryFilter)
{
    seedLedger(10000);
    DataGrid grid;
    grid.setDisplay(bothRights);
    grid.setColumns(ledgerColumns());
    grid.open(ledgerSql);
    // Every later case checks that rowCount stays at this total, so a short load stops the test
    // here.
    ASSERT_EQ(grid.rowCount(), 10000);

    // criteria and combine go to the grid. where is the same condition in SQL, from which the
    // expected count and sums are read.
    struct Case
    {
        const char *name;
        QList<Criterion> criteria;
        Grid::Combine combine;
        QString where;
    };
    // Equals and Contains ignore case in both directions: CJ finds the stored cj, and zb finds ZB
    // in the hidden g_jm. The last case expects no row at all, as 0=1 does.
    const Case cases[] = {
        {"no filter", {}, Grid::Combine::And, u"1=1"_s},
        {"or", {{u"g_name"_s, Op::Contains, u"铅"_s}, {u"g_sn"_s, Op::BeginsWith, u"1000200"_s}},
         Grid::Combine::Or, u"g_name like '%铅%' or g_sn like '1000200%'"_s},
        {"and, equals ignoring case",
         {{u"gl_flag"_s, Op::Equals, u"CJ"_s}, {u"g_name"_s, Op::Contains, u"笔"_s}},
         Grid::Combine::And, u"gl_flag = 'cj' and g_name like '%笔%'"_s},
        {"begins with", {{u"g_sn"_s, Op::BeginsWith, u"10001"_s}}, Grid::Combine::And,
         u"g_sn like '10001%'"_s},
        {"hidden column, lower case", {{u"g_jm"_s, Op::Contains, u"zb"_s}}, Grid::Combine::And,
         u"g_jm like '%ZB%'"_s},
        {"field that is no column", {{u"gl_djh"_s, Op::Contains, u"x"_s}}, Grid::Combine::And,
         u"0=1"_s},
    };
    for (const Case &c : cases) {
        // Each setFilter replaces the criteria before it, which is why each case compares against
        // its own where alone.
        grid.setFilter(c.criteria, c.combine);
        const Db::Rows sums = Db::openQuerySelect(
            u"select count(*) as n, coalesce(sum(gl_zje),0) as zje, coalesce(sum(gl_sl),0) as sl "
            "from jxc_goodslist where "_s + c.where);
        const double amount = sums.at(0).number(u"zje"_s);
        const double qty = sums.at(0).number(u"sl"_s);
        EXPECT_EQ(grid.shownRowCount(), sums.at(0).integer(u"n"_s)) << c.name;
        // Ten thousand doubles summed in another order can differ in the last bits, so both sides
        // are rounded to cents first.
        EXPECT_EQ(Db::round(grid.footerSum(u"gl_zje"_s), 2), Db::round(amount, 2)) << c.name;
        // Footers use the default two decimals: money goes through the summary format, quantity
        // through formatQty.
        EXPECT_EQ(grid.footerText(u"gl_zje"_s), Text::formatMoneySummary(amount, 2)) << c.name;
        EXPECT_EQ(grid.footerText(u"gl_sl"_s), Text::formatQty(qty, 2)) << c.name;
        EXPECT_EQ(grid.footerText(u"g_name"_s), u"记录数："_s + sums.at(0).text(u"n"_s)) << c.name;
        EXPECT_EQ(grid.footerText(u"g_sn"_s), u"合计:"_s) << c.name;
        // Filtering only hides rows; the loaded total stays unchanged.
        EXPECT_EQ(grid.rowCount(), 10000) << c.name;
    }

    // The user's header filter combines with the code filter.
    grid.setFilter({{u"g_name"_s, Op::Contains, u"笔"_s}});
    // The header filter XS also ignores case, and it applies on top of the code filter, as the
    // SQL's "and" shows.
    grid.setHeaderFilter(u"gl_flag"_s, u"XS"_s);
    const double sold = Db::getSqlValue(
        u"select sum(gl_zje) from jxc_goodslist where gl_flag='xs' and g_name like '%笔%'"_s).toDouble();
    EXPECT_EQ(grid.footerText(u"gl_zje"_s), Text::formatMoneySummary(sold, 2));
    // A single call clears both the code filter and the header filter.
    grid.clearFilter();
    EXPECT_FALSE(grid.isFiltered());
    EXPECT_EQ(grid.shownRowCount(), 10000);
}

TEST_F(DataGridTest, WindowValueReplacesAFooterUntilCleared)
{
    DataGrid grid;
    fillWithTwoPens(grid);
    QSignalSpy updated(&grid, &DataGrid::footersUpdated);
    // 2 + 3 shown with the default two quantity decimals.
    EXPECT_EQ(grid.footerText(u"gl_sl"_s), u"5.00"_s);

    struct Case
    {
        QString field;
        QVariant value;
        QString shown;
    };
    const Case cases[] = {
        {u"gl_sl"_s, 1234.5, u"1234.50"_s},            // a number takes the footer's format
        {u"gl_zje"_s, 1234.5, u"1,234.50"_s},          // money footers carry no sign
        {u"g_name"_s, 7, u"记录数：7"_s},                // and its prefix
        {u"gl_zje"_s, u"另计"_s, u"另计"_s},             // text stands as it is
        {u"gl_flag"_s, u"x"_s, u"x"_s},                // also under a column without a footer
    };
    for (const Case &c : cases) {
        grid.setFooterValue(c.field, c.value);
        EXPECT_EQ(grid.footerText(c.field), c.shown) << c.field.toStdString();
    }
    grid.setFilter({{u"g_name"_s, Op::Equals, u"铅笔"_s}});
    EXPECT_EQ(grid.footerText(u"gl_sl"_s), u"1234.50"_s); // a window value ignores the filter
    grid.clearFooterValue(u"gl_sl"_s);
    // Once cleared, gl_sl shows its computed sum again, now under the filter: only the 铅笔 row
    // counts, giving 2.00.
    EXPECT_EQ(grid.footerText(u"gl_sl"_s), u"2.00"_s);
    grid.clearFooterValues();
    // Clearing all restores gl_zje's filtered sum of 10.00, and gl_flag, which has no footer, goes
    // blank.
    EXPECT_EQ(grid.footerText(u"gl_zje"_s), u"10.00"_s);
    EXPECT_EQ(grid.footerText(u"gl_flag"_s), QString());
    // footersUpdated is expected some time after these changes rather than at once, so the test
    // runs the event loop for up to ten seconds until it arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return updated.count() > 0; }, 10000));
}

// A window may answer footersUpdated by setting footer values of its own, as
// the goods list sets its stock total. Each change of what the footers count
// is answered with one footersUpdated, whatever the window sets: the value
// the footer already holds, or a new one every time.
TEST_F(DataGridTest, AWindowSettingFooterValuesOnFootersUpdatedIsToldOncePerChange)
{
    struct Answer
    {
        const char *name;
        // call counts the handler's runs since the last change, so an answer can return a new
        // value every time.
        std::function<QVariant(const DataGrid &, int call)> value;
    };
    const Answer answers[] = {
        {"the shown count", [](const DataGrid &g, int) { return QVariant(g.shownRowCount()); }},
        {"a new value each time", [](const DataGrid &, int call) { return QVariant(call); }},
    };
    struct Change
    {
        const char *name;
        std::function<void(DataGrid &)> make;
    };
    // Each change alters either the rows being counted or how the footers are formatted.
    const Change changes[] = {
        {"rows", [](DataGrid &g) {
             g.setRows(rowsOf({u"g_sn"_s, u"g_name"_s, u"gl_sl"_s, u"gl_zje"_s},
                              {{u"1"_s, u"铅笔"_s, 2.0, 10.0}, {u"2"_s, u"钢笔"_s, 3.0, 20.0},
                               {u"3"_s, u"橡皮"_s, 1.0, 1.5}}));
         }},
        {"code filter", [](DataGrid &g) { g.setFilter({{u"g_name"_s, Op::Contains, u"笔"_s}}); }},
        {"header filter", [](DataGrid &g) { g.setHeaderFilter(u"g_name"_s, u"铅笔"_s); }},
        {"filters cleared", [](DataGrid &g) { g.clearFilter(); }},
        {"column format", [](DataGrid &g) { g.setColumnFormat(u"gl_sl"_s, Format::Fixed, 3); }},
        {"display", [](DataGrid &g) { g.setDisplay({.rights = bothRights.rights, .qtyDecimals = 3}); }},
    };
    for (const Answer &a : answers) {
        SCOPED_TRACE(a.name);
        DataGrid grid;
        grid.setDisplay(bothRights);
        grid.setColumns(ledgerColumns());
        int calls = 0;
        // The handler sets a footer value from inside footersUpdated. The test fails if doing so
        // causes a second signal.
        QObject::connect(&grid, &DataGrid::footersUpdated, &grid,
                         [&] { grid.setFooterValue(u"g_name"_s, a.value(grid, ++calls)); });
        for (const Change &c : changes) {
            SCOPED_TRACE(c.name);
            // Counting restarts for each change, so a.value(grid, 1) below is the value the single
            // expected call set.
            calls = 0;
            c.make(grid);
            // The recomputation runs later, and 50 ms of event loop lets it happen, together with
            // any signal the handler would cause.
            QTest::qWait(50);
            EXPECT_EQ(calls, 1);
            // For the second answer, the one call returns 1, so the footer must read the count
            // prefix followed by 1. A window value keeps the count footer's prefix.
            EXPECT_EQ(grid.footerText(u"g_name"_s), u"记录数："_s + a.value(grid, 1).toString());
        }
    }
}

// A window's own footer value is shown as it is set, and is no change of
// what the footers count: setting one computes nothing again and tells no
// one; setting the value a footer already holds does not even repaint.
TEST_F(DataGridTest, AFooterValueSetRecomputesNothingAndTheSameValueChangesNothing)
{
    DataGrid grid;
    fillWithTwoPens(grid);
    showGrid(grid);
    // Both are found by object name. An active timer means a recomputation is scheduled, and the
    // bar is the widget that paints the footers.
    auto *timer = grid.findChild<QTimer *>(u"footerTimer"_s);
    auto *bar = grid.findChild<QWidget *>(u"gridFooter"_s);
    ASSERT_TRUE(timer && bar);

    struct Paints : QObject
    {
        int count = 0;
        // Counts paint events reaching the footer bar without consuming any, since it returns
        // false.
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    bar->installEventFilter(&paints);

    struct Case
    {
        const char *name;
        std::function<void()> act;
        bool repaints;
        QString shown; // the footer under gl_sl afterwards
    };
    // Field names match without regard to case, so GL_SL is the same footer. The double 7.5 and
    // the text 7.5 are different values, and the text is shown exactly as given.
    const Case cases[] = {
        {"a first value", [&] { grid.setFooterValue(u"gl_sl"_s, 7.5); }, true, u"7.50"_s},
        {"the value it holds", [&] { grid.setFooterValue(u"GL_SL"_s, 7.5); }, false, u"7.50"_s},
        {"the same as text", [&] { grid.setFooterValue(u"gl_sl"_s, u"7.5"_s); }, true, u"7.5"_s},
        {"another value", [&] { grid.setFooterValue(u"gl_sl"_s, 8.0); }, true, u"8.00"_s},
        {"clearing another field's", [&] { grid.clearFooterValue(u"gl_zje"_s); }, false, u"8.00"_s},
        {"clearing its own", [&] { grid.clearFooterValue(u"gl_sl"_s); }, true, u"5.00"_s},
        {"clearing all when none is set", [&] { grid.clearFooterValues(); }, false, u"5.00"_s},
    };
    // Drains the recomputation left over from filling and showing, so neither it nor its signal
    // falls inside the checks.
    QTest::qWait(50);
    QSignalSpy updated(&grid, &DataGrid::footersUpdated);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        paints.count = 0;
        c.act();
        // Checked right after the act: setting or clearing a window value schedules no
        // recomputation.
        EXPECT_FALSE(timer->isActive());
        QTest::qWait(50);
        EXPECT_EQ(paints.count > 0, c.repaints);
        EXPECT_EQ(grid.footerText(u"gl_sl"_s), c.shown);
    }
    // Across all seven acts, no footersUpdated was emitted.
    EXPECT_EQ(updated.count(), 0);
}

// ---- Formats ---------------------------------------------------------------------

TEST_F(DataGridTest, CellsAndFootersShowTheirFormats)
{
    // hideSign goes into the display. footer is what a Sum footer over the single row shows.
    struct Case
    {
        const char *name;
        Column column;
        QVariant value;
        bool hideSign;
        QString cell;
        QString footer;   // of a Sum footer over the one row
    };
    // In these cases money footers carry no sign. A negative quantity drops its leading zero, so
    // -0.5 shows -.50 while 0.5 shows 0.50. 0.1 + 0.2 shows 0.3, not its long binary expansion. A
    // text code keeps 00012 in the cell but sums as 12, dates sum as 0, and a null money cell is
    // empty while its footer reads 0.00.
    const Case cases[] = {
        {"money", {.field = u"v"_s, .format = Format::Money}, 1234.5, false, u"￥1,234.50"_s,
         u"1,234.50"_s},
        {"negative money", {.field = u"v"_s, .format = Format::Money}, -1234.5, false,
         u"-￥1,234.50"_s, u"-1,234.50"_s},
        {"money without sign", {.field = u"v"_s, .format = Format::Money}, 1234.5, true,
         u"1,234.50"_s, u"1,234.50"_s},
        {"money, own decimals", {.field = u"v"_s, .format = Format::Money, .decimals = 0}, 1234.5,
         false, u"￥1,235"_s, u"1,235"_s},
        {"quantity", {.field = u"v"_s, .format = Format::Quantity}, -0.5, false, u"-.50"_s,
         u"-.50"_s},
        {"positive quantity", {.field = u"v"_s, .format = Format::Quantity}, 0.5, false,
         u"0.50"_s, u"0.50"_s},
        {"unformatted", {.field = u"v"_s}, 1234567.5, false, u"1234567.5"_s, u"1234567.5"_s},
        {"unformatted sum", {.field = u"v"_s}, 0.1 + 0.2, false, u"0.3"_s, u"0.3"_s},
        {"unformatted integer", {.field = u"v"_s}, qlonglong(12), false, u"12"_s, u"12"_s},
        {"fixed", {.field = u"v"_s, .format = Format::Fixed, .decimals = 4}, 0.85, false,
         u"0.8500"_s, u"0.8500"_s},
        {"text code", {.field = u"v"_s, .format = Format::Text}, u"00012"_s, false, u"00012"_s,
         u"12"_s},
        {"date with time", {.field = u"v"_s, .format = Format::Date}, u"2019-01-15 10:22:33"_s,
         false, u"2019-01-15"_s, u"0"_s},
        {"date and time", {.field = u"v"_s, .format = Format::Date,
                           .datePattern = u"yyyy-MM-dd HH:mm"_s},
         u"2019-01-15 10:22:33"_s, false, u"2019-01-15 10:22"_s, u"0"_s},
        {"null money", {.field = u"v"_s, .format = Format::Money}, QVariant(), false, QString(),
         u"0.00"_s},
    };
    // Taken by value so the footer can be set on the copy while the case table stays const.
    for (Case c : cases) {
        c.column.footer = Footer{Footer::Kind::Sum};
        DataGrid grid;
        grid.setDisplay({.hideCurrencySign = c.hideSign});
        grid.setColumns({c.column});
        grid.setRows(rowsOf({u"v"_s}, {{c.value}}));
        EXPECT_EQ(grid.displayText(0, u"v"_s), c.cell) << c.name;
        // The model's display role must give the same text as displayText.
        EXPECT_EQ(grid.model()->index(0, 0).data().toString(), c.cell) << c.name;
        EXPECT_EQ(grid.footerText(u"v"_s), c.footer) << c.name;
    }
}

TEST_F(DataGridTest, DecimalsAndSignFollowTheDisplayItsOwnerGives)
{
    DataGrid grid;
    grid.setColumns({{.field = u"m"_s, .format = Format::Money, .footer = Footer{Footer::Kind::Sum}},
                     {.field = u"q"_s, .format = Format::Quantity},
                     {.field = u"own"_s, .format = Format::Money, .decimals = 1}});
    grid.setRows(rowsOf({u"m"_s, u"q"_s, u"own"_s}, {{2.345, -1.5, 2.345}}));
    // Before its owner says anything: two decimals and the sign.
    EXPECT_EQ(grid.displayText(0, u"m"_s), u"￥2.35"_s);
    EXPECT_EQ(grid.displayText(0, u"q"_s), u"-1.50"_s);

    // The grid reads no login state of its own.
    Session::state().paramMoneyDecimals = 4;
    Session::state().paramHideCurrencySign = u"1"_s;
    EXPECT_EQ(grid.displayText(0, u"m"_s), u"￥2.35"_s);

    // Spied on the shown model, which is what the view draws from.
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    // Three money decimals, none for quantities, and no sign. 2.345 shows in full and -1.5 rounds
    // to -2, while own keeps its single decimal, so 2.345 shows as 2.3.
    grid.setDisplay({.moneyDecimals = 3, .qtyDecimals = 0, .hideCurrencySign = true});
    EXPECT_GE(changed.count(), 1); // the view draws the cells anew
    EXPECT_EQ(grid.displayText(0, u"m"_s), u"2.345"_s);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString(), u"2.345"_s);
    EXPECT_EQ(grid.displayText(0, u"q"_s), u"-2"_s);
    EXPECT_EQ(grid.displayText(0, u"own"_s), u"2.3"_s); // a column's own decimals stay
    EXPECT_EQ(grid.footerText(u"m"_s), u"2.345"_s);
    // The export's number format follows the same decimals and leaves out the sign.
    EXPECT_EQ(grid.exportGrid().rows.at(0).at(0).format(), u"#,##0.000;-#,##0.000"_s);
}

// ---- Columns and rights ------------------------------------------------------------

TEST_F(DataGridTest, ColumnsWithoutTheRightsTheOwnerGrantsStayHidden)
{
    struct Case
    {
        // granted is the rights mask. costShown is expected for the CostRight column and bothShown
        // for the column that needs both rights.
        const char *what;
        int granted;
        bool costShown;
        bool bothShown;
    };
    const Case cases[] = {
        {"both", Grid::CostRight | Grid::SalePriceRight, true, true},
        {"cost", Grid::CostRight, true, false},
        {"sale price", Grid::SalePriceRight, false, false},
        {"none", Grid::NoRight, false, false},
    };
    for (const Case &c : cases) {
        // Granting before or after the columns are declared must give the same result.
        for (bool beforeColumns : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (beforeColumns ? ", given first" : ", given later"));
            DataGrid grid;
            if (beforeColumns)
                grid.setDisplay({.rights = c.granted});
            grid.setColumns({{.field = u"g_sn"_s},
                             {.field = u"g_pjjj"_s, .rights = Grid::CostRight},
                             {.field = u"kcpjje"_s,
                              .rights = Grid::CostRight | Grid::SalePriceRight}});
            grid.setRows(rowsOf({u"g_sn"_s, u"g_pjjj"_s, u"kcpjje"_s}, {{u"1"_s, 2.0, 3.0}}));
            if (!beforeColumns)
                grid.setDisplay({.rights = c.granted});
            // Missing rights override both an explicit show and restored column states that ask
            // for both columns to be shown.
            grid.setColumnVisible(u"g_pjjj"_s, true);
            grid.restoreColumnStates({{u"kcpjje"_s, 90, true}, {u"g_pjjj"_s, 90, true}});
            EXPECT_EQ(grid.isColumnShown(u"g_pjjj"_s), c.costShown);
            EXPECT_EQ(grid.isColumnShown(u"kcpjje"_s), c.bothShown);
            // Section 1 is g_pjjj, the second declared column.
            EXPECT_EQ(grid.view()->horizontalHeader()->isSectionHidden(1), !c.costShown);
            // A column hidden for lack of rights is left out of the export too.
            EXPECT_EQ(grid.exportGrid().titles.contains(u"kcpjje"_s), c.bothShown);
        }
    }

    // A grid reads no rights of its own: a login granting everything shows
    // nothing its owner did not grant, and a later grant takes effect.
    Session::state().rightShowCost = u"1"_s;
    DataGrid grid;
    grid.setColumns({{.field = u"g_pjjj"_s, .rights = Grid::CostRight}});
    EXPECT_FALSE(grid.isColumnShown(u"g_pjjj"_s));
    grid.setDisplay({.rights = Grid::CostRight});
    EXPECT_TRUE(grid.isColumnShown(u"g_pjjj"_s));
    grid.setColumnAllowed(u"g_pjjj"_s, false); // a window's own right
    EXPECT_FALSE(grid.isColumnShown(u"g_pjjj"_s));
    // An empty display grants no rights, so the column is hidden again.
    grid.setDisplay({});
    EXPECT_FALSE(grid.isColumnShown(u"g_pjjj"_s));
}

TEST_F(DataGridTest, TheLoginsDisplayCarriesItsRightsAndParameters)
{
    struct Case
    {
        const char *cost;
        const char *sale;
        const char *hideSign;
        int money;
        int qty;
        // The display fields in order are rights, money decimals, quantity decimals and hide sign.
        Grid::Display expected;
    };
    // "1" and "True" grant a right, while "0", an empty string and "False" do not. The decimals
    // pass through unchanged.
    const Case cases[] = {
        {"1", "1", "0", 2, 2, {Grid::CostRight | Grid::SalePriceRight, 2, 2, false}},
        {"1", "0", "1", 3, 0, {Grid::CostRight, 3, 0, true}},
        {"0", "True", "False", 4, 3, {Grid::SalePriceRight, 4, 3, false}},
        {"", "", "", 2, 2, {Grid::NoRight, 2, 2, false}},
    };
    for (const Case &c : cases) {
        Session::State &state = Session::state();
        state.rightShowCost = QString::fromLatin1(c.cost);
        state.rightShowSalePrice = QString::fromLatin1(c.sale);
        state.paramHideCurrencySign = QString::fromLatin1(c.hideSign);
        state.paramMoneyDecimals = c.money;
        state.paramQtyDecimals = c.qty;
        // ofLogin turns the login state written above into a Display.
        const Grid::Display display = GridDisplay::ofLogin();
        EXPECT_EQ(display.rights, c.expected.rights) << c.cost << '/' << c.sale;
        EXPECT_EQ(display.moneyDecimals, c.expected.moneyDecimals);
        EXPECT_EQ(display.qtyDecimals, c.expected.qtyDecimals);
        EXPECT_EQ(display.hideCurrencySign, c.expected.hideCurrencySign) << c.hideSign;
    }
}

TEST_F(DataGridTest, UndeclaredFieldsFollowHiddenOrAllShowWithoutDeclarations)
{
    const Db::Rows rows = rowsOf({u"a"_s, u"b"_s, u"c"_s}, {{1, 2, 3}});
    DataGrid plain;
    plain.setRows(rows);
    // With nothing declared, every field shows in the rows' order, titled by its name.
    EXPECT_EQ(plain.shownFields(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(plain.model()->headerData(1, Qt::Horizontal).toString(), u"b"_s);

    DataGrid declared;
    declared.setColumns({{.field = u"c"_s, .caption = u"丙"_s}, {.field = u"missing"_s}});
    declared.setRows(rows);
    // Declared columns come first in declared order, including one the rows lack. Undeclared
    // fields follow in the rows' order.
    EXPECT_EQ(declared.fields(), (QStringList{u"c"_s, u"missing"_s, u"a"_s, u"b"_s}));
    // Once any column is declared, undeclared fields stay hidden. The declared but missing field
    // is shown, and it is empty.
    EXPECT_EQ(declared.shownFields(), (QStringList{u"c"_s, u"missing"_s}));
    EXPECT_EQ(declared.displayText(0, u"missing"_s), QString());
    EXPECT_EQ(declared.model()->headerData(0, Qt::Horizontal).toString(), u"丙"_s);
}

// ---- Models -------------------------------------------------------------------------

TEST_F(DataGridTest, ModelsPassTheModelTesterThroughEveryChange)
{
    seedLedger(300);
    DataGrid grid;
    // Fatal mode aborts at the first broken model rule. Every call below must therefore keep both
    // the source model and the shown model consistent, from loading through filtering and sorting
    // to new columns, a check-state edit and clearing.
    QAbstractItemModelTester source(grid.sourceModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester shown(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    showGrid(grid);
    grid.setColumns(ledgerColumns());
    grid.open(ledgerSql);
    grid.setDisplay({.moneyDecimals = 4, .hideCurrencySign = true});
    grid.setDisplay(bothRights);
    grid.setRowNumbers(true);
    grid.setFilter({{u"g_name"_s, Op::Contains, u"笔"_s}});
    grid.sortBy(u"gl_zje"_s, Qt::DescendingOrder);
    grid.setHeaderFilter(u"gl_flag"_s, u"cj"_s);
    grid.setCurrentRow(grid.shownRows().value(3));
    grid.clearSort();
    grid.clearFilter();
    grid.setColumns({{.field = u"g_sn"_s}, {.field = u"flag"_s, .format = Format::Tick, .edit = Grid::Edit::Tick}});
    grid.setRows(rowsOf({u"g_sn"_s, u"flag"_s}, {{u"1"_s, 0}, {u"2"_s, 1}}));
    // A tick column accepts CheckStateRole edits through the shown model.
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(0, 1), Qt::Checked, Qt::CheckStateRole));
    grid.setRowColourHook([](int row) { return row == 0 ? QColor(Qt::red) : QColor(); });
    grid.clear();
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

// ---- Current row, shared query, signals -----------------------------------------------

TEST_F(DataGridTest, CurrentRowAndSharedQueryMoveTogether)
{
    seedLedger(50);
    // The query is registered by name on the data module and fetched by the same name. Opening it
    // before setQuery gives the grid its rows at once.
    m_dataModule->registerQuery(u"Q_GridTest"_s, ledgerSql);
    Db::SharedQuery &query = Db::query(u"Q_GridTest"_s);
    query.open();
    DataGrid grid;
    grid.setDisplay(bothRights);
    grid.setColumns(ledgerColumns());
    showGrid(grid);
    QSignalSpy moved(&grid, &DataGrid::currentRowChanged);
    grid.setQuery(&query);
    EXPECT_EQ(grid.rowCount(), 50);
    // Right after setQuery, the query's row 0 is current in the grid.
    EXPECT_EQ(grid.currentRow(), 0);

    query.setCurrentIndex(7); // the query moves the grid
    EXPECT_EQ(grid.currentRow(), 7);
    grid.setCurrentRow(12); // and the grid moves the query
    EXPECT_EQ(query.currentIndex(), 12);
    EXPECT_EQ(query.current().text(u"gl_djh"_s), grid.currentText(u"gl_djh"_s));

    // A click on a row is a move too.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, u"g_name"_s));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(query.currentIndex(), 2);

    // Row 20 holds CJ260110021, since 10001 + 20 = 10021.
    ASSERT_TRUE(query.locate(u"gl_djh"_s, u"CJ260110021"_s));
    EXPECT_EQ(grid.currentRow(), 20);
    // CJ260110031 is row 30.
    ASSERT_TRUE(grid.locate(u"gl_djh"_s, u"CJ260110031"_s));
    EXPECT_EQ(query.currentIndex(), 30);
    // A failed locate leaves the current row where it was.
    EXPECT_FALSE(grid.locate(u"gl_djh"_s, u"nothing"_s));
    EXPECT_EQ(grid.currentRow(), 30);

    // Filtering the current row away moves both to the first row shown.
    grid.setFilter({{u"gl_flag"_s, Op::Equals, u"xs"_s}});
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(query.currentIndex(), 1);
    // Row 0, CJ260110001, is a cj row and hidden, so locate finds nothing among the shown rows.
    EXPECT_FALSE(grid.locate(u"gl_djh"_s, u"CJ260110001"_s)); // filtered out

    query.close();
    // Closing the query empties the grid and leaves no current row.
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.currentRow(), -1);
    query.open();
    EXPECT_EQ(grid.rowCount(), 50);
    // Of the 50 rows, the xs ones are 1, 7, 13, 19, 25, 31, 37, 43 and 49: nine in all.
    EXPECT_EQ(grid.shownRowCount(), 9); // the filter stays
    EXPECT_EQ(grid.currentRow(), 1);
    // The last currentRowChanged carried row 1.
    EXPECT_EQ(moved.last().at(0).toInt(), 1);
}

TEST_F(DataGridTest, RequeryKeepsTheCurrentRowByKeyOrPosition)
{
    seedLedger(10);
    DataGrid grid;
    grid.setDisplay(bothRights);
    grid.setColumns(ledgerColumns());
    // Newest document first, so row 0 holds CJ260110010 and row 4 holds CJ260110006.
    const QString byCode = u"select id, g_sn, g_name, gl_djh from jxc_goodslist order by gl_djh desc"_s;
    grid.open(byCode);
    grid.setCurrentRow(4);
    const QString number = grid.currentText(u"gl_djh"_s);
    Db::Tx tx;
    Db::execSql(u"insert into jxc_goodslist (g_sn, g_name, gl_djh) values ('1', '新', 'CJ269999999')"_s);
    tx.commit();

    grid.requery(u"gl_djh"_s); // the new row sorts first; the same document stays current
    EXPECT_EQ(grid.rowCount(), 11);
    EXPECT_EQ(grid.currentText(u"gl_djh"_s), number);
    // The inserted number sorts above all ten others, so the kept document moves from row 4 to row
    // 5.
    EXPECT_EQ(grid.currentRow(), 5);
    grid.requery(); // without a key: the same position
    EXPECT_EQ(grid.currentRow(), 5);
    EXPECT_NE(grid.currentText(u"gl_djh"_s), QString());
}

TEST_F(DataGridTest, ClicksSelectionAndPopupReachTheWindow)
{
    seedLedger(20);
    DataGrid grid;
    grid.setDisplay(bothRights);
    grid.setColumns(ledgerColumns());
    grid.open(ledgerSql);
    showGrid(grid);
    QSignalSpy doubled(&grid, &DataGrid::rowDoubleClicked);
    QSignalSpy popup(&grid, &DataGrid::popupRequested);
    // The menu that opens on a right-button release.
    QMenu menu;
    menu.addAction(u"查看单据(&Y)"_s);
    grid.setPopupMenu(&menu);

    // A double click as the desktop delivers it: press, release, double click, release.
    const QPoint row4 = cellCentre(grid, 4, u"g_sn"_s);
    QTest::mousePress(grid.view()->viewport(), Qt::LeftButton, {}, row4);
    QTest::mouseRelease(grid.view()->viewport(), Qt::LeftButton, {}, row4);
    QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, row4);
    QTest::mouseRelease(grid.view()->viewport(), Qt::LeftButton, {}, row4);
    // The full sequence produces exactly one rowDoubleClicked, carrying row 4.
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).toInt(), 4);

    // The right button makes the row under it current and pops the menu on release.
    QTest::mouseClick(grid.view()->viewport(), Qt::RightButton, {}, cellCentre(grid, 6, u"g_sn"_s));
    EXPECT_EQ(grid.currentRow(), 6);
    // One popupRequested was emitted and the menu is open. It is closed before the next clicks.
    EXPECT_EQ(popup.count(), 1);
    EXPECT_TRUE(menu.isVisible());
    menu.close();

    // Extended selection, reported in screen order.
    grid.sortBy(u"gl_djh"_s, Qt::DescendingOrder);
    // Sorted by document number descending, higher rows appear higher up. The current row 3 and
    // the control-clicked rows 9 and 5 therefore read back as 9, 5, 3.
    grid.setCurrentRow(3);
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellCentre(grid, 9, u"g_sn"_s));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellCentre(grid, 5, u"g_sn"_s));
    EXPECT_EQ(grid.selectedRows(), (QList<int>{9, 5, 3}));
    // selectAll reaches all 20 loaded rows.
    grid.selectAll();
    EXPECT_EQ(grid.selectedRows().size(), 20);
}

// ---- Sorting and the header filter -----------------------------------------------------

TEST_F(DataGridTest, HeaderClicksSortEveryRowAndKeepTheCurrentRow)
{
    DataGrid grid;
    grid.setColumns({{.field = u"g_sn"_s, .format = Format::Text}, {.field = u"g_kc"_s, .width = 100},
                     {.field = u"g_name"_s, .width = 100}});
    grid.setRows(rowsOf({u"g_sn"_s, u"g_kc"_s, u"g_name"_s},
                        {{u"3"_s, 10.0, u"b"_s}, {u"10"_s, 9.5, u"A"_s}, {u"2"_s, QVariant(), u"c"_s},
                         {u"1"_s, -1.0, u"B"_s}}));
    showGrid(grid);
    // Row 1, code 10, stays current through every sort below.
    grid.setCurrentRow(1);
    QSignalSpy requested(&grid, &DataGrid::sortRequested);
    QHeaderView *header = grid.view()->horizontalHeader();
    // Clicks 20 pixels inside the section's right edge, away from the drop-down arrow that a click
    // near the left edge opens.
    auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) - 20,
                                 header->height() / 2));
    };
    auto column = [&](const QString &field) {
        QStringList out;
        for (int row : grid.shownRows())
            out << grid.text(row, field);
        return out;
    };
    clickHeader(1);
    // Numbers sort as numbers, with the null first.
    EXPECT_EQ(column(u"g_kc"_s), (QStringList{u""_s, u"-1"_s, u"9.5"_s, u"10"_s})); // empty first
    EXPECT_EQ(grid.sortField(), u"g_kc"_s);
    clickHeader(1);
    EXPECT_EQ(column(u"g_kc"_s), (QStringList{u"10"_s, u"9.5"_s, u"-1"_s, u""_s}));
    EXPECT_EQ(grid.sortOrder(), Qt::DescendingOrder);
    clickHeader(2);
    EXPECT_EQ(column(u"g_name"_s), (QStringList{u"A"_s, u"b"_s, u"B"_s, u"c"_s})); // ignoring case
    clickHeader(0);
    // Text format compares codes as strings, so 10 sorts before 2.
    EXPECT_EQ(column(u"g_sn"_s), (QStringList{u"1"_s, u"10"_s, u"2"_s, u"3"_s})); // codes as text
    EXPECT_EQ(grid.currentRow(), 1);
    // Each of the four clicks asked for a sort.
    EXPECT_EQ(requested.count(), 4);

    // Windows that let the database sort keep the order they read.
    grid.setSortByCaller(true);
    clickHeader(1);
    EXPECT_EQ(column(u"g_sn"_s), (QStringList{u"3"_s, u"10"_s, u"2"_s, u"1"_s}));
    EXPECT_EQ(requested.last().at(0).toString(), u"g_kc"_s);
}

TEST_F(DataGridTest, HeaderDropDownFiltersByAShownValue)
{
    seedLedger(60);
    DataGrid grid;
    grid.setDisplay(bothRights);
    grid.setColumns(ledgerColumns());
    grid.open(ledgerSql);
    showGrid(grid);
    QHeaderView *header = grid.view()->horizontalHeader();
    const int flagColumn = grid.fields().indexOf(u"gl_flag"_s);
    // A click 10 pixels from the left edge opens the header's filter menu instead of sorting.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(flagColumn) + 10, header->height() / 2));
    QMenu *menu = header->findChild<QMenu *>(u"headerFilterMenu"_s);
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    // An all-rows entry first, then each distinct flag in sorted order.
    EXPECT_EQ(items, (QStringList{u"(全部)"_s, u"cj"_s, u"ct"_s, u"ly"_s, u"sc"_s, u"xs"_s, u"xt"_s}));
    EXPECT_TRUE(grid.sortField().isEmpty()); // the arrow does not sort
    // Index 5 is xs.
    menu->actions().at(5)->trigger();
    menu->close();
    EXPECT_EQ(grid.headerFilters().value(u"gl_flag"_s), u"xs"_s);
    // Sixty rows give ten per flag.
    EXPECT_EQ(grid.shownRowCount(), 10);
    EXPECT_EQ(grid.footerText(u"g_name"_s), u"记录数：10"_s);

    // Money columns filter by what they show.
    const QString shown = grid.displayText(grid.shownRows().first(), u"gl_zje"_s);
    grid.setHeaderFilter(u"gl_zje"_s, shown);
    EXPECT_GE(grid.shownRowCount(), 1);
    for (int row : grid.shownRows())
        EXPECT_EQ(grid.displayText(row, u"gl_zje"_s), shown);
    grid.clearHeaderFilter(u"gl_zje"_s);
    grid.clearHeaderFilter(u"gl_flag"_s);
    // Clearing both filters shows all sixty rows again.
    EXPECT_EQ(grid.shownRowCount(), 60);
}

// ---- Editing, icons, row numbers, colours -------------------------------------------------

TEST_F(DataGridTest, EditsAreReportedAndKeptWithoutTouchingTheDatabase)
{
    // Row 0 is ticked with field g_name; row 1 is unticked with an empty field.
    Db::Tx tx;
    Db::execSql(u"insert into jxc_importchk (i_fieldid, i_excelfield, i_sele, i_image) "
                "values ('g_name', '名称', 1, 0), ('', '备注', 0, 0)"_s);
    tx.commit();
    // A dump of the account set, compared at the end to show that edits stay in the grid.
    const QString before = TestDb::dump(Db::accountSet());
    DataGrid grid;
    grid.setColumns({{.field = u"i_sele"_s, .width = 40, .format = Format::Tick, .edit = Grid::Edit::Tick},
                     {.field = u"i_image"_s, .width = 30, .format = Format::Icon,
                      .icons = {QIcon(QPixmap(8, 8))}},
                     {.field = u"i_excelfield"_s, .caption = u"Excel文件的字段"_s, .width = 140},
                     {.field = u"i_fieldid"_s, .caption = u"数据库的字段"_s, .width = 140,
                      .edit = Grid::Edit::DropDown, .items = {u"g_sn"_s, u"g_name"_s, u"g_bz"_s}}});
    // The field column is editable only on ticked rows.
    grid.setCellEditableHook([&grid](int row, const QString &field) {
        // Other fields pass the hook, but only columns with an edit kind become editable, so the
        // plain text column stays read-only.
        return field != u"i_fieldid" || grid.value(row, u"i_sele"_s).toInt() == 1;
    });
    grid.open(u"select * from jxc_importchk order by id"_s);
    showGrid(grid);
    QSignalSpy edited(&grid, &DataGrid::cellEdited);

    // Clicking row 1's unticked box reports cellEdited with the row, the field and the new value:
    // 1, i_sele, 1.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, u"i_sele"_s));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 1);
    EXPECT_EQ(edited.at(0).at(1).toString(), u"i_sele"_s);
    EXPECT_EQ(edited.at(0).at(2).toInt(), 1);
    EXPECT_EQ(grid.value(1, u"i_sele"_s).toInt(), 1);

    // Row 1 is now ticked, so the hook lets the drop-down open.
    grid.editCell(1, u"i_fieldid"_s);
    auto *combo = grid.view()->findChild<QComboBox *>(u"gridDropDown"_s);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(2);
    // setCurrentIndex alone emits no activated, so the user's pick is emitted by hand. Index 2 is
    // g_bz.
    emit combo->activated(2);
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.at(1).at(2).toString(), u"g_bz"_s);
    EXPECT_EQ(grid.text(1, u"i_fieldid"_s), u"g_bz"_s);

    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, u"i_sele"_s));
    // Row 0 started ticked, so the click unticks it.
    EXPECT_EQ(grid.value(0, u"i_sele"_s).toInt(), 0);
    const QModelIndex field0 = grid.model()->index(0, 3);
    EXPECT_FALSE(grid.model()->flags(field0) & Qt::ItemIsEditable); // unticked now
    // Column 2 has no edit kind, so it stays read-only even though the hook allows it.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsEditable);

    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    // The icon column shows its icon as decoration and has no text.
    EXPECT_EQ(grid.model()->index(0, 1).data(Qt::DecorationRole).typeId(), QMetaType::QIcon);
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QString());
}

TEST_F(DataGridTest, RowNumbersMarkTheCurrentRowAndTheColourHookPaintsRows)
{
    DataGrid grid;
    grid.setColumns({{.field = u"g_kc"_s, .format = Format::Quantity}, {.field = u"g_zdkc"_s}});
    grid.setRows(rowsOf({u"g_kc"_s, u"g_zdkc"_s}, {{3.0, 5.0}, {5.0, 5.0}, {1.0, 0.0}}));
    grid.setRowNumbers(true);
    grid.setRowColourHook([&grid](int row) {
        return grid.value(row, u"g_kc"_s).toDouble() < grid.value(row, u"g_zdkc"_s).toDouble()
            ? QColor(Qt::red) : QColor();
    });
    grid.sortBy(u"g_kc"_s, Qt::DescendingOrder);
    // Sorted by g_kc descending, the shown order is row 1 (5), row 0 (3), row 2 (1). Making row 0
    // current puts the current row in second place.
    grid.setCurrentRow(0);
    const QAbstractItemModel *m = grid.model();
    QStringList numbers;
    for (int r = 0; r < 3; ++r)
        numbers << m->headerData(r, Qt::Vertical).toString();
    // Row numbers count screen positions, not row indices.
    EXPECT_EQ(numbers, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    // Shown position 1 holds row 0, which is current, and its number is red.
    EXPECT_EQ(m->headerData(1, Qt::Vertical, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->headerData(0, Qt::Vertical, Qt::ForegroundRole).isValid());
    EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red)); // 3 < 5
    EXPECT_FALSE(m->index(0, 0).data(Qt::ForegroundRole).isValid());                    // 5 = 5
}

TEST_F(DataGridTest, AutoColumnWidthFillsTheGridUntilSwitchedOff)
{
    DataGrid grid;
    grid.setColumns({{.field = u"a"_s, .width = 100}, {.field = u"b"_s, .width = 300},
                     {.field = u"c"_s, .visible = false}});
    grid.setRows(rowsOf({u"a"_s, u"b"_s, u"c"_s}, {{1, 2, 3}}));
    grid.setAutoColumnWidth(true);
    showGrid(grid, QSize(600, 200));
    // Only the shown columns a and b share the viewport; hidden c takes no width.
    const int available = grid.view()->viewport()->width();
    EXPECT_EQ(grid.columnWidth(u"a"_s) + grid.columnWidth(u"b"_s), available);
    // The shares follow the declared widths of 100 and 300, within 3 pixels of rounding.
    EXPECT_NEAR(grid.columnWidth(u"b"_s), 3 * grid.columnWidth(u"a"_s), 3);
    grid.resize(800, 200);
    QApplication::processEvents();
    // A resize fills the new width again.
    EXPECT_EQ(grid.columnWidth(u"a"_s) + grid.columnWidth(u"b"_s), grid.view()->viewport()->width());
    const int a = grid.columnWidth(u"a"_s);
    grid.setAutoColumnWidth(false);
    grid.resize(500, 200);
    QApplication::processEvents();
    // With auto width switched off, the widths stay as they were through the resize.
    EXPECT_EQ(grid.columnWidth(u"a"_s), a);
}

// ---- Export -------------------------------------------------------------------------

double shownNumber(QString text)
{
    text.remove(u"￥"_s).remove(u','); // "-.50" reads as -0.5
    return text.toDouble();
}

TEST_F(DataGridTest, ExportOfShownRowsReadsBackAsTheGridShowsThem)
{
    seedLedger(400);
    DataGrid grid;
    grid.setDisplay(bothRights);
    QList<Column> columns = ledgerColumns();
    // A computed column with four fixed decimals.
    columns << Column{.field = u"rate"_s, .caption = u"折扣"_s, .format = Format::Fixed, .decimals = 4};
    grid.setColumns(columns);
    grid.open(u"select id, g_sn, g_name, g_jm, gl_flag, gl_sl, gl_zje, gl_kdrq, gl_zje/1000.0 as rate "
              "from jxc_goodslist order by id"_s);
    showGrid(grid);
    // Both criteria must hold.
    grid.setFilter({{u"g_name"_s, Op::Contains, u"笔"_s}, {u"gl_flag"_s, Op::Equals, u"xs"_s}},
                   Grid::Combine::And);
    grid.sortBy(u"gl_zje"_s, Qt::DescendingOrder);
    grid.setColumnVisible(u"gl_flag"_s, false);
    grid.view()->horizontalHeader()->moveSection(0, 3); // the user drags 商品编号 behind 数量

    // The name holds a blank and a # and ends in .xls. The file is written with .xlsx, and that
    // path is returned.
    const QString path = grid.exportXlsx(home() + u"/导出 #1.xls"_s);
    EXPECT_TRUE(path.endsWith(u".xlsx"_s));
    const Sheet::Table table = Sheet::readFirstSheet(path);
    const QStringList shown = grid.shownFields();
    QStringList captions;
    for (const QString &f : shown)
        captions << grid.column(f).caption;
    // The titles are the captions of the shown columns in screen order, skipping the hidden flag
    // column.
    EXPECT_EQ(table.titles(), captions);
    EXPECT_EQ(captions.first(), u"商品名称"_s);
    const QList<int> rows = grid.shownRows();
    ASSERT_EQ(table.rowCount(), rows.size());
    // The filter must keep enough rows for the comparison to mean something.
    ASSERT_GT(rows.size(), 10);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < shown.size(); ++c) {
            const QString display = grid.displayText(rows[r], shown[c]);
            const QString cell = table.cell(r, c);
            const Format format = grid.column(shown[c]).format;
            // Number columns are stored as numbers, so they are compared by value against the
            // display with sign and grouping stripped. Every other column must match as text.
            if (format == Format::Money || format == Format::Quantity || format == Format::Fixed)
                EXPECT_DOUBLE_EQ(cell.toDouble(), shownNumber(display)) << r << " " << c;
            else
                EXPECT_EQ(cell, display) << r << " " << c;
        }
    }
}

TEST_F(DataGridTest, ExportKeepsCodesAsTextAndTheBandRow)
{
    DataGrid grid;
    grid.setColumns({{.field = u"g_sn"_s, .caption = u"商品编号"_s, .format = Format::Text},
                     {.field = u"sqsl"_s, .caption = u"数量"_s, .format = Format::Quantity},
                     {.field = u"sqje"_s, .caption = u"金额"_s, .format = Format::Money},
                     {.field = u"rksl"_s, .caption = u"数量"_s, .format = Format::Quantity}});
    // Each band gives its title and the fields under it.
    grid.setBands({{u"商品信息"_s, {u"g_sn"_s}}, {u"上期"_s, {u"sqsl"_s, u"sqje"_s}},
                   {u"入库"_s, {u"rksl"_s}}});
    grid.setRows(rowsOf({u"g_sn"_s, u"sqsl"_s, u"sqje"_s, u"rksl"_s}, {{u"00012"_s, 2.0, 24.5, -0.5}}));
    const Sheet::Grid sheet = grid.exportGrid();
    ASSERT_EQ(sheet.bands.size(), 3);
    EXPECT_EQ(sheet.bands[1].title, u"上期"_s);
    // A band spans as many columns as it has fields.
    EXPECT_EQ(sheet.bands[1].span, 2);
    // Column 0 is stored as text, so the code keeps its leading zeros, as 00012 below shows.
    EXPECT_TRUE(sheet.textColumns.contains(0));
    EXPECT_EQ(sheet.rows[0][2].kind(), Sheet::Cell::Kind::Number);
    EXPECT_EQ(sheet.rows[0][2].format(), u"\"￥\"#,##0.00;-\"￥\"#,##0.00"_s);
    // Its negative part drops the leading zero, the way the grid shows -.50.
    EXPECT_EQ(sheet.rows[0][3].format(), u"#0.00;-#.00"_s);

    // readBook gives raw cells by row and column: row 0 holds each band at its first column, row 1
    // the captions, and row 2 the data.
    const Sheet::RawBook book = Sheet::readBook(grid.exportXlsx(home() + u"/bands.xlsx"_s));
    const auto &cells = book.sheets.at(0).cells;
    EXPECT_EQ(cells.value(0).value(1), u"上期"_s);
    EXPECT_EQ(cells.value(0).value(3), u"入库"_s);
    EXPECT_EQ(cells.value(1).value(3), u"数量"_s);
    EXPECT_EQ(cells.value(2).value(0), u"00012"_s);
    // The quantity is stored as the number -0.5.
    EXPECT_EQ(cells.value(2).value(3), u"-0.5"_s);

    // Hiding a banded column narrows its band.
    grid.setColumnVisible(u"sqje"_s, false);
    // The 上期 band loses sqje and spans one column.
    EXPECT_EQ(grid.exportGrid().bands[1].span, 1);
}

TEST_F(DataGridTest, ExportStoresEachNumberAsItIsShown)
{
    // Values as sums and products leave them; each column stores what it
    // shows, under its own display format.
    DataGrid grid;
    grid.setDisplay(bothRights);
    grid.setColumns({{.field = u"name"_s, .caption = u"名称"_s, .format = Format::Text},
                     {.field = u"amount"_s, .caption = u"金额"_s, .format = Format::Money},
                     {.field = u"qty"_s, .caption = u"数量"_s, .format = Format::Quantity},
                     {.field = u"rate"_s, .caption = u"折扣"_s, .format = Format::Fixed, .decimals = 4},
                     {.field = u"plain"_s, .caption = u"数"_s}});
    struct Case
    {
        const char *name;
        double amount, qty, rate, plain;
        const char *shownAmount;
        // as stored in the sheet
        const char *amountText, *qtyText, *rateText, *plainText;
    };
    // Each stored text is the shown value without trailing zeros. 92.40 stores 92.4, the product
    // 24 * 0.1 * 3 stores 7.2, and -1.005, shown as -￥1.01, stores -1.01. The unformatted column
    // keeps 15 significant digits, 1.23456789012346.
    const Case cases[] = {
        {"two decimals", 92.4, 1, 0.9, 92.4, "￥92.40", "92.4", "1", "0.9", "92.4"},
        {"a product", 4.35 * 100, 24 * 0.1 * 3, 0.3 * 3, 4.35 * 100, "￥435.00", "435", "7.2",
         "0.9", "435"},
        {"a sum", 0.1 + 0.2, 0.1 + 0.7, 0.85, 0.1 + 0.2, "￥0.30", "0.3", "0.8", "0.85", "0.3"},
        {"more decimals than shown", -1.005, 2.0049, 0.12345, 1.23456789012345678, "-￥1.01", "-1.01",
         "2", "0.1235", "1.23456789012346"},
    };
    QList<QVariantList> data;
    for (const Case &c : cases)
        data << QVariantList{QString::fromLatin1(c.name), c.amount, c.qty, c.rate, c.plain};
    grid.setRows(rowsOf({u"name"_s, u"amount"_s, u"qty"_s, u"rate"_s, u"plain"_s}, data));

    const QString path = grid.exportXlsx(home() + u"/金额.xlsx"_s);
    const Sheet::Table table = Sheet::readFirstSheet(path);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(grid.displayText(i, u"amount"_s), QString::fromUtf8(c.shownAmount)) << c.name;
        EXPECT_EQ(table.cell(i, u"金额"_s), QString::fromLatin1(c.amountText)) << c.name;
        // Sheet row 1 holds the titles, so case i sits on row i + 2. Columns B to E are amount,
        // quantity, rate and plain.
        const QString row = QString::number(i + 2);
        EXPECT_EQ(XlsxParts::storedValue(path, u"B"_s + row), QString::fromLatin1(c.amountText)) << c.name;
        EXPECT_EQ(XlsxParts::storedValue(path, u"C"_s + row), QString::fromLatin1(c.qtyText)) << c.name;
        EXPECT_EQ(XlsxParts::storedValue(path, u"D"_s + row), QString::fromLatin1(c.rateText)) << c.name;
        EXPECT_EQ(XlsxParts::storedValue(path, u"E"_s + row), QString::fromLatin1(c.plainText)) << c.name;
    }
    // The money format the grid shows stays the cell's format.
    EXPECT_TRUE(XlsxParts::part(path, "xl/styles.xml").contains("&quot;￥&quot;#,##0.00"));
}

TEST_F(DataGridTest, ExportAsksForTheFileAndACancelWritesNothing)
{
    DataGrid grid;
    grid.setRows(rowsOf({u"a"_s}, {{1}}));
    // An empty answer from the file dialog counts as a cancel: nothing is written and an empty
    // path comes back.
    m_files.queue(QString());
    EXPECT_EQ(grid.exportWithDialog(), QString());
    m_files.queue(home() + u"/list.xls"_s);
    // The .xls answer is written as .xlsx.
    EXPECT_EQ(grid.exportWithDialog(), home() + u"/list.xlsx"_s);
    EXPECT_EQ(Sheet::readFirstSheet(home() + u"/list.xlsx"_s).titles(), QStringList{u"a"_s});
    // Both calls opened the dialog with the export caption.
    EXPECT_EQ(m_files.captions(), (QStringList{u"导出Excel表格"_s, u"导出Excel表格"_s}));
}

// ---- Screenshots ----------------------------------------------------------------------

TEST_F(DataGridTest, GalleryOfGrids)
{
    seedLedger(200);
    DataGrid grid;
    grid.setDisplay(bothRights);
    grid.setColumns(ledgerColumns());
    grid.open(ledgerSql);
    grid.setRowNumbers(true);
    showGrid(grid, QSize(760, 320));
    // Keeps an image of the grid with its footers and row numbers.
    saveScreenshot(grid, u"grid_footers"_s);

    grid.setFilter({{u"g_jm"_s, Op::Contains, u"b"_s}, {u"gl_flag"_s, Op::Equals, u"xs"_s}});
    grid.setHeaderFilter(u"g_name"_s, u"钢笔"_s);
    grid.sortBy(u"gl_zje"_s, Qt::DescendingOrder);
    QApplication::processEvents();
    // The count footer follows the shown rows after the code filter, the header filter and the
    // sort.
    EXPECT_EQ(grid.footerText(u"g_name"_s), u"记录数："_s + QString::number(grid.shownRowCount()));
    saveScreenshot(grid, u"grid_filtered"_s);

    DataGrid banded;
    banded.setColumns({{.field = u"gl_djh"_s, .caption = u"单据号"_s, .width = 110,
                        .footer = {Footer::Kind::Count, u"记录数："_s}},
                       {.field = u"g_name"_s, .caption = u"商品名称"_s},
                       {.field = u"dnote"_s, .caption = u"单据类型"_s},
                       {.field = u"gl_sqsl"_s, .caption = u"数量"_s, .width = 60, .format = Format::Quantity},
                       {.field = u"gl_sqje"_s, .caption = u"金额"_s, .format = Format::Money},
                       {.field = u"rksl"_s, .caption = u"数量"_s, .width = 60, .format = Format::Quantity,
                        .footer = {Footer::Kind::Sum}},
                       {.field = u"rkje"_s, .caption = u"金额"_s, .format = Format::Money,
                        .footer = {Footer::Kind::Sum}},
                       {.field = u"cksl"_s, .caption = u"数量"_s, .width = 60, .format = Format::Quantity,
                        .footer = {Footer::Kind::Sum}},
                       {.field = u"ckje"_s, .caption = u"金额"_s, .format = Format::Money,
                        .footer = {Footer::Kind::Sum}}});
    banded.setBands({{u"商品信息"_s, {u"gl_djh"_s, u"g_name"_s, u"dnote"_s}},
                     {u"上期"_s, {u"gl_sqsl"_s, u"gl_sqje"_s}},
                     {u"入库"_s, {u"rksl"_s, u"rkje"_s}},
                     {u"出库"_s, {u"cksl"_s, u"ckje"_s}}});
    banded.setRows(rowsOf({u"gl_djh"_s, u"g_name"_s, u"dnote"_s, u"gl_sqsl"_s, u"gl_sqje"_s, u"rksl"_s,
                           u"rkje"_s, u"cksl"_s, u"ckje"_s},
                          {{u"CJ26120110001"_s, u"铅笔"_s, u"采购入库单"_s, 0.0, 0.0, 10.0, 120.0, 0.0, 0.0},
                           {u"XS26120210001"_s, u"铅笔"_s, u"商品销售单"_s, 10.0, 120.0, 0.0, 0.0, 2.5, 37.5},
                           {u"XT26120310001"_s, u"铅笔"_s, u"顾客退货单"_s, 7.5, 90.0, 0.5, 7.5, 0.0, 0.0}}));
    showGrid(banded, QSize(820, 220));
    // Once bands are set, the band row is a visible widget.
    EXPECT_TRUE(banded.findChild<QWidget *>(u"gridBands"_s)->isVisible());
    saveScreenshot(banded, u"grid_banded"_s);
}

} // namespace
