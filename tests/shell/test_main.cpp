/*
 * Drives the shell's main window through its command table, rights gates, pages, timers, backups,
 * exit, help addresses and keyboard focus. The fixture signs in as the administrator, builds a
 * fresh TF_Main and hands it a FormRegistry. Tests register FakeForm windows in that registry;
 * each one writes its key into the shared OpenLog and closes itself, so runCommand returns and the
 * log shows what opened. Rights are set by rewriting the role's rights strings with grantOnly, and
 * backup settings by replacing the single jxc_backup row. Message boxes are read back, or answered
 * ahead of time, through m_messages.
 */
#include "apppaths.h"
#include "basedialog.h"
#include "commands.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "formregistry.h"
#include "services/session.h"
#include "skins.h"
#include "smallforms.h"
#include "tf_login.h"
#include "tf_main.h"
#include "tf_xtsd.h"
#include "urlrecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the stand-in windows saw: the key of each window opened and whether
// its opener said it was opened from the menu ("0", as the document windows
// know it, else "").
struct OpenLog
{
    // Keys in the order the windows were activated; a test resets it with `m_log = {}` before each
    // run it checks.
    QStringList opened;
    // Runs parallel to opened, one entry per window, so both lists always have the same length.
    QStringList openedFromMenu;
};

// A window of a command: records its opening, runs what the test wants it
// to do, and closes itself once it shows.
class FakeForm : public FormDialog
{
    Q_OBJECT
public:
    // The log is held by reference, so it must outlive every form built from it; the fixture's
    // m_log does, since forms live inside one test.
    FakeForm(const QString &key, OpenLog &log, std::function<void()> onOpen)
        : m_key(key)
        , m_log(log)
        , m_onOpen(std::move(onOpen))
    {
        setObjectName(key);
    }

    // Logs first and then runs the test's hook, so a hook that fails still leaves the opening on
    // record. accept() is queued with a zero timer: it runs only once the modal loop that shows
    // this window is spinning, and that loop ends at once, which lets runCommand return.
    void formActivate() override
    {
        m_log.opened << m_key;
        m_log.openedFromMenu << (openedFromMenu() ? u"0"_s : QString());
        if (m_onOpen)
            m_onOpen();
        QTimer::singleShot(0, this, [this] { accept(); });
    }

private:
    QString m_key;
    // A reference rather than a copy, so every FakeForm writes into the one log the test reads.
    OpenLog &m_log;
    // May be empty; formActivate then only logs and closes.
    std::function<void()> m_onOpen;
};


// Every gated command as the main window's table of commands gives it: the
// button, what it opens (the stock query's button for the chained ones),
// the right group and positions, the denial text.
struct Gated
{
    // Object name of the command's button in TF_Main, also the key the table is searched by.
    QString button;
    // The window key the command opens. For the chained commands this is the stock query button on
    // page 3, whose own target TF_Kccx is what really opens.
    QString target;
    // One of the six rights columns in rightGroups.
    QString group;
    // 1-based positions in that column's rights string; holding any one of them passes the gate.
    // Example: {1, 2, 12} for purchase entry means characters 0, 1 or 11 set to '1'.
    QList<int> positions;
    // Tail of the denial box; the main window puts the fixed prefix 您没有权限进行 in front of it.
    QString denial;
};

// The chained stock-query buttons on pages 1, 2, 4 and 8 run this page-3 command, so they must
// pass both their own gate and kcgl position 3.
const QString stockQuery = u"img_Menu3_Cangku"_s;

// Must list each command that has rights in Commands::all(), and nothing else: the first test
// checks the count both ways.
const QList<Gated> gatedCommands = {
    {u"btn_Menu1_Btn1"_s, u"TF_Cgjh"_s, u"cggl"_s, {1, 2, 12}, u"采购入库！"_s},
    {u"btn_Menu1_Btn2"_s, u"TF_Cgth"_s, u"cggl"_s, {3, 4, 13}, u"采购退货！"_s},
    {u"btn_Menu1_Btn3"_s, u"TF_Rktj"_s, u"cggl"_s, {9}, u"入库统计！"_s},
    {u"btn_Menu1_Btn4"_s, u"TF_Sctk"_s, u"cggl"_s, {7, 8, 15}, u"次品返工！"_s},
    {u"btn_Menu1_Btn5"_s, u"TF_Scrk"_s, u"cggl"_s, {5, 6, 14}, u"生产入库！"_s},
    {u"btn_Menu1_Btn6"_s, u"TF_Rkthtj"_s, u"cggl"_s, {10}, u"退货统计！"_s},
    {u"img_Menu1_Cangku"_s, stockQuery, u"cggl"_s, {11}, u"商品库存查询！"_s},
    {u"btn_Menu2_Btn1"_s, u"TF_Spxs"_s, u"xsgl"_s, {1, 2, 12}, u"商品销售！"_s},
    {u"btn_Menu2_Btn2"_s, u"TF_Bmth"_s, u"xsgl"_s, {7, 8, 15}, u"部门退回！"_s},
    {u"btn_Menu2_Btn4"_s, u"TF_Xsth"_s, u"xsgl"_s, {3, 4, 13}, u"顾客退货！"_s},
    {u"btn_Menu2_Btn5"_s, u"TF_Bmly"_s, u"xsgl"_s, {5, 6, 14}, u"部门领用！"_s},
    {u"btn_Menu2_Btn6"_s, u"TF_Cktj"_s, u"xsgl"_s, {9}, u"出库统计！"_s},
    {u"btn_Menu2_Btn7"_s, u"TF_Cktktj"_s, u"xsgl"_s, {10}, u"退库统计！"_s},
    {u"btn_Menu2_BtnC"_s, u"TF_Wxcx"_s, u"xsgl"_s, {16}, u"微信支付宝查询！"_s},
    {u"img_Menu2_Cangku"_s, stockQuery, u"xsgl"_s, {11}, u"商品库存查询！"_s},
    {u"btn_Menu3_Btn4"_s, u"TF_Kcpd"_s, u"kcgl"_s, {1, 2, 5}, u"库存盘点录入！"_s},
    {u"btn_Menu3_Btn6"_s, u"TF_Kcbj"_s, u"kcgl"_s, {4}, u"库存报警！"_s},
    {u"img_Menu3_Cangku"_s, u"TF_Kccx"_s, u"kcgl"_s, {3}, u"商品库存查询！"_s},
    {u"btn_Menu4_Btn1"_s, u"TF_Jxcmx"_s, u"tjgl"_s, {1}, u"进销存明细表！"_s},
    {u"btn_Menu4_Btn2"_s, u"TF_Jxchz"_s, u"tjgl"_s, {2}, u"进销存汇总表！"_s},
    {u"btn_Menu4_Btn3"_s, u"TF_Shdzd"_s, u"tjgl"_s, {3}, u"收货对帐单！"_s},
    {u"btn_Menu4_Btn4"_s, u"TF_Fhdzd"_s, u"tjgl"_s, {4}, u"发货对帐单！"_s},
    {u"btn_Menu4_Btn5"_s, u"TF_Fhcb"_s, u"tjgl"_s, {5}, u"发货成本统计！"_s},
    {u"btn_Menu4_Btn6"_s, u"TF_Xsmltj"_s, u"tjgl"_s, {6}, u"销售毛利统计！"_s},
    {u"img_Menu4_Cangku"_s, stockQuery, u"tjgl"_s, {7}, u"商品库存查询！"_s},
    {u"btn_Menu8_Btn1"_s, u"TF_Yskdj"_s, u"wlzk"_s, {1}, u"应收登记！"_s},
    {u"btn_Menu8_Btn2"_s, u"TF_Ysksk"_s, u"wlzk"_s, {2}, u"收款登记！"_s},
    {u"btn_Menu8_Btn3"_s, u"TF_Yskgl"_s, u"wlzk"_s, {3}, u"应收帐表！"_s},
    {u"btn_Menu8_Btn4"_s, u"TF_Yfkdj"_s, u"wlzk"_s, {4}, u"应付登记！"_s},
    {u"btn_Menu8_Btn5"_s, u"TF_Yfkfk"_s, u"wlzk"_s, {5}, u"付款登记！"_s},
    {u"btn_Menu8_Btn6"_s, u"TF_Yfkgl"_s, u"wlzk"_s, {6}, u"应付帐表！"_s},
    {u"img_Menu8_Cangku"_s, stockQuery, u"wlzk"_s, {11}, u"商品库存查询！"_s},
    {u"btn_Menu6_Btn1"_s, u"TF_Spxxgl"_s, u"qtcz"_s, {1}, u"商品信息管理！"_s},
    {u"btn_Menu6_Btn2"_s, u"TF_Ghsgl"_s, u"qtcz"_s, {2}, u"供货商管理！"_s},
    {u"btn_Menu6_Btn3"_s, u"TF_Khgl"_s, u"qtcz"_s, {3}, u"客户管理！"_s},
    {u"btn_Menu6_Btn4"_s, u"TF_Dept"_s, u"qtcz"_s, {4}, u"部门管理！"_s},
    {u"btn_Menu6_Btn5"_s, u"TF_Xtcs"_s, u"qtcz"_s, {5}, u"系统设置！"_s},
    {u"btn_Menu6_Btn6"_s, u"TF_Admin"_s, u"qtcz"_s, {6}, u"操作员设置！"_s},
    {u"btn_Menu6_Btn7"_s, u"TF_Role"_s, u"qtcz"_s, {7}, u"角色管理！"_s},
    {u"btn_Menu6_Btn8"_s, u"TF_Ztgl"_s, u"qtcz"_s, {8}, u"帐套管理！"_s},
    {u"btn_Menu6_Btn9"_s, u"TF_Bbsj"_s, u"qtcz"_s, {9}, u"报表设计！"_s},
    {u"btn_Menu6_BtnA"_s, u"TF_Backup"_s, u"qtcz"_s, {10}, u"备份/恢复数据库！"_s},
    {u"btn_Menu6_BtnB"_s, u"TF_Sjql"_s, u"qtcz"_s, {11}, u"数据清理！"_s},
    {u"btn_Menu6_BtnC"_s, u"TF_Nzjs"_s, u"qtcz"_s, {14}, u"年终结算！"_s},
};

// The shortcuts of the right-hand columns run a page-6 command with its
// gate, or open the skin chooser.
struct Shortcut
{
    QString button;
    // When this is a page-6 button, the shortcut is refused or let through exactly as that button
    // would be, with its denial text.
    QString runs; // the page-6 command, or "TF_Skin"
};

// Rights shortcuts map to page-6 buttons 1 to 3; the Right4/Right5 entries that open the skin
// chooser need no right.
const QList<Shortcut> shortcuts = {
    {u"btn_Menu1_Right1"_s, u"btn_Menu6_Btn1"_s}, {u"btn_Menu2_Right1"_s, u"btn_Menu6_Btn1"_s},
    {u"btn_Menu3_Right1"_s, u"btn_Menu6_Btn1"_s}, {u"btn_Menu4_Right1"_s, u"btn_Menu6_Btn1"_s},
    {u"btn_Menu1_Right2"_s, u"btn_Menu6_Btn2"_s}, {u"btn_Menu4_Right2"_s, u"btn_Menu6_Btn2"_s},
    {u"btn_Menu2_Right2"_s, u"btn_Menu6_Btn3"_s}, {u"btn_Menu4_Right3"_s, u"btn_Menu6_Btn3"_s},
    {u"btn_Menu1_Right5"_s, u"TF_Skin"_s},        {u"btn_Menu2_Right5"_s, u"TF_Skin"_s},
    {u"btn_Menu3_Right4"_s, u"TF_Skin"_s},        {u"btn_Menu4_Right4"_s, u"TF_Skin"_s},
    {u"btn_Menu5_Right5"_s, u"TF_Skin"_s},        {u"btn_Menu6_Right5"_s, u"TF_Skin"_s},
};

// Linear search is enough for a table of this size. An unknown button throws instead of returning
// a dangling reference, so a command missing from the table fails the test loudly.
const Gated &gated(const QString &button)
{
    for (const Gated &g : gatedCommands) {
        if (g.button == button)
            return g;
    }
    throw std::logic_error("no gated command " + button.toStdString());
}

// The rights columns of jxc_role; grantOnly rewrites every one of them, so any group not mentioned
// ends up all zeros.
const QStringList rightGroups = {u"cggl"_s, u"xsgl"_s, u"kcgl"_s, u"tjgl"_s, u"wlzk"_s, u"qtcz"_s};

int logCount(const QString &note)
{
    // Counts log rows with this note; the exit tests use it to tell whether the exit entry was
    // written.
    return Db::getSqlValue(u"select count(*) from jxc_log where log_note=?"_s, {note}).toInt();
}

QStringList datFiles(const QString &folder)
{
    // Sorted by name, so a list compared against an expected QStringList does not depend on the
    // folder's order.
    return QDir(folder).entryList({u"*.DAT"_s}, QDir::Files, QDir::Name);
}

class MainWindowTest : public AccountSetTest
{
protected:
    // Order matters: the session must already be signed in and the launcher switched off before
    // TF_Main is built. The registry is handed over before any command runs.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        signInAsAdmin();
        // Addresses go to the desktop services, where a test installs its
        // URL handlers; no launcher is run unless a test gives its own.
        Shell::setUrlLauncher({});
        m_main = std::make_unique<TF_Main>();
        m_main->setFormRegistry(m_forms);
    }

    void TearDown() override
    {
        // Puts back the default launcher that SetUp turned off, so tests that come later open
        // addresses as the program normally does.
        Shell::setUrlLauncher(u"xdg-open"_s);
        // The window goes before the registry is cleared, so nothing the window holds outlives the
        // factories.
        m_main.reset();
        m_forms.clear();
        // Clears the hand-over data, such as the returned document number, so it cannot leak into
        // the next test.
        Session::handOver() = {};
        AccountSetTest::TearDown();
    }

    // Registers a stand-in window under every key given.
    void addForms(const QStringList &keys, std::function<void()> onOpen = {})
    {
        for (const QString &key : keys) {
            // key and onOpen are captured by value, so each factory keeps its own copy after the
            // loop variable is gone. The parent widget passed in is not used.
            m_forms.add(key, [this, key, onOpen](QWidget *) -> FormDialog * {
                return new FakeForm(key, m_log, onOpen);
            });
        }
    }
    // Registers a FakeForm for each form-opening command, plus the screen lock and the daily tip.
    // The daily tip and the lock are reached through the timer and F2 rather than through the
    // table.
    void addEveryForm()
    {
        QStringList keys;
        for (const Commands::Command &c : Commands::all()) {
            if (c.action == Commands::Action::OpenForm)
                keys << c.target;
        }
        keys << Commands::Forms::screenLock << Commands::Forms::dailyTip;
        // Several commands share a target (the shortcuts and their page-6 buttons, for one), so
        // each key is registered only once.
        keys.removeDuplicates();
        addForms(keys);
    }
    QStringList createdForms() const
    {
        // Only targets of OpenForm commands are checked, so windows reached another way (lock,
        // tip) are never reported here.
        QStringList made;
        for (const Commands::Command &c : Commands::all()) {
            if (c.action == Commands::Action::OpenForm && m_forms.isCreated(c.target))
                made << c.target;
        }
        return made;
    }

    // The role of the operator holds exactly these rights.
    void grantOnly(const QList<QPair<QString, int>> &rights)
    {
        // All six column updates go into one transaction, so the role never shows a half-written
        // set of rights.
        Db::Tx tx;
        for (const QString &group : rightGroups) {
            // Twenty '0' characters per column. Example: rights {{"cggl", 12}} gives cggl a string
            // whose character 11 is '1', and all the other columns stay all zeros.
            QString text(20, u'0');
            for (const auto &[g, position] : rights) {
                if (g == group)
                    text[position - 1] = u'1';
            }
            // Only role '100001' is changed; the group name is joined into the SQL text because it
            // names a column, while the rights string is bound as a parameter.
            Db::execSql(u"update jxc_role set "_s + group + u"=? where r_sn='100001'"_s, {text});
        }
        tx.commit();
    }

    // Replaces the table's content with one row. Values go in the column order below: auto flag,
    // interval in hours, days, folder, backup on exit. Example: {1, 2, 0, path, 0} means an
    // automatic backup every 2 hours.
    void setBackup(const QVariantList &values)
    {
        Db::Tx tx;
        Db::execSql(u"delete from jxc_backup"_s);
        Db::execSql(u"insert into jxc_backup (back_auto, back_sj, back_days, back_path, back_exit) "
                    "values (?, ?, ?, ?, ?)"_s,
                    values);
        tx.commit();
    }

    QToolButton *button(const QString &name) const
    {
        return m_main->findChild<QToolButton *>(name);
    }
    QTimer *timer(const QString &name) const { return m_main->findChild<QTimer *>(name); }
    // Returns the text of a button or label pane. For a missing name it returns a marker that
    // includes the name, so a failed EXPECT_EQ shows which pane was not found.
    QString pane(const QString &name) const
    {
        QWidget *w = m_main->findChild<QWidget *>(name);
        if (auto *b = qobject_cast<QToolButton *>(w))
            return b->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        return u"<missing pane "_s + name + u'>';
    }

    FormRegistry m_forms;
    OpenLog m_log;
    std::unique_ptr<TF_Main> m_main;
};

// Walks the real command table. Each command with rights must appear in gatedCommands with the
// same group, positions in the same order, denial text and target. Chain is the action only for
// the stock-query targets.
TEST_F(MainWindowTest, EveryGatedCommandIsInTheTableWithItsRightsAndDenial)
{
    int gatedInTable = 0;
    for (const Commands::Command &c : Commands::all()) {
        if (c.rights.isEmpty())
            continue;
        ++gatedInTable;
        SCOPED_TRACE(c.objectName.toStdString());
        // gated() throws for an unknown button, so a gated command missing from gatedCommands
        // fails here.
        const Gated &expected = gated(c.objectName);
        QList<int> positions;
        for (const Commands::Right &r : c.rights) {
            EXPECT_EQ(expected.group, r.group);
            positions << r.position;
        }
        EXPECT_EQ(expected.positions, positions);
        EXPECT_EQ(u"您没有权限进行"_s + expected.denial, Commands::denialMessage(c));
        EXPECT_EQ(expected.target, c.target);
        EXPECT_EQ(expected.target == stockQuery, c.action == Commands::Action::Chain);
    }
    // The counter shows that the two tables match in both directions: the table has no gated
    // command missing from gatedCommands, and no extra ones.
    EXPECT_EQ(gatedCommands.size(), gatedInTable);
    for (const Gated &g : gatedCommands)
        EXPECT_NE(nullptr, button(g.button)) << g.button.toStdString();
}

// For each position alone, the command must open exactly its window and show no box. With no
// rights at all it must show one information box with the denial text and build no window.
TEST_F(MainWindowTest, AGrantedPositionOpensItsWindowAndNoneShowsTheDenial)
{
    addEveryForm();
    for (const Gated &g : gatedCommands) {
        SCOPED_TRACE(g.button.toStdString());
        // A chained command opens TF_Kccx and also needs kcgl position 3, the stock query's own
        // gate, which is granted alongside.
        const bool chained = g.target == stockQuery;
        const QString window = chained ? u"TF_Kccx"_s : g.target;
        // Only these two windows are told they were opened from the menu. FakeForm logs that as
        // "0"; every other window gets an empty entry.
        const bool fromMenu = window == u"TF_Cgjh"_s || window == u"TF_Spxs"_s;

        for (int position : g.positions) {
            SCOPED_TRACE(position);
            QList<QPair<QString, int>> rights{{g.group, position}};
            if (chained)
                rights.append({u"kcgl"_s, 3});
            grantOnly(rights);
            m_log = {};
            m_messages.clear();
            m_main->runCommand(g.button);
            EXPECT_EQ(QStringList{window}, m_log.opened);
            EXPECT_EQ(QStringList{fromMenu ? u"0"_s : QString()}, m_log.openedFromMenu);
            EXPECT_EQ(QStringList(), m_messages.texts());
        }

        // With nothing granted, createdForms() must stay empty after the clear. This shows that a
        // refused command builds no window before it checks the right.
        m_forms.clear();
        grantOnly({});
        m_log = {};
        m_messages.clear();
        m_main->runCommand(g.button);
        ASSERT_EQ(1, m_messages.shown().size());
        EXPECT_EQ(u"您没有权限进行"_s + g.denial, m_messages.shown().at(0).text);
        EXPECT_EQ(u"系统提示"_s, m_messages.shown().at(0).title);
        EXPECT_EQ(Dialogs::Shown::Kind::Information, m_messages.shown().at(0).kind);
        EXPECT_EQ(QStringList(), m_log.opened);
        EXPECT_EQ(QStringList(), createdForms());
    }
}

// The page's own denial text for these buttons is the same as the stock query's. So the box alone
// cannot tell which gate refused; the empty log and the unbuilt TF_Kccx show that nothing went
// through.
TEST_F(MainWindowTest, TheStockQueryButtonsOfOtherPagesPassBothGates)
{
    addEveryForm();
    const QStringList buttons = {u"img_Menu1_Cangku"_s, u"img_Menu2_Cangku"_s,
                                 u"img_Menu4_Cangku"_s, u"img_Menu8_Cangku"_s};
    for (const QString &name : buttons) {
        SCOPED_TRACE(name.toStdString());
        // These four buttons each have a single position, so first() is their only right.
        const Gated &g = gated(name);
        // The page's own right alone: the stock query's gate still refuses.
        grantOnly({{g.group, g.positions.first()}});
        m_messages.clear();
        m_log = {};
        m_main->runCommand(name);
        EXPECT_EQ(QStringList{u"您没有权限进行商品库存查询！"_s}, m_messages.texts());
        EXPECT_EQ(QStringList(), m_log.opened);
        EXPECT_FALSE(m_forms.isCreated(u"TF_Kccx"_s));

        // The stock query's right alone: the page's gate refuses first.
        grantOnly({{u"kcgl"_s, 3}});
        m_messages.clear();
        m_main->runCommand(name);
        EXPECT_EQ(QStringList{u"您没有权限进行商品库存查询！"_s}, m_messages.texts());
        EXPECT_EQ(QStringList(), m_log.opened);
        EXPECT_FALSE(m_forms.isCreated(u"TF_Kccx"_s));
    }
}

// Each shortcut is tried twice: with no rights it must show the page-6 command's denial, and with
// that command's first position it must open the command's target.
TEST_F(MainWindowTest, ShortcutsRunThePageSixCommandsWithTheirGates)
{
    addEveryForm();
    for (const Shortcut &s : shortcuts) {
        SCOPED_TRACE(s.button.toStdString());
        ASSERT_NE(nullptr, button(s.button));
        grantOnly({});
        m_messages.clear();
        m_log = {};
        m_main->runCommand(s.button);
        // The skin-chooser shortcuts are checked with no rights at all and must still open.
        if (s.runs == u"TF_Skin"_s) {
            // The skin chooser needs no right.
            EXPECT_EQ(QStringList{u"TF_Skin"_s}, m_log.opened);
            EXPECT_EQ(QStringList(), m_messages.texts());
            continue;
        }
        const Gated &g = gated(s.runs);
        EXPECT_EQ(QStringList{u"您没有权限进行"_s + g.denial}, m_messages.texts());
        EXPECT_EQ(QStringList(), m_log.opened);

        grantOnly({{g.group, g.positions.first()}});
        m_messages.clear();
        m_main->runCommand(s.button);
        EXPECT_EQ(QStringList{g.target}, m_log.opened);
        EXPECT_EQ(QStringList(), m_messages.texts());
    }
}

// All rights are taken away first, so the three top-bar buttons prove that they have no gate. They
// are clicked for real rather than run by name, and the log keeps the click order.
TEST_F(MainWindowTest, TopBarCommandsOpenWithoutAnyRight)
{
    addEveryForm();
    grantOnly({});
    const QStringList expected = {u"TF_Bqjl"_s, u"TF_PwdModi"_s, u"TF_Rjbz"_s};
    for (const QString &name : {u"btn_Bqjl"_s, u"btn_ModiPwd"_s, u"btn_Rjbz"_s})
        button(name)->click();
    EXPECT_EQ(expected, m_log.opened);
    EXPECT_EQ(QStringList(), m_messages.texts());
}

// Only TF_Kccx is registered, and grantOnly is never called here. A purchase command, a page-6
// command, a skin shortcut and a top-bar button must each show the one "not provided" notice
// instead of failing.
TEST_F(MainWindowTest, AWindowNotYetInTheProgramShowsOneNotice)
{
    // Only the stock query is part of the program in this run.
    addForms({u"TF_Kccx"_s});
    for (const QString &name :
         {u"btn_Menu1_Btn1"_s, u"btn_Menu6_BtnC"_s, u"btn_Menu1_Right5"_s, u"btn_Rjbz"_s}) {
        SCOPED_TRACE(name.toStdString());
        m_messages.clear();
        m_main->runCommand(name);
        EXPECT_EQ(QStringList{u"该功能尚未提供！"_s}, m_messages.texts());
    }
    m_messages.clear();
    // A chained command whose final window is registered still opens it with no notice, so the
    // notice depends on the final target only.
    m_main->runCommand(u"img_Menu1_Cangku"_s);
    EXPECT_EQ(QStringList{u"TF_Kccx"_s}, m_log.opened);
    EXPECT_EQ(QStringList(), m_messages.texts());
}

// The scan-pay flag decides whether the payment query button shows on page 2. "1" and "-1" count
// as on; "0", empty and "False" count as off.
TEST_F(MainWindowTest, ThePaymentQueryShowsOnPageTwoOnlyWithScanPay)
{
    QToolButton *btnC = button(u"btn_Menu2_BtnC"_s);
    ASSERT_NE(nullptr, btnC);
    const struct
    {
        QString flag;
        bool shown;
    } cases[] = {{u"0"_s, false}, {u"1"_s, true}, {QString(), false}, {u"False"_s, false},
                 {u"-1"_s, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag.toStdString());
        Session::state().paramScanPay = c.flag;
        m_main->showPage(2);
        EXPECT_EQ(2, m_main->currentPage());
        // isVisibleTo is used because the main window itself has not been shown in this test.
        EXPECT_EQ(c.shown, btnC->isVisibleTo(m_main.get()));
    }
}

// Clicking each page button must make that page current and show its panel only; the inner loop
// checks all the panels after every click.
TEST_F(MainWindowTest, PageButtonsShowExactlyOnePage)
{
    m_main->activate();
    for (const Commands::Page &page : Commands::pages()) {
        button(page.button)->click();
        EXPECT_EQ(page.number, m_main->currentPage());
        for (const Commands::Page &other : Commands::pages()) {
            QWidget *panel = m_main->findChild<QWidget *>(other.panel);
            ASSERT_NE(nullptr, panel);
            EXPECT_EQ(other.number == page.number, panel->isVisible()) << other.panel.toStdString();
        }
    }
}

// The hook sets the hand-over document number while the window is open, as a sales window would on
// closing.
TEST_F(MainWindowTest, AClosedCommandWindowLeavesThePageAndTheReturnedNumber)
{
    addForms({u"TF_Spxs"_s}, [] { Session::handOver().returnDocNumber = u"XS26121210001"_s; });
    m_main->activate();
    button(u"menu2_btn"_s)->click();
    m_main->runCommand(u"btn_Menu2_Btn1"_s);
    EXPECT_EQ(QStringList{u"TF_Spxs"_s}, m_log.opened);

    // Qt tells the window it is active again when the modal window closes,
    // and whenever the operator comes back from another program.
    QEvent activated(QEvent::WindowActivate);
    // A bare WindowActivate event, the one Qt sends when a modal window closes, must leave page 2
    // and the number as they are.
    QCoreApplication::sendEvent(m_main.get(), &activated);
    QCoreApplication::processEvents();
    EXPECT_EQ(2, m_main->currentPage());
    EXPECT_EQ(u"XS26121210001"_s, Session::handOver().returnDocNumber);

    // The activation after a login does clear them.
    m_main->activate();
    EXPECT_EQ(1, m_main->currentPage());
    EXPECT_EQ(QString(), Session::handOver().returnDocNumber);
}

// The existing skin row is renamed and a second row is added. firstShow() must apply the skin of
// the first row and set the caption (without a store name) and both home panes, and it must not
// show the window.
TEST_F(MainWindowTest, FirstShowSetsTheCaptionAndTheBuiltInSetsFirstSkin)
{
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_skin set skin_name='Caramel'"_s);
        Db::execSql(u"insert into jxc_skin (skin_name, a_name) values ('DarkRoom', 'other')"_s);
        tx.commit();
    }
    m_main->firstShow();
    EXPECT_EQ(u"BrellisPalvex管理系统 2019V3"_s, m_main->windowTitle());
    EXPECT_EQ(u"管理软件  Brellis是专家"_s, pane(u"homeUrl"_s));
    EXPECT_EQ(u"管理软件  Brellis是专家"_s, pane(u"homeUrl_Left"_s));
    EXPECT_EQ(u"Caramel"_s, Skins::current());
    EXPECT_FALSE(m_main->isVisible());
    // Puts the default skin back so later tests draw with it.
    Skins::apply(Skins::defaultSkin);
}

// Page 4 is shown first, so the return to page 1 is proven. The activation caption puts the
// company's short name in brackets, and the help pane names F1.
TEST_F(MainWindowTest, ActivationShowsPageOneTheCaptionAndTheHelpPane)
{
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_company set c_jc='好邻居便利店'"_s);
        Db::execSql(u"update jxc_xtcs set cs_wxzf=1"_s);
        tx.commit();
    }
    m_main->showPage(4);
    m_main->activate();
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_EQ(1, m_main->currentPage());
    EXPECT_EQ(u"BrellisPalvex管理系统 [好邻居便利店] 2019V3"_s, m_main->windowTitle());
    EXPECT_EQ(u"按F1键查看帮助文档  https://www.brellis.example"_s, pane(u"RzStatusPane_Help"_s));
    EXPECT_EQ(u"按F2键锁定屏幕"_s, pane(u"RzStatusPane_Btns"_s));
    // The settings were read again.
    EXPECT_EQ(u"1"_s, Session::state().paramScanPay);
}

// loggedIn() fills the operator and account-set panes and arms Timer1 as a single 200 ms shot.
TEST_F(MainWindowTest, ALoginShowsThePanesAndStartsThePostLoginTimer)
{
    m_main->loggedIn();
    EXPECT_EQ(u"操作员：admin"_s, pane(u"RzStatusPane_Admin"_s));
    EXPECT_EQ(u"当前帐套:总店"_s, pane(u"RzStatusPane_Rj"_s));
    QTimer *timer1 = timer(u"Timer1"_s);
    ASSERT_NE(nullptr, timer1);
    EXPECT_TRUE(timer1->isActive());
    EXPECT_EQ(200, timer1->interval());
    EXPECT_TRUE(timer1->isSingleShot());
}

// Empty tip and reminder flags count as on, just like "1"; "0" and "False" switch each one off.
// The tip window opens before the reminders.
TEST_F(MainWindowTest, PostLoginTimerShowsTheTipAndRemindersUnlessSwitchedOff)
{
    addForms({u"TF_Mryt"_s, u"TF_Kcbj"_s});
    const struct
    {
        QString tip;
        QString reminders;
        QStringList opened;
    } cases[] = {
        {u"1"_s, u"1"_s, {u"TF_Mryt"_s, u"TF_Kcbj"_s}},
        {QString(), QString(), {u"TF_Mryt"_s, u"TF_Kcbj"_s}},
        {u"0"_s, u"1"_s, {u"TF_Kcbj"_s}},
        {u"1"_s, u"False"_s, {u"TF_Mryt"_s}},
        {u"False"_s, u"0"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.tip + u'/' + c.reminders).toStdString());
        Session::state().paramShowDailyTip = c.tip;
        Session::state().paramShowReminders = c.reminders;
        m_log = {};
        m_main->loggedIn();
        // Waits up to 10 s for the single shot to fire. processEvents then lets the zero-delay
        // accept of each FakeForm run before the log is read.
        QTRY_VERIFY_WITH_TIMEOUT(!timer(u"Timer1"_s)->isActive(), 10000);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.opened, m_log.opened);
    }
    EXPECT_EQ(QStringList(), m_messages.texts());
}

// Nothing is registered. Unlike a command, the post-login timer must skip the missing windows
// without a notice.
TEST_F(MainWindowTest, PostLoginTimerSkipsWindowsNotInTheProgram)
{
    Session::state().paramShowDailyTip = u"1"_s;
    Session::state().paramShowReminders = u"1"_s;
    m_main->loggedIn();
    QTRY_VERIFY_WITH_TIMEOUT(!timer(u"Timer1"_s)->isActive(), 10000);
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringList(), m_messages.texts());
    EXPECT_EQ(QStringList(), m_log.opened);
}

// The interval is given in hours and converted to milliseconds: 2 hours gives 2 × 3,600,000 =
// 7,200,000.
TEST_F(MainWindowTest, BackupTimerFollowsTheSettings)
{
    QTimer *backup = timer(u"TimerBackUp"_s);
    ASSERT_NE(nullptr, backup);
    Session::State &s = Session::state();

    s.backupAuto = u"1"_s;
    s.backupIntervalHours = 2;
    m_main->applyBackupTimer();
    ASSERT_TRUE(backup->isActive());
    EXPECT_EQ(7'200'000, backup->interval());

    // The same settings again leave the running count alone.
    QTest::qWait(120);
    // After a 120 ms wait, applying the same settings again must not restart the count: the
    // remaining time stays at or below the earlier reading and at least 80 ms under the full
    // interval.
    const int before = backup->remainingTime();
    m_main->applyBackupTimer();
    EXPECT_TRUE(backup->isActive());
    EXPECT_LE(backup->remainingTime(), before);
    EXPECT_LT(backup->remainingTime(), 7'200'000 - 80);

    // A new interval starts it again: it has counted no longer than the
    // time since the call (however long a busy machine kept the test).
    s.backupIntervalHours = 3;
    QElapsedTimer sinceApplied;
    sinceApplied.start();
    m_main->applyBackupTimer();
    EXPECT_TRUE(backup->isActive());
    EXPECT_EQ(10'800'000, backup->interval());
    const int remaining = backup->remainingTime();
    // 3 hours gives 10,800,000 ms. A restarted timer has lost at most the elapsed time plus 1 ms
    // of rounding.
    EXPECT_GE(remaining, 10'800'000 - sinceApplied.elapsed() - 1);

    const struct
    {
        QString autoFlag;
        int hours;
    } stopping[] = {{u"0"_s, 3}, {QString(), 3}, {u"1"_s, 0}, {u"1"_s, -2}};
    for (const auto &c : stopping) {
        SCOPED_TRACE((c.autoFlag + u'/' + QString::number(c.hours)).toStdString());
        // Restarts from a running 2-hour timer each time, so every stop is seen to happen.
        s.backupAuto = u"1"_s;
        s.backupIntervalHours = 2;
        m_main->applyBackupTimer();
        ASSERT_TRUE(backup->isActive());
        s.backupAuto = c.autoFlag;
        s.backupIntervalHours = c.hours;
        m_main->applyBackupTimer();
        EXPECT_FALSE(backup->isActive());
        // Never started from off, either.
        m_main->applyBackupTimer();
        EXPECT_FALSE(backup->isActive());
    }

    // Beyond what a timer holds it waits as long as it can, never less.
    s.backupAuto = u"1"_s;
    // 1000 hours is 3,600,000,000 ms, more than the 2,147,483,647 an int interval holds, so the
    // interval is clamped to that maximum.
    s.backupIntervalHours = 1000;
    m_main->applyBackupTimer();
    EXPECT_TRUE(backup->isActive());
    EXPECT_EQ(std::numeric_limits<int>::max(), backup->interval());
}

TEST_F(MainWindowTest, ActivationRunsTheBackupTimerOfTheStoredSettings)
{
    // Goes through the database row rather than the session fields, so activate() must read the
    // settings and apply them.
    setBackup({1, 2, 0, home() + u"/备份"_s, 0});
    m_main->activate();
    QTimer *backup = timer(u"TimerBackUp"_s);
    EXPECT_TRUE(backup->isActive());
    EXPECT_EQ(7'200'000, backup->interval());

    setBackup({0, 2, 0, home() + u"/备份"_s, 0});
    m_main->activate();
    EXPECT_FALSE(backup->isActive());
}

TEST_F(MainWindowTest, TheBackupTimerMakesACopyIntoTheBackupFolder)
{
    // The folder name holds a space, so the backup path has to cope with one.
    const QString folder = home() + u"/备份 文件"_s;
    QDir().mkpath(folder);
    setBackup({1, 1, 0, folder, 0});
    m_main->activate();
    // Restarting the timer at 1 ms makes it fire right away instead of after an hour. The copy is
    // made in the timer's slot, so the check below polls for up to 10 s.
    timer(u"TimerBackUp"_s)->start(1);
    QTRY_COMPARE_WITH_TIMEOUT(datFiles(folder), QStringList{u"总店26_12_12_10_00_00.DAT"_s},
                              10000);
    // Stopped so it does not keep writing copies for the rest of the run.
    timer(u"TimerBackUp"_s)->stop();
}

// The exit question is answered No: close() returns false, the window stays up, one question box
// is shown and no exit log row is written.
TEST_F(MainWindowTest, ExitAnsweredNoKeepsTheWindowAndWritesNoLog)
{
    m_main->activate();
    m_messages.queue(Dialogs::Answer::No);
    EXPECT_FALSE(m_main->close());
    EXPECT_TRUE(m_main->isVisible());
    ASSERT_EQ(1, m_messages.shown().size());
    EXPECT_EQ(Dialogs::Shown::Kind::Question, m_messages.shown().at(0).kind);
    EXPECT_EQ(u"是否要退出系统？"_s, m_messages.shown().at(0).text);
    EXPECT_EQ(u"信息提醒"_s, m_messages.shown().at(0).title);
    EXPECT_EQ(0, logCount(u"退出系统"_s));
}

// A Yes answer writes one exit row for the signed-in operator and closes. allAnswered() shows that
// the queued answer was the one used.
TEST_F(MainWindowTest, ExitAnsweredYesWritesTheLogAndCloses)
{
    m_main->activate();
    m_messages.queue(Dialogs::Answer::Yes);
    EXPECT_TRUE(m_main->close());
    EXPECT_FALSE(m_main->isVisible());
    EXPECT_EQ(1, logCount(u"退出系统"_s));
    EXPECT_EQ(u"admin"_s, Db::getSqlValue(u"select a_name from jxc_log where log_note='退出系统'"_s));
    EXPECT_TRUE(m_messages.allAnswered());
}

TEST_F(MainWindowTest, ExitGoesOnWhenTheLogCannotBeWritten)
{
    m_main->activate();
    // Every database write throws. The exit must still close, without the row and without an error
    // box.
    Db::setWriteHook([](const QString &) { throw std::runtime_error("disk full"); });
    m_messages.queue(Dialogs::Answer::Yes);
    EXPECT_TRUE(m_main->close());
    Db::setWriteHook({});
    EXPECT_EQ(0, logCount(u"退出系统"_s));
    EXPECT_EQ(1, m_messages.shown().size()); // the question only
}

// An old copy is placed first, so each case checks that the exit adds at most one file. With the
// flag set to 0 nothing is added; with 1 there is exactly one new copy.
TEST_F(MainWindowTest, ExitWithBackupOnExitLeavesOneMoreCopy)
{
    const QString folder = home() + u"/备份"_s;
    QDir().mkpath(folder);
    writeFile(u"备份/总店26_12_01_09_00_00.DAT"_s, "old copy");
    const struct
    {
        int onExit;
        QStringList files;
    } cases[] = {
        {0, {u"总店26_12_01_09_00_00.DAT"_s}},
        {1, {u"总店26_12_01_09_00_00.DAT"_s, u"总店26_12_12_10_00_00.DAT"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.onExit);
        setBackup({0, 0, 0, folder, c.onExit});
        // The loop re-activates the window because the previous case closed it.
        m_main->activate();
        m_messages.queue(Dialogs::Answer::Yes);
        EXPECT_TRUE(m_main->close());
        EXPECT_EQ(c.files, datFiles(folder));
    }
}

// A folder that does not exist makes both backup paths fail with the same text, shown as an
// information box.
TEST_F(MainWindowTest, AFailedBackupIsToldOnceAndTheWorkGoesOn)
{
    const QString gone = home() + u"/没有的文件夹"_s;
    const QString told = u"备份失败：文件夹不存在："_s + gone;

    // The timer's backup.
    setBackup({1, 1, 0, gone, 0});
    m_main->activate();
    // Single shot, so the timer fires once and the single expected box can be checked.
    timer(u"TimerBackUp"_s)->setSingleShot(true);
    timer(u"TimerBackUp"_s)->start(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.shown().size(), 1, 3000);
    EXPECT_EQ(Dialogs::Shown::Kind::Information, m_messages.shown().at(0).kind);
    EXPECT_EQ(u"系统提示"_s, m_messages.shown().at(0).title);
    EXPECT_EQ(told, m_messages.shown().at(0).text);

    // The exit's backup: the program still ends.
    m_messages.clear();
    setBackup({0, 0, 0, gone, 1});
    m_main->activate();
    m_messages.queue(Dialogs::Answer::Yes);
    EXPECT_TRUE(m_main->close());
    // The failure box comes after the exit question, and close() still returns true.
    EXPECT_EQ((QStringList{u"是否要退出系统？"_s, told}), m_messages.texts());
    EXPECT_EQ(Dialogs::Shown::Kind::Information, m_messages.shown().at(1).kind);
}

TEST_F(MainWindowTest, FunctionKeysOpenHelpLockTheScreenAndExit)
{
    // Both schemes are sent to the recorder. The fixture turned the launcher off, so these
    // handlers receive the addresses.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"file"_s, &recorder, "open");
    QDesktopServices::setUrlHandler(u"https"_s, &recorder, "open");
    addForms({u"TF_Xtsd"_s});
    m_main->activate();
    QWidget *focus = button(u"btn_Menu1_Btn1"_s);
    focus->setFocus();

    // F1 opens the local readme and F2 the screen lock. The lock FakeForm closes itself, so
    // keyClick returns.
    QTest::keyClick(focus, Qt::Key_F1);
    QTest::keyClick(focus, Qt::Key_F2);
    // The help pane opens the web address; the recorder must see the readme first, then the
    // address.
    button(u"RzStatusPane_Help"_s)->click();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    QDesktopServices::unsetUrlHandler(u"https"_s);

    ASSERT_EQ(2, recorder.urls.size());
    EXPECT_EQ(AppPaths::path(u"readme.htm"_s), recorder.urls.at(0).toLocalFile());
    EXPECT_EQ(QUrl(u"https://www.brellis.example"_s), recorder.urls.at(1));
    EXPECT_EQ(QStringList{u"TF_Xtsd"_s}, m_log.opened);

    m_messages.queue(Dialogs::Answer::No);
    // Escape and the exit button both ask the exit question; the No answers keep the window open.
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(QStringList{u"是否要退出系统？"_s}, m_messages.texts());
    EXPECT_TRUE(m_main->isVisible());

    m_messages.clear();
    m_messages.queue(Dialogs::Answer::No);
    button(u"btn_Tcxt"_s)->click();
    EXPECT_EQ(QStringList{u"是否要退出系统？"_s}, m_messages.texts());
}

// The window is really shown and exposed, since focus and Tab need a visible window.
TEST_F(MainWindowTest, TabReachesTheCommandsAndEnterOrSpaceOpensThem)
{
    addForms({u"TF_Cgjh"_s, u"TF_Cgth"_s});
    m_main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    m_main->activate();
    QWidget *page = button(u"menu1_btn"_s);
    ASSERT_NE(page, nullptr);
    page->setFocus();
    // From the page list, Tab walks on until the first command of the page.
    QWidget *first = button(u"btn_Menu1_Btn1"_s);
    // At most 20 Tab presses, so a broken focus chain fails the assert below instead of looping
    // forever.
    for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != first; ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(first, QApplication::focusWidget());
    // The focused command is drawn differently from the others.
    const QImage focused = first->grab().toImage();
    first->clearFocus();
    // A picture with focus and one without must differ; only then is the focused command drawn
    // differently.
    EXPECT_NE(focused, first->grab().toImage());
    first->setFocus();
    saveScreenshot(*m_main, u"main_focus_on_command"_s);

    // Return on the first command and Space on the second must each open its window, in that
    // order.
    QTest::keyClick(first, Qt::Key_Return);
    QWidget *second = button(u"btn_Menu1_Btn2"_s);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ((QStringList{u"TF_Cgjh"_s, u"TF_Cgth"_s}), m_log.opened);
}

TEST_F(MainWindowTest, WithoutABrowserTheAddressIsShown)
{
    // A handler that cannot be invoked makes the desktop report failure, as
    // it does when no browser launcher is installed.
    UrlRecorder failing;
    // Naming a slot that does not exist makes the handler's invocation fail, so the desktop
    // services report failure.
    QDesktopServices::setUrlHandler(u"file"_s, &failing, "noSuchSlot");
    QDesktopServices::setUrlHandler(u"https"_s, &failing, "noSuchSlot");
    m_main->activate();
    QWidget *focus = button(u"btn_Menu1_Btn1"_s);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F1);
    button(u"RzStatusPane_Help"_s)->click();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    QDesktopServices::unsetUrlHandler(u"https"_s);

    // One box for each address, in order. The last line of each box holds the bare address (native
    // separators for the file), and the web one mentions a browser.
    const QStringList texts = m_messages.texts();
    ASSERT_EQ(2, texts.size());
    // The address stands on a line of its own.
    EXPECT_EQ(QDir::toNativeSeparators(AppPaths::path(u"readme.htm"_s)),
              texts.at(0).section(u'\n', -1));
    EXPECT_EQ(u"https://www.brellis.example"_s, texts.at(1).section(u'\n', -1));
    EXPECT_TRUE(texts.at(1).contains(u"浏览器"_s));
}

TEST_F(MainWindowTest, ALauncherThatFailsLeavesTheAddressShown)
{
    // A stand-in for xdg-open: notes each address it is given, then exits
    // with the code of the case (xdg-open exits 3 when no browser or
    // program for the file is found, 4 when the action failed).
    struct Case
    {
        const char *name;
        int exitCode;
        bool addressShown;
    };
    // Exit code 0 counts as success, with no box. Codes 3 and 4 count as failure, and both
    // addresses are then shown in boxes.
    const Case cases[] = {
        {"a program took the address", 0, false},
        {"no program for it", 3, true},
        {"the program failed", 4, true},
    };
    const QString readme = AppPaths::path(u"readme.htm"_s);
    const QString web = u"https://www.brellis.example"_s;
    m_main->activate();
    QWidget *focus = button(u"btn_Menu1_Btn1"_s);
    for (const Case &c : cases) {
        const QString notes = home() + u"/launched.txt"_s;
        QFile::remove(notes);
        const QString launcher = home() + u"/launcher.sh"_s;
        {
            QFile script(launcher);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The script appends its first argument to the notes file, one line per launch, then
            // exits with the case's code. The notes path is single-quoted so a home folder with
            // spaces still works.
            script.write(u"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n"_s.arg(notes).arg(c.exitCode).toUtf8());
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        Shell::setUrlLauncher(launcher);
        m_messages.clear();

        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        button(u"RzStatusPane_Help"_s)->click();

        // The launcher's end is awaited without blocking the window.
        const auto launched = [&notes] {
            QFile f(notes);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                               : QStringList();
        };
        const int expectedBoxes = c.addressShown ? 2 : 0;
        QElapsedTimer waited;
        waited.start();
        // Waits up to 10 s for both launches to be noted and the expected boxes to appear, using
        // qWait so the event loop can see the processes finish.
        while ((launched().size() < 2 || m_messages.texts().size() < expectedBoxes) && waited.elapsed() < 10000)
            QTest::qWait(20);
        QTest::qWait(100); // a box that should not come has had its time
        // The two launchers run side by side and may end in either order.
        QStringList seen = launched();
        seen.sort();
        EXPECT_EQ(seen, (QStringList{readme, web})) << c.name;
        QStringList texts = m_messages.texts();
        ASSERT_EQ(texts.size(), expectedBoxes) << c.name;
        if (c.addressShown) {
            // The boxes can come in either order too. The one that mentions a browser is moved
            // second, so the readme box is checked first.
            if (texts.value(0).contains(u"浏览器"_s))
                texts.swapItemsAt(0, 1);
            EXPECT_EQ(texts.value(0).section(u'\n', -1), QDir::toNativeSeparators(readme)) << c.name;
            EXPECT_TRUE(texts.value(0).contains(u"没有找到可以打开该文件的程序"_s)) << c.name;
            EXPECT_EQ(texts.value(1).section(u'\n', -1), web) << c.name;
            EXPECT_TRUE(texts.value(1).contains(u"浏览器"_s)) << c.name;
        }
    }

    // A launcher that is not there at all leaves it to the desktop services.
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"https"_s, &recorder, "open");
    // A launcher program that cannot be found makes the window fall back to the desktop services,
    // which the recorder sees once.
    Shell::setUrlLauncher(u"palvex-no-such-launcher"_s);
    button(u"RzStatusPane_Help"_s)->click();
    QDesktopServices::unsetUrlHandler(u"https"_s);
    EXPECT_EQ(recorder.urls, QList<QUrl>{QUrl(web)});
}

// The real lock window is registered with the main window as owner. It must open centred on the
// main window on each of two showings, even after it was dragged away the first time.
TEST_F(MainWindowTest, TheLockShowsCentredOnTheMainWindowEachTime)
{
    m_forms.setOwner(m_main.get());
    m_forms.add<TF_Xtsd>(u"TF_Xtsd"_s);
    // The test screen is 800 pixels wide, less than the window: it stands
    // out to the left, so that its middle is on the screen.
    m_main->show();
    // Moved partly off the left edge of the screen, so any centring on the screen instead of the
    // window would show up in the offsets.
    m_main->move(-220, 60);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    QList<QPoint> offsets;
    for (int showing = 0; showing < 2; ++showing) {
        // Queued before the key press because F2 blocks in the lock's modal loop. The lambda runs
        // inside that loop, measures the offset and unlocks.
        QTimer::singleShot(0, [this, &offsets] {
            auto *lock = qobject_cast<TF_Xtsd *>(QApplication::activeModalWidget());
            ASSERT_NE(lock, nullptr);
            offsets << lock->frameGeometry().center() - m_main->frameGeometry().center();
            if (offsets.size() == 1)
                saveScreenshot(*m_main, u"main_locked"_s);
            // Moved away, as an operator may drag it, before unlocking.
            lock->move(0, 0);
            // A blank password followed by OK must close the lock; otherwise the second F2 would
            // never return.
            lock->tpwd->setText(QString());
            lock->btnOK->click();
        });
        QTest::keyClick(m_main.get(), Qt::Key_F2);
    }
    ASSERT_EQ(2, offsets.size());
    for (const QPoint &offset : offsets) {
        // A difference of at most one pixel each way allows for odd sizes when halving.
        EXPECT_LE(qAbs(offset.x()), 1) << offset.x();
        EXPECT_LE(qAbs(offset.y()), 1) << offset.y();
    }
}

// Runs `answer` on the login dialog once it shows modally.
void whenLoginShows(std::function<void(TF_Login &)> answer)
{
    // If some other modal window shows instead of the login, it records a failure and closes that
    // window so the test does not hang in its loop.
    QTimer::singleShot(0, [answer] {
        auto *login = qobject_cast<TF_Login *>(QApplication::activeModalWidget());
        if (!login) {
            ADD_FAILURE() << "the login dialog did not show";
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        answer(*login);
    });
}

// Cancelling a change of operator keeps the administrator and returns to page 1. The backup timer
// must restart from the row written meanwhile, and Timer1 must not start, since no login took
// place.
TEST_F(MainWindowTest, ChangeOfOperatorCancelledKeepsTheLoginAndReloadsTheSettings)
{
    // Registered only for this test and cleared after the click, so later tests do not reach this
    // window through Startup.
    Startup::setMainWindow(m_main.get());
    m_main->activate();
    m_main->refreshLoginPanes();
    button(u"menu3_btn"_s)->click();
    // Settings changed meanwhile (by the backup window) are read again.
    setBackup({1, 2, 0, home() + u"/备份"_s, 0});
    whenLoginShows([](TF_Login &login) {
        EXPECT_EQ(TF_Login::Mode::ChangeOfOperator, login.mode());
        login.findChild<QPushButton *>(u"btnCancel"_s)->click();
    });
    button(u"btn_Login"_s)->click();
    Startup::setMainWindow(nullptr);

    EXPECT_EQ(1, m_main->currentPage());
    EXPECT_EQ(u"admin"_s, Session::state().curOperatorName);
    EXPECT_EQ(u"操作员：admin"_s, pane(u"RzStatusPane_Admin"_s));
    EXPECT_EQ(u"当前帐套:总店"_s, pane(u"RzStatusPane_Rj"_s));
    EXPECT_TRUE(timer(u"TimerBackUp"_s)->isActive());
    EXPECT_EQ(7'200'000, timer(u"TimerBackUp"_s)->interval());
    EXPECT_FALSE(timer(u"Timer1"_s)->isActive());
    EXPECT_EQ(QStringList(), m_messages.texts());
}

TEST_F(MainWindowTest, ChangeOfOperatorShowsTheNewOperator)
{
    {
        Db::Tx tx;
        // A new operator with role 100002. The role's column strings are one character long, so
        // only xsgl position 1 is granted.
        Db::execSql(u"insert into jxc_admin (a_sn, a_name, r_sn, a_pwd) "
                    "values ('100002', '收银员', '100002', '')"_s);
        Db::execSql(u"insert into jxc_role (r_sn, r_name, cggl, xsgl, kcgl, tjgl, wlzk, qtcz) "
                    "values ('100002', '收银', '0', '1', '0', '0', '0', '0')"_s);
        tx.commit();
    }
    Startup::setMainWindow(m_main.get());
    m_main->activate();
    button(u"menu6_btn"_s)->click();
    Session::handOver().returnDocNumber = u"CJ26121210001"_s;
    whenLoginShows([](TF_Login &login) {
        auto *operators = login.findChild<QComboBox *>(u"comAdmin"_s);
        operators->setCurrentIndex(operators->findText(u"收银员"_s));
        login.findChild<QPushButton *>(u"btnOK"_s)->click();
    });
    // The login dialog opens modally from this click. The answer queued above picks the new
    // operator and confirms.
    button(u"btn_Login"_s)->click();
    Startup::setMainWindow(nullptr);

    EXPECT_EQ(u"收银员"_s, Session::state().curOperatorName);
    EXPECT_EQ(u"100002"_s, Session::state().curRoleSN);
    EXPECT_EQ(u"操作员：收银员"_s, pane(u"RzStatusPane_Admin"_s));
    EXPECT_EQ(1, m_main->currentPage());
    EXPECT_EQ(QString(), Session::handOver().returnDocNumber);
    // A real login arms Timer1. It is stopped so the tip and reminders do not open during the
    // checks that follow.
    EXPECT_TRUE(timer(u"Timer1"_s)->isActive());
    timer(u"Timer1"_s)->stop();

    // The new operator's rights hold at once.
    addEveryForm();
    // The sales command needs xsgl position 1 and opens. Purchase entry needs a cggl right, which
    // the role lacks, so it is refused: the rights of the new role apply at once.
    m_main->runCommand(u"btn_Menu2_Btn1"_s);
    m_main->runCommand(u"btn_Menu1_Btn1"_s);
    EXPECT_EQ(QStringList{u"TF_Spxs"_s}, m_log.opened);
    EXPECT_EQ(QStringList{u"您没有权限进行采购入库！"_s}, m_messages.texts());
}

// Fills the caption and panes, stops the post-login timer and sizes the window to 1280×800. It
// then saves a picture of each page and one of page 1 in the DarkRoom skin, and puts back the
// default skin.
TEST_F(MainWindowTest, ScreenshotsOfTheSixPages)
{
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_company set c_jc='好邻居便利店'"_s);
        Db::execSql(u"update jxc_xtcs set cs_wxzf=1"_s);
        tx.commit();
    }
    AppPaths::installShipped(u":/shipped"_s);
    m_main->firstShow();
    m_main->loggedIn();
    timer(u"Timer1"_s)->stop();
    m_main->activate();
    m_main->showNormal();
    m_main->resize(1280, 800);
    for (const Commands::Page &page : Commands::pages()) {
        button(page.button)->click();
        QCoreApplication::processEvents();
        saveScreenshot(*m_main, u"main_page%1"_s.arg(page.number));
    }
    Skins::apply(u"DarkRoom"_s);
    button(u"menu1_btn"_s)->click();
    QCoreApplication::processEvents();
    saveScreenshot(*m_main, u"main_page1_darkroom"_s);
    Skins::apply(Skins::defaultSkin);
}

} // namespace

#include "test_main.moc"

namespace {

// How many pixels of two pictures of one widget differ.
int differingPixels(const QImage &a, const QImage &b)
{
    // Pictures of different sizes count as wholly different: a 10×10 first picture gives 100.
    if (a.size() != b.size())
        return a.width() * a.height();
    // Compares pixel by pixel; the count is the number of positions whose colours are not equal.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

} // namespace

// Tab walks the page list and the page's command buttons, and the button
// with the focus looks it, in every skin: an operator without a mouse sees
// where Enter will go.
TEST_F(MainWindowTest, TabShowsItsFocusOnThePageListAndTheCommandsInEverySkin)
{
    // All four skins are tried in turn. Each round re-activates the window and waits until it is
    // active, because focus only lands in an active window.
    const QStringList skins = {u"iMaginary"_s, u"Blue"_s, u"DarkRoom"_s, u"Caramel"_s};
    for (const QString &skin : skins) {
        SCOPED_TRACE(skin.toStdString());
        Skins::apply(skin);
        m_main->activate();
        m_main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
        QToolButton *page = button(Commands::pages().first().button);
        page->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), page);

        QSet<QString> kinds;
        // Sixty Tab presses walk the chain. Each stop must be a QToolButton, and buttons marked
        // page, tile or quick must draw their focus.
        for (int step = 0; step < 60; ++step) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << step;
            auto *focused = qobject_cast<QToolButton *>(focus);
            ASSERT_NE(focused, nullptr) << step << ' ' << focus->metaObject()->className() << ' '
                                        << focus->objectName().toStdString();
            // The dynamic properties mark the kind of button; a button without any of them is
            // passed over with no drawing check.
            const QString kind = focused->property("page").toBool()   ? u"page"_s
                : focused->property("tile").toBool()                    ? u"tile"_s
                : focused->property("quick").toBool()                   ? u"quick"_s
                                                                          : QString();
            if (!kind.isEmpty()) {
                kinds << kind;
                const QImage withFocus = focused->grab().toImage();
                focused->clearFocus();
                const QImage without = focused->grab().toImage();
                focused->setFocus(Qt::TabFocusReason);
                // A frame round the button, not a pixel or two.
                EXPECT_GE(differingPixels(withFocus, without), 2 * (focused->width() + focused->height()))
                    << focused->objectName().toStdString();
                // Saves one picture, of the third stop in the DarkRoom skin.
                if (skin == u"DarkRoom"_s && step == 2)
                    saveScreenshot(*m_main, u"main_tab_focus_DarkRoom"_s);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Both page buttons and command tiles must have been reached by Tab in this skin.
        EXPECT_TRUE(kinds.contains(u"page"_s));
        EXPECT_TRUE(kinds.contains(u"tile"_s));
    }
}
