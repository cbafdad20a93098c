// The operator window and its editors: the guards and messages in order,
// the stored forms of names and passwords, copy and paste, and the login
// state that follows an operator who modifies himself.
#include "test_users_support.h"

#include "adminforms.h"
#include "apppaths.h"
#include "combos.h"
#include "db/connection.h"
#include "edits.h"
#include "formregistry.h"
#include "services/passwords.h"
#include "services/session.h"
#include "services/users.h"
#include "startup.h"
#include "tf_admin.h"
#include "tf_main.h"
#include "tf_pwdmodi.h"
#include "tf_role.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using UsersTest::child;
using UsersTest::exec;

namespace {

namespace T = Users::Texts;

// Fixture: a fresh session logged in as admin with role 100001, plus a second role 100002 that the
// role combos list and that addOperator uses by default.
class OperatorTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The whole state and the hand-over data are cleared first, so only the fields set below
        // are in force.
        Session::state() = {};
        Session::handOver() = {};
        Session::State &s = Session::state();
        s.curOperatorName = u"admin"_s;
        s.curRoleSN = u"100001"_s;
        s.curDbFileName = u"jxc.db"_s;
        s.curAccountSetName = u"总店"_s;
        Session::loadSettings();
        exec(u"INSERT INTO jxc_role (r_sn, r_name, cggl) VALUES ('100002', '收银员', '1')"_s);
    }
    void TearDown() override
    {
        // The main window is detached first, since one test points Startup at a TF_Main on the
        // stack.
        Startup::setMainWindow(nullptr);
        m_window.reset();
        FormRegistry::instance().clear();
        AccountSetTest::TearDown();
    }

    // Writes the name and password exactly as given, bypassing the editors, so tests can plant a
    // stored form such as 李￥四 or a ready hash; the rounding amount starts at 0.
    static void addOperator(const QString &sn, const QString &storedName,
                            const QString &role = u"100002"_s, const QString &storedPwd = {})
    {
        exec(u"INSERT INTO jxc_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje) VALUES (?, ?, ?, ?, 0)"_s,
             {sn, storedName, role, storedPwd});
    }
    // name|role|password|rounding amount; the password as "hash" when it is
    // kept in the hash form, else as stored.
    static QString operatorRow(const QString &sn)
    {
        const Db::Rows rows = Db::openQuerySelect(
            u"SELECT a_name, r_sn, a_pwd, a_zreoje FROM jxc_admin WHERE a_sn = ?"_s, {sn});
        if (rows.isEmpty())
            return u"<none>"_s;
        const QString password = rows[0].text(u"a_pwd"_s);
        return rows[0].text(u"a_name"_s) + u'|' + rows[0].text(u"r_sn"_s) + u'|'
            + (Passwords::isHashed(password) ? u"hash"_s : password) + u'|'
            + rows[0].text(u"a_zreoje"_s);
    }
    static QString storedPassword(const QString &sn)
    {
        // The raw a_pwd value, for checking that a hash was kept or copied unchanged.
        return Db::getSqlValue(u"SELECT a_pwd FROM jxc_admin WHERE a_sn = ?"_s, {sn});
    }

    TF_Admin &openWindow()
    {
        // One window per test; reopening reactivates the same instance, which is how the paste
        // state is checked across openings.
        if (!m_window)
            m_window = std::make_unique<TF_Admin>();
        m_window->formActivate();
        m_window->show();
        return *m_window;
    }
    // A failing ASSERT here returns only from this helper; the calling test goes on.
    void select(const QString &sn) { ASSERT_TRUE(m_window->grid()->locate(u"a_sn"_s, sn)) << sn.toStdString(); }
    QStringList shownNames() const
    {
        QStringList names;
        // shownRows follows the current search, so this lists only the visible operators, in grid
        // order.
        for (int row : m_window->grid()->shownRows())
            names << m_window->grid()->text(row, u"a_name"_s);
        return names;
    }
    static QStringList comboTexts(QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    std::unique_ptr<TF_Admin> m_window;
};

TEST_F(OperatorTest, ListShowsOperatorsWithTheirRoleAndCanBeSearched)
{
    addOperator(u"100002"_s, u"张三"_s);
    addOperator(u"100003"_s, u"王￥五"_s);
    // The list joins the role table, so an operator whose role row is missing is left out and the
    // footer counts 3.
    addOperator(u"100004"_s, u"孤儿"_s, u"999999"_s); // role row missing: not listed
    TF_Admin &w = openWindow();
    EXPECT_EQ(w.windowTitle(), u"操作员设置"_s);
    EXPECT_EQ(w.grid()->shownFields(), (QStringList{u"a_sn"_s, u"a_name"_s, u"r_name"_s}));
    EXPECT_EQ(w.grid()->column(u"a_name"_s).caption, u"用户名称"_s);
    EXPECT_EQ(w.grid()->column(u"r_name"_s).caption, u"所属角色"_s);
    EXPECT_FALSE(w.grid()->isColumnShown(u"a_pwd"_s));
    EXPECT_FALSE(w.grid()->isColumnShown(u"a_zreoje"_s));
    EXPECT_EQ(shownNames(), (QStringList{u"admin"_s, u"张三"_s, u"王￥五"_s}));
    EXPECT_EQ(w.grid()->footerText(u"a_sn"_s), u"3"_s);
    // Row 1 is 张三, shown with the name of role 100002.
    EXPECT_EQ(w.grid()->text(1, u"r_name"_s), u"收银员"_s);
    for (const char *name : {"btn_Add", "btn_Modi", "btn_Dele", "btn_Exit", "btnSearch2"})
        EXPECT_NE(w.button(QString::fromLatin1(name)), nullptr) << name;
    saveScreenshot(w, u"admin_list"_s);

    // Searches match the name without regard to case, or the number; a typed $ finds the stored ￥;
    // 100 matches every number; an empty key shows all.
    const QList<std::pair<QString, QStringList>> searches{
        {u"ADM"_s, {u"admin"_s}},
        {u"100002"_s, {u"张三"_s}},
        {u"王$"_s, {u"王￥五"_s}},
        {u"100"_s, {u"admin"_s, u"张三"_s, u"王￥五"_s}},
        {u""_s, {u"admin"_s, u"张三"_s, u"王￥五"_s}},
    };
    for (const auto &[key, names] : searches) {
        w.searchEdit()->setText(key);
        QTest::keyClick(w.searchEdit(), Qt::Key_F2);
        EXPECT_EQ(shownNames(), names) << key.toStdString();
    }
    // Characters that typed text never carries are dropped as they are typed.
    w.searchEdit()->clear();
    // The quote and the percent sign are dropped as they are typed, leaving adm.
    QTest::keyClicks(w.searchEdit(), u"a'd%m"_s);
    EXPECT_EQ(w.searchEdit()->text(), u"adm"_s);
}

TEST_F(OperatorTest, DeleteGuardsComeInOrderBeforeTheQuestion)
{
    // Each case sets up one operator, at most one document naming him, and the login, then expects
    // exactly the listed messages; the order tested is business, then built-in, then logged in,
    // then the question.
    struct Case
    {
        const char *name;
        QString sn;
        QString storedName;
        QString business;   // a document table naming the operator
        bool loggedIn;
        QList<Dialogs::Answer> answers;
        QStringList shown;
        bool deleted;
    };
    const QList<Case> cases{
        {"purchase receipt", u"100002"_s, u"采购员"_s, u"jxc_jhd"_s, false, {},
         {T::operatorHasBusiness}, false},
        {"sale", u"100002"_s, u"采购员"_s, u"jxc_lsxsd"_s, false, {}, {T::operatorHasBusiness}, false},
        {"business before built-in", u"100001"_s, u"admin"_s, u"jxc_jhd"_s, false, {},
         {T::operatorHasBusiness}, false},
        {"built-in", u"100001"_s, u"admin"_s, {}, false, {}, {T::builtInOperator}, false},
        {"built-in before logged in", u"100001"_s, u"admin"_s, {}, true, {}, {T::builtInOperator},
         false},
        {"business before logged in", u"100002"_s, u"采购员"_s, u"jxc_lsxsd"_s, true, {},
         {T::operatorHasBusiness}, false},
        {"logged in", u"100002"_s, u"采购员"_s, {}, true, {}, {T::loggedInOperator}, false},
        // Other documents do not keep an operator.
        {"purchase return only", u"100002"_s, u"采购员"_s, u"jxc_thd"_s, false,
         {Dialogs::Answer::Yes}, {T::deleteOperatorQuestion}, true},
        {"answered no", u"100002"_s, u"采购员"_s, {}, false, {Dialogs::Answer::No},
         {T::deleteOperatorQuestion}, false},
        {"answered yes", u"100002"_s, u"采购员"_s, {}, false, {Dialogs::Answer::Yes},
         {T::deleteOperatorQuestion}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from admin alone and three empty document tables, so rows from the
        // previous case cannot trip a guard.
        exec(u"DELETE FROM jxc_admin WHERE a_sn <> '100001'"_s);
        for (const char *table : {"jxc_jhd", "jxc_lsxsd", "jxc_thd"})
            exec(u"DELETE FROM "_s + QString::fromLatin1(table));
        if (c.sn != u"100001"_s)
            addOperator(c.sn, c.storedName);
        if (!c.business.isEmpty())
            exec(u"INSERT INTO "_s + c.business + u" (gl_djh, a_name) VALUES ('X1', ?)"_s,
                 {c.storedName});
        // 别人 is a name other than the case's operator, so the logged-in guard stays quiet.
        Session::state().curOperatorName = c.loggedIn ? c.storedName : u"别人"_s;
        m_messages.clear();
        for (Dialogs::Answer a : c.answers)
            m_messages.queue(a);

        TF_Admin &w = openWindow();
        select(c.sn);
        w.runAction(u"btn_Dele"_s);
        EXPECT_EQ(m_messages.texts(), c.shown);
        EXPECT_TRUE(m_messages.allAnswered());
        // The deletion must show in the table and in the grid alike.
        EXPECT_EQ(operatorRow(c.sn) == u"<none>"_s, c.deleted);
        EXPECT_EQ(w.grid()->locate(u"a_sn"_s, c.sn), !c.deleted);
    }
}

TEST_F(OperatorTest, AddEditorRefusesInOrderAndStoresEscapedTexts)
{
    addOperator(u"100002"_s, u"李￥四"_s);
    TF_Admin &w = openWindow();
    ModalScript script({{u"TF_Admin_Add"_s, [this](QWidget *e) {
        auto *editor = static_cast<RecordEditor *>(e);
        EXPECT_EQ(editor->windowTitle(), u"增加操作员"_s);
        auto *roles = child<QComboBox>(e, u"comRole"_s);
        EXPECT_EQ(comboTexts(roles), (QStringList{u"系统管理员"_s, u"收银员"_s}));
        EXPECT_EQ(roles->currentIndex(), 0);
        EXPECT_TRUE(roles->isEnabled());
        EXPECT_EQ(child<QLineEdit>(e, u"tname"_s)->maxLength(), 16);
        EXPECT_EQ(child<QLineEdit>(e, u"tpwd"_s)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<QLineEdit>(e, u"tpwd1"_s)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<NumberEdit>(e, u"tzreoje"_s)->value(), 0.0);
        saveScreenshot(*e, u"admin_add"_s);

        // Each try fails one check after passing the earlier ones, so the four messages prove the
        // order: name required, passwords equal, name free. The third try shows that the passwords
        // are compared without their outer blanks.
        const struct
        {
            QString name, pwd, pwd1;
        } tries[]{
            {u"  "_s, u"1"_s, u"2"_s},          // empty name first
            {u"新人"_s, u"1"_s, u"2"_s},        // then the passwords
            {u"ADMIN"_s, u" x "_s, u"x"_s},     // then the name, ignoring case
            {u"李$四"_s, {}, {}},               // compared as stored: 李￥四
        };
        for (const auto &t : tries) {
            editor->setText(u"tname"_s, t.name);
            editor->setText(u"tpwd"_s, t.pwd);
            editor->setText(u"tpwd1"_s, t.pwd1);
            QTest::keyClick(editor->field(u"tname"_s), Qt::Key_F5);
            EXPECT_TRUE(editor->isVisible());
        }
        EXPECT_EQ(m_messages.texts(),
                  (QStringList{T::nameRequired, T::passwordsDiffer, T::nameTaken, T::nameTaken}));
        // The accepted name is trimmed and its $ stored as ￥; tpwd1's trailing blank is ignored as
        // above, and the password is stored hashed from its ￥ form, as the checks after the editor
        // closes show.
        editor->setText(u"tname"_s, u" 张$三 "_s);
        editor->setText(u"tpwd"_s, u"p$ss.(1)"_s);
        editor->setText(u"tpwd1"_s, u"p$ss.(1) "_s);
        roles->setCurrentIndex(1);
        editor->setMoney(u"tzreoje"_s, 12.5);
        editor->okButton()->click();
    }}});
    w.runAction(u"btn_Add"_s);
    EXPECT_TRUE(script.done());
    // The new operator takes the next number after 100002.
    EXPECT_EQ(operatorRow(u"100003"_s), u"张￥三|100002|hash|12.5"_s);
    EXPECT_TRUE(Passwords::verify(u"p￥ss.(1)"_s, storedPassword(u"100003"_s)));
    // passwordMatches takes the typed form with $ and still matches the hash made from the ￥ form.
    EXPECT_TRUE(Users::passwordMatches(u"张￥三"_s, u"p$ss.(1)"_s));
    EXPECT_EQ(w.grid()->currentText(u"a_sn"_s), u"100003"_s);
    EXPECT_EQ(w.grid()->currentText(u"r_name"_s), u"收银员"_s);
}

TEST_F(OperatorTest, ModifyEditorKeepsThePasswordUnlessOneIsTyped)
{
    // Made once: a hash takes its time by design.
    const QString old = Users::storedPassword(u"o$ld"_s);
    struct Case
    {
        const char *name;
        std::optional<QString> pwd; // nullopt: left as shown, empty
        QString takes;              // the password the operator logs in with after
        QString refused;
    };
    // refused is a password that must not log in afterwards; blanks count as no password typed, so
    // the old one stays.
    const QList<Case> cases{
        {"left empty", std::nullopt, u"o$ld"_s, u"n$w"_s},
        {"blanks typed", u"   "_s, u"o$ld"_s, u"   "_s},
        {"typed", u"n$w"_s, u"n$w"_s, u"o$ld"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(u"DELETE FROM jxc_admin WHERE a_sn <> '100001'"_s);
        // The parentheses in the stored name must come through the modify unchanged.
        addOperator(u"100002"_s, u"收银(1)"_s, u"100002"_s, old);
        exec(u"UPDATE jxc_admin SET a_zreoje = 3.5 WHERE a_sn = '100002'"_s);
        TF_Admin &w = openWindow();
        select(u"100002"_s);
        ModalScript script({{u"TF_Admin_Modi"_s, [&c](QWidget *e) {
            auto *editor = static_cast<RecordEditor *>(e);
            EXPECT_EQ(editor->windowTitle(), u"修改操作员"_s);
            EXPECT_EQ(editor->text(u"tname"_s), u"收银(1)"_s);
            EXPECT_EQ(editor->text(u"comRole"_s), u"收银员"_s);
            EXPECT_TRUE(editor->field(u"comRole"_s)->isEnabled());
            // The stored password is never read back into the editor.
            EXPECT_EQ(editor->text(u"tpwd"_s), QString());
            EXPECT_EQ(editor->text(u"tpwd1"_s), QString());
            EXPECT_EQ(editor->money(u"tzreoje"_s), 3.5);
            if (c.pwd) {
                editor->setText(u"tpwd"_s, *c.pwd);
                editor->setText(u"tpwd1"_s, *c.pwd);
            }
            // Its own name is no duplicate.
            QTest::keyClick(editor->field(u"tname"_s), Qt::Key_F5);
        }}});
        w.runAction(u"btn_Modi"_s);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(operatorRow(u"100002"_s), u"收银(1)|100002|hash|3.5"_s);
        // The stored hash is untouched exactly when the old password should still work; a typed
        // password replaces it.
        EXPECT_EQ(storedPassword(u"100002"_s) == old, c.takes == u"o$ld"_s);
        EXPECT_TRUE(Users::passwordMatches(u"收银(1)"_s, c.takes));
        EXPECT_FALSE(Users::passwordMatches(u"收银(1)"_s, c.refused));
        // No message in any case: leaving both password fields empty on modify is no mismatch.
        EXPECT_TRUE(m_messages.texts().isEmpty());
    }
}

TEST_F(OperatorTest, ModifyEditorRefusesAndKeepsTheBuiltInOperatorsRole)
{
    addOperator(u"100002"_s, u"张三"_s);
    TF_Admin &w = openWindow();
    select(u"100001"_s);
    ModalScript script({{u"TF_Admin_Modi"_s, [this](QWidget *e) {
        auto *editor = static_cast<RecordEditor *>(e);
        auto *roles = child<QComboBox>(e, u"comRole"_s);
        EXPECT_FALSE(roles->isEnabled());
        EXPECT_EQ(roles->currentText(), u"系统管理员"_s);
        saveScreenshot(*e, u"admin_modify"_s);
        editor->setText(u"tname"_s, u"张三"_s);
        // Three failing saves, with the other operator's name, an empty name, then mismatched
        // passwords; each adds its message and the editor stays open.
        editor->saveValue();
        editor->setText(u"tname"_s, u""_s);
        editor->saveValue();
        editor->setText(u"tname"_s, u"admin"_s);
        editor->setText(u"tpwd1"_s, u"x"_s);
        editor->saveValue();
        EXPECT_EQ(m_messages.texts(), (QStringList{T::nameTaken, T::nameRequired, T::passwordsDiffer}));
        editor->setText(u"tpwd1"_s, editor->text(u"tpwd"_s));
        roles->setCurrentIndex(1); // disabled on screen; the role stays whatever it shows
        editor->saveValue();
    }}});
    w.runAction(u"btn_Modi"_s);
    EXPECT_TRUE(script.done());
    // The role stays 100001, and the empty password stays empty rather than being hashed.
    EXPECT_EQ(operatorRow(u"100001"_s), u"admin|100001||0"_s);
}

TEST_F(OperatorTest, ModifyingTheLoggedInOperatorCarriesTheLoginStateAndPane)
{
    addOperator(u"100002"_s, u"收银"_s, u"100002"_s);
    addOperator(u"100003"_s, u"别人"_s, u"100002"_s);
    Session::state().curOperatorName = u"收银"_s;
    Session::state().curRoleSN = u"100002"_s;
    // A real main window, so the login pane can be checked after the edit.
    TF_Main main;
    Startup::setMainWindow(&main);
    main.refreshLoginPanes();
    auto *pane = main.findChild<QLabel *>(u"RzStatusPane_Admin"_s);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->text(), u"操作员：收银"_s);

    TF_Admin &w = openWindow();
    // Another operator's change leaves the login alone.
    select(u"100003"_s);
    // Renaming another operator must leave the session untouched.
    ModalScript other({{u"TF_Admin_Modi"_s, [](QWidget *e) {
        static_cast<RecordEditor *>(e)->setText(u"tname"_s, u"别人2"_s);
        static_cast<RecordEditor *>(e)->saveValue();
    }}});
    w.runAction(u"btn_Modi"_s);
    EXPECT_EQ(Session::state().curOperatorName, u"收银"_s);

    select(u"100002"_s);
    ModalScript self({{u"TF_Admin_Modi"_s, [](QWidget *e) {
        auto *editor = static_cast<RecordEditor *>(e);
        // Self-edit: the name is trimmed and stored with ￥, and the role is switched to 100001 by
        // its code.
        editor->setText(u"tname"_s, u" 前台$1 "_s);
        editor->selectCode(u"comRole"_s, u"100001"_s);
        editor->saveValue();
    }}});
    w.runAction(u"btn_Modi"_s);
    EXPECT_TRUE(self.done());
    // The session's name and role and the pane all follow the stored forms.
    EXPECT_EQ(Session::state().curOperatorName, u"前台￥1"_s);
    EXPECT_EQ(Session::state().curRoleSN, u"100001"_s);
    EXPECT_EQ(pane->text(), u"操作员：前台￥1"_s);
    // And the new name is the one the delete guard protects.
    m_messages.clear();
    w.runAction(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{T::loggedInOperator});
}

TEST_F(OperatorTest, PasteAddsAnOperatorFromTheCopyEachTime)
{
    // admin gets a hashed password and a rounding amount of 0.5, so the copy has both to carry.
    exec(u"UPDATE jxc_admin SET a_pwd = ?, a_zreoje = 0.5 WHERE a_sn = '100001'"_s,
         {Users::storedPassword(u"pw$"_s)});
    const QString copied = storedPassword(u"100001"_s);
    TF_Admin &w = openWindow();
    QMenu *menu = w.popupMenu();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << (a->isSeparator() ? u"|"_s : a->text());
    EXPECT_EQ(captions, (QStringList{u"增加(&V)"_s, u"修改(&W)"_s, u"删除(&X)"_s, u"|"_s,
                                     u"复制操作员(&Y)"_s, u"粘贴操作员(&Z)"_s}));
    QAction *paste = menu->findChild<QAction *>(u"btnRPaste"_s);
    // The popup signal makes the window refresh the paste action's state; without a copy the
    // action stays disabled.
    emit w.grid()->popupRequested(QPoint());
    EXPECT_FALSE(paste->isEnabled());

    select(u"100001"_s);
    menu->findChild<QAction *>(u"btnRCopy"_s)->trigger();
    emit w.grid()->popupRequested(QPoint());
    EXPECT_TRUE(paste->isEnabled());
    paste->trigger();
    paste->trigger();
    // Each paste makes a new operator named after the copy plus his new number, with the copied
    // role, hash and amount.
    EXPECT_EQ(operatorRow(u"100002"_s), u"复制 admin100002|100001|hash|0.5"_s);
    EXPECT_EQ(operatorRow(u"100003"_s), u"复制 admin100003|100001|hash|0.5"_s);
    // The copy carries the hash: the pasted operators log in as admin does.
    for (const QString &sn : {u"100002"_s, u"100003"_s})
        EXPECT_EQ(storedPassword(sn), copied) << sn.toStdString();
    EXPECT_TRUE(Users::passwordMatches(u"复制 admin100002"_s, u"pw$"_s));
    EXPECT_FALSE(Users::passwordMatches(u"复制 admin100003"_s, u"pw"_s));
    // The grid moves to the last pasted row.
    EXPECT_EQ(w.grid()->currentText(u"a_sn"_s), u"100003"_s);

    // The next opening forgets that something was copied.
    w.formClose();
    openWindow();
    emit w.grid()->popupRequested(QPoint());
    EXPECT_FALSE(paste->isEnabled());
    w.runAction(u"btnRPaste"_s);
    EXPECT_EQ(operatorRow(u"100004"_s), u"<none>"_s);
}

TEST_F(OperatorTest, AdministrationFormsAreRegisteredUnderTheirCommandKeys)
{
    Shell::registerAdminForms();
    // Each key must resolve to a form whose object name equals the key, and the typed lookups
    // below must return the right class.
    for (const char *key : {"TF_Admin", "TF_Role", "TF_PwdModi"}) {
        const QString k = QString::fromLatin1(key);
        ASSERT_TRUE(FormRegistry::instance().contains(k)) << key;
        EXPECT_EQ(FormRegistry::instance().form(k)->objectName(), k);
    }
    EXPECT_NE(FormRegistry::instance().form<TF_Admin>(u"TF_Admin"_s), nullptr);
    EXPECT_NE(FormRegistry::instance().form<TF_Role>(u"TF_Role"_s), nullptr);
    EXPECT_NE(FormRegistry::instance().form<TF_PwdModi>(u"TF_PwdModi"_s), nullptr);
}

} // namespace
