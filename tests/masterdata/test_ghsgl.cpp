/*
 * Exercises the supplier window TF_Ghsgl and the forms MasterData::registerForms registers with
 * FormRegistry. These are the add and modify record editors, the short-code dialog and the search
 * dialog. window() fetches the registered supplier window and activates it before returning it.
 * suppliers() counts suppliers by stored name. Modal dialogs are driven by ModalScript handlers
 * keyed by the dialog's object name. These handlers run when the dialog opens and report through
 * done() whether they ran. The account set already holds one built-in supplier with code 100001,
 * which the delete, forbid and short-code tests act on.
 */
#include "db/sql.h"
#include "edits.h"
#include "fixture.h"
#include "formregistry.h"
#include "masterdata.h"
#include "modalscript.h"
#include "services/session.h"
#include "tf_ghsgl.h"
#include "writeback.h"

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

namespace {

using namespace Qt::StringLiterals;

class GhsglTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::state() = {};
        Session::state().curOperatorName = u"张三"_s;
        // Forms must be registered before window() or the editors can be looked up. TearDown
        // clears the registry again.
        MasterData::registerForms();
    }
    void TearDown() override
    {
        FormRegistry::instance().clear();
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    static TF_Ghsgl &window()
    {
        // Activation reloads the window each time it is fetched, which the last test relies on to
        // see the state kept from before.
        auto *w = FormRegistry::instance().form<TF_Ghsgl>(u"TF_Ghsgl"_s);
        w->formActivate();
        return *w;
    }

    static int suppliers(const QString &name)
    {
        // The name is bound as a parameter, so names holding quotes or commas need no escaping.
        return Db::getSqlValue(u"select count(*) from jxc_ghsxx where ghs_name=?"_s, {name}).toInt();
    }
};

TEST_F(GhsglTest, AddEditorSavesAndAsksBeforeADuplicate)
{
    TF_Ghsgl &w = window();
    RecordEditor *add = w.editor(RecordEditor::Mode::Add);
    add->formActivate();
    EXPECT_EQ(add->windowTitle(), u"添加供货商"_s);
    // An empty supplier name is refused with a message, and nothing is written.
    EXPECT_EQ(add->saveValue(), false);
    EXPECT_EQ(m_messages.texts(), QStringList{u"供货商名称必须填写！"_s});

    // The typed apostrophe and comma are stored as their full-width forms, which is why
    // suppliers() is asked for A‘B，C.
    add->setText(u"ghs_name"_s, u"A'B,C"_s);
    add->setText(u"tZone"_s, u"新区"_s);
    // A non-zero opening amount makes the save also write one opening payable entry.
    add->setText(u"ghs_lwje"_s, u"500"_s);
    saveScreenshot(*add, u"supplier_add"_s);
    ASSERT_TRUE(add->saveValue());
    EXPECT_EQ(suppliers(u"A‘B，C"_s), 1);
    EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_ysyfk where k_djtxt='期初应付款'"_s).toInt(), 1);
    // The grid shows the new supplier only after reload. Two rows means the built-in supplier plus
    // this one.
    w.reload();
    EXPECT_EQ(w.grid()->rowCount(), 2);

    add->formActivate();
    add->setText(u"ghs_name"_s, u"A'B,C"_s);
    // A duplicate name asks for confirmation. No cancels the save, so the count stays at 1.
    m_messages.queue(Dialogs::Answer::No);
    EXPECT_FALSE(add->saveValue());
    EXPECT_EQ(m_messages.texts().last(), u"供货商名称已经存在，确认重复添加吗？"_s);
    EXPECT_EQ(suppliers(u"A‘B，C"_s), 1);
    saveScreenshot(w, u"supplier_window"_s);
}

TEST_F(GhsglTest, ModifyEditorTakesTheSupplierFromItsOpener)
{
    Partners::Party p;
    p.name = u"甲"_s;
    p.amount = 500;
    // add returns the new supplier's code, used below to load and check its record.
    const QString code = Partners::add(Partners::Kind::Supplier, p);
    auto *modi = FormRegistry::instance().form<RecordEditor>(u"TF_Ghsgl_Modi"_s);
    // The modify editor shows whatever record its opener sets before activation.
    modi->setRecord(Partners::record(Partners::Kind::Supplier, code));
    modi->formActivate();
    EXPECT_EQ(modi->text(u"ghs_name"_s), u"甲"_s);
    EXPECT_TRUE(modi->field(u"ghs_lwje"_s)->isEnabled());
    modi->setText(u"ghs_lwje"_s, u"800"_s);
    modi->setText(u"ghs_name"_s, u"乙"_s);
    saveScreenshot(*modi, u"supplier_modify"_s);
    ASSERT_TRUE(modi->saveValue());
    // The changed opening amount lands in k_ljje of that supplier's opening entry.
    EXPECT_EQ(Db::getSqlValue(u"select k_ljje from jxc_ysyfk_dj where k_ghskh=?"_s, {code}).toDouble(), 800);
    EXPECT_EQ(suppliers(u"乙"_s), 1);

    // The built-in supplier has no opening entry: the amount stays locked.
    modi->setRecord(Partners::record(Partners::Kind::Supplier, u"100001"_s));
    // The built-in supplier has no opening entry, so activation disables the amount field.
    modi->formActivate();
    EXPECT_FALSE(modi->field(u"ghs_lwje"_s)->isEnabled());
}

TEST_F(GhsglTest, DeleteRefusesTheBuiltInSupplierAndForbidToggles)
{
    TF_Ghsgl &w = window();
    ASSERT_TRUE(w.hasRows());
    // The only row is the built-in supplier, so delete is refused and its row remains.
    w.runAction(u"btn_Dele"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"该供货商为系统内置供货商，不能删除！"_s});
    EXPECT_EQ(suppliers(u"普通供货商"_s), 1);

    QMenu *menu = w.popupMenu();
    ASSERT_NE(menu, nullptr);
    auto *forbid = menu->findChild<QAction *>(u"btnRForbid"_s);
    ASSERT_NE(forbid, nullptr);
    forbid->trigger();
    EXPECT_EQ(Db::getSqlValue(u"select ghs_forbid from jxc_ghsxx where ghs_sn='100001'"_s).toInt(), 1);
    // Calls the popup's preparation directly, as opening the menu would, so the check mark
    // reflects the stored forbid flag of 1.
    w.descriptor().beforePopup(w, *menu);
    EXPECT_TRUE(forbid->isChecked());
    forbid->trigger();
    EXPECT_EQ(Db::getSqlValue(u"select ghs_forbid from jxc_ghsxx where ghs_sn='100001'"_s).toInt(), 0);
}

TEST_F(GhsglTest, ShortCodeDialogReturnsTheTypedCodeAndExitWritesNothing)
{
    TF_Ghsgl &w = window();
    QAction *item = w.popupMenu()->findChild<QAction *>(u"btnRJm"_s);
    ASSERT_NE(item, nullptr);
    {
        ModalScript script({{u"TF_Ghsgl_Jm"_s, [](QWidget *dialog) {
            auto *jm = static_cast<TF_Ghsgl_Jm *>(dialog);
            EXPECT_EQ(jm->shortCodeEdit()->text(), u"PTGHS"_s);
            EXPECT_EQ(jm->shortCodeEdit()->maxLength(), 20);
            saveScreenshot(*jm, u"partner_short_code"_s);
            // Rejecting closes the dialog without writing, so the stored short code stays as it
            // was.
            jm->reject();
        }}});
        item->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Db::getSqlValue(u"select ghs_jm from jxc_ghsxx where ghs_sn='100001'"_s), u"PTGHS"_s);
    {
        ModalScript script({{u"TF_Ghsgl_Jm"_s, [](QWidget *dialog) {
            auto *jm = static_cast<TF_Ghsgl_Jm *>(dialog);
            // The stored code comes back as PT1: the typed text is trimmed and upper-cased on
            // save.
            jm->shortCodeEdit()->setText(u" pt1 "_s);
            jm->save();
        }}});
        item->trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Db::getSqlValue(u"select ghs_jm from jxc_ghsxx where ghs_sn='100001'"_s), u"PT1"_s);
}

TEST_F(GhsglTest, SearchDialogCombinesByAndAndEmptyShowsEveryRow)
{
    // Two suppliers share a type but differ in zone, so only a filter on both fields picks out
    // one.
    for (const auto &[name, zone] : {std::pair{u"甲"_s, u"华北"_s}, std::pair{u"乙"_s, u"华南"_s}}) {
        Partners::Party p;
        p.name = name;
        p.zone = zone;
        p.typeName = u"A级供货商"_s;
        Partners::add(Partners::Kind::Supplier, p);
    }
    TF_Ghsgl &w = window();
    ASSERT_EQ(w.grid()->rowCount(), 3);
    {
        ModalScript script({{u"TF_Ghsgl_Search"_s, [](QWidget *dialog) {
            auto *search = static_cast<PartnerSearch *>(dialog);
            EXPECT_EQ(search->windowTitle(), u"供货商查找"_s);
            // Type and zone are combined with AND: of the two A-grade suppliers only the one in
            // the chosen zone remains.
            search->typeCombo()->setCurrentText(u"A级供货商"_s);
            search->zoneCombo()->setCurrentText(u"华南"_s);
            saveScreenshot(*search, u"supplier_search"_s);
            search->save();
        }}});
        w.runAction(u"btn_Search"_s);
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(w.grid()->shownRowCount(), 1);
    EXPECT_EQ(w.grid()->currentText(u"ghs_name"_s), u"乙"_s);
    {
        ModalScript script({{u"TF_Ghsgl_Search"_s, [](QWidget *dialog) {
            // Saving with nothing chosen removes the filter and shows all three rows again.
            static_cast<PartnerSearch *>(dialog)->save();
        }}});
        w.runAction(u"btn_Search"_s);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(w.grid()->shownRowCount(), 3);
}

// The key is looked for as typed and as the books store typed text, in any
// letter case, over code, name, short code, contact, telephone and address.
TEST_F(GhsglTest, KeySearchFindsTypedAndStoredForms)
{
    Partners::Party p;
    p.name = u"A'B,C"_s; // stored A‘B，C
    p.telephone = u"010-8888"_s;
    const QString code = Partners::add(Partners::Kind::Supplier, p);
    Partners::setShortCode(Partners::Kind::Supplier, code, u"ABC"_s);
    TF_Ghsgl &w = window();
    const struct
    {
        QString key;
        int shown;
    } cases[] = {{u"abc"_s, 1}, {u"010-8"_s, 1}, {u"A'B"_s, 1}, {u"B,C"_s, 1}, {u"普通"_s, 1}, {u"  "_s, 2},
                 {u"无此"_s, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        w.searchEdit()->setText(c.key);
        w.searchKeys();
        EXPECT_EQ(w.grid()->shownRowCount(), c.shown);
    }
    // The key and the filter stay for the next opening.
    w.searchEdit()->setText(u"abc"_s);
    w.searchKeys();
    // Closing and fetching the window again must bring back the same key and filter.
    w.reject();
    TF_Ghsgl &again = window();
    EXPECT_EQ(again.searchEdit()->text(), u"abc"_s);
    EXPECT_EQ(again.grid()->shownRowCount(), 1);
}

} // namespace
