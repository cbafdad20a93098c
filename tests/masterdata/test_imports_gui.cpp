/*
 * Drives the goods, supplier and customer import wizards, and the two fixed-member dialogs,
 * through their panels as a user would. Each test writes a small .xlsx with sheet(), queues its
 * path on m_files so the next file dialog returns it, then calls openFile or btnOpenClick. The
 * tests then check the panel reached, the group-box titles from title(), the staged grid cells,
 * the recorded message texts in m_messages, and the rows written to the database. The queue must
 * be filled before each open call, because that call consumes the next queued path.
 */
#include "classtree.h"
#include "datagrid.h"
#include "db/sql.h"
#include "goodsimportdialogs.h"
#include "importwizard.h"
#include "ledgerfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class ImportsGuiTest : public LedgerTest
{
protected:
    // An .xlsx named `name` with the titles and text rows ("" left empty).
    QString sheet(const QString &name, const QStringList &titles, const QList<QStringList> &rows)
    {
        // The path sits under the fixture's home(), so a second sheet with the same name
        // overwrites the first.
        const QString path = home() + u"/"_s + name;
        // encodeName gives the local 8-bit file name, so non-ASCII names still reach the C library
        // correctly.
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
        // Row 0 holds the titles and data starts at row 1, so rows[0] is written to sheet row 1.
        for (int c = 0; c < titles.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
        // Empty texts are skipped, so those cells stay absent; a row of "" becomes a wholly blank
        // sheet row.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c].toUtf8().constData(),
                                           nullptr);
        // A failed close is recorded as a test failure, but the path is still returned, so the
        // test goes on.
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    static QString value(const QString &sql)
    {
        return Db::getSqlValue(sql);
    }

    // Takes the first QGroupBox under the named panel. A missing panel or box gives an empty
    // string, so the comparison fails instead of crashing.
    static QString title(QWidget &w, const QString &panel)
    {
        auto *panelWidget = w.findChild<QWidget *>(panel);
        auto *box = panelWidget ? panelWidget->findChild<QGroupBox *>() : nullptr;
        return box ? box->title() : QString();
    }
};

TEST_F(ImportsGuiTest, GoodsWizardWalksItsFourPanels)
{
    TF_Spxxgl_Import wizard;
    wizard.formActivate();
    wizard.show();
    EXPECT_EQ(wizard.currentPanel(), 1);
    saveScreenshot(wizard, u"goods_import_1_intro"_s);
    wizard.start();
    EXPECT_EQ(wizard.currentPanel(), 2);
    // After start the class tree already has a category selected, so classNext can proceed without
    // user input.
    EXPECT_EQ(wizard.classTree()->currentName(), u"默认类别"_s);
    saveScreenshot(wizard, u"goods_import_2_class"_s);
    wizard.classNext();
    EXPECT_EQ(wizard.currentPanel(), 3);
    // Next stays disabled until a file has been read into the mapping.
    EXPECT_FALSE(wizard.findChild<QPushButton *>(u"btnNext3"_s)->isEnabled());

    // A second file replaces the first one's mapping.
    m_files.queue(sheet(u"first.xlsx"_s, {u"商品编号"_s, u"杂项"_s}, {{u"1"_s, u"x"_s}}));
    // Reading this two-column file first shows that the later five-column file replaces its
    // mapping (5 entries, not 7).
    wizard.openFile();
    m_files.queue(sheet(u"goods.xlsx"_s, {u"商品编号"_s, u"商品名称"_s, u"单位"_s, u"期初库存"_s, u"零售价"_s},
                        {{u"A1"_s, u"甲"_s, u"个"_s, u"2"_s, u"9"_s},
                         {u""_s, u""_s, u""_s, u""_s, u""_s},
                         {u"A3"_s, u"乙"_s, u"箱"_s, u""_s, u""_s}}));
    wizard.openFile();
    ASSERT_EQ(wizard.mapping().size(), 5);
    // Index 4 is the fifth title, 零售价, which maps to the field id g_lsj.
    EXPECT_EQ(wizard.mapping()[4].fieldId, u"g_lsj"_s);
    EXPECT_EQ(title(wizard, u"RzPanel3"_s), u"请选择要导入的字段（共5个字段）"_s);
    saveScreenshot(wizard, u"goods_import_3_mapping"_s);

    wizard.mappingNext();
    EXPECT_EQ(wizard.currentPanel(), 4);
    // The sheet has three data rows, but the blank middle one is not counted, so the title reports
    // 2 records.
    EXPECT_EQ(title(wizard, u"RzPanel4"_s), u"选择要导入的 商品资料（共2条记录）"_s);
    // The code column's A1 is not shown; the staged row carries the code 20000001, and the next
    // row's goods is later found under 20000002.
    EXPECT_EQ(wizard.stagedGrid()->text(0, u"id_exceldata"_s), u"[20000001]甲"_s);
    saveScreenshot(wizard, u"goods_import_4_staged"_s);
    wizard.runImport();
    // One summary box gives the total, imported, failed and cancelled counts, separated by CRLF
    // pairs.
    EXPECT_EQ(m_messages.texts(),
              QStringList{u"导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入2条\r\n\r\n失败0条\r\n\r\n取消导入0条"_s});
    EXPECT_EQ(wizard.stagedGrid()->text(1, u"id_status"_s), u"导入成功"_s);
    EXPECT_EQ(value(u"select g_name from jxc_goods where g_sn='20000002'"_s), u"乙"_s);
    saveScreenshot(wizard, u"goods_import_4_done"_s);
    // "上一步" only switches panels.
    wizard.findChild<QPushButton *>(u"btnPrev4"_s)->click();
    // Going back keeps the mapping, still 5 entries, so the user can return without reopening the
    // file.
    EXPECT_EQ(wizard.currentPanel(), 3);
    EXPECT_EQ(wizard.mapping().size(), 5);
}

TEST_F(ImportsGuiTest, PartnerWizardsStartAtTheMappingAndTickEveryRow)
{
    // Runs the same steps for suppliers and then customers; these wizards open directly on panel
    // 3.
    for (const bool supplier : {true, false}) {
        std::unique_ptr<ImportWizard> wizard;
        if (supplier)
            wizard = std::make_unique<TF_Ghsgl_Import>();
        else
            wizard = std::make_unique<TF_Khgl_Import>();
        const QString word = supplier ? u"供货商"_s : u"客户"_s;
        wizard->formActivate();
        wizard->show();
        EXPECT_EQ(wizard->currentPanel(), 3);
        // The name title is built from the kind's word, so it matches that wizard's name field.
        m_files.queue(sheet(u"partners.xlsx"_s, {word + u"名称"_s, u"联系人"_s},
                            {{u"一号"_s, u"王"_s}, {u"二号"_s, u""_s}}));
        wizard->openFile();
        saveScreenshot(*wizard, (supplier ? u"supplier"_s : u"customer"_s) + u"_import_3_mapping"_s);
        wizard->mappingNext();
        EXPECT_EQ(title(*wizard, u"RzPanel4"_s), u"选择要导入的 "_s + word + u"资料（共2条记录）"_s);
        // The first click unticks every row and import becomes disabled; the second click ticks
        // them all again.
        wizard->selectAllBox()->click();
        EXPECT_FALSE(wizard->findChild<QPushButton *>(u"btnImport"_s)->isEnabled());
        wizard->selectAllBox()->click();
        m_messages.clear();
        wizard->runImport();
        EXPECT_EQ(wizard->lastSummary().imported, 2);
        saveScreenshot(*wizard, (supplier ? u"supplier"_s : u"customer"_s) + u"_import_4_done"_s);
    }
    // Checked after both passes: each partner table holds its own 一号 with the contact 王.
    EXPECT_EQ(value(u"select ghs_lxr from jxc_ghsxx where ghs_name='一号'"_s), u"王"_s);
    EXPECT_EQ(value(u"select kh_lxr from jxc_khxx where kh_name='一号'"_s), u"王"_s);
}

TEST_F(ImportsGuiTest, FixedMembersReadReviewAndImport)
{
    // K serves as the kit and X as an ingredient whose unit is 台.
    makeGoods(u"K"_s, u"套装"_s);
    makeGoods(u"X"_s, u"甲"_s, u"台"_s);
    {
        TF_Spxxgl_PlImport dialog;
        dialog.setKit(u"K"_s);
        dialog.formActivate();
        dialog.show();
        m_files.queue(sheet(u"pl.xlsx"_s, {u"配料编号"_s, u"数量"_s}, {{u"X"_s, u"2"_s}, {u"K"_s, u"1"_s}}));
        dialog.btnOpenClick();
        saveScreenshot(dialog, u"ingredient_import_1"_s);
        dialog.btnNext3Click();
        auto *grid = dialog.findChild<DataGrid *>(u"cxGrid4View"_s);
        // The second row names the kit K itself, so it gets the refusal note and only X is
        // imported.
        EXPECT_EQ(grid->text(1, u"ts_note"_s), u"该配料信息不能加入"_s);
        EXPECT_EQ(grid->text(0, u"goods_dw_name"_s), u"台"_s);
        saveScreenshot(dialog, u"ingredient_import_2"_s);
        dialog.btnImportClick();
        EXPECT_EQ(m_messages.texts(), QStringList{u"导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入1条\r\n\r\n失败1条"_s});
        // The quantity reads back as 2.0 when it is concatenated into text.
        EXPECT_EQ(value(u"select pl_gsn || ':' || pl_sl from jxc_plxx where g_sn='K'"_s), u"X:2.0"_s);
    }
    m_messages.clear();
    {
        TF_Spxxgl_ImportFzdw dialog;
        dialog.formActivate();
        dialog.show();
        m_files.queue(sheet(u"dw.xlsx"_s, {u"编号"_s, u"名称"_s, u"单位"_s, u"系数"_s, u"条码"_s},
                            {{u"X"_s, u"甲"_s, u"箱"_s, u"12"_s, u""_s}}));
        dialog.btnOpenClick();
        saveScreenshot(dialog, u"auxunit_import_1"_s);
        dialog.btnNext3Click();
        saveScreenshot(dialog, u"auxunit_import_2"_s);
        // Back, then import: the file must be read again.
        dialog.btnPrev4Click();
        // The staged data is not rebuilt after going back, so the import finds nothing, shows the
        // empty-template message and writes no unit rows.
        dialog.btnImportClick();
        EXPECT_EQ(m_messages.texts(), QStringList{u"模板中没有数据，不能进行导入操作！"_s});
        EXPECT_EQ(value(u"select count(*) from jxc_goodsdw"_s), u"0"_s);
    }
}

} // namespace
