/*
 * Drives the goods master window TF_Spxxgl end to end against a test account set. The fixture
 * seeds classes and goods, opens the window through the form registry, and then each test acts
 * through the window's public commands, signals and grid. The tests check the shown codes, footer
 * totals, database rows and the last message shown. Modal forms are handled by ModalScript
 * callbacks keyed by form name, and yes/no questions by answers queued on m_messages before the
 * command that asks them. Session parameters a test changes last until TearDown resets them.
 */
#include "classcommands.h"
#include "classtree.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "fixture.h"
#include "formregistry.h"
#include "goodspictures.h"
#include "apppaths.h"
#include "masterdata.h"
#include "preview.h"
#include "modalscript.h"
#include "services/session.h"
#include "tf_spxxgl.h"
#include "tf_spxxgl_add.h"
#include "tf_spxxgl_dialogs.h"
#include "tf_spxxgl_move.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Classes 默认类别 "1000" (key 2) with 子类 "1000100" (key 3), and 饮料 "1001"
// (key 4); goods in each, a disabled one, and the placeholder.
class SpxxglTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // Resetting the whole session first means no parameter from an earlier test survives. The
        // two-decimal settings are why the footer totals read like "10.00".
        Session::state() = Session::State{};
        Session::state().paramMoneyDecimals = 2;
        Session::state().paramQtyDecimals = 2;
        Session::state().rightShowCost = u"1"_s;
        Session::state().rightShowSalePrice = u"1"_s;
        // The forms must be registered before the registry is asked for TF_Spxxgl below.
        MasterData::registerForms();
        // The rows are committed before the window is created, so its first load already sees
        // them.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_goodsclass (gc_name, gc_pid, gc_key, gc_sn, gc_jm, gc_cid) "
                    u"values ('子类', 2, 3, '1000100', 'ZL', 3), ('饮料', 1, 4, '1001', 'YL', 4)"_s);
        // In each goods row, off goes to g_jy (1 marks a disabled goods, as the forbid test shows)
        // and stock goes to g_kc. Every goods gets the sale price 12.99, which the wholesale price
        // test scales.
        const auto goods = [](const QString &sn, const QString &name, const QString &cls, int off,
                              double stock) {
            Db::execSql(u"insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, g_jy, g_kc, "
                        u"dw_name, g_sj, gg_name, color_name) values (?, ?, '', ?, 0, ?, ?, '个', 12.99, '', '')"_s,
                        {sn, name, cls, off, stock});
        };
        goods(u"10000001"_s, u"苹果A"_s, u"1000"_s, 0, 5);
        goods(u"10000002"_s, u"香蕉"_s, u"1000100"_s, 0, 3);
        goods(u"10010001"_s, u"橙汁"_s, u"1001"_s, 0, 2);
        // This is the only disabled goods, so its stock of 7 is what separates the enabled-only
        // total of 10 from the total of all stock.
        goods(u"10000003"_s, u"停用品"_s, u"1000"_s, 1, 7);
        tx.commit();
        m_window = FormRegistry::instance().form<TF_Spxxgl>(u"TF_Spxxgl"_s);
        m_window->formActivate();
        m_window->show();
    }

    void TearDown() override
    {
        // Clearing the registry drops the window and any factory a test added, so the next test
        // builds a fresh one.
        FormRegistry::instance().clear();
        Session::state() = Session::State{};
        AccountSetTest::TearDown();
    }

    // Returns the g_sn of each row the grid currently shows, in display order, so the assertions
    // also check sorting and filtering.
    QStringList shownCodes() const
    {
        QStringList codes;
        for (const int row : m_window->grid()->shownRows())
            codes << m_window->grid()->text(row, u"g_sn"_s);
        return codes;
    }

    QString footer(const QString &field) const { return m_window->grid()->footerText(field); }

    void clickClass(int key)
    {
        ClassTree *tree = m_window->tree();
        tree->selectKey(key);
        // selectKey only moves the tree's current item. Emitting clicked makes the window react as
        // it does to a user's click, which is what filters the list.
        emit tree->clicked(tree->currentIndex());
    }

    TF_Spxxgl *m_window = nullptr;
};

TEST_F(SpxxglTest, ListFilterSearchAndFooterFollowWhatIsShown)
{
    // The placeholder 00000000 and the disabled 10000003 are left out. The g_name footer counts
    // rows and g_kc sums stock: 5 + 3 + 2 = 10.00.
    EXPECT_EQ(shownCodes(), (QStringList{u"10000001"_s, u"10000002"_s, u"10010001"_s}));
    EXPECT_EQ(footer(u"g_name"_s), u"3"_s);
    EXPECT_EQ(footer(u"g_kc"_s), u"10.00"_s);
    saveScreenshot(*m_window, u"spxxgl"_s);

    // Key 2 is code "1000", so 10000002 in "1000100" is included. That gives 5 + 3 = 8.00.
    clickClass(2); // "1000" and its subclass
    EXPECT_EQ(shownCodes(), (QStringList{u"10000001"_s, u"10000002"_s}));
    EXPECT_EQ(footer(u"g_name"_s), u"2"_s);
    EXPECT_EQ(footer(u"g_kc"_s), u"8.00"_s);

    // Typing searches the loaded rows over six columns.
    m_window->searchBox()->setText(u"a"_s);
    // Only 苹果A holds an "a" in the searched columns, so the footer drops to its stock of 5.00.
    emit m_window->searchBox()->search(u"a"_s);
    EXPECT_EQ(shownCodes(), (QStringList{u"10000001"_s}));
    EXPECT_EQ(footer(u"g_kc"_s), u"5.00"_s);

    // Disabled goods: every goods, the stock total only of the enabled ones.
    m_window->showDisabledBox()->click();
    // The expected list spans every class, so this reload is not narrowed by class 2 or by the "a"
    // search. The footer still sums only 5 + 3 + 2, leaving out the 7 of 10000003.
    EXPECT_EQ(shownCodes(), (QStringList{u"00000000"_s, u"10000001"_s, u"10000002"_s, u"10000003"_s,
                                         u"10010001"_s}));
    EXPECT_EQ(footer(u"g_kc"_s), u"10.00"_s);

    // Enter search (search on Enter on) reads over every class.
    Session::state().paramSearchOnEnter = u"1"_s;
    clickClass(4);
    // "10010001" has no run of four zeros, so the class 4 goods drops out even though class 4 is
    // chosen. The disabled 10000003 and the placeholder contain "0000" but are not expected.
    emit m_window->searchBox()->search(u"0000"_s);
    EXPECT_EQ(shownCodes(), (QStringList{u"10000001"_s, u"10000002"_s}));

    // Header sort by the database.
    emit m_window->grid()->sortRequested(u"g_kc"_s, Qt::DescendingOrder);
    // With stocks 5 and 3 left, a descending sort on g_kc puts 10000001 first.
    EXPECT_EQ(shownCodes().first(), u"10000001"_s);
}

TEST_F(SpxxglTest, DeleteRefusesBeforeTheQuestionAndDeletesAfterIt)
{
    DataGrid *grid = m_window->grid();
    Db::Tx tx;
    // A sales return row that names 10000002 is enough to block its deletion. The refusal quotes
    // that row's document number.
    Db::execSql(u"insert into jxc_xsthsp (gl_djh, g_sn) values ('XT24030510002', '10000002')"_s);
    tx.commit();
    ASSERT_TRUE(grid->locate(u"g_sn"_s, u"10000002"_s));
    m_window->deleteGoods();
    // No answer was queued here, so the refusal is shown without a yes/no question being asked.
    EXPECT_EQ(m_messages.texts().last(), u"该商品已发生过业务，单据号：XT24030510002 不能删除！"_s);

    ASSERT_TRUE(grid->locate(u"g_sn"_s, u"10010001"_s));
    // With No, the question is shown but the row stays. With Yes, the same command deletes it and
    // the list reloads without it.
    m_messages.queue(Dialogs::Answer::No);
    m_window->deleteGoods();
    EXPECT_EQ(m_messages.texts().last(), u"您确定要删除该商品信息吗！"_s);
    EXPECT_TRUE(Db::exists(u"select 1 from jxc_goods where g_sn='10010001'"_s));
    m_messages.queue(Dialogs::Answer::Yes);
    m_window->deleteGoods();
    EXPECT_FALSE(Db::exists(u"select 1 from jxc_goods where g_sn='10010001'"_s));
    EXPECT_EQ(shownCodes(), (QStringList{u"10000001"_s, u"10000002"_s}));
}

TEST_F(SpxxglTest, AfterModifyTheSecondClassIsCurrentAndTheEditedGoodsFocused)
{
    // The modify editor gets the goods' id; its code is changed there.
    FormRegistry::instance().add(u"TF_Spxxgl_Modi"_s, [](QWidget *owner) -> FormDialog * {
        // The modify editor is registered here as a factory that opens TF_Spxxgl_Add in Modify
        // mode.
        return new TF_Spxxgl_Add(TF_Spxxgl_Add::Mode::Modify, owner);
    });
    qint64 handedIn = 0;
    // The callback runs while the editor is open. It records the id the window handed in and saves
    // a new code before the editor closes.
    ModalScript script({{u"TF_Spxxgl_Modi"_s, [&handedIn](QWidget *form) {
                             auto *editor = static_cast<TF_Spxxgl_Add *>(form);
                             handedIn = editor->goodsId();
                             editor->findChild<QLineEdit *>(u"g_sn"_s)->setText(u"10009999"_s);
                             EXPECT_TRUE(editor->saveValue());
                         }}});
    clickClass(4);
    ASSERT_TRUE(m_window->grid()->locate(u"g_sn"_s, u"10010001"_s));
    // This grid id is what the editor is expected to receive as its goodsId.
    const qint64 id = m_window->grid()->currentValue(u"id"_s).toLongLong();
    m_window->modifyGoods();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(handedIn, id);
    // Although class 4 was clicked before the edit, key 2 is current afterwards. The reloaded list
    // holds the three enabled goods, including the renamed one.
    EXPECT_EQ(m_window->tree()->currentKey(), 2);
    // The list is not filtered by that class.
    EXPECT_EQ(shownCodes(), (QStringList{u"10000001"_s, u"10000002"_s, u"10009999"_s}));
    EXPECT_EQ(m_window->grid()->currentText(u"g_sn"_s), u"10009999"_s);

    // Without an editor the command says so.
    FormRegistry::instance().remove(u"TF_Spxxgl_Modi"_s);
    // Once its factory is removed, the command shows a not-provided message instead of opening
    // anything.
    m_window->modifyGoods();
    EXPECT_EQ(m_messages.texts().last(), u"该功能尚未提供！"_s);
}

TEST_F(SpxxglTest, ForbidAndShowClassGoods)
{
    DataGrid *grid = m_window->grid();
    ASSERT_TRUE(grid->locate(u"g_sn"_s, u"10000002"_s));
    // Disabling a goods also ticks the show-disabled box, so the goods stays visible while g_jy
    // becomes 1.
    m_window->forbid();
    EXPECT_TRUE(m_window->showDisabledBox()->isChecked());
    EXPECT_EQ(Db::getSqlValue(u"select g_jy from jxc_goods where g_sn='10000002'"_s), u"1"_s);
    ASSERT_TRUE(grid->locate(u"g_sn"_s, u"10000003"_s));
    // The menu state is refreshed from the current row, so 禁用 shows as checked for a disabled
    // goods. Running forbid again on that goods sets g_jy back to 0.
    m_window->updateGridMenu();
    EXPECT_TRUE(m_window->gridAction(u"禁用(&S)"_s)->isChecked());
    m_window->forbid();
    EXPECT_EQ(Db::getSqlValue(u"select g_jy from jxc_goods where g_sn='10000003'"_s), u"0"_s);

    ASSERT_TRUE(grid->locate(u"g_sn"_s, u"10000001"_s));
    // The class of 10000001 is "1000". Its goods, those of its subclass and 10000003, re-enabled
    // above, are shown.
    m_window->showClassGoods();
    EXPECT_EQ(shownCodes(), (QStringList{u"10000001"_s, u"10000002"_s, u"10000003"_s}));

    // Paste is offered only after a copy.
    m_window->updateGridMenu();
    EXPECT_FALSE(m_window->gridAction(u"粘贴(&P)"_s)->isEnabled());
    m_window->copyGoods();
    m_window->updateGridMenu();
    EXPECT_TRUE(m_window->gridAction(u"粘贴(&P)"_s)->isEnabled());
}

TEST_F(SpxxglTest, ClassPopupEnablingAndCommands)
{
    ClassCommands *commands = m_window->classCommands();
    // Each row lists the expected enabled state of create, rename, delete and move for one class
    // key. Key 1 allows only create, key 2 allows everything but delete, and key 4 allows all
    // four.
    struct Case
    {
        int key;
        bool create, rename, remove, move;
    };
    const Case cases[] = {
        {1, true, false, false, false},
        {2, true, true, false, true},
        {4, true, true, true, true},
    };
    for (const Case &c : cases) {
        m_window->tree()->selectKey(c.key);
        commands->updateActions();
        EXPECT_EQ(commands->createAction()->isEnabled(), c.create) << c.key;
        EXPECT_EQ(commands->renameAction()->isEnabled(), c.rename) << c.key;
        EXPECT_EQ(commands->deleteAction()->isEnabled(), c.remove) << c.key;
        EXPECT_EQ(commands->moveAction()->isEnabled(), c.move) << c.key;
    }
    EXPECT_EQ(commands->createAction()->text(), u"创建类别(&W)"_s);

    // The editors' flavour: nothing on the root.
    ClassTree editorTree(m_window->tree()->classModel()->fields());
    editorTree.setRows(Db::openQuerySelect(u"select * from jxc_goodsclass order by gc_key"_s));
    ClassCommands editor(editorTree, ClassCommands::Flavour::Editor);
    editorTree.selectFirst();
    editor.updateActions();
    EXPECT_FALSE(editor.createAction()->isEnabled());
    EXPECT_EQ(editor.deleteAction()->text(), u"删除类别(&Z)"_s);
    // The editor flavour offers no move action at all, so moveAction returns null rather than a
    // disabled action.
    EXPECT_EQ(editor.moveAction(), nullptr);

    // Create under 饮料, then delete it after the question.
    m_window->tree()->selectKey(4);
    // The new class gets a default name, and its code is the parent code plus "100": "1001"
    // becomes "1001100", matching "1000100" under "1000".
    commands->create();
    EXPECT_EQ(m_window->tree()->currentName(), u"新类别"_s);
    EXPECT_EQ(m_window->tree()->currentCode(), u"1001100"_s);
    const int created = m_window->tree()->currentKey();
    m_messages.queue(Dialogs::Answer::Yes);
    commands->remove();
    EXPECT_EQ(m_messages.texts().last(), u"您确定要删除当前类别吗?"_s);
    EXPECT_FALSE(Db::exists(u"select 1 from jxc_goodsclass where gc_key=?"_s, {created}));
    // After the created class is deleted, its parent key 4 becomes current again, which the next
    // step relies on.
    EXPECT_EQ(m_window->tree()->currentKey(), 4);

    // A class with goods is refused before any question.
    commands->remove();
    EXPECT_EQ(m_messages.texts().last(), u"该类别下有商品信息，不能删除！"_s);
    // allAnswered shows no question was asked, because class 4 still holds 10010001.
    EXPECT_TRUE(m_messages.allAnswered());

    // The tree's rename request is stored and shown; a blank one never comes.
    ClassTree *tree = m_window->tree();
    // Renaming also refreshes the initials column, which changes from YL to GZYL, and updates the
    // tree's current name.
    emit tree->renameRequested(4, tree->currentId(), u"果汁饮料"_s);
    EXPECT_EQ(tree->currentName(), u"果汁饮料"_s);
    EXPECT_EQ(Db::getSqlValue(u"select gc_name||' '||gc_jm from jxc_goodsclass where gc_key=4"_s),
              u"果汁饮料 GZYL"_s);
}

// With no class chosen, the commands that work on one ask for it and change
// nothing.
TEST_F(SpxxglTest, ClassCommandsWithNoClassChosenAskForOne)
{
    ClassTree tree(m_window->tree()->classModel()->fields());
    tree.setRows(Db::openQuerySelect(u"select * from jxc_goodsclass order by gc_key"_s));
    // A negative current key stands for no chosen class in the tree.
    tree.classModel()->setCurrentKey(-1);
    ASSERT_LT(tree.currentKey(), 0);
    ClassCommands commands(tree, ClassCommands::Flavour::GoodsWindow);
    bool moveOpened = false;
    commands.setMoveHandler([&moveOpened] { moveOpened = true; });
    const QString before = Db::getSqlValue(u"select count(*) from jxc_goodsclass"_s);

    struct Case
    {
        const char *command;
        // A pointer to a member function lets one loop run each command on the same ClassCommands
        // object.
        void (ClassCommands::*run)();
    };
    const Case cases[] = {
        {"create", &ClassCommands::create},
        {"move", &ClassCommands::move},
    };
    for (const Case &c : cases) {
        // The messages are cleared before each command, so each one must show exactly one prompt
        // of its own.
        m_messages.clear();
        (commands.*c.run)();
        EXPECT_EQ(m_messages.texts(), QStringList{u"请选择类别！"_s}) << c.command;
    }
    // The move handler never runs, and the class count is unchanged, so neither command acted.
    EXPECT_FALSE(moveOpened);
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_goodsclass"_s), before);
}

TEST_F(SpxxglTest, ClassSearchesChooseAndFilter)
{
    // Typing finds by the beginning of a name or initials, never the root.
    m_window->classSearchBox()->setText(u"y"_s);
    // "y" matches the initials YL of 饮料. A search with no match leaves the current class where it
    // was.
    m_window->classSearchTyped(u"y"_s);
    EXPECT_EQ(m_window->tree()->currentName(), u"饮料"_s);
    m_window->classSearchTyped(u"nothing"_s);
    EXPECT_EQ(m_window->tree()->currentName(), u"饮料"_s);

    // The button filters the list; what it does not find falls back to the root.
    m_window->classSearchBox()->setText(u"子"_s);
    // The button both selects the matching class and filters the list, so only the goods of 子类
    // remain.
    m_window->classSearchButton();
    EXPECT_EQ(m_window->tree()->currentName(), u"子类"_s);
    EXPECT_EQ(shownCodes(), QStringList{u"10000002"_s});
    m_window->classSearchBox()->setText(u"SY"_s);
    // "SY" matches nothing, so the root becomes current and all three enabled goods are shown.
    m_window->classSearchButton();
    EXPECT_TRUE(m_window->tree()->currentIsRoot());
    EXPECT_EQ(shownCodes().size(), 3);
}

TEST_F(SpxxglTest, PopupsAndPrints)
{
    // This installs the shipped files from the Qt resource path ":/shipped" before anything is
    // printed.
    AppPaths::installShipped(u":/shipped"_s);
    m_window->tree()->selectKey(4);
    m_window->classCommands()->popup(m_window->tree()->mapToGlobal(QPoint(20, 20)));
    saveScreenshot(*m_window->classCommands()->menu(), u"spxxgl_class_popup"_s);
    m_window->classCommands()->menu()->hide();
    m_window->updateGridMenu();
    m_window->gridMenu()->popup(m_window->grid()->mapToGlobal(QPoint(40, 40)));
    saveScreenshot(*m_window->gridMenu(), u"spxxgl_grid_popup"_s);
    m_window->gridMenu()->hide();

    // Tags of all goods with text in the search box ignore the class; a
    // company name with an apostrophe prints.
    Session::state().companyShortName = u"老王's 店"_s;
    // With search on Enter on and text in the box, printAllTags selects by the search text across
    // classes. 香蕉 is found although class 4 is chosen.
    Session::state().paramSearchOnEnter = u"1"_s;
    clickClass(4);
    m_window->searchBox()->setText(u"香"_s);
    QStringList companies;
    int rows = -1;
    ModalScript tags({{u"TF_Preview"_s, [&](QWidget *w) {
                           auto *preview = static_cast<TF_Preview *>(w);
                           const Report::Dataset &data = preview->document().dataRows.first();
                           rows = int(data.rows.size());
                           // The company column of the first tag row must carry the name with its
                           // apostrophe unchanged.
                           companies << data.rows.first().at(data.columns.indexOf(u"company"_s)).toString();
                           saveScreenshot(*preview, u"spxxgl_price_tags"_s);
                           preview->close();
                       }}});
    m_window->printAllTags();
    EXPECT_TRUE(tags.done());
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(companies, QStringList{u"老王's 店"_s});

    m_window->searchBox()->clear();
    clickClass(2);
    ModalScript list({{u"TF_Preview"_s, [&](QWidget *w) {
                           auto *preview = static_cast<TF_Preview *>(w);
                           // After the box is cleared and class 2 is clicked, the list print holds
                           // the two goods of "1000" and its subclass.
                           rows = int(preview->document().dataRows.first().rows.size());
                           saveScreenshot(*preview, u"spxxgl_list_print"_s);
                           preview->close();
                       }}});
    m_window->printList();
    EXPECT_TRUE(list.done());
    EXPECT_EQ(rows, 2);
}

TEST_F(SpxxglTest, MoveDialogMovesAndTheWindowReloads)
{
    m_window->tree()->selectKey(4);
    ModalScript script({{u"TF_Spxxgl_Move"_s, [](QWidget *w) {
                             auto *dialog = static_cast<TF_Spxxgl_Move *>(w);
                             saveScreenshot(*dialog, u"spxxgl_move"_s);
                             dialog->tree()->selectKey(2);
                             // Class 4 is moved under key 2 at position 0. It is then numbered as
                             // the next child code after "1000100", which is "1000101".
                             dialog->positionBox()->setCurrentIndex(0);
                             dialog->moveButton()->click();
                         }}});
    m_window->moveClass();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(m_messages.texts().last(), u"类别移动成功！"_s);
    EXPECT_EQ(Db::getSqlValue(u"select gc_sn from jxc_goodsclass where gc_key=4"_s), u"1000101"_s);
    // The goods of the moved class follow it to the new code.
    EXPECT_EQ(Db::getSqlValue(u"select gc_sn from jxc_goods where g_sn='10010001'"_s), u"1000101"_s);
    // After the move, the tree returns to the root and the full list is shown.
    EXPECT_TRUE(m_window->tree()->currentIsRoot());
    EXPECT_EQ(shownCodes(), (QStringList{u"10000001"_s, u"10000002"_s, u"10010001"_s}));

    // A refusal keeps the dialog open and changes nothing.
    m_window->tree()->selectKey(2);
    ModalScript refused({{u"TF_Spxxgl_Move"_s, [](QWidget *w) {
                              auto *dialog = static_cast<TF_Spxxgl_Move *>(w);
                              dialog->tree()->selectKey(3);
                              // Key 3 lies under key 2, so the move is refused and the dialog
                              // stays open. The script then rejects it to end the modal loop.
                              dialog->moveButton()->click();
                              dialog->reject();
                          }}});
    m_window->moveClass();
    EXPECT_EQ(m_messages.texts().last(), u"不能将类别移动到它自己的下级类别中！"_s);
}

TEST_F(SpxxglTest, DialogsHandBackTheirResults)
{
    DataGrid *grid = m_window->grid();
    // All three shown goods are selected, so the class change below applies to each of them.
    grid->selectAll();
    ModalScript chooseClass({{u"TF_Spxxgl_Class"_s, [](QWidget *w) {
                                  auto *dialog = static_cast<TF_Spxxgl_Class *>(w);
                                  dialog->tree()->selectKey(4);
                                  saveScreenshot(*dialog, u"spxxgl_class"_s);
                                  dialog->confirm();
                              }}});
    m_window->changeClass();
    // gc_sn and gc_cid both take the chosen class: "1001" and key 4.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_goods where gc_sn='1001' and gc_cid=4"_s),
              u"3"_s);

    ASSERT_TRUE(grid->locate(u"g_sn"_s, u"10000001"_s));
    ModalScript shortCode({{u"TF_Spxxgl_JmModi"_s, [](QWidget *w) {
                                auto *dialog = static_cast<TF_Spxxgl_JmModi *>(w);
                                // The entered short code is trimmed and upper-cased, and "$" is
                                // stored as "￥", giving "PG￥A".
                                dialog->shortCodeEdit()->setText(u" pg$a "_s);
                                saveScreenshot(*dialog, u"spxxgl_jmmodi"_s);
                                dialog->save();
                            }}});
    m_window->modifyShortCode();
    EXPECT_EQ(Db::getSqlValue(u"select g_jm from jxc_goods where g_sn='10000001'"_s), u"PG￥A"_s);
    EXPECT_EQ(grid->currentText(u"g_sn"_s), u"10000001"_s);

    ModalScript prices({{u"TF_Spxxgl_Pfj"_s, [](QWidget *w) {
                             auto *dialog = static_cast<TF_Spxxgl_Pfj *>(w);
                             dialog->ratioBox()->setValue(0.85);
                             saveScreenshot(*dialog, u"spxxgl_pfj"_s);
                             dialog->save();
                         }}});
    // The ratio is applied to the sale price, 12.99 × 0.85 = 11.0415, for each selected goods. The
    // disabled 10000003 was not shown, so it gets no value.
    m_window->wholesalePrices();
    EXPECT_EQ(Db::getSqlValue(u"select group_concat(g_sn||'='||coalesce(g_sj1, ''), ' ') from "
                              u"(select * from jxc_goods where g_sn<>'00000000' order by g_sn)"_s),
              u"10000001=11.0415 10000002=11.0415 10000003= 10010001=11.0415"_s);

    grid->selectAll();
    // The Yes answers the question the batch delete asks. The dialog stays open after confirm, so
    // it is rejected once the screenshot is taken.
    m_messages.queue(Dialogs::Answer::Yes);
    ModalScript batch({{u"TF_Spxxgl_Dele"_s, [](QWidget *w) {
                            auto *dialog = static_cast<TF_Spxxgl_Dele *>(w);
                            dialog->confirm();
                            saveScreenshot(*dialog, u"spxxgl_dele"_s);
                            dialog->reject();
                        }}});
    Db::Tx tx;
    // A purchase row referencing 10000001 keeps it from deletion, so only 10000002 and 10010001
    // are removed: "2" in the message.
    Db::execSql(u"insert into jxc_jhsp (gl_djh, g_sn) values ('CJ24030510001', '10000001')"_s);
    tx.commit();
    m_window->batchDelete();
    EXPECT_EQ(m_messages.texts().last(), u"成功删除：2  个商品信息。"_s);
    EXPECT_EQ(Db::getSqlValue(u"select group_concat(g_sn, ' ') from jxc_goods"_s), u"00000000 10000001 10000003"_s);
}

TEST_F(SpxxglTest, ThePictureViewerGetsTheCurrentGoodsPicture)
{
    QDir().mkpath(GoodsPictures::folder());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture is named after the goods code inside the goods picture folder. The folder is
    // created first so the save can succeed.
    ASSERT_TRUE(image.save(GoodsPictures::path(u"10000001.jpg"_s), "JPG"));
    ASSERT_TRUE(m_window->grid()->locate(u"g_sn"_s, u"10000001"_s));
    bool shown = false;
    ModalScript script({{u"TF_Spxxgl_Pic2"_s, [&shown](QWidget *form) {
                             // hasPicture is read inside the callback, while the viewer is still
                             // open and before it is closed.
                             shown = static_cast<TF_Spxxgl_Pic2 *>(form)->hasPicture();
                             form->close();
                         }}});
    m_window->showPicture();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(shown);
}

} // namespace
