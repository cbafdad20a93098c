/*
 * Checks the report templates against the data the program feeds them, and checks what they print.
 * bindingsOf reads the bracketed expressions of each template's text and barcode objects into a
 * Bindings record of datasets, fields, variables and formats. The tests compare those bindings,
 * case-insensitively, with the columns and variables that the ledger's print-data reads and list
 * queries really return. Other tests render templates and replay each page through TextDevice, so
 * the drawn texts can be searched for names, totals, capitals and page footers. Each test builds
 * its data through the fixture's shop in a fresh ledger, and the last test compares the shipped
 * template files byte for byte with a fresh generation.
 */
#include "db/numbers.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "ledger/documentreads.h"
#include "ledger/printdata.h"
#include "ledger/stocktake.h"
#include "ledger/checks.h"
#include "ledgerfixture.h"
#include "render.h"
#include "report.h"
#include "services/session.h"
#include "sheet/sheet.h"
#include "templates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextItem>

using namespace Qt::Literals::StringLiterals;
using Report::Templates::lineDataset;

namespace {

// ---- What a template binds ---------------------------------------------------

struct Bindings
{
    // Bracketed names with no dot and no aggregate function, such as [comName], excluding the
    // built-ins; spelled as written in the template.
    QSet<QString> variables;
    // Keyed by the dataset part before the first dot, so [SUM(x.gl_zje)] files gl_zje under x; the
    // field keeps its template spelling and is lowered only when compared.
    QMap<QString, QSet<QString>> fields;  // dataset -> fields read (rows, sums)
    QSet<QString> datasets;               // every dataset named, masters included
    // The format names of text and barcode objects, used to spot money and capitals formatting in
    // templates meant to show no prices.
    QSet<QString> formats;
};

// Compared against the upper-cased expression, so [page#] or [Date] is skipped as well and is
// never taken for a variable.
const QSet<QString> builtIns = {u"PAGE#"_s, u"TOTALPAGES#"_s, u"LINE#"_s, u"DATE"_s, u"TIME"_s};

// Classifies one bracket's contents. An aggregate such as SUM(x.f) is unwrapped to its argument
// first. A dotted argument becomes a dataset plus field; a bare argument of an aggregate, as in
// COUNT(x), becomes a dataset only; anything else becomes a variable.
void bindExpression(const QString &expression, Bindings *b)
{
    // The function name is matched on the upper-cased text, so sum(...) and Sum(...) are unwrapped
    // too; the greedy (.*) keeps nested parentheses inside the argument.
    static const QRegularExpression function(u"^(SUM|PAGESUM|COUNT|PAGECOUNT)\\((.*)\\)$"_s);
    QString e = expression.trimmed();
    if (builtIns.contains(e.toUpper()))
        return;
    const QRegularExpressionMatch m = function.match(e.toUpper());
    if (m.hasMatch())
        e = e.mid(m.capturedStart(2), m.capturedLength(2)).trimmed();
    const qsizetype dot = e.indexOf(u'.');
    // dot > 0 rejects a leading dot, so ".x" falls through to the variable or dataset branches;
    // "a.b.c" splits at the first dot into dataset "a" and field "b.c".
    if (dot > 0) {
        b->datasets.insert(e.left(dot));
        b->fields[e.left(dot)].insert(e.mid(dot + 1));
    } else if (m.hasMatch()) {
        b->datasets.insert(e);
    } else {
        b->variables.insert(e);
    }
}

// Walks every band of the template. A band's own dataset counts even when none of its objects
// names it.
Bindings bindingsOf(const Report::Template &t)
{
    // Matches each innermost bracketed run that holds no bracket, so "[date1] 至 [date2]" yields
    // two expressions and "[]" yields none.
    static const QRegularExpression bracket(u"\\[([^\\[\\]]+)\\]"_s);
    Bindings b;
    for (const Report::Band &band : t.bands) {
        if (!band.dataset.isEmpty())
            b.datasets.insert(band.dataset);
        for (const Report::Object &o : band.objects) {
            // Only text and barcode objects carry expressions here; lines, images and other object
            // types are ignored.
            if (o.type != Report::ObjectType::Text && o.type != Report::ObjectType::Barcode)
                continue;
            if (!o.format.isEmpty())
                b.formats.insert(o.format);
            auto it = bracket.globalMatch(o.text);
            while (it.hasNext())
                bindExpression(it.next().captured(1), &b);
        }
    }
    return b;
}

// Lower-cases a list of column or variable names into a set, the right-hand side of every
// missingFrom comparison.
QSet<QString> lowered(const QStringList &names)
{
    QSet<QString> result;
    for (const QString &n : names)
        result.insert(n.toLower());
    return result;
}

// Returns each wanted name whose lower-case form is not offered, in its original spelling and
// sorted, so a failing EXPECT_EQ prints a stable list. An empty wanted set always yields an empty
// list.
QStringList missingFrom(const QSet<QString> &wanted, const QSet<QString> &offered)
{
    QStringList missing;
    for (const QString &w : wanted) {
        if (!offered.contains(w.toLower()))
            missing << w;
    }
    missing.sort();
    return missing;
}

// Prices, amounts and costs of a document line, and the money variables of
// the print data.
bool isMoneyField(const QString &field)
{
    // Only a name that is exactly "sj", or ends in one of the listed suffixes after an underscore,
    // counts: "gl_zje" matches, "g_sj" does not. The name is lowered first.
    static const QRegularExpression money(u"^(sj|.*_(dj|zje|zhje|cbj|cbj2|zcb|dhdj))$"_s);
    return money.match(field.toLower()).hasMatch();
}
// Checked with exact case, unlike the field names, against the variable names as a template spells
// them.
const QSet<QString> moneyVariables = {u"xxyh"_s, u"xxyf"_s, u"xxsf"_s, u"yf"_s,
                                      u"sf"_s,   u"khqk"_s, u"ljqkje"_s};

// ---- What a page shows ----------------------------------------------------------

// Replays a rendered page and keeps the texts QPainter draws, in order.
class TextCatcher : public QPaintEngine
{
public:
    // AllFeatures tells QPainter the engine handles everything itself, so text reaches
    // drawTextItem as text and is not turned into paths first.
    TextCatcher() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // Pure virtual in QPaintEngine, so it must be defined; images are dropped.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // The other shapes fall back on these two; nothing of them is kept.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    // Each text item QPainter draws is appended as one entry in drawing order, so a searched
    // string has to fall inside one item.
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    // Any type value other than a built-in one is allowed; User marks the engine as custom.
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

class TextDevice : public QPaintDevice
{
public:
    // paintEngine is const, so the engine is mutable to be handed out as a non-const pointer.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    // Returns a copy of the caught texts; read it after the painter has ended.
    QStringList texts() const { return m_engine.texts; }

protected:
    // An A4 page at 300 dpi: 210 mm × 300 / 25.4 ≈ 2480 px wide and 297 mm gives 3508 px high, so
    // recorded positions replay at a real page size.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 2480;
        case PdmHeight: return 3508;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        // Qt asks for the scaled ratio as the ratio times devicePixelRatioFScale(); with a ratio
        // of 1 that is the scale itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    mutable TextCatcher m_engine;
};

// The texts of each page, each page's runs joined in drawing order.
QStringList pageTexts(const Report::Document &document)
{
    QStringList pages;
    for (const QPicture &page : document.pages) {
        TextDevice device;
        QPainter painter(&device);
        painter.drawPicture(0, 0, page);
        // The painter must end before the texts are read, so every draw call has reached the
        // engine.
        painter.end();
        pages << device.texts().join(u'|');
    }
    return pages;
}

Report::Dataset datasetOf(const QString &name, const Db::Rows &rows)
{
    // Names the rows as the report dataset the template expects, keeping the query's column names
    // and rows as they are.
    return {name, rows.columns(), rows.data()};
}

// Rendered documents and their page images go under the build folder for
// people to look at; never compared.
QString lookFolder()
{
    // Sits beside the test binary's folder, so outputs stay inside the build tree; mkpath on every
    // call keeps it there even if it was deleted mid-run.
    const QString dir = QCoreApplication::applicationDirPath() + u"/../screenshots/templates"_s;
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Writes <name>.pdf and, when pdftoppm is on the PATH, one PNG per page at 80 dpi under the prefix
// <name>. The exit code is ignored, so a missing or failing converter never fails a test.
void exportForLooking(const Report::Document &document, const QString &name)
{
    const QString pdf = lookFolder() + u'/' + name + u".pdf"_s;
    Report::exportPdf(document, pdf);
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    if (!pdftoppm.isEmpty())
        QProcess::execute(pdftoppm, {u"-png"_s, u"-r"_s, u"80"_s, pdf, lookFolder() + u'/' + name});
}

// ---- Fixture --------------------------------------------------------------------

const QString company = u"杭州华联五金商行"_s;

class TemplatesTest : public LedgerTest
{
protected:
    // Fills the session's company fields after the base set-up, so every rendered document shows a
    // known company name, short name, phone and address.
    void SetUp() override
    {
        LedgerTest::SetUp();
        Session::State &s = Session::state();
        s.companyName = company;
        s.companyShortName = u"华联五金"_s;
        s.companyTele = u"0571-8888 1234"_s;
        s.companyAddress = u"杭州市西湖区文三路 88 号"_s;
        s.paramPrintLineOrder = u"0"_s;
    }

    // Runs one statement in its own transaction and commits it, so the change is visible to the
    // reads the ledger does afterwards.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    // Three goods with models (规格型号), a supplier and a customer with
    // contacts, as a shop would have them.
    void makeShop()
    {
        makeGoods(u"10010001"_s, u"不锈钢合页"_s, u"副"_s);
        makeGoods(u"10010002"_s, u"十字螺丝刀"_s, u"把"_s);
        makeGoods(u"10010003"_s, u"防水胶带"_s, u"卷"_s);
        // Only the hinge (10010001) gets a barcode in g_sptm, which the label query later joins
        // on.
        exec(u"update jxc_goods set gg_name='4寸加厚', color_name='银色', g_sptm='6901234567892' where g_sn='10010001'"_s);
        exec(u"update jxc_goods set gg_name='PH2×150mm', color_name='红色' where g_sn='10010002'"_s);
        exec(u"update jxc_goods set gg_name='48mm×10m', color_name='黑色' where g_sn='10010003'"_s);
        makeSupplier(u"100002"_s, u"永康市建材五金批发部"_s);
        exec(u"update jxc_ghsxx set ghs_lxr='王建国', ghs_tele='0579-8712 3456', ghs_address='浙江省永康市五金城 3 区 12 号' where ghs_sn='100002'"_s);
        makeCustomer(u"100002"_s, u"西溪装饰工程有限公司"_s, u"杭州市余杭区五常大道 168 号"_s);
        exec(u"update jxc_khxx set kh_lxr='李明', kh_tele='138 0571 0000' where kh_sn='100002'"_s);
    }

    QList<Line> shopLines()
    {
        // 20 × 12.5 = 250, 6 × 18.8 = 112.8 and 12 × 9.6 = 115.2 make 478.00 in all, the sum that
        // several tests check for. Only the hinge carries a note.
        Line hinge{u"10010001"_s, 20, 12.5};
        hinge.note = u"加急"_s;
        return {hinge, Line{u"10010002"_s, 6, 18.8}, Line{u"10010003"_s, 12, 9.6}};
    }

    struct Printed
    {
        Db::Rows lines;
        QMap<QString, QString> variables;
    };

    // The print data of a stored document, as the windows fetch it.
    Printed printData(const QString &number, const QString &kind, const QString &word)
    {
        // Line rows are read by document kind (CJ, XS, ...), variables by the word the document
        // windows use (cgjh, spxs, ...); both read the stored document by its number.
        return {Ledger::getPrintDetail(number, kind), Ledger::getPrintVariables(number, word)};
    }

    // Passes the print data to the template under lineDataset with two decimals for money and
    // quantities, so a quantity of 3 prints as "3.00".
    Report::Document render(const QString &name, const Printed &data)
    {
        Report::Inputs inputs;
        inputs.variables = data.variables;
        inputs.datasets = {datasetOf(lineDataset, data.lines)};
        inputs.moneyDecimals = 2;
        inputs.qtyDecimals = 2;
        return Report::render(Report::Templates::byName(name), inputs);
    }
};

// Which print data each document template is printed with.
struct DocumentCase
{
    QString name;
    QString kind;  // of getPrintDetail
    QString word;  // of getPrintVariables
};

const QList<DocumentCase> documentCases = {
    {u"cgjh"_s, u"CJ"_s, u"cgjh"_s},  {u"cgjh2"_s, u"CJ"_s, u"cgjh"_s},
    {u"cgth"_s, u"CT"_s, u"cgth"_s},  {u"cgth2"_s, u"CT"_s, u"cgth"_s},
    {u"spxs"_s, u"XS"_s, u"spxs"_s},  {u"spxs4"_s, u"XS"_s, u"spxs"_s},
    {u"xsth"_s, u"XT"_s, u"xsth"_s},  {u"xsth4"_s, u"XT"_s, u"xsth"_s},
    {u"scrkd"_s, u"SC"_s, u"scrk"_s}, {u"sctkd"_s, u"ST"_s, u"scrk"_s},
    {u"bmlyd"_s, u"LY"_s, u"bmly"_s}, {u"bmthd"_s, u"LT"_s, u"bmly"_s},
    {u"kcpdd"_s, u"PD"_s, u"kcpd"_s},
};

// ---- Bindings ---------------------------------------------------------------------

TEST_F(TemplatesTest, DocumentsBindOnlyColumnsAndVariablesOfTheirPrintData)
{
    makeShop();
    // Each document gets one hinge line of 2 × 12.5, enough to fill every column and variable the
    // print data returns.
    for (const DocumentCase &c : documentCases) {
        SCOPED_TRACE(c.name.toStdString());
        Document d{c.kind, u"2026-12-10"_s};
        // Department and production documents use partner 100001, purchase documents the supplier
        // 100002 made by makeShop; the other kinds keep their default partner.
        if (c.kind == u"LY" || c.kind == u"LT" || c.kind == u"SC" || c.kind == u"ST")
            d.partner = u"100001"_s;
        if (c.kind == u"CJ" || c.kind == u"CT")
            d.partner = u"100002"_s;
        d.lines = {Line{u"10010001"_s, 2, 12.5}};
        const QString number = makeDocument(d);
        const Printed data = printData(number, c.kind, c.word);
        ASSERT_EQ(data.lines.count(), 1);

        const Bindings b = bindingsOf(Report::Templates::byName(c.name));
        // A document template may name only the line dataset; naming any other dataset means data
        // the document windows never supply.
        EXPECT_EQ(b.datasets, QSet<QString>{lineDataset});
        // Every field the template reads must be a column of getPrintDetail, compared without
        // case.
        EXPECT_EQ(missingFrom(b.fields.value(lineDataset), lowered(data.lines.columns())), QStringList());
        // Every variable the template reads must be a key of getPrintVariables.
        EXPECT_EQ(missingFrom(b.variables, lowered(data.variables.keys())), QStringList());
        // Every document names its company, its number and its date.
        EXPECT_TRUE(b.variables.contains(u"comName"_s));
        EXPECT_TRUE(b.variables.contains(u"jhDate"_s));
        EXPECT_TRUE(b.fields.value(lineDataset).contains(u"gl_djh"_s));
    }
}

TEST_F(TemplatesTest, PricelessTemplatesBindNoPriceAmountOrCapitals)
{
    // Each priceless template is paired with its priced twin; the twin serves as a control that
    // the money checks can detect anything.
    const QList<std::pair<QString, QString>> pairs = {
        {u"cgjh2"_s, u"cgjh"_s}, {u"cgth2"_s, u"cgth"_s}, {u"spxs4"_s, u"spxs"_s}, {u"xsth4"_s, u"xsth"_s}};
    for (const auto &[priceless, priced] : pairs) {
        SCOPED_TRACE(priceless.toStdString());
        const Bindings without = bindingsOf(Report::Templates::byName(priceless));
        const Bindings with = bindingsOf(Report::Templates::byName(priced));
        QStringList leaks;
        // Money can leak three ways: a price or amount field, a money variable such as yf, or a
        // money or capitals format applied to some other field.
        for (const QString &f : without.fields.value(lineDataset)) {
            if (isMoneyField(f))
                leaks << f;
        }
        for (const QString &v : without.variables) {
            if (moneyVariables.contains(v))
                leaks << v;
        }
        for (const QString &f : without.formats) {
            if (f == u"money" || f == u"capitals")
                leaks << f;
        }
        EXPECT_EQ(leaks, QStringList());

        // The priced twin does bind them, so the test above can see a leak.
        bool pricedHasMoney = false;
        for (const QString &f : with.fields.value(lineDataset))
            pricedHasMoney = pricedHasMoney || isMoneyField(f);
        EXPECT_TRUE(pricedHasMoney);
        EXPECT_TRUE(with.variables.contains(u"yf"_s));
        // Both print the goods and their quantities.
        EXPECT_TRUE(without.fields.value(lineDataset).contains(u"g_name"_s));
    }
}

TEST_F(TemplatesTest, PricelessDocumentsShowNoneOfTheirPrices)
{
    makeShop();
    const QList<std::pair<QString, QString>> cases = {
        {u"cgjh2"_s, u"CJ"_s}, {u"cgth2"_s, u"CT"_s}, {u"spxs4"_s, u"XS"_s}, {u"xsth4"_s, u"XT"_s}};
    for (const auto &[name, kind] : cases) {
        SCOPED_TRACE(name.toStdString());
        Document d{kind, u"2026-12-10"_s};
        d.partner = u"100002"_s;
        // Prices no quantity or date can be mistaken for.
        d.lines = {Line{u"10010001"_s, 3, 4321.57}};
        d.paid = 9876.54;
        const QString number = makeDocument(d);
        // The same kind-to-word mapping as documentCases, limited to the four purchase and sale
        // kinds.
        const QString word = kind == u"CJ" ? u"cgjh"_s : kind == u"CT" ? u"cgth"_s
                           : kind == u"XS" ? u"spxs"_s : u"xsth"_s;
        const Printed data = printData(number, kind, word);
        const QStringList pages = pageTexts(render(name, data));
        // The page texts are joined with '|', so each secret must not appear inside any one drawn
        // run.
        ASSERT_EQ(pages.size(), 1);
        const QString page = pages.first();
        EXPECT_TRUE(page.contains(u"不锈钢合页"_s)) << page.toStdString();
        EXPECT_TRUE(page.contains(u"3.00"_s)) << page.toStdString();
        const QStringList secrets = {u"4,321.57"_s, u"4321.57"_s, u"12,964.71"_s, u"12964.71"_s,
                                     u"9,876.54"_s, u"9876.54"_s, u"肆仟"_s, u"壹万"_s, u"玖仟"_s};
        for (const QString &secret : secrets)
            EXPECT_FALSE(page.contains(secret)) << secret.toStdString();

        // Nor does its spreadsheet: no price, amount or cost of a line, in
        // any form, though the data behind the report holds them.
        const QString path = lookFolder() + u'/' + name + u".xlsx"_s;
        // Renders again and exports to the build folder; the book is read back with
        // Sheet::readBook and only the first sheet's cells are checked.
        Report::exportXlsx(render(name, data), path);
        QStringList cells;
        for (const QMap<int, QString> &row : Sheet::readBook(path).sheets.value(0).cells)
            cells += row.values();
        EXPECT_TRUE(cells.contains(u"不锈钢合页"_s)) << cells.join(u'|').toStdString();
        // A quantity cell reads "3", not "3.00", so the formatting used on the page does not apply
        // here.
        EXPECT_TRUE(cells.contains(u"3"_s)) << cells.join(u'|').toStdString();
        QStringList hidden;
        // Collects the text of every non-zero money column of the stored line, so the spreadsheet
        // is checked against the real values of this document, not only the values chosen above.
        for (int c = 0; c < data.lines.columns().size(); ++c) {
            if (!isMoneyField(data.lines.columns().at(c)))
                continue;
            const double value = data.lines.cell(0, c).toDouble();
            if (value != 0)
                hidden << Db::numberText(value);
        }
        // A sale's lines carry their cost too.
        EXPECT_TRUE(hidden.contains(u"4321.57"_s) && hidden.contains(u"12964.71"_s)
                    && hidden.size() >= (kind.startsWith(u'X') ? 3 : 2))
            << hidden.join(u' ').toStdString();
        // A cell that equals a hidden value, or contains a secret in any spelling, shows a price.
        for (const QString &cell : std::as_const(cells)) {
            EXPECT_FALSE(hidden.contains(cell)) << cell.toStdString();
            for (const QString &secret : secrets)
                EXPECT_FALSE(cell.contains(secret)) << cell.toStdString();
        }
    }
}

TEST_F(TemplatesTest, LabelsAndPriceTagsBindTheirQueriesColumns)
{
    makeShop();
    // Adds a label row with the hinge's barcode, so the join below returns exactly that one good.
    exec(u"insert into jxc_txm (tm_code) values ('6901234567892')"_s);
    // The statements of the label print and the price tag print.
    const Db::Rows labels = Db::openQuerySelect(
        u"select a.*,b.g_sn,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sj from jxc_txm a,jxc_goods b "
        "where a.tm_code=b.g_sptm order by a.id"_s);
    // Binds the session's short company name as the company column; g_sn '00000000' is left out,
    // leaving the three goods of makeShop.
    const Db::Rows tags = Db::openQuerySelect(
        u"select a.*,b.gc_name,? as company from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn "
        "and g_sn<>'00000000' order by a.g_sn"_s,
        {Session::state().companyShortName});
    ASSERT_EQ(labels.count(), 1);
    ASSERT_EQ(tags.count(), 3);

    const std::pair<QString, const Db::Rows *> cases[] = {{u"txm"_s, &labels}, {u"goodsprice"_s, &tags}};
    for (const auto &[name, rows] : cases) {
        SCOPED_TRACE(name.toStdString());
        const Report::Template t = Report::Templates::byName(name);
        const Bindings b = bindingsOf(t);
        EXPECT_EQ(b.datasets, QSet<QString>{lineDataset});
        // Labels and price tags take everything from their rows, so any variable would be one
        // nothing fills.
        EXPECT_EQ(b.variables, QSet<QString>());
        EXPECT_EQ(missingFrom(b.fields.value(lineDataset), lowered(rows->columns())), QStringList());
        // Both templates must draw at least one barcode object.
        bool barcode = false;
        for (const Report::Band &band : t.bands) {
            for (const Report::Object &o : band.objects)
                barcode = barcode || o.type == Report::ObjectType::Barcode;
        }
        EXPECT_TRUE(barcode);
    }
}

TEST_F(TemplatesTest, ListTemplatesBindTheWindowsDatasetsAndVariables)
{
    struct Case
    {
        QString name;
        QString dataset;
        QSet<QString> variables;
    };
    // Expected dataset per list template, as the windows name it; these names are compared
    // exactly, case included, and they differ from the template name in several rows.
    const Case cases[] = {
        {u"cgjhdsh"_s, u"cgjhaaa"_s, {}},
        {u"cgjhdjb"_s, u"cgjhdjb"_s, {u"bTitle"_s, u"date1"_s, u"date2"_s}},
        {u"cgjhhzb"_s, u"cgjhhzb"_s, {u"date1"_s, u"date2"_s}},
        {u"cgjhmxb"_s, u"cgjhmxb"_s, {u"date1"_s, u"date2"_s}},
        {u"cgthdsh"_s, u"cgthdsh"_s, {}},
        {u"cgthdjb"_s, u"cgthdjb"_s, {u"date1"_s, u"date2"_s}},
        {u"cgthhzb"_s, u"cgthhzb"_s, {u"date1"_s, u"date2"_s}},
        {u"cgthmxb"_s, u"cgthmxb"_s, {u"date1"_s, u"date2"_s}},
        {u"bmlydsh"_s, u"bmlydsh"_s, {}},
        {u"bmlydjb"_s, u"bmlydjb"_s, {u"date1"_s, u"date2"_s}},
        {u"bmlyzhb"_s, u"bmlyzhb"_s, {u"date1"_s, u"date2"_s}},
        {u"bmthdsh"_s, u"bmthdsh"_s, {}},
        {u"bmthdjb"_s, u"bmthdjb"_s, {u"date1"_s, u"date2"_s}},
        {u"bmthhzb"_s, u"bmthhzb"_s, {u"date1"_s, u"date2"_s}},
        {u"bmthmxb"_s, u"bmthmxb"_s, {u"date1"_s, u"date2"_s}},
        {u"scrkdsh"_s, u"frxDBDataset2"_s, {}},
        {u"scrkdjb"_s, u"frxDBDataset8"_s, {u"date1"_s, u"date2"_s}},
        {u"scrkhzb"_s, u"frxDBDataset9"_s, {u"date1"_s, u"date2"_s}},
        {u"scrkmxb"_s, u"frxDBDataset10"_s, {u"date1"_s, u"date2"_s}},
        {u"sctkdsh"_s, u"frxDBDataset2"_s, {}},
        {u"sctkdjb"_s, u"frxDBDataset8"_s, {u"date1"_s, u"date2"_s}},
        {u"sctkhzb"_s, u"frxDBDataset9"_s, {u"date1"_s, u"date2"_s}},
        {u"sctkmxb"_s, u"frxDBDataset10"_s, {u"date1"_s, u"date2"_s}},
        {u"spxsdsh"_s, u"spxsdsh"_s, {}},
        {u"spxsdjb"_s, u"spxsdjb"_s, {u"bTitle"_s, u"date1"_s, u"date2"_s}},
        {u"spxshzb"_s, u"spxshzb"_s, {u"date1"_s, u"date2"_s}},
        {u"spxsmxb"_s, u"spxsmxb"_s, {u"date1"_s, u"date2"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Bindings b = bindingsOf(Report::Templates::byName(c.name));
        EXPECT_EQ(b.datasets, QSet<QString>{c.dataset});
        EXPECT_EQ(b.variables, c.variables);
    }

    // The pending list's fields are the columns of the pending receipts query.
    makeShop();
    Document d{u"CJ"_s, u"2026-12-10"_s, u"100002"_s, shopLines()};
    d.paid = 300;
    d.note = u"月底结清"_s;
    makeDocument(d);
    // wfje is the open amount, due minus paid minus j_yhje: 478 − 300 − 0 = 178.
    const Db::Rows pending = Db::openQuerySelect(
        u"select a.*,b.ghs_name,a.j_yfje-a.j_sfje-a.j_yhje as wfje from jxc_jhd a,jxc_ghsxx b "
        "where a.ghs_sn=b.ghs_sn and a.j_status=0 order by a.gl_djh"_s);
    const Bindings b = bindingsOf(Report::Templates::byName(u"cgjhdsh"_s));
    // Fields are looked up under the dataset named cgjhaaa, not the template name.
    EXPECT_EQ(missingFrom(b.fields.value(u"cgjhaaa"_s), lowered(pending.columns())), QStringList());

    Report::Inputs inputs;
    // No variables are supplied; the list template names none, as checked above.
    inputs.datasets = {datasetOf(u"cgjhaaa"_s, pending)};
    const QStringList pages = pageTexts(Report::render(Report::Templates::byName(u"cgjhdsh"_s), inputs));
    ASSERT_EQ(pages.size(), 1);
    // Due 20×12.5 + 6×18.8 + 12×9.6 = 478.00, paid 300, open 178.00.
    for (const QString &shown : {u"待审核采购单"_s, u"永康市建材五金批发部"_s, u"月底结清"_s, u"478.00"_s,
                                 u"300.00"_s, u"178.00"_s, u"记录数：1"_s, u"第 1 页 / 共 1 页"_s})
        EXPECT_TRUE(pages.first().contains(shown)) << shown.toStdString() << "\n" << pages.first().toStdString();
}

// The return window's lists read the fields of the reads behind its grids,
// and print a reviewed return positive.
TEST_F(TemplatesTest, ReturnListsReadTheColumnsOfTheReturnWindowsReads)
{
    makeShop();
    // The return needs a reviewed purchase of the same goods first; 20 hinges are received and the
    // first jxc_jhd row is reviewed.
    makeDocument({u"CJ"_s, u"2026-12-01"_s, u"100002"_s, {Line{u"10010001"_s, 20, 12.5}}});
    ASSERT_TRUE(Ledger::review(u"CJ"_s, value(u"select id from jxc_jhd"_s).toLongLong()).done());
    // The return is 3 × 12.5 = 37.50 with 30 paid.
    Document r{u"CT"_s, u"2026-12-10"_s, u"100002"_s, {Line{u"10010001"_s, 3, 12.5}}};
    r.paid = 30;
    r.note = u"退回破损"_s;
    makeDocument(r);
    const DocumentReads::Range range{u"2026-12-01"_s, u"2026-12-10"_s, {}};
    // Read before the return is reviewed, while it is still pending; read after the review, the
    // return would no longer be in this list.
    const Db::Rows pending = DocumentReads::pendingHeaders(u"CT"_s, {}, {});
    // Reviewed after the pending read, so the other three reads below see it as reviewed.
    ASSERT_TRUE(Ledger::review(u"CT"_s, value(u"select id from jxc_thd"_s).toLongLong()).done());
    const struct
    {
        QString name;
        Db::Rows rows;
        QStringList shown;
    } cases[] = {
        {u"cgthdsh"_s, pending, {u"待审核采购退货单"_s, u"-37.50"_s, u"-30.00"_s, u"退回破损"_s}},
        {u"cgthdjb"_s, DocumentReads::reviewedDocuments(u"CT"_s, range),
         {u"采购退货单据表"_s, u"37.50"_s, u"30.00"_s, u"-7.50"_s, u"退回破损"_s}},
        {u"cgthhzb"_s, DocumentReads::goodsSummary(u"CT"_s, range),
         {u"采购退货汇总表"_s, u"不锈钢合页"_s, u"37.50"_s}},
        {u"cgthmxb"_s, DocumentReads::ledgerRows(u"CT"_s, {u"ct"_s}, range),
         {u"采购退货明细表"_s, u"不锈钢合页"_s, u"3.00"_s, u"37.50"_s, u"永康市建材五金"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_EQ(c.rows.count(), 1);
        const Report::Template t = Report::Templates::byName(c.name);
        const Bindings b = bindingsOf(t);
        // For these four templates the dataset name equals the template name, so the fields are
        // looked up by c.name.
        EXPECT_EQ(missingFrom(b.fields.value(c.name), lowered(c.rows.columns())), QStringList());
        Report::Inputs inputs;
        // date1 and date2 fill the date range printed in the list headers.
        inputs.variables = {{u"date1"_s, u"2026-12-01"_s}, {u"date2"_s, u"2026-12-10"_s}};
        inputs.datasets = {datasetOf(c.name, c.rows)};
        const QStringList pages = pageTexts(Report::render(t, inputs));
        ASSERT_EQ(pages.size(), 1);
        for (const QString &shown : c.shown)
            EXPECT_TRUE(pages.first().contains(shown)) << shown.toStdString() << "\n"
                                                       << pages.first().toStdString();
        EXPECT_TRUE(pages.first().contains(u"记录数：1"_s));
    }
}

// The stock-taking window's lists read the columns of the reads behind its
// grids: the pending documents, the reviewed documents and the counted lines
// with their valuation.
TEST_F(TemplatesTest, StocktakeListsReadTheColumnsOfTheStocktakeReads)
{
    makeShop();
    // Stock of 20 at 12.5 each; counting 18 gives a difference of −2 and a valuation of −2 × 12.5
    // = −25.00.
    exec(u"update jxc_goods set g_kc=20, g_pjjj=12.5 where g_sn='10010001'"_s);
    Document count{u"PD"_s, u"2026-12-10"_s, {}, {Line{u"10010001"_s, 18}}};
    count.note = u"月末盘点"_s;
    const QString number = makeDocument(count);
    // Pending documents are read before the review, which removes this count from them.
    const Db::Rows pending = Stocktake::pendingDocuments({});
    const qint64 id = value(u"select id from jxc_kcpd where gl_djh=?"_s, {number}).toLongLong();
    Ledger::ReviewInput input;
    // checkReview lists the questions the review raises, and allOf answers all of them, so the
    // review can go on without stopping.
    input.answers = Ledger::Answers::allOf(Ledger::checkReview(u"PD"_s, id));
    ASSERT_TRUE(Ledger::review(u"PD"_s, id, input).done());
    const struct
    {
        QString name;
        Db::Rows rows;
        QStringList shown;
    } cases[] = {
        {u"kcpddsh"_s, pending, {u"待审核盘点单"_s, number, u"18.00"_s, u"20.00"_s, u"-2.00"_s, u"月末盘点"_s}},
        {u"kcpddjb"_s, Stocktake::reviewedDocuments(u"2026-12-01"_s, u"2026-12-12"_s, {}),
         {u"库存盘点单据表"_s, number, u"-2.00"_s, u"admin"_s, u"2026-12-12"_s, u"月末盘点"_s,
          u"日期：2026-12-01 至 2026-12-12"_s}},
        {u"kcpdmxb"_s, Stocktake::reviewedCounts(u"2026-12-01"_s, u"2026-12-12"_s, {}),
         {u"库存盘点明细表"_s, number, u"不锈钢合页"_s, u"4寸加厚"_s, u"18.00"_s, u"-2.00"_s, u"12.50"_s,
          u"-25.00"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_EQ(c.rows.count(), 1);
        const Report::Template t = Report::Templates::byName(c.name);
        const Bindings b = bindingsOf(t);
        // Each stock-take list must name only the dataset of its own name.
        EXPECT_EQ(b.datasets, QSet<QString>{c.name});
        EXPECT_EQ(missingFrom(b.fields.value(c.name), lowered(c.rows.columns())), QStringList());
        Report::Inputs inputs;
        inputs.variables = {{u"date1"_s, u"2026-12-01"_s}, {u"date2"_s, u"2026-12-12"_s}};
        inputs.datasets = {datasetOf(c.name, c.rows)};
        const QStringList pages = pageTexts(Report::render(t, inputs));
        ASSERT_EQ(pages.size(), 1);
        for (const QString &shown : c.shown)
            EXPECT_TRUE(pages.first().contains(shown)) << shown.toStdString() << "\n"
                                                       << pages.first().toStdString();
        // The record-count footer counts the dataset's one row.
        EXPECT_TRUE(pages.first().contains(u"记录数：1"_s));
    }
}

TEST_F(TemplatesTest, GeneratedListFillsThePageAndTotalsItsColumns)
{
    struct Case
    {
        QString name;
        // Five columns of 20 mm give 100 mm, less than a portrait page; of 60 mm they give 300 mm,
        // more than portrait allows, so the generator has to turn the page.
        double columnWidth;  // of each of the five declared columns
        bool landscape;
    };
    const Case cases[] = {{u"narrow"_s, 20, false}, {u"wide"_s, 60, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Report::Templates::ListSpec spec;
        spec.name = c.name;
        spec.title = u"客户欠款一览"_s;
        spec.subtitle = u"截至 [date2]"_s;
        spec.dataset = u"khqk"_s;
        // The fifth value marks a column as totalled; here the debt and the count are totalled,
        // with money and qty formats.
        spec.columns = {{u"客户"_s, u"kh_name"_s, c.columnWidth},
                        {u"电话"_s, u"kh_tele"_s, c.columnWidth},
                        {u"欠款"_s, u"kh_lwje"_s, c.columnWidth, u"money"_s, true},
                        {u"笔数"_s, u"n"_s, c.columnWidth, u"qty"_s, true},
                        {u"备注"_s, u"kh_note"_s, c.columnWidth}};
        const Report::Template t = Report::Templates::makeListTemplate(spec);
        EXPECT_EQ(t.page.landscape, c.landscape);
        // In landscape the page's height is used as its width, since the page stays described as
        // portrait; margins are taken off both sides.
        const double printable = (t.page.landscape ? t.page.heightMm : t.page.widthMm)
                                 - t.page.marginLeftMm - t.page.marginRightMm;
        for (const Report::Band &band : t.bands) {
            // Only the column header and row bands are checked; the last object of each must end
            // exactly at the printable width, so the declared widths are scaled to fill the page.
            if (band.type != Report::BandType::PageHeader && band.type != Report::BandType::MasterData)
                continue;
            double right = 0;
            for (const Report::Object &o : band.objects)
                right = std::max(right, o.rectMm.right());
            EXPECT_NEAR(right, printable, 0.01);
        }

        Report::Inputs inputs;
        inputs.variables = {{u"date2"_s, u"2026-12-12"_s}};
        // Two rows: debts 1200.5 + 30000 = 31,200.50 and counts 2 + 1 = 3.00 in the totals, with
        // the money format adding the thousands separator.
        inputs.datasets = {{u"khqk"_s,
                            {u"kh_name"_s, u"kh_tele"_s, u"kh_lwje"_s, u"n"_s, u"kh_note"_s},
                            {{u"西溪装饰"_s, u"138"_s, 1200.5, 2, u""_s},
                             {u"城东物业"_s, u"139"_s, 30000, 1, u"季度结"_s}}}};
        const QStringList pages = pageTexts(Report::render(t, inputs));
        ASSERT_EQ(pages.size(), 1);
        // 序号 is a row-number column the generator adds, and "截至 2026-12-12" shows that [date2] in
        // the subtitle is substituted.
        for (const QString &shown : {u"客户欠款一览"_s, u"截至 2026-12-12"_s, u"序号"_s, u"31,200.50"_s,
                                     u"3.00"_s, u"记录数：2"_s, u"季度结"_s})
            EXPECT_TRUE(pages.first().contains(shown)) << shown.toStdString() << "\n"
                                                       << pages.first().toStdString();
    }
}

// ---- Rendered documents --------------------------------------------------------------

TEST_F(TemplatesTest, ReceiptAndSalePrintCompanyChineseTextAndCapitals)
{
    makeShop();
    Document receipt{u"CJ"_s, u"2026-12-10"_s, u"100002"_s, shopLines()};
    receipt.paid = 400;
    receipt.note = u"货到付款，余款月底结清"_s;
    const QString cj = makeDocument(receipt);

    Document sale{u"XS"_s, u"2026-12-11"_s, u"100002"_s, shopLines()};
    // The sale takes 10% off the hinges: 12.5 × 0.9 = 11.25 per piece, which the page must show.
    sale.lines[0].discount = 0.9;
    sale.paid = 300;
    const QString xs = makeDocument(sale);

    struct Case
    {
        QString name;
        QString number;
        QString kind;
        QStringList shown;
    };
    // Receipt due 20×12.5 + 6×18.8 + 12×9.6 = 478.00, paid 400; the sale
    // gives 10% off the hinges: 20×12.5×0.9 + 112.8 + 115.2 = 453.00, paid
    // 300, so a customer with no balance owes 153.00 after it.
    const Case cases[] = {
        {u"cgjh"_s, cj, u"CJ"_s,
         {company, u"采购入库单"_s, u"永康市建材五金批发部"_s, u"王建国"_s, u"不锈钢合页"_s, u"4寸加厚"_s,
          u"PH2×150mm"_s, u"478.00"_s, u"400.00"_s, u"肆佰柒拾捌元整"_s, u"肆佰元整"_s, cj,
          u"2026-12-10"_s, u"货到付款，余款月底结清"_s, u"第 1 页 / 共 1 页"_s}},
        {u"spxs"_s, xs, u"XS"_s,
         {company, u"商品销售单"_s, u"西溪装饰工程有限公司"_s, u"李明"_s, u"十字螺丝刀"_s, u"PH2×150mm"_s,
          u"453.00"_s, u"300.00"_s, u"153.00"_s, u"肆佰伍拾叁元整"_s, u"叁佰元整"_s, xs, u"11.25"_s,
          u"第 1 页 / 共 1 页"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Here the template name serves as the print-variables word, which holds for cgjh and
        // spxs.
        const Printed data = printData(c.number, c.kind, c.name);
        const Report::Document document = render(c.name, data);
        const QStringList pages = pageTexts(document);
        ASSERT_EQ(pages.size(), 1);
        for (const QString &shown : c.shown)
            EXPECT_TRUE(pages.first().contains(shown)) << shown.toStdString() << "\n"
                                                       << pages.first().toStdString();
        // Writes the PDF that the font check below opens, so this export must come first.
        exportForLooking(document, c.name + u"_shop"_s);

        // The PDF carries its fonts, so the Chinese prints on any machine.
        QFile pdf(lookFolder() + u'/' + c.name + u"_shop.pdf"_s);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // Embedded font programs sit under /FontFile, /FontFile2 or /FontFile3, and this substring
        // matches all three.
        EXPECT_TRUE(pdf.readAll().contains("/FontFile"));
    }
}

TEST_F(TemplatesTest, LongReceiptRepeatsColumnTitlesAndTotalsOnce)
{
    makeShop();
    Document receipt{u"CJ"_s, u"2026-12-10"_s, u"100002"_s};
    // 120 lines cycle the three shop lines, 40 of each, enough to need three pages or more.
    for (int i = 0; i < 120; ++i)
        receipt.lines.append(shopLines().at(i % 3));
    const QString cj = makeDocument(receipt);
    const Report::Document document = render(u"cgjh"_s, printData(cj, u"CJ"_s, u"cgjh"_s));
    const QStringList pages = pageTexts(document);
    ASSERT_GE(pages.size(), 3);
    // The total page count printed in every footer must equal the number of pages rendered.
    const QString count = QString::number(pages.size());
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString &page = pages.at(p);
        EXPECT_TRUE(page.contains(u"商品名称"_s));
        EXPECT_TRUE(page.contains(u"第 "_s + QString::number(p + 1) + u" 页 / 共 "_s + count + u" 页"_s));
        EXPECT_TRUE(page.contains(cj));  // the number in every page footer
        const bool last = p == pages.size() - 1;
        // The totals and the capitals appear only on the last page, not repeated per page.
        EXPECT_EQ(page.contains(u"合计"_s), last);
        EXPECT_EQ(page.contains(u"应付金额（大写）"_s), last);
        // The supplier header belongs to the first page only.
        EXPECT_EQ(page.contains(u"供货商：永康市建材五金批发部"_s), p == 0);
    }
    // 40 × (250 + 112.8 + 115.2) = 19,120.00
    EXPECT_TRUE(pages.last().contains(u"19,120.00"_s));
    exportForLooking(document, u"cgjh_120"_s);
}

TEST_F(TemplatesTest, EveryDocumentRendersFromItsStoredPrintData)
{
    makeShop();
    for (const DocumentCase &c : documentCases) {
        SCOPED_TRACE(c.name.toStdString());
        Document d{c.kind, u"2026-12-10"_s};
        // Purchase and sale kinds take the shared supplier and customer number 100002; the others
        // keep their default partner.
        if (c.kind == u"CJ" || c.kind == u"CT" || c.kind == u"XS" || c.kind == u"XT")
            d.partner = u"100002"_s;
        d.lines = shopLines();
        // The same note on every kind shows that the header note reaches each template.
        d.note = u"盘点后补录"_s;
        const QString number = makeDocument(d);
        const Report::Document document = render(c.name, printData(number, c.kind, c.word));
        const QStringList pages = pageTexts(document);
        ASSERT_EQ(pages.size(), 1);
        for (const QString &shown : {company, number, u"防水胶带"_s, u"盘点后补录"_s, u"2026-12-10"_s})
            EXPECT_TRUE(pages.first().contains(shown)) << shown.toStdString() << "\n"
                                                       << pages.first().toStdString();
        exportForLooking(document, c.name);
    }
}

TEST_F(TemplatesTest, SevenLabelsFillThreeColumnsAndEveryCodeScans)
{
    // The label template's row band has three columns, so seven labels fill two full rows and one
    // of a single label, all on one page.
    const Report::Template labels = Report::Templates::byName(u"txm"_s);
    int columns = 0;
    for (const Report::Band &band : labels.bands) {
        if (band.type == Report::BandType::MasterData)
            columns = band.columns;
    }
    EXPECT_EQ(columns, 3);

    // The rows are built directly without the database, with the same columns as the label query,
    // so the codes can be chosen freely.
    Report::Dataset rows{lineDataset,
                         {u"id"_s, u"tm_code"_s, u"g_sn"_s, u"g_name"_s, u"dw_name"_s, u"gg_name"_s,
                          u"color_name"_s, u"g_sj"_s}};
    // EAN digits, a shop's own short code, letters with a dash.
    const QStringList codes = {u"6901234567892"_s, u"8001"_s, u"AB-12"_s, u"6901234567892"_s,
                               u"20261212"_s,      u"X9"_s,   u"0012345"_s};
    for (int i = 0; i < codes.size(); ++i) {
        // Each code must encode as Code128 before the page is rendered, so a failure points at the
        // code and not at the layout.
        EXPECT_TRUE(Report::Render::encodeBarcode(Report::Symbology::Code128, codes[i]).ok)
            << codes[i].toStdString();
        // Rows carry id i + 1 and price 12.5 + i, so the prices run 12.50 to 18.50.
        rows.rows.append({i + 1, codes[i], u"G"_s + QString::number(i), u"标签商品"_s + QString::number(i + 1),
                          u"个"_s, u"大号"_s, u"白"_s, 12.5 + i});
    }
    Report::Inputs inputs;
    inputs.datasets = {rows};
    const Report::Document document = Report::render(labels, inputs);
    const QStringList pages = pageTexts(document);
    ASSERT_EQ(pages.size(), 1);
    for (int i = 0; i < codes.size(); ++i) {
        EXPECT_TRUE(pages.first().contains(u"标签商品"_s + QString::number(i + 1)));
        // The price prints with two decimals after the ￥ sign.
        EXPECT_TRUE(pages.first().contains(u"零售价：￥"_s + QString::number(12.5 + i, 'f', 2)));
    }
    EXPECT_TRUE(pages.first().contains(u"AB-12"_s));
    exportForLooking(document, u"txm"_s);
}

TEST_F(TemplatesTest, PriceTagsShowCompanyGoodsAndPrice)
{
    makeShop();
    // 25.8 must print as 25.80, and g_sccs gives the tag a maker's name to show.
    exec(u"update jxc_goods set g_sj=25.8, g_sccs='浙江永康' where g_sn='10010001'"_s);
    const Db::Rows tags = Db::openQuerySelect(
        u"select a.*,b.gc_name,? as company from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn "
        "and g_sn<>'00000000' order by a.g_sn"_s,
        {Session::state().companyShortName});
    Report::Inputs inputs;
    inputs.datasets = {datasetOf(lineDataset, tags)};
    const Report::Document document = Report::render(Report::Templates::byName(u"goodsprice"_s), inputs);
    const QStringList pages = pageTexts(document);
    ASSERT_EQ(pages.size(), 1);
    // 华联五金 is the session short name bound into the query as the company column, not a column of
    // the goods table.
    for (const QString &shown : {u"华联五金"_s, u"不锈钢合页"_s, u"浙江永康"_s, u"25.80"_s, u"4寸加厚"_s,
                                 u"防水胶带"_s})
        EXPECT_TRUE(pages.first().contains(shown)) << shown.toStdString();
    exportForLooking(document, u"goodsprice"_s);
}

// ---- Shipped files --------------------------------------------------------------------

TEST_F(TemplatesTest, ShippedFilesEqualAFreshGeneration)
{
    // Generates every template into an empty temporary folder, removed when the test ends.
    QTemporaryDir fresh;
    ASSERT_TRUE(fresh.isValid());
    const QStringList written = Report::Templates::writeAll(fresh.path());
    const QStringList names = Report::Templates::names();
    // writeAll must write one file for each name the generator knows.
    ASSERT_EQ(written.size(), names.size());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // The shipped copies are read from the Qt resources, so a template changed in code without
        // regenerating resources/report fails here.
        QFile shipped(u":/shipped/report/"_s + name + u".pvr"_s);
        QFile generated(fresh.filePath(name + u".pvr"_s));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << "run make-reports resources/report";
        ASSERT_TRUE(generated.open(QIODevice::ReadOnly));
        // Compared byte for byte; the message names the command that regenerates the shipped
        // files.
        EXPECT_TRUE(shipped.readAll() == generated.readAll()) << "run make-reports resources/report";

        // What the program reads back is what was defined.
        const Report::Template loaded = Report::loadTemplate(fresh.filePath(name + u".pvr"_s));
        const Report::Template defined = Report::Templates::byName(name);
        ASSERT_EQ(loaded.bands.size(), defined.bands.size());
        for (qsizetype i = 0; i < loaded.bands.size(); ++i) {
            EXPECT_EQ(loaded.bands[i].dataset, defined.bands[i].dataset);
            EXPECT_EQ(loaded.bands[i].objects.size(), defined.bands[i].objects.size());
        }
    }
    // An unknown template name throws ReportError rather than returning an empty template.
    EXPECT_THROW(Report::Templates::byName(u"nosuch"_s), Report::ReportError);
}

} // namespace
