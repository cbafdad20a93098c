/*
 * Tests the goods add, quick-add and modify editors end to end. Each test opens a registered form
 * through the form registry, giving an opening origin and a goods id (0 for none), and a
 * ModalScript step drives the form while it is shown; database and file checks follow once open()
 * returns. The fixture builds one account set with session parameters, two units, a shelf and
 * goods G1 and G2. TearDown clears the camera factory, the registry and the session so nothing
 * carries into the next test. Helpers type names key by key so the initials drive the proposed
 * code, and snapshot every file under the test home. The snapshots let the picture tests show that
 * a code which cannot be a file name writes nothing anywhere.
 */
#include "apppaths.h"
#include "classcommands.h"
#include "classtree.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "fixture.h"
#include "formregistry.h"
#include "goodspictures.h"
#include "lookuppanel.h"
#include "masterdata.h"
#include "modalscript.h"
#include "services/session.h"
#include "tf_spxxgl_add.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

using namespace Qt::StringLiterals;
using Mode = TF_Spxxgl_Add::Mode;

// A camera whose every frame is one plain picture.
class StillCamera : public Camera
{
public:
    // Always available and with nothing to start or stop, so capture() is the only behaviour the
    // photo dialog sees.
    bool isAvailable() const override { return true; }
    void start() override {}
    void stop() override {}
    std::optional<QImage> capture() override
    {
        // Each capture builds a fresh 80×60 image filled with one colour, so a photo can be saved
        // without any hardware.
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
};

// Every file under `folder` but the books and the file dialogs' remembered
// folders, by path, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    // Keyed by path, two snapshots compare equal only when the same files hold the same bytes.
    QMap<QString, QByteArray> files;
    // Hidden files are included and subfolders are walked, so a file written anywhere below the
    // folder shows up.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The books under data/ and folders.ini are left out, so only picture files and stray
        // writes are compared.
        if (path.contains(u"/data/"_s) || path.endsWith(u"/folders.ini"_s))
            continue;
        QFile f(path);
        // A file that cannot be read still enters, with empty bytes, so its presence counts in the
        // comparison.
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

// A fresh account set (class 默认类别, key 2, under the root; supplier
// 100001) with operator 张三, units 个 and 箱, a shelf, automatic and pinyin
// codes on, auxiliary units and level prices on, and goods G1 (a kit of G2)
// and G2.
class GoodsEditorTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the account set exists before the inserts below.
        AccountSetTest::SetUp();
        // The state is reset before the fields are set, so nothing left by an earlier test
        // survives.
        Session::state() = {};
        Session::State &s = Session::state();
        s.curOperatorName = u"张三"_s;
        s.rightShowCost = u"1"_s;
        s.rightShowSalePrice = u"1"_s;
        s.paramMoneyDecimals = 2;
        s.paramQtyDecimals = 2;
        // Automatic and pinyin codes are on: the first test relies on both, a numeric code when
        // the class is confirmed and the name's initials once it is typed.
        s.paramAutoGoodsSN = u"1"_s;
        s.paramPinyinGoodsSN = u"1"_s;
        s.paramAuxUnits = u"1"_s;
        s.paramLevelPrices = u"1"_s;
        s.paramUseColour = u"1"_s;
        s.paramUseShelf = u"1"_s;
        s.paramUseOrigin = u"1"_s;
        Session::handOver() = {};
        // Forms must be registered before open() can find them by key.
        MasterData::registerForms();
        // G1 is the kit (g_tssp 1) with stock 2 and average 8; the jxc_plxx row makes G2 its one
        // ingredient, quantity 5, written by 张三.
        run({u"insert into jxc_dw (dw_sn, dw_name) values ('100001', '个'), ('100002', '箱')"_s,
             u"insert into jxc_hjxx (hj_sn, hj_name) values ('100001', 'A架')"_s,
             u"insert into jxc_goods (g_sn, g_name, g_jm, dw_name, gc_sn, gc_cid, g_jy, g_tssp, g_jj, g_sj, "
             u"g_zdkc, gg_name, g_kc, g_pjjj) values ('G1', '礼盒', 'LH', '个', '1000', 2, 0, 1, 8, 12, 3, '大', 2, 8), "
             u"('G2', '糖果', 'TG', '个', '1000', 2, 0, 0, 1, 2, 0, '', 0, 1)"_s,
             u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values ('G1', 'G2', 5, '张三')"_s});
    }

    void TearDown() override
    {
        // StillCamera factories set by the picture tests are removed here, so later tests see no
        // camera.
        setCameraFactory({});
        FormRegistry::instance().clear();
        Session::state() = {};
        Session::handOver() = {};
        AccountSetTest::TearDown();
    }

    static void run(const QStringList &statements)
    {
        // All the statements run inside one transaction, committed after the last.
        Db::Tx tx;
        for (const QString &sql : statements)
            Db::execSql(sql);
        tx.commit();
    }

    static QString value(const QString &sql, const Db::Params &params = {})
    {
        // The tests compare the result as text, for example "3" for a count or "4.0|3.0|1" for a
        // concatenation.
        return Db::getSqlValue(sql, params);
    }

    static void open(const QString &key, const QString &origin, qint64 id, ModalScript::Step step)
    {
        // The step is armed before open(), which shows the form. done() afterwards fails the test
        // if the step never ran.
        ModalScript script({std::move(step)});
        FormRegistry::instance().open(key, [&](FormDialog &form) {
            // The callback hands the form its origin and goods id. Id 0 opens an empty editor; a
            // goods id makes the add editor copy that goods and the modify editor load it.
            static_cast<TF_Spxxgl_Add &>(form).setOpening(origin, id);
        });
        EXPECT_TRUE(script.done());
    }

    template<class T = QLineEdit>
    static T *field(QWidget *form, const QString &name)
    {
        // findChild searches all descendants by object name. A missing child fails the test with
        // its name.
        T *found = form->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    static QString code(QWidget *form) { return field(form, u"g_sn"_s)->text(); }

    static void typeName(QWidget *form, const QString &name)
    {
        QLineEdit *edit = field(form, u"g_name"_s);
        edit->setFocus();
        // The field is cleared first, so the proposed initials come from the new name only.
        edit->clear();
        // Typed as an input method hands text over: one key event per character.
        for (const QChar c : name) {
            // Key code 0 carries only the text, since a Chinese character has no Qt key code.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }

    static void pressF5(QWidget *target)
    {
        // F5 goes straight to the given widget, which shows that the save shortcut works from a
        // child such as the class tree.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    static qint64 goodsId(const QString &sn)
    {
        // An unknown code gives an empty value, which toLongLong turns into 0.
        return value(u"select id from jxc_goods where g_sn=?"_s, {sn}).toLongLong();
    }

    // The program folder two levels down, so that a code climbing out of
    // picture/ ("../../x") still points inside the test's home. The books
    // stay open where they are.
    QString nestProgramFolder()
    {
        // With the root at home/程序/目录, the code "../../x" from picture/ resolves to home/程序/x.jpg,
        // which is still under home() and so still in the snapshots.
        qputenv("PALVEX_HOME", (home() + u"/程序/目录"_s).toUtf8());
        AppPaths::reset();
        // picture/sub is made so that the code "sub/x" points into a folder that exists.
        QDir().mkpath(AppPaths::path(u"picture/sub"_s));
        return AppPaths::root();
    }

    // A picture where the code points from picture/.
    void pictureWhereTheCodePoints(const QString &code)
    {
        // cleanPath folds the "..": for "../x" it gives home/程序/目录/x.jpg. The assertion keeps
        // every planted picture inside the snapshot.
        const QString pointed = QDir::cleanPath(AppPaths::path(u"picture/"_s + code + u".jpg"_s));
        ASSERT_TRUE(pointed.startsWith(home()));
        // Codes with a folder part, such as "a/b", need picture/a created before the save.
        QDir().mkpath(QFileInfo(pointed).absolutePath());
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(pointed, "JPG"));
    }
};

TEST_F(GoodsEditorTest, AddEditorProposesCodesAndStaysOpenForTheNextGoods)
{
    open(u"TF_Spxxgl_Add"_s, u"spxxgl"_s, 0, {u"TF_Spxxgl_Add"_s, [this](QWidget *form) {
        auto *editor = static_cast<TF_Spxxgl_Add *>(form);
        // The first class under the root is current but not taken.
        EXPECT_EQ(editor->classField()->tree()->currentName(), u"默认类别"_s);
        EXPECT_EQ(field(form, u"gc_name"_s)->text(), QString());
        EXPECT_TRUE(field<QLineEdit>(form, u"g_kc"_s)->isVisible());

        // Confirming the class proposes the numeric code; the name's
        // initials replace it.
        ASSERT_TRUE(editor->classField()->confirm());
        // Automatic codes are on, so confirming the class proposes 20000001 before any name is
        // typed.
        EXPECT_EQ(code(form), u"20000001"_s);
        typeName(form, u"可口可乐"_s);
        EXPECT_EQ(code(form), u"KKKL"_s);
        // The numeric code is set back after the name, so the save below stores the goods under
        // 20000001.
        field(form, u"g_sn"_s)->setText(u"20000001"_s);

        // Derived money fields.
        field<NumberEdit>(form, u"g_kc"_s)->setFocus();
        QTest::keyClicks(field<NumberEdit>(form, u"g_kc"_s), u"4"_s);
        field<NumberEdit>(form, u"g_pjjj"_s)->setFocus();
        QTest::keyClicks(field<NumberEdit>(form, u"g_pjjj"_s), u"2.6"_s);
        // Stock 4 × average 2.6 gives the derived total cost 10.4.
        EXPECT_DOUBLE_EQ(field<NumberEdit>(form, u"tcbze"_s)->value(), 10.4);
        field<NumberEdit>(form, u"tcbze"_s)->setFocus();
        field<NumberEdit>(form, u"tcbze"_s)->selectAll();
        QTest::keyClicks(field<NumberEdit>(form, u"tcbze"_s), u"12"_s);
        // Typing a total of 12 over the stock of 4 derives the average back: 12 / 4 = 3.
        EXPECT_DOUBLE_EQ(field<NumberEdit>(form, u"g_pjjj"_s)->value(), 3);

        // The kit box with a line copied from G1, a staged unit and barcode.
        field<QCheckBox>(form, u"chkTssp"_s)->setChecked(true);
        editor->copyIngredients();
        EXPECT_TRUE(editor->goodsPanel()->isVisible());
        // G1 is the only goods with the kit flag set, so the copy panel lists one row.
        EXPECT_EQ(editor->goodsPanel()->shownRowCount(), 1);
        // Choosing G1 copies its single ingredient line (G2 × 5) into the editor's grid.
        editor->ingredientChosen(u"G1"_s);
        EXPECT_EQ(field<DataGrid>(form, u"plGrid"_s)->rowCount(), 1);
        // The rows are filed under g_sn '-1' and operator 张三 as parts of the goods not yet saved.
        // After the save they appear under the new code, as the jxc_goodsdw check below shows.
        run({u"insert into jxc_goodsdwtmp (g_sn, a_name, dw_name, g_sptm, g_zhxs, g_jj, g_sj) "
             u"values ('-1', '张三', '箱', '7001', 12, 36, 48)"_s,
             u"insert into jxc_goodstmp (g_sn, a_name, g_sptm) values ('-1', '张三', '7002')"_s});
        field<QComboBox>(form, u"ComDw"_s)->setCurrentIndex(
            field<QComboBox>(form, u"ComDw"_s)->findText(u"个"_s));
        editor->chooseIngredient();
        editor->goodsPanel()->hidePanel();
        // The unit rows were inserted behind the editor's back, so the grids are reloaded before
        // the units page is checked.
        editor->reloadParts();
        saveScreenshot(*form, u"goods_add_basic"_s);
        field<QTabWidget>(form, u"pages"_s)->setCurrentIndex(1);
        EXPECT_EQ(field<DataGrid>(form, u"dwGrid"_s)->rowCount(), 1);
        saveScreenshot(*form, u"goods_add_units"_s);
        field<QTabWidget>(form, u"pages"_s)->setCurrentIndex(0);

        // F5 saves, also with the class panel open.
        editor->classField()->showPanel();
        saveScreenshot(*editor->classField()->panel(), u"goods_add_class_panel"_s);
        // The key goes to the tree inside the open class panel, not to the form.
        pressF5(editor->classField()->tree());
        // Stock 4, average 3 and kit flag 1, as entered above.
        EXPECT_EQ(value(u"select g_name||'|'||g_kc||'|'||g_pjjj||'|'||g_tssp from jxc_goods where g_sn='20000001'"_s),
                  u"可口可乐|4.0|3.0|1"_s);
        EXPECT_EQ(value(u"select pl_gsn from jxc_plxx where g_sn='20000001'"_s), u"G2"_s);
        EXPECT_EQ(value(u"select dw_name from jxc_goodsdw where g_sn='20000001'"_s), u"箱"_s);
        // Ready for the next goods of the class; the unit is kept.
        EXPECT_TRUE(form->isVisible());
        // 20000001 is now taken, so the next proposal is 20000002, in the class kept from the
        // save.
        EXPECT_EQ(code(form), u"20000002"_s);
        EXPECT_EQ(field(form, u"g_name"_s)->text(), QString());
        EXPECT_EQ(field<QComboBox>(form, u"ComDw"_s)->currentText(), u"个"_s);
        EXPECT_EQ(field<DataGrid>(form, u"plGrid"_s)->rowCount(), 0);
        form->close();
    }});
}

TEST_F(GoodsEditorTest, RefusalsAndTheDuplicateNameQuestionKeepTheEntry)
{
    open(u"TF_Spxxgl_Add"_s, u"spxxgl"_s, 0, {u"TF_Spxxgl_Add"_s, [this](QWidget *form) {
        auto *editor = static_cast<TF_Spxxgl_Add *>(form);
        // No class has been confirmed yet, so the save is refused with the class message.
        EXPECT_FALSE(editor->saveValue());
        EXPECT_EQ(m_messages.texts().last(), u"类别名称必须填写！"_s);
        editor->classField()->confirm();
        typeName(form, u"糖果"_s);
        field<QCheckBox>(form, u"chkAlert"_s)->setChecked(true);
        // The answer No is queued for the question about the name 糖果, which G2 already has.
        m_messages.queue(Dialogs::Answer::No);
        EXPECT_FALSE(editor->saveValue());
        EXPECT_EQ(m_messages.texts().last(), u"商品名称已经存在，确认输入吗？"_s);
        // The No answer adds no goods and leaves the typed name in place.
        EXPECT_EQ(value(u"select count(*) from jxc_goods"_s), u"3"_s);
        EXPECT_EQ(field(form, u"g_name"_s)->text(), u"糖果"_s);
        form->close();
    }});
}

TEST_F(GoodsEditorTest, CopyFromTheGoodsWindowGetsAnAutomaticCode)
{
    // Automatic codes are off, yet the copy below still gets a numeric code.
    Session::state().paramAutoGoodsSN = u"0"_s;
    // Opening the add editor with G1's id copies G1's class, name, spec and price.
    open(u"TF_Spxxgl_Add"_s, u"spxxgl"_s, goodsId(u"G1"_s), {u"TF_Spxxgl_Add"_s, [this](QWidget *form) {
        EXPECT_EQ(code(form), u"20000001"_s);
        EXPECT_EQ(field(form, u"gc_name"_s)->text(), u"默认类别"_s);
        EXPECT_EQ(field(form, u"g_name"_s)->text(), u"礼盒"_s);
        EXPECT_EQ(field(form, u"gg_name"_s)->text(), u"大"_s);
        EXPECT_DOUBLE_EQ(field<NumberEdit>(form, u"g_jj"_s)->value(), 8);
        // Neither stock, average, kit flag nor ingredients are copied.
        EXPECT_DOUBLE_EQ(field<NumberEdit>(form, u"g_kc"_s)->value(), 0);
        EXPECT_FALSE(field<QCheckBox>(form, u"chkTssp"_s)->isChecked());
        form->close();
    }});
}

TEST_F(GoodsEditorTest, FromPurchasingTheEditorHandsBackTheCodeAndCloses)
{
    // Opened from purchasing (origin cgjh), the editor hides the stock field.
    open(u"TF_Spxxgl_Add"_s, u"cgjh"_s, 0, {u"TF_Spxxgl_Add"_s, [this](QWidget *form) {
        auto *editor = static_cast<TF_Spxxgl_Add *>(form);
        EXPECT_FALSE(field(form, u"g_kc"_s)->isVisible());
        editor->classField()->confirm();
        typeName(form, u"新品"_s);
        field(form, u"g_sn"_s)->setText(u"N1"_s);
        EXPECT_TRUE(editor->saveValue());
    }});
    // The saved code comes back through passValue, and the form is hidden rather than kept open
    // for more goods.
    EXPECT_EQ(Session::handOver().passValue, u"N1"_s);
    EXPECT_FALSE(FormRegistry::instance().form(u"TF_Spxxgl_Add"_s)->isVisible());
}

TEST_F(GoodsEditorTest, NoClassStopsTheOpening)
{
    // With every class deleted, opening the editor shows the add-a-class message.
    run({u"delete from jxc_goodsclass"_s});
    open(u"TF_Spxxgl_Add"_s, u"spxxgl"_s, 0, {u"TF_Spxxgl_Add"_s, [this](QWidget *form) {
        EXPECT_EQ(m_messages.texts().last(), u"请添加商品类别！"_s);
        const qsizetype shown = m_messages.texts().size();
        auto *editor = static_cast<TF_Spxxgl_Add *>(form);
        // Clicking the drop button repeats the message once and opens no panel.
        QTest::mouseClick(editor->classField()->dropButton(), Qt::LeftButton);
        EXPECT_EQ(m_messages.texts().size(), shown + 1);
        EXPECT_FALSE(editor->classField()->isPanelShown());
        form->close();
    }});
}

TEST_F(GoodsEditorTest, QuickAddClosesWithTheNewCode)
{
    // Class key 3 sits under key 2 with the 16-character code 1000100100100100.
    run({u"insert into jxc_goodsclass (gc_name, gc_pid, gc_key, gc_sn, gc_jm, gc_cid) "
         u"values ('底层', 2, 3, '1000100100100100', 'DC', 3)"_s});
    // A selection left from before is cleared by the opening; it is set again before the save,
    // which clears it too.
    Session::handOver().selGoodsSN = u"G2"_s;
    open(u"TF_Cgjh_Goods_Add"_s, u"xs"_s, 0, {u"TF_Cgjh_Goods_Add"_s, [this](QWidget *form) {
        auto *editor = static_cast<TF_Spxxgl_Add *>(form);
        EXPECT_TRUE(Session::handOver().selGoodsSN.isEmpty());
        // No class below a 16-character class code.
        ASSERT_TRUE(editor->classField()->tree()->selectKey(3));
        editor->classCommands()->create();
        EXPECT_EQ(m_messages.texts().last(), u"该类别层数已到底层，不能添加下级类别！"_s);
        EXPECT_EQ(value(u"select count(*) from jxc_goodsclass"_s), u"3"_s);
        ASSERT_TRUE(editor->classField()->tree()->selectKey(2));
        // The quick-add form has no tab pages and hides the barcode field. Its shelf and colour
        // boxes use their own defaults.
        EXPECT_EQ(form->findChild<QTabWidget *>(), nullptr);
        EXPECT_FALSE(field(form, u"g_sptm"_s)->isVisible());
        EXPECT_EQ(field<QComboBox>(form, u"comHjxx"_s)->currentText(), u"默认货架"_s);
        EXPECT_EQ(field<QComboBox>(form, u"comColor"_s)->itemText(0), u"增加新颜色..."_s);
        editor->classField()->confirm();
        typeName(form, u"快加"_s);
        EXPECT_EQ(code(form), u"KJ"_s);
        saveScreenshot(*form, u"goods_quick_add"_s);
        Session::handOver().selGoodsSN = u"G2"_s;
        EXPECT_TRUE(editor->saveValue());
    }});
    EXPECT_EQ(Session::handOver().passValue, u"KJ"_s);
    EXPECT_TRUE(Session::handOver().selGoodsSN.isEmpty());
    // The save also writes a jxc_goodslist row for the new code.
    EXPECT_EQ(value(u"select gl_kdrq from jxc_goodslist where g_sn='KJ'"_s), u"2010-01-01"_s);
}

TEST_F(GoodsEditorTest, ModifyEditorShowsTheGoodsAndKeepsPartsWrittenBeforeEsc)
{
    // A second unit 箱, a barcode and a cj movement row for G1. The movement is what disables the
    // opening stock below.
    run({u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs, g_jj) values ('G1', '箱', '7001', 6, 48)"_s,
         u"insert into jxc_goodstm (g_sn, g_sptm) values ('G1', '7002')"_s,
         u"insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_kc) values ('cj', 'CJ1', '2019-01-01', 'G1', 2)"_s});
    QDir().mkpath(GoodsPictures::folder());
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    // A picture named after the code in the goods picture folder, which the modify editor shows.
    ASSERT_TRUE(image.save(GoodsPictures::path(u"G1.jpg"_s), "JPG"));

    open(u"TF_Spxxgl_Modi"_s, u"spxxgl"_s, goodsId(u"G1"_s), {u"TF_Spxxgl_Modi"_s, [this](QWidget *form) {
        EXPECT_EQ(code(form), u"G1"_s);
        EXPECT_EQ(field(form, u"gc_name"_s)->text(), u"默认类别"_s);
        EXPECT_TRUE(field<QCheckBox>(form, u"chkTssp"_s)->isChecked());
        EXPECT_EQ(field<DataGrid>(form, u"plGrid"_s)->rowCount(), 1);
        // A reviewed movement: the opening stock cannot change.
        EXPECT_FALSE(field(form, u"g_kc"_s)->isEnabled());
        EXPECT_FALSE(field<QLabel>(form, u"Image_Pic"_s)->pixmap().isNull());
        // The name proposes no code.
        typeName(form, u"新礼盒"_s);
        EXPECT_EQ(code(form), u"G1"_s);
        EXPECT_EQ(field<DataGrid>(form, u"dwGrid"_s)->rowCount(), 1);
        saveScreenshot(*form, u"goods_modify_basic"_s);
        field<QTabWidget>(form, u"pages"_s)->setCurrentIndex(1);
        saveScreenshot(*form, u"goods_modify_units"_s);
        // A unit written through its dialog, then Esc.
        run({u"insert into jxc_goodsdw (g_sn, dw_name, g_sptm, g_zhxs) values ('G1', '盒', '', 2)"_s});
        form->close();
    }});
    EXPECT_EQ(value(u"select count(*) from jxc_goodsdw where g_sn='G1'"_s), u"2"_s);
    EXPECT_EQ(value(u"select g_name from jxc_goods where g_sn='G1'"_s), u"礼盒"_s);

    // Saved: always closes; the last purchase price follows 预设进价.
    open(u"TF_Spxxgl_Modi"_s, u"spxxgl"_s, goodsId(u"G1"_s), {u"TF_Spxxgl_Modi"_s, [this](QWidget *form) {
        auto *editor = static_cast<TF_Spxxgl_Add *>(form);
        // Changing the code to G9 and saving moves both unit rows and the picture to the new code.
        field(form, u"g_sn"_s)->setText(u"G9"_s);
        EXPECT_TRUE(editor->saveValue());
    }});
    // The last purchase price was not set in the fixture, and after the save it equals the preset
    // price 8.
    EXPECT_EQ(value(u"select g_scjj||'|'||g_jj from jxc_goods where g_sn='G9'"_s), u"8.0|8.0"_s);
    EXPECT_EQ(value(u"select count(*) from jxc_goodsdw where g_sn='G9'"_s), u"2"_s);
    EXPECT_TRUE(QFile::exists(GoodsPictures::path(u"G9.jpg"_s)));
}

// A goods code is a picture's file name; a code that cannot be one leaves
// the goods without picture in the modify editor: none shown, none cleared,
// none stored, whatever file lies where the code points.
TEST_F(GoodsEditorTest, AGoodsWhoseCodeCannotBeAFileNameShowsClearsAndStoresNoPicture)
{
    nestProgramFolder();
    const QString source = home() + u"/src/photo.jpg"_s;
    QDir().mkpath(home() + u"/src"_s);
    QImage photo(80, 60, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(source, "JPG"));

    // Two codes climb out of picture/, one points into picture/sub and one into a folder of its
    // own.
    for (const QString &code : {u"../../x"_s, u"../x"_s, u"sub/x"_s, u"a/b"_s}) {
        SCOPED_TRACE(code.toStdString());
        {
            Db::Tx tx;
            Db::execSql(u"insert into jxc_goods (g_sn, g_name, g_jm, dw_name, gc_sn, gc_cid, g_jy, g_tssp, "
                        u"g_jj, g_sj) values (?, ?, 'X', '个', '1000', 2, 0, 0, 1, 2)"_s,
                        {code, u"商品 "_s + code});
            tx.commit();
        }
        pictureWhereTheCodePoints(code);
        const QMap<QString, QByteArray> before = filesUnder(home());
        m_messages.clear();
        // Were the user asked to delete the picture, he would say yes.
        m_messages.queue(Dialogs::Answer::Yes);

        // The step captures by reference because it uses the loop's code and the test's message
        // and file queues.
        open(u"TF_Spxxgl_Modi"_s, u"spxxgl"_s, goodsId(code), {u"TF_Spxxgl_Modi"_s, [&](QWidget *form) {
            auto *editor = static_cast<TF_Spxxgl_Add *>(form);
            EXPECT_TRUE(field<QLabel>(form, u"Image_Pic"_s)->pixmap().isNull());
            // With no picture known, clearing asks nothing, so the queued Yes stays unused.
            editor->clearPicture();
            m_files.queue(source);
            editor->browsePicture();
            // The chosen file is shown in tpic, yet the save below stores no copy of it.
            EXPECT_EQ(field(form, u"tpic"_s)->text(), source);
            EXPECT_TRUE(editor->saveValue());
        }});
        // allAnswered() stays false because the queued Yes was never taken.
        EXPECT_FALSE(m_messages.allAnswered()) << "the question to delete the picture was asked";
        // The only message is the one saying the code cannot be a file name.
        EXPECT_EQ(m_messages.texts(), QStringList{GoodsPictures::codeNotAFileName});
        // Every file under home, including the planted picture, is byte for byte as before.
        EXPECT_EQ(filesUnder(home()), before);
    }
}

// A photo taken before a new goods has its code waits under a temporary
// name, and goes only once it is stored under the code.
TEST_F(GoodsEditorTest, APhotoOfANewGoodsGoesOnlyOnceItIsStoredUnderTheCode)
{
    nestProgramFolder();
    setCameraFactory([] { return std::make_unique<StillCamera>(); });
    // A photo taken before the goods has a code waits in picture/jxc.jpg.
    const QString waiting = AppPaths::path(u"picture/jxc.jpg"_s);
    const struct
    {
        QString code;
        bool stored;
    } cases[] = {
        {u"G7"_s, true},
        {u"../../x"_s, false},
        {u"a/b"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // The waiting photo is removed first, so its existence afterwards reflects this case only.
        QFile::remove(waiting);
        pictureWhereTheCodePoints(c.code);
        QMap<QString, QByteArray> before = filesUnder(home());
        m_messages.clear();

        open(u"TF_Spxxgl_Add"_s, u"spxxgl"_s, 0,
             {u"TF_Spxxgl_Add"_s, [&](QWidget *form) {
                 auto *editor = static_cast<TF_Spxxgl_Add *>(form);
                 ASSERT_TRUE(editor->classField()->confirm());
                 typeName(form, u"拍照商品"_s + c.code);
                 field(form, u"g_sn"_s)->setText(c.code);
                 // A nested script drives the photo dialog that takePhoto() opens while the editor
                 // is already shown.
                 ModalScript camera({{u"TF_Spxxgl_Pic"_s, [](QWidget *w) {
                     auto *pic = static_cast<TF_Spxxgl_Pic *>(w);
                     pic->capture();
                     pic->save();
                 }}});
                 editor->takePhoto();
                 EXPECT_TRUE(camera.done());
                 EXPECT_TRUE(QFile::exists(waiting));
                 EXPECT_TRUE(editor->saveValue());
                 form->close();
             }});
        ASSERT_EQ(value(u"select count(*) from jxc_goods where g_sn=?"_s, {c.code}), u"1"_s);
        EXPECT_EQ(m_messages.texts(), c.stored ? QStringList() : QStringList{GoodsPictures::codeNotAFileName});
        // A stored photo moves from its temporary name; a refused code leaves it waiting.
        EXPECT_EQ(QFile::exists(waiting), !c.stored);
        const QString stored = GoodsPictures::path(c.code + u".jpg"_s);
        // For a code that cannot be a file name the path may be empty, so the check requires a
        // non-empty path that exists.
        EXPECT_EQ(!stored.isEmpty() && QFile::exists(stored), c.stored);
        // Nothing but the picture folder's own files changed.
        QMap<QString, QByteArray> after = filesUnder(home());
        // Only the waiting and stored picture files may differ between the two snapshots.
        for (const QString &file : {waiting, stored}) {
            before.remove(file);
            after.remove(file);
        }
        EXPECT_EQ(after, before);
    }
}

// A picture that cannot be stored under the goods code is not dropped
// without a word: the operator is told once, the goods itself is saved, and
// no file appears anywhere, whichever way the picture came.
TEST_F(GoodsEditorTest, APictureTheCodeCannotNameIsReportedAndTheGoodsSaved)
{
    const QString root = nestProgramFolder();
    setCameraFactory([] { return std::make_unique<StillCamera>(); });
    const QString source = home() + u"/src/photo.png"_s;
    QDir().mkpath(home() + u"/src"_s);
    QImage photo(80, 60, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(source, "PNG"));
    const QString waiting = AppPaths::path(u"picture/jxc.jpg"_s);
    // The slash makes the code unusable as a file name in every case below.
    const QString code = u"a/b"_s;

    // How the picture comes: chosen as a file or taken with the camera.
    const auto browse = [&](TF_Spxxgl_Add *editor) {
        m_files.queue(source);
        editor->browsePicture();
    };
    const auto camera = [](TF_Spxxgl_Add *editor) {
        ModalScript script({{u"TF_Spxxgl_Pic"_s, [](QWidget *w) {
            auto *pic = static_cast<TF_Spxxgl_Pic *>(w);
            pic->capture();
            pic->save();
        }}});
        editor->takePhoto();
        EXPECT_TRUE(script.done());
    };
    const struct
    {
        const char *name;
        Mode mode;
        std::function<void(TF_Spxxgl_Add *)> picture;
    } cases[] = {
        {"add, a file", Mode::Add, browse},
        {"add, a photo", Mode::Add, camera},
        {"modify, a file", Mode::Modify, browse},
        {"modify, a photo", Mode::Modify, camera},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no goods under the code: the add editor finds it free, and the
        // modify cases insert it afresh.
        run({u"delete from jxc_goods where g_sn='a/b'"_s});
        if (c.mode == Mode::Modify)
            run({u"insert into jxc_goods (g_sn, g_name, g_jm, dw_name, gc_sn, gc_cid, g_jy, g_tssp, g_jj, g_sj) "
                 u"values ('a/b', '斜杠', 'X', '个', '1000', 2, 0, 0, 1, 2)"_s});
        // The waiting photo is removed before the snapshot, so the comparison can ignore it
        // afterwards.
        QFile::remove(waiting);
        const QMap<QString, QByteArray> before = filesUnder(home());
        m_messages.clear();
        const bool add = c.mode == Mode::Add;
        open(add ? u"TF_Spxxgl_Add"_s : u"TF_Spxxgl_Modi"_s, u"spxxgl"_s, add ? 0 : goodsId(code),
             {add ? u"TF_Spxxgl_Add"_s : u"TF_Spxxgl_Modi"_s, [&](QWidget *form) {
                  auto *editor = static_cast<TF_Spxxgl_Add *>(form);
                  if (add) {
                      ASSERT_TRUE(editor->classField()->confirm());
                  }
                  typeName(form, u"斜杠商品"_s);
                  // Typed after the name, whose initials would replace it.
                  field(form, u"g_sn"_s)->setText(code);
                  // Either the file chooser or the camera dialog, depending on the case.
                  c.picture(editor);
                  EXPECT_TRUE(editor->saveValue());
                  form->close();
              }});
        EXPECT_EQ(m_messages.texts(), QStringList{GoodsPictures::codeNotAFileName});
        // The message is shown under the title 系统提示.
        EXPECT_EQ(m_messages.shown().value(0).title, u"系统提示"_s);
        EXPECT_EQ(value(u"select g_name from jxc_goods where g_sn=?"_s, {code}), u"斜杠商品"_s);
        // Nothing written in the program folder, its tmp/ or beside it; only
        // a photo of a new goods waits in picture/ under its temporary name.
        QMap<QString, QByteArray> after = filesUnder(home());
        // Only the waiting photo of a new goods may appear, so it alone is removed before
        // comparing.
        after.remove(waiting);
        EXPECT_EQ(after, before);
        // No folder named after the code's first part is made in picture/ or in tmp/.
        EXPECT_FALSE(QFileInfo::exists(AppPaths::path(u"picture/a"_s)));
        EXPECT_FALSE(QFileInfo::exists(root + u"/tmp/a"_s));
    }
}

} // namespace
