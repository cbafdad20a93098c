// The goods' prices follow the operator's two price rights: the editors,
// the goods list, its export and its print show cost prices only with the
// cost right and sale prices only with the sale price right, and saving the
// modify editor keeps the prices it did not show.
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "formregistry.h"
#include "goodsdialogs.h"
#include "listprint.h"
#include "masterdata.h"
#include "services/session.h"
#include "sheet/sheet.h"
#include "tf_spxxgl.h"
#include "tf_spxxgl_add.h"
#include "tf_spxxgl_dialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

using Mode = TF_Spxxgl_Add::Mode;

struct Rights
{
    const char *name;
    bool cost;
    bool sale;
};

const Rights rightCases[] = {
    {"WithoutTheCostRight", false, true},
    {"WithoutTheSalePriceRight", true, false},
    {"WithBothRights", true, true},
    {"WithNeither", false, false},
};

// The editors' price fields by the right they need.
const QStringList costFields{u"g_jj"_s, u"g_pjjj"_s, u"tcbze"_s};
const QStringList saleFields{u"g_sj"_s, u"g_sj1"_s, u"g_sj2"_s, u"g_sj3"_s, u"g_sj4"_s, u"g_sj5"_s};

// Goods G1 with every price set to a value an editor would not write back
// as it stands: a last purchase price other than the preset one, an average
// and a level price with more decimals than the money format shows.
class GoodsPriceRightsTest : public AccountSetTest
{
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        Session::state() = {};
        Session::State &s = Session::state();
        s.curOperatorName = u"张三"_s;
        s.paramMoneyDecimals = 2;
        s.paramQtyDecimals = 2;
        s.paramAuxUnits = u"1"_s;
        s.paramLevelPrices = u"1"_s;
        Session::handOver() = {};
        MasterData::registerForms();
        Db::Tx tx;
        Db::execSql(u"insert into jxc_dw (dw_sn, dw_name) values ('100001', '个')"_s);
        Db::execSql(u"insert into jxc_goods (g_sn, g_name, g_jm, dw_name, gc_sn, gc_cid, ghs_sn, g_jy, g_tssp, "
                    u"g_iszp, g_kc, g_zdkc, g_jj, g_scjj, g_cbj, g_pjjj, g_hyj, g_sj, g_sj1, g_sj2, g_sj3, g_sj4, "
                    u"g_sj5) values ('G1', '礼盒', 'LH', '个', '1000', 2, '100001', 0, 0, 0, 2, 0, 8, 7.5, 7, "
                    u"8.123456, 16.246912, 12, 11.111111, 10, 9, 8.5, 8.25)"_s);
        tx.commit();
    }

    void TearDown() override
    {
        FormRegistry::instance().clear();
        Session::state() = {};
        Session::handOver() = {};
        AccountSetTest::TearDown();
    }

    static void grant(const Rights &r)
    {
        Session::state().rightShowCost = r.cost ? u"1"_s : u"0"_s;
        Session::state().rightShowSalePrice = r.sale ? u"1"_s : u"0"_s;
    }

    static qint64 goodsId() { return Db::getSqlValue(u"select id from jxc_goods where g_sn='G1'"_s).toLongLong(); }

    static QString stored(const QString &column)
    {
        return Db::getSqlValue(u"select "_s + column + u" from jxc_goods where g_sn='G1'"_s);
    }

    // The editor of the mode, opened as its opener does and shown.
    static std::unique_ptr<TF_Spxxgl_Add> openEditor(Mode mode)
    {
        auto editor = std::make_unique<TF_Spxxgl_Add>(mode);
        editor->setOpening(u"spxxgl"_s, mode == Mode::Modify ? goodsId() : 0);
        editor->formActivate();
        editor->show();
        return editor;
    }

    static bool shown(QWidget &form, const QString &name)
    {
        QWidget *w = form.findChild<QWidget *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w && w->isVisible();
    }
};

TEST_F(GoodsPriceRightsTest, EditorsShowOnlyThePricesTheRightsAllow)
{
    for (const Rights &r : rightCases) {
        for (const Mode mode : {Mode::Add, Mode::Modify}) {
            SCOPED_TRACE(std::string(r.name) + (mode == Mode::Add ? " add" : " modify"));
            grant(r);
            auto editor = openEditor(mode);
            for (const QString &name : costFields)
                EXPECT_EQ(shown(*editor, name), r.cost) << name.toStdString();
            for (const QString &name : saleFields)
                EXPECT_EQ(shown(*editor, name), r.sale) << name.toStdString();
            // Fields without a price stay whatever the rights.
            for (const QString &name : {u"g_sn"_s, u"g_name"_s, u"g_kc"_s, u"g_zdkc"_s})
                EXPECT_TRUE(shown(*editor, name)) << name.toStdString();
            // The auxiliary units' prices on the second page.
            auto *units = editor->findChild<DataGrid *>(u"dwGrid"_s);
            ASSERT_NE(units, nullptr);
            EXPECT_EQ(units->isColumnShown(u"g_jj"_s), r.cost);
            EXPECT_EQ(units->isColumnShown(u"g_sj"_s), r.sale);
            EXPECT_EQ(units->isColumnShown(u"g_sj3"_s), r.sale);
            EXPECT_TRUE(units->isColumnShown(u"g_zhxs"_s));
            // The auxiliary unit dialog the page opens.
            TF_Spxxgl_Dw unitDialog;
            unitDialog.setContext(editor.get(), mode == Mode::Add ? GoodsParts::Mode::Add : GoodsParts::Mode::Add2);
            unitDialog.formActivate();
            unitDialog.show();
            EXPECT_EQ(shown(unitDialog, u"g_jj"_s), r.cost);
            for (const QString &name : {u"g_sj"_s, u"g_sj1"_s, u"g_lsj"_s})
                EXPECT_EQ(shown(unitDialog, name), r.sale) << "unit dialog " << name.toStdString();
            EXPECT_TRUE(shown(unitDialog, u"g_zhxs"_s));
            if (mode == Mode::Modify && !r.cost && !r.sale) {
                editor->resize(editor->width(), 700);
                saveScreenshot(*editor, u"goods_modify_editor_without_price_rights"_s);
            }
        }
    }
}

TEST_F(GoodsPriceRightsTest, ModifySaveKeepsThePricesItDidNotShow)
{
    const QStringList costColumns{u"g_jj"_s, u"g_scjj"_s, u"g_pjjj"_s, u"g_hyj"_s};
    const QStringList saleColumns{u"g_sj"_s, u"g_sj1"_s, u"g_sj2"_s, u"g_sj5"_s};
    QMap<QString, QString> before;
    for (const QString &c : costColumns + saleColumns)
        before[c] = stored(c);
    for (const Rights &r : rightCases) {
        SCOPED_TRACE(r.name);
        grant(r);
        {
            Db::Tx tx;
            Db::execSql(u"update jxc_goods set g_jj=8, g_scjj=7.5, g_pjjj=8.123456, g_hyj=16.246912, g_sj=12, "
                        u"g_sj1=11.111111, g_sj2=10, g_sj5=8.25, g_name='礼盒' where g_sn='G1'"_s);
            Db::execSql(u"delete from jxc_goodslist"_s);
            tx.commit();
        }
        auto editor = openEditor(Mode::Modify);
        editor->findChild<QLineEdit *>(u"g_name"_s)->setText(u"新礼盒"_s);
        ASSERT_TRUE(editor->saveValue());
        EXPECT_EQ(stored(u"g_name"_s), u"新礼盒"_s);
        for (const QString &c : costColumns) {
            if (!r.cost) {
                EXPECT_EQ(stored(c), before[c]) << c.toStdString() << " kept";
            }
        }
        for (const QString &c : saleColumns) {
            if (!r.sale) {
                EXPECT_EQ(stored(c), before[c]) << c.toStdString() << " kept";
            }
        }
        // The goods' opening row is written at the prices the goods keeps.
        const auto openingRow = [](const QString &column) {
            return Db::getSqlValue(u"select "_s + column + u" from jxc_goodslist where g_sn='G1' and gl_flag='qc'"_s);
        };
        const QString opening = openingRow(u"gl_dj"_s) + u' ' + openingRow(u"gl_pjjj"_s);
        if (r.cost) {
            // Shown, the costs are what the editor holds: the last purchase
            // price follows the preset one, the average its money format.
            EXPECT_EQ(stored(u"g_scjj"_s), u"8"_s);
            EXPECT_EQ(stored(u"g_pjjj"_s), u"8.12"_s);
            EXPECT_EQ(opening, u"8 8.12"_s);
        } else {
            EXPECT_EQ(opening, u"8 8.123456"_s);
        }
    }
}

TEST_F(GoodsPriceRightsTest, GoodsListShowsExportsAndPrintsOnlyThePricesTheRightsAllow)
{
    // Every price column by the right it needs and its caption ("" for the
    // costs that have none and are never shown by default).
    const struct
    {
        const char *field;
        const char *caption;
        bool cost;
    } prices[] = {
        {"g_jj", "预设进价", true}, {"g_scjj", "", true},       {"g_cbj", "", true},
        {"g_pjjj", "", true},       {"g_hyj", "", true},        {"g_sj", "预设售价", false},
        {"g_sj1", "一级价格", false}, {"g_sj5", "五级价格", false},
    };
    for (const Rights &r : rightCases) {
        SCOPED_TRACE(r.name);
        grant(r);
        TF_Spxxgl window;
        window.formActivate();
        DataGrid *grid = window.grid();
        ASSERT_GE(grid->rowCount(), 1);
        // A layout asking for every price column cannot show a hidden one.
        QList<Grid::ColumnState> states = grid->columnStates();
        for (Grid::ColumnState &state : states)
            state.visible = true;
        grid->restoreColumnStates(states);

        const QString file = home() + u"/goods "_s + QString::fromLatin1(r.name) + u".xlsx"_s;
        const QStringList exported = Sheet::readFirstSheet(grid->exportXlsx(file)).titles();
        const QStringList printed = ListPrint::gridDataset(*grid, u"frxDB_Goods"_s).columns;
        for (const auto &p : prices) {
            const QString field = QString::fromLatin1(p.field);
            const QString caption = QString::fromUtf8(p.caption);
            const bool allowed = p.cost ? r.cost : r.sale;
            EXPECT_EQ(grid->isColumnShown(field), allowed) << p.field;
            EXPECT_EQ(printed.contains(field), allowed) << p.field << " printed";
            if (!caption.isEmpty()) {
                EXPECT_EQ(exported.contains(caption), allowed) << p.field << " exported";
            }
        }
        EXPECT_TRUE(exported.contains(u"商品名称"_s));
        EXPECT_TRUE(grid->isColumnShown(u"g_kc"_s));
    }
}

// 批量定义批发价 offers a cost as the base only with the cost right, so no
// cost can be copied into a price the operator may read; the save takes the
// column of the chosen item whatever the list holds.
TEST_F(GoodsPriceRightsTest, WholesaleBasesLeaveOutTheCostsWithoutTheCostRight)
{
    const QStringList salePrices{u"预设售价"_s, u"一级批发价"_s, u"二级批发价"_s,
                                 u"三级批发价"_s, u"四级批发价"_s, u"五级批发价"_s};
    const QStringList costs{u"预设进价"_s, u"上次进价"_s, u"成本均价"_s};
    const struct
    {
        const char *name;
        bool cost;
        QString base;
        double result; // g_sj1 after base × 2
    } cases[] = {
        {"WithoutTheCostRight", false, u"三级批发价"_s, 18},
        {"WithoutTheCostRightTheLastSalePrice", false, u"五级批发价"_s, 16.5},
        {"WithTheCostRight", true, u"上次进价"_s, 15},
        {"WithTheCostRightASalePrice", true, u"四级批发价"_s, 17},
    };
    // One dialog for every case, as the program keeps it: each opening
    // lists the bases of the operator of that opening.
    TF_Spxxgl_Pfj dialog;
    dialog.setCurrentClass(u"1000"_s, u"默认类别"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grant({c.name, c.cost, true});
        dialog.formActivate();
        QStringList bases;
        for (int i = 0; i < dialog.baseBox()->count(); ++i)
            bases << dialog.baseBox()->itemText(i);
        EXPECT_EQ(bases, c.cost ? salePrices + costs : salePrices);
        EXPECT_EQ(dialog.targetBox()->count(), 6);
        EXPECT_EQ(dialog.baseBox()->currentIndex(), 0);

        dialog.targetBox()->setCurrentIndex(dialog.targetBox()->findText(u"一级批发价"_s));
        const int base = dialog.baseBox()->findText(c.base);
        ASSERT_GE(base, 0);
        dialog.baseBox()->setCurrentIndex(base);
        dialog.ratioBox()->setValue(2);
        if (!c.cost && c.base == u"三级批发价"_s)
            saveScreenshot(dialog, u"spxxgl_pfj_without_cost_right"_s);
        dialog.save();
        EXPECT_TRUE(dialog.saved());
        EXPECT_DOUBLE_EQ(stored(u"g_sj1"_s).toDouble(), c.result);
    }
}

} // namespace
