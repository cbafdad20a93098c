/*
 * Checks the date presets against a pinned clock. A table of cases verifies the from and to dates
 * that DatePresets::range gives for each preset on a mid-month day, a new-year day, a month end
 * and the day after a leap day. Further tests drive a DatePresetButton through its popup menu.
 * setToday must run before a range is computed or a QueryBar is built, since every expected date
 * assumes the clock reads the day it sets. QueryBar wires a button to two DateEdits, so that a
 * preset chosen by its menu accelerator can be checked on both edits.
 */
#include "clock.h"
#include "datepreset.h"
#include "edits.h"
#include "fixture.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using DatePresets::Preset;

namespace {

class DatePresetTest : public HomeTest
{
protected:
    // Pins the clock to 10:00 on the given day through Clock::setFixed; every expected date in
    // these tests is reckoned from that day.
    void setToday(const QDate &today) { Clock::setFixed(QDateTime(today, QTime(10, 0, 0))); }
};

TEST_F(DatePresetTest, RangesFollowTheClock)
{
    // One row per clock day and preset; both ends are compared as date text, so a wrong day
    // appears as readable text in the failure message.
    struct Case
    {
        QDate today;
        Preset preset;
        QString from;
        QString to;
    };
    // The days are chosen so that Yesterday, LastSevenDays and the month presets cross back into
    // the previous year, into a 28-day February, and over a leap day.
    const QDate midJanuary(2019, 1, 15);
    const QDate newYear(2019, 1, 1);
    const QDate monthEnd(2019, 3, 31);
    const QDate leapMarch(2020, 3, 1);
    // LastSevenDays spans today and the seven dates before it, eight dates inclusive: from
    // 2019-01-15 it starts on 2019-01-08. SinceLastMonth starts on the first of the previous
    // month. LastMonth ends on that month's last day: 2018-12-31, 2019-02-28 and 2020-02-29.
    // AllTime gives the same bounds whatever the clock reads.
    const Case cases[] = {
        {midJanuary, Preset::Today, u"2019-01-15"_s, u"2019-01-15"_s},
        {midJanuary, Preset::Yesterday, u"2019-01-14"_s, u"2019-01-14"_s},
        {midJanuary, Preset::DayBefore, u"2019-01-13"_s, u"2019-01-13"_s},
        {midJanuary, Preset::LastSevenDays, u"2019-01-08"_s, u"2019-01-15"_s},
        {midJanuary, Preset::SinceLastMonth, u"2018-12-01"_s, u"2019-01-15"_s},
        {midJanuary, Preset::ThisMonth, u"2019-01-01"_s, u"2019-01-15"_s},
        {midJanuary, Preset::LastMonth, u"2018-12-01"_s, u"2018-12-31"_s},
        {midJanuary, Preset::AllTime, u"2000-01-01"_s, u"9999-12-31"_s},

        {newYear, Preset::Today, u"2019-01-01"_s, u"2019-01-01"_s},
        {newYear, Preset::Yesterday, u"2018-12-31"_s, u"2018-12-31"_s},
        {newYear, Preset::DayBefore, u"2018-12-30"_s, u"2018-12-30"_s},
        {newYear, Preset::LastSevenDays, u"2018-12-25"_s, u"2019-01-01"_s},
        {newYear, Preset::SinceLastMonth, u"2018-12-01"_s, u"2019-01-01"_s},
        {newYear, Preset::ThisMonth, u"2019-01-01"_s, u"2019-01-01"_s},
        {newYear, Preset::LastMonth, u"2018-12-01"_s, u"2018-12-31"_s},
        {newYear, Preset::AllTime, u"2000-01-01"_s, u"9999-12-31"_s},

        {monthEnd, Preset::Today, u"2019-03-31"_s, u"2019-03-31"_s},
        {monthEnd, Preset::Yesterday, u"2019-03-30"_s, u"2019-03-30"_s},
        {monthEnd, Preset::DayBefore, u"2019-03-29"_s, u"2019-03-29"_s},
        {monthEnd, Preset::LastSevenDays, u"2019-03-24"_s, u"2019-03-31"_s},
        {monthEnd, Preset::SinceLastMonth, u"2019-02-01"_s, u"2019-03-31"_s},
        {monthEnd, Preset::ThisMonth, u"2019-03-01"_s, u"2019-03-31"_s},
        {monthEnd, Preset::LastMonth, u"2019-02-01"_s, u"2019-02-28"_s},
        {monthEnd, Preset::AllTime, u"2000-01-01"_s, u"9999-12-31"_s},

        {leapMarch, Preset::Yesterday, u"2020-02-29"_s, u"2020-02-29"_s},
        {leapMarch, Preset::DayBefore, u"2020-02-28"_s, u"2020-02-28"_s},
        {leapMarch, Preset::LastSevenDays, u"2020-02-23"_s, u"2020-03-01"_s},
        {leapMarch, Preset::SinceLastMonth, u"2020-02-01"_s, u"2020-03-01"_s},
        {leapMarch, Preset::ThisMonth, u"2020-03-01"_s, u"2020-03-01"_s},
        {leapMarch, Preset::LastMonth, u"2020-02-01"_s, u"2020-02-29"_s},
    };
    // setToday runs for each case because each row may name another day.
    for (const Case &c : cases) {
        setToday(c.today);
        const DatePresets::Range r = DatePresets::range(c.preset);
        // The trace names the day and the preset's enum number, since the expected strings alone
        // do not show which row failed.
        const std::string trace = Clock::dateText(c.today).toStdString() + " preset "
            + std::to_string(static_cast<int>(c.preset));
        EXPECT_EQ(Clock::dateText(r.from), c.from) << trace;
        EXPECT_EQ(Clock::dateText(r.to), c.to) << trace;
    }
}

TEST_F(DatePresetTest, MenuListsThePresetsWithTheirAccelerators)
{
    // The menu's actions are read in order, so these lists also fix the order of the presets. Each
    // caption carries the & accelerator letter that a later test presses.
    DatePresetButton button;
    QStringList captions;
    QStringList names;
    for (const QAction *action : button.presetMenu()->actions()) {
        captions << action->text();
        names << action->objectName();
    }
    EXPECT_EQ(captions, (QStringList{u"今天(&T)"_s, u"昨天(&U)"_s, u"前天(&V)"_s,
                                     u"最近七天(&W)"_s, u"最近一月(&X)"_s, u"本月(&Y)"_s,
                                     u"上月(&Z)"_s, u"所有时间(&A)"_s}));
    // Object names are checked apart from the captions, so changing either one fails here on its
    // own.
    EXPECT_EQ(names, (QStringList{u"btnT1"_s, u"btnU1"_s, u"btnV1"_s, u"btnW1"_s, u"btnX1"_s,
                                  u"btnY1"_s, u"btnZ1"_s, u"btnAllTime"_s}));
    EXPECT_EQ(button.presetMenu()->objectName(), u"PopupMenu_Date"_s);
}

// The query bar of a window: "查询日期：" tdate11 "至" tdate12 and the button.
class QueryBar : public QWidget
{
public:
    // Lays out a label, the from edit, the preset button, a label and the to edit, with a stretch
    // packing them to the left. setDateEdits hands the button both edits, which a chosen preset
    // then fills.
    QueryBar()
    {
        auto *layout = new QHBoxLayout(this);
        from->setObjectName(u"tdate11"_s);
        to->setObjectName(u"tdate12"_s);
        button->setObjectName(u"btnMenu1"_s);
        layout->addWidget(new QLabel(u"查询日期："_s));
        layout->addWidget(from);
        layout->addWidget(button);
        layout->addWidget(new QLabel(u"至"_s));
        layout->addWidget(to);
        layout->addStretch();
        button->setDateEdits(from, to);
        resize(460, 48);
    }

    // These are created in-class and added to the layout in the constructor, which makes the bar
    // their parent and deletes them with it.
    DateEdit *from = new DateEdit;
    DateEdit *to = new DateEdit;
    DatePresetButton *button = new DatePresetButton;
};

TEST_F(DatePresetTest, ChoosingAPresetSetsBothDatesAndSignalsOnce)
{
    // The clock is pinned first, since every expected range in the cases is reckoned from
    // 2019-01-15.
    setToday(QDate(2019, 1, 15));
    QueryBar bar;
    bar.show();
    bar.activateWindow();
    // Waits for the window to become active, so that the click and the key presses below reach
    // this window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    // The spies span all the cases. chosen is cleared each round, while the edits' changed spies
    // keep counting across every preset.
    QSignalSpy chosen(bar.button, &DatePresetButton::presetChosen);
    QSignalSpy fromChanged(bar.from, &DateEdit::changed);
    QSignalSpy toChanged(bar.to, &DateEdit::changed);

    struct Case
    {
        Qt::Key accelerator;
        Preset preset;
        QString from;
        QString to;
    };
    // X, Z, W, A and T are accelerator letters from the captions checked above. The expected
    // ranges match the 2019-01-15 rows of RangesFollowTheClock.
    const Case cases[] = {
        {Qt::Key_X, Preset::SinceLastMonth, u"2018-12-01"_s, u"2019-01-15"_s},
        {Qt::Key_Z, Preset::LastMonth, u"2018-12-01"_s, u"2018-12-31"_s},
        {Qt::Key_W, Preset::LastSevenDays, u"2019-01-08"_s, u"2019-01-15"_s},
        {Qt::Key_A, Preset::AllTime, u"2000-01-01"_s, u"9999-12-31"_s},
        {Qt::Key_T, Preset::Today, u"2019-01-15"_s, u"2019-01-15"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QTest::toString(c.accelerator));
        chosen.clear();
        QTest::mouseClick(bar.button, Qt::LeftButton);
        QMenu *menu = bar.button->presetMenu();
        // ASSERT rather than EXPECT: a key sent to a menu that is not the open popup would make
        // the remaining checks meaningless.
        ASSERT_EQ(QApplication::activePopupWidget(), menu);
        // The menu drops 26 pixels below the button's top edge.
        EXPECT_EQ(menu->geometry().topLeft(), bar.button->mapToGlobal(QPoint(0, 26)));
        // The accelerator both chooses the item and closes the menu. presetChosen must then fire
        // exactly once, with the Preset as its first argument.
        QTest::keyClick(menu, c.accelerator);
        EXPECT_FALSE(menu->isVisible());
        ASSERT_EQ(chosen.count(), 1);
        EXPECT_EQ(chosen.first().at(0).value<Preset>(), c.preset);
        EXPECT_EQ(bar.from->dateText(), c.from);
        EXPECT_EQ(bar.to->dateText(), c.to);
    }
    // Dates set by a preset are not the user's changes.
    EXPECT_EQ(fromChanged.count(), 0);
    EXPECT_EQ(toChanged.count(), 0);
}

TEST_F(DatePresetTest, RangeEndTakesInEveryTimeOfTheLastDay)
{
    // rangeEndText accepts either date text or a QDate and appends 23:59:59, even at the far end
    // of AllTime.
    EXPECT_EQ(DatePresets::rangeEndText(u"2019-01-15"_s), u"2019-01-15 23:59:59"_s);
    EXPECT_EQ(DatePresets::rangeEndText(QDate(9999, 12, 31)), u"9999-12-31 23:59:59"_s);
    // A stored date and time on the last day sorts inside the range.
    EXPECT_LE(u"2019-01-15 18:30:00"_s, DatePresets::rangeEndText(u"2019-01-15"_s));
    // The next day compares greater even without a time, because the texts are compared character
    // by character and "2019-01-16" differs from "2019-01-15 23:59:59" already at the tenth
    // character.
    EXPECT_GT(u"2019-01-16"_s, DatePresets::rangeEndText(u"2019-01-15"_s));
}

TEST_F(DatePresetTest, GalleryOfTheQueryBarAndItsMenu)
{
    setToday(QDate(2019, 1, 15));
    QueryBar bar;
    // The preset is applied before the bar is shown, so the first screenshot already shows this
    // month's range in both edits.
    bar.button->applyPreset(Preset::ThisMonth);
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    saveScreenshot(bar, u"datepreset-bar"_s);

    QTest::mouseClick(bar.button, Qt::LeftButton);
    QMenu *menu = bar.button->presetMenu();
    ASSERT_TRUE(menu->isVisible());
    // Down only highlights an item and chooses nothing; Escape then closes the menu without a
    // choice.
    QTest::keyClick(menu, Qt::Key_Down); // the first item highlighted
    saveScreenshot(*menu, u"datepreset-menu"_s);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
