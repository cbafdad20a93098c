/*
 * Tests the small shell forms: the skin chooser, the daily tip, the help centre, the about box and
 * the screen lock. Each form is taken from the form registry and driven as an opener would drive
 * it. ExtrasTest logs in as admin on the built-in account set and replaces the URL opener with one
 * that records into m_opened. Its TearDown undoes every global change, so no skin, form or session
 * carries over into the next test. DailyTipTest adds readers over the jxc_mryt rows and a helper
 * that moves the fixed clock forward by one day.
 */
#include "apppaths.h"
#include "clock.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "formregistry.h"
#include "services/productinfo.h"
#include "services/session.h"
#include "services/users.h"
#include "skins.h"
#include "smallforms.h"
#include "tf_about.h"
#include "tf_mryt.h"
#include "tf_rjbz.h"
#include "tf_skin.h"
#include "tf_xtsd.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared setup for the extras tests: admin is the current operator, and each URL a form opens is
// recorded in m_opened instead of going to a browser.
class ExtrasTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        // The base account set comes first; the session values and shipped files below are laid
        // over it.
        AccountSetTest::SetUp();
        // Installs the shipped files from the resource prefix. The help centre reads readme.htm
        // from these through AppPaths::path, and one test deletes that file.
        AppPaths::installShipped(u":/shipped"_s);
        // These session values match the built-in operator, so forms that read the current
        // operator (the skin row, the lock label) see admin.
        Session::state().curOperatorName = u"admin"_s;
        Session::state().curRoleSN = u"100001"_s;
        Session::state().curDbFileName = u"jxc.db"_s;
        Shell::registerSmallForms();
        // Every URL a form asks to open is appended to m_opened, so tests can check addresses
        // without starting a browser.
        Shell::setUrlOpener([this](const QUrl &url) { m_opened << url.toString(); });
    }
    void TearDown() override
    {
        // Drops every registered form instance, so the next test builds fresh forms instead of
        // reusing ones left in some state.
        FormRegistry::instance().clear();
        Shell::setUrlOpener({});
        // Skins change the application-wide style sheet and palette; both go back to the style's
        // defaults here.
        qApp->setStyleSheet(QString());
        qApp->setPalette(qApp->style()->standardPalette());
        // Clears the operator, role, database name and tip parameter set by SetUp or by the tests.
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    // Fetches the registry's kept instance of form T and opens it the way an opener does:
    // formActivate loads its state before show makes it visible.
    template<class T>
    T *openShown(const QString &key)
    {
        T *form = FormRegistry::instance().form<T>(key);
        form->formActivate();
        form->show();
        return form;
    }
    // Runs one statement on the current account set inside its own transaction, which is committed
    // before returning.
    static void exec(const QString &sql, const Db::Params &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }
    // Reads the skin name stored in jxc_skin for one operator.
    static QString storedSkin(const QString &operatorName)
    {
        return Db::getSqlValue(u"SELECT skin_name FROM jxc_skin WHERE a_name = ?"_s,
                               {operatorName});
    }

    // URLs passed to the recording opener, in the order they were opened.
    QStringList m_opened;
};

TEST_F(ExtrasTest, SmallFormsAreRegisteredUnderTheirClassNames)
{
    FormRegistry &forms = FormRegistry::instance();
    // Each small form is found under its own class name as key.
    EXPECT_NE(forms.form<TF_Skin>(u"TF_Skin"_s), nullptr);
    EXPECT_NE(forms.form<TF_Mryt>(u"TF_Mryt"_s), nullptr);
    EXPECT_NE(forms.form<TF_Rjbz>(u"TF_Rjbz"_s), nullptr);
    EXPECT_NE(forms.form<TF_About>(u"TF_About"_s), nullptr);
    EXPECT_NE(forms.form<TF_Xtsd>(u"TF_Xtsd"_s), nullptr);
    // Kept for the run: the same instance at every use.
    EXPECT_EQ(forms.form(u"TF_Mryt"_s), forms.form(u"TF_Mryt"_s));
}

// For each case, a button that has the keyboard focus reacts to Return as if clicked, which closes
// its form.
TEST_F(ExtrasTest, EnterOnAFocusedButtonPressesIt)
{
    struct Case
    {
        const char *form;
        const char *button;
    };
    const Case cases[] = {
        {"TF_Rjbz", "btn_Exit1"},  // closes the help centre
        {"TF_Xtsd", "btnOK"},      // admin's empty password unlocks
        {"TF_Skin", "btnOK"},      // confirms the skin
    };
    for (const Case &c : cases) {
        // Opened through the common FormDialog base, so all three forms share one loop body.
        auto *f = openShown<FormDialog>(QString::fromLatin1(c.form));
        auto *button = f->findChild<QPushButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.form;
        button->setFocus();
        // Return is sent to the focused button itself, not to the dialog.
        QTest::keyClick(button, Qt::Key_Return);
        // A hidden form shows the button's action ran. For the lock, the fixture's admin has an
        // empty password, so the empty field unlocks it.
        EXPECT_FALSE(f->isVisible()) << c.form;
        // No message box may appear; a refused unlock or a failed skin change would show one.
        EXPECT_TRUE(m_messages.shown().isEmpty()) << c.form;
    }
}

// ---- Skins ------------------------------------------------------------------

TEST_F(ExtrasTest, SkinChooserPreviewsEachPickAndStoresOnlyOnConfirm)
{
    // Starts from iMaginary, so plainSheet captures that skin's sheet as the baseline for every
    // later comparison.
    Skins::apply(u"iMaginary"_s);
    const QString plainSheet = qApp->styleSheet();
    auto *f = openShown<TF_Skin>(u"TF_Skin"_s);
    EXPECT_EQ(f->windowTitle(), u"更换皮肤"_s);
    EXPECT_EQ(f->btnOK->text(), u"确定更换"_s);
    QStringList listed;
    for (int i = 0; i < f->comSkin->count(); ++i)
        listed << f->comSkin->itemText(i);
    // The drop-down lists exactly Skins::names() in the same order: 50 entries.
    EXPECT_EQ(listed, Skins::names());
    EXPECT_EQ(listed.size(), 50);
    // The skin in use is preselected when the chooser opens.
    EXPECT_EQ(f->comSkin->currentText(), u"iMaginary"_s);

    // Each pick is previewed at once: choosing an index applies the skin globally, while the
    // database row still holds iMaginary.
    for (const QString &pick : {u"DarkRoom"_s, u"Blue"_s}) {
        f->comSkin->setCurrentIndex(f->comSkin->findText(pick));
        EXPECT_EQ(Skins::current(), pick);
        EXPECT_NE(qApp->styleSheet(), plainSheet) << pick.toStdString();
        EXPECT_EQ(storedSkin(u"admin"_s), u"iMaginary"_s) << pick.toStdString();
        saveScreenshot(*f, u"skin_chooser_"_s + pick);
    }

    // Esc: the skin in use comes back and nothing is stored.
    QTest::keyClick(f->comSkin, Qt::Key_Escape);
    // Esc hides the chooser, puts back the skin in use and its style sheet, and leaves the stored
    // row alone.
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Skins::current(), u"iMaginary"_s);
    EXPECT_EQ(qApp->styleSheet(), plainSheet);
    EXPECT_EQ(storedSkin(u"admin"_s), u"iMaginary"_s);

    // The window's close button does the same.
    f->formActivate();
    f->show();
    f->comSkin->setCurrentIndex(f->comSkin->findText(u"Coffee"_s));
    // Closing after previewing Coffee drops the preview, as Esc did.
    f->close();
    EXPECT_EQ(Skins::current(), u"iMaginary"_s);
    EXPECT_EQ(storedSkin(u"admin"_s), u"iMaginary"_s);

    f->formActivate();
    f->show();
    // A reopened chooser shows the skin in use, not the last preview.
    EXPECT_EQ(f->comSkin->currentText(), u"iMaginary"_s);
    f->comSkin->setCurrentIndex(f->comSkin->findText(u"Caramel"_s));
    // Only the confirm button stores the pick: Caramel is applied and written for admin.
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Skins::current(), u"Caramel"_s);
    EXPECT_EQ(storedSkin(u"admin"_s), u"Caramel"_s);
    // The confirm updates admin's row instead of adding a second one.
    EXPECT_EQ(Db::getSqlValue(u"SELECT count(*) FROM jxc_skin WHERE a_name = 'admin'"_s), u"1"_s);
}

// For two different skins, the combo keeps a list drop-down that honours its row count of 20.
TEST_F(ExtrasTest, SkinChooserDropsDownAListOfTwentyRowsInEverySkin)
{
    auto *f = openShown<TF_Skin>(u"TF_Skin"_s);
    for (const QString &skin : {u"iMaginary"_s, u"DarkRoom"_s}) {
        Skins::apply(skin);
        QStyleOptionComboBox option;
        option.initFrom(f->comSkin);
        // A menu-like drop-down would ignore the row count.
        EXPECT_EQ(0, f->comSkin->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, f->comSkin))
            << skin.toStdString();
        EXPECT_EQ(20, f->comSkin->maxVisibleItems());
    }
}

// setAdminSkin gives the current operator the skin that is stored for them. When no row exists, it
// stores iMaginary first. An unlisted stored name is still applied, but the chooser then selects
// nothing.
TEST_F(ExtrasTest, OperatorSkinIsGivenWhenMissingAndKeptWhenUnlisted)
{
    struct Case
    {
        const char *what;
        QString operatorName;
        QString storedBefore;  // "" = no row
        QString applied;
        QString selected;      // "" = no selection
    } cases[] = {
        {"no row", u"张三"_s, {}, u"iMaginary"_s, u"iMaginary"_s},
        {"listed skin", u"李四"_s, u"VS2010"_s, u"VS2010"_s, u"VS2010"_s},
        {"unlisted skin", u"王五"_s, u"OldSkin2009"_s, u"OldSkin2009"_s, {}},
    };
    auto *f = FormRegistry::instance().form<TF_Skin>(u"TF_Skin"_s);
    for (const Case &c : cases) {
        // Each case runs as a different operator, so each starts with its own stored row or none.
        Session::state().curOperatorName = c.operatorName;
        if (!c.storedBefore.isEmpty())
            exec(u"INSERT INTO jxc_skin (skin_name, a_name) VALUES (?, ?)"_s,
                 {c.storedBefore, c.operatorName});
        // Blue is applied beforehand, so a skin that did not change would fail the check on the
        // applied skin.
        Skins::apply(u"Blue"_s);

        // Applies and, when missing, stores the operator's skin. The form does not need to be
        // shown for this.
        f->setAdminSkin();
        EXPECT_EQ(Skins::current(), c.applied) << c.what;
        EXPECT_EQ(storedSkin(c.operatorName), c.applied) << c.what;

        f->formActivate();
        // A currentIndex of -1 (no match, as for OldSkin2009) is compared as an empty string.
        EXPECT_EQ(f->comSkin->currentIndex() >= 0 ? f->comSkin->currentText() : QString(),
                  c.selected)
            << c.what;
        // Whether the row was given or already there, the operator ends with exactly one row.
        EXPECT_EQ(Db::getSqlValue(u"SELECT count(*) FROM jxc_skin WHERE a_name = ?"_s,
                                  {c.operatorName}),
                  u"1"_s)
            << c.what;
    }
}

// ---- Daily tip --------------------------------------------------------------

class DailyTipTest : public ExtrasTest
{
protected:
    // The tip ids in ascending id order, which is the order the form walks through them.
    QList<qint64> tipIds() const
    {
        QList<qint64> ids;
        for (const Db::Row &r : Db::openQuerySelect(u"SELECT id FROM jxc_mryt ORDER BY id"_s))
            ids << r.integer(u"id"_s);
        return ids;
    }
    // The rows in state "1", as "id date".
    static QStringList marked()
    {
        QStringList rows;
        // Only rows with mr_state '1' are listed. After any showing, exactly one is expected,
        // dated today.
        for (const Db::Row &r : Db::openQuerySelect(
                 u"SELECT id, mr_rq FROM jxc_mryt WHERE mr_state = '1' ORDER BY id"_s))
            rows << r.text(u"id"_s) + u' ' + r.text(u"mr_rq"_s);
        return rows;
    }
    // The stored text of one tip, which the form's label must show.
    static QString tipText(qint64 id)
    {
        return Db::getSqlValue(u"SELECT mr_ts FROM jxc_mryt WHERE id = ?"_s, {id});
    }
    // Moves the fixed clock forward by one day from its current value.
    static void nextDay() { Clock::setFixed(Clock::now().addDays(1)); }
};

// The tip advances by one each day and wraps around. For example, with six tips, day 6 maps to
// ids[0] and day 7 to ids[1].
TEST_F(DailyTipTest, EachDayShowsTheNextTipAndTheSameDayShowsItAgain)
{
    const QList<qint64> ids = tipIds();
    ASSERT_EQ(ids.size(), 6);  // the default tips: all state "0", dated 2011-1-1
    auto *f = openShown<TF_Mryt>(u"TF_Mryt"_s);
    saveScreenshot(*f, u"daily_tip"_s);

    // Day by day through every tip and round again.
    for (int day = 0; day < 8; ++day) {
        // Worked example: on day 7, 7 % 6 = 1, so the expected tip is the second id.
        const qint64 expected = ids[day % ids.size()];
        if (day > 0) {
            nextDay();
            // After the day changes, reopening the form is what picks the next tip.
            f->formActivate();
        }
        EXPECT_EQ(f->currentTipId(), expected) << "day " << day;
        EXPECT_EQ(f->lMsg->text(), tipText(expected)) << "day " << day;
        // Exactly one row is marked, with today's date, so the previous day's mark has been
        // cleared.
        EXPECT_EQ(marked(), QStringList{QString::number(expected) + u' ' + Clock::todayText()})
            << "day " << day;
        // Another login the same day shows the same tip.
        f->formActivate();
        EXPECT_EQ(f->currentTipId(), expected) << "day " << day << ", again";
    }
}

// Next and previous step through the tips with wrap-around. The tip stepped to becomes the marked
// tip for today and the base for tomorrow's tip.
TEST_F(DailyTipTest, NextAndPreviousWrapAndTheTipMovedToIsTheDaysTip)
{
    const QList<qint64> ids = tipIds();
    auto *f = openShown<TF_Mryt>(u"TF_Mryt"_s);
    ASSERT_EQ(f->currentTipId(), ids.first());

    struct Step
    {
        const char *what;
        // A pointer to member, so one table can name either navigation button.
        QPushButton *TF_Mryt::*button;
        int expectedIndex;
    } steps[] = {
        {"previous from the first wraps to the last", &TF_Mryt::btnPrev, 5},
        {"previous", &TF_Mryt::btnPrev, 4},
        {"next", &TF_Mryt::btnNext, 5},
        {"next from the last wraps to the first", &TF_Mryt::btnNext, 0},
        {"next", &TF_Mryt::btnNext, 1},
    };
    for (const Step &s : steps) {
        (f->*s.button)->click();
        const qint64 expected = ids[s.expectedIndex];
        EXPECT_EQ(f->currentTipId(), expected) << s.what;
        EXPECT_EQ(f->lMsg->text(), tipText(expected)) << s.what;
        EXPECT_EQ(marked(), QStringList{QString::number(expected) + u' ' + Clock::todayText()})
            << s.what;
    }
    // The tip moved to is today's tip at the next opening; the day after
    // brings the one after it.
    f->formActivate();
    // The same day, reopening keeps ids[1], the tip last moved to, not the first tip shown.
    EXPECT_EQ(f->currentTipId(), ids[1]);
    nextDay();
    f->formActivate();
    // The next day continues from ids[1] to ids[2].
    EXPECT_EQ(f->currentTipId(), ids[2]);
}

// With the tip table empty, the form opens and navigates without error. It shows an empty label
// and id 0, inserts no rows and raises no messages.
TEST_F(DailyTipTest, NoTipsShowAndStoreNothing)
{
    // Deletes every tip before the form is first opened.
    exec(u"DELETE FROM jxc_mryt"_s);
    auto *f = openShown<TF_Mryt>(u"TF_Mryt"_s);
    EXPECT_EQ(f->currentTipId(), 0);
    EXPECT_TRUE(f->lMsg->text().isEmpty());
    // Navigation on an empty list must not move or create anything.
    f->btnNext->click();
    f->btnPrev->click();
    EXPECT_EQ(f->currentTipId(), 0);
    EXPECT_TRUE(f->lMsg->text().isEmpty());
    EXPECT_EQ(Db::getSqlValue(u"SELECT count(*) FROM jxc_mryt"_s), u"0"_s);
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

// The show-at-start tick follows the session parameter when the form opens. Only the exit button
// and Esc write it back to cs_mryt.
TEST_F(DailyTipTest, ShowAtStartTickIsStoredByExitAndEscOnly)
{
    struct Case
    {
        const char *what;
        QString param;
        bool ticked;
    } ticks[] = {
        {"empty shows", {}, true},
        {"1", u"1"_s, true},
        {"0", u"0"_s, false},
        {"False", u"False"_s, false},
    };
    // The form is not shown for the first loop; formActivate alone sets the tick.
    auto *f = FormRegistry::instance().form<TF_Mryt>(u"TF_Mryt"_s);
    // Both an empty value and "1" tick the box; "0" and "False" leave it unticked.
    for (const Case &c : ticks) {
        Session::state().paramShowDailyTip = c.param;
        f->formActivate();
        EXPECT_EQ(f->chkDisp->isChecked(), c.ticked) << c.what;
    }

    // Reads the stored show-at-start flag from the system settings row.
    const auto stored = [] { return Db::getSqlValue(u"SELECT cs_mryt FROM jxc_xtcs"_s); };
    ASSERT_EQ(stored(), u"1"_s);
    // The parameter is set to "1" so that each reopening below starts ticked.
    Session::state().paramShowDailyTip = u"1"_s;

    // The window's close button changes nothing.
    f->formActivate();
    f->show();
    f->chkDisp->setChecked(false);
    // Unticking and then closing with the window's close button leaves the stored flag at 1.
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(stored(), u"1"_s);

    f->formActivate();
    f->show();
    f->chkDisp->setChecked(false);
    // The exit button stores the unticked state as "0".
    f->btnExit->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(stored(), u"0"_s);

    f->formActivate();
    f->show();
    f->chkDisp->setChecked(true);
    // Esc stores the ticked state as "1". It reaches the form from whichever child has the focus,
    // here btnNext.
    QTest::keyClick(f->btnNext, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(stored(), u"1"_s);
}

// ---- Help centre and about box ------------------------------------------------

TEST_F(ExtrasTest, HelpCentreShowsTheHelpPageAndOpensTheMakersAddress)
{
    // The help centre opens on its first tab and shows readme.htm from the installed files.
    auto *f = openShown<TF_Rjbz>(u"TF_Rjbz"_s);
    EXPECT_EQ(f->windowTitle(), u"软件帮助"_s);
    EXPECT_EQ(f->cxPage->currentWidget(), f->cxTab1);
    EXPECT_EQ(f->cxPage->tabText(0), u"在线帮助"_s);
    // The browser's source must be that local file, not a copy of its text.
    EXPECT_EQ(f->Web1->source(), QUrl::fromLocalFile(AppPaths::path(u"readme.htm"_s)));
    const QString page = f->Web1->toPlainText();
    // The page must contain its section headings, the key names and the maker's web address.
    for (const QString &part : {u"入库管理"_s, u"出库管理"_s, u"库存管理"_s, u"统计报表"_s,
                                u"往来帐款"_s, u"其它操作"_s, u"采购入库"_s, u"年终结算"_s,
                                u"F1"_s, u"F2"_s, u"F5"_s, u"Esc"_s, u"技术支持"_s,
                                ProductInfo::text(ProductInfo::Text::MakerWebAddress)})
        EXPECT_TRUE(page.contains(part)) << part.toStdString();
    saveScreenshot(*f, u"help_centre"_s);

    // The support button sends the maker's address to the URL opener.
    f->btn_Jszc->click();
    EXPECT_EQ(m_opened, QStringList{ProductInfo::text(ProductInfo::Text::MakerWebAddress)});

    // A place in the page moves the page; an address goes to the browser.
    m_opened.clear();
    // A fragment-only link moves within the page and never reaches the opener.
    emit f->Web1->anchorClicked(QUrl(u"#keys"_s));
    EXPECT_TRUE(m_opened.isEmpty());
    saveScreenshot(*f, u"help_centre_keys"_s);
    // A full address is passed to the opener unchanged.
    emit f->Web1->anchorClicked(QUrl(u"https://www.brellis.example"_s));
    EXPECT_EQ(m_opened, QStringList{u"https://www.brellis.example"_s});

    // The exit button hides the help centre.
    f->btn_Exit1->click();
    EXPECT_FALSE(f->isVisible());
}

// When readme.htm is missing, the help browser shows a not-found notice instead of the page.
TEST_F(ExtrasTest, HelpCentreWithoutThePageSaysSo)
{
    // Deleted before the form is first opened, so loading fails.
    QFile::remove(AppPaths::path(u"readme.htm"_s));
    auto *f = openShown<TF_Rjbz>(u"TF_Rjbz"_s);
    EXPECT_TRUE(f->Web1->toPlainText().startsWith(u"找不到帮助文件："_s));
}

// Both the daily tip and the about box open modally from the help centre, and each is inspected
// and closed inside its own loop.
TEST_F(ExtrasTest, HelpCentreOpensTheDailyTipAndTheAboutBox)
{
    auto *help = openShown<TF_Rjbz>(u"TF_Rjbz"_s);
    QStringList seen;
    // Each modal window is looked at and closed as soon as it shows.
    const auto closeWhenShown = [&seen](const QString &key) {
        // A zero-delay timer queued before the click runs once the modal loop has started, while
        // the window is up.
        QTimer::singleShot(0, [&seen, key] {
            FormDialog *f = FormRegistry::instance().form(key);
            seen << key + (f->isVisible() ? u" shown"_s : u" hidden"_s);
            // The about box records its home link text and is closed by a click on its picture;
            // the daily tip is closed with Esc.
            if (auto *about = qobject_cast<TF_About *>(f)) {
                seen << about->homeUrl->text();
                saveScreenshot(*about, u"about"_s);
                QTest::mouseClick(about->Image1, Qt::LeftButton);
            } else {
                QTest::keyClick(f, Qt::Key_Escape);
            }
        });
    };
    closeWhenShown(u"TF_Mryt"_s);
    // The click returns only after the modal window has been closed by the queued lambda.
    help->btn_Mryt->click();
    closeWhenShown(u"TF_About"_s);
    help->btn_About->click();

    // Three entries are expected: one per window shown, plus the about box's link text.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], u"TF_Mryt shown"_s);
    EXPECT_EQ(seen[1], u"TF_About shown"_s);
    EXPECT_TRUE(seen[2].contains(ProductInfo::text(ProductInfo::Text::MakerWebAddress)));
    EXPECT_FALSE(FormRegistry::instance().form(u"TF_About"_s)->isVisible());
    // Closing the child windows leaves the help centre open.
    EXPECT_TRUE(help->isVisible());
}

// ---- Screen lock ------------------------------------------------------------

TEST_F(ExtrasTest, LockOpensOnlyForTheOperatorsPassword)
{
    // Admin gets a hashed password, so the empty field no longer unlocks.
    exec(u"UPDATE jxc_admin SET a_pwd = ? WHERE a_name = 'admin'"_s,
         {Users::storedPassword(u"pa$s.9"_s)});
    // A second operator whose password must not unlock admin's lock.
    exec(u"INSERT INTO jxc_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje) "
         "VALUES ('100002', '李四', '100001', ?, 0)"_s,
         {Users::storedPassword(u"secret"_s)});

    auto *f = openShown<TF_Xtsd>(u"TF_Xtsd"_s);
    // The lock names the current session operator.
    EXPECT_EQ(f->lAdmin->text(), u"admin"_s);
    EXPECT_EQ(f->btnOK->text(), u"解    锁(F5)"_s);
    EXPECT_EQ(f->tpwd->echoMode(), QLineEdit::Password);
    saveScreenshot(*f, u"screen_lock"_s);

    // An empty field, another operator's password, a prefix and a longer string are all refused.
    // Each refusal keeps the lock up, shows one message and empties the field.
    for (const QString &wrong : {QString(), u"secret"_s, u"pa$s"_s, u"pa$s.99"_s}) {
        m_messages.clear();
        f->tpwd->setText(wrong);
        f->btnOK->click();
        EXPECT_TRUE(f->isVisible()) << wrong.toStdString();
        EXPECT_EQ(m_messages.texts(), QStringList{u"用户密码错误，请重新输入！"_s})
            << wrong.toStdString();
        EXPECT_TRUE(f->tpwd->text().isEmpty()) << wrong.toStdString();
    }

    // Every way of closing but the password leaves the lock.
    QTest::keyClick(f->tpwd, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    f->close();
    EXPECT_TRUE(f->isVisible());
    f->reject();
    EXPECT_TRUE(f->isVisible());
    QCloseEvent altF4;
    QApplication::sendEvent(f, &altF4);
    EXPECT_TRUE(f->isVisible());

    m_messages.clear();
    // Blanks around the password are ignored, and F5 in the field unlocks the same way the button
    // does.
    f->tpwd->setText(u"  pa$s.9 "_s);
    QTest::keyClick(f->tpwd, Qt::Key_F5);
    EXPECT_FALSE(f->isVisible());
    // Unlocking accepts the dialog rather than merely hiding it.
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_TRUE(m_messages.shown().isEmpty());

    // The next lock starts empty; the button unlocks as F5 does.
    f->formActivate();
    f->show();
    EXPECT_TRUE(f->tpwd->text().isEmpty());
    f->tpwd->setText(u"pa$s.9"_s);
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible());
}

// When another operator is current, the lock takes that operator's password, not admin's.
TEST_F(ExtrasTest, LockOfAnotherOperatorTakesThatOperatorsPassword)
{
    exec(u"INSERT INTO jxc_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje) "
         "VALUES ('100002', '李四', '100001', ?, 0)"_s,
         {Users::storedPassword(u"secret"_s)});
    // The lock reads whoever is the current operator when it opens.
    Session::state().curOperatorName = u"李四"_s;
    auto *f = openShown<TF_Xtsd>(u"TF_Xtsd"_s);
    EXPECT_EQ(f->lAdmin->text(), u"李四"_s);
    f->tpwd->setText(QString());  // admin's empty password is not 李四's
    f->btnOK->click();
    EXPECT_TRUE(f->isVisible());
    f->tpwd->setText(u"secret"_s);
    f->btnOK->click();
    EXPECT_FALSE(f->isVisible());
}

} // namespace
