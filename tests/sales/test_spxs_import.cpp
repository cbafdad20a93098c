// The sales import dialog on its two panels, and the sales window's 单据导入
// that opens it with the entry's number and date.
#include "spxs_support.h"

#include "modalscript.h"
#include "templatesheet.h"
#include "tf_spxs_import.h"
#include "urlrecorder.h"

#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

using Sales::TF_Spxs_Import;
using TemplateSheet::Rows;

// Adds helpers to the sales fixture: writing template sheets under home(), finding named children,
// pressing keys, reading the stored sale lines and building the expected completion message.
class SpxsImportTest : public SpxsTest
{
protected:
    // The sheet gets the template's six column titles and the given rows. The returned path is
    // what tests queue for the file prompt. The default name sale.xlsx is reopened by path later
    // in the first test.
    QString sheet(const Rows &rows, const QString &name = u"sale.xlsx"_s)
    {
        return TemplateSheet::write(home() + u"/"_s + name,
                                    {u"商品编号"_s, u"商品名称"_s, u"单价"_s, u"打折率"_s, u"数量"_s, u"备注"_s},
                                    rows);
    }
    template<class T>
    static T *in(QWidget &w, const QString &name)
    {
        // A missing child records a non-fatal failure naming the object, and the test goes on with
        // whatever findChild returned.
        T *found = w.findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static void key(QWidget &w, int k)
    {
        // The click goes to the widget itself, so the dialog's own key handling sees it. The int
        // is cast so callers can pass Qt::Key_* values.
        QTest::keyClick(&w, Qt::Key(k));
    }
    // "number:goods:operator" of every sale line, by id.
    QStringList saleLines()
    {
        QStringList out;
        for (const Db::Row &r :
             Db::openQuerySelect(u"select gl_djh, g_sn, a_name from jxc_lsxssp order by id"_s))
            out << r.text(u"gl_djh"_s) + u":"_s + r.text(u"g_sn"_s) + u":"_s + r.text(u"a_name"_s);
        return out;
    }
    static QString summary(int read, int imported, int failed)
    {
        // The counts fill in the order read, imported, failed. For example, summary(4, 2, 2) is
        // four sheet rows with two taken and two refused.
        return u"导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条\r\n\r\n重复的商品不能导入！"_s.arg(read).arg(
            imported).arg(failed);
    }
};

TEST_F(SpxsImportTest, PanelsReadReviewAndImportIntoTheEntry)
{
    // The dialog is set up as the window does it: the entry's number and date first, then
    // formActivate, then show.
    TF_Spxs_Import dialog;
    dialog.setDocument(u"XS25030510001"_s, u"2025-03-05 10:00:00"_s);
    dialog.formActivate();
    dialog.show();
    EXPECT_EQ(dialog.objectName(), u"TF_Spxs_Import"_s);
    EXPECT_EQ(dialog.windowTitle(), u"销售单数据导入"_s);
    auto *next = in<QPushButton>(dialog, u"btnNext3"_s);
    auto *first = in<QWidget>(dialog, u"RzPanel3"_s);
    auto *second = in<QWidget>(dialog, u"RzPanel4"_s);
    // Next stays disabled until a file has been read, and only the first panel shows.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());

    // Nothing read: nothing to import, and N does not reach the review.
    key(dialog, Qt::Key_F5);
    key(dialog, Qt::Key_N);
    EXPECT_EQ(m_messages.texts(), QStringList{u"模板中没有数据，不能进行导入操作！"_s});
    EXPECT_FALSE(second->isVisible());

    // A file that is no spreadsheet.
    m_messages.clear();
    // Plain bytes under an .xlsx name, so the extension alone cannot make the file readable.
    const QString bad = home() + u"/bad.xlsx"_s;
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no sheet");
    file.close();
    // The queued path is what the dialog's file prompt hands back on F2.
    m_files.queue(bad);
    key(dialog, Qt::Key_F2);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您没有安装Excel或导入文件不是Excel，不能进行导入操作！"_s});
    EXPECT_FALSE(next->isEnabled());

    // A sheet of titles only reads, and has nothing to import.
    m_messages.clear();
    // A sheet with titles and no rows still counts as read and enables Next, but F5 still reports
    // no data.
    m_files.queue(sheet({}, u"titles.xls"_s));
    key(dialog, Qt::Key_F2);
    EXPECT_TRUE(next->isEnabled());
    key(dialog, Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList{u"模板中没有数据，不能进行导入操作！"_s});

    m_messages.clear();
    // G9 is not a known goods code. G2 is listed under another name, and the review shows its
    // stored name 茶叶. The second G1 repeats the first, so the review flags row 3, and the import
    // later counts 4 read, 2 taken and 2 refused.
    m_files.queue(sheet({{"G1", "杯子", 3.5, {}, 2, "甲"},
                         {"G9", "没有", 1, {}, 1, {}},
                         {"G2", "别名", 10, 0.8, 1, {}},
                         {"G1", "杯子", 3.5, {}, 1, {}}}));
    key(dialog, Qt::Key_F2);
    EXPECT_TRUE(next->isEnabled());
    saveScreenshot(dialog, u"spxs-import-first-panel"_s);
    key(dialog, Qt::Key_N);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    auto *grid = in<DataGrid>(dialog, u"cxGrid4View"_s);
    // The review keeps all four rows, refused ones included. Row indices start at 0.
    EXPECT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->text(1, u"ts_note"_s), u"商品不存在"_s);
    EXPECT_EQ(grid->text(2, u"g_name"_s), u"茶叶"_s);
    EXPECT_EQ(grid->text(3, u"ts_note"_s), u"该商品已存在"_s);
    saveScreenshot(dialog, u"spxs-import-second-panel"_s);

    // Back to the first step: the file must be read again.
    key(dialog, Qt::Key_P);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(next->isEnabled());
    key(dialog, Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList{u"模板中没有数据，不能进行导入操作！"_s});

    m_messages.clear();
    // Rereads the sale.xlsx that the earlier sheet() call wrote under its default name.
    m_files.queue(home() + u"/sale.xlsx"_s);
    key(dialog, Qt::Key_F2);
    key(dialog, Qt::Key_N);
    key(dialog, Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList{summary(4, 2, 2)});
    ASSERT_TRUE(dialog.importedNumber().has_value());
    EXPECT_EQ(*dialog.importedNumber(), u"XS25030510001"_s);
    // The lines go under the number given to setDocument, with admin as operator. The temporary
    // table counted next is left empty.
    EXPECT_EQ(saleLines(), (QStringList{u"XS25030510001:G1:admin"_s, u"XS25030510001:G2:admin"_s}));
    EXPECT_EQ(value(u"select count(*) from jxc_tempspxf"_s), u"0"_s);

    // The kept dialog imports a second file with its own counts, from the
    // first step without the review.
    m_messages.clear();
    // After formActivate and show the dialog is used again; F5 straight after F2 imports without
    // N.
    dialog.formActivate();
    dialog.show();
    m_files.queue(sheet({{"G4", "茶壶", 50, {}, 1, {}}}, u"second.xls"_s));
    key(dialog, Qt::Key_F2);
    key(dialog, Qt::Key_F5);
    EXPECT_EQ(m_messages.texts(), QStringList{summary(1, 1, 0)});
    EXPECT_EQ(saleLines().last(), u"XS25030510001:G4:admin"_s);
}

TEST_F(SpxsImportTest, TheWindowShowsTheNumberTheImportWentUnderAndItsTotals)
{
    // Registered so that the window's command can open the dialog under this key.
    registerForm<TF_Spxs_Import>(u"TF_Spxs_Import"_s);
    open();
    auto *numberLabel = child<QLabel>(u"gldjh"_s);
    const QString entry = numberLabel->text();
    // Another operator's lines hold the entry's number.
    addLines(u"XS"_s, entry, {{u"G4"_s, 1, 50}}, u"张三"_s);
    m_files.queue(sheet({{"G1", "杯子", 3.5, 0.8, 10, {}}, {"G2", "茶叶", 10, {}, 2, {}}}));
    // When the form under this key opens, F2 reads the queued sheet and F5 imports it.
    ModalScript script({{u"TF_Spxs_Import"_s, [](QWidget *dialog) {
                             QTest::keyClick(dialog, Qt::Key_F2);
                             QTest::keyClick(dialog, Qt::Key_F5);
                         }}});
    w().runCommand(u"btnInOut"_s);
    EXPECT_TRUE(script.done());
    const QString moved = numberLabel->text();
    EXPECT_NE(moved, entry);
    EXPECT_TRUE(moved.startsWith(u"XS250305"_s)) << moved.toStdString();
    // Lines are ordered by id, so 张三's earlier line comes first and keeps the old number.
    EXPECT_EQ(saleLines(), (QStringList{entry + u":G4:张三"_s, moved + u":G1:admin"_s, moved + u":G2:admin"_s}));
    // The window's grid shows only the two imported lines, not 张三's.
    EXPECT_EQ(grid(u"cxGridView"_s)->rowCount(), 2);
    // 10 × 3.5 × 0.8 + 2 × 10
    EXPECT_DOUBLE_EQ(child<MoneyEdit>(u"tyfje"_s)->value(), 48);
    EXPECT_EQ(m_messages.texts(), QStringList{summary(2, 2, 0)});
}

TEST_F(SpxsImportTest, AFileThatWasNotReadLeavesNothingToImport)
{
    // Opening a file clears the staged rows first: when no file is read
    // after that, the counts of the earlier one must not be reported as an
    // import of rows that are gone.
    const QString bad = home() + u"/bad.xlsx"_s;
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no sheet");
    file.close();
    const QString good = sheet({{"G1", "杯子", 3.5, {}, 2, {}}, {"G2", "茶叶", 10, {}, 1, {}}});
    // Each case is a second F2 after a good read. The first case queues an empty path; the second
    // queues a file that is no spreadsheet. `told` is the messages expected before the no-data
    // message.
    const struct
    {
        const char *name;
        QString second;
        QStringList told;
    } cases[] = {
        {"the file dialog cancelled", {}, {}},
        {"a file that is no spreadsheet", bad,
         {u"您没有安装Excel或导入文件不是Excel，不能进行导入操作！"_s}},
    };
    // One dialog serves both cases, reactivated at the start of each.
    TF_Spxs_Import dialog;
    dialog.setDocument(u"XS25030510001"_s, u"2025-03-05"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        dialog.formActivate();
        dialog.show();
        // The good read enables Next, so the later disabled state shows that the second F2 cleared
        // it.
        m_files.queue(good);
        key(dialog, Qt::Key_F2);
        ASSERT_TRUE(in<QPushButton>(dialog, u"btnNext3"_s)->isEnabled());
        m_files.queue(c.second);
        key(dialog, Qt::Key_F2);
        EXPECT_FALSE(in<QPushButton>(dialog, u"btnNext3"_s)->isEnabled());
        // F5 must refuse, write no sale lines and leave importedNumber empty.
        key(dialog, Qt::Key_F5);
        EXPECT_EQ(m_messages.texts(), c.told + QStringList{u"模板中没有数据，不能进行导入操作！"_s});
        EXPECT_TRUE(saleLines().isEmpty());
        EXPECT_FALSE(dialog.importedNumber().has_value());
    }
}

TEST_F(SpxsImportTest, TheTemplateLinkOpensTheSaleTemplate)
{
    UrlRecorder recorder;
    // The recorder's open slot receives file URLs instead of the desktop. It is unset before the
    // asserts, because a failing ASSERT returns early.
    QDesktopServices::setUrlHandler(u"file"_s, &recorder, "open");
    TF_Spxs_Import dialog;
    dialog.formActivate();
    in<QPushButton>(dialog, u"urlExcel"_s)->click();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_TRUE(recorder.urls[0].toLocalFile().endsWith(u"/模板文件/商品销售单模板.xlsx"_s))
        << recorder.urls[0].toString().toStdString();
}

} // namespace
