/*
 * Drives the custom edits and combo boxes the way a user would, inside a real active window, and
 * checks the text shown, the value read back and the signals raised. Host places each control in a
 * window with a second line edit, so enter and leave can move the focus in and out. Those moments
 * are when number edits switch between their formatted text and the plain number being typed, and
 * when date edits commit. EditsTest saves the session state in SetUp and restores it in TearDown,
 * so cases may change the login parameters that decide decimals, the currency sign and search
 * triggering. Helpers for opening the calendar, typing dates section by section and pasting from a
 * context menu keep the table-driven cases short.
 */
#include "edits.h"
#include "fixture.h"
#include "services/session.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A window holding the control under test and a second control to which
// the focus can move, shown and active so that focus and keys behave as
// they do for a user.
class Host
{
public:
    // Adding the control to a form layout on window reparents it. Tests create controls with new
    // and rely on the Host's window to delete them when the Host goes out of scope at the end of
    // each loop iteration.
    explicit Host(QWidget *control)
    {
        auto *layout = new QFormLayout(&window);
        layout->addRow(u"控件："_s, control);
        other.setObjectName(u"other"_s);
        layout->addRow(u"下一个："_s, &other);
        window.resize(360, 90);
        window.show();
        window.activateWindow();
        // EXPECT rather than ASSERT, since a constructor cannot return early from the test; a
        // window that never activates shows up later as focus failures.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The control starts without the focus, as a control a user has yet
        // to reach.
        other.setFocus(Qt::OtherFocusReason);
    }

    QWidget window;
    QLineEdit other;
};

// Moves the focus into the control and selects its text, as Tab does.
void enter(QWidget *control)
{
    // An ASSERT failing here returns only from this helper; gtest records the failure and the
    // calling test carries on.
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
}

void leave(Host &host)
{
    // Moving the focus to the other line edit is what ends typing: number edits show their format
    // again, and date edits commit and raise left.
    host.other.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(host.other.hasFocus());
}

class EditsTest : public HomeTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, and TearDown restores the state before calling the base
        // TearDown, so the order is mirrored.
        HomeTest::SetUp();
        // A copy of the whole login state is kept, so any field a case changes is put back, not
        // only the four set here.
        m_saved = Session::state();
        Session::State &s = Session::state();
        // Two decimals, the currency sign shown, and a search on every change are the defaults the
        // cases assume unless they set their own.
        s.paramMoneyDecimals = 2;
        s.paramQtyDecimals = 2;
        s.paramHideCurrencySign = u"0"_s;
        s.paramSearchOnEnter = u"0"_s;
    }
    void TearDown() override
    {
        Session::state() = m_saved;
        QGuiApplication::clipboard()->clear();
        HomeTest::TearDown();
    }

    Session::State m_saved;
};

// ---- Money and quantity edits ----------------------------------------------

TEST_F(EditsTest, NumberEditShowsItsFormatOutsideTypingAndThePlainNumberWhileTyping)
{
    // sessionDecimals is written to both the money and the quantity decimals, so one column serves
    // both kinds. shown is the text without the focus; typing is the text with the focus in.
    struct Case
    {
        const char *name;
        NumberEdit::Kind kind;
        int sessionDecimals;
        int givenDecimals; // -1: the login state's
        const char *hideSign;
        double value;
        QString shown;
        QString typing;
    };
    using K = NumberEdit::Kind;
    // At 0 decimals, 1234.5 shows as ￥1,235 and is typed as 1235, yet value() stays 1234.5 until
    // the user types. A quantity drops its leading zero (-.50), and at 0 decimals it shows zero as
    // empty text. 7 decimals lies outside 0..6, so the number shows unformatted.
    const Case cases[] = {
        {"money", K::Money, 2, -1, "0", 1234.5, u"￥1,234.50"_s, u"1234.5"_s},
        {"negative money", K::Money, 2, -1, "0", -1234.5, u"-￥1,234.50"_s, u"-1234.5"_s},
        {"money without sign", K::Money, 2, -1, "1", 1234.5, u"1,234.50"_s, u"1234.5"_s},
        {"money 0 decimals", K::Money, 0, -1, "0", 1234.5, u"￥1,235"_s, u"1235"_s},
        {"money given 3 decimals", K::Money, 2, 3, "0", 0.1 + 0.2, u"￥0.300"_s, u"0.3"_s},
        {"quantity", K::Quantity, 2, -1, "0", 12, u"12.00"_s, u"12"_s},
        {"negative quantity", K::Quantity, 2, -1, "0", -0.5, u"-.50"_s, u"-0.5"_s},
        {"quantity 0 decimals, zero", K::Quantity, 0, -1, "0", 0, u""_s, u"0"_s},
        {"decimals outside 0..6", K::Quantity, 7, -1, "0", 1234567.5, u"1234567.5"_s,
         u"1234567.5"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramMoneyDecimals = c.sessionDecimals;
        Session::state().paramQtyDecimals = c.sessionDecimals;
        Session::state().paramHideCurrencySign = QString::fromLatin1(c.hideSign);
        // The session is written before the edit is made, and setDecimals is called only when a
        // case gives decimals of its own.
        auto *edit = new NumberEdit(c.kind);
        if (c.givenDecimals >= 0)
            edit->setDecimals(c.givenDecimals);
        Host host(edit);
        // setValue comes after Host, so the edit is already in its window, without the focus, when
        // its text is first read.
        edit->setValue(c.value);
        EXPECT_EQ(edit->text(), c.shown);
        enter(edit);
        EXPECT_EQ(edit->text(), c.typing);
        // Passing through without typing does not round the value.
        EXPECT_EQ(edit->value(), c.value);
        leave(host);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(edit->value(), c.value);
    }
}

TEST_F(EditsTest, TypingRespectsDecimalsMaxLengthAndTheRefusedMinus)
{
    struct Case
    {
        const char *name;
        NumberEdit::Kind kind;
        int decimals;
        bool refuseMinus;
        QString typed;
        QString kept;
        double value;
    };
    using K = NumberEdit::Kind;
    // maxNumberLength is decimals + 13 characters, point and minus included. At 2 decimals that is
    // 15, so a 16-digit entry keeps 15 digits and 1234567890123.45 loses its last digit; at 4
    // decimals it is 17. A minus is taken only as the first character, and a lone minus reads as
    // 0.
    const Case cases[] = {
        {"third decimal refused", K::Money, 2, false, u"12.345"_s, u"12.34"_s, 12.34},
        {"second point refused", K::Money, 2, false, u"1.2.3"_s, u"1.23"_s, 1.23},
        {"no point at 0 decimals", K::Quantity, 0, false, u"12.5"_s, u"125"_s, 125},
        {"letters refused", K::Money, 2, false, u"a1b2"_s, u"12"_s, 12},
        {"minus typed", K::Quantity, 2, false, u"-5"_s, u"-5"_s, -5},
        {"minus refused", K::Quantity, 2, true, u"-5"_s, u"5"_s, 5},
        {"minus only inside refused", K::Money, 2, false, u"5-"_s, u"5"_s, 5},
        {"15 characters at 2 decimals", K::Money, 2, false, u"1234567890123456"_s,
         u"123456789012345"_s, 123456789012345.0},
        {"the point counts", K::Money, 2, false, u"1234567890123.45"_s, u"1234567890123.4"_s,
         1234567890123.4},
        {"17 characters at 4 decimals", K::Quantity, 4, false, u"123456789012.34567"_s,
         u"123456789012.3456"_s, 123456789012.3456},
        {"lone minus reads 0", K::Money, 2, false, u"-"_s, u"-"_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *edit = new NumberEdit(c.kind);
        edit->setDecimals(c.decimals);
        edit->setRefuseMinus(c.refuseMinus);
        // Checked before the edit is shown, so the length follows setDecimals at once.
        EXPECT_EQ(edit->maxNumberLength(), c.decimals + 13);
        Host host(edit);
        QSignalSpy changed(edit, &NumberEdit::changed);
        enter(edit);
        // The edit starts empty, so kept is exactly what typing left, and the changed count must
        // equal its length.
        edit->clear();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.kept);
        EXPECT_EQ(edit->value(), c.value);
        // Every accepted keystroke is a change the form hears of.
        EXPECT_EQ(changed.count(), c.kept.size());
        // The last change carries the final value as a double, matching value().
        if (!changed.isEmpty()) {
            EXPECT_EQ(changed.last().at(0).toDouble(), c.value);
        }
        leave(host);
        EXPECT_EQ(edit->value(), c.value);
    }
}

TEST_F(EditsTest, NumberEditSetByCodeRaisesNothingAndKeepsTheTypedValueAfterLeaving)
{
    auto *edit = new MoneyEdit;
    Host host(edit);
    QSignalSpy changed(edit, &NumberEdit::changed);

    // Set by code without the focus, five decimals are displayed rounded to two, with the currency
    // sign.
    edit->setValue(1.23456);
    EXPECT_EQ(edit->text(), u"￥1.23"_s);
    enter(edit);
    edit->setValue(8); // a change handler may set it while the user is in it
    EXPECT_EQ(edit->text(), u"8"_s);
    leave(host);
    // Neither setValue raised changed, and the value set while the user was inside survives
    // leaving.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edit->value(), 8);

    enter(edit);
    // The typed 7.5 commits on leaving and is then shown with the sign and two decimals.
    edit->selectAll();
    QTest::keyClicks(edit, u"7.5"_s);
    leave(host);
    EXPECT_EQ(edit->value(), 7.5);
    EXPECT_EQ(edit->text(), u"￥7.50"_s);

    // A pasted display text gives its number.
    QGuiApplication::clipboard()->setText(u"￥1,234.50"_s);
    enter(edit);
    edit->selectAll();
    QTest::keySequence(edit, QKeySequence::Paste);
    // While typing, the pasted text loses its currency sign and thousands separator but keeps both
    // decimals; value() reads 1234.5.
    EXPECT_EQ(edit->text(), u"1234.50"_s);
    leave(host);
    EXPECT_EQ(edit->value(), 1234.5);
}

// A click that enters the edit takes its whole number wherever it lands,
// so that typing replaces it; a click while it has the focus places the
// caret, and a drag selects what it covers.
TEST_F(EditsTest, AClickIntoANumberEditSelectsItsNumberAndASecondClickPlacesTheCaret)
{
    // Left and middle fall in the empty space before the right-aligned number; Right falls past
    // its end.
    enum class At { Left, Middle, Right };
    struct Case
    {
        const char *name;
        NumberEdit::Kind kind;
        At at;
        QString shown;
        QString typed;
    };
    using K = NumberEdit::Kind;
    const Case cases[] = {
        {"money, left", K::Money, At::Left, u"￥10.00"_s, u"10"_s},
        {"money, middle", K::Money, At::Middle, u"￥10.00"_s, u"10"_s},
        {"money, right", K::Money, At::Right, u"￥10.00"_s, u"10"_s},
        {"quantity, left", K::Quantity, At::Left, u"10.00"_s, u"10"_s},
        {"quantity, middle", K::Quantity, At::Middle, u"10.00"_s, u"10"_s},
        {"quantity, right", K::Quantity, At::Right, u"10.00"_s, u"10"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *edit = new NumberEdit(c.kind);
        Host host(edit);
        // Value 0 is a single 0 while typing, so a selected "0" means the whole number was taken.
        edit->setValue(0);
        // The number is right-aligned: the edge of the edit is past its end.
        const int y = edit->height() / 2;
        const QPoint right(edit->width() - 1, y);
        const QPoint point = c.at == At::Left     ? QPoint(4, y)
                             : c.at == At::Middle ? QPoint(edit->width() / 2, y)
                                                  : right;
        QTest::mouseClick(edit, Qt::LeftButton, {}, point);
        ASSERT_TRUE(edit->hasFocus());
        // The whole number must be selected wherever the click landed, so typing 10 replaces it
        // instead of inserting.
        EXPECT_EQ(edit->selectedText(), u"0"_s);
        QTest::keyClicks(edit, u"10"_s);
        EXPECT_EQ(edit->text(), c.typed);
        EXPECT_EQ(edit->value(), 10);

        // The second click places the caret: after the number on its right.
        QTest::mouseClick(edit, Qt::LeftButton, {}, right);
        EXPECT_FALSE(edit->hasSelectedText());
        QTest::keyClicks(edit, u"5"_s);
        // With the focus already in the edit, a click places the caret. At the right edge that is
        // after 10, so 5 appends.
        EXPECT_EQ(edit->text(), u"105"_s);
        leave(host);
        EXPECT_EQ(edit->value(), 105);

        // Entered again by a click: the whole number again, with the sign
        // and separators of its format gone while typing.
        QTest::mouseClick(edit, Qt::LeftButton, {}, point);
        EXPECT_EQ(edit->selectedText(), u"105"_s);
        QTest::keyClicks(edit, u"10"_s);
        leave(host);
        // The formatted text after leaving is the same for every click point.
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(edit->value(), 10);
    }
}

TEST_F(EditsTest, ADragThatEntersANumberEditKeepsItsSelection)
{
    auto *edit = new MoneyEdit;
    Host host(edit);
    edit->setValue(123456);
    const int y = edit->height() / 2;
    const QPoint end(edit->width() - 1, y);
    // From the end of the right-aligned number back over its last digits.
    const QPoint within(end.x() - edit->fontMetrics().horizontalAdvance(u"56"_s) - 2, y);
    // The press at the end is what enters the edit. Unlike a click, a press followed by a drag
    // must keep the dragged selection rather than widen it to the whole number.
    QTest::mousePress(edit, Qt::LeftButton, {}, end);
    ASSERT_TRUE(edit->hasFocus());
    QTest::mouseMove(edit, within);
    QTest::mouseRelease(edit, Qt::LeftButton, {}, within);
    const QString selected = edit->selectedText();
    EXPECT_FALSE(selected.isEmpty());
    EXPECT_NE(selected, edit->text());
    EXPECT_TRUE(u"123456"_s.endsWith(selected)) << selected.toStdString();
    QTest::keyClicks(edit, u"9"_s);
    // Typing replaces just the selected suffix: with 56 selected, 1234 plus 9 gives 12349.
    EXPECT_EQ(edit->text(), u"123456"_s.left(6 - selected.size()) + u"9"_s);
}

// The reasons of the focus a control gains, in order.
class FocusReasons : public QObject
{
public:
    // Filters the control's events and records each FocusIn in arrival order, so the last entry is
    // the reason for the most recent focus gain.
    explicit FocusReasons(QWidget *control) { control->installEventFilter(this); }
    QList<Qt::FocusReason> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            seen << static_cast<QFocusEvent *>(event)->reason();
        // Returning false lets every event, focus events included, reach the control as usual.
        return false;
    }
};

// Shows a second window over the host and gives it the keyboard, as a
// message box does, runs `meanwhile`, then closes it and gives the host
// back the keyboard.
void passThroughAnotherWindow(Host &host, const std::function<void()> &meanwhile = {})
{
    // box is a plain top-level widget. Activating it takes the keyboard from the host window, and
    // it is destroyed when this function returns.
    QWidget box;
    box.resize(200, 60);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    // meanwhile runs while the host is inactive, so a setFocus there only records the focus
    // widget. The edit then gains the focus with ActiveWindowFocusReason once the host is
    // activated again.
    if (meanwhile)
        meanwhile();
    box.close();
    // Activating the host hands the focus back to its focus widget.
    host.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
}

// However a number edit gains the focus, what is typed replaces its number:
// the user means a new number, never the old one with a digit added.
TEST_F(EditsTest, WhateverWayANumberEditGainsTheFocusTypingReplacesItsNumber)
{
    // reason is compared with what FocusReasons saw, so a way that reaches the edit by another
    // route than the one intended fails.
    struct Way
    {
        const char *name;
        Qt::FocusReason reason; // of the last focus the edit gained
        std::function<void(Host &, NumberEdit *)> enter;
    };
    const Way ways[] = {
        {"Tab", Qt::TabFocusReason,
         [](Host &host, NumberEdit *) { QTest::keyClick(&host.other, Qt::Key_Tab); }},
        {"Shift+Tab", Qt::BacktabFocusReason,
         [](Host &host, NumberEdit *) {
             QTest::keyClick(&host.other, Qt::Key_Tab, Qt::ShiftModifier);
         }},
        {"its label's shortcut", Qt::ShortcutFocusReason,
         [](Host &host, NumberEdit *edit) {
             // The label's & shortcut and its buddy link let Alt+N give the edit the focus with
             // ShortcutFocusReason.
             auto *label = new QLabel(u"数量(&N)"_s, &host.window);
             label->setBuddy(edit);
             label->show();
             QTest::keyClick(&host.other, Qt::Key_N, Qt::AltModifier);
         }},
        {"the program", Qt::OtherFocusReason, [](Host &, NumberEdit *edit) { edit->setFocus(); }},
        {"the program, then it fills the field", Qt::OtherFocusReason,
         [](Host &, NumberEdit *edit) {
             edit->setFocus();
             // The program fills the field after focusing it; typing must still replace the whole
             // new value.
             edit->setValue(50);
         }},
        {"its window activated with the focus in it", Qt::ActiveWindowFocusReason,
         [](Host &host, NumberEdit *edit) {
             passThroughAnotherWindow(host, [edit] { edit->setFocus(); });
         }},
        {"back from a message box with the caret placed", Qt::ActiveWindowFocusReason,
         [](Host &host, NumberEdit *edit) {
             edit->setFocus();
             // end(false) places the caret with nothing selected. After the other window closes,
             // the edit must select its number again rather than keep this caret.
             edit->end(false);
             ASSERT_FALSE(edit->hasSelectedText());
             passThroughAnotherWindow(host);
         }},
        {"a click", Qt::MouseFocusReason, [](Host &, NumberEdit *edit) {
             QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
         }},
    };
    struct Kind
    {
        const char *name;
        NumberEdit::Kind kind;
        double value;
    };
    const Kind kinds[] = {
        {"money", NumberEdit::Kind::Money, 1234.5},
        {"quantity", NumberEdit::Kind::Quantity, 12},
    };
    for (const Kind &k : kinds) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(k.name) + ", " + way.name);
            auto *edit = new NumberEdit(k.kind);
            Host host(edit);
            edit->setValue(k.value);
            // Installed after Host has focused the other edit and after setValue, so seen holds
            // only the focus gains of the way under test.
            FocusReasons reasons(edit);
            way.enter(host, edit);
            ASSERT_TRUE(edit->hasFocus());
            ASSERT_FALSE(reasons.seen.isEmpty());
            EXPECT_EQ(reasons.seen.last(), way.reason);
            // A single digit tells the cases apart: 7 alone means the old number was selected;
            // anything longer means the digit was added to it.
            QTest::keyClick(edit, Qt::Key_7);
            EXPECT_EQ(edit->text(), u"7"_s);
            leave(host);
            EXPECT_EQ(edit->value(), 7);
        }
    }
}

// The edit's own context menu leaves the number as the user left it: the
// caret placed, or the part selected, stays for what is typed next.
TEST_F(EditsTest, ClosingItsContextMenuKeepsTheCaretOfANumberEdit)
{
    auto *edit = new MoneyEdit;
    Host host(edit);
    edit->setValue(12);
    enter(edit);
    // The caret sits after the number with nothing selected, and closing the context menu must not
    // turn that into a whole-number selection.
    edit->end(false);
    // Sending the event directly opens the line edit's context menu as the active popup, without a
    // right click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(edit, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->close();
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_5);
    // 12 with the caret at its end, plus 5, gives 125.
    EXPECT_EQ(edit->text(), u"125"_s);
}

TEST_F(EditsTest, ReadOnlyEditShowsItsFormatAndTakesNoTyping)
{
    auto *edit = new QtyEdit;
    Host host(edit);
    // With the focus in, a read-only edit keeps its formatted text, -.50, and ignores keys.
    edit->setValue(-0.5);
    edit->setReadOnly(true);
    enter(edit);
    EXPECT_EQ(edit->text(), u"-.50"_s);
    QTest::keyClicks(edit, u"9"_s);
    EXPECT_EQ(edit->text(), u"-.50"_s);
    EXPECT_EQ(edit->value(), -0.5);

    // Made read-only while the user types: the typed number stays.
    edit->setReadOnly(false);
    // Made editable while it has the focus, the edit switches to the typing text at once.
    EXPECT_EQ(edit->text(), u"-0.5"_s);
    edit->selectAll();
    QTest::keyClicks(edit, u"3"_s);
    edit->setReadOnly(true);
    // Made read-only again, it shows the format and keeps the typed 3 as its value.
    EXPECT_EQ(edit->text(), u"3.00"_s);
    EXPECT_EQ(edit->value(), 3);
}

TEST_F(EditsTest, ApplyFormatFollowsTheLoginState)
{
    auto *money = new MoneyEdit;
    Host host(money);
    money->setValue(1234.5);
    // The state changes after the edit was made, and applyFormat picks it up: three decimals, no
    // sign, and maxNumberLength 3 + 13 = 16.
    Session::state().paramMoneyDecimals = 3;
    Session::state().paramHideCurrencySign = u"1"_s;
    money->applyFormat();
    EXPECT_EQ(money->text(), u"1,234.500"_s);
    EXPECT_EQ(money->maxNumberLength(), 16);

    // Given decimals stay whatever the login state says.
    money->setDecimals(1);
    EXPECT_EQ(money->text(), u"1,234.5"_s);
    // useSessionDecimals drops the given decimals and returns to the session's three.
    money->useSessionDecimals();
    EXPECT_EQ(money->decimals(), 3);
}

// ---- Date edit -----------------------------------------------------------------

// Clicks the drop-down arrow of a date edit: the calendar opens.
void openCalendar(DateEdit *edit)
{
    // Clicks six pixels in from the right edge, where the drop-down arrow sits. An ASSERT failing
    // here ends only this helper.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2));
    ASSERT_TRUE(edit->isCalendarOpen());
}

// Types a date section by section, as a user does who clicks into the
// year, the month and the day in turn.
void typeDate(DateEdit *edit, const QString &date)
{
    // date must be year-month-day joined by dashes. Each part is typed after its section is
    // selected, so the keys replace only that section.
    const QStringList parts = date.split(u'-');
    const QDateTimeEdit::Section sections[] = {QDateTimeEdit::YearSection,
                                               QDateTimeEdit::MonthSection,
                                               QDateTimeEdit::DaySection};
    for (int i = 0; i < 3; ++i) {
        edit->setSelectedSection(sections[i]);
        QTest::keyClicks(edit, parts.at(i));
    }
}

// A key pressed in the open calendar.
void calendarKey(DateEdit *edit, Qt::Key key)
{
    // The calendar's keys go to its inner view, found by the object name QCalendarWidget gives it.
    auto *view = edit->calendar()->findChild<QWidget *>(u"qt_calendar_calendarview"_s);
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, key);
}

TEST_F(EditsTest, DateEditRaisesOneChangePerCommittedDate)
{
    // changes, closedUps and lefts are the expected counts of the three signals, and date is the
    // date text at the end. A new edit shows 2026-12-12, which is the date that cases not setting
    // a date end on and the date the calendar keys move from.
    struct Case
    {
        const char *name;
        std::function<void(DateEdit *, Host &)> act;
        int changes;
        int closedUps;
        int lefts;
        QString date;
    };
    const Case cases[] = {
        {"typed, then left",
         [](DateEdit *e, Host &h) {
             enter(e);
             typeDate(e, u"2019-01-15"_s);
             EXPECT_EQ(e->dateText(), u"2019-01-15"_s);
             leave(h);
         },
         1, 0, 1, u"2019-01-15"_s},
        {"typed, Enter, then left",
         [](DateEdit *e, Host &h) {
             enter(e);
             typeDate(e, u"2019-01-15"_s);
             QTest::keyClick(e, Qt::Key_Return);
             leave(h);
         },
         1, 0, 1, u"2019-01-15"_s},
        {"typed twice over, Enter after each",
         [](DateEdit *e, Host &h) {
             enter(e);
             typeDate(e, u"2019-01-15"_s);
             QTest::keyClick(e, Qt::Key_Enter);
             typeDate(e, u"2019-02-01"_s);
             QTest::keyClick(e, Qt::Key_Enter);
             leave(h);
         },
         2, 0, 1, u"2019-02-01"_s},
        {"typed the date it showed",
         [](DateEdit *e, Host &h) {
             enter(e);
             // Typing the date already shown commits nothing new, so no change is raised.
             typeDate(e, u"2026-12-12"_s);
             leave(h);
         },
         0, 0, 1, u"2026-12-12"_s},
        {"chosen in the calendar, then left",
         [](DateEdit *e, Host &h) {
             enter(e);
             openCalendar(e);
             // Two Right keys move the calendar's choice two days on. Return picks it and closes
             // the calendar, raising both changed and closedUp.
             calendarKey(e, Qt::Key_Right);
             calendarKey(e, Qt::Key_Right);
             EXPECT_TRUE(e->isCalendarOpen());
             calendarKey(e, Qt::Key_Return);
             EXPECT_FALSE(e->isCalendarOpen());
             leave(h);
         },
         1, 1, 1, u"2026-12-14"_s},
        {"calendar closed with Esc",
         [](DateEdit *e, Host &) {
             enter(e);
             openCalendar(e);
             // Escape closes the calendar without a choice. closedUp still fires, but there is no
             // change, and no left because the focus never moves to the other control.
             calendarKey(e, Qt::Key_Escape);
         },
         0, 1, 0, u"2026-12-12"_s},
        {"set by code",
         [](DateEdit *e, Host &h) {
             e->setValue(QDate(2019, 1, 15));
             // setValueText returns true for valid text and, like setValue, raises no change.
             EXPECT_TRUE(e->setValueText(u"2019-01-16"_s));
             enter(e);
             e->setValue(QDate(2019, 1, 18)); // a change handler, the user inside
             leave(h);
         },
         0, 0, 1, u"2019-01-18"_s},
        {"set by Qt's own setter while the user is elsewhere",
         [](DateEdit *e, Host &h) {
             // QDateTimeEdit's setDate must not count as the user's change either, even when the
             // user passes through afterwards.
             e->setDate(QDate(2019, 1, 17));
             enter(e);
             leave(h);
         },
         0, 0, 1, u"2019-01-17"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *edit = new DateEdit;
        Host host(edit);
        QSignalSpy changed(edit, &DateEdit::changed);
        QSignalSpy closedUp(edit, &DateEdit::closedUp);
        QSignalSpy left(edit, &DateEdit::left);
        c.act(edit, host);
        EXPECT_EQ(changed.count(), c.changes);
        EXPECT_EQ(closedUp.count(), c.closedUps);
        EXPECT_EQ(left.count(), c.lefts);
        EXPECT_EQ(edit->dateText(), c.date);
    }
}

TEST_F(EditsTest, DateEditSignalsComeInTheOrderTheFormsRelyOn)
{
    auto *edit = new DateEdit;
    Host host(edit);
    QStringList heard;
    // The recording handler is connected before the reset handler, so it hears the date the user
    // chose before the reset puts today back.
    QObject::connect(edit, &DateEdit::changed, [&] { heard << u"changed "_s + edit->dateText(); });
    QObject::connect(edit, &DateEdit::closedUp, [&] { heard << u"closedUp"_s; });
    QObject::connect(edit, &DateEdit::left, [&] { heard << u"left "_s + edit->dateText(); });
    // The forms' future-date question: the change handler puts today back,
    // which must not count as another change.
    QObject::connect(edit, &DateEdit::changed, [&] {
        if (edit->date() > QDate(2026, 12, 12))
            edit->setValue(QDate(2026, 12, 12));
    });

    enter(edit);
    openCalendar(edit);
    // From 2026-12-12, Down picks 2026-12-19, which the reset handler turns back with setValue
    // without raising anything more.
    calendarKey(edit, Qt::Key_Down); // a week later
    calendarKey(edit, Qt::Key_Return);
    typeDate(edit, u"2026-12-01"_s);
    leave(host);
    // For a calendar choice, changed comes before closedUp. A typed date changes on leaving,
    // before left, and both handlers see the typed date.
    EXPECT_EQ(heard, (QStringList{u"changed 2026-12-19"_s, u"closedUp"_s,
                                  u"changed 2026-12-01"_s, u"left 2026-12-01"_s}));
}

TEST_F(EditsTest, DateEditWithTimeShowsAndTakesTheTime)
{
    auto *edit = new DateEdit;
    Host host(edit);
    // Without the time, valueText and text hold only the date.
    EXPECT_EQ(edit->valueText(), u"2026-12-12"_s);
    EXPECT_EQ(edit->text(), u"2026-12-12"_s);

    edit->setWithTime(true);
    // With setWithTime on, the text holds the date and a time to the second in one string.
    EXPECT_TRUE(edit->setValueText(u"2019-01-15 08:30:05"_s));
    EXPECT_EQ(edit->text(), u"2019-01-15 08:30:05"_s);
    EXPECT_EQ(edit->valueText(), u"2019-01-15 08:30:05"_s);
    EXPECT_EQ(edit->dateText(), u"2019-01-15"_s);
    // A date alone keeps the time shown.
    EXPECT_TRUE(edit->setValueText(u"2019-02-01"_s));
    EXPECT_EQ(edit->valueText(), u"2019-02-01 08:30:05"_s);

    // Empty text, an impossible date, the wrong order and an out-of-range hour all return false
    // and leave the value unchanged.
    for (const QString &bad : {u""_s, u"2019-02-30"_s, u"15/01/2019"_s, u"2019-01-15 25:00:00"_s})
        EXPECT_FALSE(edit->setValueText(bad)) << bad.toStdString();
    EXPECT_EQ(edit->valueText(), u"2019-02-01 08:30:05"_s);

    // Typing the time and leaving is one change.
    QSignalSpy changed(edit, &DateEdit::changed);
    enter(edit);
    // Only the seconds section is retyped; the date and the rest of the time stay.
    edit->setSelectedSection(QDateTimeEdit::SecondSection);
    QTest::keyClicks(edit, u"59"_s);
    leave(host);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edit->valueText(), u"2019-02-01 08:30:59"_s);
}

// ---- Filtered line edit and search box --------------------------------------------

// Opens the line edit's context menu and clicks its paste item.
void pasteFromContextMenu(FilteredLineEdit *edit)
{
    // Sends the context event directly. The paste item is found by text starting with &Paste,
    // which assumes the English menu texts.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(edit, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(u"&Paste"_s))
            paste = action;
    }
    ASSERT_NE(paste, nullptr);
    // trigger runs the paste as a click would, and the pasted text must pass the same filter as
    // typed text.
    paste->trigger();
    menu->close();
}

TEST_F(EditsTest, FilteredEditDropsTheCharactersTypedOrPasted)
{
    struct Case
    {
        const char *name;
        // before is set by code, which skips the filter. maxLength is set before it, so it also
        // bounds before.
        QString before;      // set by code
        int maxLength;
        std::function<void(FilteredLineEdit *)> act;
        QString after;
    };
    // Typing all the listed characters keeps only x, y and *#.-. Pasting [x] over the 234 of 12345
    // leaves 1x5. Pasting ab'cd at a maximum of 4 keeps abcd, because the apostrophe is dropped
    // before the length counts. Full-width forms and input-method text go through the same check.
    const Case cases[] = {
        {"typed", u""_s, 32767, [](FilteredLineEdit *e) { QTest::keyClicks(e, u"a'b"_s); }, u"ab"_s},
        {"every dropped character typed", u""_s, 32767,
         [](FilteredLineEdit *e) { QTest::keyClicks(e, u"x!\"%&',=?@[]\\^y*#.-"_s); },
         u"xy*#.-"_s},
        {"pasted with Ctrl+V", u""_s, 32767,
         [](FilteredLineEdit *e) {
             QGuiApplication::clipboard()->setText(u"a'b"_s);
             QTest::keySequence(e, QKeySequence::Paste);
         },
         u"ab"_s},
        {"pasted from the context menu", u""_s, 32767,
         [](FilteredLineEdit *e) {
             QGuiApplication::clipboard()->setText(u"a'b"_s);
             pasteFromContextMenu(e);
         },
         u"ab"_s},
        {"pasted over a selection", u"12345"_s, 32767,
         [](FilteredLineEdit *e) {
             QGuiApplication::clipboard()->setText(u"[x]"_s);
             e->setSelection(1, 3);
             QTest::keySequence(e, QKeySequence::Paste);
         },
         u"1x5"_s},
        {"the maximum counts what stays", u""_s, 4,
         [](FilteredLineEdit *e) {
             QGuiApplication::clipboard()->setText(u"ab'cd"_s);
             QTest::keySequence(e, QKeySequence::Paste);
         },
         u"abcd"_s},
        {"text set by code keeps its characters", u"A=B[1]"_s, 32767,
         [](FilteredLineEdit *e) { QTest::keyClicks(e, u"=x"_s); }, u"A=B[1]x"_s},
        {"full-width forms pass", u""_s, 32767,
         [](FilteredLineEdit *e) {
             QGuiApplication::clipboard()->setText(u"‘？％＝"_s);
             QTest::keySequence(e, QKeySequence::Paste);
         },
         u"‘？％＝"_s},
        {"committed by an input method", u""_s, 32767,
         [](FilteredLineEdit *e) {
             QInputMethodEvent event;
             event.setCommitString(u"甲'乙"_s);
             QApplication::sendEvent(e, &event);
         },
         u"甲乙"_s},
        {"filter switched off", u""_s, 32767,
         [](FilteredLineEdit *e) {
             e->setFilterEnabled(false);
             QTest::keyClicks(e, u"a'b"_s);
         },
         u"a'b"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *edit = new FilteredLineEdit;
        Host host(edit);
        edit->setMaxLength(c.maxLength);
        edit->setText(c.before);
        EXPECT_EQ(edit->text(), c.before);
        enter(edit);
        // The caret goes to the end, so typing appends after the text set by code.
        edit->end(false);
        c.act(edit);
        EXPECT_EQ(edit->text(), c.after);
    }
}

TEST_F(EditsTest, SearchBoxSearchesPerChangeOrOnEnter)
{
    struct Case
    {
        const char *name;
        // searchOnEnter is the text of the session parameter. Trigger::Parameter follows it;
        // EveryChange ignores it.
        const char *searchOnEnter;
        SearchBox::Trigger trigger;
        QStringList whileTyping;
        QStringList afterEnter;
    };
    using T = SearchBox::Trigger;
    // Typing a'b c presses five keys, and with the apostrophe dropped, four changes remain. Each
    // search reaches listeners in upper case without the trailing space, so the space is heard as
    // a second AB. With the parameter on, typing searches nothing, and False reads as off. Enter
    // searches the full text once in every case.
    const Case cases[] = {
        {"parameter off", "0", T::Parameter, {u"A"_s, u"AB"_s, u"AB"_s, u"AB C"_s},
         {u"AB C"_s}},
        {"parameter on", "1", T::Parameter, {}, {u"AB C"_s}},
        {"parameter read as a flag", "False", T::Parameter, {u"A"_s, u"AB"_s, u"AB"_s, u"AB C"_s},
         {u"AB C"_s}},
        {"always while typing", "1", T::EveryChange, {u"A"_s, u"AB"_s, u"AB"_s, u"AB C"_s},
         {u"AB C"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramSearchOnEnter = QString::fromLatin1(c.searchOnEnter);
        auto *box = new SearchBox;
        // setTrigger is called before Host, so the trigger is in place before the box can gain the
        // focus.
        box->setTrigger(c.trigger);
        Host host(box);
        QSignalSpy search(box, &SearchBox::search);
        enter(box);
        // The apostrophe is dropped, so it changes nothing and searches nothing.
        QTest::keyClicks(box, u"a'b c"_s);
        QStringList heard;
        for (const QList<QVariant> &args : search)
            heard << args.at(0).toString();
        EXPECT_EQ(heard, c.whileTyping);
        search.clear();
        QTest::keyClick(box, Qt::Key_Return);
        heard.clear();
        for (const QList<QVariant> &args : search)
            heard << args.at(0).toString();
        EXPECT_EQ(heard, c.afterEnter);
    }
}

// ---- Drop-down lists -----------------------------------------------------------------

TEST_F(EditsTest, FixedListValuesAreIndexesUnlessGiven)
{
    // setItems fills the list with no current item and raises no currentIndexChanged. With no
    // values given, each item's value is its index as text.
    FixedListCombo combo;
    QSignalSpy indexChanged(&combo, &QComboBox::currentIndexChanged);
    combo.setItems({u"按实付款结算"_s, u"余款记入应付帐"_s});
    EXPECT_EQ(indexChanged.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.value(), u""_s);

    struct Step
    {
        QString set;
        bool found;
        int index;
        QString value;
    };
    // setValue returns whether an item matched. A value out of range or not a number leaves no
    // item current and value() empty.
    for (const Step &s : {Step{u"1"_s, true, 1, u"1"_s}, Step{u"0"_s, true, 0, u"0"_s},
                          Step{u"2"_s, false, -1, u""_s}, Step{u"x"_s, false, -1, u""_s}}) {
        EXPECT_EQ(combo.setValue(s.set), s.found) << s.set.toStdString();
        EXPECT_EQ(combo.currentIndex(), s.index) << s.set.toStdString();
        EXPECT_EQ(combo.value(), s.value) << s.set.toStdString();
    }

    // The backup window's day list: the item showing the stored days, else
    // the second item.
    combo.setItems({u"5"_s, u"7"_s, u"10"_s, u"15"_s}, {u"5"_s, u"7"_s, u"10"_s, u"15"_s});
    // selectText picks the item showing the text, else the item at the fallback index, else none.
    // 10 is found; 9 falls back to index 1, which shows 7; a fallback of 9 lies past the four
    // items.
    combo.selectText(u"10"_s, 1);
    EXPECT_EQ(combo.value(), u"10"_s);
    combo.selectText(u"9"_s, 1);
    EXPECT_EQ(combo.value(), u"7"_s);
    combo.selectText(u"9"_s, 9);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(EditsTest, CodeComboCarriesTheCodeOfEachItem)
{
    CodeCombo combo;
    // Each item pairs a caption with a code, and an item may carry an empty code.
    combo.setItems({{u"所有部门"_s, u"-1"_s},
                    {u"默认部门"_s, u"100001"_s},
                    {u"生产部"_s, u"100002"_s},
                    {u"无编号"_s, QString()}});
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.code(), u""_s);

    EXPECT_TRUE(combo.selectCode(u"100002"_s));
    EXPECT_EQ(combo.currentText(), u"生产部"_s);
    EXPECT_EQ(combo.code(), u"100002"_s);
    EXPECT_TRUE(combo.selectCode(u"-1"_s));
    EXPECT_EQ(combo.currentText(), u"所有部门"_s);

    combo.setCurrentIndex(3);
    // An item with an empty code reads the same as no current item, so code() alone cannot tell
    // them apart.
    EXPECT_EQ(combo.code(), u""_s);
    // An unknown code returns false and clears the current item instead of keeping the previous
    // one.
    EXPECT_FALSE(combo.selectCode(u"999999"_s));
    EXPECT_EQ(combo.currentIndex(), -1);
}

// ---- Gallery ---------------------------------------------------------------------------

TEST_F(EditsTest, GalleryOfTheEdits)
{
    // One form holds each kind of control in a set state, and saveScreenshot captures it under
    // each name.
    QWidget form;
    form.setWindowTitle(u"编辑控件"_s);
    auto *layout = new QFormLayout(&form);

    auto *money = new MoneyEdit;
    money->setValue(1234.5);
    auto *negative = new MoneyEdit;
    negative->setValue(-1234.5);
    auto *qty = new QtyEdit;
    qty->setValue(-0.5);
    auto *readOnly = new MoneyEdit;
    readOnly->setValue(98765.4321);
    readOnly->setReadOnly(true);
    auto *date = new DateEdit;
    auto *dateTime = new DateEdit;
    dateTime->setWithTime(true);
    dateTime->setValueText(u"2026-12-12 10:00:00"_s);
    auto *filtered = new FilteredLineEdit;
    filtered->setText(u"供货商/单据号"_s);
    auto *search = new SearchBox;
    search->setPlaceholderText(u"可以输入商品编号、商品名称、名称简码进行查询"_s);
    auto *fixed = new FixedListCombo;
    fixed->setItems({u"按实付款结算"_s, u"余款记入应付帐"_s});
    fixed->setValue(u"1"_s);
    auto *code = new CodeCombo;
    code->setItems({{u"所有部门"_s, u"-1"_s}, {u"默认部门"_s, u"100001"_s}});
    code->selectCode(u"100001"_s);

    layout->addRow(u"实付金额："_s, money);
    layout->addRow(u"应收金额："_s, negative);
    layout->addRow(u"数量："_s, qty);
    layout->addRow(u"只读金额："_s, readOnly);
    layout->addRow(u"开单日期："_s, date);
    layout->addRow(u"销售时间："_s, dateTime);
    layout->addRow(u"供货商/单据号："_s, filtered);
    layout->addRow(u"输入商品编号或名称查询商品："_s, search);
    layout->addRow(u"结算方式："_s, fixed);
    layout->addRow(u"部门："_s, code);
    form.resize(480, 380);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The focus is parked on the combo, so every edit shows its format in the first screenshot.
    fixed->setFocus(Qt::OtherFocusReason);
    saveScreenshot(form, u"edits"_s);

    // The money edit while the user types in it, and the open calendar.
    money->setFocus(Qt::TabFocusReason);
    saveScreenshot(form, u"edits-typing"_s);
    date->setFocus(Qt::TabFocusReason);
    openCalendar(date);
    // The calendar is a popup window of its own, so its window is captured rather than the form.
    saveScreenshot(*date->calendar()->window(), u"edits-calendar"_s);
    // Escape closes the calendar, so the test ends with no popup open.
    calendarKey(date, Qt::Key_Escape);
    EXPECT_FALSE(date->isCalendarOpen());
}

} // namespace
