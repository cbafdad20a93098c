// The record list and its add/modify editor, on a table of their own: the
// shape every operator, role, account-set and master-data window is made of.
#include "recordeditor.h"
#include "recordlist.h"
#include "test_users_support.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/sharedquery.h"
#include "edits.h"
#include "services/session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using UsersTest::child;
using UsersTest::exec;

namespace {

const QString nameRequired = u"名称必须填写！"_s;
const QString nameTaken = u"名称不能重复！"_s;
const QString appleStays = u"苹果不能删除！"_s;
const QString sweetStays = u"甜的不能删除！"_s;
const QString deleteQuestion = u"确定删除吗？"_s;

// Builds the editor for t_fruit: a name edit capped at 8 characters and a sweet check box.
// Validation and saving both branch on the editor's mode, and saving hands the row's code back
// through setSavedKey.
RecordEditor::Descriptor fruitEditor()
{
    using Field = RecordEditor::Field;
    RecordEditor::Descriptor d;
    d.formName = u"T_FruitEditor"_s;
    d.caption = u"水果"_s;
    d.groupCaption = u"水果信息"_s;
    d.fields = {
        {.label = u"名称："_s, .objectName = u"tname"_s, .column = u"name"_s, .maxLength = 8},
        {.label = u"甜的"_s, .objectName = u"chkSweet"_s, .kind = Field::Kind::Check,
         .column = u"sweet"_s},
    };
    // Returns the refusal text, or an empty string to accept. The name is trimmed before both
    // checks, so "   " is refused as empty.
    d.validate = [](RecordEditor &e) -> QString {
        const QString name = e.text(u"tname"_s).trimmed();
        if (name.isEmpty())
            return nameRequired;
        // In Add mode the id is -1, which no AUTOINCREMENT row has, so every row is checked. In
        // Modify mode the edited row's own id is excluded, so keeping its name is not refused.
        // Because name is COLLATE NOCASE, "pear" matches the stored "Pear".
        const qint64 id = e.mode() == RecordEditor::Mode::Modify ? e.record().integer(u"id"_s) : -1;
        if (Db::exists(u"SELECT 1 FROM t_fruit WHERE name = ? AND id <> ?"_s, {name, id}))
            return nameTaken;
        return {};
    };
    d.save = [](RecordEditor &e) {
        const QString name = e.text(u"tname"_s).trimmed();
        // Stored as 1 or 0; the second delete guard compares the column's text with "1".
        const int sweet = e.checked(u"chkSweet"_s) ? 1 : 0;
        if (e.mode() == RecordEditor::Mode::Modify) {
            Db::execSql(u"UPDATE t_fruit SET name = ?, sweet = ? WHERE id = ?"_s,
                        {name, sweet, e.record().integer(u"id"_s)});
            // The saved key is the code, the list's keyField. The add and double-click tests
            // expect the list to make the saved row current afterwards.
            e.setSavedKey(e.record().text(u"code"_s));
            return;
        }
        // The next code is the largest code plus one, zero-padded to three digits. With 001..003
        // stored, max(code) is '003', SQLite adds 1 to give 4, and rightJustified gives "004". On
        // an empty table coalesce gives 0 + 1, which becomes "001".
        const QString code = QString::number(
            Db::getSqlValue(u"SELECT coalesce(max(code), 0) + 1 FROM t_fruit"_s).toInt())
                                 .rightJustified(3, u'0');
        Db::execSql(u"INSERT INTO t_fruit (code, name, sweet) VALUES (?, ?, ?)"_s,
                    {code, name, sweet});
        e.setSavedKey(code);
    };
    return d;
}

// Adds a t_fruit table to the account set that AccountSetTest prepares and builds a RecordList
// over it. The counters are written by the descriptor's lambdas, so tests can see how often an
// action or a guard ran.
class RecordFrameTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Db::Tx tx;
        Db::execSql(u"CREATE TABLE t_fruit (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " code TEXT, name TEXT COLLATE NOCASE, sweet INTEGER NOT NULL DEFAULT 0)"_s);
        // The seed rows are chosen against the guards. Apple fails both guards, 003 fails only the
        // sweet guard, and 002 passes both. The third name holds "￥", the escaped form that the
        // search test reaches by typing "$".
        Db::execSql(u"INSERT INTO t_fruit (code, name, sweet) VALUES"
                    " ('001', 'Apple', 1), ('002', 'Pear', 0), ('003', 'A￥B', 1)"_s);
        tx.commit();
    }
    void TearDown() override
    {
        // The list is destroyed before anything that AccountSetTest's teardown releases.
        m_list.reset();
        AccountSetTest::TearDown();
    }

    // Each call builds a fresh descriptor. Rows are read in id order, and code is both the key the
    // grid locates by and the column whose footer counts rows. Search runs over name and code, and
    // the bar holds the standard actions plus a counting F8 action.
    RecordList::Descriptor descriptor()
    {
        RecordList::Descriptor d;
        d.formName = u"T_Fruit"_s;
        d.caption = u"水果"_s;
        d.read = [] { return Db::openQuerySelect(u"SELECT * FROM t_fruit ORDER BY id"_s); };
        d.keyField = u"code"_s;
        d.columns = {
            {.field = u"code"_s, .caption = u"编号"_s, .footer = {Grid::Footer::Kind::Count, {}}},
            {.field = u"name"_s, .caption = u"名称"_s},
            {.field = u"sweet"_s, .caption = u"甜的"_s, .format = Grid::Format::Tick},
        };
        d.hasSearch = true;
        d.search.label = u"请输入水果的相关信息进行查询："_s;
        d.search.fields = {u"name"_s, u"code"_s};
        // btnCount sets needsRows. The empty-list test expects F8 to run it once while rows are
        // shown and not at all once a search leaves none.
        d.actions = {RecordList::addAction(), RecordList::modifyAction(),
                     RecordList::deleteAction(),
                     {.objectName = u"btnCount"_s, .caption = u"计数(F8)"_s, .key = Qt::Key_F8,
                      .needsRows = true, .run = [this](RecordList &) { ++m_counted; }},
                     RecordList::exitAction()};
        // The popup item carries no run function of its own; it names the bar action btn_Add by
        // object name.
        d.popup = {{.objectName = u"btnRAdd"_s, .caption = u"增加(&V)"_s, .action = u"btn_Add"_s}};
        d.addEditor = [](QWidget *parent) { return new RecordEditor(fruitEditor(), parent); };
        // The delete tests expect the guards to run in listed order, with only the first non-empty
        // text shown. The third guard counts its calls and refuses only at call number
        // m_refuseAtCall. At the default of 0 it never matches, since the count starts at 1.
        d.deleteGuards = {
            [](const Db::Row &row) { return row.text(u"name"_s) == u"Apple"_s ? appleStays : QString(); },
            [](const Db::Row &row) { return row.text(u"sweet"_s) == u"1"_s ? sweetStays : QString(); },
            [this](const Db::Row &) { return ++m_guardCalls == m_refuseAtCall ? u"已被引用！"_s : QString(); },
        };
        d.deleteQuestion = deleteQuestion;
        // Deletes by code, the same key the list locates rows by.
        d.deleteRecord = [](const Db::Row &row) {
            Db::execSql(u"DELETE FROM t_fruit WHERE code = ?"_s, {row.text(u"code"_s)});
        };
        return d;
    }

    // adjust lets a test change the descriptor before the list is built. Each call replaces the
    // earlier list, so loop cases each start from a fresh read.
    RecordList &openList(const std::function<void(RecordList::Descriptor &)> &adjust = {})
    {
        RecordList::Descriptor d = descriptor();
        if (adjust)
            adjust(d);
        m_list = std::make_unique<RecordList>(d);
        m_list->formActivate();
        m_list->show();
        return *m_list;
    }
    // ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes on
    // after a failed locate.
    void select(const QString &code) { ASSERT_TRUE(m_list->grid()->locate(u"code"_s, code)); }
    QString current(const QString &field) const { return m_list->grid()->currentText(field); }
    // Reads the table directly rather than through the grid. Rows come back in id order as "code
    // name sweet" strings, e.g. "002 Pear 0".
    static QStringList fruits()
    {
        QStringList rows;
        for (const Db::Row &row : Db::openQuerySelect(u"SELECT * FROM t_fruit ORDER BY id"_s))
            rows << row.text(u"code"_s) + u' ' + row.text(u"name"_s) + u' ' + row.text(u"sweet"_s);
        return rows;
    }
    // Only the rows the grid shows now, so after a search just the matching codes.
    QStringList shownCodes() const
    {
        QStringList codes;
        for (int row : m_list->grid()->shownRows())
            codes << m_list->grid()->text(row, u"code"_s);
        return codes;
    }

    std::unique_ptr<RecordList> m_list;
    // m_counted counts btnCount runs. m_guardCalls counts third-guard calls over the whole test,
    // and m_refuseAtCall picks the call that refuses.
    int m_counted = 0;
    int m_guardCalls = 0;
    int m_refuseAtCall = 0;
};

// With three rows, the count footer reads 3 before the add and 4 after. The typed name is clipped
// by maxLength to "Plum and", and the new row 004 becomes current.
TEST_F(RecordFrameTest, AddSavesThroughTheEditorAndMakesTheNewRecordCurrent)
{
    RecordList &list = openList();
    EXPECT_EQ(list.grid()->footerText(u"code"_s), u"3"_s);
    // The script is keyed by the editor's formName from fruitEditor; script.done() afterwards
    // shows it ran.
    ModalScript script({{u"T_FruitEditor"_s, [](QWidget *w) {
        auto *editor = static_cast<RecordEditor *>(w);
        EXPECT_EQ(editor->windowTitle(), u"水果"_s);
        EXPECT_EQ(editor->mode(), RecordEditor::Mode::Add);
        auto *name = child<QLineEdit>(w, u"tname"_s);
        EXPECT_TRUE(name->hasFocus());
        EXPECT_EQ(name->text(), QString());
        QTest::keyClicks(name, u"Plum and more"_s); // cut at 8 characters
        child<QCheckBox>(w, u"chkSweet"_s)->setChecked(true);
        saveScreenshot(*w, u"frame_editor_add"_s);
        // F5 from the name edit is expected to validate, save and close the editor, with no OK
        // click.
        QTest::keyClick(name, Qt::Key_F5);
    }}});
    list.runAction(u"btn_Add"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(fruits(), (QStringList{u"001 Apple 1"_s, u"002 Pear 0"_s, u"003 A￥B 1"_s,
                                     u"004 Plum and 1"_s}));
    EXPECT_EQ(current(u"code"_s), u"004"_s);
    EXPECT_EQ(list.grid()->footerText(u"code"_s), u"4"_s);
    EXPECT_TRUE(m_messages.texts().isEmpty());
    saveScreenshot(list, u"frame_list"_s);
}

TEST_F(RecordFrameTest, DoubleClickModifiesTheCurrentRowAndKeepsItCurrent)
{
    RecordList &list = openList();
    select(u"002"_s);
    ModalScript script({{u"T_FruitEditor"_s, [](QWidget *w) {
        auto *editor = static_cast<RecordEditor *>(w);
        EXPECT_EQ(editor->mode(), RecordEditor::Mode::Modify);
        EXPECT_EQ(editor->text(u"tname"_s), u"Pear"_s);
        EXPECT_FALSE(editor->checked(u"chkSweet"_s));
        editor->setText(u"tname"_s, u"Peach"_s);
        editor->setChecked(u"chkSweet"_s, true);
        QTest::keyClick(editor->okButton(), Qt::Key_F5);
    }}});
    // The signal is emitted directly with the row that select made current, rather than by a mouse
    // event.
    emit list.grid()->rowDoubleClicked(list.grid()->currentRow());
    EXPECT_TRUE(script.done());
    // at(1) is the second row in id order, code 002.
    EXPECT_EQ(fruits().at(1), u"002 Peach 1"_s);
    EXPECT_EQ(current(u"name"_s), u"Peach"_s);
}

// Both refusals must leave the editor open with its text. The database dump taken first must still
// match after Esc closes the editor.
TEST_F(RecordFrameTest, RefusalIsShownAndKeepsTheEditorOpenWithItsInput)
{
    RecordList &list = openList();
    const QString before = TestDb::dump(Db::accountSet());
    ModalScript script({{u"T_FruitEditor"_s, [this](QWidget *w) {
        auto *editor = static_cast<RecordEditor *>(w);
        auto *name = child<QLineEdit>(w, u"tname"_s);
        name->setText(u"   "_s);
        QTest::keyClick(name, Qt::Key_F5);
        EXPECT_TRUE(editor->isVisible());
        name->setText(u"pear"_s); // the same name, ignoring case
        editor->okButton()->click();
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(name->text(), u"pear"_s);
        // One message per attempt, in order: the blank name first, then the duplicate that differs
        // only in case.
        EXPECT_EQ(m_messages.texts(), (QStringList{nameRequired, nameTaken}));
        QTest::keyClick(name, Qt::Key_Escape);
    }}});
    list.runAction(u"btn_Add"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    for (const Dialogs::Shown &shown : m_messages.shown())
        EXPECT_EQ(shown.title, u"系统提示"_s);
}

// Enter moves focus from the name edit to the check box without saving. Esc then leaves row 001
// unchanged and the modify editor's result Rejected.
TEST_F(RecordFrameTest, EnterMovesToTheNextFieldAndEscSavesNothing)
{
    RecordList &list = openList();
    select(u"001"_s);
    ModalScript script({{u"T_FruitEditor"_s, [](QWidget *w) {
        auto *name = child<QLineEdit>(w, u"tname"_s);
        EXPECT_TRUE(name->hasFocus());
        name->setText(u"Changed"_s);
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(child<QCheckBox>(w, u"chkSweet"_s)->hasFocus());
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    }}});
    list.runAction(u"btn_Modi"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(fruits().at(0), u"001 Apple 1"_s);
    EXPECT_EQ(list.editor(RecordEditor::Mode::Modify)->result(), QDialog::Rejected);
}

TEST_F(RecordFrameTest, DeleteRunsTheGuardsInOrderThenAsksThenDeletes)
{
    // answers are queued for the questions the case should reach; shown is the expected message
    // list; deleted tells whether the code should be gone.
    struct Case
    {
        const char *name;
        QString code;
        QList<Dialogs::Answer> answers;
        QStringList shown;
        bool deleted;
    };
    // Order matters: "answered yes" removes 002, so it must come after "answered no", which needs
    // 002 present.
    const QList<Case> cases{
        // Apple fails both guards: only the first refusal is shown.
        {"first refusal", u"001"_s, {}, {appleStays}, false},
        {"second refusal", u"003"_s, {}, {sweetStays}, false},
        {"answered no", u"002"_s, {Dialogs::Answer::No}, {deleteQuestion}, false},
        {"answered yes", u"002"_s, {Dialogs::Answer::Yes}, {deleteQuestion}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so texts() and allAnswered() cover only this case.
        m_messages.clear();
        RecordList &list = openList();
        select(c.code);
        for (Dialogs::Answer answer : c.answers)
            m_messages.queue(answer);
        list.runAction(u"btn_Dele"_s);
        EXPECT_EQ(m_messages.texts(), c.shown);
        // Every queued answer must be used, so a case that queues one must actually reach the
        // question.
        EXPECT_TRUE(m_messages.allAnswered());
        EXPECT_EQ(Db::exists(u"SELECT 1 FROM t_fruit WHERE code = ?"_s, {c.code}), !c.deleted);
        EXPECT_EQ(list.grid()->locate(u"code"_s, c.code), !c.deleted);
    }
    // After the loop only the last case's messages remain: the delete question, whose title and
    // kind are checked.
    ASSERT_FALSE(m_messages.shown().isEmpty());
    EXPECT_EQ(m_messages.shown().first().title, u"信息提醒"_s);
    EXPECT_EQ(m_messages.shown().first().kind, Dialogs::Shown::Kind::Question);
}

// The third guard passes at its first call, before the question, and refuses at its second call,
// made after Yes. The refusal must be shown, the row kept and the transaction depth back to 0.
TEST_F(RecordFrameTest, DeleteChecksTheGuardsAgainInsideItsTransaction)
{
    RecordList &list = openList();
    select(u"002"_s);
    m_refuseAtCall = 2; // the books changed while the question was up
    m_messages.queue(Dialogs::Answer::Yes);
    list.runAction(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), (QStringList{deleteQuestion, u"已被引用！"_s}));
    EXPECT_TRUE(Db::exists(u"SELECT 1 FROM t_fruit WHERE code = '002'"_s));
    EXPECT_EQ(Db::accountSet().txDepth(), 0);
}

// The write hook throws for any UPDATE, so the modify save fails. saveValue must return false, the
// editor stay open, the dump stay unchanged, and one message carry the error text.
TEST_F(RecordFrameTest, FailedWriteRollsTheSaveBackAndKeepsTheEditorOpen)
{
    RecordList &list = openList();
    select(u"002"_s);
    const QString before = TestDb::dump(Db::accountSet());
    Db::setWriteHook([](const QString &sql) {
        if (sql.startsWith(u"UPDATE"_s))
            throw DbError(DbError::Kind::Statement, u"test"_s, u"disk full"_s, sql);
    });
    ModalScript script({{u"T_FruitEditor"_s, [](QWidget *w) {
        auto *editor = static_cast<RecordEditor *>(w);
        editor->setText(u"tname"_s, u"Quince"_s);
        EXPECT_FALSE(editor->saveValue());
        EXPECT_TRUE(editor->isVisible());
        editor->reject();
    }}});
    list.runAction(u"btn_Modi"_s);
    // Cleared right after the modal run, so later writes in this test are not refused.
    Db::setWriteHook({});
    EXPECT_TRUE(script.done());
    EXPECT_EQ(TestDb::dump(Db::accountSet()), before);
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts().first().contains(u"disk full"_s));
}

// Each key is typed and applied with F2, then the shown codes are compared.
TEST_F(RecordFrameTest, SearchMatchesTheTypedOrEscapedKeyInAnyField)
{
    const QList<std::pair<QString, QStringList>> cases{
        {u"  app "_s, {u"001"_s}},                   // trimmed, any case
        {u"002"_s, {u"002"_s}},                       // the code field
        {u"a$b"_s, {u"003"_s}},                       // stored escaped as A￥B
        {u"a"_s, {u"001"_s, u"002"_s, u"003"_s}},
        {u"zzz"_s, {}},
        {QString(), {u"001"_s, u"002"_s, u"003"_s}},  // an empty key shows all
    };
    RecordList &list = openList();
    for (const auto &[key, codes] : cases) {
        SCOPED_TRACE(key.toStdString());
        list.searchEdit()->setText(key);
        QTest::keyClick(list.searchEdit(), Qt::Key_F2);
        EXPECT_EQ(shownCodes(), codes);
    }
    // The filter holds at the next opening.
    list.searchEdit()->setText(u"pear"_s);
    // The filter is applied with the button rather than F2, then the list is closed and reopened.
    list.button(u"btnSearch2"_s)->click();
    list.formClose();
    list.formActivate();
    EXPECT_EQ(shownCodes(), QStringList{u"002"_s});
}

// With rows, F8 on the grid runs btnCount once. After a search empties the list, F8, modify and
// delete must do nothing: no count, no message and no editor.
TEST_F(RecordFrameTest, ActionsOnAnEmptyListDoNothing)
{
    RecordList &list = openList();
    QTest::keyClick(list.grid(), Qt::Key_F8);
    EXPECT_EQ(m_counted, 1);

    list.searchEdit()->setText(u"zzz"_s);
    list.searchKeys();
    ASSERT_FALSE(list.hasRows());
    QTest::keyClick(list.searchEdit(), Qt::Key_F8);
    list.runAction(u"btn_Modi"_s);  // no editor: a modal loop would hang here
    list.runAction(u"btn_Dele"_s);
    EXPECT_EQ(m_counted, 1);
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_EQ(list.editor(RecordEditor::Mode::Modify), list.editor(RecordEditor::Mode::Add));
}

// Triggering the popup's QAction runs btn_Add. The script saves "Fig" with the box unchecked, so
// the row is "004 Fig 0". Exit must hide the list and empty its grid.
TEST_F(RecordFrameTest, PopupItemRunsItsBarActionAndExitCloses)
{
    RecordList &list = openList();
    ASSERT_NE(list.popupMenu(), nullptr);
    ModalScript script({{u"T_FruitEditor"_s, [](QWidget *w) {
        static_cast<RecordEditor *>(w)->setText(u"tname"_s, u"Fig"_s);
        static_cast<RecordEditor *>(w)->saveValue();
    }}});
    list.popupMenu()->findChild<QAction *>(u"btnRAdd"_s)->trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(fruits().last(), u"004 Fig 0"_s);
    list.button(u"btn_Exit"_s)->click();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.grid()->rowCount(), 0);
}

// Login values are read again at each opening. Without the cost right the price column is hidden,
// yet row 0 (id 1 × 1.5) still formats as ￥1.50 with 2 decimals. After reopening with the right, 3
// decimals and no sign, it reads 1.500.
TEST_F(RecordFrameTest, EachOpeningHandsTheLoginsRightsAndDecimalsToTheGrid)
{
    Session::State &login = Session::state();
    const Session::State before = login;
    login.rightShowCost = u"0"_s;
    login.paramMoneyDecimals = 2;
    login.paramHideCurrencySign = u"0"_s;
    RecordList &list = openList([](RecordList::Descriptor &d) {
        d.read = [] { return Db::openQuerySelect(u"SELECT *, id * 1.5 AS price FROM t_fruit ORDER BY id"_s); };
        // The extra column carries CostRight, which ties its visibility to rightShowCost.
        d.columns << Grid::Column{.field = u"price"_s, .format = Grid::Format::Money,
                                  .rights = Grid::CostRight};
    });
    EXPECT_FALSE(list.grid()->isColumnShown(u"price"_s));
    EXPECT_EQ(list.grid()->displayText(0, u"price"_s), u"￥1.50"_s);

    // Another login with the cost right and other parameters, then the
    // window opens again.
    list.formClose();
    login.rightShowCost = u"1"_s;
    login.paramMoneyDecimals = 3;
    login.paramHideCurrencySign = u"1"_s;
    list.formActivate();
    EXPECT_TRUE(list.grid()->isColumnShown(u"price"_s));
    EXPECT_EQ(list.grid()->displayText(0, u"price"_s), u"1.500"_s);
    // Restores the login state that other tests share.
    login = before;
}

// The list opens the registered shared query and moves that query's current row with the grid. The
// current row follows a modify, and closing the list closes the query.
TEST_F(RecordFrameTest, ASharedQueryKeepsItsCurrentRowWithTheGrid)
{
    m_dataModule->registerQuery(u"Q_Fruit"_s, u"SELECT * FROM t_fruit ORDER BY id"_s);
    Db::SharedQuery &query = Db::query(u"Q_Fruit"_s);
    RecordList &list = openList([](RecordList::Descriptor &d) {
        // read is cleared so the list draws rows only from the shared query.
        d.read = {};
        d.sharedQuery = u"Q_Fruit"_s;
    });
    EXPECT_TRUE(query.isOpen());
    EXPECT_EQ(list.grid()->rowCount(), 3);
    select(u"002"_s);
    EXPECT_EQ(query.current().text(u"name"_s), u"Pear"_s);

    ModalScript script({{u"T_FruitEditor"_s, [](QWidget *w) {
        static_cast<RecordEditor *>(w)->setText(u"tname"_s, u"Peach"_s);
        static_cast<RecordEditor *>(w)->saveValue();
    }}});
    list.runAction(u"btn_Modi"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(query.current().text(u"name"_s), u"Peach"_s);
    EXPECT_EQ(current(u"code"_s), u"002"_s);
    list.formClose();
    EXPECT_FALSE(query.isOpen());
}

} // namespace
