/*
 * Implements the designer's editing model and the helpers around it: opening a template file into
 * an Opened result, band and object captions, and the order bands take. It also scans expressions
 * into a Vocabulary of datasets, fields and variables, and builds placeholder preview inputs from
 * that vocabulary. Model commands check the band and object indices they take, throwing
 * ReportError on a bad one, and call remember() to push a copy of the whole template before
 * changing it, so undo() returns to the state before the last change. Object rectangles pass
 * through snap() and fitted() to stay on the grid and inside their band. save and saveAs clear the
 * modified flag only after saveTemplate returns.
 */
#include "designer_model.h"

#include "templates.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace Report::Design {

QString Texts::unreadable(const QString &name)
{
    return u"报表模板"_s + name + u"无法读取，未作修改！"_s;
}

// Rounds to the nearest multiple of grid. With the 1 mm default, 12.4 becomes 12 and 12.5 becomes
// 13, because std::round rounds halves away from zero.
double snap(double mm, double grid)
{
    return std::round(mm / grid) * grid;
}

// The path is always filled in. A missing file yields Blank, with the report named after the
// file's base name. Only ReportError from loadTemplate is caught and turned into Unreadable with
// its message; other exceptions pass to the caller.
Opened openTemplate(const QString &name)
{
    Opened opened;
    opened.path = templatePath(name);
    const QString base = QFileInfo(opened.path).completeBaseName();
    if (!QFileInfo::exists(opened.path)) {
        opened.state = Opened::State::Blank;
        opened.report.name = base;
        return opened;
    }
    try {
        opened.report = loadTemplate(opened.path);
        opened.state = Opened::State::Loaded;
    } catch (const ReportError &) {
        opened.state = Opened::State::Unreadable;
        opened.message = Texts::unreadable(base);
    }
    return opened;
}

// This order is the rank addBand uses to place new bands. The two caption switches below list
// every enumerator.
QList<BandType> bandTypes()
{
    return {BandType::ReportTitle, BandType::PageHeader, BandType::GroupHeader, BandType::MasterData,
            BandType::GroupFooter, BandType::Summary, BandType::PageFooter};
}

QString bandCaption(BandType type)
{
    switch (type) {
    case BandType::ReportTitle: return u"报表标题"_s;
    case BandType::PageHeader: return u"页眉"_s;
    case BandType::GroupHeader: return u"分组头"_s;
    case BandType::MasterData: return u"主数据"_s;
    case BandType::GroupFooter: return u"分组尾"_s;
    case BandType::Summary: return u"报表合计"_s;
    case BandType::PageFooter: return u"页脚"_s;
    }
    return {}; // defensive: every type is listed
}

QString objectCaption(ObjectType type)
{
    switch (type) {
    case ObjectType::Text: return u"文本"_s;
    case ObjectType::Line: return u"线条"_s;
    case ObjectType::Rect: return u"矩形"_s;
    case ObjectType::Picture: return u"图片"_s;
    case ObjectType::Barcode: return u"条码"_s;
    }
    return {}; // defensive: every type is listed
}

namespace {

// Skips empty values and duplicates, so lists keep the order of first use.
void addUnique(QStringList &list, const QString &value)
{
    if (!value.isEmpty() && !list.contains(value))
        list << value;
}

// Splits at the first dot, so "Orders.Total" adds field Total under dataset Orders. A name with no
// dot, or one starting with a dot, is ignored. An empty part after the dot is dropped by
// addUnique.
void addField(Vocabulary &v, const QString &qualified)
{
    const int dot = qualified.indexOf(u'.');
    if (dot <= 0)
        return;
    addUnique(v.fields[qualified.left(dot)], qualified.mid(dot + 1));
}

// Each bracket pair with no brackets inside it is one expression. Built-in keywords are skipped
// and aggregate calls contribute their argument. Anything else counts as a field when it has a dot
// and as a variable otherwise. For example, "[SUM(Lines.Amount)] [DATE] [Customer]" adds field
// Amount under Lines and variable Customer.
void scanText(Vocabulary &v, const QString &text)
{
    static const QRegularExpression expression(u"\\[([^\\[\\]]+)\\]"_s);
    static const QRegularExpression call(u"^\\s*(SUM|PAGESUM|COUNT|PAGECOUNT)\\s*\\((.*)\\)\\s*$"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    static const QStringList keywords = {u"PAGE#"_s, u"TOTALPAGES#"_s, u"LINE#"_s, u"DATE"_s, u"TIME"_s};
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const QString inner = it.next().captured(1).trimmed();
        if (keywords.contains(inner, Qt::CaseInsensitive))
            continue;
        if (const auto m = call.match(inner); m.hasMatch()) {
            const QString argument = m.captured(2).trimmed();
            // An argument without a dot is taken as a dataset: operator[] inserts it with no
            // fields, so [COUNT(Lines)] still lists Lines.
            if (argument.contains(u'.'))
                addField(v, argument);
            else if (!argument.isEmpty())
                v.fields[argument];
            continue;
        }
        if (inner.contains(u'.'))
            addField(v, inner);
        else
            addUnique(v.variables, inner);
    }
}

// Datasets from both sides are kept. Fields and variables from `from` are appended after into's
// own and duplicates are skipped, so into's order comes first.
void merge(Vocabulary &into, const Vocabulary &from)
{
    for (auto it = from.fields.cbegin(); it != from.fields.cend(); ++it) {
        QStringList &fields = into.fields[it.key()];
        for (const QString &f : it.value())
            addUnique(fields, f);
    }
    for (const QString &var : from.variables)
        addUnique(into.variables, var);
}

// Every type starts at 30 x 5 mm unless its case overrides that; a Line gets zero height. Only the
// top-left is snapped here, and the callers fit the result into the band.
Object defaultObject(ObjectType type, QPointF topLeft, const QString &text)
{
    Object o;
    o.type = type;
    QSizeF size(30, 5);
    switch (type) {
    case ObjectType::Text:
        o.text = text.isEmpty() ? u"文本"_s : text;
        break;
    case ObjectType::Line:
        size = QSizeF(40, 0);
        break;
    case ObjectType::Rect:
        size = QSizeF(30, 15);
        break;
    case ObjectType::Picture:
        size = QSizeF(20, 20);
        o.text = text;
        break;
    case ObjectType::Barcode:
        size = QSizeF(40, 15);
        o.text = text.isEmpty() ? u"6901234567892"_s : text;
        break;
    }
    o.rectMm = QRectF(QPointF(snap(topLeft.x()), snap(topLeft.y())), size);
    return o;
}

} // namespace

// A band's dataset is registered even when it has no fields, and its group field is read as
// dataset.field. The text of every object is scanned, whatever the object's type.
Vocabulary vocabularyOf(const Template &report)
{
    Vocabulary v;
    for (const Band &band : report.bands) {
        if (!band.dataset.isEmpty())
            v.fields[band.dataset];
        addField(v, band.groupField);
        for (const Object &o : band.objects)
            scanText(v, o.text);
    }
    return v;
}

// The base name comes through templatePath, so it matches the file name. Only when
// Templates::names() lists that name is the shipped template's vocabulary taken, and it goes
// first, ahead of the report's own.
Vocabulary knownVocabulary(const QString &name, const Template &report)
{
    Vocabulary v;
    const QString base = QFileInfo(templatePath(name)).completeBaseName();
    if (Templates::names().contains(base))
        v = vocabularyOf(Templates::byName(base));
    merge(v, vocabularyOf(report));
    return v;
}

// Each variable's value is its own name. Each dataset gets three identical rows whose cells are
// the column names: fields Name and Amount yield three rows of ("Name", "Amount"). The report is
// merged in again, so fields used since the vocabulary was built still get a column.
Inputs placeholderInputs(const Template &report, const Vocabulary &vocabulary)
{
    Inputs inputs;
    Vocabulary all = vocabulary;
    merge(all, vocabularyOf(report));
    for (const QString &var : all.variables)
        inputs.variables.insert(var, var);
    for (auto it = all.fields.cbegin(); it != all.fields.cend(); ++it) {
        Dataset d;
        d.name = it.key();
        d.columns = it.value();
        for (int row = 0; row < 3; ++row) {
            QVariantList values;
            for (const QString &field : d.columns)
                values << QVariant(field);
            d.rows << values;
        }
        inputs.datasets << d;
    }
    return inputs;
}

// Only A4 and A5 are known. Any other string returns nullopt, and setPage then keeps the typed
// width and height.
std::optional<QSizeF> paperSize(const QString &paper)
{
    if (paper == u"A4"_s)
        return QSizeF(210, 297);
    if (paper == u"A5"_s)
        return QSizeF(148, 210);
    return std::nullopt;
}

// ---- Model ------------------------------------------------------------------

Model::Model(Template report, QString path)
    : m_report(std::move(report)), m_path(std::move(path))
{
}

// Page width minus the left and right margins. A 210 mm page with 10 mm margins gives 190 mm.
double Model::contentWidthMm() const
{
    const QSizeF size = pageSizeMm(m_report.page);
    return size.width() - m_report.page.marginLeftMm - m_report.page.marginRightMm;
}

// The messages count from one, so index 0 is reported as number 1.
void Model::checkBand(int band) const
{
    if (band < 0 || band >= m_report.bands.size())
        throw ReportError(u"没有第 %1 栏"_s.arg(band + 1));
}

void Model::checkObject(int band, int object) const
{
    checkBand(band);
    if (object < 0 || object >= m_report.bands[band].objects.size())
        throw ReportError(u"没有第 %1 个对象"_s.arg(object + 1));
}

// Beyond 100 snapshots the oldest is dropped, so at most 100 changes undo. Every mutating command
// calls this before altering m_report; calling it after would store a snapshot that already holds
// the change.
void Model::remember()
{
    m_undo << m_report;
    if (m_undo.size() > 100)
        m_undo.removeFirst();
    m_modified = true;
}

// The model stays modified after an undo, even when this returns to the saved state.
void Model::undo()
{
    if (m_undo.isEmpty())
        return;
    m_report = m_undo.takeLast();
    m_modified = true;
}

// The new band goes after every band whose rank is not greater than its own. With [PageHeader,
// GroupHeader, MasterData, PageFooter], adding a GroupHeader (rank 2) passes indices 0 and 1 and
// inserts at 2, just before MasterData.
int Model::addBand(BandType type, const QString &dataset)
{
    const QList<BandType> order = bandTypes();
    const int rank = int(order.indexOf(type));
    int at = 0;
    while (at < m_report.bands.size() && order.indexOf(m_report.bands[at].type) <= rank)
        ++at;
    // Headers nest inwards (a new one goes next to the data band), so footers
    // nest outwards: a new group footer goes in front of the other footers.
    if (type == BandType::GroupFooter) {
        // This scan stops at the first band of equal or higher rank. With [MasterData,
        // GroupFooter, PageFooter], a new GroupFooter lands at index 1, ahead of the existing one.
        at = 0;
        while (at < m_report.bands.size() && order.indexOf(m_report.bands[at].type) < rank)
            ++at;
    }
    Band band;
    band.type = type;
    // Report titles start at 15 mm and every other band at 8 mm. Data and group bands without a
    // dataset are bound to Templates::lineDataset.
    band.heightMm = type == BandType::ReportTitle ? 15 : 8;
    band.dataset = dataset;
    if (dataset.isEmpty() && (type == BandType::MasterData || type == BandType::GroupHeader
                              || type == BandType::GroupFooter))
        band.dataset = Templates::lineDataset;
    remember();
    m_report.bands.insert(at, band);
    return at;
}

void Model::removeBand(int band)
{
    checkBand(band);
    remember();
    m_report.bands.removeAt(band);
}

// A negative direction means up; anything else, zero included, means down. At either end nothing
// is recorded in the undo history.
bool Model::moveBand(int band, int direction)
{
    checkBand(band);
    const int to = band + (direction < 0 ? -1 : 1);
    if (to < 0 || to >= m_report.bands.size())
        return false;
    remember();
    m_report.bands.swapItemsAt(band, to);
    return true;
}

// Snaps the height, then raises it to minBandMm: 0.4 snaps to 0 and becomes 2. An unchanged height
// records no undo step.
void Model::setBandHeight(int band, double heightMm)
{
    checkBand(band);
    const double h = std::max(minBandMm, snap(heightMm));
    if (h == m_report.bands[band].heightMm)
        return;
    remember();
    m_report.bands[band].heightMm = h;
}

// Texts are trimmed and values clamped: at least one column, no negative gap, and a height of at
// least minBandMm. Unlike setBandHeight, the height is not snapped, and an undo step is recorded
// even when nothing changes.
void Model::setBandProperties(int band, const Band &properties)
{
    checkBand(band);
    remember();
    Band &b = m_report.bands[band];
    b.type = properties.type;
    b.dataset = properties.dataset.trimmed();
    b.columns = std::max(1, properties.columns);
    b.columnGapMm = std::max(0.0, properties.columnGapMm);
    b.groupField = properties.groupField.trimmed();
    b.heightMm = std::max(minBandMm, properties.heightMm);
}

// Uses one column's width. With 190 mm of content, 2 columns and a 10 mm gap, each column is (190
// - 10) / 2 = 90 mm. A zero-height object is widened to at least minObjectMm, then width and
// height are capped at the column and band. Only after that are left and top clamped, so the
// rectangle lies inside both. The band index is not checked here.
QRectF Model::fitted(const QRectF &rect, int band) const
{
    const Band &b = m_report.bands[band];
    const double width = b.columns > 1
        ? (contentWidthMm() - (b.columns - 1) * b.columnGapMm) / b.columns
        : contentWidthMm();
    QRectF r = rect;
    r.setWidth(std::min(std::max(r.width(), r.height() == 0 ? minObjectMm : 0.0), width));
    r.setHeight(std::min(r.height(), b.heightMm));
    r.moveLeft(std::clamp(r.left(), 0.0, std::max(0.0, width - r.width())));
    r.moveTop(std::clamp(r.top(), 0.0, std::max(0.0, b.heightMm - r.height())));
    return r;
}

int Model::insertObject(int band, ObjectType type, QPointF topLeftMm, const QString &text)
{
    checkBand(band);
    Object o = defaultObject(type, topLeftMm, text);
    o.rectMm = fitted(o.rectMm, band);
    remember();
    m_report.bands[band].objects << o;
    return int(m_report.bands[band].objects.size()) - 1;
}

// The delta is added before snapping, so an arrow key moves exactly one grid step. A move that
// fitted() pushes back to the old rectangle, as against a band edge, records no undo step.
void Model::moveObject(int band, int object, double dxMm, double dyMm)
{
    checkObject(band, object);
    QRectF r = m_report.bands[band].objects[object].rectMm;
    r.moveTopLeft(QPointF(snap(r.left() + dxMm), snap(r.top() + dyMm)));
    r = fitted(r, band);
    if (r == m_report.bands[band].objects[object].rectMm)
        return;
    remember();
    m_report.bands[band].objects[object].rectMm = r;
}

// The object is taken out of its band before it is appended to the target. When toBand equals band
// it moves to the end, and the indices of the objects after it drop by one.
int Model::moveObjectToBand(int band, int object, int toBand, QPointF topLeftMm)
{
    checkObject(band, object);
    checkBand(toBand);
    remember();
    Object o = m_report.bands[band].objects.takeAt(object);
    o.rectMm.moveTopLeft(QPointF(snap(topLeftMm.x()), snap(topLeftMm.y())));
    o.rectMm = fitted(o.rectMm, toBand);
    m_report.bands[toBand].objects << o;
    return int(m_report.bands[toBand].objects.size()) - 1;
}

// Sizes are snapped and raised to minObjectMm, except a line's, which may stay zero. A 0.3 mm
// width snaps to 0 and becomes 1 mm for a text, but stays 0 for a line.
void Model::setObjectRect(int band, int object, const QRectF &rectMm)
{
    checkObject(band, object);
    const bool line = m_report.bands[band].objects[object].type == ObjectType::Line;
    QRectF r(snap(rectMm.left()), snap(rectMm.top()), std::max(line ? 0.0 : minObjectMm, snap(rectMm.width())),
             std::max(line ? 0.0 : minObjectMm, snap(rectMm.height())));
    r = fitted(r, band);
    if (r == m_report.bands[band].objects[object].rectMm)
        return;
    remember();
    m_report.bands[band].objects[object].rectMm = r;
}

// Replaces the whole object, type and rectangle included. Font size is kept at 1 pt or more and
// line width at zero or more. The rectangle is fitted but not snapped.
void Model::setObject(int band, int object, const Object &properties)
{
    checkObject(band, object);
    remember();
    Object o = properties;
    o.fontSizePt = std::max(1.0, o.fontSizePt);
    o.lineWidthMm = std::max(0.0, o.lineWidthMm);
    o.rectMm = fitted(o.rectMm, band);
    m_report.bands[band].objects[object] = o;
}

void Model::deleteObject(int band, int object)
{
    checkObject(band, object);
    remember();
    m_report.bands[band].objects.removeAt(object);
}

// The copy is offset one grid step before pasteObject fits it. A copy at the band's right or
// bottom edge is pushed back and may land on the original.
int Model::duplicateObject(int band, int object)
{
    checkObject(band, object);
    Object copy = m_report.bands[band].objects[object];
    copy.rectMm.translate(gridMm, gridMm);
    return pasteObject(band, copy);
}

// Accepts an object from any band, such as the designer's clipboard, and fits it into this band's
// column and height.
int Model::pasteObject(int band, const Object &object)
{
    checkBand(band);
    Object o = object;
    o.rectMm = fitted(o.rectMm, band);
    remember();
    m_report.bands[band].objects << o;
    return int(m_report.bands[band].objects.size()) - 1;
}

// A named paper overrides the typed width and height with its upright size. Sizes are kept at 20
// mm or more and margins at zero or more.
void Model::setPage(const PageFormat &page)
{
    PageFormat p = page;
    if (const auto size = paperSize(p.paper)) {
        p.widthMm = size->width();
        p.heightMm = size->height();
    }
    p.widthMm = std::max(20.0, p.widthMm);
    p.heightMm = std::max(20.0, p.heightMm);
    for (double *m : {&p.marginLeftMm, &p.marginTopMm, &p.marginRightMm, &p.marginBottomMm})
        *m = std::max(0.0, *m);
    remember();
    m_report.page = p;
}

// If saveTemplate throws, the flag stays set because the assignment is never reached.
void Model::save()
{
    saveTemplate(m_report, m_path);
    m_modified = false;
}

// A copy renamed after the new file is saved first. Only when saveTemplate returns are the report,
// path and modified flag taken over, so a failed write leaves the model bound to its old path.
void Model::saveAs(const QString &name)
{
    const QString path = templatePath(name);
    Template t = m_report;
    t.name = QFileInfo(path).completeBaseName();
    saveTemplate(t, path);
    m_report = t;
    m_path = path;
    m_modified = false;
}

} // namespace Report::Design
