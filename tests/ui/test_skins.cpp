/*
 * Tests the skins: each of many skin names resolves to one of four shipped .qss sheets or to a
 * sheet file of its own, and applying a name puts that sheet on the application, with some names
 * adding colours of their own and a palette. A missing sheet falls back to the default skin's
 * sheet, and with no sheets at all the application goes plain Fusion. SkinsTest places the shipped
 * files under the application paths, so tests can delete or add sheets, and TearDown resets the
 * application's sheet and palette, which are shared by every test. Tests apply every name and
 * inspect qApp's sheet and palette, grabbed pixels of real widgets, and Readability's contrast and
 * hue checks. SampleDialog and ToneDialog are form-like windows used for parsing, screenshots and
 * tone checks.
 */
#include "apppaths.h"
#include "basedialog.h"
#include "datagrid.h"
#include "db/rows.h"
#include "fixture.h"
#include "readability.h"
#include "skins.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The four sheets every skin name resolves to; the default fallback, iMaginary, is one of them.
// Also chooses which skins get screenshots.
const QStringList shippedSheets = {u"iMaginary"_s, u"Blue"_s, u"DarkRoom"_s, u"Caramel"_s};

class SkinsTest : public HomeTest
{
protected:
    // The shipped files are installed after HomeTest's setup, so each test starts with a full set
    // of sheets under its own home.
    void SetUp() override
    {
        HomeTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
    }
    // The style sheet and palette belong to the application, not to one test, so they are reset
    // here before the next test runs.
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        qApp->setPalette(qApp->style()->standardPalette());
        HomeTest::TearDown();
    }

    QString sheetPath(const QString &base) const
    {
        return AppPaths::path(u"skinfiles/"_s + base + u".qss"_s);
    }
    // EXPECT rather than ASSERT because gtest allows ASSERT only in void functions; on failure the
    // text comes back empty.
    QString sheetText(const QString &base) const
    {
        QFile f(sheetPath(base));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << base.toStdString();
        return QString::fromUtf8(f.readAll());
    }
    // The base name of a resolved file, "" for none.
    static QString baseOf(const QString &file)
    {
        // For example "…/skinfiles/Blue.qss" gives "Blue".
        return file.isEmpty() ? QString() : QFileInfo(file).completeBaseName();
    }
};

// A dialog with the controls the forms use, in Chinese.
class SampleDialog : public FormDialog
{
public:
    // Covers the states a sheet must style: tabs, a group box form, a placeholder, a check box, a
    // grid with alternating and selected rows and a red total row, and a disabled button.
    SampleDialog()
    {
        setWindowTitle(u"商品销售"_s);
        resize(620, 430);
        auto *tabs = new QTabWidget;
        auto *entry = new QWidget;
        tabs->addTab(entry, u"商品销售"_s);
        tabs->addTab(new QWidget, u"待审核销售单"_s);
        tabs->addTab(new QWidget, u"销售单查询"_s);

        auto *header = new QGroupBox(u"单据信息"_s);
        auto *form = new QFormLayout(header);
        auto *number = new QLabel(u"XS26121210001"_s);
        // The object name lets a test find this label and check that its own red palette survives
        // the skin.
        number->setObjectName(u"gldjh"_s);
        QPalette red = number->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        number->setPalette(red);
        form->addRow(u"单号："_s, number);
        auto *customer = new QLineEdit(u"零售客户"_s);
        form->addRow(u"客户名称："_s, customer);
        auto *kind = new QComboBox;
        kind->addItems({u"按实付款结算"_s, u"余款记入应收帐"_s});
        form->addRow(u"结算方式："_s, kind);
        auto *search = new QLineEdit;
        search->setPlaceholderText(u"可以输入商品编号、商品名称、名称简码进行查询"_s);
        form->addRow(u"查找商品："_s, search);
        form->addRow(QString(), new QCheckBox(u"启动时显示"_s));

        auto *grid = new QTableWidget(4, 5);
        grid->setHorizontalHeaderLabels(
            {u"商品编号"_s, u"商品名称"_s, u"单位"_s, u"数量"_s, u"金额"_s});
        const QStringList rows[] = {
            {u"10010001"_s, u"蓝色圆珠笔"_s, u"支"_s, u"12.00"_s, u"￥18.00"_s},
            {u"10010002"_s, u"A4 复印纸"_s, u"包"_s, u"3.00"_s, u"￥75.00"_s},
            {u"10020001"_s, u"订书机"_s, u"个"_s, u"1.00"_s, u"￥26.50"_s},
            {u"合计"_s, QString(), QString(), u"16.00"_s, u"￥119.50"_s},
        };
        // Fills the 4 × 5 grid from the rows array, one item per cell.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        // Row 3 is the total row; all five of its cells are set red.
        for (int c = 0; c < 5; ++c)
            grid->item(3, c)->setForeground(Qt::red);
        grid->setAlternatingRowColors(true);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->selectRow(1);

        auto *entryLayout = new QVBoxLayout(entry);
        entryLayout->addWidget(header);
        entryLayout->addWidget(grid);

        auto *buttons = new QHBoxLayout;
        auto *print = new QPushButton(u"打印"_s);
        // Disabled so each sheet's disabled button style is parsed and seen in screenshots.
        print->setEnabled(false);
        buttons->addWidget(print);
        buttons->addStretch();
        buttons->addWidget(new QPushButton(u"保存(F5)"_s));
        buttons->addWidget(new QPushButton(u"退出(Esc)"_s));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(tabs);
        layout->addLayout(buttons);
    }
};

// The coloured texts as the windows place them: notes, warnings and grey
// remarks on a tab page and in a group box, and link-like buttons.
class ToneDialog : public FormDialog
{
public:
    // A toned widget, the label used in failure messages, and the hue its text must keep.
    struct Toned
    {
        const char *what;
        QWidget *widget;
        Readability::Hue hue;
    };
    QList<Toned> toned;
    // Kept so the test can move the mouse over it and check that it turns red.
    QPushButton *hotLink = nullptr;

    ToneDialog()
    {
        resize(560, 300);
        auto *tabs = new QTabWidget;
        auto *page = new QWidget;
        tabs->addTab(page, u"待审核销售单"_s);
        auto *pageLayout = new QVBoxLayout(page);
        auto *note = new QLabel(u"说明：“待审核”的销售单不会使库存减少"_s);
        Skins::setTone(note, Skins::Tone::Note);
        auto *number = new QLabel(u"XS26121210001"_s);
        // Each tone is set after the widget's own style sheet; the test expects the tone colour to
        // show anyway.
        number->setStyleSheet(u"font-weight: bold;"_s);
        Skins::setTone(number, Skins::Tone::Warning);
        auto *hint = new QLabel(u"（为0时不保留小数）"_s);
        Skins::setTone(hint, Skins::Tone::Hint);
        auto *link = new QPushButton(u"软件提供的Excel模板"_s);
        link->setFlat(true);
        link->setStyleSheet(u"QPushButton { border: none; padding: 0px; text-decoration: underline; }"_s);
        Skins::setTone(link, Skins::Tone::Link);
        hotLink = new QPushButton(u"点击这里下载模板"_s);
        hotLink->setStyleSheet(u"QPushButton { border: none; text-decoration: underline; }"_s);
        Skins::setTone(hotLink, Skins::Tone::HotLink);
        for (QWidget *w : {static_cast<QWidget *>(note), static_cast<QWidget *>(number),
                           static_cast<QWidget *>(hint), static_cast<QWidget *>(link),
                           static_cast<QWidget *>(hotLink)})
            pageLayout->addWidget(w, 0, Qt::AlignLeft);
        auto *box = new QGroupBox(u"商品价格"_s);
        auto *boxLayout = new QHBoxLayout(box);
        auto *boxNote = new QLabel(u"双击确定选择"_s);
        Skins::setTone(boxNote, Skins::Tone::Note);
        auto *amount = new QLabel(u"￥119.50"_s);
        Skins::setTone(amount, Skins::Tone::Warning);
        boxLayout->addWidget(boxNote);
        boxLayout->addWidget(amount);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(tabs);
        layout->addWidget(box);
        using Readability::Hue;
        // The hot link is expected blue at rest; its red under the mouse is checked separately.
        toned = {{"note on a tab page", note, Hue::Blue},
                 {"number", number, Hue::Red},
                 {"grey remark", hint, Hue::Grey},
                 {"link", link, Hue::Blue},
                 {"link turning red", hotLink, Hue::Blue},
                 {"note in a group box", boxNote, Hue::Blue},
                 {"amount in a group box", amount, Hue::Red}};
    }
};

// A field filled in only by a browse button is shaded, so it does not invite
// typing; an ordinary field keeps the skin's plain background.
TEST_F(SkinsTest, ReadOnlyFieldsLookReadOnlyInEverySkin)
{
    // Runs for every name, not only the shipped sheets, because a name's own colours can change
    // the field backgrounds.
    for (const QString &sheet : Skins::names()) {
        Skins::apply(sheet);
        QWidget panel;
        auto *layout = new QVBoxLayout(&panel);
        auto *typed = new QLineEdit;
        auto *fixed = new QLineEdit;
        fixed->setReadOnly(true);
        layout->addWidget(typed);
        layout->addWidget(fixed);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // Samples 6 pixels in from the right edge at half height, past any text and inside the
        // frame, so only the background is read.
        const auto inside = [](QLineEdit *edit) {
            const QImage image = edit->grab().toImage();
            return QColor(image.pixel(image.width() - 6, image.height() / 2));
        };
        EXPECT_NE(inside(typed), inside(fixed)) << sheet.toStdString();
    }
}

// Spin boxes and drop-downs show an arrow in every skin: the arrow's pixels
// stand out from the field's own background at the right end.
TEST_F(SkinsTest, SpinBoxesAndDropDownsShowTheirArrowsInEverySkin)
{
    // Each name is applied in turn and fresh widgets are built, so they are polished with that
    // skin.
    for (const QString &sheet : Skins::names()) {
        Skins::apply(sheet);
        QWidget panel;
        auto *layout = new QHBoxLayout(&panel);
        auto *spin = new QSpinBox;
        spin->setRange(0, 9);
        spin->setValue(2);
        auto *combo = new QComboBox;
        combo->addItems({u"平均进价"_s, u"最近进价"_s});
        layout->addWidget(spin);
        layout->addWidget(combo);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        for (QWidget *field : {static_cast<QWidget *>(spin), static_cast<QWidget *>(combo)}) {
            const QImage image = field->grab().toImage();
            // The last 18 pixels hold the arrows; the middle of the field's
            // left half is plain background.
            const QColor background(image.pixel(4, 2 + (image.height() - 4) / 2 - 5));
            // The greatest lightness difference from that background within the right 18 columns,
            // two pixels in from each edge; an arrow drawn there must reach 60.
            int contrast = 0;
            for (int y = 2; y < image.height() - 2; ++y)
                for (int x = image.width() - 18; x < image.width() - 2; ++x)
                    contrast = qMax(contrast, qAbs(QColor(image.pixel(x, y)).lightness()
                                                   - background.lightness()));
            EXPECT_GE(contrast, 60) << sheet.toStdString() << ' '
                                    << field->metaObject()->className();
        }
        // Screenshots only for the four sheet names, not for every name that wears them.
        if (shippedSheets.contains(sheet))
            saveScreenshot(panel, u"skin_arrows_"_s + sheet);
    }
}

} // namespace

TEST_F(SkinsTest, TheChooserListKeepsEverySkinName)
{
    // The list keeps its order, so the first and last names are checked. Building a set from it
    // checks that there are no duplicates.
    const QStringList &names = Skins::names();
    EXPECT_EQ(names.size(), 50);
    EXPECT_EQ(names.constFirst(), u"Black"_s);
    EXPECT_EQ(names.constLast(), u"Xmas2008Blue"_s);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    EXPECT_TRUE(names.contains(Skins::defaultSkin));
    for (const QString &sheet : shippedSheets)
        EXPECT_TRUE(names.contains(sheet)) << sheet.toStdString();

    // Every name wears a shipped sheet, and every shipped sheet is worn.
    QSet<QString> worn;
    // Every name's resolved file must be one of the four, and the set of worn bases must hold all
    // four, so no shipped sheet is left unused.
    for (const QString &name : names) {
        const QString base = baseOf(Skins::resolve(name));
        EXPECT_TRUE(shippedSheets.contains(base)) << name.toStdString();
        worn << base;
    }
    EXPECT_EQ(worn.size(), shippedSheets.size());
}

TEST_F(SkinsTest, NamesResolveToTheirSheetOrFallBackToTheDefault)
{
    // A sheet of its own for a name that otherwise shares one.
    writeFile(u"skinfiles/Foggy.qss"_s, "QWidget { }");
    struct Case
    {
        const char16_t *name;
        const char16_t *sheet;
    };
    // Names match without regard to case and after trimming; unknown, empty and path-like names,
    // including "..", all fall back to iMaginary and never reach another file.
    const Case cases[] = {
        {u"iMaginary", u"iMaginary"},
        {u"Blue", u"Blue"},
        {u"Caramel", u"Caramel"},
        {u"DarkRoom", u"DarkRoom"},
        {u"Office2016Dark", u"DarkRoom"},
        {u"Coffee", u"Caramel"},
        {u"Office2007Blue", u"Blue"},
        {u"Foggy", u"Foggy"},
        {u"imaginary", u"iMaginary"},
        {u"office2016dark", u"DarkRoom"},
        {u" Blue ", u"Blue"},
        {u"NoSuchSkin", u"iMaginary"},
        {u"", u"iMaginary"},
        {u"../skinfiles/Blue", u"iMaginary"},
        {u"skinfiles/Blue", u"iMaginary"},
        {u"..", u"iMaginary"},
    };
    // Only the base name of the resolved file is compared, so the check does not depend on where
    // the files are installed.
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(baseOf(Skins::resolve(name)), QString::fromUtf16(c.sheet)) << name.toStdString();
    }

    // A shipped sheet removed: its names fall back to the default.
    ASSERT_TRUE(QFile::remove(sheetPath(u"Caramel"_s)));
    // With Caramel's file gone, Coffee, which wears it, resolves to the default sheet.
    EXPECT_EQ(baseOf(Skins::resolve(u"Coffee"_s)), u"iMaginary"_s);
    // No default either: nothing to apply.
    ASSERT_TRUE(QFile::remove(sheetPath(u"iMaginary"_s)));
    // Without the default sheet there is nothing to fall back to, and resolve returns an empty
    // string.
    EXPECT_EQ(Skins::resolve(u"NoSuchSkin"_s), QString());
}

TEST_F(SkinsTest, ApplyPutsSheetAndPaletteOnTheApplication)
{
    // A sheet of its own for a name that otherwise shares a shape.
    writeFile(u"skinfiles/Foggy.qss"_s, "/* @palette Window #123456 */ QWidget { }");
    struct Case
    {
        const char16_t *name;
        const char16_t *sheet;
        // True when the applied sheet carries a colours block headed by the name, after the shared
        // sheet text.
        bool coloured; // the name's colours follow the sheet
        QColor window;
    };
    const Case cases[] = {
        {u"DarkRoom", u"DarkRoom", false, QColor(u"#2d2f33"_s)},
        {u"Blue", u"Blue", false, QColor(u"#c9dcf2"_s)},
        {u"VisualStudio2013Dark", u"DarkRoom", true, QColor(u"#2d2d30"_s)},
        {u"Office2010Blue", u"Blue", true, QColor(u"#cfddee"_s)},
        {u"coffee", u"Caramel", true, QColor(u"#e6d5c3"_s)},
        {u"Foggy", u"Foggy", false, QColor(u"#123456"_s)},
        {u"NoSuchSkin", u"iMaginary", false, QColor(u"#f3f4f6"_s)},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const QString sheet = QString::fromUtf16(c.sheet);
        // Cleared per case, so the check below proves that this apply, including any fallback,
        // logged nothing.
        m_messages.clear();

        // apply returns the same resolved file that resolve gives for the name.
        EXPECT_EQ(baseOf(Skins::apply(name)), sheet) << name.toStdString();

        // current keeps the name as given, so "coffee" stays lower case.
        EXPECT_EQ(Skins::current(), name);
        // styleSheet builds the same text that apply installs, so a sheet can be inspected without
        // applying it.
        EXPECT_EQ(qApp->styleSheet(), Skins::styleSheet(name)) << name.toStdString();
        const QString applied = qApp->styleSheet();
        // The sheet's own text comes first; the name's colours and the tone rules are appended
        // after it.
        EXPECT_TRUE(applied.startsWith(sheetText(sheet))) << name.toStdString();
        EXPECT_EQ(applied.contains(u"/* The colours of \""_s + name, Qt::CaseInsensitive), c.coloured)
            << name.toStdString();
        // Every sheet colours the tones of the windows' texts.
        EXPECT_TRUE(applied.contains(u"[tone=\"note\"]"_s)) << name.toStdString();
        // The palette follows the name: Foggy takes its window colour from the "@palette" line in
        // its own file.
        EXPECT_EQ(qApp->palette().color(QPalette::Window), c.window) << name.toStdString();
        EXPECT_TRUE(m_messages.texts().isEmpty()) << "a fallback is silent";
    }

    // A sheet of a name's own that colours the tones keeps its colours.
    writeFile(u"skinfiles/Foggy.qss"_s, "QLabel[tone=\"note\"] { color: #123456; }");
    // Exactly one "[tone=" remains, the file's own rule, so no second set of tone rules is
    // appended to this sheet.
    EXPECT_EQ(Skins::styleSheet(u"Foggy"_s).count(u"[tone="_s), 1);

    // A shape gone: the name's colours go over the default's shape.
    ASSERT_TRUE(QFile::remove(sheetPath(u"Caramel"_s)));
    // Coffee's shape falls back to iMaginary's sheet, but its window colour is still Coffee's own.
    EXPECT_EQ(baseOf(Skins::apply(u"Coffee"_s)), u"iMaginary"_s);
    EXPECT_TRUE(qApp->styleSheet().startsWith(sheetText(u"iMaginary"_s)));
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor(u"#e6d5c3"_s));

    // Without any sheet the application goes plain Fusion.
    QDir(AppPaths::path(u"skinfiles"_s)).removeRecursively();
    // With the whole folder gone, every name returns an empty path, leaves the application without
    // a sheet, and puts it on Fusion with Fusion's standard palette.
    EXPECT_EQ(Skins::apply(u"Blue"_s), QString());
    EXPECT_EQ(Skins::apply(u"Coffee"_s), QString());
    EXPECT_EQ(qApp->styleSheet(), QString());
    EXPECT_EQ(qApp->style()->name().toLower(), u"fusion"_s);
    EXPECT_EQ(qApp->palette().color(QPalette::Window),
              qApp->style()->standardPalette().color(QPalette::Window));
}

TEST_F(SkinsTest, TheSkinOnScreenAppliedAgainRestylesNothing)
{
    // A login applies the operator's skin; when it is on screen already,
    // no widget of the program is restyled (that took seconds with every
    // window of a day's work kept). Rows: the skin on screen before ("" for
    // a plain application), the skin applied, whether a shown widget is
    // restyled.
    struct Case
    {
        const char *name;
        QString before;
        QString skin;
        bool restyled;
    };
    const Case cases[] = {
        {"the skin on screen", u"Blue"_s, u"Blue"_s, false},
        {"a name wearing the sheet on screen", u"iMaginary"_s, u"NoSuchSkin"_s, false},
        {"a name with colours of its own over that sheet", u"Blue"_s, u"Office2010Blue"_s, true},
        {"another skin", u"Blue"_s, u"DarkRoom"_s, true},
        {"a plain application", QString(), u"DarkRoom"_s, true},
    };
    // Counts the style and palette change events the edit receives; it returns false, so the
    // events still reach the edit.
    struct StyleChanges : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange)
                ++count;
            return false;
        }
    };
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    layout->addWidget(edit);
    layout->addWidget(new QPushButton(u"确定"_s));
    window.show();
    StyleChanges changes;
    edit->installEventFilter(&changes);
    for (const Case &c : cases) {
        // An empty "before" puts the application back to plain, as TearDown does, instead of
        // applying a skin.
        if (c.before.isEmpty()) {
            qApp->setStyleSheet(QString());
            qApp->setPalette(qApp->style()->standardPalette());
        } else {
            Skins::apply(c.before);
        }
        // Delivers the changes from the "before" step, so they are not counted below.
        QApplication::processEvents();
        changes.count = 0;
        Skins::apply(c.skin);
        // Delivers any change events that the second apply queued before the count is read.
        QApplication::processEvents();
        // Checks only whether any restyle happened, not how many events arrived.
        EXPECT_EQ(changes.count > 0, c.restyled) << c.name;
        EXPECT_EQ(Skins::current(), c.skin) << c.name;
        EXPECT_EQ(qApp->styleSheet(), Skins::styleSheet(c.skin)) << c.name;
    }
}

TEST_F(SkinsTest, EverySkinsSheetIsDistinctAndParses)
{
    // Collects each name's sheet text; the set's size must equal the number of names, so no two
    // names produce the same text.
    QSet<QString> texts;
    // Window colours of the four sheet names only; they must differ from each other.
    QSet<QRgb> windows;
    for (const QString &sheet : Skins::names()) {
        texts << Skins::styleSheet(sheet);
        Skins::apply(sheet);
        if (shippedSheets.contains(sheet))
            windows << qApp->palette().color(QPalette::Window).rgb();

        // Qt reports a sheet it cannot parse when a widget is polished.
        static QStringList warnings;
        warnings.clear();
        // The handler collects every Qt message while the dialog is polished with the current
        // skin.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings << text; });
        SampleDialog dialog;
        dialog.show();
        QApplication::processEvents();
        // The previous handler is restored before asserting, so gtest's own output is not
        // captured.
        qInstallMessageHandler(previous);
        // Only messages that mention "parse" fail the skin; the full message list is printed with
        // the failure.
        EXPECT_TRUE(warnings.filter(u"parse"_s, Qt::CaseInsensitive).isEmpty())
            << sheet.toStdString() << ": " << warnings.join(u'\n').toStdString();
    }
    EXPECT_EQ(texts.size(), Skins::names().size());
    EXPECT_EQ(windows.size(), shippedSheets.size());
}

// Each text colour of a skin reads on every background the program draws it
// on, the button text on fields included (the main window's tiles).
TEST_F(SkinsTest, EverySkinsTextsReadOnTheirBackgrounds)
{
    using Readability::contrast;
    // A text role and the background role it is drawn on.
    struct Pair
    {
        const char *what;
        QPalette::ColorRole text, background;
    };
    // "button text on a field" covers button text drawn on Base, as on the main window's tiles.
    const Pair pairs[] = {
        {"window text", QPalette::WindowText, QPalette::Window},
        {"field text", QPalette::Text, QPalette::Base},
        {"alternate row text", QPalette::Text, QPalette::AlternateBase},
        {"button text", QPalette::ButtonText, QPalette::Button},
        {"button text on a field", QPalette::ButtonText, QPalette::Base},
        {"selected text", QPalette::HighlightedText, QPalette::Highlight},
        {"tool tip", QPalette::ToolTipText, QPalette::ToolTipBase},
        {"link", QPalette::Link, QPalette::Window},
    };
    for (const QString &name : Skins::names()) {
        Skins::apply(name);
        const QPalette palette = qApp->palette();
        // Every pair in every skin must reach a contrast of at least 3.0.
        for (const Pair &p : pairs)
            EXPECT_GE(contrast(palette.color(p.text), palette.color(p.background)), 3.0)
                << name.toStdString() << ": " << p.what;
    }
}

TEST_F(SkinsTest, SampleDialogInEachShippedSkin)
{
    for (const QString &sheet : shippedSheets) {
        Skins::apply(sheet);
        SampleDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A colour a form sets on its own control survives the skin.
        const auto *number = dialog.findChild<QLabel *>(u"gldjh"_s);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->palette().color(QPalette::WindowText), QColor(Qt::red))
            << sheet.toStdString();
        saveScreenshot(dialog, u"skin_"_s + sheet);
    }
}

TEST_F(SkinsTest, CheckBoxesAndRadioButtonsStandOutInEverySkin)
{
    for (const QString &sheet : Skins::names()) {
        Skins::apply(sheet);
        QWidget panel;
        auto *layout = new QVBoxLayout(&panel);
        auto *check = new QCheckBox(u"启动时显示"_s);
        auto *radio = new QRadioButton(u"按实付款结算"_s);
        layout->addWidget(check);
        layout->addWidget(radio);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // The lightness of the window colour; the indicator's pixels are compared with it.
        const int window = panel.palette().color(QPalette::Window).lightness();
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(check),
                                        static_cast<QAbstractButton *>(radio)}) {
            // The option is filled from the button, so the style returns the indicator rectangle
            // where this button draws it.
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle::SubElement indicator = button == check ? QStyle::SE_CheckBoxIndicator
                                                                 : QStyle::SE_RadioButtonIndicator;
            const QRect box = button->style()->subElementRect(indicator, &option, button);
            const QImage image = button->grab().toImage();
            int contrast = 0;
            // Only pixels inside the grabbed image are read, in case the indicator rectangle
            // reaches past it.
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (image.rect().contains(x, y))
                        contrast = qMax(contrast,
                                        qAbs(QColor(image.pixel(x, y)).lightness() - window));
            // The frame of an unchecked indicator is told from the window.
            EXPECT_GE(contrast, 40) << sheet.toStdString() << ' '
                                    << button->metaObject()->className();
        }
        // DarkRoom is also captured with the check box checked, to show the checked state.
        if (sheet == u"DarkRoom"_s) {
            check->setChecked(true);
            saveScreenshot(panel, u"skin_DarkRoom_checkboxes"_s);
        }
    }
}

// The coloured texts of the windows (blue notes, red numbers and amounts,
// grey remarks, link-like buttons) keep their colour's meaning and read on
// the ground they show on, in every skin: 4.5:1, as for any small text.
TEST_F(SkinsTest, ColouredTextsKeepTheirMeaningAndReadInEverySkin)
{
    using namespace Readability;
    for (const QString &name : Skins::names()) {
        Skins::apply(name);
        ToneDialog dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // onScreen grabs the widget, ground picks its background colour, and ink picks the text
        // colour against that background; the text needs 4.5:1 and must keep its hue.
        const auto check = [&name](const char *what, QWidget *widget, Hue hue) {
            const QImage image = onScreen(widget);
            const QColor back = ground(image);
            const QColor text = ink(image, back);
            EXPECT_GE(contrast(text, back), 4.5)
                << name.toStdString() << ": " << what << ' ' << text.name().toStdString() << " on "
                << back.name().toStdString();
            EXPECT_TRUE(hasHue(text, hue)) << name.toStdString() << ": " << what << ' '
                                           << text.name().toStdString();
        };
        for (const ToneDialog::Toned &t : dialog.toned)
            check(t.what, t.widget, t.hue);
        // Under the mouse the hot link turns red.
        QTest::mouseMove(&dialog, QPoint(1, 1));
        // The mouse is first moved to the dialog's corner, so this move enters the hot link and
        // marks it as under the mouse.
        QTest::mouseMove(dialog.hotLink, dialog.hotLink->rect().center());
        QApplication::processEvents();
        // ASSERT, so a hot link that is not under the mouse is not checked for red.
        ASSERT_TRUE(dialog.hotLink->underMouse()) << name.toStdString();
        check("link under the mouse", dialog.hotLink, Hue::Red);
        // Screenshots only for three named skins, not for every name.
        if (name == u"DarkSide"_s || name == u"HighContrast"_s || name == u"iMaginary"_s)
            saveScreenshot(dialog, u"skin_tones_"_s + name);
    }
}

// Colours a window paints itself: a grid's red amounts and its red footer
// read on the rows of every skin (3:1, the ratio for coloured accents), and
// a label of a tone keeps its colour in its palette when no sheet is found.
TEST_F(SkinsTest, PaintedRedTextsReadInEverySkin)
{
    using namespace Readability;
    // kept is true when readableOn returns the colour unchanged on that background.
    struct Case
    {
        QColor colour, background;
        bool kept;
    };
    // Red stays red on white and on black but is changed on the two greys; the dark blue is
    // changed on the dark background. Every result must reach 3:1.
    const Case cases[] = {
        {Qt::red, Qt::white, true},
        {Qt::red, Qt::black, true},
        {Qt::red, QColor(0x3a3a3a), false},
        {Qt::red, QColor(0x808080), false},
        {QColor(0x0000c0), QColor(0x262322), false},
    };
    for (const Case &c : cases) {
        const QColor shown = Skins::readableOn(c.colour, c.background);
        EXPECT_GE(contrast(shown, c.background), 3.0) << c.background.name().toStdString();
        EXPECT_EQ(shown == c.colour, c.kept) << c.background.name().toStdString();
    }

    QWidget window;
    window.resize(420, 200);
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new DataGrid;
    layout->addWidget(grid);
    // The owed column draws its amounts red as money and carries a sum footer, the painted red
    // texts under test.
    Grid::Column owed{.field = u"k_ljje"_s, .caption = u"欠款金额"_s, .width = 120,
                      .format = Grid::Format::Money};
    owed.textColour = Qt::red;
    owed.footer = {Grid::Footer::Kind::Sum, {}, true};
    grid->setColumns({{.field = u"kh_name"_s, .caption = u"客户名称"_s, .width = 160}, owed});
    grid->setRows(Db::Rows({u"kh_name"_s, u"k_ljje"_s},
                           {{u"零售甲"_s, 1888.5}, {u"批发乙"_s, 7777.0}, {u"批发丙"_s, 9999.0}}));
    // Row 0 is made current, so rows 1 and 2 are drawn unselected.
    grid->setCurrentRow(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *footer = grid->findChild<QWidget *>(u"gridFooter"_s);
    ASSERT_NE(footer, nullptr);
    QTableView *view = grid->view();
    for (const QString &name : Skins::names()) {
        // Events are processed after each apply, so the grid repaints with the new skin before it
        // is grabbed.
        Skins::apply(name);
        QApplication::processEvents();
        // Rows 1 and 2: a plain row and an alternate one, neither selected.
        for (int row : {1, 2}) {
            const QRect cell = view->visualRect(grid->model()->index(row, 1));
            // The cell's rectangle is mapped from viewport coordinates into the window, and just
            // that part of the window is grabbed.
            const QImage image = window.grab(QRect(view->viewport()->mapTo(&window, cell.topLeft()),
                                                   cell.size()))
                                     .toImage();
            const QColor back = ground(image);
            const QColor text = ink(image, back);
            EXPECT_GE(contrast(text, back), 3.0) << name.toStdString() << " row " << row << ' '
                                                 << text.name().toStdString() << " on "
                                                 << back.name().toStdString();
            EXPECT_TRUE(hasHue(text, Hue::Red)) << name.toStdString() << " row " << row;
        }
        // The footer's text must read on its own background; only contrast is checked here, not
        // hue.
        const QImage image = onScreen(footer);
        const QColor back = ground(image);
        EXPECT_GE(contrast(ink(image, back), back), 3.0) << name.toStdString() << " footer";
    }

    // No sheet at all: the palette carries the tone.
    QDir(AppPaths::path(u"skinfiles"_s)).removeRecursively();
    // With no sheet folder, the skin can only reach the label through its palette, so setTone must
    // set a readable red WindowText there.
    Skins::apply(u"DarkSide"_s);
    QLabel warning(u"库存不足"_s);
    Skins::setTone(&warning, Skins::Tone::Warning);
    const QPalette palette = warning.palette();
    EXPECT_GE(contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)), 4.5);
    EXPECT_TRUE(hasHue(palette.color(QPalette::WindowText), Hue::Red));
}
