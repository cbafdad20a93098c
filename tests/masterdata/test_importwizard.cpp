/*
 * Tests the shared ImportWizard behaviour for the goods, supplier and customer targets. It covers
 * the tick rules of the mapping grid, the start folder and filter of the open dialog, panel titles
 * and instruction labels, and imports large enough to run off the GUI thread. Helpers build sheets
 * (sheet), create a wizard per target (wizardOf), and bring a wizard to its mapping panel
 * (toMapping). Other helpers find grid columns and cell positions by header caption and read label
 * texts from a panel. The large-import tests install a database write hook to see which thread
 * writes and to inject a failure, and reset it before asserting.
 */
#include "classtree.h"
#include "datagrid.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "goodsimportdialogs.h"
#include "importwizard.h"
#include "ledgerfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <atomic>

#include <memory>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;
using MappingImport::Target;

namespace {

class ImportWizardTest : public LedgerTest
{
protected:
    // An .xlsx named `name` with the titles and text rows ("" left empty).
    QString sheet(const QString &name, const QStringList &titles, const QList<QStringList> &rows)
    {
        const QString path = home() + u"/"_s + name;
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
        for (int c = 0; c < titles.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c].toUtf8().constData(), nullptr);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c].toUtf8().constData(),
                                           nullptr);
        EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
        return path;
    }

    // Returns an empty pointer only for a value outside the three enumerators.
    static std::unique_ptr<ImportWizard> wizardOf(Target target)
    {
        switch (target) {
        case Target::Goods: return std::make_unique<TF_Spxxgl_Import>();
        case Target::Suppliers: return std::make_unique<TF_Ghsgl_Import>();
        case Target::Customers: return std::make_unique<TF_Khgl_Import>();
        }
        return {};
    }

    // Opens the wizard and reads the file up to the mapping panel.
    void toMapping(ImportWizard &wizard, const QString &path)
    {
        wizard.formActivate();
        wizard.show();
        // Goods wizards open on panel 1 and must pass the intro and class panels; partner wizards
        // already open on the mapping panel.
        if (wizard.currentPanel() == 1) {
            wizard.start();
            wizard.classNext();
        }
        // Queued before openFile so the file dialog it shows returns this path.
        m_files.queue(path);
        wizard.openFile();
    }

    static QString groupTitle(QWidget &w, const QString &panel)
    {
        auto *panelWidget = w.findChild<QWidget *>(panel);
        auto *box = panelWidget ? panelWidget->findChild<QGroupBox *>() : nullptr;
        return box ? box->title() : QString();
    }

    // Finds the column whose header text equals caption and returns its cell centre in viewport
    // coordinates, which is where QTest::mouseClick expects them. With no such column the test
    // fails and the point (0,0) is returned.
    static QPoint cellCentre(DataGrid &grid, int row, const QString &caption)
    {
        QTableView *view = grid.view();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return view->visualRect(view->model()->index(row, c)).center();
        ADD_FAILURE() << "no column " << caption.toStdString();
        return {};
    }

    static int columnOf(DataGrid &grid, const QString &caption)
    {
        // Returns -1 when no header matches.
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            if (grid.model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }

    static bool fieldEditable(ImportWizard &wizard, int row)
    {
        DataGrid &grid = *wizard.mappingGrid();
        // Checks whether the model lets the 数据库的字段 cell of this row be edited.
        const QModelIndex index = grid.model()->index(row, columnOf(grid, u"数据库的字段"_s));
        return grid.model()->flags(index) & Qt::ItemIsEditable;
    }

    static QStringList labelTexts(QWidget &panel)
    {
        QStringList out;
        // Labels with empty text are skipped, so only visible wording is compared.
        for (QLabel *label : panel.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                out << label->text();
        return out;
    }
};

TEST_F(ImportWizardTest, TheFieldDropDownFollowsTheTickRulesOfGoodsAndSuppliersOnly)
{
    struct Case { Target target; QString named; QString free; QString chosen; QString chosenId; bool rules; };
    // rules is true where the tick rules apply: goods and suppliers, but not customers.
    const Case cases[] = {
        {Target::Goods, u"商品编号"_s, u"杂项"_s, u"备注"_s, u"g_bz"_s, true},
        {Target::Suppliers, u"供货商名称"_s, u"杂项"_s, u"联系人"_s, u"ghs_lxr"_s, true},
        {Target::Customers, u"客户名称"_s, u"杂项"_s, u"联系人"_s, u"kh_lxr"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.target));
        auto wizard = wizardOf(c.target);
        toMapping(*wizard, sheet(u"map.xlsx"_s, {c.named, c.free}, {{u"1"_s, u"x"_s}}));
        QApplication::setActiveWindow(wizard.get());
        DataGrid &grid = *wizard->mappingGrid();
        ASSERT_EQ(wizard->mapping().size(), 2);
        // A column whose title names a known field starts ticked; a free column starts unticked.
        EXPECT_TRUE(wizard->mapping()[0].ticked);
        EXPECT_FALSE(wizard->mapping()[1].ticked);
        // Under the rules an unticked row's field is locked; for customers it stays editable.
        EXPECT_EQ(fieldEditable(*wizard, 1), !c.rules);

        // Ticking the free column opens its field's drop-down of the captions.
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, u" "_s));
        EXPECT_TRUE(wizard->mapping()[1].ticked);
        EXPECT_TRUE(fieldEditable(*wizard, 1));
        // Without the rules ticking opens no editor, so the cell is opened explicitly.
        if (!c.rules)
            grid.editCell(1, u"i_fieldname"_s);
        auto *combo = grid.view()->findChild<QComboBox *>(u"gridDropDown"_s);
        ASSERT_NE(combo, nullptr);
        const int at = combo->findText(c.chosen);
        ASSERT_GE(at, 0);
        combo->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which Qt sends only on user choice, so it is
        // emitted here to commit the pick.
        emit combo->activated(at);
        EXPECT_EQ(wizard->mapping()[1].fieldId, c.chosenId);

        // Unticking the named column clears its field where the rules hold.
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, u" "_s));
        EXPECT_FALSE(wizard->mapping()[0].ticked);
        // Under the rules unticking clears the field and locks it again; customers keep both the
        // field and its editability.
        EXPECT_EQ(wizard->mapping()[0].fieldId.isEmpty(), c.rules);
        EXPECT_EQ(fieldEditable(*wizard, 0), !c.rules);
    }
}

TEST_F(ImportWizardTest, TheOpenDialogOffersExcelFilesFromTheFolderLastUsed)
{
    // The goods, then the customers, are imported from a folder of the
    // operator's; the next goods import starts there, another operator's
    // in the documents folder.
    QDir().mkpath(home() + u"/进货表"_s);
    const QString goods = sheet(u"进货表/商品.xlsx"_s, {u"商品编号"_s}, {{u"1"_s}});
    auto wizard = wizardOf(Target::Goods);
    toMapping(*wizard, goods);
    // The customers' wizard is opened and read from the same file, so the goods and customer
    // requests share one folder.
    toMapping(*wizardOf(Target::Customers), goods);
    // An empty path answers the dialog as cancelled; only the request is recorded.
    m_files.queue(QString());
    wizard->openFile();
    loginAs(u"李四"_s);
    m_files.queue(QString());
    wizard->openFile();

    const QList<Dialogs::FileRequest> &shown = m_files.requests();
    // Four requests in order: goods, customers, goods again, and goods after logging in as another
    // operator.
    ASSERT_EQ(shown.size(), 4);
    for (const Dialogs::FileRequest &r : shown) {
        EXPECT_EQ(r.kind, Dialogs::FileRequest::Kind::Open);
        EXPECT_EQ(r.filter, u"Excel 文件 (*.xlsx *.xls);;Excel 文件 (*.xlsx);;Excel 文件 (*.xls)"_s);
    }
    EXPECT_NE(shown[0].start, QDir::currentPath());
    // The customers' dialog starts in the folder the goods import used, so the last folder is
    // shared across wizards.
    EXPECT_EQ(shown[1].start, home() + u"/进货表"_s);
    EXPECT_EQ(shown[2].start, home() + u"/进货表"_s);
    // After the login the start falls back to the first request's folder, so the remembered folder
    // belongs to the operator.
    EXPECT_EQ(shown[3].start, shown[0].start);
}

TEST_F(ImportWizardTest, PanelTitlesAndTheInlineTemplateLinks)
{
    struct Case { Target target; QString before; };
    const Case cases[] = {
        {Target::Goods, u"选择要导入的 商品资料"_s},
        {Target::Suppliers, u"选择要导入的 供货商"_s},
        {Target::Customers, u"选择要导入的客户"_s},
    };
    for (const Case &c : cases) {
        auto wizard = wizardOf(c.target);
        wizard->formActivate();
        // Before any file is read the panel 4 title carries no record count.
        EXPECT_EQ(groupTitle(*wizard, u"RzPanel4"_s), c.before);
    }
    // Labels are checked without formActivate, so they exist from construction.
    TF_Spxxgl_Import goods;
    auto *intro = goods.findChild<QWidget *>(u"RzPanel1"_s);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(labelTexts(*intro).contains(u"必须和"_s));
    EXPECT_TRUE(labelTexts(*intro).contains(u"的数据格式一致。"_s));
    EXPECT_NE(intro->findChild<QPushButton *>(u"urlExcel"_s), nullptr);

    // The fixed members' instructions, the auxiliary units' extra line and
    // their review titles.
    TF_Spxxgl_PlImport ingredients;
    TF_Spxxgl_ImportFzdw units;
    const QString extra = u"必须是已经存在的商品才可以导入辅助单位。"_s;
    const QStringList ingredientLines = labelTexts(*ingredients.findChild<QWidget *>(u"RzPanel3"_s));
    const QStringList unitLines = labelTexts(*units.findChild<QWidget *>(u"RzPanel3"_s));
    // Both dialogs share these instruction lines; only the auxiliary-unit dialog adds the
    // existing-goods line.
    for (const QStringList &lines : {ingredientLines, unitLines}) {
        EXPECT_TRUE(lines.contains(u"操作说明："_s));
        EXPECT_TRUE(lines.contains(u"1、编辑处理您要导入的Excel文件。格式必须和"_s));
        EXPECT_TRUE(lines.contains(u"4、导入操作完成。点击“完成”按钮，结束当前导入操作。"_s));
    }
    EXPECT_FALSE(ingredientLines.contains(extra));
    EXPECT_TRUE(unitLines.contains(extra));
    EXPECT_EQ(groupTitle(ingredients, u"RzPanel4"_s), u"选择要导入的 商品"_s);
    EXPECT_EQ(groupTitle(units, u"RzPanel4"_s), u"选择要导入的商品"_s);
    ingredients.formActivate();
    ingredients.show();
    saveScreenshot(ingredients, u"ingredient_import_1_instructions"_s);
    units.formActivate();
    units.show();
    saveScreenshot(units, u"auxunit_import_1_instructions"_s);
}

// A goods sheet of `rows` named rows with codes of their own.
QList<QStringList> goodsRows(int rows)
{
    // Codes are four-digit and zero-padded, and the stock is i mod 5; for example, i = 7 gives
    // G0007, 商品7, 个, 2.
    QList<QStringList> out;
    for (int i = 0; i < rows; ++i)
        out.append({u"G%1"_s.arg(i, 4, 10, QChar(u'0')), u"商品%1"_s.arg(i), u"个"_s, u"%1"_s.arg(i % 5)});
    return out;
}

TEST_F(ImportWizardTest, ALargeGoodsSheetIsImportedOffTheGuiThread)
{
    // Twenty rows past backgroundRows, so the import has to take the background path.
    const int rows = ImportWizard::backgroundRows + 20;
    TF_Spxxgl_Import wizard;
    toMapping(wizard, sheet(u"many.xlsx"_s, {u"商品编号"_s, u"商品名称"_s, u"单位"_s, u"期初库存"_s}, goodsRows(rows)));
    // Auto numbering is turned off so the G codes are kept, which the queries below match by
    // prefix.
    wizard.autoNumberBox()->setChecked(false);
    wizard.mappingNext();
    ASSERT_EQ(wizard.staged().size(), rows);
    std::atomic<bool> offThread{false};
    // The hook sees every SQL write; the flag is atomic because a worker thread may set it.
    Db::setWriteHook([&offThread](const QString &) {
        if (QThread::currentThread() != qApp->thread())
            offThread = true;
    });
    wizard.runImport();
    // The hook is removed before the assertions, so no later write calls the lambda after its
    // captured local is gone.
    Db::setWriteHook({});
    EXPECT_TRUE(offThread);
    EXPECT_EQ(m_messages.texts(), QStringList{u"导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%1条\r\n\r\n失败0条\r\n\r\n取消导入0条"_s.arg(rows)});
    EXPECT_EQ(wizard.stagedGrid()->text(rows - 1, u"id_status"_s), u"导入成功"_s);
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_goods where g_sn like 'G%'"_s), QString::number(rows));
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_goodslist where gl_flag='qc' and g_sn like 'G%'"_s),
              QString::number(rows));
    // G0004 has an opening stock of 4 mod 5 = 4.
    EXPECT_EQ(Db::getSqlValue(u"select g_kc from jxc_goods where g_sn='G0004'"_s), u"4"_s);
}

TEST_F(ImportWizardTest, AFailureOffTheGuiThreadLeavesNothingAndNoRowImported)
{
    const int rows = ImportWizard::backgroundRows + 20;
    TF_Spxxgl_Import wizard;
    toMapping(wizard, sheet(u"many.xlsx"_s, {u"商品编号"_s, u"商品名称"_s, u"单位"_s}, goodsRows(rows)));
    wizard.autoNumberBox()->setChecked(false);
    wizard.mappingNext();
    // This snapshot of the whole account set is compared after the failed run.
    const QString before = TestDb::dump(Db::accountSet());
    int inserts = 0;
    Db::setWriteHook([&inserts](const QString &sql) {
        // The 150th goods insert throws, partway through the batch.
        if (sql.startsWith(u"insert into jxc_goods "_s) && ++inserts == 150)
            throw std::runtime_error("disk full");
    });
    wizard.runImport();
    Db::setWriteHook({});
    // The exception's text is shown as the only message.
    EXPECT_EQ(m_messages.texts(), QStringList{u"disk full"_s});
    // An unchanged dump means every write before the failure was undone.
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    for (int row = 0; row < rows; ++row)
        ASSERT_EQ(wizard.stagedGrid()->text(row, u"id_status"_s), QString()) << row;
}

} // namespace
