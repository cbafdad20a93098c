/*
 * Tests the data-clearing window (TF_Sjql) and the setup guide (TF_Guide) against a ledger that
 * SetUp fills with a supplier, stocked goods, a reviewed receipt, a second operator, an automatic
 * backup row and a company. Each test clicks or keys through the windows while m_messages answers
 * the queued questions and records every message text. Results are then checked through
 * single-value queries or by comparing whole-database dumps. StandIn windows registered in
 * FormRegistry replace the forms these windows open and append their keys to m_opened.
 * WhenLoginShows polls for the modal login dialog and answers it from inside whatever modal loop
 * the clicked button starts.
 */
#include "adminforms.h"
#include "apppaths.h"
#include "commands.h"
#include "db/sql.h"
#include "db/tx.h"
#include "formregistry.h"
#include "ledger/commands.h"
#include "ledgerfixture.h"
#include "services/productinfo.h"
#include "services/session.h"
#include "schema/schema.h"
#include "services/settings.h"
#include "tf_nzjs.h"
#include "startup.h"
#include "tf_guide.h"
#include "tf_login.h"
#include "tf_main.h"
#include "tf_sjql.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The two questions the window's clearing asks, backup first; tests compare the recorded message
// texts against them word for word.
const QString backupQuestion = u"系统初始化之前建议先备份数据库，现在是否备份数据库？"_s;
const QString clearQuestion = u"是否要删除所有营业数据？"_s;

// A window the guide or the clearing window opens: records that it opened
// (and what the caller looked like then) and closes itself once it shows.
class StandIn : public FormDialog
{
public:
    StandIn(QString key, QStringList &opened, std::function<void()> onOpen)
        : m_key(std::move(key))
        , m_opened(opened)
        , m_onOpen(std::move(onOpen))
    {
        setObjectName(m_key);
    }
    // The opening is recorded here rather than in the constructor, so only windows the caller
    // actually activates are counted.
    void formActivate() override
    {
        m_opened << m_key;
        if (m_onOpen)
            m_onOpen();
        // Accepting is deferred to the event loop, so the window closes only after the code that
        // opened it has shown it.
        QTimer::singleShot(0, this, [this] { accept(); });
    }

private:
    QString m_key;
    QStringList &m_opened;
    // Optional hook run at each opening; tests use it to sample the caller's state at that moment,
    // such as whether the clearing window is still visible.
    std::function<void()> m_onOpen;
};

class ClearingTest : public LedgerTest
{
protected:
    // Order matters: the rows are written before Session::loadSettings so the session picks up the
    // company and backup row, and the main window is made last so applyBackupTimer sees those
    // settings.
    void SetUp() override
    {
        LedgerTest::SetUp();
        AppPaths::installShipped(u":/shipped"_s);
        Session::initProductInfo();
        Session::State &s = Session::state();
        // The safety copy is taken from the file named here; AFailedSafetyCopyClearsNothing points
        // it at a missing file to make the copy fail.
        s.curDbFileName = u"jxc.db"_s;
        s.curAccountSetName = u"总店"_s;
        s.paramAllowZeroStockIssue = u"1"_s;

        // Books worth clearing: a supplier, a goods with stock, a posted
        // receipt, a second operator, backup settings and the company.
        makeSupplier(u"200001"_s, u"宏达五金"_s);
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 10, 20);
        addOpeningRow(u"G1"_s, u"2010-01-01"_s, 20, 10);
        // makeDocument returns the receipt's number and its id is looked up by gl_djh, because
        // Ledger::review takes the id; reviewing it leaves rows in the ledger tables for the
        // clearing to remove.
        const QString cj = makeDocument({u"CJ"_s, u"2026-03-01"_s, u"200001"_s, {{u"G1"_s, 5, 12}}});
        const qint64 id = value(u"select id from jxc_jhd where gl_djh=?"_s, {cj}).toLongLong();
        Ledger::review(u"CJ"_s, id);
        makeOperator(u"张三"_s, u"100001"_s);
        // Automatic backup on: when master data is kept this row survives and the backup timer
        // stays active, while a full clearing leaves a set without it and the timer stopped.
        exec(u"insert into jxc_backup (back_auto, back_sj, back_days, back_path, back_exit) "
             "values (1, 2, 7, ?, 0)"_s,
             {home() + u"/备份"_s});
        // Expected back as the session's company name when master data is kept; a new set shows
        // the maker's name instead.
        exec(u"update jxc_company set c_name='蓝天商贸', c_jc='蓝天'"_s);
        Session::loadSettings();

        m_main = std::make_unique<TF_Main>();
        Startup::setMainWindow(m_main.get());
        // Starts TimerBackUp from the loaded settings, so the tests can later see whether clearing
        // kept or stopped it.
        m_main->applyBackupTimer();
    }
    void TearDown() override
    {
        // The main window is detached from Startup before it is destroyed, and the registry's
        // factories, which capture this fixture, are dropped before the windows go.
        Startup::setMainWindow(nullptr);
        FormRegistry::instance().clear();
        m_sjql.reset();
        m_guide.reset();
        m_main.reset();
        // Login hand-over data and any application style sheet are reset so nothing carries into
        // the next test.
        Session::handOver() = {};
        qApp->setStyleSheet(QString());
        LedgerTest::TearDown();
    }

    // Runs one statement in its own committed transaction, so later reads and dumps see it.
    static void exec(const QString &sql, const Db::Params &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }
    // Text dump of the whole account set; two equal dumps show that a step wrote nothing.
    QString dump() { return TestDb::dump(Db::accountSet()); }
    // Single-value query; used with group_concat so a set of keys compares as one comma-joined
    // string, e.g. 00000000,G1.
    QString list(const QString &sql) { return value(sql); }
    QTimer *backupTimer() const { return m_main->findChild<QTimer *>(u"TimerBackUp"_s); }

    // Reuses one window per test: a second call reactivates the same instance, which is how the
    // tests check that reopening resets the page.
    TF_Sjql &openSjql()
    {
        if (!m_sjql)
            m_sjql = std::make_unique<TF_Sjql>();
        m_sjql->formActivate();
        m_sjql->show();
        return *m_sjql;
    }
    TF_Guide &openGuide()
    {
        if (!m_guide)
            m_guide = std::make_unique<TF_Guide>();
        m_guide->formActivate();
        m_guide->show();
        return *m_guide;
    }
    // Stand-ins under the keys given, in the program's registry.
    void standIns(const QStringList &keys, std::function<void()> onOpen = {})
    {
        // Each key gets a factory that makes a fresh StandIn per opening; the parent widget
        // argument is ignored.
        for (const QString &key : keys)
            FormRegistry::instance().add(key, [this, key, onOpen](QWidget *) -> FormDialog * {
                return new StandIn(key, m_opened, onOpen);
            });
    }
    // Expected safety-copy path: the account-set name plus a fixed time stamp and .DAT, in the
    // application root.
    QString backupFile() const
    {
        return QDir(AppPaths::root()).filePath(u"总店26_12_12_10_00_00.DAT"_s);
    }

    std::unique_ptr<TF_Main> m_main;
    std::unique_ptr<TF_Sjql> m_sjql;
    std::unique_ptr<TF_Guide> m_guide;
    QStringList m_opened;
};

// Runs `answer` on the login dialog once it is the modal window on top
// (other modal windows may show before it).
class WhenLoginShows
{
public:
    // Polls every 5 ms; the timer fires inside the modal loop that the click under test starts, so
    // the driver must be created before that click and must live until it returns.
    explicit WhenLoginShows(std::function<void(TF_Login &)> answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Only a TF_Login on top counts; message boxes shown before it are passed over until
            // the login replaces them.
            if (auto *login = qobject_cast<TF_Login *>(QApplication::activeModalWidget())) {
                // Stopped before answering so the answer runs once, even while clicking OK
                // processes further events.
                m_timer.stop();
                m_shown = true;
                m_answer(*login);
            }
        });
        m_timer.start(5);
    }
    bool shown() const { return m_shown; }

private:
    std::function<void(TF_Login &)> m_answer;
    QTimer m_timer;
    bool m_shown = false;
};

// ---- Data clearing window ----------------------------------------------------

TEST_F(ClearingTest, OpensOnTheFirstPageAndF5ShowsTheSecond)
{
    TF_Sjql &w = openSjql();
    EXPECT_EQ(w.windowTitle(), u"软件数据清理(系统初始化)"_s);
    // The clearing window counts its pages from 0, unlike the guide, which counts from 1.
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_TRUE(w.rSele12->isChecked());
    EXPECT_TRUE(w.rSele21->isChecked());
    EXPECT_EQ(w.rSele11->text(), u"我对软件很熟悉，直接进入数据清理界面，手动处理。"_s);
    EXPECT_EQ(w.rSele23->text(), u"删除所有数据(admin密码为空)"_s);
    EXPECT_EQ(w.btnOk->text(), u"确定(F5)"_s);
    EXPECT_EQ(w.btnOK2->text(), u"确定(F6)"_s);
    EXPECT_EQ(w.btnExit->text(), u"退出(Esc)"_s);
    saveScreenshot(w, u"sjql_page1"_s);

    w.rSele11->setChecked(true);
    // F5 sent to a radio button still acts as the OK shortcut: with rSele11 chosen it moves to
    // page 1 and the window stays open.
    QTest::keyClick(w.rSele11, Qt::Key_F5);
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_TRUE(w.isVisible());
    saveScreenshot(w, u"sjql_page2"_s);

    // The next opening starts on page 1 again with the same choices.
    w.rSele23->setChecked(true);
    // Esc closes the window from a child widget; on reopening it starts on page 0 with rSele21
    // checked, though rSele23 was chosen before closing.
    QTest::keyClick(w.rSele23, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    openSjql();
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_TRUE(w.rSele21->isChecked());
}

TEST_F(ClearingTest, ClearsAsChosenAfterASafetyCopy)
{
    // The company name a new set carries, expected after a clearing that deletes all data.
    const QString maker = ProductInfo::text(ProductInfo::Text::MakerCompanyName);
    struct Case
    {
        const char *name;
        bool keepMasterData;
        bool byKey;
        QString goods, suppliers, operators, companyName;
        bool timerRuns;
    };
    // The first case keeps master data by going through page 1 (rSele11, OK, then rSele21); the
    // second deletes all with rSele23 and presses F6 while still on page 1.
    const QList<Case> cases = {
        {"保留基本信息", true, false, u"00000000,G1"_s, u"100001,200001"_s, u"admin,张三"_s,
         u"蓝天商贸"_s, true},
        {"删除所有数据, by F6 on page 1", false, true, u"00000000"_s, u"100001"_s, u"admin"_s,
         QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TF_Sjql &w = openSjql();
        if (c.keepMasterData) {
            w.rSele11->setChecked(true);
            w.btnOk->click();
            w.rSele21->setChecked(true);
        } else {
            w.rSele23->setChecked(true);
        }
        // Only the two questions take queued answers; the success and done notices are recorded
        // without one, and allAnswered below checks that both answers were used.
        m_messages.clear();
        m_messages.queue(Dialogs::Answer::Yes);
        m_messages.queue(Dialogs::Answer::Yes);
        if (c.byKey)
            QTest::keyClick(w.rSele12, Qt::Key_F6);
        else
            w.btnOK2->click();

        EXPECT_EQ(m_messages.texts(),
                  (QStringList{backupQuestion,
                               u"备份成功！备份文件保存在\n"_s + QDir::toNativeSeparators(backupFile()),
                               clearQuestion, u"删除完成！"_s}));
        // Index 3 is the fourth message, the done notice.
        EXPECT_EQ(m_messages.shown().value(3).title, u"系统提示"_s);
        EXPECT_TRUE(QFile::exists(backupFile()));
        EXPECT_FALSE(w.isVisible());

        // Documents and ledgers are gone in both modes.
        for (const QString &table : {u"jxc_jhd"_s, u"jxc_jhsp"_s, u"jxc_goodslist"_s, u"jxc_ysyfk"_s})
            EXPECT_EQ(value(u"select count(*) from "_s + table), u"0"_s) << table.toStdString();
        // The subquery orders the keys before group_concat joins them; 00000000 and 100001 survive
        // even a full clearing, because a new set has them too.
        EXPECT_EQ(list(u"select group_concat(g_sn) from (select g_sn from jxc_goods order by g_sn)"_s),
                  c.goods);
        // coalesce turns the sum over an empty table into 0, so both modes compare alike.
        EXPECT_EQ(number(u"select coalesce(sum(g_kc), 0) from jxc_goods"_s), 0);
        EXPECT_EQ(list(u"select group_concat(ghs_sn) from (select ghs_sn from jxc_ghsxx order by ghs_sn)"_s),
                  c.suppliers);
        EXPECT_EQ(list(u"select group_concat(a_name) from (select a_name from jxc_admin order by id)"_s),
                  c.operators);
        // The settings of the cleared set are in force: the company (a new
        // set has the maker's) and the backup timer (a new set has none).
        EXPECT_EQ(Session::state().companyName, c.companyName.isEmpty() ? maker : c.companyName);
        EXPECT_EQ(backupTimer()->isActive(), c.timerRuns);
        // admin is still logged in: no login follows.
        EXPECT_EQ(Session::state().curOperatorName, u"admin"_s);
        EXPECT_TRUE(m_messages.allAnswered());
        // Removed so the next case's existence check starts without a file.
        QFile::remove(backupFile());
    }
}

// Declining both questions still closes the window; the unchanged dump shows that the refused
// clearing wrote nothing.
TEST_F(ClearingTest, NoAnswersClearNothing)
{
    const QString before = dump();
    TF_Sjql &w = openSjql();
    w.rSele23->setChecked(true);
    m_messages.queue(Dialogs::Answer::No);
    m_messages.queue(Dialogs::Answer::No);
    w.btnOK2->click();
    EXPECT_EQ(m_messages.texts(), (QStringList{backupQuestion, clearQuestion}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(backupFile()));
    EXPECT_EQ(dump(), before);
}

TEST_F(ClearingTest, AFailedSafetyCopyClearsNothing)
{
    const QString before = dump();
    // A database file name that does not exist makes the safety copy fail; the clearing question
    // is then never asked, so one answer is enough.
    Session::state().curDbFileName = u"不在了.db"_s;
    TF_Sjql &w = openSjql();
    w.rSele23->setChecked(true);
    m_messages.queue(Dialogs::Answer::Yes);
    w.btnOK2->click();
    const QStringList texts = m_messages.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith(u"备份失败："_s)) << texts[1].toStdString();
    EXPECT_EQ(dump(), before);
    // The window stays open after a failed copy, unlike after a completed or refused clearing.
    EXPECT_TRUE(w.isVisible());
    // No partial .DAT file is left in the root.
    EXPECT_TRUE(QDir(AppPaths::root()).entryList({u"*.DAT"_s}).isEmpty());
}

// 张三 is removed by a full clearing. With No to the backup and Yes to the clearing, the login lists
// only admin and accepts the empty password that the rSele23 option names.
TEST_F(ClearingTest, ANewSetWithoutTheOperatorAsksForALoginAsAtStartUp)
{
    loginAs(u"张三"_s);
    m_main->refreshLoginPanes();
    TF_Sjql &w = openSjql();
    w.rSele23->setChecked(true);
    m_messages.queue(Dialogs::Answer::No);
    m_messages.queue(Dialogs::Answer::Yes);
    std::optional<TF_Login::Mode> modeSeen;
    QStringList operators;
    // Created before the click, so its timer runs inside the modal loops that the click starts.
    WhenLoginShows driver([&](TF_Login &login) {
        modeSeen = login.mode();
        auto *list = login.findChild<QComboBox *>(u"comAdmin"_s);
        for (int i = 0; i < list->count(); ++i)
            operators << list->itemText(i);
        list->setCurrentIndex(list->findText(u"admin"_s));
        login.findChild<QLineEdit *>(u"tpwd"_s)->setText(QString());
        login.findChild<QPushButton *>(u"btnOK"_s)->click();
    });
    w.btnOK2->click();

    EXPECT_TRUE(driver.shown());
    EXPECT_EQ(modeSeen, TF_Login::Mode::StartUp);
    EXPECT_EQ(operators, QStringList{u"admin"_s});
    EXPECT_EQ(Session::state().curOperatorName, u"admin"_s);
    EXPECT_EQ(m_main->findChild<QLabel *>(u"RzStatusPane_Admin"_s)->text(), u"操作员：admin"_s);
    EXPECT_FALSE(w.isVisible());
    // Index 2, because declining the backup means no success notice comes before the done notice.
    EXPECT_EQ(m_messages.texts().value(2), u"删除完成！"_s);
}

TEST_F(ClearingTest, TheGuideTakesThePlaceOfTheWindow)
{
    // Starts true so the check fails unless the hook ran and found the clearing window already
    // hidden.
    bool sjqlShownMeanwhile = true;
    standIns({u"TF_Guide"_s}, [this, &sjqlShownMeanwhile] { sjqlShownMeanwhile = m_sjql->isVisible(); });
    TF_Sjql &w = openSjql();
    // rSele12 is the default choice, with which OK hands over to the guide instead of moving to
    // page 2.
    ASSERT_TRUE(w.rSele12->isChecked());
    const QString before = dump();
    w.btnOk->click();
    EXPECT_EQ(m_opened, QStringList{u"TF_Guide"_s});
    EXPECT_FALSE(sjqlShownMeanwhile);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

TEST_F(ClearingTest, ANewSetMadeInTheGuideAsksForALoginWhenTheGuideCloses)
{
    loginAs(u"张三"_s);
    bool loginBeforeGuideClosed = false;
    standIns({u"TF_Guide"_s}, [&loginBeforeGuideClosed] {
        Schema::createAllTables();
        loginBeforeGuideClosed = Session::state().curOperatorName == u"admin"_s;
    });
    WhenLoginShows driver([](TF_Login &login) {
        EXPECT_EQ(login.mode(), TF_Login::Mode::StartUp);
        login.findChild<QPushButton *>(u"btnOK"_s)->click();
    });
    openSjql().btnOk->click();
    EXPECT_TRUE(driver.shown());
    EXPECT_FALSE(loginBeforeGuideClosed);
    EXPECT_EQ(Session::state().curOperatorName, u"admin"_s);
    EXPECT_EQ(m_main->findChild<QLabel *>(u"RzStatusPane_Admin"_s)->text(), u"操作员：admin"_s);
}

// The clearing window, the guide and TF_Nzjs are all reachable through the registry by class name.
TEST_F(ClearingTest, TheWindowsAreRegisteredUnderTheirClassNames)
{
    Shell::registerAdminForms();
    FormRegistry &forms = FormRegistry::instance();
    EXPECT_NE(forms.form<TF_Sjql>(u"TF_Sjql"_s), nullptr);
    EXPECT_NE(forms.form<TF_Guide>(u"TF_Guide"_s), nullptr);
    EXPECT_NE(forms.form<TF_Nzjs>(u"TF_Nzjs"_s), nullptr);
    // The main window's commands open them by these keys.
    for (const QString &command : {u"btn_Menu6_BtnB"_s, u"btn_Menu6_BtnC"_s}) {
        const Commands::Command *c = Commands::find(command);
        ASSERT_NE(c, nullptr) << command.toStdString();
        // A target counts if it is either an already created form or a registered factory.
        EXPECT_TRUE(forms.isCreated(c->target) || forms.contains(c->target)) << command.toStdString();
    }
    EXPECT_EQ(Commands::find(u"btn_Menu6_BtnB"_s)->target, u"TF_Sjql"_s);
    EXPECT_EQ(Commands::find(u"btn_Menu6_BtnC"_s)->target, u"TF_Nzjs"_s);
}

// ---- Setup guide ---------------------------------------------------------------

TEST_F(ClearingTest, GuideOpensOnTheWayOfUse)
{
    TF_Guide &g = openGuide();
    const QString brand = Session::productTexts().makerBrand;
    EXPECT_EQ(g.windowTitle(), u"使用向导"_s);
    // The guide counts pages from 1, and step 1 starts with rData chosen.
    EXPECT_EQ(g.currentPage(), 1);
    EXPECT_TRUE(g.rData->isChecked());
    EXPECT_EQ(g.btnOK1->text(), u"确定"_s);
    // One header and one footer label per page, all five naming the maker's brand from the product
    // texts.
    ASSERT_EQ(g.headLabels.size(), 5);
    ASSERT_EQ(g.footLabels.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g.headLabels[i]->text(), u"欢迎使用"_s + brand + u"进销存管理系统"_s);
        EXPECT_EQ(g.footLabels[i]->text(), u"注：本向导适用于刚接触"_s + brand
                                               + u"软件的用户。目的在于为用户展现软件的设置及使用顺序。"_s);
    }
    saveScreenshot(g, u"guide_step1"_s);

    // Choosing rUse relabels OK as the next-step button, since that choice leads through the
    // steps; choosing rData relabels it back.
    g.rUse->click();
    EXPECT_EQ(g.btnOK1->text(), u"下一步"_s);
    g.rData->click();
    EXPECT_EQ(g.btnOK1->text(), u"确定"_s);
    // The shipped data: the guide just closes.
    const QString before = dump();
    g.btnOK1->click();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(dump(), before);
}

TEST_F(ClearingTest, GuideStoresTheCompanyOnlyWithAName)
{
    TF_Guide &g = openGuide();
    g.rUse->click();
    g.btnOK1->click();
    EXPECT_EQ(g.currentPage(), 2);
    // Step 2 comes prefilled with the stored company name and short name.
    EXPECT_EQ(g.tname->text(), u"蓝天商贸"_s);
    EXPECT_EQ(g.tjc->text(), u"蓝天"_s);

    // Without a company name (blanks are none) the step is refused with a
    // message and nothing is written.
    const Settings::Company stored = Settings::readCompany();
    // Both the empty and the all-blank name are refused, and the stored company is compared whole
    // to show that no other field was written either.
    for (const QString &empty : {QString(), u"   "_s}) {
        m_messages.clear();
        g.tname->setText(empty);
        g.tjc->setText(u"别的"_s);
        g.nextButtons[0]->click();
        EXPECT_EQ(m_messages.texts(), QStringList{u"公司全名必须填写！"_s});
        EXPECT_EQ(g.currentPage(), 2);
        EXPECT_EQ(Settings::readCompany(), stored);
    }

    // The name's outer blanks are trimmed on storing, while the address keeps its inner blanks.
    g.tname->setText(u"  绿洲贸易有限公司 "_s);
    g.tjc->setText(u"绿洲"_s);
    g.ttele->setText(u"0571-8888"_s);
    g.taddress->setText(u"杭州市 文一路 1 号"_s);
    saveScreenshot(g, u"guide_step2"_s);
    g.nextButtons[0]->click();
    EXPECT_EQ(g.currentPage(), 3);
    EXPECT_EQ(Settings::readCompany(),
              (Settings::Company{u"绿洲贸易有限公司"_s, u"绿洲"_s, u"0571-8888"_s, u"杭州市 文一路 1 号"_s}));
}

// One guide clearing run: the page expected after answering (3 means it stayed, 4 means it went
// on) and the rows expected to be left.
struct GuideClearing
{
    const char *name;
    int choice; // rClear1..rClear4
    Dialogs::Answer answer;
    int pageAfter;
    // Comma-joined sorted keys as list() returns them, and the receipt count as text.
    QString goods, suppliers, operators, documents;
};

class GuideClearingTest : public ClearingTest, public ::testing::WithParamInterface<GuideClearing>
{
};

TEST_P(GuideClearingTest, ClearsAsChosen)
{
    const GuideClearing &c = GetParam();
    TF_Guide &g = openGuide();
    g.rUse->click();
    g.btnOK1->click();
    g.tname->setText(u"绿洲贸易有限公司"_s);
    g.tjc->setText(u"绿洲"_s);
    g.nextButtons[0]->click();
    // Snapshot taken after step 2 wrote the company, so later comparisons leave out that write.
    const QString afterCompany = dump();
    ASSERT_EQ(g.currentPage(), 3);
    QRadioButton *choices[] = {g.rClear1, g.rClear2, g.rClear3, g.rClear4};
    EXPECT_TRUE(g.rClear1->isChecked());
    // choice is 1-based: 1 picks rClear1.
    choices[c.choice - 1]->setChecked(true);
    if (c.choice == 1 && c.answer == Dialogs::Answer::No)
        saveScreenshot(g, u"guide_step3"_s);
    m_messages.queue(c.answer);
    g.nextButtons[1]->click();

    // rClear4 skips clearing and asks a different confirmation from the three clearing choices.
    EXPECT_EQ(m_messages.texts(), QStringList{c.choice == 4 ? u"您确定不清除任何数据，准备进行下一步吗？"_s
                                                            : u"您确定要进行数据清理操做吗？"_s});
    EXPECT_EQ(g.currentPage(), c.pageAfter);
    // A refusal or a confirmed skip must leave the set exactly as it was after step 2.
    if (c.pageAfter == 3 || c.choice == 4) {
        EXPECT_EQ(dump(), afterCompany);
    }
    EXPECT_EQ(list(u"select group_concat(g_sn) from (select g_sn from jxc_goods order by g_sn)"_s),
              c.goods);
    EXPECT_EQ(list(u"select group_concat(ghs_sn) from (select ghs_sn from jxc_ghsxx order by ghs_sn)"_s),
              c.suppliers);
    EXPECT_EQ(list(u"select group_concat(a_name) from (select a_name from jxc_admin order by id)"_s),
              c.operators);
    EXPECT_EQ(value(u"select count(*) from jxc_jhd"_s), c.documents);
    // What the operator typed in step 2 survives every clearing, a new set
    // included, and is what the program shows from now on.
    EXPECT_EQ(Settings::readCompany().name, u"绿洲贸易有限公司"_s);
    // Only a clearing that went on reloads the session's company, and the rebuilt set must also
    // pass the integrity check.
    if (c.pageAfter == 4 && c.choice != 4) {
        EXPECT_EQ(Session::state().companyName, u"绿洲贸易有限公司"_s);
        EXPECT_TRUE(TestDb::integrityOk(Db::accountSet()));
    }
}

// Test names come from each case's name field. ANewSet keeps only 00000000, 100001 and admin;
// choice 2 drops supplier 200001 but keeps goods and 张三; choice 3 keeps both; each clearing
// removes the receipt, while a skip keeps it.
INSTANTIATE_TEST_SUITE_P(
    Choices, GuideClearingTest,
    ::testing::Values(
        GuideClearing{"NoKeepsThePage", 1, Dialogs::Answer::No, 3, u"00000000,G1"_s, u"100001,200001"_s,
                      u"admin,张三"_s, u"1"_s},
        GuideClearing{"ANewSet", 1, Dialogs::Answer::Yes, 4, u"00000000"_s, u"100001"_s, u"admin"_s,
                      u"0"_s},
        GuideClearing{"GoodsAndOperatorsKept", 2, Dialogs::Answer::Yes, 4, u"00000000,G1"_s,
                      u"100001"_s, u"admin,张三"_s, u"0"_s},
        GuideClearing{"PartnersAndOperatorsKept", 3, Dialogs::Answer::Yes, 4, u"00000000,G1"_s,
                      u"100001,200001"_s, u"admin,张三"_s, u"0"_s},
        GuideClearing{"Skipped", 4, Dialogs::Answer::Yes, 4, u"00000000,G1"_s, u"100001,200001"_s,
                      u"admin,张三"_s, u"1"_s},
        GuideClearing{"SkipDeclined", 4, Dialogs::Answer::No, 3, u"00000000,G1"_s,
                      u"100001,200001"_s, u"admin,张三"_s, u"1"_s}),
    [](const ::testing::TestParamInfo<GuideClearing> &c) { return std::string(c.param.name); });

TEST_F(ClearingTest, GuideOpensTheSetUpWindowsWithoutRightChecks)
{
    // A role with no rights, so the operator lacks qtcz at level 6; the guide must still open each
    // set-up window without a denial.
    makeRole(u"100009"_s, {});
    makeOperator(u"收银员"_s, u"100009"_s);
    loginAs(u"收银员"_s);
    ASSERT_FALSE(Session::hasRight(u"qtcz"_s, 6));
    standIns({u"TF_Admin"_s, u"TF_Ghsgl"_s, u"TF_Khgl"_s, u"TF_Spxxgl"_s, u"TF_Xtcs"_s,
              u"TF_Backup2"_s});

    TF_Guide &g = openGuide();
    g.rUse->click();
    g.btnOK1->click();
    g.nextButtons[0]->click();
    ASSERT_EQ(g.currentPage(), 3);
    EXPECT_EQ(g.btnUrl->text(), u"对数据库进行备份"_s);
    g.btnUrl->click();
    EXPECT_EQ(m_opened, QStringList{u"TF_Backup2"_s});

    g.rClear4->setChecked(true);
    m_messages.queue(Dialogs::Answer::Yes);
    g.nextButtons[1]->click();
    ASSERT_EQ(g.currentPage(), 4);
    EXPECT_EQ(g.btnSet1->text(), u"（1）设置操作员"_s);
    saveScreenshot(g, u"guide_step4"_s);
    m_opened.clear();
    for (QPushButton *b : {g.btnSet1, g.btnSet2, g.btnSet3, g.btnSet6, g.btnSet7})
        b->click();
    EXPECT_EQ(m_opened, (QStringList{u"TF_Admin"_s, u"TF_Ghsgl"_s, u"TF_Khgl"_s, u"TF_Spxxgl"_s,
                                     u"TF_Xtcs"_s}));
    EXPECT_EQ(m_messages.texts().size(), 1); // only the skip question; no denial
    EXPECT_TRUE(g.isVisible());

    g.nextButtons[2]->click();
    ASSERT_EQ(g.currentPage(), 5);
    EXPECT_TRUE(g.rPurchase->isChecked());
    EXPECT_EQ(g.nextButtons[3]->text(), u"完成"_s);
    saveScreenshot(g, u"guide_step5"_s);
    // prevButtons[i] sits on page i + 2, so page 5 uses index 3 and the loop walks back to page 1.
    for (int page = 5; page > 1; --page) {
        g.prevButtons[page - 2]->click();
        EXPECT_EQ(g.currentPage(), page - 1);
    }
    // "完成" on the last page closes the guide, as Esc does on any page.
    g.rUse->click();
    g.btnOK1->click();
    // Esc sent to the company field on page 2 closes the guide; reopening starts again on page 1.
    QTest::keyClick(g.tname, Qt::Key_Escape);
    EXPECT_FALSE(g.isVisible());
    openGuide();
    EXPECT_EQ(g.currentPage(), 1);
    // The stack index is 0-based, so 4 is page 5, where nextButtons[3] is the finish button.
    g.pages->setCurrentIndex(4);
    g.nextButtons[3]->click();
    EXPECT_FALSE(g.isVisible());
}

} // namespace
