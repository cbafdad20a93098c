/*
 * Reads and writes report templates as JSON files. Saving builds the text by hand: templateJson,
 * bandJson and objectJson feed keys in a fixed order into Members, which joins them block-wise or
 * on one line. Loading parses with QJsonDocument and walks the tree with one Reader per JSON
 * object: each Reader notes every key asked for, throws ReportError naming the place on a wrong
 * type, and refuses leftover keys in finish(). loadTemplate wraps any such error with the file's
 * path. templatePath turns a caller's template name into a .pvr file in the report folder.
 */
#include "report.h"

#include "apppaths.h"
#include "db/numbers.h"
#include "wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

// The template file is JSON written by hand rather than by QJsonDocument, so
// that the keys keep a reading order (name, page, then the bands from top to
// bottom; in an object its type and place first) and the same template
// always gives the same bytes. Page and band keys are always written; an
// object writes its type and rectangle and then only the fields that differ
// from a default Object, so a line does not carry a font. The reader starts
// from the defaults, so every field round-trips. Keys the reader does not
// know are refused: a typing error in a hand-edited template must not pass
// silently as a default.

namespace {

// readTemplate refuses a file whose "format" differs from this name, or whose version is above
// formatVersion; a missing version reads as 0 and is accepted.
const QString formatName = u"palvex-report"_s;
constexpr int formatVersion = 1;

// One entry of a two-way name table: enumName writes with it, enumValue reads with it, so renaming
// an entry makes older files unreadable.
struct EnumName
{
    int value;
    const char16_t *name;
};

// Lookup is by search, so the order only matters for the first entry, which enumName falls back
// to.
const EnumName bandTypeNames[] = {
    {int(Report::BandType::ReportTitle), u"ReportTitle"},
    {int(Report::BandType::PageHeader), u"PageHeader"},
    {int(Report::BandType::GroupHeader), u"GroupHeader"},
    {int(Report::BandType::MasterData), u"MasterData"},
    {int(Report::BandType::GroupFooter), u"GroupFooter"},
    {int(Report::BandType::Summary), u"Summary"},
    {int(Report::BandType::PageFooter), u"PageFooter"},
};

const EnumName objectTypeNames[] = {
    {int(Report::ObjectType::Text), u"Text"},
    {int(Report::ObjectType::Line), u"Line"},
    {int(Report::ObjectType::Rect), u"Rect"},
    {int(Report::ObjectType::Picture), u"Picture"},
    {int(Report::ObjectType::Barcode), u"Barcode"},
};

const EnumName symbologyNames[] = {
    {int(Report::Symbology::Ean13), u"EAN13"},
    {int(Report::Symbology::Ean8), u"EAN8"},
    {int(Report::Symbology::UpcA), u"UPCA"},
    {int(Report::Symbology::Code128), u"Code128"},
    {int(Report::Symbology::Code39), u"Code39"},
};

// Alignment as words: one horizontal and one vertical.
const EnumName horizontalNames[] = {
    {Qt::AlignLeft, u"left"},
    {Qt::AlignRight, u"right"},
    {Qt::AlignHCenter, u"center"},
    {Qt::AlignJustify, u"justify"},
};
// AlignVCenter is the vertical part written and read when a template gives none.
const EnumName verticalNames[] = {
    {Qt::AlignTop, u"top"},
    {Qt::AlignBottom, u"bottom"},
    {Qt::AlignVCenter, u"middle"},
};

// A value not in the table is written under the first name, and would read back as that first
// value.
template <size_t N>
QString enumName(const EnumName (&names)[N], int value)
{
    for (const EnumName &e : names) {
        if (e.value == value)
            return QString::fromUtf16(e.name);
    }
    return QString::fromUtf16(names[0].name); // defensive: every enum value is listed
}

// Exact, case-sensitive match: "left" is found, "Left" is not. On a miss *value is left untouched.
template <size_t N>
bool enumValue(const EnumName (&names)[N], const QString &name, int *value)
{
    for (const EnumName &e : names) {
        if (name == QString::fromUtf16(e.name)) {
            *value = e.value;
            return true;
        }
    }
    return false;
}

// The flags are split by mask, and each half is named on its own; a missing half becomes left or
// middle. Example: Qt::AlignRight alone gives "right middle".
QString alignmentText(int alignment)
{
    const int h = alignment & Qt::AlignHorizontal_Mask;
    const int v = alignment & Qt::AlignVertical_Mask;
    return enumName(horizontalNames, h ? h : int(Qt::AlignLeft)) + u' '
        + enumName(verticalNames, v ? v : int(Qt::AlignVCenter));
}

// ---- Writing ----------------------------------------------------------------

QString jsonString(const QString &text)
{
    // QJsonDocument escapes exactly as JSON wants; take the string out of a
    // one-element array. Chinese stays as UTF-8, not \u escapes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The compact array is ["..."], so dropping its first and last byte leaves just the quoted,
    // escaped string. Example: a"b becomes ["a\"b"], then "a\"b".
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Lengths to 0.1 µm: a template built in code from sums like 0.1 * 3
// writes "0.3", not "0.30000000000000004".
QString jsonNumber(double value)
{
    return Db::numberText(Db::round(value, 4));
}

QString jsonBool(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

QString colorText(const QColor &color)
{
    // Opaque colours are written as #rrggbb and the others as #aarrggbb; QColor::fromString reads
    // either back.
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

// Members of one JSON object in the order they are added.
class Members
{
public:
    // Keys are kept in the order added, where QJsonObject would sort them. A repeated key is not
    // caught.
    void add(const QString &key, const QString &json) { m_items.append({key, json}); }
    // Everything on one line; objects are written this way, so each report object takes one line
    // of the file.
    QString inline_() const
    {
        QStringList parts;
        for (const auto &[key, json] : m_items)
            parts.append(jsonString(key) + u": "_s + json);
        return u'{' + parts.join(u", "_s) + u'}';
    }
    // Each member goes on its own line, two spaces deeper than indent, and the closing brace sits
    // at indent. Nested values must already carry their own deeper indentation, as bandJson and
    // templateJson give them.
    QString block(const QString &indent) const
    {
        QStringList parts;
        for (const auto &[key, json] : m_items)
            parts.append(indent + u"  "_s + jsonString(key) + u": "_s + json);
        return u"{\n"_s + parts.join(u",\n"_s) + u'\n' + indent + u'}';
    }

private:
    QList<std::pair<QString, QString>> m_items;
};

QString objectJson(const Report::Object &o)
{
    // A default Object is the reference. A field equal to it is left out, and readObject starts
    // from the same defaults, so the value comes back.
    const Report::Object d;
    Members m;
    m.add(u"type"_s, jsonString(enumName(objectTypeNames, int(o.type))));
    // The rectangle is always written as four numbers [x, y, width, height]; readObject refuses
    // anything else.
    m.add(u"rect"_s, u'[' + jsonNumber(o.rectMm.x()) + u", "_s + jsonNumber(o.rectMm.y()) + u", "_s
                         + jsonNumber(o.rectMm.width()) + u", "_s + jsonNumber(o.rectMm.height()) + u']');
    if (o.text != d.text)
        m.add(u"text"_s, jsonString(o.text));
    if (o.format != d.format)
        m.add(u"format"_s, jsonString(o.format));
    if (o.fontFamily != d.fontFamily)
        m.add(u"fontFamily"_s, jsonString(o.fontFamily));
    if (o.fontSizePt != d.fontSizePt)
        m.add(u"fontSizePt"_s, jsonNumber(o.fontSizePt));
    if (o.bold != d.bold)
        m.add(u"bold"_s, jsonBool(o.bold));
    // Compared in written form, so two alignments with the same words, such as AlignLeft and
    // AlignLeft|AlignVCenter, count as equal and are not written.
    if (alignmentText(o.alignment) != alignmentText(d.alignment))
        m.add(u"align"_s, jsonString(alignmentText(o.alignment)));
    if (o.wordWrap != d.wordWrap)
        m.add(u"wordWrap"_s, jsonBool(o.wordWrap));
    if (o.frame != d.frame)
        m.add(u"frame"_s, jsonBool(o.frame));
    if (o.color != d.color)
        m.add(u"color"_s, jsonString(colorText(o.color)));
    if (o.lineWidthMm != d.lineWidthMm)
        m.add(u"lineWidthMm"_s, jsonNumber(o.lineWidthMm));
    if (o.symbology != d.symbology)
        m.add(u"symbology"_s, jsonString(enumName(symbologyNames, int(o.symbology))));
    if (o.showBarcodeText != d.showBarcodeText)
        m.add(u"showBarcodeText"_s, jsonBool(o.showBarcodeText));
    return m.inline_();
}

// Unlike objects, every band key is written even when it holds the default.
QString bandJson(const Report::Band &b)
{
    Members m;
    m.add(u"type"_s, jsonString(enumName(bandTypeNames, int(b.type))));
    m.add(u"heightMm"_s, jsonNumber(b.heightMm));
    m.add(u"dataset"_s, jsonString(b.dataset));
    m.add(u"columns"_s, QString::number(b.columns));
    m.add(u"columnGapMm"_s, jsonNumber(b.columnGapMm));
    m.add(u"groupField"_s, jsonString(b.groupField));
    QStringList objects;
    for (const Report::Object &o : b.objects)
        objects.append(u"        "_s + objectJson(o));
    // Each object line is indented eight spaces and the closing bracket six, to line up inside the
    // band block that block("    ") indents.
    m.add(u"objects"_s, objects.isEmpty() ? u"[]"_s : u"[\n"_s + objects.join(u",\n"_s) + u"\n      ]"_s);
    return m.block(u"    "_s);
}

QString templateJson(const Report::Template &report)
{
    const Report::PageFormat &p = report.page;
    Members page;
    page.add(u"paper"_s, jsonString(p.paper));
    page.add(u"widthMm"_s, jsonNumber(p.widthMm));
    page.add(u"heightMm"_s, jsonNumber(p.heightMm));
    page.add(u"landscape"_s, jsonBool(p.landscape));
    page.add(u"marginLeftMm"_s, jsonNumber(p.marginLeftMm));
    page.add(u"marginTopMm"_s, jsonNumber(p.marginTopMm));
    page.add(u"marginRightMm"_s, jsonNumber(p.marginRightMm));
    page.add(u"marginBottomMm"_s, jsonNumber(p.marginBottomMm));

    QStringList bands;
    for (const Report::Band &b : report.bands)
        bands.append(u"    "_s + bandJson(b));

    // Keys in reading order. format and version come first; readTemplate checks them before
    // anything else.
    Members top;
    top.add(u"format"_s, jsonString(formatName));
    top.add(u"version"_s, QString::number(formatVersion));
    top.add(u"name"_s, jsonString(report.name));
    top.add(u"page"_s, page.block(u"  "_s));
    top.add(u"bands"_s, bands.isEmpty() ? u"[]"_s : u"[\n"_s + bands.join(u",\n"_s) + u"\n  ]"_s);
    // The empty indent makes this the outermost block; the added newline ends the file with a line
    // break.
    return top.block(QString()) + u'\n';
}

// ---- Reading ----------------------------------------------------------------

// Reads one JSON object, refusing unknown keys and values of the wrong type;
// `where` names the place in the file for the message.
class Reader
{
public:
    // m_taken collects every key asked for, even an absent one, so finish() can tell known keys
    // from unknown ones.
    Reader(const QJsonObject &object, const QString &where) : m_object(object), m_where(where) {}

    // Absent key gives the fallback; a present key of the wrong type throws through fail(), so the
    // return after it is never reached on that path.
    QString string(const QString &key, const QString &fallback)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isString())
            fail(key, u"应为文本"_s);
        return v.toString();
    }
    double number(const QString &key, double fallback)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return fallback;
        // isDouble holds for any JSON number, integers included.
        if (!v.isDouble())
            fail(key, u"应为数字"_s);
        return v.toDouble();
    }
    bool boolean(const QString &key, bool fallback)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            fail(key, u"应为 true 或 false"_s);
        return v.toBool();
    }
    QJsonArray array(const QString &key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            fail(key, u"应为数组"_s);
        return v.toArray();
    }
    QJsonObject object(const QString &key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            fail(key, u"应为对象"_s);
        return v.toObject();
    }
    template <size_t N>
    int enumeration(const QString &key, const EnumName (&names)[N], int fallback)
    {
        // The raw value is kept because string() turns an absent key into an empty name. Absent
        // gives the fallback; a present name not in the table, "" included, fails. A non-string
        // value already fails inside string().
        const QJsonValue v = m_object.value(key);
        const QString name = string(key, QString());
        if (v.isUndefined())
            return fallback;
        int value = 0;
        if (!enumValue(names, name, &value))
            fail(key, u"未知的取值 "_s + name);
        return value;
    }
    // The message is the place, the key and the reason. [[noreturn]] lets callers go on without a
    // return after it.
    [[noreturn]] void fail(const QString &key, const QString &reason) const
    {
        throw Report::ReportError(m_where + u"的 "_s + key + u" "_s + reason);
    }
    // Call after reading every known key.
    void finish() const
    {
        // Must run after all reads: a key that no call has taken, even a known one, is reported as
        // unknown.
        const QStringList left = m_object.keys();
        for (const QString &key : left) {
            if (!m_taken.contains(key))
                throw Report::ReportError(m_where + u"有未知的键 "_s + key);
        }
    }

private:
    QJsonValue take(const QString &key)
    {
        m_taken.append(key);
        return m_object.value(key);
    }

    QJsonObject m_object;
    QString m_where;
    QStringList m_taken;
};

// Words are split on spaces and may come in either order, at most one horizontal and one vertical.
// Example: "bottom center" gives AlignHCenter|AlignBottom. An absent or empty "align" keeps the
// fallback.
int readAlignment(Reader &r, int fallback)
{
    const QString text = r.string(u"align"_s, QString());
    if (text.isEmpty())
        return fallback;
    int h = 0;
    int v = 0;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        int value = 0;
        // A second horizontal word, as in "left right", skips this branch, misses the vertical
        // table and fails.
        if (enumValue(horizontalNames, word, &value) && h == 0)
            h = value;
        else if (enumValue(verticalNames, word, &value) && v == 0)
            v = value;
        else
            r.fail(u"align"_s, u"无法识别 "_s + word);
    }
    return (h ? h : int(Qt::AlignLeft)) | (v ? v : int(Qt::AlignVCenter));
}

Report::Object readObject(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw Report::ReportError(where + u"应为对象"_s);
    // where names the object by band and object number, counted from 1, for messages.
    Reader r(value.toObject(), where);
    Report::Object o;
    o.type = Report::ObjectType(r.enumeration(u"type"_s, objectTypeNames, int(o.type)));
    // An absent rect reads as an empty array and fails the size check below, so every object must
    // give one.
    const QJsonArray rect = r.array(u"rect"_s);
    if (rect.size() != 4 || !rect.at(0).isDouble() || !rect.at(1).isDouble() || !rect.at(2).isDouble()
        || !rect.at(3).isDouble())
        r.fail(u"rect"_s, u"应为四个数字 [左, 上, 宽, 高]"_s);
    o.rectMm = QRectF(rect.at(0).toDouble(), rect.at(1).toDouble(), rect.at(2).toDouble(), rect.at(3).toDouble());
    o.text = r.string(u"text"_s, o.text);
    o.format = r.string(u"format"_s, o.format);
    o.fontFamily = r.string(u"fontFamily"_s, o.fontFamily);
    o.fontSizePt = r.number(u"fontSizePt"_s, o.fontSizePt);
    o.bold = r.boolean(u"bold"_s, o.bold);
    o.alignment = readAlignment(r, o.alignment);
    o.wordWrap = r.boolean(u"wordWrap"_s, o.wordWrap);
    o.frame = r.boolean(u"frame"_s, o.frame);
    // An absent or empty colour keeps the default; any other text must parse as a colour.
    const QString color = r.string(u"color"_s, QString());
    if (!color.isEmpty()) {
        o.color = QColor::fromString(color);
        if (!o.color.isValid())
            r.fail(u"color"_s, u"不是颜色 "_s + color);
    }
    o.lineWidthMm = r.number(u"lineWidthMm"_s, o.lineWidthMm);
    o.symbology = Report::Symbology(r.enumeration(u"symbology"_s, symbologyNames, int(o.symbology)));
    o.showBarcodeText = r.boolean(u"showBarcodeText"_s, o.showBarcodeText);
    r.finish();
    return o;
}

Report::Band readBand(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw Report::ReportError(where + u"应为对象"_s);
    Reader r(value.toObject(), where);
    Report::Band b;
    b.type = Report::BandType(r.enumeration(u"type"_s, bandTypeNames, int(b.type)));
    b.heightMm = r.number(u"heightMm"_s, b.heightMm);
    b.dataset = r.string(u"dataset"_s, b.dataset);
    // Truncated toward zero: 2.7 gives 2 columns, and 0.5 gives 0, which the check below refuses.
    b.columns = int(r.number(u"columns"_s, b.columns));
    if (b.columns < 1)
        r.fail(u"columns"_s, u"应不小于 1"_s);
    b.columnGapMm = r.number(u"columnGapMm"_s, b.columnGapMm);
    b.groupField = r.string(u"groupField"_s, b.groupField);
    const QJsonArray objects = r.array(u"objects"_s);
    for (qsizetype i = 0; i < objects.size(); ++i)
        b.objects.append(readObject(objects.at(i), where + u"第 "_s + QString::number(i + 1) + u" 个对象"_s));
    r.finish();
    return b;
}

Report::Template readTemplate(const QJsonObject &root)
{
    Reader r(root, u"模板"_s);
    // A missing format reads as empty and fails this check too, so a JSON file of another kind is
    // refused at once.
    if (r.string(u"format"_s, QString()) != formatName)
        throw Report::ReportError(u"不是报表模板文件"_s);
    const int version = int(r.number(u"version"_s, 0));
    if (version > formatVersion)
        throw Report::ReportError(u"模板由较新版本的程序保存（格式版本 "_s + QString::number(version) + u"）"_s);
    Report::Template t;
    t.name = r.string(u"name"_s, QString());

    // An absent page reads as an empty object, so every page field keeps its default. Its own
    // Reader reports unknown page keys under the page's name.
    Reader p(r.object(u"page"_s), u"页面"_s);
    t.page.paper = p.string(u"paper"_s, t.page.paper);
    t.page.widthMm = p.number(u"widthMm"_s, t.page.widthMm);
    t.page.heightMm = p.number(u"heightMm"_s, t.page.heightMm);
    t.page.landscape = p.boolean(u"landscape"_s, t.page.landscape);
    t.page.marginLeftMm = p.number(u"marginLeftMm"_s, t.page.marginLeftMm);
    t.page.marginTopMm = p.number(u"marginTopMm"_s, t.page.marginTopMm);
    t.page.marginRightMm = p.number(u"marginRightMm"_s, t.page.marginRightMm);
    t.page.marginBottomMm = p.number(u"marginBottomMm"_s, t.page.marginBottomMm);
    p.finish();

    const QJsonArray bands = r.array(u"bands"_s);
    for (qsizetype i = 0; i < bands.size(); ++i)
        t.bands.append(readBand(bands.at(i), u"第 "_s + QString::number(i + 1) + u" 个区域"_s));
    // Runs last, after object() and array() have taken page and bands.
    r.finish();
    return t;
}

} // namespace

QString Report::templatePath(const QString &name)
{
    // Callers give names as the windows know them ("spxs", "spxs.fr3",
    // sometimes with the old "report\" folder in front); only the base name
    // counts, so a name can never point outside the report folder.
    QString base = name.trimmed();
    // lastIndexOf gives -1 when a separator is missing, so the larger one is the last separator of
    // either kind. Example: "report\spxs.fr3" gives "spxs.fr3", then "spxs", then report/spxs.pvr.
    const qsizetype slash = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (slash >= 0)
        base = base.mid(slash + 1);
    // Only the first matching suffix is chopped: "a.pvr.fr3" becomes "a.pvr" and so the file
    // a.pvr.pvr.
    for (const QString &suffix : {u".fr3"_s, u".pvr"_s}) {
        if (base.endsWith(suffix, Qt::CaseInsensitive)) {
            base.chop(suffix.size());
            break;
        }
    }
    return AppPaths::path(u"report/"_s + base + u".pvr"_s);
}

Report::Template Report::loadTemplate(const QString &path)
{
    // Each message below shows the path with the platform's separators.
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        throw ReportError(u"报表模板文件不存在："_s + shown);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(u"报表模板文件无法读取："_s + shown + u"（"_s + file.errorString() + u"）"_s);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // error.offset is a byte position in the file.
    if (error.error != QJsonParseError::NoError)
        throw ReportError(u"报表模板文件格式错误："_s + shown + u"（第 "_s + QString::number(error.offset)
                          + u" 个字节处："_s + error.errorString() + u"）"_s);
    if (!document.isObject())
        throw ReportError(u"报表模板文件格式错误："_s + shown + u"（不是报表模板文件）"_s);
    // An error from deeper down only names the place in the template; it is thrown again here with
    // the file's path in front.
    try {
        return readTemplate(document.object());
    } catch (const ReportError &e) {
        throw ReportError(u"报表模板文件格式错误："_s + shown + u"（"_s + e.text() + u"）"_s);
    }
}

void Report::saveTemplate(const Template &report, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // The folder is made first, so saving into a new report folder works.
    if (!QDir().mkpath(info.absolutePath()))
        throw ReportError(u"无法创建文件夹：\n"_s + QDir::toNativeSeparators(info.absolutePath()));
    // WholeFile::write is treated as having succeeded when it returns an empty reason; any other
    // text becomes part of the error.
    const QString reason = WholeFile::write(path, templateJson(report).toUtf8());
    if (!reason.isEmpty())
        throw ReportError(u"报表模板文件无法写入：\n"_s + shown + u"（"_s + reason + u"）"_s);
}
