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
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace Skins {

namespace {

// Every skin name the operators can choose, in the chooser's order. Four
// names have a sheet of their own, shipped in skinfiles/: iMaginary (light,
// the default), Blue, DarkRoom (dark) and Caramel (warm). Every other name
// wears one of them as its shape (borders, corners, paddings, the drawn
// check boxes) and paints it in a colour scheme of its own, taken from the
// name's family: the Office 2007 blues and silvers, the dark studio skins,
// the warm caramel and coffee tones, and so on. Five colours make a scheme;
// the rest (texts, borders, hover and disabled shades) follow from them.
// The window, the fields and the buttons of a scheme are all light or all
// dark: windows draw texts of one on the background of another (the main
// window's tiles put the button text on the field colour).
struct Scheme
{
    QRgb window;    // windows and dialogs
    QRgb panel;     // fields, grids and lists
    QRgb button;
    QRgb selection; // selected rows and text, focus, accents
    QRgb grid;      // grid lines and column headers
};

struct Skin
{
    const char16_t *name;
    const char16_t *sheet; // its own sheet, or the shape it wears
    std::optional<Scheme> scheme; // none: the sheet's own colours
};

constexpr const char16_t *light = u"iMaginary";
constexpr const char16_t *blue = u"Blue";
constexpr const char16_t *dark = u"DarkRoom";
constexpr const char16_t *warm = u"Caramel";

const Skin skins[] = {
    {u"Black", dark, Scheme{0x1b1b1b, 0x101010, 0x2c2c2c, 0x8a8a8a, 0x303030}},
    {u"Blue", blue, {}},
    {u"Blueprint", dark, Scheme{0x173a5e, 0x0f2e4d, 0x24507a, 0x7fb2e5, 0x2f5d8a}},
    {u"Caramel", warm, {}},
    {u"Coffee", warm, Scheme{0xe6d5c3, 0xfbf6f0, 0xd9c0a5, 0x6f4e37, 0xd3bfa8}},
    {u"DarkRoom", dark, {}},
    {u"DarkSide", dark, Scheme{0x33302e, 0x262322, 0x45403c, 0x8fb339, 0x3d3835}},
    {u"DevExpressDarkStyle", dark, Scheme{0x333337, 0x28282b, 0x48484d, 0x5b9bd5, 0x3c3c41}},
    {u"DevExpressStyle", light, Scheme{0xf0f0f0, 0xffffff, 0xe4e4e4, 0xf78a09, 0xd9d9d9}},
    {u"Foggy", light, Scheme{0xe3e6ea, 0xf7f8fa, 0xd5dae0, 0x7d8fa6, 0xc9d0d9}},
    {u"GlassOceans", blue, Scheme{0xcfe6ef, 0xf4fbfd, 0xb9dde9, 0x1b7f9e, 0xa9d3e1}},
    {u"HighContrast", dark, Scheme{0x000000, 0x000000, 0x1a1a1a, 0xffff00, 0x808080}},
    {u"iMaginary", light, {}},
    {u"Lilian", warm, Scheme{0xefe3f0, 0xfdf9fd, 0xe3cfe6, 0x9b59b6, 0xdac7de}},
    {u"LiquidSky", blue, Scheme{0xd7e9fb, 0xffffff, 0xc0dcf7, 0x3a8ee6, 0xb6d3f0}},
    {u"LondonLiquidSky", blue, Scheme{0xdde3ea, 0xffffff, 0xc9d4e0, 0x2f6fb2, 0xbccbdb}},
    {u"McSkin", light, Scheme{0xececec, 0xffffff, 0xf6f6f6, 0x3478f6, 0xe0e0e0}},
    {u"Metropolis", light, Scheme{0xffffff, 0xffffff, 0xf2f2f2, 0x1ba1e2, 0xe5e5e5}},
    {u"MetropolisDark", dark, Scheme{0x2b2b2b, 0x1e1e1e, 0x3c3c3c, 0x00aba9, 0x383838}},
    {u"MoneyTwins", blue, Scheme{0xc5d9e8, 0xfafcfe, 0xaec8dd, 0x3d6f99, 0xa8c2d8}},
    {u"Office2007Black", dark, Scheme{0x3c3f44, 0x2b2d31, 0x55595f, 0xf3a32b, 0x46494f}},
    {u"Office2007Blue", blue, Scheme{0xbfdbff, 0xffffff, 0xd5e6fb, 0xffbd69, 0xa5c3e8}},
    {u"Office2007Green", light, Scheme{0xdbe9d2, 0xffffff, 0xcfe3c2, 0x4e9a2f, 0xc3dbb3}},
    {u"Office2007Pink", warm, Scheme{0xf9dbe6, 0xffffff, 0xf5c9da, 0xd6457a, 0xefbfd1}},
    {u"Office2007Silver", light, Scheme{0xe7eaee, 0xffffff, 0xdde2e8, 0x6a7f99, 0xcfd6de}},
    {u"Office2010Black", dark, Scheme{0x505050, 0x3a3a3a, 0x666666, 0xfdd86b, 0x5a5a5a}},
    {u"Office2010Blue", blue, Scheme{0xcfddee, 0xffffff, 0xe3ecf7, 0xfcd56a, 0xbccde3}},
    {u"Office2010Silver", light, Scheme{0xe9edf1, 0xffffff, 0xf3f5f7, 0xf5c342, 0xd7dde4}},
    {u"Office2013DarkGray", light, Scheme{0xc6c6c6, 0xffffff, 0xdedede, 0x444444, 0xb4b4b4}},
    {u"Office2013LightGray", light, Scheme{0xe1e1e1, 0xffffff, 0xd2d2d2, 0x2b579a, 0xd4d4d4}},
    {u"Office2013White", light, Scheme{0xffffff, 0xffffff, 0xfafafa, 0x217346, 0xe1e1e1}},
    {u"Office2016Colorful", blue, Scheme{0xe6eef8, 0xffffff, 0xfbfcfe, 0x2b579a, 0xd4dff0}},
    {u"Office2016Dark", dark, Scheme{0x383838, 0x262626, 0x4a4a4a, 0x2b579a, 0x444444}},
    {u"Pumpkin", dark, Scheme{0x2e2620, 0x231c17, 0x3d3129, 0xf08c1a, 0x3a2f27}},
    {u"Seven", blue, Scheme{0xe9f0f8, 0xffffff, 0xeef3fa, 0xcce4f7, 0xdde8f3}},
    {u"SevenClassic", blue, Scheme{0xd4d0c8, 0xffffff, 0xd4d0c8, 0x0a246a, 0xc0c0c0}},
    {u"Sharp", dark, Scheme{0x404040, 0x303030, 0x555555, 0xd9534f, 0x4a4a4a}},
    {u"SharpPlus", dark, Scheme{0x2f343b, 0x23272d, 0x434a53, 0x3fa9f5, 0x3a4048}},
    {u"Silver", light, Scheme{0xd9dce1, 0xf8f9fa, 0xc8ccd2, 0x5b6b82, 0xbfc5cd}},
    {u"SpringTime", light, Scheme{0xedf5e1, 0xffffff, 0xf9dce6, 0x7cb342, 0xd7ebc0}},
    {u"Stardust", warm, Scheme{0xece4d4, 0xfffdf7, 0xdccfb4, 0xa58b47, 0xd8ccb2}},
    {u"Summer2008", warm, Scheme{0xfbeec2, 0xfffdf2, 0xf8df8f, 0x1f9bd1, 0xf1dc9a}},
    {u"TheAsphaltWorld", dark, Scheme{0x4a4d50, 0x3a3d40, 0x5b5f63, 0xf2c744, 0x55595d}},
    {u"Valentine", warm, Scheme{0xf3d0d3, 0xfffafb, 0xeab0b7, 0xb3122e, 0xecc3cc}},
    {u"VisualStudio2013Blue", blue, Scheme{0xcad3e2, 0xffffff, 0xd6dbe9, 0xfff29d, 0xbcc7d8}},
    {u"VisualStudio2013Dark", dark, Scheme{0x2d2d30, 0x252526, 0x3f3f46, 0x007acc, 0x3f3f46}},
    {u"VisualStudio2013Light", light, Scheme{0xeeeef2, 0xf5f5f5, 0xe6e7ed, 0x3399ff, 0xccced8}},
    {u"VS2010", blue, Scheme{0xbcc7dc, 0xffffff, 0xd6dbe9, 0xffe8a6, 0xc9d1e0}},
    {u"Whiteprint", light, Scheme{0xfdfdfd, 0xffffff, 0xffffff, 0x4a6fa5, 0xdde3ec}},
    {u"Xmas2008Blue", blue, Scheme{0x9fc2e7, 0xffffff, 0xdbe9f8, 0xc8102e, 0xa9c8ea}},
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

// ---- A scheme's colours ---------------------------------------------------

QColor mix(const QColor &a, const QColor &b, double towardB)
{
    const auto channel = [towardB](int x, int y) { return qRound(x + (y - x) * towardB); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

// Relative luminance (sRGB), 0..1, and the contrast ratio of two colours,
// 1..21, as accessibility guidelines measure them.
double luminance(const QColor &c)
{
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Light: black reads better on it than white.
bool isLight(const QColor &c)
{
    return contrast(c, Qt::black) >= contrast(c, Qt::white);
}

// Text that reads on the background: near black on light colours, near
// white on dark ones, tinted by the background.
QColor textOn(const QColor &background)
{
    return isLight(background) ? mix(background, Qt::black, 0.86) : mix(background, Qt::white, 0.9);
}

// The colour moved toward the text of the background until the two reach
// the contrast `ratio`: a pale yellow selection still gives a readable title
// or focus frame on a white window.
QColor standingOut(const QColor &colour, const QColor &background, double ratio)
{
    QColor c = colour;
    const QColor text = textOn(background);
    for (int step = 0; step < 10 && contrast(c, background) < ratio; ++step)
        c = mix(c, text, 0.2);
    return c;
}

// A shade the eye tells from `from`, though the scheme made the two equal (a
// read-only field on a window as white as the fields).
QColor apartFrom(const QColor &colour, const QColor &from, const QColor &toward)
{
    const int distance = qAbs(colour.red() - from.red()) + qAbs(colour.green() - from.green())
        + qAbs(colour.blue() - from.blue());
    return distance >= 12 ? colour : mix(from, toward, 0.08);
}

// The colours of the sheet below, by name.
QList<std::pair<QString, QColor>> coloursOf(const Scheme &s)
{
    const QColor window(s.window), panel(s.panel), button(s.button), selection(s.selection),
        grid(s.grid);
    const QColor windowText = textOn(window);
    const QColor text = textOn(panel);
    const QColor buttonText = textOn(button);
    const QColor border = mix(mix(window, windowText, 0.3), selection, 0.15);
    const QColor strong = standingOut(selection, panel, 2.0);
    const QColor buttonTop = mix(button, Qt::white, isLight(button) ? 0.55 : 0.08);
    const QColor hover = mix(button, selection, 0.25);
    const QColor tab = mix(mix(window, button, 0.5), border, 0.2);
    const QColor header = grid;
    const QColor disabledButton = mix(button, window, 0.5);
    return {
        {u"window"_s, window},
        {u"windowText"_s, windowText},
        {u"panel"_s, panel},
        {u"text"_s, text},
        {u"alternate"_s, apartFrom(mix(panel, selection, 0.06), panel, text)},
        {u"readOnly"_s, apartFrom(mix(panel, window, 0.5), panel, text)},
        {u"placeholder"_s, mix(text, panel, 0.5)},
        {u"button"_s, button},
        {u"buttonTop"_s, buttonTop},
        {u"buttonText"_s, buttonText},
        {u"hover"_s, hover},
        {u"hoverTop"_s, mix(buttonTop, selection, 0.12)},
        {u"pressed"_s, mix(button, selection, 0.45)},
        {u"disabledButton"_s, disabledButton},
        {u"disabledButtonText"_s, mix(buttonText, disabledButton, 0.55)},
        {u"disabledText"_s, mix(text, panel, 0.55)},
        {u"disabledWindowText"_s, mix(windowText, window, 0.55)},
        {u"disabledBorder"_s, mix(border, window, 0.5)},
        {u"border"_s, border},
        {u"strong"_s, strong},
        {u"selection"_s, selection},
        {u"selectionText"_s, textOn(selection)},
        {u"accent"_s, standingOut(selection, window, 4.5)},
        {u"tabAccent"_s, standingOut(selection, panel, 4.5)},
        {u"tab"_s, tab},
        {u"tabText"_s, textOn(tab)},
        {u"tabHover"_s, mix(tab, panel, 0.5)},
        {u"gridLine"_s, mix(grid, panel, 0.4)},
        {u"headerTop"_s, mix(header, panel, 0.55)},
        {u"header"_s, header},
        {u"headerText"_s, textOn(header)},
        {u"tooltip"_s, mix(panel, selection, 0.1)},
        {u"tooltipText"_s, textOn(mix(panel, selection, 0.1))},
        {u"light"_s, mix(window, Qt::white, isLight(window) ? 0.7 : 0.15)},
        {u"midlight"_s, mix(window, Qt::white, isLight(window) ? 0.35 : 0.08)},
        {u"dark"_s, mix(window, Qt::black, 0.35)},
        {u"shadow"_s, mix(window, Qt::black, 0.6)},
        {u"indicatorBorder"_s, mix(text, panel, 0.35)},
    };
}

// The scheme's colours over a shape: every colour the shapes give, and the
// palette for what the style draws itself. A rule here repeats a shape's
// selector, so that it wins by coming later; shapes keep their borders,
// corners and paddings.
constexpr char16_t colourRules[] = uR"(
/* The colours of "@name@" over the shape of "@shape@".
   @palette Window @window@
   @palette WindowText @windowText@
   @palette Base @panel@
   @palette AlternateBase @alternate@
   @palette Text @text@
   @palette Button @button@
   @palette ButtonText @buttonText@
   @palette Highlight @selection@
   @palette HighlightedText @selectionText@
   @palette ToolTipBase @tooltip@
   @palette ToolTipText @tooltipText@
   @palette PlaceholderText @placeholder@
   @palette Link @accent@
   @palette Light @light@
   @palette Midlight @midlight@
   @palette Mid @border@
   @palette Dark @dark@
   @palette Shadow @shadow@
   @palette Disabled:Text @disabledText@
   @palette Disabled:WindowText @disabledWindowText@
   @palette Disabled:ButtonText @disabledButtonText@
*/
QPushButton, QToolButton {
    color: @buttonText@;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 @buttonTop@, stop: 1 @button@);
    border-color: @border@;
}
QPushButton:hover, QToolButton:hover {
    border-color: @strong@;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 @hoverTop@, stop: 1 @hover@);
}
QPushButton:pressed, QToolButton:pressed, QToolButton:checked {
    background-color: @pressed@;
}
QPushButton:focus {
    border-color: @strong@;
}
QPushButton:disabled, QToolButton:disabled {
    color: @disabledButtonText@;
    background-color: @disabledButton@;
    border-color: @disabledBorder@;
}
QLineEdit, QComboBox, QAbstractSpinBox, QTextEdit, QPlainTextEdit {
    border-color: @border@;
    selection-background-color: @selection@;
    selection-color: @selectionText@;
}
QLineEdit:focus, QComboBox:focus, QAbstractSpinBox:focus, QTextEdit:focus, QPlainTextEdit:focus {
    border-color: @strong@;
}
QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled {
    border-color: @disabledBorder@;
}
QLineEdit[readOnly="true"] {
    background-color: @readOnly@;
}
QComboBox QAbstractItemView {
    border-color: @strong@;
    selection-background-color: @selection@;
    selection-color: @selectionText@;
}
QGroupBox {
    border-color: @border@;
}
QGroupBox::title {
    color: @accent@;
}
QTabWidget::pane {
    border-color: @border@;
}
QTabBar::tab {
    color: @tabText@;
    background-color: @tab@;
    border-color: @border@;
}
QTabBar::tab:selected {
    color: @tabAccent@;
    background-color: @panel@;
}
QTabBar::tab:hover:!selected {
    background-color: @tabHover@;
}
QTableView, QTreeView, QListView {
    border-color: @border@;
    gridline-color: @gridLine@;
    selection-background-color: @selection@;
    selection-color: @selectionText@;
    alternate-background-color: @alternate@;
}
QHeaderView::section, QTableCornerButton::section {
    color: @headerText@;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 @headerTop@, stop: 1 @header@);
    border-right-color: @gridLine@;
    border-bottom-color: @border@;
}
QMenuBar {
    background-color: @window@;
}
QMenuBar::item:selected, QMenu::item:selected {
    color: @selectionText@;
    background-color: @selection@;
}
QMenu {
    background-color: @panel@;
    border-color: @border@;
}
QMenu::separator {
    background-color: @border@;
}
QToolTip {
    color: @tooltipText@;
    background-color: @tooltip@;
    border-color: @border@;
}
QStatusBar {
    border-top-color: @border@;
}
QProgressBar {
    border-color: @border@;
}
QProgressBar::chunk {
    background-color: @selection@;
}
QComboBox::drop-down {
    border-left-color: @border@;
}
QComboBox::down-arrow, QAbstractSpinBox::down-arrow {
    image: url(:/shipped/skinfiles/arrow-down-@arrowShade@.png);
}
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    border-left-color: @border@;
}
QAbstractSpinBox::up-arrow {
    image: url(:/shipped/skinfiles/arrow-up-@arrowShade@.png);
}
)";

// Only for a shape that draws the check boxes itself: an indicator rule on
// a shape that leaves them to the style would take them from the style.
constexpr char16_t indicatorRules[] = uR"(
QCheckBox::indicator, QRadioButton::indicator, QAbstractItemView::indicator {
    border-color: @indicatorBorder@;
    background-color: @panel@;
}
QCheckBox::indicator:checked, QRadioButton::indicator:checked, QAbstractItemView::indicator:checked {
    border-color: @strong@;
    background-color: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
                                      stop: 0 @selectionText@, stop: 0.45 @selectionText@, stop: 0.55 @selection@, stop: 1 @selection@);
}
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled {
    border-color: @disabledBorder@;
}
)";

QString colourSheet(const Skin &skin, const QString &shapeSheet)
{
    QString rules = QString::fromUtf16(colourRules);
    if (shapeSheet.contains(u"::indicator"))
        rules += QString::fromUtf16(indicatorRules);
    for (const auto &[key, colour] : coloursOf(*skin.scheme))
        rules.replace(u'@' + key + u'@', colour.name());
    // The arrows sit on the fields.
    rules.replace(u"@arrowShade@"_s, isLight(QColor(skin.scheme->panel)) ? u"dark"_s : u"light"_s);
    rules.replace(u"@name@"_s, QString::fromUtf16(skin.name));
    rules.replace(u"@shape@"_s, QString::fromUtf16(skin.sheet));
    return rules;
}

// ---- Tones ----------------------------------------------------------------

// Each tone in its two variants, both reaching 4.5:1 on every window of the
// list: the one for light windows even on the deepest of them (Xmas2008Blue's
// blue), the one for dark windows even on the palest (Office2010Black's grey).
struct ToneColours
{
    const char16_t *property; // the value of the "tone" property
    QRgb onLight;
    QRgb onDark;
};

const ToneColours tones[] = {
    {u"note", 0x0000c0, 0xa8ccff},
    {u"warning", 0x9a0000, 0xffb4b4},
    {u"link", 0x0a3fa0, 0x9fd0ff},
    {u"hotLink", 0x0a3fa0, 0x9fd0ff},
    {u"hint", 0x4a4a4a, 0xc4c4c4},
};

static_assert(std::size(tones) == std::size_t(Tone::Hint) + 1, "a colour pair for every tone");

const ToneColours &colours(Tone tone)
{
    return tones[int(tone)];
}

// The tones over a sheet, in the variants for its windows: a label sits on
// the window, and a link loses its button face so that it does too. The
// attribute selectors outweigh the sheets' type rules (a button's text
// colour), and coming last they win over their hover and pressed faces.
QString toneSheet(const QColor &window)
{
    const auto colour = [&window](Tone tone) { return toneColour(tone, window).name(); };
    return uR"(
/* Coloured texts by their meaning (Skins::setTone), for this skin's windows. */
*[tone="note"] { color: %1; }
*[tone="warning"] { color: %2; }
*[tone="hint"] { color: %3; }
QAbstractButton[tone="link"], QAbstractButton[tone="hotLink"] {
    color: %4;
    background: transparent;
}
QAbstractButton[tone="hotLink"]:hover { color: %2; }
)"_s.arg(colour(Tone::Note), colour(Tone::Warning), colour(Tone::Hint), colour(Tone::Link));
}

// What a name wears: the file of its sheet or shape, and the listed skin
// whose colours go over the file (none when the file is the name's own, or
// the default's for a name not listed).
struct Resolved
{
    QString file;
    const Skin *colours = nullptr;
};

Resolved lookUp(const QString &name)
{
    const QString wanted = name.trimmed();
    if (!isPlainName(wanted))
        return {sheetFile(defaultSkin)};
    if (const QString own = sheetFile(wanted); !own.isEmpty())
        return {own};
    for (const Skin &s : skins) {
        const QString listed = QString::fromUtf16(s.name);
        if (listed.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // A name stored in another case still finds the listed file.
        if (const QString own = sheetFile(listed); !own.isEmpty())
            return {own};
        const Skin *colours = s.scheme ? &s : nullptr;
        if (const QString shape = sheetFile(QString::fromUtf16(s.sheet)); !shape.isEmpty())
            return {shape, colours};
        return {sheetFile(defaultSkin), colours};
    }
    return {sheetFile(defaultSkin)};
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
    return lookUp(name).file;
}

QString styleSheet(const QString &name)
{
    const Resolved resolved = lookUp(name);
    QFile f(resolved.file);
    // An unreadable file counts as none: the application goes plain.
    if (resolved.file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    QString sheet = QString::fromUtf8(f.readAll());
    if (sheet.isEmpty())
        return sheet;
    if (resolved.colours)
        sheet += colourSheet(*resolved.colours, sheet);
    // A sheet that colours the tones itself keeps its own.
    if (!sheet.contains(u"[tone="))
        sheet += toneSheet(paletteOf(sheet).color(QPalette::Window));
    return sheet;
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
    const QString sheet = styleSheet(name);
    // Setting a sheet or a palette restyles every widget made so far, the
    // hidden windows kept for the run included: seconds after a day's work.
    // A login with the skin already on screen (the same operator, or one of
    // the same skin) changes nothing and so sets nothing.
    const QPalette palette = paletteOf(sheet);
    if (qApp->styleSheet() == sheet && QApplication::palette() == palette)
        return sheet.isEmpty() ? QString() : resolve(name);
    qApp->setPalette(palette);
    qApp->setStyleSheet(sheet);
    return sheet.isEmpty() ? QString() : resolve(name);
}

QString current()
{
    return currentName();
}

void setTone(QWidget *widget, Tone tone)
{
    widget->setProperty("tone", QString::fromUtf16(colours(tone).property));
    // Without a sheet the palette carries the colour.
    QPalette palette = widget->palette();
    const QColor colour = toneColour(tone, palette.color(QPalette::Window));
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
    // A widget already styled takes the sheet's rule for its new tone.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

QColor toneColour(Tone tone, const QColor &background)
{
    const ToneColours &c = colours(tone);
    return QColor(isLight(background) ? c.onLight : c.onDark);
}

QColor readableOn(const QColor &colour, const QColor &background)
{
    return standingOut(colour, background, 3.0);
}

} // namespace Skins
