// What the sales, stock and money windows rely on of the master-data forms
// they open: each form opened by its key as those windows open it, from a
// stand-in opener carrying the labels and combos the form reads or writes.
#include "apppaths.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "fixture.h"
#include "formregistry.h"
#include "goodspictures.h"
#include "ledger/balances.h"
#include "lookuppickers.h"
#include "masterdata.h"
#include "modalscript.h"
#include "services/lookups.h"
#include "services/session.h"
#include "tf_khgl.h"
#include "tf_price.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace Qt::StringLiterals;
using Partners::Kind;

// A window of another subsystem as far as a master-data form meets it.
class StandIn : public FormDialog
{
public:
    // The object name is the key, as for the real window. The labels gsn and gname hold what an
    // opener shows of the goods, while tgsj and comDept receive the forms' write-backs.
    explicit StandIn(const QString &name, QWidget *parent = nullptr)
        : FormDialog(parent)
    {
        setObjectName(name);
        auto *layout = new QVBoxLayout(this);
        for (const QString &label : {u"gsn"_s, u"gname"_s}) {
            auto *l = new QLabel(this);
            l->setObjectName(label);
            layout->addWidget(l);
        }
        price = new MoneyEdit(this);
        price->setObjectName(u"tgsj"_s);
        dept = new QComboBox(this);
        dept->setObjectName(u"comDept"_s);
        layout->addWidget(price);
        layout->addWidget(dept);
    }
    // Returns the text of the named label; only gsn and gname exist.
    QString label(const QString &name) const { return findChild<QLabel *>(name)->text(); }
    // Sets the goods code and name that the opener shows, which the price test passes on to the
    // chooser.
    void setLabels(const QString &code, const QString &name)
    {
        findChild<QLabel *>(u"gsn"_s)->setText(code);
        findChild<QLabel *>(u"gname"_s)->setText(name);
    }
    // Both pointers are kept so tests read the written price and department directly.
    MoneyEdit *price;
    QComboBox *dept;
};

// Until the goods quick-add of the goods editors is part of the program: a
// form keeping its contract (selGoodsSN emptied at opening and closing, the
// new code in passValue after a save).
class QuickAddStandIn : public FormDialog
{
public:
    explicit QuickAddStandIn(QWidget *parent = nullptr)
        : FormDialog(parent)
    {
        setObjectName(u"TF_Cgjh_Goods_Add"_s);
    }
    void formActivate() override { Session::handOver().selGoodsSN.clear(); }
    void formClose() override { Session::handOver().selGoodsSN.clear(); }
    // passValue is set before accept, so it is already there when the modal open returns to the
    // caller.
    void save(const QString &code)
    {
        Session::handOver().passValue = code;
        accept();
    }
};

class MasterDataContractTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::state() = {};
        Session::state().curOperatorName = u"张三"_s;
        MasterData::registerForms();
        FormRegistry &forms = FormRegistry::instance();
        for (const QString &key : {u"TF_Spxs_Sele"_s, u"TF_Xsth_Sele"_s, u"TF_Bmly"_s, u"TF_Bmth"_s,
                                   u"TF_Scrk"_s, u"TF_Sctk"_s})
            if (!forms.contains(key))
                forms.add(key, [key](QWidget *owner) -> FormDialog * { return new StandIn(key, owner); });
        if (!forms.contains(u"TF_Cgjh_Goods_Add"_s))
            forms.add<QuickAddStandIn>(u"TF_Cgjh_Goods_Add"_s);
        // G1 carries g_sj = 2 and g_sj1 to g_sj5 = 1.9 down to 1.5. Choice index 2 yields 1.8 and
        // index 0 yields 2 in the price test.
        Db::Tx tx;
        Db::execSql(u"insert into jxc_goods (g_sn,g_name,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5) "
                    u"values ('G1','铅笔',2,1.9,1.8,1.7,1.6,1.5)"_s);
        tx.commit();
    }
    void TearDown() override
    {
        FormRegistry::instance().clear();
        // handOver is reset too, because the quick-add test leaves selGoodsSN and passValue set.
        Session::handOver() = {};
        Session::state() = {};
        AccountSetTest::TearDown();
    }

    // The cast holds only for keys that SetUp registered StandIn under: TF_Spxs_Sele,
    // TF_Xsth_Sele, TF_Bmly, TF_Bmth, TF_Scrk and TF_Sctk.
    static StandIn &standIn(const QString &key) { return *static_cast<StandIn *>(FormRegistry::instance().form(key)); }
};

// The sales window's customer panel: add with origin "xs" (the save is
// reported), modify by the focused row's id; the opener reads its list again.
TEST_F(MasterDataContractTest, SalesWindowAddsAndModifiesCustomers)
{
    FormRegistry &forms = FormRegistry::instance();
    ModalScript add({{u"TF_Khgl_Add"_s, [](QWidget *w) {
                          auto *editor = static_cast<TF_Khgl_Add *>(w);
                          EXPECT_EQ(editor->origin(), u"xs"_s);
                          editor->setText(u"kh_name"_s, u"零售王"_s);
                          editor->setText(u"kh_lwje"_s, u"300"_s);
                          EXPECT_TRUE(editor->saveValue());
                      }}});
    // The setup callback sets the origin before the editor shows, which is why the script already
    // sees "xs".
    forms.open(u"TF_Khgl_Add"_s, [](FormDialog &f) { static_cast<TF_Khgl_Add &>(f).setOrigin(u"xs"_s); });
    EXPECT_TRUE(add.done());
    EXPECT_TRUE(forms.form<TF_Khgl_Add>(u"TF_Khgl_Add"_s)->saved());

    // A cancelled add reports no save.
    ModalScript cancel({{u"TF_Khgl_Add"_s, [](QWidget *w) { static_cast<QDialog *>(w)->reject(); }}});
    // The same form instance reopens; after the earlier save, a rejected opening must report
    // saved() as false.
    forms.open(u"TF_Khgl_Add"_s, [](FormDialog &f) { static_cast<TF_Khgl_Add &>(f).setOrigin(u"xs"_s); });
    EXPECT_TRUE(cancel.done());
    EXPECT_FALSE(forms.form<TF_Khgl_Add>(u"TF_Khgl_Add"_s)->saved());

    // A fresh account set already holds one customer, so "零售王" is the second row, at index 1.
    Db::Rows customers = Partners::rows(Kind::Customer);
    ASSERT_EQ(customers.count(), 2);
    const qint64 id = customers.at(1).integer(u"id"_s);
    ModalScript modify({{u"TF_Khgl_Modi"_s, [](QWidget *w) {
                             auto *editor = static_cast<TF_Khgl_Modi *>(w);
                             EXPECT_EQ(editor->text(u"kh_name"_s), u"零售王"_s);
                             EXPECT_EQ(editor->money(u"kh_lwje"_s), 300);
                             editor->setText(u"kh_tele"_s, u"010-8"_s);
                             EXPECT_TRUE(editor->saveValue());
                         }}});
    // The modify editor is told the row id, not the customer code.
    forms.open(u"TF_Khgl_Modi"_s, [id](FormDialog &f) { static_cast<TF_Khgl_Modi &>(f).setParty(id); });
    EXPECT_TRUE(modify.done());
    // The list is read again to confirm the saved phone number reached the table.
    customers = Partners::rows(Kind::Customer);
    EXPECT_EQ(customers.at(1).text(u"kh_tele"_s), u"010-8"_s);
}

// The price chooser writes the chosen price into the line editor its word
// names; "退出(Esc)" writes nothing.
TEST_F(MasterDataContractTest, PriceChooserWritesIntoTheLineEditorItsWordNames)
{
    const struct
    {
        QString word;
        QString target;
        int index; // -1: 退出
        double expected;
    } cases[] = {{u"spxs"_s, u"TF_Spxs_Sele"_s, 2, 1.8},
                 {u"xsth"_s, u"TF_Xsth_Sele"_s, 0, 2},
                 {u"spxs"_s, u"TF_Spxs_Sele"_s, -1, 1.8}};
    // Each case fills the opener's labels and opens the chooser with the word and those labels, as
    // the sales windows do.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        StandIn &opener = standIn(c.target);
        opener.setLabels(u"G1"_s, u"铅笔"_s);
        ModalScript script({{u"TF_Price"_s, [&](QWidget *w) {
                                 auto *price = static_cast<TF_Price *>(w);
                                 if (c.index < 0)
                                     price->reject();
                                 else
                                     price->choose(c.index);
                             }}});
        FormRegistry::instance().open(u"TF_Price"_s, [&](FormDialog &f) {
            static_cast<TF_Price &>(f).setGoods(c.word, opener.label(u"gsn"_s), opener.label(u"gname"_s));
        });
        EXPECT_TRUE(script.done());
        EXPECT_DOUBLE_EQ(opener.price->value(), c.expected);
    }
}

TEST_F(MasterDataContractTest, PictureViewerShowsTheGoodsPictureOrSaysItIsMissing)
{
    // An 8x8 image is saved as picture/G1.jpg under the application root, and G2 has no file. The
    // viewer therefore gets only a file name and must find it in that folder.
    QDir().mkpath(AppPaths::root() + u"/picture"_s);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(AppPaths::root() + u"/picture/G1.jpg"_s));
    for (const QString &code : {u"G1"_s, u"G2"_s}) {
        SCOPED_TRACE(code.toStdString());
        // Messages are cleared each round so G2's missing-picture message is not mixed with G1's
        // result.
        m_messages.clear();
        bool shown = false;
        ModalScript script({{u"TF_Spxxgl_Pic2"_s, [&](QWidget *w) {
                                 // hasPicture is read while the viewer is shown, then the viewer
                                 // is rejected to end the modal loop.
                                 shown = static_cast<TF_Spxxgl_Pic2 *>(w)->hasPicture();
                                 static_cast<QDialog *>(w)->reject();
                             }}});
        FormRegistry::instance().open(u"TF_Spxxgl_Pic2"_s, [&](FormDialog &f) {
            static_cast<TF_Spxxgl_Pic2 &>(f).setPictureFile(code + u".jpg"_s);
        });
        EXPECT_TRUE(script.done());
        EXPECT_EQ(shown, code == u"G1"_s);
        EXPECT_EQ(m_messages.texts(), code == u"G1"_s ? QStringList() : QStringList{u"图片不存在！"_s});
    }
}

// The gift goods picker empties passValue, opens the quick-add and takes a
// non-empty passValue afterwards as the new goods. Leaving it hands nothing
// back; selGoodsSN is empty while it shows and after it closed.
TEST_F(MasterDataContractTest, GoodsQuickAddHandsTheNewCodeInPassValueOnly)
{
    FormRegistry &forms = FormRegistry::instance();
    // selGoodsSN starts as "OLD" to prove that opening and closing the quick-add empty it.
    Session::handOver().selGoodsSN = u"OLD"_s;
    Session::handOver().passValue.clear();
    ModalScript leave({{u"TF_Cgjh_Goods_Add"_s, [](QWidget *w) {
                            EXPECT_EQ(Session::handOver().selGoodsSN, QString());
                            static_cast<FormDialog *>(w)->reject();
                        }}});
    forms.open(u"TF_Cgjh_Goods_Add"_s);
    EXPECT_TRUE(leave.done());
    EXPECT_EQ(Session::handOver().passValue, QString());
    EXPECT_EQ(Session::handOver().selGoodsSN, QString());

    // The save of the stand-in; the goods editors' own tests save the real form.
    auto *standIn = dynamic_cast<QuickAddStandIn *>(forms.form(u"TF_Cgjh_Goods_Add"_s));
    if (!standIn)
        return;
    Session::handOver().selGoodsSN = u"OLD"_s;
    ModalScript save({{u"TF_Cgjh_Goods_Add"_s, [standIn](QWidget *) { standIn->save(u"G9"_s); }}});
    forms.open(u"TF_Cgjh_Goods_Add"_s);
    EXPECT_TRUE(save.done());
    EXPECT_EQ(Session::handOver().passValue, u"G9"_s);
    EXPECT_EQ(Session::handOver().selGoodsSN, QString());
}

// The department list writes back into the department combo of the window
// its word names; "退出" leaves the emptied combo empty.
TEST_F(MasterDataContractTest, DepartmentListWritesBackIntoTheWindowItsWordNames)
{
    // The added "生产部" becomes the last grid row, which the script focuses before pressing a
    // button.
    Lookups::add(Lookups::Table::Department, u"生产部"_s);
    const struct
    {
        QString word;
        QString target;
    } openers[] = {{u"bmly"_s, u"TF_Bmly"_s}, {u"bmth"_s, u"TF_Bmth"_s}, {u"scrk"_s, u"TF_Scrk"_s},
                   {u"sctk"_s, u"TF_Sctk"_s}};
    for (const auto &o : openers) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE((o.word + (ok ? u" 确定"_s : u" 退出"_s)).toStdString());
            StandIn &opener = standIn(o.target);
            // The combo is emptied before each round, so the exit case can prove that nothing was
            // written.
            opener.dept->clear();
            ModalScript script({{u"TF_Dept"_s, [ok](QWidget *w) {
                                     auto *list = static_cast<LookupPicker *>(w);
                                     list->grid()->setCurrentRow(list->grid()->rowCount() - 1);
                                     list->runAction(ok ? u"btnOK"_s : u"btnExit"_s);
                                 }}});
            FormRegistry::instance().open(u"TF_Dept"_s, [&](FormDialog &f) {
                static_cast<LookupPicker &>(f).setCallerWord(o.word);
            });
            EXPECT_TRUE(script.done());
            // The caller word is reset so a later opening of TF_Dept does not write into this
            // opener.
            FormRegistry::instance().form<LookupPicker>(u"TF_Dept"_s)->setCallerWord({});
            if (ok) {
                // On btnOK the combo is refilled with "生产部" selected and the add-new department
                // item last.
                EXPECT_EQ(opener.dept->currentText(), u"生产部"_s);
                EXPECT_EQ(opener.dept->itemText(opener.dept->count() - 1), u"添加新部门..."_s);
            } else {
                EXPECT_EQ(opener.dept->count(), 0);
            }
        }
    }
}

// A party added with an opening amount brings a reviewed money document of
// its kind and its ledger copy, which a balance recomputation keeps.
TEST_F(MasterDataContractTest, OpeningBalancesMeetTheMoneyWindowsAsReviewedDocuments)
{
    FormRegistry &forms = FormRegistry::instance();
    const struct
    {
        QString key;
        QString nameField;
        QString amountField;
        QString kind;
        QString number;
        double amount;
    } parties[] = {{u"TF_Khgl_Add"_s, u"kh_name"_s, u"kh_lwje"_s, u"kh"_s, u"YS"_s, 300},
                   {u"TF_Ghsgl_Add"_s, u"ghs_name"_s, u"ghs_lwje"_s, u"ghs"_s, u"YF"_s, -50}};
    for (const auto &p : parties) {
        SCOPED_TRACE(p.key.toStdString());
        ModalScript script({{p.key, [&](QWidget *w) {
                                 auto *editor = static_cast<RecordEditor *>(w);
                                 editor->setText(p.nameField, u"期初方"_s);
                                 editor->setMoney(p.amountField, p.amount);
                                 EXPECT_TRUE(editor->saveValue());
                             }}});
        forms.open(p.key);
        EXPECT_TRUE(script.done());
        // savedKey is the new party's code, which the money documents and the ledger refer to.
        const QString code = forms.form<RecordEditor>(p.key)->savedKey().toString();
        // Only reviewed documents (k_check=1) for this party's kind and code count; exactly one is
        // expected.
        const Db::Rows documents = Db::openQuerySelect(
            u"select * from jxc_ysyfk_dj where k_type=? and k_ghskh=? and k_check=1"_s, {p.kind, code});
        ASSERT_EQ(documents.count(), 1);
        EXPECT_EQ(documents[0].text(u"k_djlx"_s), p.number);
        EXPECT_TRUE(documents[0].text(u"gl_djh"_s).startsWith(p.number));
        EXPECT_EQ(documents[0].number(u"k_yfje"_s), p.amount);
        // Exactly one row in jxc_ysyfk must carry the document's gl_djh and the same amount.
        EXPECT_EQ(Db::getSqlValue(u"select count(*) from jxc_ysyfk where gl_djh=? and k_ljje=?"_s,
                                  {documents[0].text(u"gl_djh"_s), p.amount})
                      .toInt(),
                  1);
        {
            // The recomputation runs in its own committed transaction, and the balance must still
            // equal the opening amount afterwards.
            Db::Tx tx;
            Ledger::recalcPartyBalances(code, p.kind, QString());
            tx.commit();
        }
        EXPECT_EQ(Ledger::getPartyBalance(code, p.kind).toDouble(), p.amount);
    }
}

} // namespace
