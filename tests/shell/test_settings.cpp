/*
 * Tests the settings window TF_Xtcs and the Settings service behind it: stored values loaded onto
 * the company and parameter pages, every control saved to its column of jxc_xtcs or jxc_company,
 * restoring defaults, refusing incomplete or unknown input, rollback when any write fails, and
 * layout on a small screen under every skin. Each test gets a signed-in admin and a fresh form
 * from the fixture. The helpers commit statements in their own transaction, read single values
 * back as text, and dump the whole account set, so "nothing was written" is checked by comparing
 * dumps taken before and after.
 */
#include "adminforms.h"
#include "apppaths.h"
#include "commands.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "fixture.h"
#include "formregistry.h"
#include "schema/schema.h"
#include "services/session.h"
#include "services/settings.h"
#include "skins.h"
#include "startup.h"
#include "tf_main.h"
#include "tf_xtcs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using Dialogs::Answer;

namespace {

// Which column each control of the parameter page writes.
struct Binding
{
    // Object name of the widget, as found by findChild.
    QString control;
    // Column of jxc_xtcs that the control is saved to.
    QString column;
};

// Checkboxes that a save stores as "1" or "0"; the save test flips each one, so every column here
// must change.
const QList<Binding> switches = {
    {u"chkXgdj"_s, u"cs_xgdj"_s},     {u"chkKc"_s, u"cs_kc"_s},
    {u"chkCt"_s, u"cs_ct"_s},         {u"chkXt"_s, u"cs_xt"_s},
    {u"chkEmploy"_s, u"cs_employ"_s}, {u"chkShdj"_s, u"cs_shdj"_s},
    {u"chkDjzddy"_s, u"cs_djzddy"_s}, {u"chkKhyfk"_s, u"cs_cs001"_s},
    {u"chkXshbfh"_s, u"cs_cs003"_s},  {u"chkJhzk"_s, u"cs_jhzk"_s},
    {u"chkYs"_s, u"cs_ys"_s},         {u"chkHuojia"_s, u"cs_huojia"_s},
    {u"chkChandi"_s, u"cs_chandi"_s}, {u"chkPossk"_s, u"cs_possk"_s},
    {u"chkTx"_s, u"cs_tx"_s},         {u"chkMryt"_s, u"cs_mryt"_s},
    {u"chkActivate"_s, u"cs_activate"_s}, {u"chkTmzdsc"_s, u"cs_tmzdsc"_s},
    {u"chkBcqdy"_s, u"cs_bcqdy"_s},   {u"chkFzdw"_s, u"cs_fzdw"_s},
    {u"chkHcj"_s, u"cs_hcj"_s},       {u"chkDjpfj"_s, u"cs_cs013"_s},
    {u"chkXstime"_s, u"cs_cs014"_s},  {u"chkZjews"_s, u"cs_zjews"_s},
};

// Combos whose current index is stored as a number.
const QList<Binding> choices = {
    {u"comCgdj"_s, u"cs_cgdj"_s},     {u"comXsdj"_s, u"cs_xsdj"_s},
    {u"comDjrq"_s, u"cs_djrq"_s},     {u"comDysx"_s, u"cs_dysx"_s},
    {u"comXsjgts"_s, u"cs_xsjgts"_s}, {u"comActivatets"_s, u"cs_activatets"_s},
    {u"comCgje"_s, u"cs_cgje"_s},     {u"comXsje"_s, u"cs_xsje"_s},
};

// The parameters in a stored row, as text, without the key.
QHash<QString, QString> storedParameters()
{
    // Values go through Db::valueText so the before/after maps can be compared with plain strings
    // such as "0.85".
    QHash<QString, QString> texts;
    const Settings::Parameters values = Settings::readParameters();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        texts.insert(it.key(), Db::valueText(it.value()));
    return texts;
}

// Each test starts signed in as admin, with a new TF_Xtcs that is not yet activated or shown.
class SettingsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        signInAsAdmin();
        m_form = std::make_unique<TF_Xtcs>();
    }

    void TearDown() override
    {
        // Tests that register a local TF_Main have already destroyed it by now; the pointer is
        // cleared so it cannot reach the next test.
        Startup::setMainWindow(nullptr);
        m_form.reset();
        Session::handOver() = {};
        AccountSetTest::TearDown();
    }

    // The statement runs in its own transaction and is committed at once, so the form sees it when
    // it reads.
    void exec(const QString &sql, const Db::Params &params = {})
    {
        Db::Tx tx;
        Db::execSql(sql, params);
        tx.commit();
    }
    QString value(const QString &sql) { return Db::getSqlValue(sql); }
    QString parameter(const QString &column)
    {
        // jxc_xtcs holds a single row (the tests check count(*) = 1), so the first value is the
        // parameter.
        return value(u"select "_s + column + u" from jxc_xtcs"_s);
    }
    // Text of the whole account set; two equal dumps mean nothing was written between them.
    QString dump() { return TestDb::dump(Db::accountSet()); }

    void open()
    {
        // formActivate loads the stored values and must come before show; test 213 shows it also
        // returns to the company page.
        m_form->formActivate();
        m_form->show();
    }
    template<class T>
    T *control(const QString &name)
    {
        T *w = m_form->findChild<T *>(name);
        // A missing control fails the test with its name, but the test carries on.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // A scan-code payment set up outside this window, and columns the
    // window does not show.
    void storeHiddenValues()
    {
        // The spaces around cs_mchid and cs_key let the save test check that they are trimmed when
        // carried over.
        exec(u"update jxc_xtcs set cs_wxzf=1, cs_mchid=' 1230000109 ', cs_key='Kx9-ab ',"
             " cs_ts='月底盘点', cs_kp=1, cs_tax=0.13"_s);
    }

    std::unique_ptr<TF_Xtcs> m_form;
};

TEST_F(SettingsTest, ActivationShowsTheStoredValuesOnTheCompanyPage)
{
    exec(u"update jxc_company set c_name='好邻居商贸有限公司', c_jc='好邻居', c_tele='0571-8888',"
         " c_address='杭州市文一路1号'"_s);
    exec(u"update jxc_xtcs set cs_cgdj=2, cs_xsdj=0, cs_xsws=3, cs_cbjs=1, cs_zjews=1, cs_jews=1,"
         " cs_jhzk=1, cs_zdzk=0.75, cs_cs013=0, cs_wxzf=1, cs_mchid='M1', cs_key='K1'"_s);
    // Starting on the parameter page proves that activation switches back to the company page.
    m_form->cxPage->setCurrentWidget(m_form->cxTab2);
    open();

    EXPECT_EQ(m_form->cxPage->currentWidget(), m_form->cxTab1);
    // The payment group stays hidden even with cs_wxzf=1 stored.
    EXPECT_FALSE(m_form->grpWxzf->isVisible());
    EXPECT_TRUE(m_form->comXsjgts->isEnabled());
    EXPECT_EQ(m_form->tname->text(), u"好邻居商贸有限公司"_s);
    EXPECT_EQ(m_form->tjc->text(), u"好邻居"_s);
    EXPECT_EQ(m_form->ttele->text(), u"0571-8888"_s);
    EXPECT_EQ(m_form->taddress->text(), u"杭州市文一路1号"_s);
    // Stored index 2 of cs_cgdj shows 预设进价; index 0 of cs_xsdj shows 预设售价.
    EXPECT_EQ(control<FixedListCombo>(u"comCgdj"_s)->currentText(), u"预设进价"_s);
    EXPECT_EQ(control<FixedListCombo>(u"comXsdj"_s)->currentText(), u"预设售价"_s);
    EXPECT_EQ(m_form->tXsws->value(), 3);
    EXPECT_EQ(m_form->tCbjs->value(), 1);
    EXPECT_TRUE(m_form->chkZjews->isChecked());
    EXPECT_EQ(m_form->tzjews->value(), 1);
    EXPECT_TRUE(m_form->chkJhzk->isChecked());
    EXPECT_EQ(m_form->tzdzk->text(), u"0.75"_s);
    // cs_cs013=0 leaves chkDjpfj unchecked, through its binding in the switches table.
    EXPECT_FALSE(control<QCheckBox>(u"chkDjpfj"_s)->isChecked());
    EXPECT_TRUE(m_form->chkWxzf->isChecked());
    EXPECT_EQ(m_form->tmchid->text(), u"M1"_s);
    EXPECT_EQ(m_form->tkey->text(), u"K1"_s);
}

TEST_F(SettingsTest, TheGoodsCodeRadiosFollowTheirColumns)
{
    struct Case
    {
        int spbh, pyjm;
        bool spbhShown, pyjmShown;
    };
    // With both columns 1 the pyjm radio wins; with both 0 neither radio is checked and both
    // columns save as 0.
    const Case cases[] = {
        {1, 0, true, false},
        {0, 1, false, true},
        {1, 1, false, true}, // the second one is set last
        {0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cs_spbh=" << c.spbh << " cs_pyjm=" << c.pyjm);
        exec(u"update jxc_xtcs set cs_spbh=?, cs_pyjm=?"_s, {c.spbh, c.pyjm});
        open();
        EXPECT_EQ(control<QRadioButton>(u"chkSpbh"_s)->isChecked(), c.spbhShown);
        EXPECT_EQ(control<QRadioButton>(u"chkPyjm"_s)->isChecked(), c.pyjmShown);
        // Saving right away shows that the stored values match what the radios showed, not what
        // was stored before.
        m_form->btnOK->click();
        EXPECT_EQ(parameter(u"cs_spbh"_s), c.spbhShown ? u"1"_s : u"0"_s);
        EXPECT_EQ(parameter(u"cs_pyjm"_s), c.pyjmShown ? u"1"_s : u"0"_s);
    }
}

TEST_F(SettingsTest, SaveWritesEveryControlAndKeepsTheVersionAndThePaymentValues)
{
    storeHiddenValues();
    // Kept to show below that a save replaces the row under a new id.
    const QString oldId = value(u"select id from jxc_xtcs"_s);
    open();

    // Every control away from what it showed; the stored text expected.
    QHash<QString, QString> expected;
    for (const Binding &b : switches) {
        auto *box = control<QCheckBox>(b.control);
        // Flipping each box, rather than setting it, changes every column whatever it held before.
        box->setChecked(!box->isChecked());
        expected.insert(b.column, box->isChecked() ? u"1"_s : u"0"_s);
    }
    for (const Binding &b : choices) {
        auto *combo = control<FixedListCombo>(b.control);
        // Steps to the next entry and wraps, e.g. index 2 of 3 items becomes 0, so every combo
        // changes.
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        expected.insert(b.column, QString::number(combo->currentIndex()));
    }
    // The default row has the code radio checked, so clicking the other one flips both columns.
    ASSERT_TRUE(control<QRadioButton>(u"chkSpbh"_s)->isChecked());
    control<QRadioButton>(u"chkPyjm"_s)->click();
    expected.insert(u"cs_spbh"_s, u"0"_s);
    expected.insert(u"cs_pyjm"_s, u"1"_s);
    m_form->tXsws->setValue(4);
    m_form->tCbjs->setValue(3);
    m_form->chkZjews->setChecked(true);
    m_form->tzjews->setValue(1);
    m_form->chkJhzk->setChecked(true);
    m_form->tzdzk->setText(u"0.85"_s);
    expected.insert(u"cs_xsws"_s, u"4"_s);
    expected.insert(u"cs_cbjs"_s, u"3"_s);
    expected.insert(u"cs_zjews"_s, u"1"_s);
    // cs_jews takes the digit box's 1 because chkZjews is on.
    expected.insert(u"cs_jews"_s, u"1"_s);
    expected.insert(u"cs_jhzk"_s, u"1"_s);
    expected.insert(u"cs_zdzk"_s, u"0.85"_s);
    // Not the window's: carried over, the merchant values trimmed.
    m_form->chkWxzf->setChecked(false);
    m_form->tmchid->setText(u"changed"_s);
    // A save stamps cs_employdate with the schema's latest version.
    expected.insert(u"cs_employdate"_s, Schema::latestVersion);
    expected.insert(u"cs_wxzf"_s, u"1"_s);
    expected.insert(u"cs_mchid"_s, u"1230000109"_s);
    expected.insert(u"cs_key"_s, u"Kx9-ab"_s);
    expected.insert(u"cs_ts"_s, u"月底盘点"_s);
    expected.insert(u"cs_kp"_s, u"1"_s);
    expected.insert(u"cs_tax"_s, u"0.13"_s);
    // Taken before saving; it fixes the column set and supplies the expected value of every column
    // not named above.
    const QHash<QString, QString> before = storedParameters();

    m_form->btnOK->click();

    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(value(u"select count(*) from jxc_xtcs"_s), u"1"_s);
    // The single row is written again with a new id, not updated in place.
    EXPECT_NE(value(u"select id from jxc_xtcs"_s), oldId);
    const QHash<QString, QString> after = storedParameters();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString want = expected.value(it.key(), it.value());
        EXPECT_EQ(after.value(it.key()), want) << it.key().toStdString();
    }
    // A save neither adds nor drops a column.
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(SettingsTest, TotalDecimalsAndLowestDiscountFollowTheirSwitches)
{
    struct Case
    {
        const char *name;
        bool roundTotals;
        int digits;
        bool discounts;
        QString discount;
        QString jews, zdzk;
    };
    // With a switch off its column stores 0 whatever the box holds; a negative discount is stored
    // as 0; a discount of 1 is kept.
    const Case cases[] = {
        {"both off keep nothing", false, 3, false, u"0.80"_s, u"0"_s, u"0"_s},
        {"both on keep the values", true, 3, true, u"0.8"_s, u"3"_s, u"0.8"_s},
        {"a negative discount stores 0", true, 0, true, u"-0.5"_s, u"0"_s, u"0"_s},
        {"no discount", true, 2, true, u"1"_s, u"2"_s, u"1"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        m_form->chkZjews->setChecked(c.roundTotals);
        m_form->tzjews->setValue(c.digits);
        m_form->chkJhzk->setChecked(c.discounts);
        m_form->tzdzk->setText(c.discount);
        m_form->btnOK->click();
        EXPECT_EQ(parameter(u"cs_jews"_s), c.jews);
        EXPECT_EQ(parameter(u"cs_zdzk"_s), c.zdzk);
    }
}

TEST_F(SettingsTest, SavingTwiceKeepsOneRowWithANewIdEachTime)
{
    // The first id plus one per save: three distinct ids mean each save made a new row.
    QStringList ids{value(u"select id from jxc_xtcs"_s)};
    for (int i = 0; i < 2; ++i) {
        open();
        m_form->btnOK->click();
        EXPECT_EQ(value(u"select count(*) from jxc_xtcs"_s), u"1"_s);
        ids << value(u"select id from jxc_xtcs"_s);
    }
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
}

TEST_F(SettingsTest, TheCompanyIsStoredTrimmedEscapedAndCut)
{
    // 40 characters against a 32-wide name; 120 against a 100-wide address.
    const QString longName = QString(40, u'甲');
    const QString longAddress = QString(120, u'乙');
    Db::Tx tx;
    Settings::updateCompany({u"  "_s + longName + u"  "_s, u" 好邻居'便利店(文一路店)连锁加盟总部 "_s,
                             u" 0571-8888 (转 8)' "_s, longAddress});
    tx.commit();
    // The spaces are trimmed before the cut, so exactly 32 甲 remain.
    EXPECT_EQ(value(u"select c_name from jxc_company"_s), QString(32, u'甲'));
    // Light escaping: the quote becomes ‘, brackets and dashes stay.
    EXPECT_EQ(value(u"select c_jc from jxc_company"_s), u"好邻居‘便利店(文一路店)连锁加"_s);
    EXPECT_EQ(value(u"select c_tele from jxc_company"_s), u"0571-8888 (转 8)‘"_s);
    EXPECT_EQ(value(u"select c_address from jxc_company"_s), QString(100, u'乙'));
}

TEST_F(SettingsTest, ACompanyTableWithoutARowGetsOne)
{
    exec(u"delete from jxc_company"_s);
    // An empty parameter list still inserts the missing company row.
    Settings::saveValue({u"好邻居"_s, u"好邻居"_s, u""_s, u""_s}, {});
    EXPECT_EQ(value(u"select count(*) from jxc_company"_s), u"1"_s);
    EXPECT_EQ(value(u"select c_jc from jxc_company"_s), u"好邻居"_s);
}

TEST_F(SettingsTest, EditsTakeNoMoreThanTheirColumnsHold)
{
    struct Case
    {
        // A pointer to member lets one loop read each edit from the form.
        QLineEdit *TF_Xtcs::*edit;
        QString column; // of jxc_company; empty for the others
        int length;
    };
    const Case cases[] = {
        {&TF_Xtcs::tname, u"c_name"_s, 32},
        {&TF_Xtcs::tjc, u"c_jc"_s, 16},
        {&TF_Xtcs::ttele, u"c_tele"_s, 32},
        {&TF_Xtcs::taddress, u"c_address"_s, 100},
        {&TF_Xtcs::tmchid, {}, 50},
        {&TF_Xtcs::tkey, {}, 50},
        {&TF_Xtcs::tzdzk, {}, 9},
    };
    for (const Case &c : cases) {
        QLineEdit *edit = (*m_form).*c.edit;
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_EQ(edit->maxLength(), c.length);
        if (!c.column.isEmpty()) {
            // The edit's limit must not exceed the width Settings::textWidth reports for its
            // column.
            EXPECT_LE(edit->maxLength(), Settings::textWidth(u"jxc_company"_s, c.column));
        }
        edit->setFocus();
        edit->clear();
        // Typing five more characters than the limit keeps exactly the limit.
        QTest::keyClicks(edit, QString(c.length + 5, u'7'));
        EXPECT_EQ(edit->text().size(), c.length);
    }
    // The merchant edit is capped at 50 although its column holds 64; a numeric column reports
    // width 0.
    EXPECT_EQ(Settings::textWidth(u"jxc_xtcs"_s, u"cs_mchid"_s), 64);
    EXPECT_EQ(Settings::textWidth(u"jxc_xtcs"_s, u"cs_xsws"_s), 0);
}

TEST_F(SettingsTest, AnIncompleteCompanyIsRefusedAndNothingIsWritten)
{
    struct Case
    {
        QString name, shortName;
    };
    // A blank or whitespace-only name or short name counts as missing.
    const Case cases[] = {{u""_s, u"好邻居"_s}, {u"好邻居商贸"_s, u"   "_s}, {u" "_s, u""_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE((c.name + u'|' + c.shortName).toStdString());
        const QString before = dump();
        m_messages.clear();
        open();
        m_form->tname->setText(c.name);
        m_form->tjc->setText(c.shortName);
        // A changed parameter and the parameter page show that a refused save changes neither the
        // data, the page, nor the session.
        m_form->tXsws->setValue(5);
        m_form->cxPage->setCurrentWidget(m_form->cxTab2);
        m_form->btnOK->click();
        ASSERT_EQ(m_messages.shown().size(), 1);
        EXPECT_EQ(m_messages.shown()[0].text, u"公司信息必须填写！"_s);
        EXPECT_EQ(m_messages.shown()[0].title, u"系统提示"_s);
        EXPECT_TRUE(m_form->isVisible());
        EXPECT_EQ(m_form->cxPage->currentWidget(), m_form->cxTab2);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(Session::state().paramMoneyDecimals, 2);
    }
    // The service refuses an empty short name itself, not only the window.
    EXPECT_THROW(Settings::saveValue({u"甲"_s, u""_s, {}, {}}, {}), DbError);
}

TEST_F(SettingsTest, AColumnThatIsNoParameterIsRefusedBeforeAnyWrite)
{
    const QString before = dump();
    Db::Tx tx;
    // The valid cs_xsws comes first; an unchanged dump even after commit shows every column is
    // checked before any write.
    EXPECT_THROW(Settings::rewriteParameters({{u"cs_xsws"_s, 3}, {u"c_name"_s, u"x"_s}}), DbError);
    tx.commit();
    EXPECT_EQ(dump(), before);
}

TEST_F(SettingsTest, CancelAndEscWriteNothing)
{
    const QString before = dump();
    // Both closing routes are checked with the same unsaved edits.
    const std::function<void()> closers[] = {
        [this] { m_form->btnCancel->click(); },
        [this] { QTest::keyClick(m_form->tname, Qt::Key_Escape); },
    };
    for (const auto &close : closers) {
        open();
        m_form->tname->setText(u"另一家公司"_s);
        m_form->tXsws->setValue(6);
        close();
        EXPECT_FALSE(m_form->isVisible());
        EXPECT_EQ(dump(), before);
    }
    EXPECT_EQ(m_messages.texts(), QStringList());
}

// A save by the button or by F5 is seen at once: in the login state and in
// the main window's caption, with the operator still on his page.
TEST_F(SettingsTest, ASaveReloadsTheLoginStateAndTheCaption)
{
    // F5 in any edit saves like the OK button.
    const std::function<void(TF_Xtcs &)> savers[] = {
        [](TF_Xtcs &f) { f.btnOK->click(); },
        [](TF_Xtcs &f) { QTest::keyClick(f.taddress, Qt::Key_F5); },
    };
    TF_Main main;
    // With a main window registered, a save also reloads its caption.
    Startup::setMainWindow(&main);
    main.activate();
    int round = 0;
    for (const auto &save : savers) {
        SCOPED_TRACE(round);
        // The main window must still show page 6 after the save.
        main.showPage(6);
        open();
        const QString shortName = u"分店"_s + QString::number(++round);
        m_form->tjc->setText(shortName);
        m_form->tXsws->setValue(3 + round);
        m_form->tCbjs->setValue(round);
        // chkXshbfh drives paramHideCurrencySign; round 1 gives decimals 4, quantity 1, hide "1",
        // and round 2 gives 5, 2, "0".
        control<QCheckBox>(u"chkXshbfh"_s)->setChecked(round == 1);
        save(*m_form);

        EXPECT_FALSE(m_form->isVisible());
        const Session::State &s = Session::state();
        EXPECT_EQ(s.paramMoneyDecimals, 3 + round);
        EXPECT_EQ(s.paramQtyDecimals, round);
        EXPECT_EQ(s.paramHideCurrencySign, round == 1 ? u"1"_s : u"0"_s);
        EXPECT_EQ(s.companyShortName, shortName);
        EXPECT_EQ(main.windowTitle(), u"BrellisPalvex管理系统 ["_s + shortName + u"] 2019V3"_s);
        EXPECT_EQ(main.currentPage(), 6);
    }
    EXPECT_EQ(m_messages.texts(), QStringList());
}

TEST_F(SettingsTest, RestoreDefaultsKeepsTheVersionAndLeavesTheCompany)
{
    storeHiddenValues();
    // An old cs_employdate shows that the restore keeps the stored version rather than stamping
    // the latest.
    exec(u"update jxc_xtcs set cs_xsws=5, cs_cbjs=4, cs_cs013=0, cs_employdate='2018-08-08'"_s);
    exec(u"update jxc_company set c_jc='好邻居'"_s);
    // The session starts with 5 money decimals, so the restore's reload is visible as 2.
    Session::loadSettings();
    TF_Main main;
    Startup::setMainWindow(&main);
    main.activate();
    main.showPage(6);
    open();

    // No: nothing happens.
    const QString before = dump();
    // The queued No answers the confirmation.
    m_messages.queue(Answer::No);
    m_form->btnDefault->click();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您的操作要恢复系统默认设置，确认吗？"_s});
    EXPECT_EQ(m_messages.shown()[0].title, u"信息提醒"_s);

    m_messages.clear();
    m_messages.queue(Answer::Yes);
    // An unsaved short name is discarded: the form shows the stored 好邻居 again afterwards.
    m_form->tjc->setText(u"未保存的简名"_s);
    m_form->btnDefault->click();

    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"您的操作要恢复系统默认设置，确认吗？"_s, u"默认系统设置已恢复！"_s}));
    EXPECT_EQ(m_messages.shown()[1].title, u"系统提示"_s);
    // The default row of a new set, with the version kept.
    const QHash<QString, QString> after = storedParameters();
    const Schema::Table &definition = Schema::table(u"jxc_xtcs"_s);
    // Each column must equal the schema's first default row, except cs_employdate, which keeps
    // 2018-08-08.
    for (qsizetype i = 0; i < definition.defaults.columns.size(); ++i) {
        const QString column = definition.defaults.columns.at(i);
        const QString want = column == u"cs_employdate"_s
                                 ? u"2018-08-08"_s
                                 : Db::valueText(definition.defaults.rows.first().at(i));
        EXPECT_EQ(after.value(column), want) << column.toStdString();
    }
    EXPECT_EQ(value(u"select count(*) from jxc_xtcs"_s), u"1"_s);
    EXPECT_EQ(value(u"select c_jc from jxc_company"_s), u"好邻居"_s);
    // The window stays, shows the defaults on the parameter page, and the
    // login state has them.
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(m_form->cxPage->currentWidget(), m_form->cxTab2);
    // The defaults shown: 2 decimals and chkDjpfj checked.
    EXPECT_EQ(m_form->tXsws->value(), 2);
    EXPECT_TRUE(control<QCheckBox>(u"chkDjpfj"_s)->isChecked());
    EXPECT_EQ(m_form->tjc->text(), u"好邻居"_s);
    EXPECT_EQ(Session::state().paramMoneyDecimals, 2);
    EXPECT_EQ(Session::state().paramQtyDecimals, 2);
    EXPECT_EQ(Session::state().paramMerchantId, QString());
    EXPECT_EQ(main.currentPage(), 6);
    EXPECT_EQ(main.windowTitle(), u"BrellisPalvex管理系统 [好邻居] 2019V3"_s);
}

// Every write of a save or a restore failing in turn: the settings stay as
// they were, the database whole, the window open with the error shown.
TEST_F(SettingsTest, AFailureAtAnyWriteLeavesTheSettingsAsTheyWere)
{
    storeHiddenValues();
    const struct
    {
        const char *name;
        std::function<void(TF_Xtcs &, Dialogs::ScriptedMessages &)> command;
    } commands[] = {
        {"save",
         [](TF_Xtcs &f, Dialogs::ScriptedMessages &) {
             f.tname->setText(u"新公司"_s);
             f.tXsws->setValue(4);
             f.btnOK->click();
         }},
        {"restore defaults",
         [](TF_Xtcs &f, Dialogs::ScriptedMessages &m) {
             m.queue(Answer::Yes);
             f.btnDefault->click();
         }},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        const QString snapshot = dump();
        const int decimals = Session::state().paramMoneyDecimals;
        int n = 1;
        // Round n makes the n-th write throw; the loop ends on the first round that finishes with
        // fewer than n writes, so every write has been failed once.
        for (;; ++n) {
            open();
            m_messages.clear();
            int writes = 0;
            // The hook captures writes and n by reference; it is removed before the round ends and
            // they change.
            Db::setWriteHook([&](const QString &) {
                if (++writes == n)
                    throw std::runtime_error("injected failure");
            });
            c.command(*m_form, m_messages);
            Db::setWriteHook({});
            // No failure was injected this round, so the command ran to the end.
            if (writes < n)
                break;
            // ASSERT stops at the first failing round so later rounds do not pile up errors on a
            // broken state.
            ASSERT_EQ(dump(), snapshot) << "failing at write " << n;
            ASSERT_TRUE(TestDb::integrityOk(Db::accountSet()));
            EXPECT_TRUE(m_form->isVisible());
            EXPECT_TRUE(m_messages.texts().contains(u"injected failure"_s)) << n;
            EXPECT_EQ(Session::state().paramMoneyDecimals, decimals);
        }
        // The final n is the number of writes plus one, so n > 2 means at least two writes were
        // tested.
        EXPECT_GT(n, 2);
        // The unhindered final run did change the data, so the rounds before it had something to
        // roll back.
        EXPECT_NE(dump(), snapshot);
    }
}

TEST_F(SettingsTest, TheSettingsCommandOpensThisWindow)
{
    Shell::registerAdminForms();
    const Commands::Command *command = Commands::find(u"btn_Menu6_Btn5"_s);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(FormRegistry::instance().contains(command->target));
    EXPECT_NE(FormRegistry::instance().form<TF_Xtcs>(command->target), nullptr);
    // The registry is a singleton; clearing it keeps the admin forms out of later tests.
    FormRegistry::instance().clear();
}

TEST_F(SettingsTest, Screenshots)
{
    exec(u"update jxc_company set c_address='杭州市西湖区文一路1号'"_s);
    open();
    saveScreenshot(*m_form, u"tf_xtcs_company"_s);
    m_form->cxPage->setCurrentWidget(m_form->cxTab2);
    saveScreenshot(*m_form, u"tf_xtcs_parameters"_s);
}

// The window must fit a 1366×768 screen whose taskbar takes some 48 pixels,
// on either page, and still be usable at that size.
TEST_F(SettingsTest, FitsASmallScreenWithATaskbar)
{
    open();
    // 720 pixels high: the screen height less the taskbar.
    const QSize small(1366, 768 - 48);
    for (QWidget *page : {m_form->cxTab1, m_form->cxTab2}) {
        m_form->cxPage->setCurrentWidget(page);
        // The larger of the minimum hint and any fixed minimum, per dimension, is how small the
        // window can get.
        const QSize hint = m_form->minimumSizeHint().expandedTo(m_form->minimumSize());
        EXPECT_LE(hint.width(), small.width());
        EXPECT_LE(hint.height(), small.height());
    }
    m_form->resize(1366 - 16, 768 - 48 - 32);
    m_form->cxPage->setCurrentWidget(m_form->cxTab2);
    EXPECT_TRUE(m_form->btnOK->isVisibleTo(m_form.get()));
    saveScreenshot(*m_form, u"tf_xtcs_1366x768"_s);
}

// On a low screen the pages scroll: each opening starts at the top whatever
// was scrolled to before, and the scroll bar always tells where the page is.
TEST_F(SettingsTest, OpensAtTheTopAndItsScrollBarFollowsThePage)
{
    // Low enough that the parameter page has to scroll, which the ASSERT below guards.
    m_form->resize(1350, 560);
    open();
    auto *scroll = control<QScrollArea>(u"cxScroll"_s);
    QScrollBar *bar = scroll->verticalScrollBar();
    m_form->cxPage->setCurrentWidget(m_form->cxTab2);
    QApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0) << "the page fits; nothing to scroll";
    // The page sits at minus the bar's value, e.g. bar at 120 puts the page at y = -120.
    const auto pageAtBar = [&] { return scroll->widget()->y() == -bar->value(); };

    // Scrolled by the bar, by its steps and to show a control.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(pageAtBar());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_TRUE(pageAtBar());
    bar->setValue(0);
    scroll->ensureWidgetVisible(m_form->tCbjs);
    EXPECT_TRUE(pageAtBar());
    bar->setValue(bar->maximum());
    // Hidden while scrolled to the bottom, so the next opening has to reset the scroll.
    m_form->hide();

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        open();
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(scroll->widget()->y(), 0);
        EXPECT_EQ(m_form->cxPage->currentWidget(), m_form->cxTab1);
        // Each opening scrolls again, so the second one also starts from a scrolled page.
        bar->setValue(bar->maximum() / 2);
        EXPECT_TRUE(pageAtBar());
        m_form->hide();
    }
}

// The digit boxes (合计金额保留 [n] 位小数 and the two decimals of the
// lists) show their digit whole beside their arrows under every skin, at
// the size the window takes on a 1366×768 screen.
TEST_F(SettingsTest, TheDigitBoxesShowTheirDigitWholeUnderEverySkin)
{
    // Installs the shipped skins, so Skins::names() lists every skin.
    AppPaths::installShipped(u":/shipped"_s);
    open();
    m_form->resize(1366 - 16, 768 - 48 - 32);
    m_form->cxPage->setCurrentWidget(m_form->cxTab2);
    for (const QString &skin : Skins::names()) {
        Skins::apply(skin);
        QApplication::processEvents();
        for (QSpinBox *box : {m_form->tzjews, m_form->tXsws, m_form->tCbjs}) {
            SCOPED_TRACE(skin.toStdString() + ' ' + box->objectName().toStdString());
            box->setValue(0);
            EXPECT_GE(box->width(), box->sizeHint().width());
            // The room the box's line edit leaves its text, as it paints.
            auto *edit = box->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.rect = edit->rect();
            // Frame width worked out as the line edit does when it paints.
            option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                               &option, edit)
                                                : 0;
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const QMargins margins = edit->textMargins();
            // Contents less the text margins and the 2 pixels the line edit keeps on each side of
            // its text.
            const int room = contents.width() - margins.left() - margins.right() - 2 * 2;
            // One digit plus a pixel must fit, so a "0" is never clipped by the arrows.
            EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(u"0"_s) + 1);
        }
        // Screenshots only of the default skin and DarkRoom.
        if (skin == Skins::defaultSkin || skin == u"DarkRoom"_s)
            saveScreenshot(*m_form->tzjews->parentWidget(), u"tf_xtcs_decimals_row_"_s + skin);
    }
    // Skins::apply changed the style sheet and palette for the whole application; resetting them
    // keeps the next test on the plain style.
    qApp->setStyleSheet(QString());
    qApp->setPalette(qApp->style()->standardPalette());
}

} // namespace
