/*
 * Tests the login dialog, the splash and the start-up sequence. LoginTest can add account sets,
 * each with its own database holding every table and given operators, listed in the catalogue
 * table jxc_xtzt. It opens TF_Login without a modal loop and drives the dialog's combos and fields
 * by object name. RecordingMainWindow logs each call the login and start-up make to the main
 * window, with the session as it stood at that moment. ModalDriver polls for the active modal
 * widget, so tests can drive dialogs that Startup::run and Startup::changeOperator open in their
 * own loops. StartUpTest builds Startup::Options with a short splash tick, a recording window
 * factory and an exec that records and returns a chosen code.
 */
#include "apppaths.h"
#include "db/connection.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "formregistry.h"
#include "instancelock.h"
#include "schema/schema.h"
#include "services/backup.h"
#include "services/passwords.h"
#include "services/session.h"
#include "services/users.h"
#include "skins.h"
#include "startup.h"
#include "tf_login.h"
#include "tf_splash.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The exact text every refused login shows.
const QString wrongPassword = u"用户密码不正确，请重新输入！"_s;

// One operator row for addAccountSet: the name, the password as typed, and the role serial number.
struct Operator
{
    QString name;
    QString typedPassword; // stored as the password change stores it
    // The built-in role serial, used unless a test gives another.
    QString role = u"100001"_s;
};

// Records what the login asks of the main window, with the login state as
// it was at that moment.
class RecordingMainWindow : public Startup::MainWindow
{
public:
    // Keeps a reference to the caller's list, which must outlive this window.
    explicit RecordingMainWindow(QStringList &calls) : m_calls(calls) {}
    void firstShow() override { m_calls << u"firstShow"_s; }
    // Records "operator@set" from the session at the moment of the call, so tests can see the
    // session was set before the main window was told.
    void loggedIn() override
    {
        const Session::State &s = Session::state();
        m_calls << u"loggedIn "_s + s.curOperatorName + u'@' + s.curAccountSetName;
    }
    void activate() override { m_calls << u"activate"_s; }

private:
    QStringList &m_calls;
};

// Shared setup for the login and start-up tests, with helpers to build account sets and drive the
// dialog.
class LoginTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        // The session and hand-over state are cleared so each test starts without a login; product
        // info is set up again.
        Session::state() = {};
        Session::handOver() = {};
        Session::initProductInfo();
    }
    void TearDown() override
    {
        // Clears the main window first, because the recording windows live on test stacks and are
        // gone after the test.
        Startup::setMainWindow(nullptr);
        FormRegistry::instance().clear();
        // Destroys the dialog kept between openLogin calls within the test.
        m_login.reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(qApp->style()->standardPalette());
        AccountSetTest::TearDown();
    }

    // A further account set: its own database with every table and the
    // given operators instead of the built-in one, listed in the catalogue.
    void addAccountSet(const QString &sn, const QString &name, const QString &file,
                       bool isDefault, bool forbidden, const QList<Operator> &operators)
    {
        // The file goes in the data folder; it is created, filled with the full schema and given
        // operators. Only after that connection is closed is the set listed in the catalogue.
        const QString path = AppPaths::dataFile(file);
        Db::Connection::create(path);
        {
            // A connection with its own name, so the current account set stays open. The block
            // ensures it is gone before the catalogue is written.
            Db::Connection set(u"extra set "_s + sn);
            set.open(path);
            Schema::createAllTables(set);
            setOperators(set, operators);
            set.close();
        }
        // Default and forbidden flags are stored as 1 or 0; the note and database password are
        // empty.
        catalogueExec(u"insert into jxc_xtzt (zt_sn, zt_name, zt_default, zt_forbid, zt_note,"
                      u" zt_dbname, zt_dbpwd) values (?, ?, ?, ?, '', ?, '')"_s,
                      {sn, name, isDefault ? 1 : 0, forbidden ? 1 : 0, file});
    }
    // Replaces every operator row in one transaction. Serial numbers count up from 100001, so two
    // operators get 100001 and 100002.
    static void setOperators(Db::Connection &set, const QList<Operator> &operators)
    {
        Db::Tx tx(set);
        Db::execSql(set, u"delete from jxc_admin"_s);
        int sn = 100001;
        for (const Operator &o : operators)
            Db::execSql(set,
                        u"insert into jxc_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje)"
                        u" values (?, ?, ?, ?, 0)"_s,
                        {QString::number(sn++), o.name, o.role,
                         Users::storedPassword(o.typedPassword)});
        tx.commit();
    }
    // Opens the catalogue only for this statement and closes it afterwards, matching the dialog,
    // which leaves it closed after listing sets.
    static void catalogueExec(const QString &sql, const Db::Params &params = {})
    {
        Db::openCatalogue();
        {
            Db::Tx tx(Db::catalogue());
            Db::execSql(Db::catalogue(), sql, params);
            tx.commit();
        }
        Db::closeCatalogue();
    }
    // Runs one committed statement on whichever account set is current.
    static void exec(const QString &sql, const Db::Params &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }

    // The dialog as the tests drive it: opened without a modal loop.
    // As an opener does: the mode, then the opening routine.
    TF_Login &openLogin(TF_Login::Mode mode = TF_Login::Mode::StartUp)
    {
        // One dialog per test: later calls reopen the same instance, so state left by an earlier
        // step can show.
        if (!m_login)
            m_login = std::make_unique<TF_Login>();
        m_login->setMode(mode);
        m_login->formActivate();
        m_login->show();
        return *m_login;
    }
    // Finds a dialog child by object name. A missing child fails the test but still returns null
    // to the caller.
    template<class W>
    W *child(const QString &name)
    {
        W *w = m_login->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // The texts of a combo's items, in list order.
    QStringList items(const QString &combo)
    {
        QStringList texts;
        auto *c = child<QComboBox>(combo);
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    }
    // Selects an item by its text. The ASSERT ends only this helper on a missing text, and the
    // test goes on.
    void choose(const QString &combo, const QString &text)
    {
        auto *c = child<QComboBox>(combo);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    // A whole login attempt: set, operator and typed password, then the OK button.
    void login(const QString &setName, const QString &operatorName, const QString &typed)
    {
        choose(u"comZt"_s, setName);
        choose(u"comAdmin"_s, operatorName);
        child<QLineEdit>(u"tpwd"_s)->setText(typed);
        child<QPushButton>(u"btnOK"_s)->click();
    }
    // The file name of the account set that is open now, used to see which database a step
    // switched to.
    static QString openFile()
    {
        return QFileInfo(Db::accountSet().path()).fileName();
    }

    std::unique_ptr<TF_Login> m_login;
};

// Runs `step` whenever a modal dialog is up, until it returns true.
class ModalDriver
{
public:
    // A 5 ms timer calls step with the active modal widget, and only while one exists. Ticks only
    // arrive while an event loop runs, such as a dialog's modal loop. Destroying the driver stops
    // its timer.
    explicit ModalDriver(std::function<bool(QWidget *)> step)
        : m_step(std::move(step))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget())
                if (m_step(modal))
                    m_timer.stop();
        });
        m_timer.start(5);
    }

private:
    std::function<bool(QWidget *)> m_step;
    QTimer m_timer;
};

// Clicks the named button in the window only when the window is the named form. It returns false
// otherwise, so a ModalDriver goes on polling past other modals such as the splash.
bool clickIn(QWidget *window, const QString &formName, const QString &button,
             const std::function<void(QWidget *)> &before = {})
{
    if (window->objectName() != formName)
        return false;
    if (before)
        before(window);
    window->findChild<QPushButton *>(button)->click();
    return true;
}

// Sets marked forbidden are never offered. The default set comes first and opens at once; the rest
// follow in set-number order, as both cases show.
TEST_F(LoginTest, OffersTheSetsThatAreNotForbiddenWithTheDefaultFirst)
{
    // The built-in set (100001, 默认帐套) is the default at first.
    addAccountSet(u"100002"_s, u"分店"_s, u"jxc_100002.db"_s, false, false, {{u"李四"_s, {}}});
    // 100003 is forbidden and must appear in neither list.
    addAccountSet(u"100003"_s, u"停用店"_s, u"jxc_100003.db"_s, false, true, {{u"王五"_s, {}}});
    addAccountSet(u"100004"_s, u"总店"_s, u"jxc_100004.db"_s, false, false, {{u"赵六"_s, {}}});

    struct Case
    {
        const char *name;
        QString defaultSn;
        QStringList expected;
        QString firstFile;
    } cases[] = {
        {"built-in default", u"100001"_s, {u"默认帐套"_s, u"分店"_s, u"总店"_s}, u"jxc.db"_s},
        {"later set default", u"100004"_s, {u"总店"_s, u"默认帐套"_s, u"分店"_s},
         u"jxc_100004.db"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // zt_default becomes 1 for the chosen set number and 0 for every other, so exactly one set
        // is the default.
        catalogueExec(u"update jxc_xtzt set zt_default=(zt_sn=?)"_s, {c.defaultSn});
        openLogin();
        EXPECT_EQ(items(u"comZt"_s), c.expected);
        EXPECT_EQ(child<QComboBox>(u"comZt"_s)->currentIndex(), 0);
        // The first listed set is open at once, and the catalogue is closed.
        EXPECT_EQ(openFile(), c.firstFile);
        EXPECT_FALSE(Db::catalogue().isOpen());
    }
}

// Choosing a set in the list opens its database and lists only that set's operators. It also
// clears the typed password and shows the empty-password hint for the first operator.
TEST_F(LoginTest, ChoosingASetOpensItAndListsOnlyItsOperators)
{
    addAccountSet(u"100002"_s, u"分店"_s, u"jxc_100002.db"_s, false, false,
                  {{u"李四"_s, {}}, {u"王五"_s, u"5"_s}});
    {
        // A second operator in the built-in set, with an empty password.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje)"
                    u" values ('100002', '张三', '100001', '', 0)"_s);
        tx.commit();
    }

    TF_Login &dialog = openLogin();
    struct Step
    {
        QString set;
        QString file;
        QStringList operators;
    } steps[] = {
        {u"分店"_s, u"jxc_100002.db"_s, {u"李四"_s, u"王五"_s}},
        {u"默认帐套"_s, u"jxc.db"_s, {u"admin"_s, u"张三"_s}},
        {u"分店"_s, u"jxc_100002.db"_s, {u"李四"_s, u"王五"_s}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.set.toStdString());
        // Text is typed first, so clearing on the set change can be seen.
        child<QLineEdit>(u"tpwd"_s)->setText(u"typed"_s);
        choose(u"comZt"_s, s.set);
        EXPECT_EQ(openFile(), s.file);
        EXPECT_EQ(items(u"comAdmin"_s), s.operators);
        EXPECT_EQ(child<QComboBox>(u"comAdmin"_s)->currentIndex(), 0);
        EXPECT_TRUE(child<QLineEdit>(u"tpwd"_s)->text().isEmpty());
        // The hint is shown because the first operator listed in every step has an empty password.
        EXPECT_EQ(child<QLabel>(u"lMsg"_s)->text(), u"初始密码为空"_s);
    }
    // The hint follows the operator: 王五 has a password.
    choose(u"comAdmin"_s, u"王五"_s);
    // The hint follows the chosen operator and goes away for one with a password.
    EXPECT_EQ(child<QLabel>(u"lMsg"_s)->text(), QString());
    EXPECT_TRUE(dialog.isVisible());
}

// A catalogue set whose file is missing is reported once, naming the file. It lists no operators,
// refuses OK, and leaves the built-in set usable.
TEST_F(LoginTest, ASetThatCannotBeOpenedIsReportedAndListsNobody)
{
    // The set points to a database file that does not exist.
    catalogueExec(u"insert into jxc_xtzt (zt_sn, zt_name, zt_default, zt_forbid, zt_note,"
                  u" zt_dbname, zt_dbpwd) values ('100002', '旧店', 0, 0, '', 'jxc_gone.db', '')"_s);
    TF_Login &dialog = openLogin();
    choose(u"comZt"_s, u"旧店"_s);
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_TRUE(m_messages.shown()[0].text.contains(u"jxc_gone.db"_s))
        << m_messages.shown()[0].text.toStdString();
    EXPECT_EQ(items(u"comAdmin"_s), QStringList());
    EXPECT_EQ(child<QLabel>(u"lMsg"_s)->text(), QString());

    child<QPushButton>(u"btnOK"_s)->click();
    // With no operator listed, OK is refused with the usual wrong-password text.
    EXPECT_EQ(m_messages.texts().last(), wrongPassword);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Session::state().curDbFileName, QString());

    // The earlier failure does not stop a normal login to the built-in set.
    login(u"默认帐套"_s, u"admin"_s, {});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(openFile(), u"jxc.db"_s);
}

// The typed password is compared with the stored form. Blanks at either end are ignored, inner
// blanks and special characters count, and an empty or NULL stored password accepts only an empty
// entry.
TEST_F(LoginTest, ChecksThePasswordAsItIsStored)
{
    struct Case
    {
        const char *name;
        QString stored; // typed at the password change; "<null>" for NULL
        QString typed;
        bool loggedIn;
    } cases[] = {
        {"right", u"abc"_s, u"abc"_s, true},
        {"wrong", u"abc"_s, u"abd"_s, false},
        {"trailing blanks", u"abc"_s, u"abc   "_s, true},
        {"leading blanks", u"abc"_s, u"  abc"_s, true},
        {"inner blank counts", u"abc"_s, u"a bc"_s, false},
        {"dot and parenthesis", u"a.b(c"_s, u"a.b(c"_s, true},
        {"quote and dollar", u"it's$1"_s, u"it's$1"_s, true},
        {"empty", QString(), QString(), true},
        {"empty refuses text", QString(), u"x"_s, false},
        {"never set (NULL)", u"<null>"_s, QString(), true},
        {"nothing typed", u"abc"_s, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state() = {};
        m_messages.clear();
        // The NULL case clears a_pwd directly; the others store the text through the
        // password-change routine.
        if (c.stored == u"<null>"_s)
            exec(u"update jxc_admin set a_pwd=NULL where a_name='admin'"_s);
        else
            exec(u"update jxc_admin set a_pwd=? where a_name='admin'"_s,
                 {Users::storedPassword(c.stored)});

        // The log row count before the attempt, so a refused login can be shown to write no log
        // row.
        const QString logRows = Db::getSqlValue(u"select count(*) from jxc_log"_s);
        TF_Login &dialog = openLogin();
        login(u"默认帐套"_s, u"admin"_s, c.typed);
        if (c.loggedIn) {
            EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(u'|').toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(Session::state().curOperatorName, u"admin"_s);
        } else {
            ASSERT_EQ(m_messages.shown().size(), 1);
            EXPECT_EQ(m_messages.shown()[0].text, wrongPassword);
            EXPECT_EQ(m_messages.shown()[0].title, u"系统提示"_s);
            EXPECT_EQ(m_messages.shown()[0].kind, Dialogs::Shown::Kind::Information);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(child<QLineEdit>(u"tpwd"_s)->text().isEmpty());
            // A refused attempt leaves the program not set to keep running.
            EXPECT_FALSE(dialog.keepRunning());
            EXPECT_EQ(Session::state().curOperatorName, QString());
            EXPECT_EQ(Session::state().curDbFileName, QString());
            EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_log"_s), logRows);
        }
        // Hidden so the next case's openLogin reopens a closed dialog.
        dialog.hide();
    }
}

// A successful login tells the main window first and then logs the login. It runs the schema
// upgrade off the GUI thread and gives a missing skin. The session holds the chosen set and that
// set's settings.
TEST_F(LoginTest, ALoginRunsItsStepsInOrder)
{
    addAccountSet(u"100002"_s, u"分店"_s, u"jxc_100002.db"_s, false, false,
                  {{u"李四"_s, u"pw"_s, u"100002"_s}});
    // 分店: an older schema version, so the upgrade has a step to run, and
    // 李四's password kept as text, as that version kept it; a company of
    // its own; 李四 has no skin row yet.
    {
        // Makes the branch set current, so the exec calls below change its database.
        Db::openAccountSet(u"jxc_100002.db"_s);
        exec(u"update jxc_xtcs set cs_employdate='2019-04-04'"_s);
        exec(u"update jxc_admin set a_pwd='pw' where a_name='李四'"_s);
        exec(u"update jxc_company set c_name='分店公司', c_jc='分店'"_s);
        exec(u"delete from jxc_skin"_s);
    }

    QStringList calls;
    RecordingMainWindow main(calls);
    Startup::setMainWindow(&main);
    bool upgradedOffTheGuiThread = false;
    // Records the first three words of each write that touches the log, the version field or
    // skins, for example "insert into jxc_log". It also notes whether the version write ran on a
    // thread other than the GUI thread.
    Db::setWriteHook([&calls, &upgradedOffTheGuiThread](const QString &sql) {
        const QString s = sql.simplified().toLower();
        if (s.contains(u"jxc_log"_s) || s.contains(u"cs_employdate"_s) || s.contains(u"jxc_skin"_s))
            calls << s.section(u' ', 0, 2);
        if (s.contains(u"cs_employdate"_s))
            upgradedOffTheGuiThread = QThread::currentThread() != qApp->thread();
    });

    TF_Login &dialog = openLogin();
    // The trailing blank is ignored, even against a password kept as plain text.
    login(u"分店"_s, u"李四"_s, u"pw "_s);
    Db::setWriteHook({});

    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(u'|').toStdString();
    // The order is: main window told, log row inserted, two version updates from the upgrade, then
    // the missing skin row inserted.
    EXPECT_EQ(calls, (QStringList{u"loggedIn 李四@分店"_s, u"insert into jxc_log"_s,
                                  u"update jxc_xtcs set"_s, u"update jxc_xtcs set"_s,
                                  u"insert into jxc_skin"_s}));
    EXPECT_TRUE(upgradedOffTheGuiThread);

    const Session::State &s = Session::state();
    EXPECT_EQ(s.curOperatorName, u"李四"_s);
    EXPECT_EQ(s.curRoleSN, u"100002"_s);
    EXPECT_EQ(s.curDbFileName, u"jxc_100002.db"_s);
    EXPECT_EQ(s.curAccountSetName, u"分店"_s);
    EXPECT_FALSE(s.localIP.isEmpty());
    // Company settings come from the chosen set, not from the built-in one.
    EXPECT_EQ(s.companyName, u"分店公司"_s); // the settings of the chosen set
    EXPECT_EQ(openFile(), u"jxc_100002.db"_s);

    const Db::Rows log = Db::openQuerySelect(u"select log_time, a_name, log_note from jxc_log"_s);
    ASSERT_EQ(log.count(), 1);
    // The log time is the expected fixed timestamp.
    EXPECT_EQ(log[0].text(u"log_time"_s), u"2026-12-12 10:00:00"_s);
    EXPECT_EQ(log[0].text(u"a_name"_s), u"李四"_s);
    EXPECT_EQ(log[0].text(u"log_note"_s), u"登录系统"_s);
    // After the upgrade the set is at the latest schema version.
    EXPECT_EQ(Db::getSqlValue(u"select cs_employdate from jxc_xtcs"_s), Schema::latestVersion);
    // The upgrade hashed the password the login took as text.
    const QString kept = Db::getSqlValue(u"select a_pwd from jxc_admin where a_name='李四'"_s);
    EXPECT_TRUE(Passwords::isHashed(kept)) << kept.toStdString();
    EXPECT_TRUE(Users::passwordMatches(u"李四"_s, u"pw"_s));
    // The operator had no skin row, so iMaginary is stored and applied.
    EXPECT_EQ(Db::getSqlValue(u"select skin_name from jxc_skin where a_name='李四'"_s),
              u"iMaginary"_s);
    EXPECT_EQ(Skins::current(), u"iMaginary"_s);
    EXPECT_TRUE(dialog.keepRunning());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A stored skin for the operator is applied at login, and no second row is added.
TEST_F(LoginTest, AppliesTheOperatorsOwnSkin)
{
    exec(u"update jxc_skin set skin_name='DarkRoom' where a_name='admin'"_s);
    openLogin();
    login(u"默认帐套"_s, u"admin"_s, {});
    EXPECT_EQ(Skins::current(), u"DarkRoom"_s);
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_skin"_s), u"1"_s);
}

// When the upgrade throws, the error is shown and the upgrade rolled back. The login is still
// accepted, logged and given its skin.
TEST_F(LoginTest, AFailedUpgradeIsShownAndTheLoginGoesOn)
{
    exec(u"update jxc_xtcs set cs_employdate='2019-04-04'"_s);
    // Any write that touches the version field throws, so the upgrade fails midway.
    Db::setWriteHook([](const QString &sql) {
        if (sql.contains(u"cs_employdate"_s))
            throw std::runtime_error("disk full");
    });
    TF_Login &dialog = openLogin();
    login(u"默认帐套"_s, u"admin"_s, {});
    Db::setWriteHook({});

    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown()[0].title, u"系统提示"_s);
    EXPECT_TRUE(m_messages.shown()[0].text.contains(u"disk full"_s))
        << m_messages.shown()[0].text.toStdString();
    // Rolled back, so the next login tries again; the login itself stands.
    EXPECT_EQ(Db::getSqlValue(u"select cs_employdate from jxc_xtcs"_s), u"2019-04-04"_s);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Session::state().curOperatorName, u"admin"_s);
    EXPECT_EQ(Db::getSqlValue(u"select log_note from jxc_log"_s), u"登录系统"_s);
    EXPECT_EQ(Skins::current(), u"iMaginary"_s);
}

// Return and keypad Enter in any control, and F5 in the password field, log in with the fixture's
// empty admin password; Esc rejects.
TEST_F(LoginTest, KeysLogInFromAnyControlAndEscCancels)
{
    struct Case
    {
        const char *name;
        QString focus;
        Qt::Key key;
        bool loggedIn;
    } cases[] = {
        {"Enter in the operator list", u"comAdmin"_s, Qt::Key_Return, true},
        {"Enter in the set list", u"comZt"_s, Qt::Key_Return, true},
        {"keypad Enter in the password", u"tpwd"_s, Qt::Key_Enter, true},
        {"F5 in the password", u"tpwd"_s, Qt::Key_F5, true},
        {"Esc", u"tpwd"_s, Qt::Key_Escape, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state() = {};
        TF_Login &dialog = openLogin();
        QWidget *target = child<QWidget>(c.focus);
        // Keypad Enter needs the keypad modifier to arrive as Qt::Key_Enter.
        QTest::keyClick(target, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.loggedIn ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(Session::state().curOperatorName, c.loggedIn ? u"admin"_s : QString());
        // keepRunning is true only after a successful login.
        EXPECT_EQ(dialog.keepRunning(), c.loggedIn);
    }
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

// Change of operator: 张三 works in 分店; the dialog is opened, 总店 chosen
// (which opens its database), and the dialog is left without a login.
TEST_F(LoginTest, LeavingTheChangeOfOperatorKeepsTheLoginAndItsSet)
{
    // 张三's role is 100002 in this set; the checks below look for that value.
    addAccountSet(u"100002"_s, u"分店"_s, u"jxc_100002.db"_s, false, false,
                  {{u"张三"_s, u"1"_s, u"100002"_s}});
    addAccountSet(u"100003"_s, u"总店"_s, u"jxc_100003.db"_s, false, false, {{u"李四"_s, {}}});

    // The three ways of leaving without a login: the cancel button, the window's close button and
    // Esc.
    const std::function<void(TF_Login &)> ways[] = {
        [this](TF_Login &) { child<QPushButton>(u"btnCancel"_s)->click(); },
        [](TF_Login &d) { d.close(); }, // the window's close button
        [this](TF_Login &) { QTest::keyClick(child<QComboBox>(u"comAdmin"_s), Qt::Key_Escape); },
    };
    const char *names[] = {"Cancel", "close button", "Esc"};
    // Each round logs in to 分店 and takes a copy of the session. It then opens the dialog for a
    // change of operator, chooses 总店 and leaves.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        openLogin();
        login(u"分店"_s, u"张三"_s, u"1"_s);
        ASSERT_EQ(Session::state().curOperatorName, u"张三"_s);
        const Session::State before = Session::state();

        // The same dialog instance, now in change-of-operator mode.
        TF_Login &dialog = openLogin(TF_Login::Mode::ChangeOfOperator);
        choose(u"comZt"_s, u"总店"_s);
        ASSERT_EQ(openFile(), u"jxc_100003.db"_s);
        ways[i](dialog);

        EXPECT_FALSE(dialog.isVisible());
        // Leaving a change of operator keeps the program running, because a login still stands.
        EXPECT_TRUE(dialog.keepRunning());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(Session::state().curOperatorName, before.curOperatorName);
        EXPECT_EQ(Session::state().curRoleSN, u"100002"_s);
        EXPECT_EQ(Session::state().curDbFileName, u"jxc_100002.db"_s);
        EXPECT_EQ(Session::state().curAccountSetName, u"分店"_s);
        // The set that was open before the dialog is open again, not 总店.
        EXPECT_EQ(openFile(), u"jxc_100002.db"_s);
        // Only 张三 is listed, so the reopened database is the branch file.
        EXPECT_EQ(Db::getSqlValue(u"select a_name from jxc_admin"_s), u"张三"_s);
    }
}

// Closing the start-up login without logging in tells the program to end.
TEST_F(LoginTest, ClosingTheStartUpLoginEndsTheProgram)
{
    TF_Login &dialog = openLogin();
    dialog.close();
    EXPECT_FALSE(dialog.keepRunning());
    EXPECT_EQ(Session::state().curOperatorName, QString());
}

// Startup::changeOperator opens the dialog modally in ChangeOfOperator mode. It returns false on
// cancel, with the earlier set reopened and the main window not told. It returns true after a
// login, having told the main window.
TEST_F(LoginTest, ChangeOperatorShowsTheDialogInItsModeAndReportsTheOutcome)
{
    addAccountSet(u"100002"_s, u"分店"_s, u"jxc_100002.db"_s, false, false, {{u"李四"_s, {}}});
    Session::State &s = Session::state();
    s.curOperatorName = u"admin"_s;
    s.curRoleSN = u"100001"_s;
    s.curDbFileName = u"jxc.db"_s;
    s.curAccountSetName = u"默认帐套"_s;
    QStringList calls;
    RecordingMainWindow main(calls);
    Startup::setMainWindow(&main);

    // Cancelled after choosing another set.
    std::optional<TF_Login::Mode> modeWhileShown;
    {
        // Inside the modal loop, the driver notes the dialog's mode, chooses 分店 and cancels.
        ModalDriver driver([&](QWidget *w) {
            return clickIn(w, u"TF_Login"_s, u"btnCancel"_s, [&](QWidget *d) {
                modeWhileShown = static_cast<TF_Login *>(d)->mode();
                auto *sets = d->findChild<QComboBox *>(u"comZt"_s);
                sets->setCurrentIndex(sets->findText(u"分店"_s));
            });
        });
        EXPECT_FALSE(Startup::changeOperator());
    }
    EXPECT_EQ(modeWhileShown, TF_Login::Mode::ChangeOfOperator);
    EXPECT_EQ(openFile(), u"jxc.db"_s);
    EXPECT_EQ(s.curOperatorName, u"admin"_s);
    // Cancelling calls nothing on the main window.
    EXPECT_TRUE(calls.isEmpty());

    // Another operator logs in to the other set.
    {
        // 李四 is the only operator in 分店, with an empty password, so OK logs in.
        ModalDriver driver([&](QWidget *w) {
            return clickIn(w, u"TF_Login"_s, u"btnOK"_s, [](QWidget *d) {
                auto *sets = d->findChild<QComboBox *>(u"comZt"_s);
                sets->setCurrentIndex(sets->findText(u"分店"_s));
            });
        });
        EXPECT_TRUE(Startup::changeOperator());
    }
    // A change of operator calls loggedIn only: no firstShow or activate.
    EXPECT_EQ(calls, QStringList{u"loggedIn 李四@分店"_s});
    EXPECT_EQ(s.curOperatorName, u"李四"_s);
    EXPECT_EQ(openFile(), u"jxc_100002.db"_s);
}

// The splash shows three texts, one per tick, and hides on the third tick. Esc does not close it.
TEST_F(LoginTest, TheSplashShowsThreeTextsAndClosesOnTheThirdTick)
{
    // The argument is the tick interval in milliseconds. It is long enough that the ticks below
    // are driven by hand.
    TF_Loading splash(1000);
    auto *message = splash.findChild<QLabel *>(u"lMsg"_s);
    ASSERT_NE(message, nullptr);
    splash.formActivate();
    splash.show();
    QStringList texts{message->text()};
    for (int tick = 0; tick < 2; ++tick) {
        // Called directly, so each tick happens exactly when the test wants it.
        splash.Timer1Timer();
        texts << message->text();
        EXPECT_TRUE(splash.isVisible());
    }
    EXPECT_EQ(texts, (QStringList{u"正在装载系统......"_s, u"正在设置环境参数......"_s,
                                  u"系统即将启动......"_s}));
    EXPECT_EQ(splash.windowTitle(), u"BrellisPalvex管理系统"_s);
    saveScreenshot(splash, u"splash"_s);
    splash.Timer1Timer();
    EXPECT_FALSE(splash.isVisible());

    // Esc does not close it; its own timer does, on the third tick.
    TF_Loading timed(20);
    QTimer::singleShot(5, [&timed] { QTest::keyClick(&timed, Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(timed.openModal(), QDialog::Accepted);
    EXPECT_GE(clock.elapsed(), 55);
    EXPECT_EQ(timed.step(), 3);
}

class StartUpTest : public LoginTest
{
protected:
    // Short splash ticks keep start-up quick. The factory and exec append to calls, and exec
    // returns execResult, so tests can see whether run returned it.
    Startup::Options options(QStringList &calls, int execResult = 7)
    {
        Startup::Options o;
        o.splashTickMs = 5;
        o.makeMainWindow = [&calls]() -> std::unique_ptr<Startup::MainWindow> {
            calls << u"made"_s;
            return std::make_unique<RecordingMainWindow>(calls);
        };
        o.exec = [&calls, execResult] {
            calls << u"exec"_s;
            return execResult;
        };
        return o;
    }
};

// Cancelling the start-up login makes run return 0 without entering the message loop. The window
// is made and first shown, and nothing is logged in or logged.
TEST_F(StartUpTest, ACancelledLoginEndsWithZeroBeforeTheMessageLoop)
{
    QStringList calls;
    QStringList splashTexts;
    // The driver returns false on each splash tick, so it keeps polling until the login shows. It
    // records each new splash text along the way.
    ModalDriver driver([&](QWidget *w) {
        if (w->objectName() == u"TF_Loading"_s) {
            const QString text = w->findChild<QLabel *>(u"lMsg"_s)->text();
            if (splashTexts.isEmpty() || splashTexts.last() != text)
                splashTexts << text;
            return false;
        }
        return clickIn(w, u"TF_Login"_s, u"btnCancel"_s);
    });
    EXPECT_EQ(Startup::run(options(calls)), 0);
    EXPECT_EQ(calls, (QStringList{u"made"_s, u"firstShow"_s}));
    EXPECT_EQ(splashTexts.first(), u"正在装载系统......"_s);
    EXPECT_EQ(Session::state().curOperatorName, QString());
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_log"_s), u"0"_s);
    // The main window pointer is cleared once the start ends without a login.
    EXPECT_EQ(Startup::mainWindow(), nullptr);
}

// A login leads to loggedIn, then activate, then the message loop, and run returns exec's result.
TEST_F(StartUpTest, ALoginShowsTheMainWindowAndRunsTheMessageLoop)
{
    QStringList calls;
    ModalDriver driver([](QWidget *w) { return clickIn(w, u"TF_Login"_s, u"btnOK"_s); });
    EXPECT_EQ(Startup::run(options(calls, 7)), 7);
    EXPECT_EQ(calls, (QStringList{u"made"_s, u"firstShow"_s, u"loggedIn admin@默认帐套"_s,
                                  u"activate"_s, u"exec"_s}));
    EXPECT_EQ(Session::state().curDbFileName, u"jxc.db"_s);
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(u'|').toStdString();
}

// A run killed with a payment request out leaves its trace (the payment
// code, the merchant id, the signature) in tmp/: gone before the login.
TEST_F(StartUpTest, PaymentTracesAKilledRunLeftAreGoneBeforeTheLogin)
{
    // Two leftover files in tmp/; their contents do not matter to the test.
    writeFile(u"tmp/XS25030510001.xml"_s, "\xEF\xBB\xBF<xml> <auth_code>134567890123456789</auth_code>");
    writeFile(u"tmp/w250305100000xml"_s, "<xml/>");
    QStringList calls;
    QStringList leftAtLogin{u"not reached"_s};
    ModalDriver driver([&](QWidget *w) {
        // The tmp listing is taken when the login first shows, and hidden files are included.
        if (w->objectName() == u"TF_Login"_s)
            leftAtLogin = QDir(home() + u"/tmp"_s).entryList(QDir::Files | QDir::Hidden);
        return clickIn(w, u"TF_Login"_s, u"btnOK"_s);
    });
    EXPECT_EQ(Startup::run(options(calls, 7)), 7);
    EXPECT_EQ(leftAtLogin, QStringList());
}

TEST_F(StartUpTest, WhatAnInterruptedRestoreLeftIsPutBackAndNamedBeforeTheLogin)
{
    // A set's old file aside with its own file missing, and an old file
    // whose name tells no set.
    const QString folder = home() + u"/copies"_s;
    QDir().mkpath(folder);
    // A valid database copy, used as the stranded file for both names below.
    const QString copy = Backup::copyDatabase(AppPaths::dataFile(u"jxc.db"_s), folder, u"x"_s).file;
    ASSERT_FALSE(copy.isEmpty());
    // The name carries a set's file name, and that file is missing, so start-up puts it back under
    // that name.
    ASSERT_TRUE(QFile::copy(copy, AppPaths::dataFile(u".palvex-old-jxc_100002.db-Ab12Cd.tmp"_s)));
    // No set name can be read from this name, so the file is left where it is and reported.
    ASSERT_TRUE(QFile::copy(copy, AppPaths::dataFile(u".palvex-old-Mn78Op.tmp"_s)));
    // Closed so that run opens the set itself.
    m_dataModule->accountSet().close();

    QStringList calls;
    QStringList seenBeforeLogin;
    ModalDriver driver([&](QWidget *w) {
        if (w->objectName() == u"TF_Login"_s && seenBeforeLogin.isEmpty())
            seenBeforeLogin = m_messages.texts();
        return clickIn(w, u"TF_Login"_s, u"btnOK"_s);
    });
    EXPECT_EQ(Startup::run(options(calls, 7)), 7);
    // Two messages come before the login: the first names the restored file and its set file, the
    // second names the stranded file.
    ASSERT_EQ(seenBeforeLogin.size(), 2);
    EXPECT_TRUE(seenBeforeLogin[0].contains(u".palvex-old-jxc_100002.db-Ab12Cd.tmp"_s));
    EXPECT_TRUE(seenBeforeLogin[0].contains(u"jxc_100002.db"_s));
    EXPECT_TRUE(seenBeforeLogin[1].contains(u".palvex-old-Mn78Op.tmp"_s));
    EXPECT_TRUE(QFileInfo::exists(AppPaths::dataFile(u"jxc_100002.db"_s)));
    EXPECT_TRUE(QFileInfo::exists(AppPaths::dataFile(u".palvex-old-Mn78Op.tmp"_s)));
    EXPECT_EQ(Session::state().curDbFileName, u"jxc.db"_s);
}

// When another instance holds the lock, run returns 0 at once. It makes no window and opens no
// modal dialog.
TEST_F(StartUpTest, ASecondCopyLeavesAtOnceWithZero)
{
    InstanceLock first;
    ASSERT_TRUE(first.tryAcquire());
    QStringList calls;
    bool anyWindow = false;
    // Returns true on the first modal of any kind, recording that one appeared.
    ModalDriver driver([&anyWindow](QWidget *) { return anyWindow = true; });
    EXPECT_EQ(Startup::run(options(calls)), 0);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(anyWindow);
}

// The window is made, the built-in set opened and the first skin applied
// while the splash shows, not after it: the login follows the splash at
// once, and the splash still takes its three steps.
TEST_F(StartUpTest, TheWindowIsMadeAndTheSetOpenedWhileTheSplashShows)
{
    QStringList calls;
    // The object name of the visible active modal widget, or "none".
    auto modalName = [] {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() ? modal->objectName() : u"none"_s;
    };
    // Records, at firstShow, which modal is up and which database is open.
    class SplashWatchingWindow : public RecordingMainWindow
    {
    public:
        SplashWatchingWindow(QStringList &calls, std::function<QString()> modal)
            : RecordingMainWindow(calls), m_calls(calls), m_modal(std::move(modal)) {}
        void firstShow() override
        {
            RecordingMainWindow::firstShow();
            m_calls << u"firstShow under "_s + m_modal() + u" on "_s + openFile();
        }

    private:
        QStringList &m_calls;
        std::function<QString()> m_modal;
    };
    Startup::Options o = options(calls);
    o.splashTickMs = 60;
    // The factory records which modal is up when the window is made.
    o.makeMainWindow = [&]() -> std::unique_ptr<Startup::MainWindow> {
        calls << u"made under "_s + modalName();
        return std::make_unique<SplashWatchingWindow>(calls, modalName);
    };
    QElapsedTimer clock;
    qint64 loginShownMs = -1;
    ModalDriver driver([&](QWidget *w) {
        if (w->objectName() == u"TF_Login"_s && loginShownMs < 0)
            loginShownMs = clock.elapsed();
        return clickIn(w, u"TF_Login"_s, u"btnOK"_s);
    });
    clock.start();
    EXPECT_EQ(Startup::run(o), 7);
    EXPECT_EQ(calls, (QStringList{u"made under TF_Loading"_s, u"firstShow"_s,
                                  u"firstShow under TF_Loading on jxc.db"_s, u"loggedIn admin@默认帐套"_s,
                                  u"activate"_s, u"exec"_s}));
    // At 60 ms per tick, the splash's three ticks take at least 180 ms before the login can show.
    EXPECT_GE(loginShownMs, 3 * 60) << "the splash was cut short";
}

// A built-in set that cannot be opened ends the start while the splash
// shows, without waiting out the splash's time and without a login.
TEST_F(StartUpTest, ABuiltInSetThatCannotBeOpenedEndsTheStartWithOne)
{
    QTemporaryDir otherHome;
    ASSERT_TRUE(otherHome.isValid());
    // A fresh home in a temporary folder; reset makes AppPaths read it again.
    qputenv("PALVEX_HOME", otherHome.path().toUtf8());
    AppPaths::reset();
    ASSERT_TRUE(QDir(otherHome.path()).mkpath(u"data"_s));
    QFile damaged(AppPaths::dataFile(u"jxc.db"_s));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' is not a database the set can be opened from.
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();

    // The error shows with the splash out of the way: the splash stays on
    // top and would hide it.
    class SplashWatchingMessages : public Dialogs::ScriptedMessages
    {
    public:
        void plain(const QString &text, const QString &title) override
        {
            // Records whether the splash was visible when any message came up.
            splashUp = splashUp || splashVisible();
            ScriptedMessages::plain(text, title);
        }
        void information(const QString &text, const QString &title) override
        {
            splashUp = splashUp || splashVisible();
            ScriptedMessages::information(text, title);
        }
        static bool splashVisible()
        {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == u"TF_Loading"_s && w->isVisible())
                    return true;
            }
            return false;
        }
        bool splashUp = false;
    } messages;
    Dialogs::setMessages(&messages);

    QStringList calls;
    Startup::Options o = options(calls);
    // With 2000 ms ticks the full splash would take about 6000 ms. Ending under 5000 ms shows the
    // start did not wait for it.
    o.splashTickMs = 2000;
    bool loginShown = false;
    ModalDriver driver([&](QWidget *w) {
        loginShown = loginShown || w->objectName() == u"TF_Login"_s;
        return false;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Startup::run(o), 1);
    EXPECT_LT(clock.elapsed(), 3 * 2000 - 1000) << "the splash waited out its time";
    EXPECT_FALSE(loginShown);
    // The window was made before the failure, but never first shown.
    EXPECT_EQ(calls, QStringList{u"made"_s});
    EXPECT_EQ(messages.texts(), QStringList{u"数据库格式不可识别！\r\n\r\n系统将退出！"_s});
    EXPECT_FALSE(messages.splashUp);
    // The fixture's message recorder and home folder are put back for later tests.
    Dialogs::setMessages(&m_messages);

    qputenv("PALVEX_HOME", home().toUtf8());
    AppPaths::reset();
}

// The first start in a folder without books, with an earlier release's
// books beside the program: they stay where they are, and the message
// before the login names them and how to go on using them; a later start
// in the same folder says nothing.
TEST_F(StartUpTest, BooksBesideTheProgramAreNamedAtTheFirstStartAndLeftWhereTheyAre)
{
    // Old data files beside the program are named in a message before the first login in a new
    // home and are left unchanged. A second start in the same home says nothing.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString program = elsewhere.path() + u"/程序"_s;
    const QString newHome = elsewhere.path() + u"/家"_s;
    ASSERT_TRUE(QDir().mkpath(program + u"/data"_s));
    for (const QString &name : {u"jxc.db"_s, u"codeinfo.db"_s}) {
        QFile old(program + u"/data/"_s + name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older books");
    }
    qputenv("PALVEX_HOME", newHome.toUtf8());
    // The program folder points at the folder with older data, while the home points at an empty
    // new one.
    AppPaths::setProgramDir(program);
    AppPaths::reset();

    // Runs one start and returns the messages seen before the login, followed by a "(login)"
    // marker.
    const auto start = [&] {
        m_messages.clear();
        QStringList calls;
        QStringList seenBeforeLogin;
        ModalDriver driver([&](QWidget *w) {
            if (w->objectName() == u"TF_Login"_s && seenBeforeLogin.isEmpty())
                seenBeforeLogin = m_messages.texts() << u"(login)"_s;
            return clickIn(w, u"TF_Login"_s, u"btnOK"_s);
        });
        EXPECT_EQ(Startup::run(options(calls, 7)), 7);
        return seenBeforeLogin;
    };
    // value(0) is the first message, or empty if none came.
    const QString message = start().value(0);
    // The message must be exactly what olderDataMessage builds from the old folder, the new folder
    // and the program folder.
    EXPECT_EQ(message, Startup::olderDataMessage(program + u"/data"_s, newHome + u"/data"_s, program));
    for (const QString &part : {program + u"/data"_s, newHome + u"/data"_s, u"PALVEX_HOME="_s + program,
                                u"palvex.portable"_s})
        EXPECT_TRUE(message.contains(part)) << part.toStdString();
    // The second start shows only the marker: no message came before the login.
    EXPECT_EQ(start(), QStringList{u"(login)"_s});

    QFile old(program + u"/data/jxc.db"_s);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old file is untouched, and the new home has its own jxc.db.
    EXPECT_EQ(old.readAll(), "older books");
    EXPECT_EQ(QDir(program + u"/data"_s).entryList(QDir::Files, QDir::Name),
              (QStringList{u"codeinfo.db"_s, u"jxc.db"_s}));
    EXPECT_TRUE(QFileInfo::exists(newHome + u"/data/jxc.db"_s));

    // The database and catalogue are closed before the paths are reset, because both were opened
    // from the new home.
    Db::accountSet().close();
    if (Db::catalogue().isOpen())
        Db::closeCatalogue();
    AppPaths::setProgramDir({});
    qputenv("PALVEX_HOME", home().toUtf8());
    AppPaths::reset();
}

// The default skin is applied first, so the screenshot shows the login in its usual look at a
// fixed size of 459 by 250.
TEST_F(LoginTest, Screenshot)
{
    addAccountSet(u"100002"_s, u"分店"_s, u"jxc_100002.db"_s, false, false, {{u"李四"_s, u"1"_s}});
    Skins::apply(Skins::defaultSkin);
    TF_Login &dialog = openLogin();
    EXPECT_EQ(dialog.windowTitle(), u"BrellisPalvex管理系统 ---- 操作员登录"_s);
    EXPECT_EQ(dialog.size(), QSize(459, 250));
    child<QLineEdit>(u"tpwd"_s)->setText(u"abc"_s);
    saveScreenshot(dialog, u"login"_s);
}

} // namespace
