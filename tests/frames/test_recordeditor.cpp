/*
 * Exercises RecordEditor as configured by a Descriptor. The fixture's units() declares six fields
 * of different kinds and a tab order that differs from their declaration order. It also supplies
 * check, save, prepare and validate callbacks that increment counters on the fixture. Each test
 * builds an editor and calls formActivate to load it, then reads fields, presses keys or calls
 * saveValue. It then checks the counters, the queued dialog answers and the jxc_dw table. Session
 * state is reset around every test so that settings from one test do not reach the next.
 */
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "fixture.h"
#include "recordeditor.h"
#include "services/session.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;
using Field = RecordEditor::Field;

class RecordEditorKindsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The base SetUp runs first so the account set exists before the session is reset.
        Session::state() = {};
        // The session asks for 2 quantity decimals while the quantity field asks for 3, so the
        // decimals assertion shows that the field's own setting wins.
        Session::state().paramQtyDecimals = 2;
    }
    void TearDown() override
    {
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    // An editor of units: code proposed, name, a date, a quantity and a memo.
    RecordEditor::Descriptor units()
    {
        RecordEditor::Descriptor d;
        d.formName = u"TF_Test_Edit"_s;
        d.caption = u"测试"_s;
        d.fieldColumns = 2;
        // tsn has an autoCode and is expected to come up filled and read-only. The name takes at
        // most 8 characters, and the memo at most 5.
        d.fields = {
            {.label = u"编号："_s, .objectName = u"tsn"_s, .column = u"dw_sn"_s,
             .autoCode = [] { return u"100009"_s; }},
            {.label = u"名称："_s, .objectName = u"tname"_s, .column = u"dw_name"_s, .maxLength = 8},
            {.label = u"日期："_s, .objectName = u"tdate"_s, .kind = Field::Kind::Date},
            {.label = u"数量："_s, .objectName = u"tsl"_s, .kind = Field::Kind::Quantity, .decimals = 3},
            {.label = u"备注："_s, .objectName = u"tnote"_s, .kind = Field::Kind::Memo, .maxLength = 5},
            {.label = u"只读："_s, .objectName = u"tro"_s, .readOnly = true},
        };
        // This order is not the declaration order. TabOrderIsTheGivenOne walks part of it, tname →
        // tsl → tnote → tdate.
        d.tabOrder = {u"tname"_s, u"tsl"_s, u"tnote"_s, u"tdate"_s, u"tsn"_s, u"tro"_s};
        // One name value yields a refusal. Any other name yields a question that must be answered
        // before saving goes on.
        d.check = [this](RecordEditor &e) {
            RecordEditor::Check c;
            if (e.text(u"tname"_s) == u"坏"_s)
                c.refusal = u"不行！"_s;
            else
                c.questions = {u"确认吗？"_s};
            ++m_checks;
            return c;
        };
        // Code and name are bound as parameters, so the saved row can be looked up by name
        // afterwards.
        d.save = [](RecordEditor &e) {
            Db::execSql(u"insert into jxc_dw (dw_sn,dw_name) values (?,?)"_s, {e.text(u"tsn"_s), e.text(u"tname"_s)});
        };
        // SaveAndNextStaysOpenClearedAndPreparesAgain expects this to run once on activation and
        // once more after each save-and-next.
        d.prepare = [this](RecordEditor &) { ++m_prepared; };
        // Runs inside the save's Tx: counts the transactions opened.
        d.validate = [this](RecordEditor &) {
            ++m_transactions;
            return QString();
        };
        return d;
    }

    // Each counter starts at zero for each test, because the fixture is created fresh per test.
    int m_checks = 0;
    int m_prepared = 0;
    int m_transactions = 0;
};

TEST_F(RecordEditorKindsTest, NewKindsLoadClearAndReadTheirValues)
{
    // formActivate fills the autoCode field and sets up the other fields before anything is read.
    RecordEditor e(units());
    e.formActivate();
    saveScreenshot(e, u"record_editor_two_columns"_s);
    EXPECT_EQ(e.text(u"tsn"_s), u"100009"_s);
    EXPECT_TRUE(e.fieldAs<QLineEdit>(u"tsn"_s)->isReadOnly());
    EXPECT_TRUE(e.fieldAs<QLineEdit>(u"tro"_s)->isReadOnly());
    EXPECT_EQ(e.text(u"tdate"_s), u"2026-12-12"_s);
    EXPECT_EQ(e.fieldAs<NumberEdit>(u"tsl"_s)->decimals(), 3);
    // Seven characters go into a memo limited to 5, and only the first five remain.
    e.fieldAs<QPlainTextEdit>(u"tnote"_s)->setPlainText(u"一二三四五六七"_s);
    EXPECT_EQ(e.text(u"tnote"_s), u"一二三四五"_s);
    e.setText(u"tdate"_s, u"2026-01-31"_s);
    EXPECT_EQ(e.text(u"tdate"_s), u"2026-01-31"_s);
    // setMoney also writes a quantity field; quantity() reads the same 0.5 back.
    e.setMoney(u"tsl"_s, 0.5);
    EXPECT_EQ(e.quantity(u"tsl"_s), 0.5);
}

TEST_F(RecordEditorKindsTest, TabOrderIsTheGivenOne)
{
    RecordEditor e(units());
    e.show();
    e.formActivate();
    // Keyboard focus assertions need the window to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"tsn"_s); // the first field of the list
    e.field(u"tname"_s)->setFocus();
    const QStringList expected{u"tsl"_s, u"tnote"_s, u"tdate"_s};
    QStringList seen;
    // Enter moves on, except in the memo, where it starts a new line.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Tab}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QWidget *w = QApplication::focusWidget();
        // A date edit hands the focus to its inner line edit.
        while (w && w->objectName().isEmpty())
            w = w->parentWidget();
        seen << (w ? w->objectName() : QString());
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(RecordEditorKindsTest, CheckRefusesOrAsksBeforeAnyTransaction)
{
    RecordEditor e(units());
    e.formActivate();
    // The first attempt is refused by check, with no answer queued, and only the refusal text is
    // shown.
    e.setText(u"tname"_s, u"坏"_s);
    EXPECT_FALSE(e.saveValue());
    e.setText(u"tname"_s, u"箱"_s);
    // The No answers the check's question, so saveValue returns false without saving.
    m_messages.queue(Dialogs::Answer::No);
    EXPECT_FALSE(e.saveValue());
    // validate runs inside the save's transaction, so a zero here shows that both the refusal and
    // the No stopped before any transaction opened.
    EXPECT_EQ(m_transactions, 0);
    EXPECT_EQ(m_messages.texts(), (QStringList{u"不行！"_s, u"确认吗？"_s}));
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_dw where dw_name='箱'"_s), u"0"_s);
}

TEST_F(RecordEditorKindsTest, SaveAndNextStaysOpenClearedAndPreparesAgain)
{
    RecordEditor::Descriptor d = units();
    // With saveAndNext the editor stays open after a successful save and is cleared for the next
    // record.
    d.saveAndNext = true;
    RecordEditor e(d);
    e.show();
    e.formActivate();
    EXPECT_EQ(m_prepared, 1);
    e.setText(u"tname"_s, u"箱"_s);
    // Yes answers the check's question so the save proceeds.
    m_messages.queue(Dialogs::Answer::Yes);
    EXPECT_TRUE(e.saveValue());
    EXPECT_TRUE(e.isVisible());
    // The name is emptied while the code is proposed again, and prepare has now run a second time.
    EXPECT_EQ(e.text(u"tname"_s), u""_s);
    EXPECT_EQ(e.text(u"tsn"_s), u"100009"_s);
    EXPECT_EQ(m_prepared, 2);
    EXPECT_EQ(Db::getSqlValue(u"select dw_sn from jxc_dw where dw_name='箱'"_s), u"100009"_s);
}

} // namespace
