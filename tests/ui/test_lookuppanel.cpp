/*
 * Exercises LookupPanel, a drop-down picker tied to a line edit, against an account set that SetUp
 * extends with four suppliers, one of them forbidden, plus the departments that partyList reads.
 * SetUp builds a Host window with the box and configures the panel's columns, filter fields, code,
 * name and department fields, blank texts, code target and rows. Each test drives keys and the
 * mouse through QTest. It then checks the panel's visibility, the rows it shows, the name and code
 * written back, the signals sent, and which keys still reach the Host. typeInBox hides the panel
 * and clears the box first, so each case starts from a fresh drop-down.
 */
#include "db/datamodule.h"
#include "db/sharedquery.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "lookuppanel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The suppliers and the departments in one list, as the report windows
// read them; `dept` marks the departments.
const QString partyList =
    u"select ghs_sn as code, ghs_name as name, ghs_jm as jm, ghs_tele as tele, "
    u"ghs_address as address, 0 as dept from jxc_ghsxx where ghs_forbid=0 "
    u"union all select de_sn, de_name, '', '', '', 1 from jxc_dept order by dept, code"_s;

// A window that records the keys its controls left to it.
class Host : public QWidget
{
public:
    // Keys the box and panel did not accept bubble up to this window; tests expect this list to be
    // empty whenever the panel itself used a key.
    QList<int> keys;

protected:
    // Records each key instead of acting on it, so a test can tell a key the window would have
    // used (F5 saves, Esc closes) from one the panel consumed.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// Types text as keys, one press and release per character.
void type(QWidget *widget, const QString &text)
{
    // Letters and digits become their upper-case Qt key, since Qt::Key_A equals 'A': 'h' goes as
    // Key_H with text "h". Chinese characters, '_', '%' and spaces go as Key_unknown and carry
    // only the text.
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 128 && c.isLetterOrNumber()
                                ? Qt::Key(c.toUpper().unicode())
                                : Qt::Key_unknown;
        // Click sends a press and then a release, so the panel's reaction to a key release in the
        // box runs for every character.
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// Builds the event by hand, because a drag needs moves that carry held buttons; the changing
// button is always LeftButton, and `buttons` gives the state during the event.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    // The global position is mapped from the local one, so code that tracks a drag by screen
    // position sees the same offsets as the local point.
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class LookupPanelTest : public AccountSetTest
{
protected:
    // Rows are inserted and committed before the panel is built, so the query run by setRows
    // already sees them.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        {
            // The transaction is scoped to this block so it ends before any widget reads the
            // database.
            Db::Tx tx;
            const QString insert =
                u"insert into jxc_ghsxx (ghs_sn, ghs_name, ghs_jm, ghs_tele, ghs_address, ghs_forbid) "
                u"values (?, ?, ?, ?, ?, ?)"_s;
            Db::execSql(insert, {u"100002"_s, u"华兴商贸"_s, u"HXSM"_s, u"0571-8888"_s, u"杭州"_s, 0});
            Db::execSql(insert, {u"100003"_s, u"宏达批发"_s, u"HDPF"_s, u"010-1000"_s, u"北京"_s, 0});
            // The underscore in this name lets a test show that '_' is matched literally, not as a
            // LIKE wildcard.
            Db::execSql(insert, {u"100004"_s, u"百分百_商行"_s, u"BFBSH"_s, u""_s, u""_s, 0});
            // ghs_forbid is 1, so partyList's where clause drops this supplier and it never
            // appears in any expected list.
            Db::execSql(insert, {u"100005"_s, u"停用供货商"_s, u"TYGHS"_s, u""_s, u""_s, 1});
            tx.commit();
        }
        m_host.resize(800, 500);
        m_box = new QLineEdit(&m_host);
        m_box->setObjectName(u"tghs"_s);
        // The box's bottom edge is at y 30 + 24 = 54, which is why the panel is expected at (100,
        // 54).
        m_box->setGeometry(100, 30, 160, 24);
        m_panel = new LookupPanel(m_box);
        m_panel->setTitle(u"选择供货商"_s);
        m_panel->setColumns({{u"code"_s, u"编号"_s, 70},
                             {u"name"_s, u"供货商名称"_s, 150},
                             {u"tele"_s, u"联系电话"_s, 100},
                             {u"address"_s, u"联系地址"_s, 120}});
        // jm is filtered but not shown as a column, so typing "hx" finds 华兴商贸 through its short
        // code HXSM.
        m_panel->setFilterFields({u"name"_s, u"jm"_s, u"code"_s});
        m_panel->setCodeField(u"code"_s);
        m_panel->setNameField(u"name"_s);
        // The tests expect rows with dept set to show their codes with a leading "d", such as
        // d100002, and to be chosen with that code.
        m_panel->setDepartmentField(u"dept"_s);
        // Typing one of these texts counts as an empty filter, as the 全部供货商 case shows.
        m_panel->setBlankTexts({u"全部供货商"_s, u"当前供货商"_s});
        // The chosen row's code is written into m_chosenCode; tests preset or clear it to see
        // whether a choice happened.
        m_panel->setCodeTarget(&m_chosenCode);
        // Nine rows in all: four suppliers and five departments, with suppliers first because
        // partyList orders by dept, then code.
        m_panel->setRows(Db::openQuerySelect(partyList));
        m_host.show();
        // Waiting until the window is exposed makes the later position and visibility checks refer
        // to a real window on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    }

    // Reads column 1, the name, of each row the grid shows, in display order, so the filter and
    // the sort are compared together.
    QStringList shownNames() const
    {
        QStringList names;
        const QAbstractItemModel *model = m_panel->grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 1).data().toString();
        return names;
    }

    // Hiding first makes the next key release show the panel anew under the box (dragging shows
    // that reshowing resets its place); clearing makes the filter the new text alone.
    void typeInBox(const QString &text)
    {
        m_panel->hidePanel();
        m_box->clear();
        type(m_box, text);
    }

    // The box is created as the host's child, so it is destroyed together with this member.
    Host m_host;
    QLineEdit *m_box = nullptr;
    LookupPanel *m_panel = nullptr;
    QString m_chosenCode;
};

// Expected names in partyList order: each list follows code order within its group.
const QStringList departments = {u"默认部门"_s, u"生产部"_s, u"设备部"_s, u"工程部"_s, u"其他部门"_s};
const QStringList suppliers = {u"普通供货商"_s, u"华兴商贸"_s, u"宏达批发"_s, u"百分百_商行"_s};

TEST_F(LookupPanelTest, KeyReleaseInTheBoxShowsThePanelUnderItFiltered)
{
    struct Case
    {
        const char16_t *typed;
        QStringList shown;
    };
    // "10000" matches the suppliers' codes and the departments' "d1000…" codes, so every row
    // shows; "%" matching none shows that it is taken literally too.
    const Case cases[] = {
        {u"hx", {u"华兴商贸"_s}},                  // short code, a hidden column
        {u"HD", {u"宏达批发"_s}},
        {u"宏达", {u"宏达批发"_s}},
        {u"10000", suppliers + departments},       // codes, "d100001" too
        {u"d1000", departments},                   // departments by their "d" code
        {u"生产", {u"生产部"_s}},
        {u"_", {u"百分百_商行"_s}},                // no wildcard
        {u"%", {}},
        {u" hx ", {u"华兴商贸"_s}},                // trimmed
        {u"全部供货商", suppliers + departments},  // counts as empty
    };
    // Every case types into a hidden, cleared box, so the panel must be shown again by the key
    // release and filtered by exactly that text.
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        typeInBox(typed);
        EXPECT_TRUE(m_panel->isVisible()) << typed.toStdString();
        EXPECT_EQ(shownNames(), c.shown) << typed.toStdString();
    }
    // It drops down from the box's lower edge.
    EXPECT_EQ(m_panel->pos(), QPoint(100, 54));

    // Releasing Esc or F5 in the box does not show it.
    m_panel->hidePanel();
    // Esc hides the panel and F5 makes a choice, so releasing either must not reopen it.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F5}) {
        QTest::keyRelease(m_box, key);
        EXPECT_FALSE(m_panel->isVisible()) << key;
    }

    // The panel's own search box filters as well.
    m_panel->setSearchBox(u"查找供货商(F2)："_s);
    // Shows the panel with every row, clearing any filter left by the cases above.
    m_panel->showAll();
    EXPECT_EQ(shownNames(), suppliers + departments);
    // The search box filters the same fields: "bfb" matches the short code BFBSH.
    type(m_panel->searchBox(), u"bfb"_s);
    EXPECT_EQ(shownNames(), QStringList{u"百分百_商行"_s});
}

TEST_F(LookupPanelTest, F5EnterDoubleClickAndOkWriteTheNameAndCodeBack)
{
    // Each way of choosing is expected to do the same thing: hide the panel, write back the name
    // and code, and send `chosen` once.
    enum class Way { F5InBox, F5InGrid, EnterInBox, EnterInGrid, DoubleClick, OkButton };
    struct Case
    {
        const char *what;
        Way way;
        const char16_t *typed;
        const char16_t *name;
        const char16_t *code;
    };
    const Case cases[] = {
        {"F5 in the box", Way::F5InBox, u"华兴", u"华兴商贸", u"100002"},
        {"F5 in the grid", Way::F5InGrid, u"hd", u"宏达批发", u"100003"},
        {"Enter in the box", Way::EnterInBox, u"hx", u"华兴商贸", u"100002"},
        {"Enter in the grid", Way::EnterInGrid, u"hd", u"宏达批发", u"100003"},
        {"double click", Way::DoubleClick, u"hx", u"华兴商贸", u"100002"},
        {"OK button", Way::OkButton, u"hd", u"宏达批发", u"100003"},
        {"a department, F5", Way::F5InBox, u"生产", u"生产部", u"d100002"},
        {"a department, double click", Way::DoubleClick, u"其他", u"其他部门", u"d100005"},
    };
    QSignalSpy chosen(m_panel, &LookupPanel::chosen);
    for (const Case &c : cases) {
        // Both the spy and the target are reset per case, so a count of 1 and a written code prove
        // that this case's action, and only it, made the choice.
        chosen.clear();
        m_chosenCode.clear();
        typeInBox(QString::fromUtf16(c.typed));
        ASSERT_TRUE(m_panel->isVisible()) << c.what;
        switch (c.way) {
        case Way::F5InBox:
            QTest::keyClick(m_box, Qt::Key_F5);
            break;
        case Way::F5InGrid:
            QTest::keyClick(m_panel->grid(), Qt::Key_F5);
            break;
        // The release of the Enter in the box must not open the list again.
        case Way::EnterInBox:
            QTest::keyClick(m_box, Qt::Key_Return);
            break;
        case Way::EnterInGrid:
            QTest::keyClick(m_panel->grid(), Qt::Key_Enter);
            break;
        // Every filter here leaves the wanted row first. The single click selects row 0's name
        // cell before the double click, as a user would.
        case Way::DoubleClick: {
            QTableView *grid = m_panel->grid();
            const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        case Way::OkButton:
            QTest::mouseClick(m_panel->button(LookupButton::Ok), Qt::LeftButton);
            break;
        }
        EXPECT_FALSE(m_panel->isVisible()) << c.what;
        EXPECT_EQ(m_box->text(), QString::fromUtf16(c.name)) << c.what;
        EXPECT_EQ(m_chosenCode, QString::fromUtf16(c.code)) << c.what;
        // ASSERT rather than EXPECT, so at(0) is never read from an empty spy.
        ASSERT_EQ(chosen.count(), 1) << c.what;
        EXPECT_EQ(chosen.at(0).at(0).toString(), QString::fromUtf16(c.code)) << c.what;
        EXPECT_EQ(chosen.at(0).at(1).toString(), QString::fromUtf16(c.name)) << c.what;
    }
    // The panel used its F5; the window never saw it (it would have saved).
    EXPECT_TRUE(m_host.keys.isEmpty());

    // Enter while the panel is hidden takes nothing.
    m_panel->hidePanel();
    // The panel is hidden, so Enter in the box makes no choice and the count stays at the 1 left
    // by the last case.
    QTest::keyClick(m_box, Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1);

    // With no row shown, F5 takes nothing.
    m_chosenCode = u"100002"_s;
    // "%" shows no row; the preset code and the unchanged text show that F5 chose nothing.
    typeInBox(u"%"_s);
    QTest::keyClick(m_box, Qt::Key_F5);
    EXPECT_EQ(m_chosenCode, u"100002"_s);
    EXPECT_EQ(m_box->text(), u"%"_s);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(LookupPanelTest, EscHidesThePanelAndReachesTheWindowOnlyWhenItIsHidden)
{
    // Esc is tried both in the box and in the panel's grid; each time the panel hides and the host
    // sees nothing.
    for (QWidget *where : {static_cast<QWidget *>(m_box), static_cast<QWidget *>(m_panel->grid())}) {
        typeInBox(u"h"_s);
        ASSERT_TRUE(m_panel->isVisible());
        QTest::keyClick(where, Qt::Key_Escape);
        EXPECT_FALSE(m_panel->isVisible());
        EXPECT_TRUE(m_host.keys.isEmpty());
    }
    // Esc leaves the typed text alone and writes no code.
    EXPECT_EQ(m_box->text(), u"h"_s);
    EXPECT_TRUE(m_chosenCode.isEmpty());

    // Hidden, Esc is the window's (which closes).
    QTest::keyClick(m_box, Qt::Key_Escape);
    // With the panel hidden, the Esc key click reaches the host.
    EXPECT_EQ(m_host.keys, QList<int>{Qt::Key_Escape});

    // "退出(Esc)" hides it too.
    typeInBox(u"h"_s);
    QTest::mouseClick(m_panel->button(LookupButton::Exit), Qt::LeftButton);
    EXPECT_FALSE(m_panel->isVisible());
}

TEST_F(LookupPanelTest, OptionalButtonsAndTheirKeysSendTheirSignals)
{
    struct Case
    {
        // The optional buttons to show; OK and Exit are expected to be shown in every case.
        LookupButtons buttons;
        bool addShown, modifyShown, allShown, currentShown;
    };
    const Case cases[] = {
        {{}, false, false, false, false},
        {LookupButton::Add | LookupButton::Modify, true, true, false, false},
        {LookupButton::All | LookupButton::Current, false, false, true, true},
    };
    for (const Case &c : cases) {
        m_panel->setButtons(c.buttons);
        // isHidden, not isVisible, because the panel may be hidden at this point and isVisible
        // would then be false for every button.
        EXPECT_EQ(!m_panel->button(LookupButton::Add)->isHidden(), c.addShown);
        EXPECT_EQ(!m_panel->button(LookupButton::Modify)->isHidden(), c.modifyShown);
        EXPECT_EQ(!m_panel->button(LookupButton::All)->isHidden(), c.allShown);
        EXPECT_EQ(!m_panel->button(LookupButton::Current)->isHidden(), c.currentShown);
        EXPECT_FALSE(m_panel->button(LookupButton::Ok)->isHidden());
        EXPECT_FALSE(m_panel->button(LookupButton::Exit)->isHidden());
    }
    EXPECT_EQ(m_panel->button(LookupButton::Add)->text(), u"添加(F8)"_s);
    EXPECT_EQ(m_panel->button(LookupButton::Modify)->text(), u"修改(F9)"_s);
    EXPECT_EQ(m_panel->button(LookupButton::Ok)->text(), u"确定(F5)"_s);
    EXPECT_EQ(m_panel->button(LookupButton::Exit)->text(), u"退出(Esc)"_s);

    QSignalSpy add(m_panel, &LookupPanel::addRequested);
    QSignalSpy modify(m_panel, &LookupPanel::modifyRequested);
    QSignalSpy all(m_panel, &LookupPanel::allRequested);
    QSignalSpy current(m_panel, &LookupPanel::currentRequested);

    // Without add and modify buttons, F8 and F9 are the window's.
    m_panel->setButtons({});
    // The panel is shown, yet F8 and F9 still bubble up to the host because no add or modify
    // button is set.
    typeInBox(u"h"_s);
    QTest::keyClick(m_box, Qt::Key_F8);
    QTest::keyClick(m_box, Qt::Key_F9);
    EXPECT_EQ(m_host.keys, (QList<int>{Qt::Key_F8, Qt::Key_F9}));
    EXPECT_EQ(add.count() + modify.count(), 0);

    m_panel->setButtons(LookupButton::Add | LookupButton::Modify | LookupButton::All
                        | LookupButton::Current);
    // Clears the F8 and F9 recorded above, so the Modify check below proves those keys were not
    // passed on.
    m_host.keys.clear();
    QTest::keyClick(m_box, Qt::Key_F8);
    // F8 in the box and F9 in the grid each send one request, as the buttons do.
    QTest::keyClick(m_panel->grid(), Qt::Key_F9);
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(modify.count(), 1);
    QTest::mouseClick(m_panel->button(LookupButton::Add), Qt::LeftButton);
    QTest::mouseClick(m_panel->button(LookupButton::Modify), Qt::LeftButton);
    QTest::mouseClick(m_panel->button(LookupButton::All), Qt::LeftButton);
    QTest::mouseClick(m_panel->button(LookupButton::Current), Qt::LeftButton);
    EXPECT_EQ(add.count(), 2);
    EXPECT_EQ(modify.count(), 2);
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(current.count(), 1);

    // Modify needs a row to modify.
    typeInBox(u"%"_s);
    // With no row shown, neither F9 nor the Modify button sends modifyRequested, and F9 does not
    // go to the host either.
    QTest::keyClick(m_box, Qt::Key_F9);
    QTest::mouseClick(m_panel->button(LookupButton::Modify), Qt::LeftButton);
    EXPECT_EQ(modify.count(), 2);
    EXPECT_TRUE(m_host.keys.isEmpty());

    // The same keys through a window that sees them first.
    typeInBox(u"h"_s);
    // handleKey returns true for a key the panel used: F8 here adds a third addRequested, Esc
    // hides the panel, and F2 is not taken.
    EXPECT_TRUE(m_panel->handleKey(Qt::Key_F8));
    EXPECT_FALSE(m_panel->handleKey(Qt::Key_F2));
    EXPECT_TRUE(m_panel->handleKey(Qt::Key_Escape));
    EXPECT_FALSE(m_panel->isVisible());
    // Once hidden, F5 is refused, so a window that asks first can still use it to save.
    EXPECT_FALSE(m_panel->handleKey(Qt::Key_F5)); // hidden: the window saves
    EXPECT_EQ(add.count(), 3);
}

TEST_F(LookupPanelTest, PanelIsDraggedByItsTitleWithinTheWindow)
{
    typeInBox(u"h"_s);
    // The title is found by object name; the drag is sent to that label.
    QWidget *title = m_panel->findChild<QLabel *>(u"title"_s);
    ASSERT_NE(title, nullptr);
    const QPoint start = m_panel->pos();
    // A grip point inside the title label; every move is measured from it.
    const QPoint grip(20, 6);

    sendMouse(title, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    sendMouse(title, QEvent::MouseMove, grip + QPoint(120, 60), Qt::LeftButton);
    sendMouse(title, QEvent::MouseButtonRelease, grip + QPoint(120, 60), Qt::NoButton);
    // The panel follows the mouse's offset exactly: a move of (120, 60) moves it by (120, 60).
    EXPECT_EQ(m_panel->pos(), start + QPoint(120, 60));

    // Never off the window.
    const QPoint moved = m_panel->pos();
    sendMouse(title, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // A move far to the right and up is clamped: x stops at host width minus panel width, and y at
    // 0.
    sendMouse(title, QEvent::MouseMove, grip + QPoint(2000, -2000), Qt::LeftButton);
    sendMouse(title, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    EXPECT_EQ(m_panel->pos(), QPoint(m_host.width() - m_panel->width(), 0));
    // Also proves that the clamped drag moved the panel away from where the first drag left it.
    EXPECT_NE(m_panel->pos(), moved);

    // Typing on keeps it where it was put; shown anew it drops under the box.
    type(m_box, u"x"_s);
    // Typing while the panel is shown keeps it where it was dragged.
    EXPECT_EQ(m_panel->pos(), QPoint(m_host.width() - m_panel->width(), 0));
    // typeInBox hides the panel first, so it is shown anew and drops back under the box.
    typeInBox(u"h"_s);
    EXPECT_EQ(m_panel->pos(), start);
}

TEST_F(LookupPanelTest, FollowsASharedQueryAndKeepsItsCurrentRow)
{
    m_dataModule->registerQuery(u"Q_Ghsxx"_s, partyList);
    Db::SharedQuery &query = Db::query(u"Q_Ghsxx"_s);
    // The panel follows the shared query's rows; before the query is opened it shows none.
    m_panel->setQuery(&query);
    EXPECT_EQ(m_panel->shownRowCount(), 0); // not open yet

    query.open();
    // Nine rows, the same four suppliers and five departments that partyList gives.
    EXPECT_EQ(m_panel->shownRowCount(), 9);
    // "hd" leaves 宏达批发 focused, and the query's current row moves to it.
    typeInBox(u"hd"_s);
    // The modify editor reads the query's current row: the focused one.
    EXPECT_EQ(query.current().text(u"code"_s), u"100003"_s);

    {
        // 恒达物流's short code HDWL also matches "hd", so the reopened query must show it under the
        // same filter.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_ghsxx (ghs_sn, ghs_name, ghs_jm, ghs_forbid) "
                    u"values ('100006', '恒达物流', 'HDWL', 0)"_s);
        tx.commit();
    }
    query.open(); // reopened after the add editor: the filter holds
    EXPECT_EQ(shownNames(), (QStringList{u"宏达批发"_s, u"恒达物流"_s}));
    // F5 after the reopen takes 100003, the row focused before the reopen.
    QTest::keyClick(m_box, Qt::Key_F5);
    EXPECT_EQ(m_chosenCode, u"100003"_s);

    // Closing the query empties the panel.
    query.close();
    EXPECT_EQ(m_panel->shownRowCount(), 0);
}

TEST_F(LookupPanelTest, ModelsPassTheModelTester)
{
    // The model and the filter are tested without a panel. Each tester is attached before any
    // data, so every later reset and filter change is checked, and a broken model contract fails
    // at once.
    LookupModel model;
    LookupFilter filter;
    QAbstractItemModelTester modelTester(&model,
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.setSourceModel(&model);
    QAbstractItemModelTester filterTester(&filter,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setColumns({{u"code"_s, u"编号"_s}, {u"name"_s, u"名称"_s}});
    model.setCodeField(u"code"_s);
    model.setNameField(u"name"_s);
    model.setDepartmentField(u"dept"_s);
    filter.setFilterFields({u"code"_s, u"name"_s, u"jm"_s});
    model.setRows(Db::openQuerySelect(partyList));
    // "d100" matches only the five department codes, and the "d" shows in the code column of the
    // first one.
    filter.setText(u"d100"_s);
    EXPECT_EQ(filter.rowCount(), 5);
    EXPECT_EQ(filter.index(0, 0).data().toString(), u"d100001"_s);
    filter.setText(u"hx"_s);
    EXPECT_EQ(filter.rowCount(), 1);
    // Empties the rows and the filter, then reloads, to check an empty reset followed by a full
    // one; all nine rows come back.
    model.setRows({});
    filter.setText({});
    model.setRows(Db::openQuerySelect(partyList));
    EXPECT_EQ(filter.rowCount(), 9);
    // The header text comes from the column's caption.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"名称"_s);
}

TEST_F(LookupPanelTest, Screenshot)
{
    // A caption beside the box, placed as a form would place it, for the screenshot only.
    auto *label = new QLabel(u"供货商："_s, &m_host);
    label->setGeometry(40, 32, 60, 20);
    label->show();
    m_panel->setSearchBox(u"查找供货商(F2)："_s);
    m_panel->setButtons(LookupButton::Add | LookupButton::Modify);
    m_panel->button(LookupButton::Add)->setText(u"添加供货商(F8)"_s);
    typeInBox(u"1000"_s);
    // Lets pending layout and paint events run, so the grab shows the panel as it is drawn.
    QApplication::processEvents();
    saveScreenshot(m_host, u"lookuppanel"_s);
}

} // namespace
