/*
 * Builds the program's main window from the Commands table and carries out its commands. The
 * window has a top bar, a left column of page buttons, a stack of command pages and a status bar,
 * all made in the constructor, with every icon drawn at run time. Every button click goes to
 * runCommand, which looks the command up by object name. It checks the operator's rights, then
 * opens a form through FormRegistry, follows a chain, changes the operator or closes the window.
 * Once a login is done, loggedIn fills the status panes and starts a short timer that opens the
 * daily tip and the reminders; activate reloads the session settings, caption and backup timer.
 * Closing asks for confirmation, writes an exit log, may run a backup, and then quits.
 */
#include "tf_main.h"

#include "apppaths.h"
#include "clock.h"
#include "commands.h"
#include "db/tx.h"
#include "dialogs.h"
#include "errors.h"
#include "formregistry.h"
#include "backupwork.h"
#include "services/operatorskins.h"
#include "services/session.h"
#include "skins.h"
#include "smallforms.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using Commands::Action;
using Commands::Command;
using Commands::Place;

namespace {

// The wait between loggedIn and postLoginTimer, which opens the daily tip and the reminders.
constexpr int postLoginDelayMs = 200;
// 60 × 60 × 1000; for example, 3 hours gives 10,800,000 ms.
constexpr qint64 msPerHour = 3'600'000;

// Colours of the command icons: each page's buttons take them in turn, and
// the stock query wears the same colour on every page, so that an operator
// finds it again at a glance.
const QColor tileColours[] = {
    QColor(0x2f, 0x7c, 0xd3), QColor(0x2e, 0x9d, 0x6b), QColor(0xe0, 0x8a, 0x2e),
    QColor(0x8a, 0x5c, 0xc2), QColor(0xd0, 0x57, 0x4f), QColor(0x4a, 0x63, 0xc8),
    QColor(0x7c, 0x9a, 0x2e), QColor(0xc2, 0x5c, 0x9a),
};
// This colour is not in tileColours, so a stock-query tile does not move the rotation on, and the
// tiles after it keep their usual colours.
const QColor stockQueryColour(0x1f, 0x9a, 0xa8);
// The same blue as the start of the top bar's gradient in windowStyle; it is used for the logo in
// the left panel.
const QColor brandColour(0x1d, 0x4f, 0x91);

// A rounded, shaded square with one white character: the program's icons
// are drawn, so it ships no pictures.
QIcon glyphIcon(QChar glyph, const QColor &colour, int size)
{
    // The pixmap is drawn at the screen's pixel ratio so that icons stay sharp on high-density
    // screens; the ratio is 1 when there is no application object.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The size is in device pixels: at size 56 and ratio 2 the pixmap is 112×112 but is painted as
    // 56 logical units.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // The corners outside the rounded square must stay see-through, so the pixmap starts
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The box is inset 1 px on every side so that the antialiased edge is not clipped; at size 56
    // it is (1, 1, 54, 54).
    const QRectF box(1, 1, size - 2, size - 2);
    // The gradient runs top to bottom, from the colour lightened by 18% down to the colour
    // darkened by 12%.
    QLinearGradient shade(0, 0, 0, size);
    shade.setColorAt(0, colour.lighter(118));
    shade.setColorAt(1, colour.darker(112));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    // The corner radius is 24% of the size, about 13.4 px for a 56-px icon.
    p.drawRoundedRect(box, size * 0.24, size * 0.24);
    // A soft highlight across the top half.
    QPainterPath gloss;
    // At size 56 the box spans y 1 to 55; the adjustment gives the rect (3, 3, 50, 24), the upper
    // half less the margins.
    gloss.addRoundedRect(box.adjusted(2, 2, -2, -size * 0.5), size * 0.2, size * 0.2);
    p.fillPath(gloss, QColor(255, 255, 255, 36));
    QFont font = QApplication::font();
    // The glyph is half the icon's height: 28 px on a 56-px tile and 15 px on a 30-px top-bar
    // icon.
    font.setPixelSize(qRound(size * 0.5));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QString(glyph));
    return QIcon(pixmap);
}

// The look of the window's own parts. Colours come from the palette, which
// the skin sets, so that the pages follow the chosen skin; only the top bar
// keeps the program's own colour. Button sizes are given here rather than
// with setFixedSize(), because a skin's min-height on every button would
// otherwise override them.
const QString windowStyle = uR"(
QFrame#RzPanel_Top {
    background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1, stop: 0 #1d4f91, stop: 1 #2f7cd3);
    border: none;
}
QFrame#RzPanel_Top QLabel { color: white; background: transparent; }
QLabel#lTitle { font-size: 24px; font-weight: bold; }
QLabel#lSubtitle { font-size: 13px; }
QFrame#RzPanel_Top QToolButton {
    color: white; background: transparent; border: 1px solid transparent;
    border-radius: 8px; padding: 4px; font-size: 12px;
    min-width: 58px; min-height: 52px;
}
QFrame#RzPanel_Top QToolButton:hover {
    background: rgba(255, 255, 255, 40); border-color: rgba(255, 255, 255, 90);
}
QFrame#RzPanel_Top QToolButton:pressed { background: rgba(0, 0, 0, 40); }
QFrame#RzPanel_Top QToolButton#homeUrl {
    font-size: 12px; padding: 0px; border: none; min-width: 0px; min-height: 0px;
}
QFrame#RzPanel_Left {
    background: palette(alternate-base);
    border: none; border-right: 1px solid palette(mid);
}
QFrame#RzPanel_Left QToolButton[page="true"] {
    font-size: 16px; padding: 4px 12px;
    border: 1px solid transparent; border-radius: 8px; background: transparent;
    min-width: 148px; max-width: 148px; min-height: 34px; max-height: 34px;
}
QFrame#RzPanel_Left QToolButton[page="true"]:hover {
    background: palette(base); border-color: palette(mid);
}
QFrame#RzPanel_Left QToolButton[page="true"]:checked {
    background: palette(highlight); color: palette(highlighted-text);
    border-color: palette(highlight); font-weight: bold;
}
QToolButton#homeUrl_Left {
    border: none; background: transparent; color: palette(link); min-height: 0px;
}
QLabel[role="pageTitle"] { font-size: 24px; font-weight: bold; }
QLabel[role="pageHint"] { font-size: 14px; }
QLabel[role="columnTitle"] { font-size: 14px; font-weight: bold; }
QToolButton[tile="true"] {
    background: palette(base); border: 1px solid palette(mid); border-radius: 14px;
    padding: 8px 6px 6px 6px; font-size: 15px;
    min-width: 124px; max-width: 124px; min-height: 102px; max-height: 102px;
}
QToolButton[tile="true"]:hover { border-color: palette(highlight); background: palette(alternate-base); }
QToolButton[tile="true"]:pressed { background: palette(midlight); }
QToolButton[tile="true"]:focus, QToolButton[quick="true"]:focus,
QFrame#RzPanel_Left QToolButton[page="true"]:focus {
    border: 3px solid palette(highlight); background: palette(alternate-base);
}
QFrame#RzPanel_Left QToolButton[page="true"]:checked:focus {
    border: 3px solid palette(highlighted-text); background: palette(highlight);
}
QFrame[role="shortcuts"] {
    background: palette(base); border: 1px solid palette(mid); border-radius: 12px;
}
QToolButton[quick="true"] {
    font-size: 14px; padding: 4px 8px;
    background: transparent; border: 1px solid transparent; border-radius: 8px;
    min-width: 124px; max-width: 124px; min-height: 30px; max-height: 30px;
}
QToolButton[quick="true"]:hover { background: palette(alternate-base); border-color: palette(mid); }
QStatusBar QLabel, QStatusBar QToolButton { padding: 0px 8px; }
QToolButton#RzStatusPane_Help {
    color: palette(link); border: none; background: transparent; min-height: 0px;
}
)"_s;

// The comparison is case-sensitive, so "false" or "0 " still shows the window; only these two
// exact strings hide it.
bool shownAfterLogin(const QString &flag)
{
    // An empty parameter shows the window; only an explicit "off" hides it.
    return flag != u"0"_s && flag != u"False"_s;
}

// The backup interval in milliseconds; a setting beyond what a timer holds
// (about 24 days) waits as long as a timer can.
int backupIntervalMs(int hours)
{
    // The value is widened to 64 bits before multiplying, because int overflows above 596 hours;
    // 1000 hours gives 3.6e9, which is clamped to 2,147,483,647 ms (about 24.8 days).
    const qint64 ms = qint64(hours) * msPerHour;
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace

// The registry is a process-wide instance, and this window only borrows it.
TF_Main::TF_Main(QWidget *parent)
    : QMainWindow(parent)
    , m_forms(&FormRegistry::instance())
{
    setObjectName(u"TF_Main"_s);
    // A style sheet set on the main window cascades to every child widget, including the pages and
    // the status bar.
    setStyleSheet(windowStyle);
    resize(1200, 780);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    // The timer is single-shot, so each login opens the post-login windows once.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { postLoginTimer(); });

    TimerBackUp = new QTimer(this);
    TimerBackUp->setObjectName(u"TimerBackUp"_s);
    // A coarse timer may fire up to 5% early, minutes on an interval of
    // hours; the backups come every configured number of hours.
    TimerBackUp->setTimerType(Qt::PreciseTimer);
    connect(TimerBackUp, &QTimer::timeout, this, [this] { backupTimer(); });

    auto *central = new QWidget;
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTopBar());

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildLeftPanel());
    m_pages = new QStackedWidget;
    // Both buildPage and showPage map a page number to index number − 1, so the table's pages must
    // be numbered 1, 2, 3… in their listed order.
    for (const Commands::Page &page : Commands::pages())
        m_pages->addWidget(buildPage(page.number));
    // Stretch 1 gives the pages all the width left over after the fixed 205-px left panel.
    body->addWidget(m_pages, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    buildStatusBar();
    // This must come after buildLeftPanel, because it checks a button in m_pageButtons.
    showPage(1);
}

TF_Main::~TF_Main() = default;

QWidget *TF_Main::buildTopBar()
{
    auto *top = new QFrame;
    top->setObjectName(u"RzPanel_Top"_s);
    // The fixed height of 112 px fits the 64-px logo and the 52-px-high buttons set in
    // windowStyle, with the row's 10-px margins.
    top->setFixedHeight(112);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(24, 10, 16, 10);
    row->setSpacing(16);

    auto *logo = new QLabel;
    logo->setPixmap(glyphIcon(u'P', QColor(0xf5, 0xa6, 0x23), 64).pixmap(64, 64));
    row->addWidget(logo);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addStretch();
    m_title = new QLabel;
    m_title->setObjectName(u"lTitle"_s);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(u"lSubtitle"_s);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch();
    row->addLayout(titles);
    row->addStretch(1);

    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    homeUrl = new QToolButton;
    homeUrl->setObjectName(u"homeUrl"_s);
    homeUrl->setCursor(Qt::PointingHandCursor);
    connect(homeUrl, &QToolButton::clicked, this, [this] { openWebAddress(); });
    right->addWidget(homeUrl, 0, Qt::AlignRight);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    QList<const Command *> bar;
    for (const Command &c : Commands::all()) {
        if (c.place == Place::TopBar)
            bar << &c;
    }
    // Top-bar buttons appear left to right by their column field; their row and page fields are
    // not read here.
    std::sort(bar.begin(), bar.end(),
              [](const Command *a, const Command *b) { return a->column < b->column; });
    for (const Command *c : bar) {
        auto *b = new QToolButton;
        b->setObjectName(c->objectName);
        b->setText(c->caption);
        b->setToolTip(c->caption);
        // The translucent white fill gives a faint square behind the glyph on the blue bar.
        b->setIcon(glyphIcon(c->glyph, QColor(255, 255, 255, 60), 30));
        b->setIconSize(QSize(30, 30));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setCursor(Qt::PointingHandCursor);
        // Without focus, Tab never reaches these buttons, and the Enter handling in keyPressEvent
        // can only click tiles, shortcuts and page buttons.
        b->setFocusPolicy(Qt::NoFocus);
        // The object name is copied into the lambda, so the click looks the command up again each
        // time rather than holding a pointer into the table.
        const QString name = c->objectName;
        connect(b, &QToolButton::clicked, this, [this, name] { runCommand(name); });
        buttons->addWidget(b);
    }
    right->addLayout(buttons);
    row->addLayout(right);
    return top;
}

QWidget *TF_Main::buildLeftPanel()
{
    auto *left = new QFrame;
    left->setObjectName(u"RzPanel_Left"_s);
    left->setFixedWidth(205);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(14, 18, 14, 14);
    column->setSpacing(8);

    auto *group = new QButtonGroup(this);
    // With an exclusive group, checking one page button unchecks the previous one, and showPage
    // relies on this to keep a single button lit.
    group->setExclusive(true);
    int index = 0;
    for (const Commands::Page &page : Commands::pages()) {
        auto *b = new QToolButton;
        b->setObjectName(page.button);
        b->setProperty("page", true);
        b->setText(page.caption);
        // The icon shows the caption's first character, and the eight colours rotate, so a ninth
        // page would take tileColours[0] again.
        b->setIcon(glyphIcon(page.caption.at(0), tileColours[index++ % std::size(tileColours)], 26));
        b->setIconSize(QSize(26, 26));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        group->addButton(b);
        const int number = page.number;
        connect(b, &QToolButton::clicked, this, [this, number] { showPage(number); });
        // This map lets showPage find the button for a page number when the page is changed from
        // code.
        m_pageButtons.insert(number, b);
        column->addWidget(b);
    }
    column->addStretch(1);

    auto *logo = new QLabel;
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(glyphIcon(u'P', brandColour, 56).pixmap(56, 56));
    column->addWidget(logo);
    homeUrl_Left = new QToolButton;
    homeUrl_Left->setObjectName(u"homeUrl_Left"_s);
    homeUrl_Left->setCursor(Qt::PointingHandCursor);
    connect(homeUrl_Left, &QToolButton::clicked, this, [this] { openWebAddress(); });
    column->addWidget(homeUrl_Left, 0, Qt::AlignHCenter);
    return left;
}

// Tiles and shortcuts share this setup; each goes to runCommand by object name.
QToolButton *TF_Main::makeCommandButton(const Command &command, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(command.objectName);
    b->setText(command.caption);
    b->setToolTip(command.caption);
    b->setCursor(Qt::PointingHandCursor);
    const QString name = command.objectName;
    connect(b, &QToolButton::clicked, this, [this, name] { runCommand(name); });
    return b;
}

QWidget *TF_Main::buildPage(int number)
{
    // The page number is 1-based, and the table is read at number − 1.
    const Commands::Page &page = Commands::pages().at(number - 1);
    auto *panel = new QWidget;
    panel->setObjectName(page.panel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(36, 24, 28, 20);
    layout->setSpacing(6);

    auto *title = new QLabel(page.caption);
    title->setProperty("role", u"pageTitle"_s);
    auto *hint = new QLabel(page.hint);
    hint->setProperty("role", u"pageHint"_s);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addSpacing(14);

    auto *row = new QHBoxLayout;
    row->setSpacing(28);

    // The page's commands in their grid; a cell without a command stays
    // empty, so that each page keeps the arrangement operators know.
    auto *centre = new QWidget;
    // For example, page 2's grid holder is named "RzPanel_Centre2".
    centre->setObjectName(u"RzPanel_Centre%1"_s.arg(number));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(22);
    grid->setVerticalSpacing(22);
    // The colour count starts again on every page, so each page's first tile takes the first
    // colour.
    int colourIndex = 0;
    QList<const Command *> shortcuts;
    for (const Command &c : Commands::all()) {
        if (c.page != number)
            continue;
        // Shortcuts are set aside for the side column and are not placed in the grid.
        if (c.place == Place::Shortcut) {
            shortcuts << &c;
            continue;
        }
        QToolButton *b = makeCommandButton(c, centre);
        b->setProperty("tile", true);
        // A command counts as the stock query when it is that command itself or when its target is
        // that command, so a page's tile that leads to it takes the same colour.
        const bool stockQuery = c.objectName == Commands::stockQuery || c.target == Commands::stockQuery;
        // Only ordinary tiles advance colourIndex: for tiles A, stock query, B, tile A takes
        // colour 0 and tile B takes colour 1.
        const QColor colour = stockQuery ? stockQueryColour
                                         : tileColours[colourIndex++ % std::size(tileColours)];
        b->setIcon(glyphIcon(c.glyph, colour, 56));
        b->setIconSize(QSize(56, 56));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        grid->addWidget(b, c.row, c.column);
        // A scan-pay tile starts hidden; showPage(2) then sets its visibility from the scan-pay
        // parameter each time page 2 is shown.
        if (c.scanPayOnly) {
            btn_Menu2_BtnC = b;
            b->setVisible(false);
        }
    }
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->addLayout(grid);
    centreLayout->addStretch(1);
    // A stretch on each side centres the grid across the row, leaving the shortcut column at the
    // right.
    row->addStretch(1);
    row->addWidget(centre, 0, Qt::AlignTop);
    row->addStretch(1);

    if (!shortcuts.isEmpty()) {
        // Shortcuts are listed top to bottom by their row field; their column field is not read.
        std::sort(shortcuts.begin(), shortcuts.end(),
                  [](const Command *a, const Command *b) { return a->row < b->row; });
        auto *column = new QFrame;
        column->setProperty("role", u"shortcuts"_s);
        column->setFixedWidth(168);
        auto *list = new QVBoxLayout(column);
        list->setContentsMargins(12, 12, 12, 12);
        list->setSpacing(6);
        auto *heading = new QLabel(Commands::Texts::shortcutsTitle);
        heading->setProperty("role", u"columnTitle"_s);
        list->addWidget(heading);
        int shortcutColour = 0;
        for (const Command *c : shortcuts) {
            QToolButton *b = makeCommandButton(*c, column);
            b->setProperty("quick", true);
            // The colour offset of 3 makes the first shortcut take tileColours[3], the fifth
            // tileColours[7] and the sixth wrap to tileColours[0].
            b->setIcon(glyphIcon(c->glyph, tileColours[(shortcutColour++ + 3) % std::size(tileColours)], 24));
            b->setIconSize(QSize(24, 24));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            list->addWidget(b);
        }
        list->addStretch(1);
        row->addWidget(column, 0, Qt::AlignTop);
    }
    layout->addLayout(row, 1);
    return panel;
}

void TF_Main::buildStatusBar()
{
    // QMainWindow::statusBar() creates the status bar on the first call.
    QStatusBar *bar = statusBar();
    bar->setObjectName(u"RzPanel_Foot"_s);
    bar->setSizeGripEnabled(false);

    RzStatusPane_Rj = new QLabel;
    RzStatusPane_Rj->setObjectName(u"RzStatusPane_Rj"_s);
    RzStatusPane_Rj->setMinimumWidth(140);
    RzStatusPane_Admin = new QLabel;
    RzStatusPane_Admin->setObjectName(u"RzStatusPane_Admin"_s);
    RzStatusPane_Admin->setMinimumWidth(152);
    RzClockStatus1 = new QLabel;
    RzClockStatus1->setObjectName(u"RzClockStatus1"_s);
    RzStatusPane_Help = new QToolButton;
    RzStatusPane_Help->setObjectName(u"RzStatusPane_Help"_s);
    RzStatusPane_Help->setCursor(Qt::PointingHandCursor);
    RzStatusPane_Help->setFocusPolicy(Qt::NoFocus);
    connect(RzStatusPane_Help, &QToolButton::clicked, this, [this] { openWebAddress(); });
    RzStatusPane_Btns = new QLabel(Commands::Texts::lockPane);
    RzStatusPane_Btns->setObjectName(u"RzStatusPane_Btns"_s);
    RzStatusPane_Btns->setMinimumWidth(113);
    RzStatusPane_Btns->setAlignment(Qt::AlignCenter);

    bar->addWidget(RzStatusPane_Rj);
    bar->addWidget(RzStatusPane_Admin);
    bar->addWidget(RzClockStatus1);
    // The help link takes the free width, while the permanent lock pane stays at the right-hand
    // end.
    bar->addWidget(RzStatusPane_Help, 1);
    bar->addPermanentWidget(RzStatusPane_Btns);

    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, [this] { updateClock(); });
    // The clock is updated every second and once straight away, so the pane is never empty during
    // the first second.
    m_clockTimer->start(1000);
    updateClock();
}

void TF_Main::updateClock()
{
    RzClockStatus1->setText(Clock::nowText());
}

void TF_Main::firstShow()
{
    const Session::ProductTexts &product = Session::productTexts();
    // This caption has no company name yet; refreshCaption adds it once the settings are loaded.
    setWindowTitle(product.makerBrand + Commands::Texts::systemName + product.versionText);
    const QString homeText = Commands::Texts::homeUrlPrefix + product.makerBrand
        + Commands::Texts::homeUrlSuffix;
    homeUrl->setText(homeText);
    homeUrl_Left->setText(homeText);
    m_title->setText(product.makerBrand + u' ' + Commands::Texts::systemName.trimmed());
    m_subtitle->setText(product.versionText);

    // The skin on screen until the login applies the operator's own: the
    // first one stored in the set open now (the built-in set).
    Skins::apply(OperatorSkins::firstStored());
}

void TF_Main::loggedIn()
{
    refreshLoginPanes();
    // The post-login windows open from the timer, after the 200-ms delay, not inside this call.
    Timer1->start(postLoginDelayMs);
}

void TF_Main::refreshLoginPanes()
{
    const Session::State &s = Session::state();
    RzStatusPane_Admin->setText(Commands::Texts::operatorPane + s.curOperatorName);
    RzStatusPane_Rj->setText(Commands::Texts::accountSetPane + s.curAccountSetName);
}

void TF_Main::refreshCaption()
{
    const Session::ProductTexts &product = Session::productTexts();
    const Session::State &s = Session::state();
    // The company name goes in brackets; with an empty name the caption shows "[] " before the
    // version.
    setWindowTitle(product.makerBrand + Commands::Texts::systemName + u'[' + s.companyShortName
                   + u"] "_s + product.versionText);
    // With no company name, the subtitle shows only the version text, not a leading gap.
    m_subtitle->setText(s.companyShortName.isEmpty()
                            ? product.versionText
                            : s.companyShortName + u"    "_s + product.versionText);
}

void TF_Main::activate()
{
    // Each activation, including one after a change of operator, returns to the first page.
    showPage(1);
    // The settings must be loaded first, because the caption and the backup timer below read the
    // session state.
    Session::loadSettings();

    const Session::ProductTexts &product = Session::productTexts();
    homeUrl->setToolTip(product.makerWebAddress);
    homeUrl_Left->setToolTip(product.makerWebAddress);
    RzStatusPane_Help->setText(Commands::Texts::helpPane + product.makerWebAddress);

    Session::HandOver &handOver = Session::handOver();
    handOver.returnDocNumber.clear();

    refreshCaption();

    applyBackupTimer();
    // The window is only maximised on the first activation; later calls keep whatever size and
    // position the user has set.
    if (!isVisible())
        showMaximized();
}

void TF_Main::showPage(int number)
{
    // Page numbers out of range, including 0, are ignored and leave the current page as it is.
    if (number < 1 || number > m_pages->count())
        return;
    // The scan-pay parameter is read on every visit to page 2, so a change shows up the next time
    // that page is opened.
    if (number == 2 && btn_Menu2_BtnC)
        btn_Menu2_BtnC->setVisible(Session::isTrue(Session::state().paramScanPay));
    m_pages->setCurrentIndex(number - 1);
    // Checking the button here keeps the left column in step when the page is changed from code
    // rather than by a click.
    if (QToolButton *b = m_pageButtons.value(number))
        b->setChecked(true);
}

int TF_Main::currentPage() const
{
    // The index is 0-based; with an empty stack it is −1, so this returns 0.
    return m_pages->currentIndex() + 1;
}

void TF_Main::runCommand(const QString &objectName)
{
    const Command *command = Commands::find(objectName);
    if (!command) // defensive: every button is made from the table
        return;
    Errors::guard([this, command] { run(*command); });
}

bool TF_Main::passesGate(const Command &command) const
{
    // A command that lists no rights is open to every operator.
    if (command.rights.isEmpty())
        return true;
    // Any one of the listed rights is enough to pass.
    return std::any_of(command.rights.cbegin(), command.rights.cend(),
                       [](const Commands::Right &r) { return Session::hasRight(r.group, r.position); });
}

void TF_Main::run(const Command &command)
{
    // The gate is checked at every step, so a chained command must also pass its target's own
    // rights.
    if (!passesGate(command)) {
        Dialogs::messages().information(Commands::denialMessage(command));
        return;
    }
    switch (command.action) {
    case Action::OpenForm:
        openForm(command.target, command.fromMenu);
        break;
    case Action::Chain:
        // An unknown target does nothing and shows no message.
        if (const Command *next = Commands::find(command.target))
            run(*next);
        break;
    case Action::ChangeOperator:
        changeOperator();
        break;
    case Action::Exit:
        // Exit goes through close(), so it asks the same confirmation question as Esc and the
        // window's close button.
        close();
        break;
    }
}

void TF_Main::openForm(const QString &key, bool fromMenu)
{
    FormRegistry &forms = *m_forms;
    // A form key that is not registered gets the "not yet" message rather than an error.
    if (!forms.contains(key)) {
        Dialogs::messages().information(Commands::Texts::notYet);
        return;
    }
    forms.open(key, [fromMenu](FormDialog &form) { form.setOpenedFromMenu(fromMenu); });
}

void TF_Main::changeOperator()
{
    Startup::changeOperator();
    refreshLoginPanes();
    // The operator may now work in another account set: its settings,
    // company name and backup timer replace the old ones, as after the
    // start-up login. A cancelled change reads the same set again.
    activate();
}

void TF_Main::applyBackupTimer()
{
    const Session::State &s = Session::state();
    // Automatic backup needs the exact text "1" and an interval above zero; anything else stops a
    // timer that may be running.
    if (s.backupAuto == u"1"_s && s.backupIntervalHours > 0) {
        const int interval = backupIntervalMs(s.backupIntervalHours);
        // The timer is only restarted when it is idle or the interval has changed, so activating
        // again with the same interval keeps the time already counted.
        if (!TimerBackUp->isActive() || TimerBackUp->interval() != interval)
            TimerBackUp->start(interval);
    } else {
        TimerBackUp->stop();
    }
}

void TF_Main::backupTimer()
{
    Errors::guard([this] { BackupWork::automaticBackup(this); });
}

void TF_Main::postLoginTimer()
{
    Timer1->stop();
    const Session::State &s = Session::state();
    FormRegistry &forms = *m_forms;
    // A window not part of the program is left out without a word: nobody
    // asked for it.
    if (shownAfterLogin(s.paramShowDailyTip) && forms.contains(Commands::Forms::dailyTip))
        Errors::guard([&forms] { forms.open(Commands::Forms::dailyTip); });
    if (shownAfterLogin(s.paramShowReminders) && forms.contains(Commands::Forms::reminders))
        Errors::guard([&forms] { forms.open(Commands::Forms::reminders); });
}

void TF_Main::openHelpFile()
{
    // AppPaths resolves the help file's name to a local path, and the path becomes a file URL
    // before it is opened.
    Shell::openUrl(QUrl::fromLocalFile(AppPaths::path(Commands::Texts::helpFile)));
}

void TF_Main::openWebAddress()
{
    Shell::openUrl(QUrl(Session::productTexts().makerWebAddress));
}

void TF_Main::lockScreen()
{
    // This goes through openForm with fromMenu false, so an unregistered lock form shows the "not
    // yet" message.
    Errors::guard([this] { openForm(Commands::Forms::screenLock, false); });
}

void TF_Main::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        openHelpFile();
        return;
    case Qt::Key_F2:
        lockScreen();
        return;
    case Qt::Key_Escape:
        // Esc reaches closeEvent, where the answer defaults to No.
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the focused command or page, as Space does.
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget())) {
            button->click();
            return;
        }
        // When the focus is not on a button, Enter keeps the base class's handling.
        QMainWindow::keyPressEvent(event);
        return;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void TF_Main::closeEvent(QCloseEvent *event)
{
    // No is the default answer: Esc pressed once too often while closing
    // windows, then Enter, must not end the program.
    if (Dialogs::messages().questionDefaultNo(Commands::Texts::exitQuestion)
        != Dialogs::Answer::Yes) {
        event->ignore();
        return;
    }
    // Nothing may keep the operator from leaving: a log that cannot be
    // written is given up.
    try {
        // Starting the transaction, writing the log and committing are all inside the try block,
        // so a failure at any of these steps is swallowed by the catch below.
        Db::Tx tx;
        Session::writeLog(Commands::Texts::exitLog);
        tx.commit();
    } catch (...) {
    }
    // The exit backup needs the exact text "1" and runs after the exit log has been written.
    if (Session::state().backupOnExit == u"1"_s)
        Errors::guard([this] { BackupWork::automaticBackup(this); });
    // The timers are stopped so that no backup or post-login window can start while the program is
    // shutting down.
    Timer1->stop();
    TimerBackUp->stop();
    event->accept();
    // Quitting the application ends the event loop even if other top-level windows are still open.
    QCoreApplication::quit();
}
