// The designer window and the template window: opening, editing with the
// mouse, keys and property panel, the close question, the unreadable file,
// the table of template buttons; screenshots to look at.
#include "designer.h"
#include "export_recorder.h"
#include "fixture.h"
#include "modalscript.h"
#include "preview.h"
#include "report.h"
#include "templates.h"
#include "tf_bbsj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace Report;

namespace {

// Returns an empty array when the file cannot be opened, so a check against a missing file
// compares with empty data.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DesignerWindowTest : public HomeTest
{
protected:
    // Each test first creates the report folder under home, which the template files written by
    // ship and save need.
    void SetUp() override
    {
        HomeTest::SetUp();
        QDir(home()).mkpath(u"report"_s);
    }
    void ship(const QString &name) { saveTemplate(Templates::byName(name), templatePath(name)); }
    std::unique_ptr<TF_Design> open(const QString &name)
    {
        // The window is built from openTemplate's result, shown so the widgets get real geometry,
        // and owned by the returned pointer.
        auto f = std::make_unique<TF_Design>(Design::openTemplate(name));
        f->show();
        return f;
    }
    QWidget *canvas(TF_Design &f) { return f.findChild<QWidget *>(u"canvas"_s); }
    int firstBand(const TF_Design &f, BandType type)
    {
        // The const_cast lets this helper call model() through a const reference. The helper
        // returns -1 when no band has the requested type.
        const QList<Band> &bands = const_cast<TF_Design &>(f).model().report().bands;
        for (int i = 0; i < bands.size(); ++i) {
            if (bands[i].type == type)
                return i;
        }
        return -1;
    }
};

TEST_F(DesignerWindowTest, SalesSlipWithATextSelectedFillsThePanel)
{
    ship(u"spxs"_s);
    auto f = open(u"spxs"_s);
    const int data = firstBand(*f, BandType::MasterData);
    ASSERT_GE(data, 0);
    // Selecting band data, object 1, fills the property panel from that object. The caption uses
    // the report's Chinese name.
    f->select(data, 1);
    const Object &o = f->model().report().bands[data].objects[1];
    EXPECT_EQ(f->memText->toPlainText(), o.text);
    EXPECT_EQ(f->edWidth->value(), o.rectMm.width());
    EXPECT_EQ(f->windowTitle(), u"报表设计 - 商品销售单"_s);

    // The panel edits the object; the caption shows the unsaved change.
    f->chkBold->setChecked(!o.bold);
    // The checkbox writes straight into the model, and the unsaved change adds " *" to the
    // caption.
    EXPECT_EQ(f->model().report().bands[data].objects[1].bold, !o.bold);
    EXPECT_TRUE(f->windowTitle().endsWith(u" *"_s));
    // Undo reverts the bold change, so the screenshot shows the object as shipped.
    f->undo();
    saveScreenshot(*f, u"designer_spxs_text_selected"_s);
}

// The caption names the report as its preview does: its Chinese name, or
// the file's own name for a template the program has no name for.
TEST_F(DesignerWindowTest, TheCaptionNamesTheReportAsItsPreviewDoes)
{
    const struct
    {
        QString name;
        QString title;
    } cases[] = {
        {u"cgjh"_s, u"报表设计 - 采购入库单"_s},
        {u"txm"_s, u"报表设计 - 商品条码标签"_s},
        {u"mine"_s, u"报表设计 - mine"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // All three files are copies of the sales slip, so the caption follows the file name and
        // not the content. The name mine has no Chinese name and shows as is.
        saveTemplate(Templates::byName(u"spxs"_s), templatePath(c.name));
        auto f = open(c.name);
        EXPECT_EQ(f->windowTitle(), c.title);
    }
}

TEST_F(DesignerWindowTest, MouseDragMovesAndKeysStepOnTheGrid)
{
    ship(u"spxs"_s);
    auto f = open(u"spxs"_s);
    const int data = firstBand(*f, BandType::MasterData);
    f->select(data, 0);
    const QRectF before = f->model().report().bands[data].objects[0].rectMm;

    canvas(*f)->setFocus();
    // Each Right arrow moves the selection 1 mm, so two presses add 2. Shift with Right widens the
    // object by 1 mm instead.
    QTest::keyClick(canvas(*f), Qt::Key_Right);
    QTest::keyClick(canvas(*f), Qt::Key_Right);
    EXPECT_EQ(f->model().report().bands[data].objects[0].rectMm.left(), before.left() + 2);
    QTest::keyClick(canvas(*f), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(f->model().report().bands[data].objects[0].rectMm.width(), before.width() + 1);

    // Drag the object 10 mm to the right with the mouse.
    const double ppm = f->zoom() * canvas(*f)->logicalDpiX() / 25.4;
    const QRectF now = f->model().report().bands[data].objects[0].rectMm;
    // Clearing the selection first means a click that selects object 0 proves the click point lies
    // on it.
    f->select(-1, -1);
    // Find the object's screen point through a click scan of its band's row.
    QPoint grab;
    for (int y = 0; y < canvas(*f)->height() && grab.isNull(); y += 2) {
        // The x coordinate stays on the object's horizontal centre while y steps down by 2 px
        // until a click selects object 0 of the data band.
        const QPoint p(int(24 + (f->model().report().page.marginLeftMm + now.center().x()) * ppm), y);
        QTest::mouseClick(canvas(*f), Qt::LeftButton, {}, p);
        if (f->selectedBand() == data && f->selectedObject() == 0)
            grab = p;
    }
    ASSERT_FALSE(grab.isNull());
    QTest::mousePress(canvas(*f), Qt::LeftButton, {}, grab);
    // The move event is built by hand so that its buttons field reports the held left button
    // during the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(int(10 * ppm), 0)), canvas(*f)->mapToGlobal(QPointF(grab + QPoint(int(10 * ppm), 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas(*f), &move);
    QTest::mouseRelease(canvas(*f), Qt::LeftButton, {}, grab + QPoint(int(10 * ppm), 0));
    // The drag is truncated to whole pixels, yet the result is exactly 10 mm because of the
    // millimetre snap.
    EXPECT_EQ(f->model().report().bands[data].objects[0].rectMm.left(), now.left() + 10);

    // Delete removes the selected object, and Ctrl+Z brings it back, restoring the shipped object
    // count.
    QTest::keyClick(canvas(*f), Qt::Key_Delete);
    EXPECT_EQ(f->model().report().bands[data].objects.size(), Templates::byName(u"spxs"_s).bands[data].objects.size() - 1);
    QTest::keyClick(canvas(*f), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f->model().report().bands[data].objects.size(), Templates::byName(u"spxs"_s).bands[data].objects.size());
    f->model().save();
}

TEST_F(DesignerWindowTest, ClosingAfterAnEditAsks)
{
    ship(u"spxs"_s);
    const QByteArray before = readAll(templatePath(u"spxs"_s));
    auto f = open(u"spxs"_s);
    f->insertObject(ObjectType::Text, u"[DATE]"_s);

    // Answers queued on m_messages are used in order. Cancel keeps the window open, and No closes
    // it without writing, so the file bytes stay the same.
    m_messages.queue(Dialogs::Answer::Cancel);
    f->reject();
    EXPECT_TRUE(f->isVisible());
    m_messages.queue(Dialogs::Answer::No);
    f->reject();
    EXPECT_FALSE(f->isVisible());
    ASSERT_EQ(m_messages.shown().size(), 2);
    EXPECT_EQ(m_messages.shown()[0].text, u"报表模板已经修改，是否保存？"_s);
    EXPECT_EQ(m_messages.shown()[0].title, u"信息提醒"_s);
    EXPECT_EQ(m_messages.shown()[0].kind, Dialogs::Shown::Kind::QuestionWithCancel);
    EXPECT_EQ(readAll(templatePath(u"spxs"_s)), before);

    // Answering Yes saves on close, so the file changes. The band count still matches the shipped
    // template because only an object was added.
    auto g = open(u"spxs"_s);
    g->insertObject(ObjectType::Text, u"[DATE]"_s);
    m_messages.queue(Dialogs::Answer::Yes);
    g->reject();
    EXPECT_FALSE(g->isVisible());
    EXPECT_NE(readAll(templatePath(u"spxs"_s)), before);
    EXPECT_EQ(loadTemplate(templatePath(u"spxs"_s)).bands.size(), Templates::byName(u"spxs"_s).bands.size());
}

TEST_F(DesignerWindowTest, UnreadableTemplateIsReportedAndNotOpened)
{
    writeFile(u"report/cgjh.pvr"_s, "garbage");
    // designTemplate returns false and shows one message under the title 系统提示 without opening a
    // window. The garbage file is left as it was.
    EXPECT_FALSE(Report::designTemplate(u"cgjh.fr3"_s));
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown()[0].text, u"报表模板cgjh无法读取，未作修改！"_s);
    EXPECT_EQ(m_messages.shown()[0].title, u"系统提示"_s);
    EXPECT_EQ(readAll(templatePath(u"cgjh"_s)), QByteArray("garbage"));
}

TEST_F(DesignerWindowTest, MissingTemplateOpensBlankAndSavesWhereThePrintsLook)
{
    bool ran = false;
    // ModalScript runs this code when the TF_Design dialog comes up, while designTemplate is
    // blocked showing it. The save must succeed before reject closes the window.
    ModalScript script({{u"TF_Design"_s, [&ran](QWidget *w) {
                             auto *f = static_cast<TF_Design *>(w);
                             EXPECT_TRUE(f->model().report().bands.isEmpty());
                             f->addBand(BandType::ReportTitle);
                             f->insertObject(ObjectType::Text, u"库存盘点单"_s);
                             EXPECT_TRUE(f->saveTemplateFile());
                             ran = true;
                             f->reject();
                         }}});
    EXPECT_TRUE(Report::designTemplate(u"kcpdd"_s));
    EXPECT_TRUE(ran);
    EXPECT_EQ(loadTemplate(QDir(home()).filePath(u"report/kcpdd.pvr"_s)).bands.value(0).objects.value(0).text,
              u"库存盘点单"_s);
}

TEST_F(DesignerWindowTest, ListAndLabelTemplatesScreenshots)
{
    ship(u"cgjhdsh"_s);
    auto list = open(u"cgjhdsh"_s);
    // Selecting a band with object -1 shows the band's properties, which sit on page 1 of the
    // property stack.
    list->select(firstBand(*list, BandType::PageHeader), -1);
    EXPECT_EQ(list->stackProps->currentIndex(), 1);
    saveScreenshot(*list, u"designer_list_cgjhdsh"_s);

    ship(u"txm"_s);
    auto label = open(u"txm"_s);
    const int data = firstBand(*label, BandType::MasterData);
    const QList<Object> &objects = label->model().report().bands[data].objects;
    // If the band holds several barcodes, the loop keeps the last one's index.
    int barcode = -1;
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i].type == ObjectType::Barcode)
            barcode = i;
    }
    ASSERT_GE(barcode, 0);
    label->setZoom(2.0);
    label->select(data, barcode);
    // With a barcode selected, the symbology choice is enabled and the bold option is disabled.
    EXPECT_TRUE(label->comSymbology->isEnabled());
    EXPECT_FALSE(label->chkBold->isEnabled());
    saveScreenshot(*label, u"designer_txm_barcode"_s);

    // The barcode's symbology changes through the panel.
    label->comSymbology->setCurrentIndex(label->comSymbology->findData(int(Symbology::Ean8)));
    // Choosing Ean8 in the combo writes that symbology to the barcode object in the model.
    EXPECT_EQ(label->model().report().bands[data].objects[barcode].symbology, Symbology::Ean8);
}

TEST_F(DesignerWindowTest, PreviewShowsEachFieldByItsNameInThreeRows)
{
    ship(u"spxs"_s);
    auto f = open(u"spxs"_s);
    int pages = -1;
    // The preview runs modally, so the script reads its page count and page 0 items and then
    // closes it. The three placeholder rows give three g_name texts on one page.
    ModalScript script({{u"TF_Preview"_s, [&pages](QWidget *w) {
                             pages = static_cast<TF_Preview *>(w)->pageCount();
                             const Document &doc = static_cast<TF_Preview *>(w)->document();
                             int names = 0;
                             for (const Record::Item &item : Record::recordPage(doc, 0))
                                 names += item.text == u"g_name"_s;
                             EXPECT_EQ(names, 3);
                             static_cast<QDialog *>(w)->reject();
                         }}});
    f->previewTemplate();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(pages, 1);
}

// ---- The template window ------------------------------------------------------

TEST(TemplateWindowTable, SevenGroupsOfTheTemplatesThePrintsUse)
{
    // A new group starts only when the group changes from the row before, so a group split into
    // two runs would show up as an extra group. The sizes add up to 12+18+19+12+8+6+4 = 79.
    const QList<TF_Bbsj::TemplateButton> &rows = TF_Bbsj::templateButtons();
    ASSERT_EQ(rows.size(), 79);
    QStringList groups;
    QList<int> sizes;
    QSet<QString> names;
    for (const TF_Bbsj::TemplateButton &row : rows) {
        if (groups.isEmpty() || groups.last() != row.group) {
            groups << row.group;
            sizes << 0;
        }
        ++sizes.last();
        names.insert(row.templateName);
    }
    EXPECT_EQ(groups, (QStringList{u"表单类"_s, u"入库管理类"_s, u"出库管理类"_s, u"往来账款类"_s, u"统计报表类"_s,
                                   u"库存管理类"_s, u"系统设置类"_s}));
    EXPECT_EQ(sizes, (QList<int>{12, 18, 19, 12, 8, 6, 4}));
    // 79 distinct names in 79 rows means no template has two buttons, and txm has none.
    EXPECT_EQ(names.size(), 79);
    EXPECT_FALSE(names.contains(u"txm"_s));
    const QList<std::pair<QString, QString>> spot = {{u"销售单(不含售价)"_s, u"spxs4"_s},
                                                     {u"次品返工单"_s, u"sctkd"_s},
                                                     {u"生产入库单"_s, u"scrkd"_s},
                                                     {u"库存盘点单"_s, u"kcpdd"_s},
                                                     {u"商品标价签"_s, u"goodsprice"_s},
                                                     {u"采购入库单"_s, u"cgjh"_s}};
    // Each caption looks up its own button row and must map to the expected template name.
    for (const auto &[caption, name] : spot) {
        const auto it = std::find_if(rows.cbegin(), rows.cend(),
                                     [&caption](const TF_Bbsj::TemplateButton &r) { return r.caption == caption; });
        ASSERT_NE(it, rows.cend()) << caption.toStdString();
        EXPECT_EQ(it->templateName, name);
    }
    // Every template the program ships is reachable (txm from the label window).
    for (const QString &name : Templates::names())
        EXPECT_TRUE(names.contains(name) || name == u"txm"_s) << name.toStdString();
}

TEST_F(DesignerWindowTest, TemplateWindowButtonOpensTheDesignerOnItsTemplate)
{
    TF_Bbsj f;
    QStringList opened;
    // setDesigner replaces opening the designer with a recorder. Buttons are found by the name btn
    // followed by the template name, so each click records that template.
    f.setDesigner([&opened](const QString &name) { opened << name; });
    f.show();
    EXPECT_EQ(f.findChildren<QGroupBox *>().size(), 7);
    EXPECT_EQ(f.findChildren<QPushButton *>().size(), 79);
    EXPECT_EQ(f.findChild<QPushButton *>(u"btntxm"_s), nullptr);
    QTest::mouseClick(f.findChild<QPushButton *>(u"btnspxs4"_s), Qt::LeftButton);
    QTest::mouseClick(f.findChild<QPushButton *>(u"btnsctkd"_s), Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{u"spxs4"_s, u"sctkd"_s}));
    saveScreenshot(f, u"template_window"_s);
}

} // namespace
