#include "skins.h"

#include "apppaths.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

namespace Skins {

namespace {

// Every skin name the operators can choose, in the chooser's order, with
// the shipped sheet it wears when it has no file of its own. Four sheets
// are shipped: iMaginary (light, the default), Blue, DarkRoom (dark) and
// Caramel (warm).
struct Skin
{
    const char16_t *name;
    const char16_t *sheet;
};

constexpr Skin skins[] = {
    {u"Black", u"DarkRoom"},
    {u"Blue", u"Blue"},
    {u"Blueprint", u"Blue"},
    {u"Caramel", u"Caramel"},
    {u"Coffee", u"Caramel"},
    {u"DarkRoom", u"DarkRoom"},
    {u"DarkSide", u"DarkRoom"},
    {u"DevExpressDarkStyle", u"DarkRoom"},
    {u"DevExpressStyle", u"iMaginary"},
    {u"Foggy", u"iMaginary"},
    {u"GlassOceans", u"Blue"},
    {u"HighContrast", u"DarkRoom"},
    {u"iMaginary", u"iMaginary"},
    {u"Lilian", u"Caramel"},
    {u"LiquidSky", u"Blue"},
    {u"LondonLiquidSky", u"Blue"},
    {u"McSkin", u"iMaginary"},
    {u"Metropolis", u"iMaginary"},
    {u"MetropolisDark", u"DarkRoom"},
    {u"MoneyTwins", u"Blue"},
    {u"Office2007Black", u"DarkRoom"},
    {u"Office2007Blue", u"Blue"},
    {u"Office2007Green", u"iMaginary"},
    {u"Office2007Pink", u"Caramel"},
    {u"Office2007Silver", u"iMaginary"},
    {u"Office2010Black", u"DarkRoom"},
    {u"Office2010Blue", u"Blue"},
    {u"Office2010Silver", u"iMaginary"},
    {u"Office2013DarkGray", u"DarkRoom"},
    {u"Office2013LightGray", u"iMaginary"},
    {u"Office2013White", u"iMaginary"},
    {u"Office2016Colorful", u"Blue"},
    {u"Office2016Dark", u"DarkRoom"},
    {u"Pumpkin", u"Caramel"},
    {u"Seven", u"Blue"},
    {u"SevenClassic", u"Blue"},
    {u"Sharp", u"DarkRoom"},
    {u"SharpPlus", u"DarkRoom"},
    {u"Silver", u"iMaginary"},
    {u"SpringTime", u"iMaginary"},
    {u"Stardust", u"Caramel"},
    {u"Summer2008", u"Caramel"},
    {u"TheAsphaltWorld", u"DarkRoom"},
    {u"Valentine", u"Caramel"},
    {u"VisualStudio2013Blue", u"Blue"},
    {u"VisualStudio2013Dark", u"DarkRoom"},
    {u"VisualStudio2013Light", u"iMaginary"},
    {u"VS2010", u"Blue"},
    {u"Whiteprint", u"iMaginary"},
    {u"Xmas2008Blue", u"Blue"},
};

QString sheetFile(const QString &base)
{
    const QString path = AppPaths::path(QStringLiteral("skinfiles/") + base + QStringLiteral(".qss"));
    const QFileInfo info(path);
    return info.isFile() && info.isReadable() ? path : QString();
}

// The stored name comes from the account set; it names a file, so it must
// not reach outside the skin folder.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"."
        && name != u"..";
}

// Colours that a style sheet cannot give, in comments of the sheet:
// "@palette Window #2b2d30" sets a role, "@palette Disabled:Text #777777"
// a role of one group. The palette colours what the sheet leaves to the
// style, while a colour that a form sets on a control of its own (a red
// label) stays.
QPalette paletteOf(const QString &sheet)
{
    QPalette palette = qApp->style()->standardPalette();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    static const QRegularExpression line(
        QStringLiteral(R"(@palette\s+(?:(\w+):)?(\w+)\s+(#[0-9A-Fa-f]{6}))"));
    for (auto it = line.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool roleOk = false;
        const int role = roles.keyToValue(m.captured(2).toLatin1().constData(), &roleOk);
        if (!roleOk)
            continue;
        const QColor colour(m.captured(3));
        if (m.captured(1).isEmpty()) {
            palette.setColor(QPalette::ColorRole(role), colour);
            continue;
        }
        bool groupOk = false;
        const int group = groups.keyToValue(m.captured(1).toLatin1().constData(), &groupOk);
        if (groupOk)
            palette.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role), colour);
    }
    return palette;
}

QString &currentName()
{
    static QString name;
    return name;
}

} // namespace

const QStringList &names()
{
    static const QStringList list = [] {
        QStringList l;
        for (const Skin &s : skins)
            l << QString::fromUtf16(s.name);
        return l;
    }();
    return list;
}

QString resolve(const QString &name)
{
    const QString wanted = name.trimmed();
    if (isPlainName(wanted)) {
        if (const QString own = sheetFile(wanted); !own.isEmpty())
            return own;
        for (const Skin &s : skins) {
            const QString listed = QString::fromUtf16(s.name);
            if (listed.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            // A name stored in another case still finds the listed file.
            if (const QString own = sheetFile(listed); !own.isEmpty())
                return own;
            if (const QString shared = sheetFile(QString::fromUtf16(s.sheet)); !shared.isEmpty())
                return shared;
            break;
        }
    }
    return sheetFile(defaultSkin);
}

QString apply(const QString &name)
{
    currentName() = name;
    // Under a style sheet the application's style is a proxy of no name, so
    // the style put in place is remembered; the application frees it when
    // another style replaces it.
    static QPointer<QStyle> fusion;
    if (!fusion) {
        fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        qApp->setStyle(fusion);
    }
    const QString file = resolve(name);
    QString sheet;
    QFile f(file);
    // An unreadable file counts as none: the application goes plain.
    if (!file.isEmpty() && f.open(QIODevice::ReadOnly))
        sheet = QString::fromUtf8(f.readAll());
    // Setting a sheet or a palette restyles every widget made so far, the
    // hidden windows kept for the run included: seconds after a day's work.
    // A login with the skin already on screen (the same operator, or one of
    // the same skin) changes nothing and so sets nothing.
    const QPalette palette = paletteOf(sheet);
    if (qApp->styleSheet() == sheet && QApplication::palette() == palette)
        return sheet.isEmpty() ? QString() : file;
    qApp->setPalette(palette);
    qApp->setStyleSheet(sheet);
    return sheet.isEmpty() ? QString() : file;
}

QString current()
{
    return currentName();
}

} // namespace Skins
