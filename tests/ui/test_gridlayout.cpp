/*
 * Checks how GridLayout saves and loads a DataGrid's column order, widths and visibility to an ini
 * file under Layout/, and how its layout-editing command works with the modal tip form. makeGrid
 * builds each grid the way a window does: display rights from the login first, then columns and
 * rows. Session state and hand-over are reset around every test, with the cost right on. A
 * layoutEditing of "1" arms the command to save; the tests check when load, save and the tip set
 * or clear it.
 */
#include "apppaths.h"
#include "datagrid.h"
#include "fixture.h"
#include "griddisplay.h"
#include "gridlayout.h"
#include "services/session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using Grid::Column;
using Grid::ColumnState;

// Failures print column states as field:width:visible.
namespace Grid {
// Found by argument-dependent lookup, so it must stay in namespace Grid for gtest to use it.
inline void PrintTo(const ColumnState &s, std::ostream *os)
{
    *os << s.field.toStdString() << ':' << s.width << ':' << (s.visible ? "shown" : "hidden");
}
} // namespace Grid

namespace {

// The stock query's columns, the two price columns behind the cost right.
QList<Column> stockColumns()
{
    // g_pjjj carries CostRight, the column the rights test hides; only g_name and g_bz declare a
    // width here.
    return {
        {.field = u"g_sn"_s, .caption = u"商品编号"_s, .format = Grid::Format::Text},
        {.field = u"g_name"_s, .caption = u"商品名称"_s, .width = 140},
        {.field = u"g_kc"_s, .caption = u"当前库存"_s, .format = Grid::Format::Quantity},
        {.field = u"g_pjjj"_s, .caption = u"成本价"_s, .format = Grid::Format::Money,
         .rights = Grid::CostRight},
        {.field = u"color_name"_s, .caption = u"颜色"_s},
        {.field = u"g_bz"_s, .caption = u"备注"_s, .width = 160},
    };
}

Db::Rows stockRows()
{
    // g_jm has a value in the row but no declared column.
    return Db::Rows({u"g_sn"_s, u"g_name"_s, u"g_kc"_s, u"g_pjjj"_s, u"color_name"_s, u"g_bz"_s, u"g_jm"_s},
                    {{u"10000001"_s, u"铅笔"_s, 12.0, 1.5, u"红"_s, QString(), u"QB"_s}});
}

QStringList fieldsOf(const QList<ColumnState> &states)
{
    QStringList out;
    for (const ColumnState &s : states)
        out << s.field;
    return out;
}

class GridLayoutTest : public HomeTest
{
protected:
    // rightShowCost "1" grants the cost right, so g_pjjj shows unless a test turns the right off.
    void SetUp() override
    {
        HomeTest::SetUp();
        Session::state() = Session::State{};
        Session::state().rightShowCost = u"1"_s;
        Session::handOver() = Session::HandOver{};
    }
    void TearDown() override
    {
        Session::state() = Session::State{};
        Session::handOver() = Session::HandOver{};
        HomeTest::TearDown();
    }

    // A grid as a window makes it: the login's rights handed in, then the
    // columns and rows.
    void makeGrid(DataGrid &grid, const QList<Column> &columns = stockColumns())
    {
        grid.setDisplay(GridDisplay::ofLogin());
        grid.setColumns(columns);
        grid.setRows(stockRows());
        grid.resize(900, 240);
        grid.show();
        // Lets pending events run, so the shown grid has settled before tests move or resize its
        // sections.
        QApplication::processEvents();
    }

    // Answers the modal tip with a key pressed on its focused control.
    static void answerTip(int key)
    {
        // Queued before the blocking call; it clicks the key on the tip's focused control, or on
        // the tip itself if nothing has focus.
        QTimer::singleShot(0, [key] {
            QWidget *form = QApplication::activeModalWidget();
            ASSERT_NE(form, nullptr);
            QWidget *target = form->focusWidget() ? form->focusWidget() : form;
            QTest::keyClick(target, Qt::Key(key));
        });
    }
};

// Moves 备注 (logical column 5) to visual place 1, widens logical section 1 (g_name) to 222 and
// hides color_name, then saves. It loads into a fresh grid that has auto width on. The states must
// match, auto width must end, and both save and load clear layoutEditing. shownFields lists the
// visible fields in visual order, so color_name is absent and g_bz comes second.
TEST_F(GridLayoutTest, LayoutRoundTripsOrderWidthsAndVisibility)
{
    DataGrid saved;
    makeGrid(saved);
    QHeaderView *header = saved.view()->horizontalHeader();
    header->moveSection(header->visualIndex(5), 1); // the user drags 备注 to second place
    header->resizeSection(1, 222);                  // and widens 商品名称
    saved.setColumnVisible(u"color_name"_s, false); // the colour parameter is off
    Session::handOver().layoutEditing = u"1"_s;
    GridLayout::saveGridLayout(u"kccx"_s, saved);
    EXPECT_EQ(m_messages.texts(), QStringList{u"布局调整成功！"_s});
    EXPECT_EQ(m_messages.shown().at(0).title, u"系统提示"_s);
    EXPECT_EQ(Session::handOver().layoutEditing, QString());
    EXPECT_TRUE(QFile::exists(AppPaths::path(u"Layout/kccx.ini"_s)));

    DataGrid loaded;
    makeGrid(loaded);
    loaded.setAutoColumnWidth(true);
    Session::handOver().layoutEditing = u"1"_s;
    GridLayout::loadGridLayout(u"kccx"_s, loaded);
    EXPECT_EQ(Session::handOver().layoutEditing, QString());
    EXPECT_FALSE(loaded.autoColumnWidth());
    EXPECT_EQ(loaded.columnStates(), saved.columnStates());
    EXPECT_EQ(loaded.shownFields(),
              (QStringList{u"g_sn"_s, u"g_bz"_s, u"g_name"_s, u"g_kc"_s, u"g_pjjj"_s}));
    EXPECT_EQ(loaded.columnWidth(u"g_name"_s), 222);
    EXPECT_EQ(loaded.view()->horizontalHeader()->visualIndex(5), 1);

    // Saving again writes the file anew: nothing of the longer layout stays.
    DataGrid small;
    // A one-column save must replace the file: loading it into the full grid leaves the six
    // declared columns in declared order.
    makeGrid(small, {{.field = u"g_sn"_s}});
    GridLayout::saveGridLayout(u"kccx"_s, small);
    DataGrid again;
    makeGrid(again);
    GridLayout::loadGridLayout(u"kccx"_s, again);
    EXPECT_EQ(fieldsOf(again.columnStates()).mid(0, 6),
              (QStringList{u"g_sn"_s, u"g_name"_s, u"g_kc"_s, u"g_pjjj"_s, u"color_name"_s, u"g_bz"_s}));
}

// With rightShowCost "0", loading hides g_pjjj although the file shows it. Saving from that grid
// still writes the column as shown, so a later load with the right shows it.
TEST_F(GridLayoutTest, ALayoutNeverShowsAColumnTheRightsHide)
{
    DataGrid saved;
    makeGrid(saved);
    GridLayout::saveGridLayout(u"kccx"_s, saved);

    // A role without the cost right: the stored layout shows 成本价, the grid does not.
    Session::state().rightShowCost = u"0"_s;
    DataGrid loaded;
    makeGrid(loaded);
    GridLayout::loadGridLayout(u"kccx"_s, loaded);
    EXPECT_FALSE(loaded.isColumnShown(u"g_pjjj"_s));
    EXPECT_TRUE(loaded.view()->horizontalHeader()->isSectionHidden(3));

    // Its own save keeps the column as asked for, so a role with the right
    // still sees it after loading that file.
    GridLayout::saveGridLayout(u"kccx"_s, loaded);
    Session::state().rightShowCost = u"1"_s;
    DataGrid later;
    makeGrid(later);
    GridLayout::loadGridLayout(u"kccx"_s, later);
    EXPECT_TRUE(later.isColumnShown(u"g_pjjj"_s));
}

// g_bz was moved first. On load, g_first, which the file does not know, keeps its declared first
// place and g_bz follows it. g_tym stays after g_name, and g_old, no longer declared, is dropped.
TEST_F(GridLayoutTest, ColumnsAddedSinceKeepTheirPlaceAndColumnsGoneAreDropped)
{
    DataGrid old;
    makeGrid(old, {{.field = u"g_sn"_s}, {.field = u"g_name"_s}, {.field = u"g_kc"_s},
                   {.field = u"g_old"_s}, {.field = u"g_bz"_s}});
    QHeaderView *header = old.view()->horizontalHeader();
    header->moveSection(header->visualIndex(4), 0); // 备注 first
    GridLayout::saveGridLayout(u"spxxgl"_s, old);

    // A later version added g_tym after g_name and g_first before everything,
    // and no longer has g_old.
    DataGrid now;
    makeGrid(now, {{.field = u"g_first"_s}, {.field = u"g_sn"_s}, {.field = u"g_name"_s},
                   {.field = u"g_tym"_s}, {.field = u"g_kc"_s}, {.field = u"g_bz"_s}});
    GridLayout::loadGridLayout(u"spxxgl"_s, now);
    EXPECT_EQ(now.shownFields(), (QStringList{u"g_first"_s, u"g_bz"_s, u"g_sn"_s, u"g_name"_s,
                                              u"g_tym"_s, u"g_kc"_s}));
    EXPECT_FALSE(now.hasColumn(u"g_old"_s));
}

TEST_F(GridLayoutTest, WithoutAFileOrWithAForeignFileTheGridStaysAsDeclared)
{
    // Missing, foreign, newer-version or unreadable files must leave every column state and auto
    // width as declared, while layoutEditing is still cleared.
    struct Case
    {
        const char *name;
        QByteArray file; // empty: no file
    };
    const Case cases[] = {
        {"no file", {}},
        {"not ours", "[General]\nsomething=else\n"},
        {"newer version", "[layout]\nversion=9\n[columns]\nsize=1\n1\\field=g_bz\n"},
        {"garbage", QByteArray("\x00\xff\xfe[[[=\n", 9)},
    };
    // Removing the file first keeps one case's file out of the next case.
    for (const Case &c : cases) {
        QFile::remove(AppPaths::path(u"Layout/kccx.ini"_s));
        if (!c.file.isEmpty())
            writeFile(u"Layout/kccx.ini"_s, c.file);
        DataGrid grid;
        makeGrid(grid);
        grid.setAutoColumnWidth(true);
        const QList<ColumnState> before = grid.columnStates();
        Session::handOver().layoutEditing = u"1"_s;
        GridLayout::loadGridLayout(u"kccx"_s, grid);
        EXPECT_EQ(Session::handOver().layoutEditing, QString()) << c.name;
        EXPECT_EQ(grid.columnStates(), before) << c.name;
        EXPECT_TRUE(grid.autoColumnWidth()) << c.name;
    }
}

TEST_F(GridLayoutTest, AFileThatCannotBeWrittenIsAnErrorAndNoSuccess)
{
    // A directory at the file's path makes the write fail. Save throws runtime_error, shows no
    // success message and leaves layoutEditing armed. A name that climbs out of Layout/ is refused
    // with invalid_argument.
    QDir().mkpath(AppPaths::path(u"Layout/kccx.ini"_s)); // a folder where the file belongs
    DataGrid grid;
    makeGrid(grid);
    Session::handOver().layoutEditing = u"1"_s;
    EXPECT_THROW(GridLayout::saveGridLayout(u"kccx"_s, grid), std::runtime_error);
    EXPECT_TRUE(m_messages.texts().isEmpty());
    EXPECT_EQ(Session::handOver().layoutEditing, u"1"_s);
    EXPECT_THROW(GridLayout::layoutFile(u"../x"_s), std::invalid_argument);
}

// TF_GridMsg is one shared instance whose labels are compared in findChildren order. For each key,
// runLayoutCommand with layoutEditing not "1" shows the tip: F5 arms editing with "1" and Esc
// clears it. Both keys end auto width and hide the tip. With "1", the caption changes, and the
// command saves and disarms.
TEST_F(GridLayoutTest, TipArmsTheSaveOnF5OnlyAndAlwaysEndsAutoWidth)
{
    TF_GridMsg &form = TF_GridMsg::instance();
    EXPECT_EQ(&form, &TF_GridMsg::instance());
    EXPECT_EQ(form.windowTitle(), u"列表信息界面布局调整操作提示"_s);
    EXPECT_EQ(form.findChild<QPushButton *>(u"btnOK"_s)->text(), u"确定(F5)"_s);
    EXPECT_EQ(form.findChild<QPushButton *>(u"btnCancel"_s)->text(), u"退出(Esc)"_s);
    QStringList texts;
    for (QLabel *l : form.findChildren<QLabel *>())
        texts << l->text();
    EXPECT_EQ(texts, (QStringList{u"操作提示："_s, u"您可以用鼠标调整当前列表中的列的宽度，"_s,
                                  u"可以使用鼠标移动列的位置。"_s, u"调整结束后使用"_s, u"鼠标右键"_s,
                                  u"保存调整的结果。"_s}));

    struct Case
    {
        const char *name;
        int key;
        QString editing;
    };
    const Case cases[] = {{"F5", Qt::Key_F5, u"1"_s}, {"Esc", Qt::Key_Escape, QString()}};
    for (const Case &c : cases) {
        DataGrid grid;
        makeGrid(grid);
        grid.setAutoColumnWidth(true);
        // "stale" is not "1", so the command shows the tip instead of saving, and the tip's answer
        // overwrites the value.
        Session::handOver().layoutEditing = u"stale"_s;
        EXPECT_EQ(GridLayout::layoutCommandCaption(), u"定义列表布局(&B)"_s);
        answerTip(c.key);
        GridLayout::runLayoutCommand(u"kccx"_s, grid); // not armed: the tip
        EXPECT_EQ(Session::handOver().layoutEditing, c.editing) << c.name;
        EXPECT_FALSE(grid.autoColumnWidth()) << c.name;
        EXPECT_FALSE(form.isVisible());
    }
    // Armed: the caption changes and the command saves.
    EXPECT_EQ(GridLayout::layoutCommandCaption(), QString(u"定义列表布局(&B)"_s));
    Session::handOver().layoutEditing = u"1"_s;
    EXPECT_EQ(GridLayout::layoutCommandCaption(), u"保存当前列表布局(&B)"_s);
    DataGrid grid;
    makeGrid(grid);
    GridLayout::runLayoutCommand(u"kccx"_s, grid);
    EXPECT_EQ(m_messages.texts(), QStringList{u"布局调整成功！"_s});
    EXPECT_EQ(Session::handOver().layoutEditing, QString());

    // showLayoutTip blocks, so the screenshot and the Cancel click run from this queued callback
    // once the tip is up.
    QTimer::singleShot(0, [&form] {
        QApplication::processEvents();
        saveScreenshot(form, u"grid_layout_tip"_s);
        form.btnCancelClick();
    });
    GridLayout::showLayoutTip(grid);
}

} // namespace
