// The designer's editing model: opening (shipped, missing, corrupt files),
// the editing commands each leaving a template the renderer prints, undo,
// the vocabulary offered for insertion and saving through the atomic write.
#include "designer_model.h"
#include "export_recorder.h"
#include "fixture.h"
#include "report.h"
#include "templates.h"

#include <QDir>
#include <QFile>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace Report;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every text the rendered placeholder report draws, over all pages.
QStringList printedTexts(const Template &t)
{
    const Document doc = render(t, Design::placeholderInputs(t, Design::vocabularyOf(t)));
    QStringList texts;
    for (int i = 0; i < doc.pages.size(); ++i) {
        for (const Record::Item &item : Record::recordPage(doc, i)) {
            if (item.kind == Record::Item::Kind::Text)
                texts << item.text;
        }
    }
    return texts;
}

class DesignerModelTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        QDir(home()).mkpath(u"report"_s);
    }
    void ship(const QString &name)
    {
        saveTemplate(Templates::byName(name), templatePath(name));
    }
};

// For four shipped templates, a model built from the file and saved without edits must write back
// the same bytes, so loading and saving round-trip exactly and a new model starts unmodified.
TEST_F(DesignerModelTest, ShippedTemplateSavedUnchangedIsTheSameFile)
{
    for (const QString &name : {u"spxs"_s, u"txm"_s, u"goodsprice"_s, u"cgjhdsh"_s}) {
        ship(name);
        const QByteArray before = readAll(templatePath(name));
        Design::Opened opened = Design::openTemplate(name);
        ASSERT_EQ(opened.state, Design::Opened::State::Loaded) << name.toStdString();
        Design::Model model(opened.report, opened.path);
        EXPECT_FALSE(model.isModified());
        model.save();
        EXPECT_EQ(readAll(templatePath(name)), before) << name.toStdString();
    }
}

TEST_F(DesignerModelTest, MissingTemplateOpensBlankA4AndSavesToItsReportPath)
{
    // The name is given with its .fr3 ending, yet the expected path is report/kcpdd.pvr, so the
    // ending is dropped and the template file extension is used. A missing file gives a blank A4
    // portrait page with 10 mm on every side.
    Design::Opened opened = Design::openTemplate(u"kcpdd.fr3"_s);
    ASSERT_EQ(opened.state, Design::Opened::State::Blank);
    EXPECT_EQ(opened.path, QDir(home()).filePath(u"report/kcpdd.pvr"_s));
    EXPECT_EQ(opened.report.page.paper, u"A4"_s);
    EXPECT_FALSE(opened.report.page.landscape);
    EXPECT_EQ(opened.report.page.marginLeftMm, 10);
    EXPECT_EQ(opened.report.page.marginTopMm, 10);
    EXPECT_EQ(opened.report.page.marginRightMm, 10);
    EXPECT_EQ(opened.report.page.marginBottomMm, 10);

    Design::Model model(opened.report, opened.path);
    // addBand returns the new band's index, which insertObject then uses to place a text at the
    // band's origin.
    const int band = model.addBand(BandType::ReportTitle);
    model.insertObject(band, ObjectType::Text, {0, 0}, u"库存盘点单"_s);
    model.save();
    // The reloaded template's name is kcpdd, taken from the file it was saved to rather than from
    // the name passed to openTemplate.
    const Template back = loadTemplate(templatePath(u"kcpdd"_s));
    EXPECT_EQ(back.name, u"kcpdd"_s);
    ASSERT_EQ(back.bands.size(), 1);
    EXPECT_EQ(back.bands[0].objects.value(0).text, u"库存盘点单"_s);
}

TEST_F(DesignerModelTest, CorruptFileIsReportedByNameAndLeftAlone)
{
    // Content that cannot be parsed must yield the Unreadable state and a message naming the
    // template. The file bytes stay as written, so opening never overwrites a broken file.
    writeFile(u"report/spxs.pvr"_s, "{ not a template");
    const Design::Opened opened = Design::openTemplate(u"spxs"_s);
    EXPECT_EQ(opened.state, Design::Opened::State::Unreadable);
    EXPECT_EQ(opened.message, u"报表模板spxs无法读取，未作修改！"_s);
    EXPECT_EQ(readAll(templatePath(u"spxs"_s)), QByteArray("{ not a template"));
}

// Each command, applied to the shipped sales slip, leaves a template that
// renders and shows what the command did.
TEST_F(DesignerModelTest, EditingCommandsLeaveAPrintableTemplate)
{
    // Each case has a label for SCOPED_TRACE, an edit run on a fresh model and a check that gets
    // both the edited template and the texts its placeholder render prints.
    struct Case
    {
        const char *name;
        std::function<void(Design::Model &)> edit;
        std::function<void(const Template &, const QStringList &printed)> check;
    };
    const Template shipped = Templates::byName(u"spxs"_s);
    // Index of the first MasterData band in the shipped slip. Most cases edit this band, and the
    // test assumes the template has one.
    const int data = int(std::find_if(shipped.bands.cbegin(), shipped.bands.cend(),
                                      [](const Band &b) { return b.type == BandType::MasterData; })
                         - shipped.bands.cbegin());
    const QList<Case> cases = {
        {"add a summary band with a text",
         [](Design::Model &m) {
             // COUNT over frxDBDataset1 prints 3 because the placeholder inputs give each dataset
             // three rows, so the expected summary text is 合计行3.
             const int b = m.addBand(BandType::Summary);
             m.insertObject(b, ObjectType::Text, {5, 1}, u"合计行[COUNT(frxDBDataset1)]"_s);
         },
         [](const Template &, const QStringList &printed) { EXPECT_TRUE(printed.contains(u"合计行3"_s)) << printed.join(u'|').toStdString(); }},
        {"insert a barcode in the data band",
         [data](Design::Model &m) { m.insertObject(data, ObjectType::Barcode, {100, 0}, u"[frxDBDataset1.g_barcode]"_s); },
         [data](const Template &t, const QStringList &) {
             // An inserted object is appended, so it is the band's last object.
             EXPECT_EQ(t.bands[data].objects.last().type, ObjectType::Barcode);
             EXPECT_EQ(t.bands[data].objects.last().text, u"[frxDBDataset1.g_barcode]"_s);
         }},
        {"move an object by the grid",
         [data](Design::Model &m) { m.moveObject(data, 0, 2.4, 0); },
         [data, shipped](const Template &t, const QStringList &) {
             // A 2.4 mm move lands exactly 2 mm to the right, so moves snap to whole millimetres.
             // For example, a left edge of 10 becomes 12.
             EXPECT_EQ(t.bands[data].objects[0].rectMm.left(), shipped.bands[data].objects[0].rectMm.left() + 2);
         }},
        {"move stays inside the band",
         [data](Design::Model &m) { m.moveObject(data, 0, 500, 500); },
         [data, shipped](const Template &t, const QStringList &) {
             const QRectF r = t.bands[data].objects[0].rectMm;
             const PageFormat &p = t.page;
             // A far move is clamped so the object's right edge meets the printable width and its
             // bottom meets the band height. On A4 portrait with 10 mm side margins the printable
             // width is 210 - 10 - 10 = 190.
             EXPECT_EQ(r.right(), pageSizeMm(p).width() - p.marginLeftMm - p.marginRightMm);
             EXPECT_EQ(r.bottom(), shipped.bands[data].heightMm);
         }},
        {"resize an object",
         [data](Design::Model &m) { m.setObjectRect(data, 0, QRectF(0, 0, 33.3, 4.2)); },
         [data](const Template &t, const QStringList &) { EXPECT_EQ(t.bands[data].objects[0].rectMm, QRectF(0, 0, 33, 4)); }},
        {"change a text's property",
         [data](Design::Model &m) {
             // setObject replaces the whole object with this edited copy. The check relies on a
             // field printing its own name as placeholder, so <[...g_name]> prints <g_name>.
             Object o = m.report().bands[data].objects[0];
             o.text = u"<[frxDBDataset1.g_name]>"_s;
             o.bold = true;
             o.rectMm.setWidth(60);
             m.setObject(data, 0, o);
         },
         [](const Template &, const QStringList &printed) { EXPECT_TRUE(printed.contains(u"<g_name>"_s)); }},
        {"delete an object",
         [data](Design::Model &m) { m.deleteObject(data, 0); },
         [data, shipped](const Template &t, const QStringList &) {
             // Deleting removes exactly one object from the band.
             EXPECT_EQ(t.bands[data].objects.size(), shipped.bands[data].objects.size() - 1);
         }},
        {"duplicate an object",
         [data](Design::Model &m) { m.duplicateObject(data, 1); },
         [data, shipped](const Template &t, const QStringList &) {
             // The duplicate is appended to the end of the band and carries the source object's
             // text.
             EXPECT_EQ(t.bands[data].objects.last().text, shipped.bands[data].objects[1].text);
         }},
        {"landscape page",
         [](Design::Model &m) {
             PageFormat p = m.report().page;
             p.landscape = true;
             p.marginLeftMm = 15;
             // Turning the page to landscape makes the page size read 297 by 210 mm, so pageSizeMm
             // swaps the A4 sides.
             m.setPage(p);
         },
         [](const Template &t, const QStringList &) { EXPECT_EQ(pageSizeMm(t.page), QSizeF(297, 210)); }},
        {"remove and reorder bands",
         [](Design::Model &m) {
             // After the first band is removed, the new first band moves one place down. The only
             // count change is the removed band.
             m.removeBand(0);
             m.moveBand(0, +1);
         },
         [shipped](const Template &t, const QStringList &) { EXPECT_EQ(t.bands.size(), shipped.bands.size() - 1); }},
    };
    // Every case starts from the shipped template in a new model, so the cases do not affect each
    // other, although all of them save over the same spxs path.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Design::Model model(shipped, templatePath(u"spxs"_s));
        c.edit(model);
        // Every command must mark the model modified, and a successful save must clear the flag
        // again.
        EXPECT_TRUE(model.isModified());
        const QStringList printed = printedTexts(model.report());
        EXPECT_FALSE(printed.isEmpty());
        c.check(model.report(), printed);
        // Saved and read back, the edit is kept whole.
        model.save();
        const Template back = loadTemplate(templatePath(u"spxs"_s));
        // Reloading the saved file must print exactly what the edited model printed, so no edit is
        // lost in serialisation.
        EXPECT_EQ(printedTexts(back), printed);
        EXPECT_FALSE(model.isModified());
    }
}

TEST_F(DesignerModelTest, BandsTakeTheirPlaceAndUndoRestores)
{
    Design::Model model(Template{u"x"_s, {}, {}}, templatePath(u"x"_s));
    // The bands are added out of order, and the expected list shows the model inserts each one at
    // its fixed place among the band types.
    model.addBand(BandType::PageFooter);
    model.addBand(BandType::MasterData);
    model.addBand(BandType::ReportTitle);
    model.addBand(BandType::GroupHeader);
    model.addBand(BandType::GroupFooter);
    QList<BandType> types;
    for (const Band &b : model.report().bands)
        types << b.type;
    EXPECT_EQ(types, (QList<BandType>{BandType::ReportTitle, BandType::GroupHeader, BandType::MasterData,
                                      BandType::GroupFooter, BandType::PageFooter}));
    // A new MasterData band is bound to the line dataset without being asked.
    EXPECT_EQ(model.report().bands[2].dataset, Templates::lineDataset);
    // Moving the first band up is refused with false instead of throwing.
    EXPECT_FALSE(model.moveBand(0, -1));
    // A height below the minimum is raised to Design::minBandMm. The single undo brings back 8 mm,
    // the height the new band had.
    model.setBandHeight(2, 0.2);
    EXPECT_EQ(model.report().bands[2].heightMm, Design::minBandMm);
    model.undo();
    EXPECT_EQ(model.report().bands[2].heightMm, 8);
    // Undoing every step returns to the empty template. Removing a band from an empty list then
    // throws ReportError.
    while (model.canUndo())
        model.undo();
    EXPECT_TRUE(model.report().bands.isEmpty());
    EXPECT_THROW(model.removeBand(0), ReportError);
}

TEST_F(DesignerModelTest, FailedSaveKeepsTheOldFileAndStaysModified)
{
    ship(u"spxs"_s);
    const QByteArray before = readAll(templatePath(u"spxs"_s));
    // A folder where the file should be: the write cannot replace it.
    QDir(home()).mkpath(u"report/blocked.pvr"_s);
    // The model is loaded from spxs but aimed at the blocked path, so a failed write cannot touch
    // spxs.pvr.
    Design::Model model(loadTemplate(templatePath(u"spxs"_s)), templatePath(u"blocked"_s));
    model.addBand(BandType::Summary);
    // The failed save throws, the model keeps its modified flag and the other template's bytes
    // stay the same.
    EXPECT_THROW(model.save(), ReportError);
    EXPECT_TRUE(model.isModified());
    EXPECT_EQ(readAll(templatePath(u"spxs"_s)), before);
    // saveAs moves the model to the new name's path, and the written template takes that name.
    model.saveAs(u"spxs_copy"_s);
    EXPECT_EQ(model.path(), templatePath(u"spxs_copy"_s));
    EXPECT_EQ(loadTemplate(model.path()).name, u"spxs_copy"_s);
}

TEST_F(DesignerModelTest, VocabularyComesFromTheShippedDefinition)
{
    // An emptied copy on disk still offers what the shipped template binds.
    const Design::Vocabulary v = Design::knownVocabulary(u"spxs.fr3"_s, Template{u"spxs"_s, {}, {}});
    ASSERT_TRUE(v.fields.contains(Templates::lineDataset));
    EXPECT_TRUE(v.fields[Templates::lineDataset].contains(u"g_name"_s));
    EXPECT_FALSE(v.variables.isEmpty());
    EXPECT_FALSE(v.variables.contains(u"PAGE#"_s));

    Template own{u"mine"_s, {}, {}};
    Band b;
    b.dataset = u"ds"_s;
    Object o;
    // This text holds one of each reference kind. v1 is a plain variable, ds.f1 a field, and the
    // SUM gives field f2. PAGE# is not offered, and COUNT(other) only adds the dataset name other.
    o.text = u"[v1] [ds.f1] [SUM(ds.f2)] [PAGE#] [COUNT(other)]"_s;
    b.objects << o;
    own.bands << b;
    const Design::Vocabulary mine = Design::knownVocabulary(u"mine"_s, own);
    EXPECT_EQ(mine.variables, QStringList{u"v1"_s});
    EXPECT_EQ(mine.fields.value(u"ds"_s), (QStringList{u"f1"_s, u"f2"_s}));
    EXPECT_TRUE(mine.fields.contains(u"other"_s));
    // Placeholder inputs set each variable to its own name, and they give ds three rows.
    const Inputs inputs = Design::placeholderInputs(own, mine);
    EXPECT_EQ(inputs.variables.value(u"v1"_s), u"v1"_s);
    const auto ds = std::find_if(inputs.datasets.cbegin(), inputs.datasets.cend(),
                                 [](const Dataset &d) { return d.name == u"ds"_s; });
    ASSERT_NE(ds, inputs.datasets.cend());
    EXPECT_EQ(ds->rows.size(), 3);
}

} // namespace
