/*
 * Exercises the customer forms obtained from FormRegistry: the add editor with its duplicate
 * prompt, the editor for the built-in customer, the per-goods price dialog and the search dialog.
 * SetUp resets the session, names an operator and registers the master-data forms; TearDown clears
 * the registry and the session before the base teardown. Message answers are queued on m_messages
 * and modal dialogs are scripted with ModalScript.
 */
#include "db/sql.h"
#include "fixture.h"
#include "formregistry.h"
#include "masterdata.h"
#include "services/session.h"
#include "db/tx.h"
#include "edits.h"
#include "tf_khbj.h"
#include "tf_ghsgl.h"
#include "tf_khgl.h"
#include "modalscript.h"

#include <QLineEdit>
#include <QTest>

#include <QComboBox>

namespace {

using namespace Qt::StringLiterals;

class KhglTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The session is reset before the operator is named, so nothing from an earlier test
        // carries over.
        Session::state() = {};
        Session::state().curOperatorName = u"张三"_s;
        MasterData::registerForms();
    }
    void TearDown() override
    {
        // The registered forms are dropped before the session and the account set are torn down.
        FormRegistry::instance().clear();
        Session::state() = {};
        AccountSetTest::TearDown();
    }
};

TEST_F(KhglTest, AddEditorTakesItsOriginAndReportsTheSave)
{
    auto *add = FormRegistry::instance().form<TF_Khgl_Add>(u"TF_Khgl_Add"_s);
    // The origin is passed through unchanged and read back after the save.
    add->setOrigin(u"xs"_s);
    add->formActivate();
    EXPECT_EQ(add->windowTitle(), u"增加客户"_s);
    EXPECT_EQ(add->code(u"comType"_s), u"1000"_s); // the first type, no empty item
    EXPECT_FALSE(add->saved());
    add->setText(u"kh_name"_s, u"客"_s);
    add->setText(u"kh_lwje"_s, u"300"_s);
    add->selectCode(u"comType"_s, u"1001"_s);
    saveScreenshot(*add, u"customer_add"_s);
    ASSERT_TRUE(add->saveValue());
    EXPECT_TRUE(add->saved());
    EXPECT_EQ(add->origin(), u"xs"_s);
    EXPECT_EQ(Db::getSqlValue(u"select kt_sn from jxc_khxx where kh_name='客'"_s), u"1001"_s);
    // An opening amount of 300 also writes one receivable row with k_type kh and k_ljje 300.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_ysyfk where k_type='kh' and k_ljje=300"_s).toInt(), 1);

    // Reactivating resets the editor; entering the same name raises the duplicate prompt, and the
    // queued No stops the save.
    add->formActivate();
    add->setText(u"kh_name"_s, u"客"_s);
    m_messages.queue(Dialogs::Answer::No);
    EXPECT_FALSE(add->saveValue());
    EXPECT_EQ(m_messages.texts().last(), u"客户已经存在，确认重复添加吗？"_s);
    EXPECT_FALSE(add->saved());

    auto *w = FormRegistry::instance().form<TF_Khgl>(u"TF_Khgl"_s);
    w->formActivate();
    // The declined duplicate adds no row to the list window.
    EXPECT_EQ(w->grid()->rowCount(), 2);
    saveScreenshot(*w, u"customer_window"_s);
}

TEST_F(KhglTest, BuiltInCustomerKeepsItsType)
{
    auto *modi = FormRegistry::instance().form<RecordEditor>(u"TF_Khgl_Modi"_s);
    modi->setRecord(Partners::record(Partners::Kind::Customer, u"100001"_s));
    modi->formActivate();
    // The built-in customer 100001 cannot change type; its amount stays editable.
    EXPECT_FALSE(modi->field(u"comType"_s)->isEnabled());
    EXPECT_TRUE(modi->field(u"kh_lwje"_s)->isEnabled()); // no business yet
    modi->setText(u"kh_tele"_s, u"010-8"_s);
    saveScreenshot(*modi, u"customer_modify"_s);
    ASSERT_TRUE(modi->saveValue());
    EXPECT_EQ(Db::getSqlValue(u"select kt_sn from jxc_khxx where kh_sn='100001'"_s), u"1000"_s);

    auto *w = FormRegistry::instance().form<TF_Khgl>(u"TF_Khgl"_s);
    w->formActivate();
    // Delete on the built-in customer is refused with a message, not carried out.
    w->runAction(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"该客户为系统内置客户，不能删除！"_s});
}

TEST_F(KhglTest, PriceDialogProposesThePurchasePriceAndRefusesBadPrices)
{
    {
        // Committed so the goods row is visible to the dialog.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_goods (g_sn,g_name,g_jj) values ('G1','笔',4.5)"_s);
        tx.commit();
    }
    FormRegistry &forms = FormRegistry::instance();
    auto *dialog = forms.form<TF_Khbj_Sele>(u"TF_Khbj_Sele"_s);
    dialog->setPrice(TF_Khbj_Sele::Mode::Add, u"G1"_s, u"100001"_s);
    dialog->formActivate();
    EXPECT_EQ(dialog->windowTitle(), u"添加报价"_s);
    // An Add proposes the goods' purchase price g_jj, 4.5 here.
    EXPECT_EQ(dialog->priceEdit()->value(), 4.5);
    saveScreenshot(*dialog, u"customer_price"_s);
    // Zero and a negative price are both refused, and each gives its own message.
    for (const double bad : {0.0, -1.0}) {
        dialog->priceEdit()->setValue(bad);
        EXPECT_FALSE(dialog->save());
    }
    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"商品价格必须大于0，重新输入！"_s, u"商品价格必须大于0，重新输入！"_s}));
    dialog->priceEdit()->setValue(6);
    // F5 saves with the focus in the price box.
    dialog->show();
    dialog->priceEdit()->setFocus();
    QTest::keyClick(dialog->priceEdit(), Qt::Key_F5);
    EXPECT_TRUE(dialog->saved());
    const Db::Rows prices = Partners::prices(u"100001"_s);
    ASSERT_EQ(prices.count(), 1);
    EXPECT_EQ(prices[0].number(u"kb_dj"_s), 6);

    // A second Add for the same goods and customer is refused.
    dialog->setPrice(TF_Khbj_Sele::Mode::Add, u"G1"_s, u"100001"_s);
    dialog->formActivate();
    EXPECT_FALSE(dialog->save());
    EXPECT_EQ(m_messages.texts().last(), u"商品报价信息已存在，不能加入！"_s);

    // Modify is keyed by the stored price row's id; it loads 6, and saving 7 updates that row, so
    // the count stays 1.
    dialog->setPrice(TF_Khbj_Sele::Mode::Modify, u"G1"_s, u"100001"_s, prices[0].integer(u"id"_s));
    dialog->formActivate();
    EXPECT_EQ(dialog->priceEdit()->value(), 6);
    dialog->priceEdit()->setValue(7);
    EXPECT_TRUE(dialog->save());
    EXPECT_EQ(Partners::prices(u"100001"_s)[0].number(u"kb_dj"_s), 7);
    EXPECT_EQ(Partners::prices(u"100001"_s).count(), 1);
}

TEST_F(KhglTest, SearchDialogFiltersByItsBoxesAndTheTypeTogether)
{
    // Two customers whose names both contain 甲, with types 1001 and 1002.
    for (const auto &[name, type] : {std::pair{u"甲店"_s, u"1001"_s}, std::pair{u"甲铺"_s, u"1002"_s}}) {
        Partners::Party p;
        p.name = name;
        p.typeCode = type;
        Partners::add(Partners::Kind::Customer, p);
    }
    auto *w = FormRegistry::instance().form<TF_Khgl>(u"TF_Khgl"_s);
    w->formActivate();
    // The script handles the search dialog when btn_Search opens it modally; done() confirms the
    // script ran.
    ModalScript script({{u"TF_Khgl_Search"_s, [](QWidget *dialog) {
        auto *search = static_cast<PartnerSearch *>(dialog);
        EXPECT_EQ(search->windowTitle(), u"客户查找"_s);
        search->edit(u"tname"_s)->setText(u"甲"_s);
        search->typeCombo()->setCurrentText(u"二级"_s);
        saveScreenshot(*search, u"customer_search"_s);
        search->save();
    }}});
    w->runAction(u"btn_Search"_s);
    EXPECT_TRUE(script.done());
    // The name box matches both customers, and the type choice leaves only 甲铺.
    ASSERT_EQ(w->grid()->shownRowCount(), 1);
    EXPECT_EQ(w->grid()->currentText(u"kh_name"_s), u"甲铺"_s);
}

} // namespace
