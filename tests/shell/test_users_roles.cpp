// The role window and the role editor: the right strings each group's
// length long, the check tree by position, and the guards in order.
#include "test_users_support.h"

#include "commands.h"
#include "db/connection.h"
#include "services/session.h"
#include "services/users.h"
#include "tf_role.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using UsersTest::exec;

namespace {

namespace T = Users::Texts;

// The six right columns of jxc_role, in the same order as the editor's six top-level groups, so
// column g is checked against chkTree->topLevelItem(g); rcgl is not among them and strings()
// appends it separately.
const QStringList rightColumns{u"cggl"_s, u"xsgl"_s, u"kcgl"_s, u"tjgl"_s, u"wlzk"_s, u"qtcz"_s};

// Fixture for the role window: each test runs as admin under role 100001, the role the tests below
// treat as built in, and keeps at most one TF_Role, which openWindow creates and then reuses.
class RoleTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::state() = {};
        Session::state().curOperatorName = u"admin"_s;
        Session::state().curRoleSN = u"100001"_s;
    }
    void TearDown() override
    {
        m_window.reset();
        AccountSetTest::TearDown();
    }

    // Creates the window on the first call only; every call runs formActivate again, and the
    // delete cases rely on this to let the grid show roles written since the previous call.
    TF_Role &openWindow()
    {
        if (!m_window)
            m_window = std::make_unique<TF_Role>();
        m_window->formActivate();
        m_window->show();
        return *m_window;
    }
    // Makes the role with serial sn the grid's current row, which is the row that btn_Modi and
    // btn_Dele act on; a role that cannot be found is a fatal failure.
    void select(const QString &sn) { ASSERT_TRUE(m_window->grid()->locate(u"r_sn"_s, sn)); }

    // Every stored right column of a role, and rcgl, as "col=value" texts.
    static QStringList strings(const QString &sn)
    {
        const Db::Rows rows = Db::openQuerySelect(u"SELECT * FROM jxc_role WHERE r_sn = ?"_s, {sn});
        if (rows.isEmpty())
            return {u"<none>"_s};
        QStringList out{rows[0].text(u"r_name"_s)};
        for (const QString &c : rightColumns + QStringList{u"rcgl"_s})
            out << c + u'=' + rows[0].text(c);
        return out;
    }
    // Runs the role editor in the mode of `action` with the step.
    void runEditor(const QString &action, const std::function<void(TF_Role_Add &)> &step)
    {
        // The script is set up before runAction because the editor is modal: the step runs on the
        // TF_Role_Add once it opens, and done() stays false if the editor never appeared.
        ModalScript script({{u"TF_Role_Add"_s, [&step](QWidget *w) { step(*static_cast<TF_Role_Add *>(w)); }}});
        m_window->runAction(action);
        EXPECT_TRUE(script.done());
    }

    std::unique_ptr<TF_Role> m_window;
};

// One inserted role plus the built-in one make the footer's record count 2.
TEST_F(RoleTest, ListShowsTheRolesWithACount)
{
    exec(u"INSERT INTO jxc_role (r_sn, r_name) VALUES ('100002', '收银员')"_s);
    TF_Role &w = openWindow();
    EXPECT_EQ(w.windowTitle(), u"角色管理"_s);
    EXPECT_EQ(w.grid()->shownFields(), (QStringList{u"r_sn"_s, u"r_name"_s}));
    EXPECT_EQ(w.grid()->column(u"r_sn"_s).caption, u"角色编号"_s);
    EXPECT_EQ(w.grid()->column(u"r_name"_s).caption, u"角色名称"_s);
    EXPECT_EQ(w.grid()->footerText(u"r_sn"_s), u"记录数：2"_s);
    saveScreenshot(w, u"role_list"_s);
}

// Adding with every right ticked stores each group as a run of '1's as long as its child count
// (17, 17, 5, 9, 11, 14) and leaves rcgl empty. The new role takes the next serial, 100002, and
// becomes the current row; its name is trimmed and its '$' stored as the full-width '￥'.
TEST_F(RoleTest, ANewRoleWithEveryRightHoldsEachGroupAtItsLength)
{
    TF_Role &w = openWindow();
    runEditor(u"btn_Add"_s, [this](TF_Role_Add &e) {
        EXPECT_EQ(e.windowTitle(), u"增加角色"_s);
        EXPECT_EQ(e.text(u"tname"_s), QString());
        ASSERT_EQ(e.chkTree->topLevelItemCount(), 6);
        QStringList groups;
        // Each entry is a group's caption followed by its child count, so the first group yields
        // its caption plus 17.
        for (int g = 0; g < 6; ++g)
            groups << e.chkTree->topLevelItem(g)->text(0) + QString::number(e.chkTree->topLevelItem(g)->childCount());
        EXPECT_EQ(groups, (QStringList{u"入库管理17"_s, u"出库管理17"_s, u"库存管理5"_s,
                                       u"统计报表9"_s, u"往来帐款11"_s, u"其它操作14"_s}));
        // Children count from 0, so child 15 of group 0 is position 16 of cggl, and child 13 of
        // group 5 is the 14th and last position of qtcz.
        EXPECT_EQ(e.chkTree->topLevelItem(0)->child(15)->text(0), u"允许在采购进货待审核界面添加商品"_s);
        EXPECT_EQ(e.chkTree->topLevelItem(5)->child(13)->text(0), u"数据结算"_s);

        e.okButton()->click();  // no name yet
        EXPECT_EQ(m_messages.texts(), QStringList{T::roleNameRequired});
        e.setText(u"tname"_s, u"系统管理员"_s);
        // F5 in the name field saves like OK; a role already holds this name, so roleNameTaken is
        // shown and the editor stays open.
        QTest::keyClick(e.field(u"tname"_s), Qt::Key_F5);
        EXPECT_EQ(m_messages.texts(), (QStringList{T::roleNameRequired, T::roleNameTaken}));
        EXPECT_TRUE(e.isVisible());

        e.chkSele->click();
        saveScreenshot(e, u"role_add"_s);
        e.setText(u"tname"_s, u" 仓管$员 "_s);
        QTest::keyClick(e.chkTree, Qt::Key_F5);
    });
    EXPECT_EQ(strings(u"100002"_s),
              (QStringList{u"仓管￥员"_s, u"cggl="_s + QString(17, u'1'), u"xsgl="_s + QString(17, u'1'),
                           u"kcgl=11111"_s, u"tjgl=111111111"_s, u"wlzk=11111111111"_s,
                           u"qtcz=11111111111111"_s, u"rcgl="_s}));
    EXPECT_EQ(w.grid()->currentText(u"r_sn"_s), u"100002"_s);
}

// Saving an existing role unchanged rewrites every string to its group's length. cggl "101" is
// padded with '0' to 17, empty xsgl and NULL tjgl become all '0', wlzk "01" grows to 11
// characters, kcgl's ten '1's are cut to 5, and rcgl's "x" is cleared.
TEST_F(RoleTest, SavingUnchangedWritesEachStringAtItsGroupLength)
{
    exec(u"INSERT INTO jxc_role (r_sn, r_name, cggl, xsgl, kcgl, tjgl, wlzk, qtcz, rcgl)"
         " VALUES ('100002', '收银员', '101', '', '1111111111', NULL, '01', '00000100000001', 'x')"_s);
    openWindow();
    select(u"100002"_s);
    runEditor(u"btn_Modi"_s, [](TF_Role_Add &e) {
        EXPECT_EQ(e.text(u"tname"_s), u"收银员"_s);
        const QTreeWidgetItem *purchase = e.chkTree->topLevelItem(0);
        EXPECT_EQ(purchase->child(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(purchase->child(1)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(purchase->child(2)->checkState(0), Qt::Checked);
        // Only positions 1 and 3 of the 17 are ticked, so the group node shows partly checked.
        EXPECT_EQ(purchase->checkState(0), Qt::PartiallyChecked);
        // Only the first five of kcgl's ten '1's have tree positions, so the whole group reads as
        // ticked.
        EXPECT_EQ(e.chkTree->topLevelItem(2)->checkState(0), Qt::Checked); // longer than its group
        EXPECT_EQ(e.chkTree->topLevelItem(3)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(e.chkSele->checkState(), Qt::PartiallyChecked); // some rights, not all
        saveScreenshot(e, u"role_modify"_s);
        e.saveValue();
    });
    EXPECT_EQ(strings(u"100002"_s),
              (QStringList{u"收银员"_s, u"cggl=10100000000000000"_s, u"xsgl="_s + QString(17, u'0'),
                           u"kcgl=11111"_s, u"tjgl=000000000"_s, u"wlzk=01000000000"_s,
                           u"qtcz=00000100000001"_s, u"rcgl="_s}));
}

// Tree positions count from 0 but Session::hasOperatorRight counts from 1. So child 1 of group 1
// is xsgl position 2, and child 12 of group 5 is qtcz position 13. The neighbouring positions stay
// denied, and qtcz position 15 lies past its 14 rights.
TEST_F(RoleTest, SavedRightsAreTheOnesTheRightCheckReads)
{
    exec(u"INSERT INTO jxc_role (r_sn, r_name) VALUES ('100002', '收银员')"_s);
    // The operator gets role 100002, so hasOperatorRight below reads that role's strings for this
    // name.
    exec(u"INSERT INTO jxc_admin (a_sn, a_name, r_sn, a_pwd) VALUES ('100002', '小王', '100002', '')"_s);
    openWindow();
    select(u"100002"_s);
    runEditor(u"btn_Modi"_s, [](TF_Role_Add &e) {
        // The role starts with no rights, so the first click ticks everything and the second
        // clears it, leaving a blank tree for the two rights ticked below.
        e.chkSele->click();
        e.chkSele->click();  // unchecked again: every node unchecked
        for (int g = 0; g < 6; ++g)
            EXPECT_EQ(e.chkTree->topLevelItem(g)->checkState(0), Qt::Unchecked);
        e.chkTree->topLevelItem(1)->child(1)->setCheckState(0, Qt::Checked);   // 商品销售审核
        e.chkTree->topLevelItem(5)->child(12)->setCheckState(0, Qt::Checked);  // 显示商品销售价
        e.saveValue();
    });
    const QString name = u"小王"_s;
    EXPECT_TRUE(Session::hasOperatorRight(u"xsgl"_s, 2, name));
    EXPECT_FALSE(Session::hasOperatorRight(u"xsgl"_s, 1, name));
    EXPECT_TRUE(Session::hasOperatorRight(u"qtcz"_s, 13, name));
    EXPECT_FALSE(Session::hasOperatorRight(u"qtcz"_s, 14, name));
    EXPECT_FALSE(Session::hasOperatorRight(u"qtcz"_s, 15, name));
}

// "全选" shows how much of the tree is ticked, and a click on it ticks or
// clears everything, whatever it showed.
TEST_F(RoleTest, SelectAllFollowsTheTreeAndTicksOrClearsEverything)
{
    // 100002 holds one of the 73 rights and 100003 holds all of them, so the editor must open with
    // chkSele partly checked and fully checked respectively.
    exec(u"INSERT INTO jxc_role (r_sn, r_name, cggl, xsgl, kcgl, tjgl, wlzk, qtcz)"
         " VALUES ('100002', '收银员', '1', '', '', '', '', '')"_s);
    exec(u"INSERT INTO jxc_role (r_sn, r_name, cggl, xsgl, kcgl, tjgl, wlzk, qtcz) VALUES"
         " ('100003', '店长', '"_s + QString(17, u'1') + u"', '"_s + QString(17, u'1')
         + u"', '11111', '111111111', '11111111111', '11111111111111')"_s);
    openWindow();
    struct Opening
    {
        QString role;
        Qt::CheckState shown;
    };
    const Opening openings[] = {
        {u"100002"_s, Qt::PartiallyChecked},
        {u"100003"_s, Qt::Checked},
    };
    for (const Opening &o : openings) {
        select(o.role);
        runEditor(u"btn_Modi"_s, [&o](TF_Role_Add &e) {
            EXPECT_EQ(e.chkSele->checkState(), o.shown) << o.role.toStdString();
            e.reject();
        });
    }

    runEditor(u"btn_Add"_s, [this](TF_Role_Add &e) {
        // Collects the state of every leaf; a one-element set means all 73 leaves share that
        // state.
        const auto everyRight = [&e] {
            QSet<Qt::CheckState> states;
            for (int g = 0; g < e.chkTree->topLevelItemCount(); ++g)
                for (int i = 0; i < e.chkTree->topLevelItem(g)->childCount(); ++i)
                    states << e.chkTree->topLevelItem(g)->child(i)->checkState(0);
            return states;
        };
        QTreeWidgetItem *review = e.chkTree->topLevelItem(1)->child(1);
        EXPECT_EQ(e.chkSele->checkState(), Qt::Unchecked);

        // One ticked leaf makes chkSele partly checked, and a click on it from there ticks
        // everything rather than clearing.
        review->setCheckState(0, Qt::Checked);
        EXPECT_EQ(e.chkSele->checkState(), Qt::PartiallyChecked);
        saveScreenshot(e, u"role_select_all_partly"_s);
        e.chkSele->click();
        EXPECT_EQ(e.chkSele->checkState(), Qt::Checked);
        EXPECT_EQ(everyRight(), QSet<Qt::CheckState>{Qt::Checked});

        // chkSele follows single leaves both ways: one leaf off shows partly checked, and the same
        // leaf back on shows checked.
        review->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(e.chkSele->checkState(), Qt::PartiallyChecked);
        review->setCheckState(0, Qt::Checked);
        EXPECT_EQ(e.chkSele->checkState(), Qt::Checked);

        e.chkSele->click();
        EXPECT_EQ(e.chkSele->checkState(), Qt::Unchecked);
        EXPECT_EQ(everyRight(), QSet<Qt::CheckState>{Qt::Unchecked});
        // From empty a click ticks everything; it never stops at the partial
        // state.
        e.chkSele->click();
        EXPECT_EQ(e.chkSele->checkState(), Qt::Checked);
        EXPECT_EQ(everyRight(), QSet<Qt::CheckState>{Qt::Checked});

        // A whole group unticked through its node.
        e.chkTree->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(e.chkSele->checkState(), Qt::PartiallyChecked);
        e.reject();
    });
    // The built-in role and the two inserted ones remain, because each editor in this test was
    // rejected.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_role"_s), u"3"_s);
}

// For built-in role 100001, both btn_Modi and a double-click on its row are refused with
// builtInRoleModify before any editor opens. Its cggl keeps 60 '1's, a length that any save would
// cut to 17.
TEST_F(RoleTest, TheBuiltInRoleCannotBeModified)
{
    TF_Role &w = openWindow();
    select(u"100001"_s);
    w.runAction(u"btn_Modi"_s);  // refused before the editor: no modal loop
    emit w.grid()->rowDoubleClicked(w.grid()->currentRow());
    EXPECT_EQ(m_messages.texts(), (QStringList{T::builtInRoleModify, T::builtInRoleModify}));
    EXPECT_EQ(strings(u"100001"_s).at(1), u"cggl="_s + QString(60, u'1'));
}

// A role held by an operator is refused first, so the built-in role in use gets roleInUse rather
// than builtInRoleDelete. Only a role past both guards is asked deleteRoleQuestion, and only Yes
// removes it.
TEST_F(RoleTest, DeleteGuardsComeInOrderBeforeTheQuestion)
{
    struct Case
    {
        const char *name;
        QString sn;
        QString admin_role; // the built-in operator's role
        QList<Dialogs::Answer> answers;
        QStringList shown;
        bool deleted;
    };
    const QList<Case> cases{
        {"in use", u"100002"_s, u"100002"_s, {}, {T::roleInUse}, false},
        {"built-in in use", u"100001"_s, u"100001"_s, {}, {T::roleInUse}, false},
        {"built-in", u"100001"_s, u"100002"_s, {}, {T::builtInRoleDelete}, false},
        {"answered no", u"100002"_s, u"100001"_s, {Dialogs::Answer::No}, {T::deleteRoleQuestion}, false},
        {"answered yes", u"100002"_s, u"100001"_s, {Dialogs::Answer::Yes}, {T::deleteRoleQuestion}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same rows: the built-in role, role 100002, and every
        // jxc_admin row moved to the case's role.
        exec(u"DELETE FROM jxc_role WHERE r_sn <> '100001'"_s);
        exec(u"INSERT INTO jxc_role (r_sn, r_name) VALUES ('100002', '收银员')"_s);
        exec(u"UPDATE jxc_admin SET r_sn = ?"_s, {c.admin_role});
        // Messages and answers are reset per case; allAnswered below checks that the queued
        // answer, when there is one, was taken by the question.
        m_messages.clear();
        for (Dialogs::Answer a : c.answers)
            m_messages.queue(a);
        TF_Role &w = openWindow();
        select(c.sn);
        w.runAction(u"btn_Dele"_s);
        EXPECT_EQ(m_messages.texts(), c.shown);
        EXPECT_TRUE(m_messages.allAnswered());
        EXPECT_EQ(strings(c.sn).first() == u"<none>"_s, c.deleted);
    }
}

// Each right that a command declares must belong to a group in Users::rightGroups, and its 1-based
// position must carry the same caption there. The test then reads "1x1" over 5 positions as true,
// false, true, false, false, so positions past the string's end are denied.
TEST_F(RoleTest, RightTableNamesThePositionsTheMainWindowChecks)
{
    QHash<QString, QStringList> captions;
    for (const Users::RightGroup &g : Users::rightGroups())
        captions.insert(g.column, g.positions);
    int checked = 0;
    for (const Commands::Command &command : Commands::all())
        for (const Commands::Right &right : command.rights) {
            SCOPED_TRACE(command.objectName.toStdString());
            ASSERT_TRUE(captions.contains(right.group));
            // Positions are 1-based, so the group size itself is the last valid one; this bound
            // keeps at(position - 1) in range.
            ASSERT_LE(right.position, captions.value(right.group).size());
            EXPECT_EQ(captions.value(right.group).at(right.position - 1), right.caption);
            ++checked;
        }
    EXPECT_GT(checked, 0);
    // A stored string reads position by position; only "1" grants.
    EXPECT_EQ(Users::grantedPositions(u"1x1"_s, 5), (QList<bool>{true, false, true, false, false}));
}

} // namespace
