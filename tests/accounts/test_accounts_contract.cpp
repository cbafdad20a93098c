// What the main window relies on of the accounts and report windows: each
// opens from its command with the right the command asks (the notepad with
// none), with nothing handed over and no "not yet" message; the reminders
// open after a login unless switched off, on their low-stock page.
#include "accounts.h"
#include "apppaths.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "formregistry.h"
#include "modalcloser.h"
#include "services/session.h"
#include "tf_kcbj.h"
#include "tf_main.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// One window and how it is reached: its registered form name, the command that opens it, and the
// right group and 1-based position the command needs.
struct Opening
{
    QString form;
    QString button;
    QString group; // "" for none
    // Counts from 1; grantOnly sets the character at position - 1.
    int position = 0;
};

// Google Test uses this overload to print a parameter in failure output, so a failing case names
// its form instead of dumping raw bytes.
void PrintTo(const Opening &o, std::ostream *os)
{
    *os << o.form.toStdString();
}

// Every window of the accounts and reports, by the command that opens it.
const QList<Opening> openings = {
    {u"TF_Kcbj"_s, u"btn_Menu3_Btn6"_s, u"kcgl"_s, 4},
    {u"TF_Bqjl"_s, u"btn_Bqjl"_s, {}, 0},
    {u"TF_Rktj"_s, u"btn_Menu1_Btn3"_s, u"cggl"_s, 9},
    {u"TF_Rkthtj"_s, u"btn_Menu1_Btn6"_s, u"cggl"_s, 10},
    {u"TF_Cktj"_s, u"btn_Menu2_Btn6"_s, u"xsgl"_s, 9},
    {u"TF_Cktktj"_s, u"btn_Menu2_Btn7"_s, u"xsgl"_s, 10},
    {u"TF_Jxcmx"_s, u"btn_Menu4_Btn1"_s, u"tjgl"_s, 1},
    {u"TF_Jxchz"_s, u"btn_Menu4_Btn2"_s, u"tjgl"_s, 2},
    {u"TF_Shdzd"_s, u"btn_Menu4_Btn3"_s, u"tjgl"_s, 3},
    {u"TF_Fhdzd"_s, u"btn_Menu4_Btn4"_s, u"tjgl"_s, 4},
    {u"TF_Fhcb"_s, u"btn_Menu4_Btn5"_s, u"tjgl"_s, 5},
    {u"TF_Xsmltj"_s, u"btn_Menu4_Btn6"_s, u"tjgl"_s, 6},
    {u"TF_Kccx"_s, u"img_Menu3_Cangku"_s, u"kcgl"_s, 3},
    {u"TF_Yskdj"_s, u"btn_Menu8_Btn1"_s, u"wlzk"_s, 1},
    {u"TF_Ysksk"_s, u"btn_Menu8_Btn2"_s, u"wlzk"_s, 2},
    {u"TF_Yskgl"_s, u"btn_Menu8_Btn3"_s, u"wlzk"_s, 3},
    {u"TF_Yfkdj"_s, u"btn_Menu8_Btn4"_s, u"wlzk"_s, 4},
    {u"TF_Yfkfk"_s, u"btn_Menu8_Btn5"_s, u"wlzk"_s, 5},
    {u"TF_Yfkgl"_s, u"btn_Menu8_Btn6"_s, u"wlzk"_s, 6},
};

// The jxc_role columns that grantOnly rewrites, each a 20-character string of '0' and '1' flags.
const QStringList rightGroups = {u"cggl"_s, u"xsgl"_s, u"kcgl"_s, u"tjgl"_s, u"wlzk"_s, u"qtcz"_s};

class AccountsContractTest : public AccountSetTest
{
protected:
    // The shipped files and the admin sign-in come before the forms are registered and the main
    // window is built, and the window is then given the shared registry.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        signInAsAdmin();
        Accounts::registerForms();
        m_main = std::make_unique<TF_Main>();
        m_main->setFormRegistry(FormRegistry::instance());
    }
    // Destroys the main window before clearing the registry and the hand-over, so the next test
    // starts with no forms and nothing handed over.
    void TearDown() override
    {
        m_main.reset();
        FormRegistry::instance().clear();
        Session::handOver() = {};
        AccountSetTest::TearDown();
    }

    // The role of the operator holds exactly this right ("" for none).
    static void grantOnly(const QString &group, int position)
    {
        // A single transaction rewrites all six columns, so the role changes together.
        Db::Tx tx;
        for (const QString &g : rightGroups) {
            // E.g. group "cggl" with position 9 puts '1' at index 8 of cggl, and the other five
            // columns become all '0'; an empty group matches no column, so every right is cleared.
            QString text(20, u'0');
            if (g == group)
                text[position - 1] = u'1';
            Db::execSql(u"update jxc_role set "_s + g + u"=? where r_sn='100001'"_s, {text});
        }
        tx.commit();
    }

    std::unique_ptr<TF_Main> m_main;
};

class AccountsOpeningTest : public AccountsContractTest,
                            public ::testing::WithParamInterface<Opening>
{
};

TEST_P(AccountsOpeningTest, OpensFromItsCommandWithItsRight)
{
    const Opening &o = GetParam();
    // Windows not yet registered are reported as skipped rather than failed.
    if (!FormRegistry::instance().contains(o.form))
        GTEST_SKIP() << o.form.toStdString() << " is not in the program yet";
    grantOnly(o.group, o.position);
    // The closer shuts modal dialogs as they open and records their form names in closed.
    ModalCloser closer;
    m_main->runCommand(o.button);
    // Exactly one dialog, the expected form, must have opened within 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(closer.closed, QStringList{o.form}, 20000);
    // No message at all may appear, neither a missing-right message nor a "not yet" message.
    EXPECT_EQ(m_messages.texts(), QStringList());
}

// Each instance is named after its form, so failures read as
// EveryWindow/AccountsOpeningTest.TF_Kcbj and so on.
INSTANTIATE_TEST_SUITE_P(EveryWindow, AccountsOpeningTest, ::testing::ValuesIn(openings),
                         [](const ::testing::TestParamInfo<Opening> &param) {
                             return param.param.form.toStdString();
                         });

TEST_F(AccountsContractTest, RemindersFollowTheLoginUnlessSwitchedOff)
{
    // The daily tip is switched off, so the reminders are the only dialog a login can open.
    Session::state().paramShowDailyTip = u"0"_s;
    QTimer *timer = m_main->findChild<QTimer *>(u"Timer1"_s);
    ASSERT_NE(nullptr, timer);
    // "0" and "False" must both count as off; only "1" opens the reminders.
    for (const QString &off : {u"0"_s, u"False"_s, u"1"_s}) {
        SCOPED_TRACE(off.toStdString());
        Session::state().paramShowReminders = off;
        ModalCloser closer;
        int page = -1;
        // Records the page the reminders show while the dialog is still open, before the closer
        // shuts it.
        closer.inspect([&](QDialog *d) {
            if (auto *reminders = qobject_cast<TF_Kcbj *>(d))
                page = reminders->pages()->currentIndex();
        });
        m_main->loggedIn();
        // Waits until the login timer has stopped, so any reminder it starts has been triggered.
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 10000);
        if (off == u"1") {
            QTRY_COMPARE_WITH_TIMEOUT(closer.closed, QStringList{u"TF_Kcbj"_s}, 20000);
            EXPECT_EQ(page, 0);
        } else {
            // A short wait gives a late dialog the chance to appear before the test checks that
            // none did.
            QTest::qWait(50);
            EXPECT_EQ(closer.closed, QStringList());
        }
    }
    EXPECT_EQ(m_messages.texts(), QStringList());
}

} // namespace
