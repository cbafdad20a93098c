/*
 * Drives the barcode label window TF_Tmdy, taken from the form registry, on an account set seeded
 * with four goods. It checks the label queue the window keeps, the add, modify and delete
 * commands, the print and the designer command. Each test calls open(), which runs formActivate
 * before showing and activating the window, then types into the code and count boxes or runs named
 * actions. Questions are answered from m_messages and modal forms are driven by ModalScript. The
 * queue is read back through queued(), and printing is caught by a ReportSeam hook whose inputs
 * the test renders itself to compare labels and bars.
 */
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "designer.h"
#include "edits.h"
#include "export_recorder.h"
#include "fixture.h"
#include "formregistry.h"
#include "lookuppanel.h"
#include "masterdata.h"
#include "modalscript.h"
#include "recordeditor.h"
#include "render.h"
#include "reportseam.h"
#include "services/labels.h"
#include "services/session.h"
#include "templates.h"
#include "tf_tmdy.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using namespace Qt::StringLiterals;

// Goods A (690001), B (690002), "A-1" (690007) and E without a barcode; the
// label sheet is shipped.
class TmdyTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The session is reset before the operator name is set, so no state left by an earlier
        // test reaches the window.
        Session::state() = {};
        Session::state().curOperatorName = u"张三"_s;
        MasterData::registerForms();
        // The four goods go in inside one committed transaction, so the window's lookups see them
        // when it is created below.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_goods (g_sn,g_name,dw_name,g_sj,g_sptm,g_jm,g_jy) values "
                    "('A','铅笔','支',1.5,'690001','QB',0),('B','橡皮','块',2,'690002','XP',0),"
                    "('A-1','夹子','个',1,'690007','JZ',0),('E','纸','张',0.5,'','Z',0)"_s);
        tx.commit();
        // Writes the shipped "txm" label sheet to its template path, where both the print command
        // and the designer command load it from.
        Report::saveTemplate(Report::Templates::byName(u"txm"_s), Report::templatePath(u"txm"_s));
        m_window = FormRegistry::instance().form<TF_Tmdy>(u"TF_Tmdy"_s);
    }
    void TearDown() override
    {
        // The report hook and the registry are cleared before the session and the base fixture, so
        // a hook set by a print test cannot outlive its test.
        ReportSeam::setHook({});
        FormRegistry::instance().clear();
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    void open()
    {
        // formActivate runs before show so the boxes are reset and the queue is reloaded before
        // the window appears. Activation is needed for the focus checks later.
        m_window->formActivate();
        m_window->show();
        QApplication::setActiveWindow(m_window);
    }

    // Types the code and the count and presses F4.
    void add(const QString &code, double count)
    {
        m_window->codeBox()->setText(code);
        m_window->countBox()->setValue(count);
        QTest::keyClick(m_window->codeBox(), Qt::Key_F4);
    }

    QStringList queued() const
    {
        // Reads the grid in row order and joins each row's code and count with '×'. For example, a
        // row A with count 3 gives "A×3", so whole queues compare as plain string lists.
        QStringList out;
        DataGrid *grid = m_window->grid();
        for (int row = 0; row < grid->rowCount(); ++row)
            out << grid->text(row, u"g_sn"_s) + u'×' + grid->text(row, u"tm_sl"_s);
        return out;
    }

    TF_Tmdy *m_window = nullptr;
};

TEST_F(TmdyTest, OpeningResetsTheBoxesAndTheFooterCountsEntriesAndLabels)
{
    // Labels are queued before the window opens, so the assertions below show that opening reloads
    // the queue and resets the boxes typed into on the next two lines.
    for (const auto &[code, count] : {std::pair{u"A"_s, 3.0}, std::pair{u"B"_s, 2.0}})
        Labels::add(code, count, false);
    m_window->codeBox()->setText(u"xx"_s);
    m_window->countBox()->setValue(9);
    open();
    EXPECT_EQ(m_window->windowTitle(), u"条码打印"_s);
    EXPECT_EQ(m_window->codeBox()->text(), u""_s);
    EXPECT_EQ(m_window->countBox()->value(), 1);
    EXPECT_EQ(queued(), (QStringList{u"A×3"_s, u"B×2"_s}));
    EXPECT_EQ(m_window->grid()->footerText(u"g_sn"_s), u"商品合计：2"_s);
    // The count footer sums tm_sl over all rows (3 + 2 = 5), while the code footer counts rows
    // (2).
    EXPECT_EQ(m_window->grid()->footerText(u"tm_sl"_s), u"5"_s);
    QStringList buttons;
    for (const char *name : {"btn_Modi", "btn_Dele", "btnPrint", "btnDesign", "btn_Exit"})
        buttons << m_window->button(QString::fromLatin1(name))->text();
    EXPECT_EQ(buttons, (QStringList{u"修改"_s, u"删除"_s, u"打印"_s, u"条码设置"_s, u"退出"_s}));

    // Typing filters the goods panel over name, short code and code; only
    // enabled goods with a barcode are offered.
    LookupPanel *panel = m_window->goodsPanel();
    m_window->codeBox()->setFocus();
    QTest::keyClicks(m_window->codeBox(), u"x"_s);
    EXPECT_TRUE(panel->isVisible());
    // Only one of the three listed goods matches "x".
    EXPECT_EQ(panel->shownRowCount(), 1); // 橡皮 by its short code XP
    EXPECT_EQ(panel->countLineText(), u"商品合计: 1"_s);
    m_window->codeBox()->clear();
    // The code box is emptied and then a key is sent, so the filter reruns on empty text. It shows
    // all three goods that have a barcode and leaves out E.
    QTest::keyClick(m_window->codeBox(), Qt::Key_Backspace);
    EXPECT_EQ(panel->shownRowCount(), 3);
    EXPECT_EQ(panel->countLineText(), u"商品合计: 3"_s);
    saveScreenshot(*m_window, u"tmdy_goods_panel"_s);

    // A choice writes the code and goes to the count; the panel hides.
    panel->grid()->setCurrentIndex(panel->filterModel()->index(1, 0));
    // Row 1 of the filter model is A-1 in the order the panel lists the goods. choose() must
    // succeed for the code box to take its code.
    ASSERT_TRUE(panel->choose());
    EXPECT_EQ(m_window->codeBox()->text(), u"A-1"_s);
    EXPECT_FALSE(panel->isVisible());

    // Entering the queue hides the panel too.
    m_window->goodsPanel()->showAll();
    // Moving the focus into the queue grid is enough to hide a panel opened with showAll.
    m_window->grid()->view()->setFocus();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(TmdyTest, AddRefusesAsksAndKeepsTheCount)
{
    open();
    // Each case names its input, the answers queued for any question, the single message expected
    // (empty for none) and the whole queue after the add.
    struct Case { const char *name; QString code; double count; QList<Dialogs::Answer> answers;
                  QString message; QStringList queue; };
    // The cases run in order on one window and build on each other. A-1 is queued once with count
    // 3, and E is accepted although it has no barcode. Adding A-1 again asks whether to add up the
    // counts: No leaves 3, and Yes makes it 3 + 2 = 5.
    const Case cases[] = {
        {"empty code", u" "_s, 1, {}, u"请输入商品编号！"_s, {}},
        {"no such goods", u"Z9"_s, 1, {}, u"系统中没有所查询的商品，请核对后输入！"_s, {}},
        {"zero count", u"A"_s, 0, {}, u"数量必须大于0！"_s, {}},
        {"typed with a dash", u"A-1"_s, 3, {}, {}, {u"A-1×3"_s}},
        {"without barcode", u"E"_s, 1, {}, {}, {u"A-1×3"_s, u"E×1"_s}},
        {"again, No", u"A-1"_s, 2, {Dialogs::Answer::No}, u"商品编号已经存在，是否累加条码数量？"_s,
         {u"A-1×3"_s, u"E×1"_s}},
        {"again, Yes", u"A-1"_s, 2, {Dialogs::Answer::Yes}, u"商品编号已经存在，是否累加条码数量？"_s,
         {u"A-1×5"_s, u"E×1"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are cleared per case, so each case's check covers only the dialogs that its own
        // add raised.
        m_messages.clear();
        for (Dialogs::Answer answer : c.answers)
            m_messages.queue(answer);
        add(c.code, c.count);
        EXPECT_EQ(m_messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(queued(), c.queue);
        // The count box keeps the count after every add, refused or not, including the 0 of the
        // refused case.
        EXPECT_EQ(m_window->countBox()->value(), c.count);
    }
    // A code that was found is cleared for the next one.
    EXPECT_EQ(m_window->codeBox()->text(), u""_s);
    EXPECT_EQ(m_window->grid()->footerText(u"g_sn"_s), u"商品合计：2"_s);
    // After the cases the queue holds A-1×5 and E×1, so the count footer is 5 + 1 = 6.
    EXPECT_EQ(m_window->grid()->footerText(u"tm_sl"_s), u"6"_s);

    // F3 sets the count to 1, F2 empties the code box.
    m_window->codeBox()->setText(u"B"_s);
    QTest::keyClick(m_window->codeBox(), Qt::Key_F3);
    EXPECT_EQ(m_window->countBox()->value(), 1);
    QTest::keyClick(m_window->countBox(), Qt::Key_F2);
    EXPECT_EQ(m_window->codeBox()->text(), u""_s);
}

// F3, or a goods chosen in the panel, puts the focus in 打印数量 with its
// number selected: the count typed is the count queued.
TEST_F(TmdyTest, TheCountTypedAfterF3OrAChoiceIsTheCountQueued)
{
    // Each case brings the focus into the count box by a different route, with a goods code set,
    // and then types 3 there.
    struct Case
    {
        const char *name;
        std::function<void(TF_Tmdy &)> reach; // into the count, the code set
        QString queued;
    };
    // The second case types 5 into the count before pressing F3. Ending with "3", not "53", shows
    // that F3 resets the count to 1 and selects it, so the next keystroke replaces it.
    const Case cases[] = {
        {"F3 in the code box",
         [](TF_Tmdy &w) {
             w.codeBox()->setText(u"A"_s);
             QTest::keyClick(w.codeBox(), Qt::Key_F3);
         },
         u"A×3"_s},
        {"F3 in the count after typing there",
         [](TF_Tmdy &w) {
             w.codeBox()->setText(u"A"_s);
             w.countBox()->setFocus();
             QTest::keyClicks(w.countBox(), u"5"_s);
             QTest::keyClick(w.countBox(), Qt::Key_F3);
         },
         u"A×3"_s},
        {"a goods chosen in the panel",
         [](TF_Tmdy &w) {
             QTest::keyClicks(w.codeBox(), u"xp"_s);
             ASSERT_TRUE(w.goodsPanel()->isVisible());
             w.goodsPanel()->grid()->setCurrentIndex(w.goodsPanel()->filterModel()->index(0, 0));
             ASSERT_TRUE(w.goodsPanel()->choose());
         },
         u"B×3"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The queue table is emptied in its own committed transaction, so every case starts from
        // an empty queue and expects exactly one entry.
        Db::Tx tx;
        Db::execSql(u"delete from jxc_tm"_s);
        tx.commit();
        open();
        m_window->activateWindow();
        // Focus is only given to widgets of the active window, so the window must be active before
        // the hasFocus check below can pass.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
        m_window->codeBox()->setFocus();
        c.reach(*m_window);
        ASSERT_TRUE(m_window->countBox()->hasFocus());
        QTest::keyClicks(m_window->countBox(), u"3"_s);
        // The text "3" shows that the selected number was replaced, not appended to.
        EXPECT_EQ(m_window->countBox()->text(), u"3"_s);
        QTest::keyClick(m_window->countBox(), Qt::Key_F4);
        EXPECT_EQ(m_messages.texts(), QStringList());
        EXPECT_EQ(queued(), QStringList{c.queued});
        m_window->hide();
    }
}

TEST_F(TmdyTest, CountDialogRefusesZeroAndDeleteAsksFirst)
{
    Labels::add(u"A"_s, 3, false);
    Labels::add(u"B"_s, 2, false);
    open();
    // locate makes row B the current row, so the modify and delete commands act on B and leave A
    // alone.
    ASSERT_TRUE(m_window->grid()->locate(u"g_sn"_s, u"B"_s));
    // The callback runs when the TF_Tmdy_Modi editor is shown modally. The editor is loaded with
    // B's count of 2.
    ModalScript script({{u"TF_Tmdy_Modi"_s, [this](QWidget *w) {
                             auto *editor = static_cast<RecordEditor *>(w);
                             EXPECT_EQ(editor->windowTitle(), u"条码数量"_s);
                             EXPECT_EQ(editor->fieldAs<QLabel>(u"gsn"_s)->text(), u"B"_s);
                             EXPECT_EQ(editor->quantity(u"tsl"_s), 2);
                             // A count of 0 is refused by saveValue with a message and keeps the
                             // editor open. Setting 12 then saves and replaces B's count.
                             editor->setMoney(u"tsl"_s, 0);
                             EXPECT_FALSE(editor->saveValue());
                             EXPECT_EQ(m_messages.texts(), QStringList{u"数量必须大于0！"_s});
                             editor->setMoney(u"tsl"_s, 12);
                             saveScreenshot(*editor, u"tmdy_count"_s);
                             EXPECT_TRUE(editor->saveValue());
                         }}});
    m_window->runAction(u"btn_Modi"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(queued(), (QStringList{u"A×3"_s, u"B×12"_s}));

    m_messages.clear();
    // The first delete is answered No and keeps both rows. The second is answered Yes and removes
    // the current row B, leaving A×3.
    m_messages.queue(Dialogs::Answer::No);
    m_window->runAction(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除选中的商品条码吗？"_s});
    EXPECT_EQ(queued().size(), 2);
    m_messages.queue(Dialogs::Answer::Yes);
    m_window->runAction(u"btn_Dele"_s);
    EXPECT_EQ(queued(), QStringList{u"A×3"_s});
}

// The bars drawn inside a box of the page, left to right, as widths
// relative to the whole symbol.
QList<double> barsIn(const QList<Report::Record::Item> &items, const QRectF &box)
{
    // Only fill items whose centre lies in the box are collected, so bars of the neighbouring
    // labels are left out.
    QList<QRectF> fills;
    for (const Report::Record::Item &item : items)
        if (item.kind == Report::Record::Item::Kind::Fill && box.contains(item.rect.center()))
            fills << item.rect;
    std::sort(fills.begin(), fills.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    QList<double> out;
    if (fills.isEmpty())
        return out;
    // Widths are divided by the span from the first bar's left edge to the last bar's right edge.
    // For example, fills at 0–1 and 3–5 span 5, giving 0.2 and 0.4. An empty box gives an empty
    // list.
    const double width = fills.last().right() - fills.first().left();
    for (const QRectF &f : fills)
        out << f.width() / width;
    return out;
}

// Encodes the code as Code128 and scales it the same way barsIn does. Drawn bars are compared with
// encoded ones independent of the page scale. A failed encoding, or one with no bars, gives an
// empty list.
QList<double> expectedBars(const QString &code)
{
    const Report::Render::Bars bars = Report::Render::encodeBarcode(Report::Symbology::Code128, code);
    QList<double> out;
    if (!bars.ok || bars.bars.isEmpty())
        return out;
    const double width = bars.bars.last().right() - bars.bars.first().left();
    for (const QRectF &b : bars.bars)
        out << b.width() / width;
    return out;
}

TEST_F(TmdyTest, PrintPreviewsOneLabelPerCountWithItsNameAndBars)
{
    Labels::add(u"A"_s, 2, false);
    Labels::add(u"E"_s, 1, false);
    Labels::add(u"B"_s, 1, false);
    open();
    QString printed;
    Report::Inputs inputs;
    // The hook records the template name and inputs, so the test can render the same sheet itself.
    ReportSeam::setHook([&](const QString &name, const Report::Inputs &given) {
        printed = name;
        inputs = given;
    });
    m_window->runAction(u"btnPrint"_s);
    EXPECT_EQ(printed, u"txm"_s);
    ASSERT_EQ(inputs.datasets.size(), 1);
    EXPECT_EQ(inputs.datasets[0].name, u"frxDBDataset1"_s);
    // Four rows for three queue entries: A with count 2 becomes two rows, one per label.
    EXPECT_EQ(inputs.datasets[0].rows.size(), 4);
    EXPECT_EQ(queued().size(), 3);

    // Label i sits in column i % 3 of row i / 3 of the sheet.
    const Report::Template sheet = Report::loadTemplate(Report::templatePath(u"txm"_s));
    const Report::Band *band = nullptr;
    // The last MasterData band of the sheet is used, and the last barcode object in it.
    for (const Report::Band &b : sheet.bands)
        if (b.type == Report::BandType::MasterData)
            band = &b;
    ASSERT_NE(band, nullptr);
    QRectF barBox;
    for (const Report::Object &o : band->objects)
        if (o.type == Report::ObjectType::Barcode)
            barBox = o.rectMm;
    const Report::PageFormat &page = sheet.page;
    // The usable width, less the gaps between columns, is shared among the columns. For example, a
    // 210 mm page with 10 mm margins, 3 columns and 5 mm gaps gives (190 − 10) / 3 = 60 mm per
    // cell.
    const double cellWidth = (page.widthMm - page.marginLeftMm - page.marginRightMm
                              - (band->columns - 1) * band->columnGapMm) / band->columns;
    const Report::Document document = Report::render(sheet, inputs);
    ASSERT_EQ(document.pages.size(), 1);
    const QList<Report::Record::Item> items = Report::Record::recordPage(document, 0);

    // Names and barcodes are in queue order, with A's pair repeated because its count is 2.
    const QStringList names = {u"铅笔"_s, u"铅笔"_s, u"纸"_s, u"橡皮"_s};
    const QStringList codes = {u"690001"_s, u"690001"_s, u""_s, u"690002"_s};
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        // Label i is placed one cell width plus a gap to the right per column and one band height
        // down per row. Millimetres are scaled by unitsPerMm to match the recorded page.
        const QPointF origin(page.marginLeftMm + (i % band->columns) * (cellWidth + band->columnGapMm),
                             page.marginTopMm + (i / band->columns) * band->heightMm);
        const QRectF cell(origin * Report::unitsPerMm,
                          QSizeF(cellWidth, band->heightMm) * Report::unitsPerMm);
        const bool named = std::any_of(items.begin(), items.end(), [&](const Report::Record::Item &item) {
            return item.kind == Report::Record::Item::Kind::Text && item.text == names[i]
                && cell.contains(item.rect.center());
        });
        EXPECT_TRUE(named);
        const QRectF box((origin + barBox.topLeft()) * Report::unitsPerMm, barBox.size() * Report::unitsPerMm);
        const QList<double> drawn = barsIn(items, box);
        const QList<double> expected = expectedBars(codes[i]);
        // The size check comes first because the widths are compared index by index. A tolerance
        // of 0.002 of the symbol width allows for rounding in the drawing.
        ASSERT_EQ(drawn.size(), expected.size());
        for (int b = 0; b < drawn.size(); ++b)
            EXPECT_NEAR(drawn[b], expected[b], 0.002);
    }
}

TEST_F(TmdyTest, LabelSettingsOpenTheSheetInTheDesigner)
{
    open();
    QString opened;
    ModalScript script({{u"TF_Design"_s, [&](QWidget *w) {
                             opened = w->windowTitle();
                             // Rejecting the designer lets runAction return, so the title captured
                             // in the callback can be checked.
                             static_cast<QDialog *>(w)->reject();
                         }}});
    m_window->runAction(u"btnDesign"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(opened, u"报表设计 - 商品条码标签"_s);
}

} // namespace
