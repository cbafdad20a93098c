/*
 * Tests the goods statistics windows and the document preview on a fresh account set. Ledger rows
 * go straight into jxc_goodslist with numbers built from their flag and id. Every report call is
 * collected in m_printed, and parties are chosen through each window's lookup panel the way a
 * double click chooses them. The tests cover party, kind and class filters and their reset on
 * reopening, footers, what a print reads, export and number copy on empty grids, rights that hide
 * prices and disable printing, the template and log of each document kind, and previews reached
 * from a grid row.
 */
#include "apppaths.h"
#include "classtree.h"
#include "services/text.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "datepreset.h"
#include "documentpreview.h"
#include "ledgerfixture.h"
#include "lookuppanel.h"
#include "reportseam.h"
#include "services/session.h"
#include "tf_rktj.h"
#include "tf_shdzd.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// One captured report call: the template it named and the datasets and variables it received.
struct Printed
{
    QString templateName;
    Report::Inputs inputs;
};

// The statistics windows on a fresh account set, the clock at 2026-12-12,
// every right and column shown: supplier, customer and department all coded
// 100002 (the new set's department 100002 is 生产部), goods G1 and G2.
class StatisticsWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        s.rightShowCost = u"1"_s;
        s.rightShowSalePrice = u"1"_s;
        s.saleTemplateFile = u"spxs.fr3"_s;
        s.saleReturnTemplateFile = u"xsth.fr3"_s;
        s.paramUseColour = u"1"_s;
        s.paramShowGoodsNote = u"1"_s;
        makeGoods(u"G1"_s, u"螺丝"_s);
        makeGoods(u"G2"_s, u"螺母"_s);
        makeSupplier(u"100002"_s, u"东方五金"_s);
        makeCustomer(u"100002"_s, u"学校"_s);
        ReportSeam::setHook([this](const QString &name, const Report::Inputs &inputs) {
            m_printed.push_back({name, inputs});
        });
    }

    void TearDown() override
    {
        ReportSeam::setHook({});
        LedgerTest::TearDown();
    }

    // Ledger rows in the order given (ids 1, 2, ...), numbered by flag and id.
    static void addRows(const QList<std::tuple<const char *, const char *, const char *, double>> &rows)
    {
        Db::Tx tx;
        // Each row is inserted with an empty number and then given the flag in upper case plus its
        // new id. The first "xt" row therefore becomes XT1. The price is always 2, so the amount
        // is twice the quantity.
        for (const auto &[flag, party, date, qty] : rows) {
            const QString f = QString::fromUtf8(flag);
            const QString code = QString::fromUtf8(party);
            QString name = u"生产部"_s;
            // The party name follows the flag. Purchase flags take supplier names, sale flags take
            // customer names, and any other flag gets the department 生产部.
            if (f == u"cj"_s || f == u"ct"_s)
                name = code == u"100002"_s ? u"东方五金"_s : u"普通供货商"_s;
            else if (f == u"xs"_s || f == u"xt"_s)
                name = code == u"100002"_s ? u"学校"_s : u"普通客户"_s;
            const qint64 id = Db::insertRow(
                u"insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,ghs_sn,"
                "ghs_name,gl_sl,gl_dj,gl_zje) values (?,'',?,'G1','螺丝','LS',?,?,?,2,?)"_s,
                {f, QString::fromUtf8(date), code, name, qty, qty * 2});
            Db::execSql(u"update jxc_goodslist set gl_djh=? where id=?"_s,
                        {QString::fromUtf8(flag).toUpper() + QString::number(id), id});
        }
        tx.commit();
    }

    static void open(StatisticsWindow &w)
    {
        static_cast<FormDialog &>(w).formActivate();
    }

    static QList<qint64> ids(const DataGrid &grid)
    {
        QList<qint64> list;
        // Only the shown rows are read, so a kind filter narrows the list.
        for (int row : grid.shownRows())
            list << grid.value(row, u"id"_s).toLongLong();
        return list;
    }

    // Chooses the party of that code in the window's panel, as a double
    // click does.
    static void chooseParty(StatisticsWindow &w, const QString &code)
    {
        LookupPanel *panel = w.partyPanel();
        panel->showAll();
        for (int row = 0; row < panel->shownRowCount(); ++row) {
            panel->grid()->setCurrentIndex(panel->grid()->model()->index(row, 0));
            if (panel->currentCode() == code) {
                ASSERT_TRUE(panel->choose());
                return;
            }
        }
        FAIL() << "no party " << code.toStdString();
    }

    static QLineEdit *box(QWidget &w, const QString &name)
    {
        // Returns null when the window has no line edit of that name.
        return w.findChild<QLineEdit *>(name);
    }

    std::vector<Printed> m_printed;
};

TEST_F(StatisticsWindowTest, PartyChoicesListTheirKindsAndAnEmptiedBoxListsAllAgain)
{
    addRows({{"cj", "100002", "2026-12-01", 1}, {"sc", "100002", "2026-12-02", 1},
             {"cj", "100001", "2026-12-03", 1}, {"ct", "100002", "2026-12-04", -1},
             {"cj", "100002", "2026-11-30", 1}});
    TF_Rktj w;
    open(w);
    // The default range runs from the first of the month to the clock date. Row 5 (30 November)
    // falls outside it, and the ct row 4 is not a receipt. The rest are listed newest id first.
    EXPECT_EQ(ids(*w.grid()), (QList<qint64>{3, 2, 1}));

    // The d prefix picks department 100002, so only the production receipt (id 2) remains.
    chooseParty(w, u"d100002"_s);
    EXPECT_EQ(box(w, u"tGhsName"_s)->text(), u"生产部"_s);
    EXPECT_EQ(ids(*w.grid()), QList<qint64>{2});
    EXPECT_FALSE(w.partyPanel()->isVisible());

    chooseParty(w, u"100002"_s);
    EXPECT_EQ(ids(*w.grid()), QList<qint64>{1});

    // Typed but never chosen: the chosen supplier stays.
    box(w, u"tGhsName"_s)->setText(u"别的"_s);
    w.runQuery();
    EXPECT_EQ(ids(*w.grid()), QList<qint64>{1});

    // Emptying the box and querying clears the chosen code.
    box(w, u"tGhsName"_s)->clear();
    w.runQuery();
    EXPECT_EQ(w.partyCode(), QString());
    EXPECT_EQ(ids(*w.grid()), (QList<qint64>{3, 2, 1}));

    // A reopening lists every party again.
    chooseParty(w, u"100002"_s);
    open(w);
    EXPECT_EQ(box(w, u"tGhsName"_s)->text(), QString());
    EXPECT_EQ(ids(*w.grid()), (QList<qint64>{3, 2, 1}));
}

TEST_F(StatisticsWindowTest, TheKindFilterNarrowsGridAndFootersWhileThePrintReadsEveryRow)
{
    addRows({{"cj", "100002", "2026-12-01", 10}, {"cj", "100002", "2026-12-02", 20},
             {"cj", "100002", "2026-12-03", 30}, {"sc", "100002", "2026-12-04", 5}});
    TF_Rktj w;
    open(w);
    DataGrid &grid = *w.grid();
    const struct
    {
        int item;
        const char *caption;
        QString count;
        double qty;
    } cases[] = {
        {2, "生产入库单(&Z)", u"1"_s, 5},
        {1, "采购入库单(&Y)", u"3"_s, 60},
        {0, "所有单据(&X)", u"4"_s, 65},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_EQ(w.kindMenu()->actions().at(c.item)->text(), QString::fromUtf8(c.caption));
        w.kindMenu()->actions().at(c.item)->trigger();
        EXPECT_EQ(grid.footerText(u"gl_djh"_s), u"记录数："_s);
        EXPECT_EQ(grid.footerText(u"gl_kdrq"_s), c.count);
        EXPECT_EQ(grid.footerText(u"gl_sl"_s), Text::formatQty(c.qty, 2));
    }

    w.filterKind(2);
    w.findChild<QAbstractButton *>(u"btn_Prin"_s)->click();
    ASSERT_EQ(m_printed.size(), 1u);
    const Printed &p = m_printed.front();
    EXPECT_EQ(p.templateName, u"rktjb"_s);
    ASSERT_EQ(p.inputs.datasets.size(), 1);
    EXPECT_EQ(p.inputs.datasets[0].name, u"rktjb"_s);
    // The print gets all four rows even though the grid shows only the production one, and it gets
    // the range from the first of the month to the clock date.
    EXPECT_EQ(p.inputs.datasets[0].rows.size(), 4);
    EXPECT_EQ(p.inputs.variables.value(u"date1"_s), u"2026-12-01"_s);
    EXPECT_EQ(p.inputs.variables.value(u"date2"_s), u"2026-12-12"_s);

    // The next query clears the filter.
    w.runQuery();
    EXPECT_EQ(grid.shownRowCount(), 4);
}

TEST_F(StatisticsWindowTest, ExportAndNumberCopyActOnlyOnAListWithRows)
{
    TF_Cktktj w;
    open(w);
    // On an empty grid, export asks for no file and copying leaves the clipboard as it was.
    ASSERT_EQ(w.grid()->rowCount(), 0);
    w.findChild<QAbstractButton *>(u"btn_Export"_s)->click();
    EXPECT_TRUE(m_files.captions().isEmpty());
    QGuiApplication::clipboard()->setText(u"before"_s);
    w.copyNumber();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);

    addRows({{"xt", "100002", "2026-12-05", -2}});
    // A preset runs the query.
    w.findChild<DatePresetButton *>(u"btnMenu"_s)->applyPreset(DatePresets::Preset::ThisMonth);
    ASSERT_EQ(w.grid()->rowCount(), 1);
    w.grid()->setCurrentRow(0);
    w.copyNumber();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"XT1"_s);
    const QString file = home() + u"/tktj.xlsx"_s;
    m_files.queue(file);
    w.findChild<QAbstractButton *>(u"btn_Export"_s)->click();
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(StatisticsWindowTest, PriceColumnsAndPrintFollowTheRightsOfTheSide)
{
    Session::State &s = Session::state();
    // Issues follow the sale price right and receipts follow the cost right, so only the receipts
    // keep prices and printing.
    s.rightShowCost = u"1"_s;
    s.rightShowSalePrice = u"0"_s;
    TF_Cktj issues;
    TF_Rktj receipts;
    const struct
    {
        StatisticsWindow *window;
        bool shown;
    } cases[] = {{&issues, false}, {&receipts, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window->windowTitle().toStdString());
        open(*c.window);
        EXPECT_EQ(c.window->grid()->isColumnShown(u"gl_dj"_s), c.shown);
        EXPECT_EQ(c.window->grid()->isColumnShown(u"gl_zje"_s), c.shown);
        EXPECT_EQ(c.window->findChild<QAbstractButton *>(u"btn_Prin"_s)->isEnabled(), c.shown);
    }
}

TEST_F(StatisticsWindowTest, StatementsNetReturnsAndTheDeliveryStatementPrintsItsTitle)
{
    addRows({{"cj", "100002", "2026-12-01", 10}, {"ct", "100002", "2026-12-02", -3},
             {"sc", "100002", "2026-12-03", 4}, {"xs", "100002", "2026-12-04", 2}});
    TF_Shdzd received;
    open(received);
    chooseParty(received, u"100002"_s);
    // The supplier statement nets the purchase and its return, 10 − 3 = 7. It leaves out the
    // production and sale rows.
    EXPECT_EQ(ids(*received.grid()), (QList<qint64>{2, 1}));
    EXPECT_EQ(received.grid()->footerText(u"gl_sl"_s), Text::formatQty(7, 2));

    TF_Fhdzd delivered;
    open(delivered);
    EXPECT_EQ(ids(*delivered.grid()), QList<qint64>{4});
    // The class comes from the goods record, and G1 has no class of its own here.
    EXPECT_EQ(delivered.grid()->currentText(u"gc_name"_s), u"默认类别"_s);
    delivered.printView();
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_EQ(m_printed.front().templateName, u"fhdzd"_s);
    EXPECT_EQ(m_printed.front().inputs.variables.value(u"title"_s), u"发货对帐单"_s);
}

TEST_F(StatisticsWindowTest, TheClassBoxShowsTheClassItsFilterUses)
{
    {
        Db::Tx tx;
        // The new class 五金 gets code 100001, and G2 is moved into it. Row 2 is then switched to
        // G2, so the class filter splits the two rows.
        Db::execSql(u"insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) "
                    "values ('五金',2,3,'100001','WJ',3)"_s);
        Db::execSql(u"update jxc_goods set gc_sn='100001' where g_sn='G2'"_s);
        tx.commit();
    }
    addRows({{"xs", "100002", "2026-12-01", 1}, {"xs", "100002", "2026-12-02", 1}});
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_goodslist set g_sn='G2' where id=2"_s);
        tx.commit();
    }
    TF_Fhdzd w;
    w.resize(1100, 600);
    w.show();
    open(w);
    QLineEdit *classBox = box(w, u"tsplb"_s);
    QTest::mouseClick(classBox, Qt::LeftButton);
    ASSERT_TRUE(w.classPanel()->isVisible());
    saveScreenshot(w, u"fhdzd_class_panel"_s);

    auto *tree = w.classPanel()->findChild<ClassTree *>();
    ASSERT_TRUE(tree->selectByName(u"五金"_s));
    // Moving in the tree changes nothing until "确定".
    EXPECT_EQ(classBox->text(), QString());
    EXPECT_EQ(ids(*w.grid()), (QList<qint64>{2, 1}));
    // The class is applied only by the panel's OK button, which fills the box and requeries at the
    // same time.
    w.classPanel()->findChild<QAbstractButton *>(u"btnGClassOK"_s)->click();
    EXPECT_EQ(classBox->text(), u"五金"_s);
    EXPECT_EQ(ids(*w.grid()), QList<qint64>{2});

    // Reopened: box and filter both back to every class.
    open(w);
    EXPECT_EQ(classBox->text(), QString());
    EXPECT_EQ(w.classCode(), QString());
    EXPECT_EQ(ids(*w.grid()), (QList<qint64>{2, 1}));
}

TEST_F(StatisticsWindowTest, ThePartyPanelListsDepartmentsAfterThePartnersByCode)
{
    makeCustomer(u"100003"_s, u"商场"_s);
    addRows({{"xs", "100002", "2026-12-01", 3}, {"ly", "100002", "2026-12-02", 2},
             {"xs", "100001", "2026-12-03", 1}});
    TF_Cktj w;
    w.resize(1100, 600);
    w.show();
    open(w);
    w.findChild<QAbstractButton *>(u"btnGhsSele"_s)->click();
    LookupPanel *panel = w.partyPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), u"RzPanelKh"_s);
    QStringList listed;
    for (int row = 0; row < panel->lookupModel()->rowCount(); ++row)
        listed << panel->lookupModel()->code(row) + u' ' + panel->lookupModel()->name(row);
    // Customers come first, ordered by code, and departments come after them under their
    // d-prefixed codes.
    EXPECT_EQ(listed.mid(0, 3), (QStringList{u"100001 普通客户"_s, u"100002 学校"_s, u"100003 商场"_s}));
    EXPECT_TRUE(listed.contains(u"d100002 生产部"_s)) << listed.join(u", "_s).toStdString();
    EXPECT_TRUE(listed.last().startsWith(u'd'));
    saveScreenshot(w, u"cktj_party_panel"_s);

    // Esc closes the window even with the panel open.
    QTest::keyClick(box(w, u"tGhsName"_s), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(StatisticsWindowTest, EveryDocumentKindPreviewsWithItsTemplateLinesAndLog)
{
    const struct
    {
        const char *kind;
        QString templateName;
        QString log;
    } cases[] = {
        {"CJ", u"cgjh"_s, u"打印采购进货单"_s},   {"CT", u"cgth"_s, u"打印采购退货单"_s},
        {"XS", u"spxs.fr3"_s, u"打印商品销售单"_s}, {"XT", u"xsth.fr3"_s, u"打印顾客退货单"_s},
        {"SC", u"scrkd"_s, u"打印生产入库单"_s},  {"ST", u"sctkd"_s, u"打印生产入库单"_s},
        {"LY", u"bmlyd"_s, u"打印部门领用单"_s},  {"LT", u"bmthd"_s, u"打印部门领用单"_s},
        {"PD", u"kcpdd"_s, u"打印库存盘点单"_s},
    };
    const QStringList all{u"CJ"_s, u"CT"_s, u"XS"_s, u"XT"_s, u"SC"_s,
                          u"ST"_s, u"LY"_s, u"LT"_s, u"PD"_s};
    QStringList expectedLog;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = QString::fromUtf8(c.kind);
        const QString number =
            makeDocument({kind, u"2026-12-10"_s, {}, {{u"G1"_s, 2, 3}, {u"G2"_s, 1, 4}}});
        m_printed.clear();
        // Not among the window's kinds: nothing.
        EXPECT_FALSE(DocumentPreview::previewDocument(number, {u"YS"_s}));
        EXPECT_TRUE(m_printed.empty());

        ASSERT_TRUE(DocumentPreview::previewDocument(number, all));
        ASSERT_EQ(m_printed.size(), 1u);
        const Printed &p = m_printed.front();
        EXPECT_EQ(p.templateName, c.templateName);
        ASSERT_EQ(p.inputs.datasets.size(), 1);
        EXPECT_EQ(p.inputs.datasets[0].name, u"frxDBDataset1"_s);
        // Each kind goes through its own template with both goods lines in frxDBDataset1, and each
        // preview adds one log note. Returns share their pair's log text.
        EXPECT_EQ(p.inputs.datasets[0].rows.size(), 2);
        EXPECT_FALSE(p.inputs.variables.isEmpty());
        expectedLog << c.log;
        EXPECT_EQ(logNotes(), expectedLog);
    }

    // Without the cost right a purchase previews its template without prices.
    Session::state().rightShowCost = u"0"_s;
    // These lookups read the CJ and CT documents made in the loop. Without the cost right they
    // switch to the price-free templates.
    EXPECT_EQ(DocumentPreview::documentView(u"CJ26121000001"_s)->templateName, u"cgjh2"_s);
    EXPECT_EQ(DocumentPreview::documentView(u"CT26121000001"_s)->templateName, u"cgth2"_s);

    // A missing template shows nothing and writes no log.
    ASSERT_TRUE(QFile::remove(AppPaths::root() + u"/report/bmthd.pvr"_s));
    m_printed.clear();
    const QString lt = makeDocument({u"LT"_s, u"2026-12-10"_s, {}, {{u"G1"_s, 1, 3}}});
    EXPECT_FALSE(DocumentPreview::previewDocument(lt, all));
    EXPECT_TRUE(m_printed.empty());
    EXPECT_EQ(logNotes(), expectedLog);
}

TEST_F(StatisticsWindowTest, ViewingARowPreviewsItsDocumentAndAReturnUsesItsPairsLines)
{
    const QString st = makeDocument({u"ST"_s, u"2026-12-10"_s, u"100002"_s, {{u"G1"_s, 1, 3}}});
    addRows({{"st", "100002", "2026-12-10", -1}});
    {
        Db::Tx tx;
        // Every goodslist row gets the ST number, which makes the grid row point at that return
        // document.
        Db::execSql(u"update jxc_goodslist set gl_djh=?"_s, {st});
        tx.commit();
    }
    TF_Rkthtj w;
    open(w);
    w.grid()->setCurrentRow(0);
    w.findChild<QAbstractButton *>(u"btn_ChaKan"_s)->click();
    ASSERT_EQ(m_printed.size(), 1u);
    EXPECT_EQ(m_printed.front().templateName, u"sctkd"_s);
    EXPECT_EQ(m_printed.front().inputs.datasets[0].rows.size(), 1);
    EXPECT_EQ(logNotes(), QStringList{u"打印生产入库单"_s});

    // 入库统计表 does not view a return.
    TF_Rktj receipts;
    open(receipts);
    // The receipts window does not list the return, so viewing adds no print and the count stays
    // at 1.
    receipts.viewDocument();
    EXPECT_EQ(m_printed.size(), 1u);
}

} // namespace
