// The partner editors' region panel and type buttons, the customer type
// list, the customer price list and the partner windows' print, export and
// import commands.
#include "apppaths.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "fixture.h"
#include "formregistry.h"
#include "lookupeditors.h"
#include "lookuppanel.h"
#include "masterdata.h"
#include "modalscript.h"
#include "preview.h"
#include "services/lookups.h"
#include "services/session.h"
#include "tf_ghsgl.h"
#include "tf_khbj.h"
#include "tf_khgl.h"
#include "tf_khgl_type.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using namespace Qt::StringLiterals;
using Partners::Kind;

class PartnerFormsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::state() = {};
        Session::state().curOperatorName = u"张三"_s;
        MasterData::registerForms();
    }
    void TearDown() override
    {
        FormRegistry::instance().clear();
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    // Returns the registry's editor for key; the same instance comes back on each call, as the
    // reopening tests rely on.
    static PartnerEditor &editor(const QString &key)
    {
        return *FormRegistry::instance().form<PartnerEditor>(key);
    }

    // setParty takes a row id, so this reads the id of the first row that Partners::record returns
    // for the code.
    static qint64 idOf(Kind kind, const QString &code)
    {
        return Partners::record(kind, code).at(0).integer(u"id"_s);
    }

    // Adds a customer of the given type code, with the type name read from jxc_khtype, and returns
    // the code Partners::add gives it.
    static QString customer(const QString &name, const QString &type)
    {
        Partners::Party p;
        p.name = name;
        p.typeCode = type;
        p.typeName = Db::getSqlValue(u"select kt_name from jxc_khtype where kt_sn=?"_s, {type});
        return Partners::add(Kind::Customer, p);
    }

    // Lists column 1 of the filter model, the region names in the order that the filter leaves
    // shown.
    static QStringList shownZones(LookupPanel &panel)
    {
        QStringList names;
        for (int r = 0; r < panel.filterModel()->rowCount(); ++r)
            names << panel.filterModel()->index(r, 1).data().toString();
        return names;
    }
};

// Each of the four editors: typing filters the hidden panel over code, name
// and short code, as typed or escaped; the button shows it; a choice copies
// the name; the add editors keep the region typed last.
TEST_F(PartnerFormsTest, RegionPanelFiltersAsTypedOrEscapedShownOrNot)
{
    // "A'B区" tests the apostrophe handling, and "北京" tests matching by short code.
    Lookups::add(Lookups::Table::Zone, u"A'B区"_s);
    Lookups::add(Lookups::Table::Zone, u"北京"_s);
    const struct
    {
        QString key;
        Kind kind;
        bool add;
    } editors[] = {{u"TF_Ghsgl_Add"_s, Kind::Supplier, true},
                   {u"TF_Ghsgl_Modi"_s, Kind::Supplier, false},
                   {u"TF_Khgl_Add"_s, Kind::Customer, true},
                   {u"TF_Khgl_Modi"_s, Kind::Customer, false}};
    for (const auto &c : editors) {
        SCOPED_TRACE(c.key.toStdString());
        PartnerEditor &e = editor(c.key);
        // Only the modify editors need a party; they edit the built-in partner 100001.
        if (!c.add)
            e.setParty(idOf(c.kind, u"100001"_s));
        e.formActivate();
        e.show();
        LookupPanel &panel = *e.zonePanel();
        EXPECT_TRUE(panel.isHidden());
        EXPECT_NE(e.noteLabel()->text(), QString());

        // Typing the ASCII apostrophe still finds the region stored with ‘, and the panel stays
        // hidden while it filters.
        e.setText(u"tZone"_s, u"A'B"_s); // stored as A‘B区
        EXPECT_EQ(shownZones(panel), QStringList{u"A‘B区"_s});
        EXPECT_TRUE(panel.isHidden());
        // "bj" matches neither code nor name, only 北京's short code.
        e.setText(u"tZone"_s, u"bj"_s); // the short code, any case
        EXPECT_EQ(shownZones(panel), QStringList{u"北京"_s});

        e.zoneButton()->click();
        EXPECT_TRUE(panel.isVisible());
        saveScreenshot(e, c.key.toLower() + u"_region_panel"_s);
        // Ok copies the focused row's name. After the "bj" filter the only row left is 北京.
        panel.button(LookupButton::Ok)->click();
        EXPECT_EQ(e.text(u"tZone"_s), u"北京"_s);
        EXPECT_TRUE(panel.isHidden());

        // After reject and reopen, the add editors still hold the region typed last. The modify
        // editors reload partner 100001, which has no region.
        e.reject();
        e.formActivate();
        EXPECT_EQ(e.text(u"tZone"_s), c.add ? u"北京"_s : QString()); // the built-in partners have none
        e.reject();
    }
}

TEST_F(PartnerFormsTest, F5SavesAndEscClosesWhileTheRegionPanelShows)
{
    PartnerEditor &e = editor(u"TF_Ghsgl_Add"_s);
    e.formActivate();
    e.show();
    e.setText(u"ghs_name"_s, u"甲"_s);
    e.zoneButton()->click();
    ASSERT_TRUE(e.zonePanel()->isVisible());
    // Focus is put in the panel grid, so F5 and Esc are pressed where a user in the open panel
    // would press them.
    e.zonePanel()->grid()->setFocus();
    QTest::keyClick(e.zonePanel()->grid(), Qt::Key_F5);
    // F5 saves the supplier "甲" once and closes the editor, even with focus in the panel.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_ghsxx where ghs_name='甲'"_s).toInt(), 1);
    EXPECT_FALSE(e.isVisible());

    e.formActivate();
    e.show();
    e.zoneButton()->click();
    QTest::keyClick(e.zonePanel()->grid(), Qt::Key_Escape);
    EXPECT_FALSE(e.isVisible());
}

// "添加(F8)" opens the region editor with the editor's word; the panel reads
// the regions again afterwards.
TEST_F(PartnerFormsTest, RegionAddOpensTheRegionEditorAndReadsTheRegionsAgain)
{
    PartnerEditor &e = editor(u"TF_Khgl_Modi"_s);
    e.setParty(idOf(Kind::Customer, u"100001"_s));
    e.formActivate();
    e.show();
    e.zoneButton()->click();
    // The count is taken after the panel opened, so the added region must show as exactly one more
    // row.
    const int before = e.zonePanel()->shownRowCount();
    ModalScript script({{u"TF_Zone"_s, [](QWidget *w) {
                             auto *zones = static_cast<LookupEditor *>(w);
                             zones->addRecord();
                             zones->findChild<QLineEdit *>(u"tname"_s)->setText(u"新疆"_s);
                             EXPECT_TRUE(zones->saveEntry());
                             // exitWithWriteBack returns to the region panel, which must then read
                             // the regions again.
                             zones->exitWithWriteBack();
                         }}});
    e.zonePanel()->button(LookupButton::Add)->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(e.zonePanel()->shownRowCount(), before + 1);
    e.reject();
}

TEST_F(PartnerFormsTest, SupplierTypeButtonWritesTheTypeBack)
{
    PartnerEditor &e = editor(u"TF_Ghsgl_Modi"_s);
    e.setParty(idOf(Kind::Supplier, u"100001"_s));
    e.formActivate();
    e.show();
    ModalScript script({{u"TF_Ghsgl_Type"_s, [](QWidget *w) {
                             auto *types = static_cast<LookupEditor *>(w);
                             types->addRecord();
                             types->findChild<QLineEdit *>(u"tname"_s)->setText(u"D级供货商"_s);
                             EXPECT_TRUE(types->saveEntry());
                             // Exiting with write-back puts the new type "D级供货商" into the editor's
                             // comType.
                             types->exitWithWriteBack();
                         }}});
    e.typeButton()->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(e.text(u"comType"_s), u"D级供货商"_s);
    e.reject();
}

// "确定" and a double click write the type back, "退出" does not; the
// built-in customer's modify editor keeps the retail type.
TEST_F(PartnerFormsTest, CustomerTypeListWritesBackButNotToTheBuiltInCustomer)
{
    // This customer starts with type 1001, so the modify case can show a change to 1002.
    const QString code = customer(u"乙"_s, u"1001"_s);
    const auto chooseIn = [](const QString &type, const QString &button) {
        // Builds a script step that focuses the given type in TF_Khgl_Type and presses the given
        // button.
        return ModalScript::Step{u"TF_Khgl_Type"_s, [type, button](QWidget *w) {
                                     auto *list = static_cast<TF_Khgl_Type *>(w);
                                     list->reload(type);
                                     list->runAction(button);
                                 }};
    };
    const struct
    {
        const char *name;
        QString key;
        QString party;
        QString type;
        QString button;
        QString expected;
    } cases[] = {
        {"add, 确定", u"TF_Khgl_Add"_s, {}, u"1003"_s, u"btnOK"_s, u"1003"_s},
        {"add, 退出", u"TF_Khgl_Add"_s, {}, u"1004"_s, u"btnExit"_s, u"1000"_s},
        {"modify, 确定", u"TF_Khgl_Modi"_s, code, u"1002"_s, u"btnOK"_s, u"1002"_s},
        {"built-in, 确定", u"TF_Khgl_Modi"_s, u"100001"_s, u"1002"_s, u"btnOK"_s, u"1000"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PartnerEditor &e = editor(c.key);
        if (!c.party.isEmpty())
            e.setParty(idOf(Kind::Customer, c.party));
        e.formActivate();
        e.show();
        // Only the modify case checks the starting type; the built-in customer and the add editor
        // start elsewhere.
        if (c.party == code) {
            EXPECT_EQ(e.code(u"comType"_s), u"1001"_s);
        }
        ModalScript script({chooseIn(c.type, c.button)});
        e.typeButton()->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(e.code(u"comType"_s), c.expected);
        e.reject();
    }
    // The double click writes back as "确定" does.
    PartnerEditor &e = editor(u"TF_Khgl_Add"_s);
    e.formActivate();
    e.show();
    ModalScript script({{u"TF_Khgl_Type"_s, [](QWidget *w) {
                             auto *list = static_cast<TF_Khgl_Type *>(w);
                             saveScreenshot(*list, u"customer_type_list"_s);
                             list->reload(u"1005"_s);
                             // Emitting rowDoubleClicked on the focused row (type 1005) must write
                             // back as btnOK does.
                             emit list->grid()->rowDoubleClicked(list->grid()->currentRow());
                         }}});
    e.typeButton()->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(e.code(u"comType"_s), u"1005"_s);
    e.reject();
}

TEST_F(PartnerFormsTest, TypeRenameReachesTheCustomersAndTheOpenCustomerWindow)
{
    // Two customers get type 1001 and one gets 1002, so the rename must reach exactly two rows.
    customer(u"甲"_s, u"1001"_s);
    customer(u"乙"_s, u"1001"_s);
    customer(u"丙"_s, u"1002"_s);
    FormRegistry &forms = FormRegistry::instance();
    auto *customers = forms.form<TF_Khgl>(u"TF_Khgl"_s);
    // The customer window is opened first, so the test can check that it shows the new name
    // without being reopened.
    customers->formActivate();

    auto *list = forms.form<TF_Khgl_Type>(u"TF_Khgl_Type"_s);
    list->formActivate();
    list->reload(u"1001"_s);
    ModalScript script({{u"TF_Khgl_Type_Sele"_s, [&](QWidget *w) {
                             auto *dialog = static_cast<RecordEditor *>(w);
                             EXPECT_EQ(dialog->text(u"tname"_s), u"一级"_s);
                             // A name of only spaces fails with the required-name message, then
                             // "批发一级" saves.
                             dialog->setText(u"tname"_s, u"  "_s);
                             EXPECT_FALSE(dialog->saveValue());
                             dialog->setText(u"tname"_s, u"批发一级"_s);
                             saveScreenshot(*dialog, u"customer_type_rename"_s);
                             EXPECT_TRUE(dialog->saveValue());
                         }}});
    list->runAction(u"btnModi"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(m_messages.texts(), QStringList{u"级别名称必须填写！"_s});
    EXPECT_EQ(list->grid()->currentText(u"kt_name"_s), u"批发一级"_s);
    // The rename is copied to the kt_name of both type-1001 customers in jxc_khxx.
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_khxx where kt_name='批发一级'"_s).toInt(), 2);
    QStringList shown;
    // In the open window's ktname column, "批发一级" appears twice and "二级" once.
    for (int r = 0; r < customers->grid()->rowCount(); ++r)
        shown << customers->grid()->text(r, u"ktname"_s);
    EXPECT_EQ(shown.count(u"批发一级"_s), 2);
    EXPECT_EQ(shown.count(u"二级"_s), 1);
}

// The price list of the focused customer: the goods panel filters while
// hidden, a goods chosen there adds a price through the price dialog, a
// price row modifies, delete asks.
TEST_F(PartnerFormsTest, CustomerPriceListAddsModifiesAndDeletesPrices)
{
    {
        Db::Tx tx;
        // G3 is then disabled with g_jy=1, so the goods panel lists only G1 and G2.
        Db::execSql(u"insert into jxc_goods (g_sn,g_name,g_jm,g_jj,g_sj) values "
                    u"('G1','铅笔','QB',1.5,2), ('G2','钢笔','GB',8,12), ('G3','停用笔','TYB',1,1)"_s);
        Db::execSql(u"update jxc_goods set g_jy=1 where g_sn='G3'"_s);
        tx.commit();
    }
    const QString code = customer(u"老王"_s, u"1000"_s);
    FormRegistry &forms = FormRegistry::instance();
    auto *customers = forms.form<TF_Khgl>(u"TF_Khgl"_s);
    customers->formActivate();
    // reload focuses "老王", whose price list btn_Khbj then opens.
    customers->reload(code);

    auto *prices = forms.form<TF_Khbj>(u"TF_Khbj"_s);
    {
        // The first opening is modal; the title must carry the customer's name, and the script
        // closes it.
        ModalScript script({{u"TF_Khbj"_s, [&](QWidget *) {
                                 EXPECT_EQ(prices->windowTitle(), u"客户报价--老王"_s);
                                 prices->reject();
                             }}});
        customers->runAction(u"btn_Khbj"_s);
        EXPECT_TRUE(script.done());
    }
    // After that opening the price form keeps the customer's code, and it is then shown without a
    // modal loop.
    EXPECT_EQ(prices->customer(), code);
    prices->formActivate();
    prices->show();
    LookupPanel &panel = *prices->goodsPanel();
    EXPECT_EQ(panel.shownRowCount(), 2); // not the disabled goods
    // Typing "gb" filters the hidden panel to 钢笔 by its short code, without showing the panel.
    QTest::keyClicks(prices->goodsBox(), u"gb"_s);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(panel.shownRowCount(), 1);
    prices->runAction(u"btn_Add"_s);
    EXPECT_TRUE(panel.isVisible());
    saveScreenshot(*prices, u"customer_price_list_goods"_s);
    {
        ModalScript script({{u"TF_Khbj_Sele"_s, [](QWidget *w) {
                                 auto *dialog = static_cast<TF_Khbj_Sele *>(w);
                                 EXPECT_EQ(dialog->windowTitle(), u"添加报价"_s);
                                 // The dialog offers 8, G2's g_jj and not its g_sj of 12. The test
                                 // saves 11 with a note.
                                 EXPECT_EQ(dialog->priceEdit()->value(), 8);
                                 dialog->priceEdit()->setValue(11);
                                 dialog->noteEdit()->setText(u"老客户"_s);
                                 EXPECT_TRUE(dialog->save());
                             }}});
        panel.choose();
        EXPECT_TRUE(script.done());
    }
    // The goods box keeps "gb" after the add, and the grid shows the one new price, for 钢笔.
    EXPECT_EQ(prices->goodsBox()->text(), u"gb"_s);
    EXPECT_EQ(prices->grid()->rowCount(), 1);
    EXPECT_EQ(prices->grid()->currentText(u"g_name"_s), u"钢笔"_s);
    saveScreenshot(*prices, u"customer_price_list"_s);
    {
        ModalScript script({{u"TF_Khbj_Sele"_s, [](QWidget *w) {
                                 auto *dialog = static_cast<TF_Khbj_Sele *>(w);
                                 EXPECT_EQ(dialog->windowTitle(), u"修改报价"_s);
                                 EXPECT_EQ(dialog->priceEdit()->value(), 11);
                                 dialog->priceEdit()->setValue(10);
                                 EXPECT_TRUE(dialog->save());
                             }}});
        // Double-clicking the price row opens the modify dialog on 11, and the test saves 10.
        emit prices->grid()->rowDoubleClicked(prices->grid()->currentRow());
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(prices->grid()->currentText(u"kb_dj"_s).toDouble(), 10);
    // A No answer keeps the row and a Yes answer removes it. Both answers come from the same
    // confirm message, so it is recorded twice.
    m_messages.queue(Dialogs::Answer::No);
    prices->runAction(u"btn_Dele"_s);
    EXPECT_EQ(prices->grid()->rowCount(), 1);
    m_messages.queue(Dialogs::Answer::Yes);
    prices->runAction(u"btn_Dele"_s);
    EXPECT_EQ(prices->grid()->rowCount(), 0);
    prices->reject();
    EXPECT_EQ(m_messages.texts(),
              (QStringList{u"您确定要删除当前客户报价吗！"_s, u"您确定要删除当前客户报价吗！"_s}));
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_khbj"_s).toInt(), 0);
}

// 打印 prints the shown partners only; 导出 writes the shown rows; 导入
// opens the import wizard.
TEST_F(PartnerFormsTest, PrintExportAndImportOfBothWindows)
{
    // The shipped files are installed so that printing and exporting find what they need.
    AppPaths::installShipped(u":/shipped"_s);
    Partners::Party p;
    p.name = u"甲商行"_s;
    // Each window then shows two partners named differently: the built-in one and "甲商行".
    Partners::add(Kind::Supplier, p);
    customer(u"甲商行"_s, u"1000"_s);
    const struct
    {
        QString key;
        QString expectedTitle;
    } windows[] = {{u"TF_Ghsgl"_s, u"供货商信息"_s}, {u"TF_Khgl"_s, u"客户信息"_s}};
    for (const auto &c : windows) {
        SCOPED_TRACE(c.key.toStdString());
        auto *w = FormRegistry::instance().form<RecordList>(c.key);
        w->formActivate();
        ASSERT_EQ(w->grid()->shownRowCount(), 2);
        // The search narrows both windows to "甲商行", so the print must hold one row, not two.
        w->searchEdit()->setText(u"甲"_s);
        w->searchKeys();
        ASSERT_EQ(w->grid()->shownRowCount(), 1);
        int printed = -1;
        ModalScript script({{u"TF_Preview"_s, [&](QWidget *preview) {
                                 auto *shown = static_cast<TF_Preview *>(preview);
                                 // The first data band of the previewed document is counted, and
                                 // that count must equal the shown rows.
                                 printed = int(shown->document().dataRows.first().rows.size());
                                 saveScreenshot(*shown, c.key.toLower() + u"_print"_s);
                                 shown->close();
                             }}});
        w->runAction(u"btn_Print"_s);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(printed, 1);

        const QString file = home() + u"/"_s + c.key + u".xlsx"_s;
        // The queued path answers the file dialog, so the export must create that file.
        m_files.queue(file);
        w->runAction(u"btn_Export"_s);
        EXPECT_TRUE(QFile::exists(file));

        m_messages.clear();
        {
            // The inner scope ends the import script before the test checks that no message
            // appeared.
            ModalScript importScript({{c.key + u"_Import"_s, [](QWidget *wizard) { wizard->close(); }}});
            w->runAction(u"btn_Import"_s);
            EXPECT_TRUE(importScript.done());
        }
        EXPECT_TRUE(m_messages.texts().isEmpty());
        // The search is cleared and rerun so the window returns to its unfiltered list.
        w->searchEdit()->clear();
        w->searchKeys();
    }
}

} // namespace
