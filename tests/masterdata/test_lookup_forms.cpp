/*
 * Drives the master-data lookup pickers, lookup editors and price chooser through FormRegistry and
 * checks what they write back into the forms that opened them. SetUp registers the real forms with
 * MasterData::registerForms. A test then registers a StandIn or PriceStandIn factory under a
 * target key, so a bare combo or money edit receives the write-back and can be read directly. The
 * caller word set on a picker or editor decides which target it writes into. ModalScript answers
 * the modal editors that the pickers open, and m_messages records message boxes and feeds them
 * queued answers. TearDown clears the registry and removes every WriteBack target key, so no
 * StandIn factory outlives its test.
 */
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "formregistry.h"
#include "lookupeditors.h"
#include "lookuppickers.h"
#include "masterdata.h"
#include "modalscript.h"
#include "recordeditor.h"
#include "services/session.h"
#include "tf_price.h"
#include "writeback.h"
#include "edits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace Qt::StringLiterals;
using WriteBack::Picker;

// A target not built yet: a form with the combo the write-back fills.
class StandIn : public FormDialog
{
public:
    // Only a layout and one combo named comboName are built, so the write-back has nothing else to
    // fill and the test finds the combo again by that name.
    explicit StandIn(const QString &comboName, QWidget *parent = nullptr)
        : FormDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        auto *combo = new QComboBox(this);
        combo->setObjectName(comboName);
        layout->addWidget(combo);
    }
};

// Each test gets a fresh account set, registered master-data forms and a session with only the
// operator name set.
class LookupFormsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The whole session state is reset before the operator name is set, so values left by an
        // earlier test cannot leak in.
        Session::state() = {};
        Session::state().curOperatorName = u"张三"_s;
        MasterData::registerForms();
    }
    void TearDown() override
    {
        // Besides clear(), each write-back target key is removed, because standIn() registers
        // StandIn factories under exactly those keys.
        FormRegistry::instance().clear();
        for (const WriteBack::Row &row : WriteBack::rows())
            FormRegistry::instance().remove(row.targetKey);
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    // Registers a StandIn factory under key, has the registry build or return that form, and hands
    // back its combo so the test can watch what the write-back puts in it.
    static QComboBox *standIn(const QString &key, const QString &comboName)
    {
        FormRegistry &r = FormRegistry::instance();
        r.add(key, [comboName](QWidget *owner) -> FormDialog * { return new StandIn(comboName, owner); });
        return r.form(key)->findChild<QComboBox *>(comboName);
    }

    // Lists the item texts in display order, including empty ones, so expected lists can be
    // compared whole.
    static QStringList items(const QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

    // All statements run in one transaction that is committed only after the last one.
    static void run(const QStringList &statements)
    {
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql);
        tx.commit();
    }

    // The caller word is set before formActivate so the activation already knows its opener; tests
    // pass an empty word when no opener is involved.
    static LookupPicker &picker(const QString &key, const QString &word)
    {
        auto *p = FormRegistry::instance().form<LookupPicker>(key);
        p->setCallerWord(word);
        p->formActivate();
        return *p;
    }
};

TEST_F(LookupFormsTest, EveryWriteBackRowRefillsItsTargetAndSelectsTheName)
{
    // Fields are the picker kind, the caller word, the target form key, the combo name, the name
    // to select, the expected combo items after the refill, and the item data expected for that
    // name (empty means not checked).
    struct Case { Picker picker; QString word; QString key; QString combo; QString name; QStringList items; QString code; };
    // The expected department list ends with the add-new item, whose data is checked to be "-1"
    // further down.
    const QStringList departments{u"默认部门"_s, u"生产部"_s, u"设备部"_s, u"工程部"_s, u"其他部门"_s, u"添加新部门..."_s};
    // The expected customer types are read from jxc_khtype in id order, so the list follows the
    // table; its size is pinned to 6 below.
    const QStringList customerTypes = [] {
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(u"select kt_name from jxc_khtype order by id"_s))
            out << r.text(u"kt_name"_s);
        return out;
    }();
    // The lists differ by opener. The color and shelf combos of spxxgl_add and spxxgl_modi have no
    // add-new item, but those of cgjh_goods_add start with one. Every unit list starts with its
    // add-new item. Supplier-type lists start with an empty item.
    const Case cases[] = {
        {Picker::Color, u"spxxgl_add"_s, u"TF_Spxxgl_Add"_s, u"comColor"_s, u"红色"_s, {u"蓝色"_s, u"红色"_s}, {}},
        {Picker::Color, u"spxxgl_modi"_s, u"TF_Spxxgl_Modi"_s, u"comColor"_s, u"红色"_s, {u"蓝色"_s, u"红色"_s}, {}},
        {Picker::Color, u"cgjh_goods_add"_s, u"TF_Cgjh_Goods_Add"_s, u"comColor"_s, u"蓝色"_s, {u"增加新颜色..."_s, u"蓝色"_s, u"红色"_s}, {}},
        {Picker::Unit, u"spxxgl_add"_s, u"TF_Spxxgl_Add"_s, u"ComDw"_s, u"台"_s, {u"增加新单位..."_s, u"套"_s, u"台"_s}, {}},
        {Picker::Unit, u"spxxgl_modi"_s, u"TF_Spxxgl_Modi"_s, u"ComDw"_s, u"台"_s, {u"增加新单位..."_s, u"套"_s, u"台"_s}, {}},
        {Picker::Unit, u"cgjh_goods_add"_s, u"TF_Cgjh_Goods_Add"_s, u"ComDw"_s, u"套"_s, {u"增加新单位..."_s, u"套"_s, u"台"_s}, {}},
        {Picker::Shelf, u"spxxgl_add"_s, u"TF_Spxxgl_Add"_s, u"comHjxx"_s, u"默认货架"_s, {u"默认货架"_s}, {}},
        {Picker::Shelf, u"spxxgl_modi"_s, u"TF_Spxxgl_Modi"_s, u"comHjxx"_s, u"默认货架"_s, {u"默认货架"_s}, {}},
        {Picker::Shelf, u"cgjh_goods_add"_s, u"TF_Cgjh_Goods_Add"_s, u"comHjxx"_s, u"默认货架"_s, {u"增加新货架..."_s, u"默认货架"_s}, {}},
        {Picker::Department, u"bmly"_s, u"TF_Bmly"_s, u"comDept"_s, u"设备部"_s, departments, u"100003"_s},
        {Picker::Department, u"bmth"_s, u"TF_Bmth"_s, u"comDept"_s, u"设备部"_s, departments, u"100003"_s},
        {Picker::Department, u"scrk"_s, u"TF_Scrk"_s, u"comDept"_s, u"设备部"_s, departments, u"100003"_s},
        {Picker::Department, u"sctk"_s, u"TF_Sctk"_s, u"comDept"_s, u"设备部"_s, departments, u"100003"_s},
        {Picker::SupplierType, u"ghsgl_add"_s, u"TF_Ghsgl_Add"_s, u"comType"_s, u"B级供货商"_s, {u""_s, u"A级供货商"_s, u"B级供货商"_s, u"C级供货商"_s}, {}},
        {Picker::SupplierType, u"ghsgl_modi"_s, u"TF_Ghsgl_Modi"_s, u"comType"_s, u"B级供货商"_s, {u""_s, u"A级供货商"_s, u"B级供货商"_s, u"C级供货商"_s}, {}},
        {Picker::CustomerType, u"khgl_add"_s, u"TF_Khgl_Add"_s, u"comType"_s, customerTypes.value(2), customerTypes, u"1002"_s},
        {Picker::CustomerType, u"khgl_modi"_s, u"TF_Khgl_Modi"_s, u"comType"_s, customerTypes.value(2), customerTypes, u"1002"_s},
    };
    EXPECT_EQ(customerTypes.size(), 6);
    for (const Case &c : cases) {
        const std::string what = (c.word + u' ' + c.key).toStdString();
        // Before standIn() creates the target form, writeBack must return false; it only writes
        // into a target that already exists.
        EXPECT_FALSE(WriteBack::writeBack(c.picker, c.word, c.name)) << what << ": target not made yet";
        QComboBox *combo = standIn(c.key, c.combo);
        // The "stale" item proves that the write-back empties the combo before refilling it; if
        // items were appended, the item list would no longer match c.items.
        combo->addItem(u"stale"_s);
        EXPECT_TRUE(WriteBack::writeBack(c.picker, c.word, c.name)) << what;
        EXPECT_EQ(items(combo), c.items) << what;
        EXPECT_EQ(combo->currentText(), c.name) << what;
        // Only the department and customer-type cases carry a code to compare against the selected
        // item's data.
        if (!c.code.isEmpty()) {
            EXPECT_EQ(combo->currentData().toString(), c.code) << what;
        }
        if (c.picker == Picker::Department) {
            EXPECT_EQ(combo->itemData(combo->count() - 1).toString(), u"-1"_s) << what;
        }
        // A name missing from the refilled list still counts as written (true) but leaves nothing
        // selected, so the index is -1.
        EXPECT_TRUE(WriteBack::writeBack(c.picker, c.word, u"absent"_s)) << what;
        EXPECT_EQ(combo->currentIndex(), -1) << what;
        // Several cases share a key, such as TF_Spxxgl_Add for color, unit and shelf, so the key
        // is removed before the next case; that case's first writeBack then sees no target again.
        FormRegistry::instance().remove(c.key);
    }
}

// The words "spxxgl_dw", "" and "foo" name no write-back target, so writeBack returns false and
// leaves the combo alone, even though TF_Spxxgl_Add exists with a ComDw combo.
TEST_F(LookupFormsTest, WordsWithoutATargetWriteNothing)
{
    QComboBox *combo = standIn(u"TF_Spxxgl_Add"_s, u"ComDw"_s);
    combo->addItem(u"kept"_s);
    for (const QString &word : {u"spxxgl_dw"_s, u""_s, u"foo"_s})
        EXPECT_FALSE(WriteBack::writeBack(Picker::Unit, word, u"台"_s)) << word.toStdString();
    EXPECT_EQ(items(combo), QStringList{u"kept"_s});
}

TEST_F(LookupFormsTest, ColourAddedFromThePickerIsSelectedInTheOpenerAndExitKeepsIt)
{
    QComboBox *combo = standIn(u"TF_Spxxgl_Add"_s, u"comColor"_s);
    // The word spxxgl_add makes the picker write into the comColor combo of TF_Spxxgl_Add.
    LookupPicker &p = picker(u"TF_Color"_s, u"spxxgl_add"_s);
    saveScreenshot(p, u"lookup_color"_s);
    // The handler runs when btnAdd shows the TF_Color_Add editor modally; it checks the title, the
    // 16-character limit and the empty start text.
    ModalScript script({{u"TF_Color_Add"_s, [this](QWidget *w) {
        auto *e = static_cast<RecordEditor *>(w);
        EXPECT_EQ(e->windowTitle(), u"颜色"_s);
        EXPECT_EQ(e->fieldAs<QLineEdit>(u"tname"_s)->maxLength(), 16);
        EXPECT_EQ(e->text(u"tname"_s), u""_s);
        saveScreenshot(*e, u"lookup_color_add"_s);
        // A name of only spaces is refused with the required-name message, and the editor stays
        // open for the second try.
        e->setText(u"tname"_s, u"  "_s);
        EXPECT_FALSE(e->saveValue());
        EXPECT_EQ(m_messages.texts(), QStringList{u"颜色名称必须填写！"_s});
        // The name " A'B " is saved trimmed and with its ASCII apostrophe stored as ‘, which is
        // why "A‘B" is expected in both the combo and the grid.
        e->setText(u"tname"_s, u" A'B "_s);
        EXPECT_TRUE(e->saveValue());
    }}});
    p.runAction(u"btnAdd"_s);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(combo->currentText(), u"A‘B"_s);
    EXPECT_EQ(p.grid()->currentText(u"color_name"_s), u"A‘B"_s);
    // Leaving with btnExit writes back the same focused row again, so the opener keeps "A‘B"
    // selected.
    p.runAction(u"btnExit"_s);
    EXPECT_EQ(combo->currentText(), u"A‘B"_s);
}

TEST_F(LookupFormsTest, DeletingRefillsTheOpenerAndSelectsTheRowFocusedAfter)
{
    QComboBox *combo = standIn(u"TF_Spxxgl_Modi"_s, u"ComDw"_s);
    LookupPicker &p = picker(u"TF_Dwgl"_s, u"spxxgl_modi"_s);
    saveScreenshot(p, u"lookup_units"_s);
    // The grid must start on "套", so that is the row the delete removes.
    ASSERT_EQ(p.grid()->currentText(u"dw_name"_s), u"套"_s);
    // The queued Yes answers the delete confirmation; without it the delete would not go ahead.
    m_messages.queue(Dialogs::Answer::Yes);
    p.runAction(u"btnDel"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除该单位信息吗！"_s});
    // After the refill only the add-new item and "台" are left, and the selection follows the grid
    // row focused after the delete.
    EXPECT_EQ(items(combo), (QStringList{u"增加新单位..."_s, u"台"_s}));
    EXPECT_EQ(combo->currentText(), p.grid()->currentText(u"dw_name"_s));
    EXPECT_EQ(combo->currentText(), u"台"_s);
}

TEST_F(LookupFormsTest, ShelfAndDepartmentGuardsAndTheDepartmentRename)
{
    // There is no opener word, because only the pickers' own guards and dialogs are exercised
    // here.
    LookupPicker &shelves = picker(u"TF_HJxx"_s, {});
    saveScreenshot(shelves, u"lookup_shelves"_s);
    // The focused shelf is the default one, so the delete is refused with the default-shelf
    // message.
    shelves.runAction(u"btnDel"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"默认货架不能删除！"_s});

    // The shelf add dialog keeps its last text; the unit add dialog clears.
    for (const QString &key : {u"TF_HJxx"_s, u"TF_Dwgl"_s}) {
        LookupPicker &p = picker(key, {});
        const QString editorName = LookupPicker::kind(key).editorName;
        // In round 0 the name "二号" is saved. Round 1 reopens the add editor and checks which text
        // it still holds, then cancels with reject.
        for (int round = 0; round < 2; ++round) {
            // The handler captures round, key and editorName by reference; this works because the
            // script lives only within one round of the loop.
            ModalScript script({{editorName, [&](QWidget *w) {
                auto *e = static_cast<RecordEditor *>(w);
                if (round == 0) {
                    saveScreenshot(*e, editorName.toLower());
                    e->setText(u"tname"_s, u"二号"_s);
                    EXPECT_TRUE(e->saveValue());
                } else {
                    EXPECT_EQ(e->text(u"tname"_s), key == u"TF_HJxx" ? u"二号"_s : u""_s) << key.toStdString();
                    e->reject();
                }
            }}});
            p.runAction(u"btnAdd"_s);
            EXPECT_TRUE(script.done());
        }
    }

    // A jxc_bmlyd row that refers to department 100001 makes that department in use, so the delete
    // below is refused.
    run({u"insert into jxc_bmlyd (de_sn) values ('100001')"_s});
    QComboBox *combo = standIn(u"TF_Bmth"_s, u"comDept"_s);
    LookupPicker &depts = picker(u"TF_Dept"_s, u"bmth"_s);
    saveScreenshot(depts, u"lookup_departments"_s);
    // Messages from the shelf part are cleared so that only the department refusal is compared.
    m_messages.clear();
    depts.runAction(u"btnDel"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"该部门已经在使用，不能删除！"_s});

    // TF_Dept_Sele is the editor that btnModi opens on the focused department, which starts as
    // "默认部门".
    ModalScript script({{u"TF_Dept_Sele"_s, [](QWidget *w) {
        auto *e = static_cast<RecordEditor *>(w);
        EXPECT_EQ(e->text(u"tname"_s), u"默认部门"_s);
        saveScreenshot(*e, u"lookup_department_modify"_s);
        e->setText(u"tname"_s, u"总部"_s);
        EXPECT_TRUE(e->saveValue());
    }}});
    depts.runAction(u"btnModi"_s);
    EXPECT_TRUE(script.done());
    // btnOK writes the renamed department into the comDept combo of TF_Bmth; the name changes to
    // "总部" while the code stays 100001.
    depts.runAction(u"btnOK"_s);
    EXPECT_EQ(combo->currentText(), u"总部"_s);
    EXPECT_EQ(combo->currentData().toString(), u"100001"_s);
}

// Each listed lookup editor must show its grid inside the only page of the cxPage tab widget, and
// that page must carry the given caption.
TEST_F(LookupFormsTest, EachLookupEditorKeepsItsGridOnACaptionedPage)
{
    struct Case
    {
        QString form;
        QString page;
    };
    const Case cases[] = {
        {u"TF_Zone"_s, u"所属地区设置"_s},
        {u"TF_Ghsgl_Type"_s, u"供货商类型设置"_s},
    };
    for (const Case &c : cases) {
        auto *editor = FormRegistry::instance().form<LookupEditor>(c.form);
        editor->formActivate();
        auto *pages = editor->findChild<QTabWidget *>(u"cxPage"_s);
        ASSERT_NE(pages, nullptr) << c.form.toStdString();
        ASSERT_EQ(pages->count(), 1) << c.form.toStdString();
        EXPECT_EQ(pages->tabText(0), c.page);
        // The grid has to lie under page 0 itself, not merely somewhere else in the editor.
        EXPECT_TRUE(pages->widget(0)->isAncestorOf(editor->grid())) << c.form.toStdString();
        EXPECT_GT(editor->grid()->rowCount(), 0) << c.form.toStdString();
    }
}

TEST_F(LookupFormsTest, RegionEditorAddsFindsAndGuardsRegions)
{
    auto *zones = FormRegistry::instance().form<LookupEditor>(u"TF_Zone"_s);
    zones->formActivate();
    auto *panel = zones->findChild<QWidget *>(u"RzPanel_Operate"_s);
    // The edit panel stays hidden until btnAdd. While it shows, btnAdd is disabled so a second add
    // cannot start.
    EXPECT_TRUE(panel->isHidden());
    zones->runAction(u"btnAdd"_s);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(zones->button(u"btnAdd"_s)->isEnabled());
    auto *name = zones->findChild<QLineEdit *>(u"tname"_s);
    EXPECT_EQ(name->maxLength(), 16);
    name->setText(u" "_s);
    // A blank name fails and keeps the panel open. The single message checked below comes from
    // this attempt.
    EXPECT_FALSE(zones->saveEntry());
    EXPECT_FALSE(panel->isHidden());
    name->setText(u"A-B"_s);
    zones->findChild<QCheckBox *>(u"chkDefault"_s)->setChecked(true);
    // Saving "A-B" with the default box checked stores the short code z_jm as "A-B" too. The query
    // then reads name, short code and flag of the default region as "A-B|A-B|1".
    EXPECT_TRUE(zones->saveEntry());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(m_messages.texts(), QStringList{u"地区名称必须填写！"_s});
    EXPECT_EQ(Db::getSqlValue(u"select z_name||'|'||z_jm||'|'||z_default from jxc_zone where z_default=1"_s),
              u"A-B|A-B|1"_s);

    // The search text narrows the grid to the one matching region. It is cleared afterwards so the
    // following reload sees every row.
    zones->searchEdit()->setText(u"A-B"_s);
    EXPECT_EQ(zones->grid()->shownRowCount(), 1);
    saveScreenshot(*zones, u"lookup_regions"_s);
    zones->searchEdit()->clear();

    // The inserted customer row names "地市区域"; reload("100002") is expected to focus that region,
    // so the delete is refused.
    run({u"insert into jxc_khxx (kh_sn,z_name) values ('K1','地市区域')"_s});
    zones->reload(u"100002"_s);
    m_messages.clear();
    zones->runAction(u"btnDel"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"该地区供货商在使用，不能删除！"_s});
}

TEST_F(LookupFormsTest, SupplierTypeEditorWritesBackOnExitOnly)
{
    QComboBox *combo = standIn(u"TF_Ghsgl_Add"_s, u"comType"_s);
    auto *types = FormRegistry::instance().form<LookupEditor>(u"TF_Ghsgl_Type"_s);
    types->setCallerWord(u"ghsgl_add"_s);
    types->formActivate();
    // This editor has no search box, unlike the region editor.
    EXPECT_EQ(types->searchEdit(), nullptr);
    types->runAction(u"btnAdd"_s);
    auto *name = types->findChild<QLineEdit *>(u"tname"_s);
    EXPECT_EQ(name->maxLength(), 32);
    name->setText(u""_s);
    EXPECT_FALSE(types->saveEntry());
    EXPECT_EQ(m_messages.texts(), QStringList{u"供货商类型名称必须填写！"_s});
    name->setText(u"D级"_s);
    EXPECT_TRUE(types->saveEntry());
    saveScreenshot(*types, u"lookup_supplier_types"_s);
    // Closing with reject writes nothing, so the opener's combo stays empty.
    types->reject();
    EXPECT_EQ(combo->count(), 0);
    types->formActivate();
    // reload focuses the row whose gt_sn belongs to "D级", and btnExit writes that row back. The
    // refilled combo then starts with its empty item.
    types->reload(Db::getSqlValue(u"select gt_sn from jxc_ghstype where gt_name='D级'"_s));
    types->runAction(u"btnExit"_s);
    EXPECT_EQ(combo->currentText(), u"D级"_s);
    EXPECT_EQ(combo->itemText(0), u""_s);
}

// A line editor not built yet: a form with its price edit.
class PriceStandIn : public FormDialog
{
public:
    // Only a MoneyEdit named tgsj is built. The test later finds it as a NumberEdit and reads its
    // value.
    explicit PriceStandIn(QWidget *parent = nullptr)
        : FormDialog(parent)
    {
        auto *edit = new MoneyEdit(this);
        edit->setObjectName(u"tgsj"_s);
    }
};

TEST_F(LookupFormsTest, PriceChooserWritesTheChosenPriceIntoTheOpenersEditor)
{
    // G1 carries the prices g_sj=10 and g_sj1 to g_sj5 = 9, 8, 7, 6, 5, so each price button or
    // field can be told apart by its value.
    run({u"insert into jxc_goods (g_sn,g_name,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5) values ('G1','笔',10,9,8,7,6,5)"_s});
    FormRegistry &r = FormRegistry::instance();
    for (const QString &key : {u"TF_Spxs_Sele"_s, u"TF_Xsth_Sele"_s})
        r.add(key, [](QWidget *owner) -> FormDialog * { return new PriceStandIn(owner); });
    auto *sales = r.form(u"TF_Spxs_Sele"_s)->findChild<NumberEdit *>(u"tgsj"_s);
    auto *returns = r.form(u"TF_Xsth_Sele"_s)->findChild<NumberEdit *>(u"tgsj"_s);

    auto *price = r.form<TF_Price>(u"TF_Price"_s);
    // The word "xsth" aims the chooser at TF_Xsth_Sele. Clicking btnSpsj3 writes g_sj3 = 7 there,
    // and the sales edit keeps 0.
    price->setGoods(u"xsth"_s, u"G1"_s, u"笔"_s);
    price->formActivate();
    EXPECT_EQ(price->findChild<QLabel *>(u"gname"_s)->text(), u"笔"_s);
    EXPECT_EQ(price->findChild<NumberEdit *>(u"tspsj5"_s)->value(), 5);
    saveScreenshot(*price, u"price_chooser"_s);
    price->findChild<QToolButton *>(u"btnSpsj3"_s)->click();
    EXPECT_EQ(returns->value(), 7);
    EXPECT_EQ(sales->value(), 0);

    // With the word "spxs", double-clicking the tspsj field writes g_sj = 10 into the sales edit.
    price->setGoods(u"spxs"_s, u"G1"_s, u"笔"_s);
    price->formActivate();
    QTest::mouseDClick(price->findChild<NumberEdit *>(u"tspsj"_s), Qt::LeftButton);
    EXPECT_EQ(sales->value(), 10);
    // Both keys are removed so the PriceStandIn factories do not outlive the test.
    r.remove(u"TF_Spxs_Sele"_s);
    r.remove(u"TF_Xsth_Sele"_s);
}

} // namespace
