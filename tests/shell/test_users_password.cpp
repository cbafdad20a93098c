// The password change, and the one rule every password comparison keeps:
// typed text is trimmed and escaped as the hashed password was, so a
// password with "$" (hashed with "￥") is taken at the login, the screen
// lock and the next change; what is stored is a hash, never the text.
#include "test_users_support.h"

#include "apppaths.h"
#include "edits.h"
#include "recordeditor.h"
#include "services/passwords.h"
#include "services/session.h"
#include "services/users.h"
#include "tf_admin.h"
#include "tf_login.h"
#include "tf_pwdmodi.h"
#include "tf_xtsd.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using UsersTest::child;
using UsersTest::exec;

namespace {

namespace T = Users::Texts;

// Installs the shipped files, resets the session and hand-over, and logs in as admin. The three
// windows are created on first use and reused across calls within a test.
class PasswordTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::state() = {};
        Session::handOver() = {};
        Session::initProductInfo();
        login(u"admin"_s);
    }
    // Windows are destroyed first, and the style sheet and palette are reset so the next test
    // starts with the default look.
    void TearDown() override
    {
        m_form.reset();
        m_lock.reset();
        m_login.reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(qApp->style()->standardPalette());
        AccountSetTest::TearDown();
    }
    // Only sets session fields; no password is checked.
    static void login(const QString &name)
    {
        Session::State &s = Session::state();
        s.curOperatorName = name;
        s.curRoleSN = u"100001"_s;
        s.curDbFileName = u"jxc.db"_s;
    }
    static QString stored(const QString &name)
    {
        return Db::getSqlValue(u"SELECT a_pwd FROM jxc_admin WHERE a_name = ?"_s, {name});
    }
    // True when the operator's password is kept as the hash of `text` (the
    // typed password as it is escaped).
    static bool hashOf(const QString &name, const QString &text)
    {
        // The stored text must carry the pbkdf2-sha256$ prefix and pass Passwords::verify.
        const QString s = stored(name);
        return s.startsWith(u"pbkdf2-sha256$"_s) && Passwords::verify(text, s);
    }

    TF_PwdModi &openForm()
    {
        // Reused across calls. Each opening runs formActivate, which the test expects to empty the
        // edits.
        if (!m_form)
            m_form = std::make_unique<TF_PwdModi>();
        m_form->formActivate();
        m_form->show();
        return *m_form;
    }
    // Changes the password through the window; true when it closed.
    bool change(const QString &old, const QString &typed, const QString &again)
    {
        TF_PwdModi &f = openForm();
        f.tOldPwd->setText(old);
        f.tnewpwd->setText(typed);
        f.tnewpwd2->setText(again);
        // F5 from the second new-password edit submits; a hidden window means the change was
        // taken.
        QTest::keyClick(f.tnewpwd2, Qt::Key_F5);
        return !f.isVisible();
    }
    // The login dialog with the built-in set and the operator chosen.
    bool loginWith(const QString &name, const QString &typed)
    {
        if (!m_login)
            m_login = std::make_unique<TF_Login>();
        m_login->formActivate();
        m_login->show();
        auto *admins = child<QComboBox>(m_login.get(), u"comAdmin"_s);
        // findText returns -1 for an unknown name, so the EXPECT_GE below catches an operator
        // missing from the list.
        admins->setCurrentIndex(admins->findText(name));
        EXPECT_GE(admins->currentIndex(), 0);
        child<QLineEdit>(m_login.get(), u"tpwd"_s)->setText(typed);
        child<QPushButton>(m_login.get(), u"btnOK"_s)->click();
        return m_login->result() == QDialog::Accepted && !m_login->isVisible();
    }
    // The screen lock of the operator logged in now.
    bool unlockWith(const QString &typed)
    {
        if (!m_lock)
            m_lock = std::make_unique<TF_Xtsd>();
        m_lock->formActivate();
        m_lock->show();
        m_lock->tpwd->setText(typed);
        m_lock->btnOK->click();
        const bool open = !m_lock->isVisible();
        // Hidden after reading, so a refused unlock does not leave the lock showing into the next
        // step.
        m_lock->hide();
        return open;
    }

    std::unique_ptr<TF_PwdModi> m_form;
    std::unique_ptr<TF_Xtsd> m_lock;
    std::unique_ptr<TF_Login> m_login;
};

TEST_F(PasswordTest, RefusalsComeInOrderAndKeepTheInput)
{
    // Sets admin's password to the stored form of "ol.d", which the third case types with spaces
    // around it.
    exec(u"UPDATE jxc_admin SET a_pwd = ? WHERE a_name = 'admin'"_s,
         {Users::storedPassword(u"ol.d"_s)});
    TF_PwdModi &f = openForm();
    EXPECT_EQ(f.windowTitle(), u"修改密码"_s);
    EXPECT_EQ(f.aname->text(), u"admin"_s);
    for (QLineEdit *e : {f.tOldPwd, static_cast<QLineEdit *>(f.tnewpwd), static_cast<QLineEdit *>(f.tnewpwd2)})
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.btnOK->text(), u"修改(F5)"_s);
    EXPECT_EQ(f.btnExit->text(), u"退出(Esc)"_s);
    saveScreenshot(f, u"password_change"_s);

    struct Case
    {
        const char *name;
        QString old, typed, again;
        QString shown;
        bool closed;
    };
    // In "wrong old one", "a" and " a " match once trimmed, so the new-password check passes and
    // the old-password check refuses.
    const QList<Case> cases{
        // The new passwords are compared first, even with a wrong old one.
        {"new ones differ", u"wrong"_s, u"a"_s, u"b"_s, T::newPasswordsDiffer, false},
        {"wrong old one", u"wrong"_s, u"a"_s, u" a "_s, T::wrongOldPassword, false},
        {"old one untrimmed", u" ol.d  "_s, u"n1"_s, u"n1"_s, T::passwordChanged, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        EXPECT_EQ(change(c.old, c.typed, c.again), c.closed);
        EXPECT_EQ(m_messages.texts(), QStringList{c.shown});
        EXPECT_EQ(m_messages.shown().first().title, u"系统提示"_s);
        if (!c.closed) {
            // A refused change keeps the second new password as typed.
            EXPECT_EQ(m_form->tnewpwd2->text(), c.again);
        }
    }
    EXPECT_TRUE(hashOf(u"admin"_s, u"n1"_s));
    // The next opening starts empty.
    openForm();
    EXPECT_TRUE(m_form->tOldPwd->text().isEmpty());
    EXPECT_TRUE(m_form->tnewpwd->text().isEmpty());
}

// Each case sets its password from the previous one, starting from empty. It checks the stored
// hash, then that the old and wrong passwords fail the change, lock and login, then that the new
// one passes them.
TEST_F(PasswordTest, EachPasswordIsKeptAsAHashAndTakenAtLoginLockAndChange)
{
    struct Case
    {
        const char *what;
        QString typed;
        QString wrong;
    };
    const QList<Case> cases{
        {"dot", u"a.b"_s, u"a.c"_s},
        {"dollar", u"x$y"_s, u"x$"_s},
        {"Chinese and digits", u"密码12"_s, u"密码"_s},
        {"empty", QString(), u"x"_s},
    };
    QString current; // a new set's admin has none
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set, through the password change.
        m_messages.clear();
        ASSERT_TRUE(change(current, c.typed, c.typed));
        EXPECT_EQ(m_messages.texts(), QStringList{T::passwordChanged});
        const QString kept = stored(u"admin"_s);
        if (c.typed.isEmpty()) {
            // An empty password is kept as an empty string, not as a hash.
            EXPECT_EQ(kept, QString());
        } else {
            EXPECT_TRUE(hashOf(u"admin"_s, Users::storedText(c.typed))) << kept.toStdString();
            // The escaped password text must not appear inside the stored value.
            EXPECT_FALSE(kept.contains(Users::storedText(c.typed))) << kept.toStdString();
        }

        // The old password and a wrong one no longer pass the change.
        for (const QString &old : {current, c.wrong}) {
            m_messages.clear();
            EXPECT_FALSE(change(old, u"n"_s, u"n"_s)) << old.toStdString();
            EXPECT_EQ(m_messages.texts(), QStringList{T::wrongOldPassword});
        }
        m_form->hide();
        EXPECT_EQ(stored(u"admin"_s), kept);

        // Lock and unlock.
        m_messages.clear();
        EXPECT_FALSE(unlockWith(c.wrong));
        EXPECT_EQ(m_messages.texts(), QStringList{T::wrongUnlockPassword});
        EXPECT_TRUE(unlockWith(c.typed));

        // Log in; the hint tells an empty password only.
        m_messages.clear();
        EXPECT_FALSE(loginWith(u"admin"_s, c.wrong));
        EXPECT_EQ(m_messages.texts(), QStringList{T::wrongLoginPassword});
        // The hint shows only while the password is empty.
        EXPECT_EQ(child<QLabel>(m_login.get(), u"lMsg"_s)->text(),
                  c.typed.isEmpty() ? u"初始密码为空"_s : QString());
        EXPECT_TRUE(loginWith(u"admin"_s, c.typed));
        EXPECT_EQ(Session::state().curOperatorName, u"admin"_s);
        current = c.typed;
    }
}

TEST_F(PasswordTest, NewPasswordEditsDropTheCharactersTypedTextNeverCarries)
{
    TF_PwdModi &f = openForm();
    // Both edits drop ', =, " and @ but keep $.
    QTest::keyClicks(f.tnewpwd, u"a'b=c$d"_s);
    QTest::keyClicks(f.tnewpwd2, u"a\"b@c$d"_s);
    EXPECT_EQ(f.tnewpwd->text(), u"abc$d"_s);
    EXPECT_EQ(f.tnewpwd2->text(), u"abc$d"_s);
    // Enter moves on to the next edit.
    f.tOldPwd->setFocus();
    QTest::keyClick(f.tOldPwd, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.tnewpwd);
    QTest::keyClick(f.tnewpwd, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(PasswordTest, DollarPasswordIsStoredEscapedAndTakenAtLoginLockAndChange)
{
    // " a$b.1 " and "a$b.1" match once trimmed, and the hash is made from the escaped "a￥b.1".
    ASSERT_TRUE(change(QString(), u" a$b.1 "_s, u"a$b.1"_s));
    EXPECT_TRUE(hashOf(u"admin"_s, u"a￥b.1"_s));

    EXPECT_TRUE(unlockWith(u"a$b.1"_s));
    EXPECT_FALSE(unlockWith(u"a￥b.1x"_s));

    m_messages.clear();
    // Cleared so the later check shows that the successful login set the name.
    Session::state().curOperatorName.clear();
    EXPECT_FALSE(loginWith(u"admin"_s, u"a$b"_s));
    EXPECT_TRUE(loginWith(u"admin"_s, u"a$b.1"_s));
    EXPECT_EQ(Session::state().curOperatorName, u"admin"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"用户密码不正确，请重新输入！"_s});

    m_messages.clear();
    EXPECT_TRUE(change(u"a$b.1"_s, u"c$"_s, u"c$"_s));
    EXPECT_EQ(m_messages.texts(), QStringList{T::passwordChanged});
    EXPECT_TRUE(hashOf(u"admin"_s, u"c￥"_s));
}

// An operator added through the operator editor with "$9" is hashed from "￥9". Login with "$9" and
// unlock with " $9" (trimmed) must both pass.
TEST_F(PasswordTest, OperatorEditorPasswordWithDollarLogsIn)
{
    TF_Admin window;
    window.formActivate();
    window.show();
    ModalScript script({{u"TF_Admin_Add"_s, [](QWidget *w) {
        auto *e = static_cast<RecordEditor *>(w);
        e->setText(u"tname"_s, u"出纳"_s);
        e->setText(u"tpwd"_s, u"$9"_s);
        e->setText(u"tpwd1"_s, u"$9"_s);
        e->saveValue();
    }}});
    window.runAction(u"btn_Add"_s);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(hashOf(u"出纳"_s, u"￥9"_s));
    EXPECT_TRUE(loginWith(u"出纳"_s, u"$9"_s));
    EXPECT_EQ(Session::state().curOperatorName, u"出纳"_s);
    EXPECT_TRUE(unlockWith(u" $9"_s));
}

} // namespace
