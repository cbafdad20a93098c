// Kits on a sale: the kit picker (its lists, the kit it hands back, its
// refusals, its two price columns) and the sales window's 材料套料出库(F3),
// which replaces the operator's lines by the kit's ingredients after the
// shortage question.
#include "kitpicker.h"
#include "db/numbers.h"
#include "ledger/kitissue.h"
#include "modalscript.h"
#include "services/text.h"
#include "spxs_support.h"

#include <QTableView>
#include <optional>

namespace {

// Besides the sales fixture: ingredients X 配料甲 (g_sj 4, stock 5 at 1.5)
// and Y 配料乙 (g_sj 6, stock 10 at 3); kits TC1 套餐 (X ×2, Y ×0.5; own
// stock 2, the most sold) and TC2 双人套餐 (Y ×1; own stock 1).
class SpxsKitTest : public SpxsTest
{
protected:
    void SetUp() override
    {
        // Sale lines in these tests carry a cost, and the cost column in the picker shows only
        // with this right.
        SpxsTest::SetUp();
        Session::state().rightShowCost = u"1"_s;
        makeGoods(u"X"_s, u"配料甲"_s, u"个"_s, 1.5, 5);
        makeGoods(u"Y"_s, u"配料乙"_s, u"个"_s, 3, 10);
        makeGoods(u"TC1"_s, u"套餐"_s, u"套"_s, 0, 2);
        makeGoods(u"TC2"_s, u"双人套餐"_s, u"套"_s, 0, 1);
        run(u"update jxc_goods set g_sj=4 where g_sn='X'"_s);
        run(u"update jxc_goods set g_sj=6 where g_sn='Y'"_s);
        // g_tssp=1 puts TC1 and TC2 in the picker's kit list; the last test clears it to empty
        // that list.
        run(u"update jxc_goods set g_tssp=1, g_sj=40, g_xspl=9 where g_sn='TC1'"_s);
        run(u"update jxc_goods set g_tssp=1, g_sj=70, g_xspl=5 where g_sn='TC2'"_s);
        // Each row is kit, ingredient and quantity of the ingredient per kit.
        run(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values "
            u"('TC1','X',2,''), ('TC1','Y',0.5,''), ('TC2','Y',1,'')"_s);
        // Registered under the key the window uses to open the picker.
        registerForm<TF_Spxs_Clsele>(KitPicker::formKey);
    }

    void TearDown() override
    {
        // The picker is destroyed before the base fixture tears down.
        m_picker.reset();
        SpxsTest::TearDown();
    }

    // Runs 材料套料出库 with `inPicker` acting on the picker.
    void issue(const std::function<void(TF_Spxs_Clsele &)> &inPicker)
    {
        // The script casts the opened form to the picker and hands it to `inPicker`.
        ModalScript script({{KitPicker::formKey, [&](QWidget *form) {
                                 inPicker(*static_cast<TF_Spxs_Clsele *>(form));
                             }}});
        // btnAddNew is the window command that runs the kit issue.
        w().runCommand(u"btnAddNew"_s);
        EXPECT_TRUE(script.done());
    }

    // "a_name g_sn ls_sl ls_dj ls_zje ls_zcb" of the number's lines, by id.
    QStringList saleLines(const QString &number)
    {
        // For example, "admin X 6 4 24 9" is 3 kits × 2 of X at g_sj 4, 24 in all, costing 6 ×
        // 1.5.
        QStringList out;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select a_name, g_sn, ls_sl, ls_dj, ls_zje, ls_zcb from jxc_lsxssp "
                 u"where gl_djh=? order by id"_s,
                 {number}))
            out << QStringList{r.text(u"a_name"_s), r.text(u"g_sn"_s),
                               Db::numberText(r.number(u"ls_sl"_s)),
                               Db::numberText(r.number(u"ls_dj"_s)),
                               Db::numberText(r.number(u"ls_zje"_s)),
                               Db::numberText(r.number(u"ls_zcb"_s))}
                       .join(u' ');
        return out;
    }
    QString note() { return child<QLineEdit>(u"tnote"_s)->text(); }

    // The picker on its own, opened as an opener would.
    TF_Spxs_Clsele &openPicker(TF_Spxs_Clsele::PriceColumn column)
    {
        // A single picker is created once and reused across cases. The price column is set before
        // formActivate, as an opener would set it.
        if (!m_picker)
            m_picker = std::make_unique<TF_Spxs_Clsele>();
        m_picker->setPriceColumn(column);
        m_picker->formActivate();
        m_picker->show();
        return *m_picker;
    }
    static QString label(TF_Spxs_Clsele &picker, const QString &name)
    {
        return picker.findChild<QLabel *>(name)->text();
    }
    static QtyEdit *kitsBox(TF_Spxs_Clsele &picker)
    {
        return picker.findChild<QtyEdit *>(u"tsl"_s);
    }
    // Clicks the kit list's row shown at `screenRow`.
    static void clickKit(TF_Spxs_Clsele &picker, int screenRow)
    {
        QTableView *view = picker.kitGrid()->view();
        // Clicks the centre of column 1 in the row as it is shown, so this works after a search
        // has reordered or filtered the rows.
        const QPoint at = view->visualRect(view->model()->index(screenRow, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<TF_Spxs_Clsele> m_picker;
};

TEST_F(SpxsKitTest, TheKitReplacesTheOperatorsLinesAfterTheShortageQuestion)
{
    open();
    scan(u"G4"_s);
    const QString n = w().entryNumber();
    // B's line shares the number with the operator's scanned line. othersLines keeps only B's
    // lines, to check that they survive.
    addLines(u"XS"_s, n, {{.goods = u"G5"_s, .qty = 1, .price = 30}}, u"B"_s);
    QStringList othersLines = saleLines(n);
    othersLines.removeIf([](const QString &line) { return !line.startsWith(u"B "_s); });
    ASSERT_EQ(othersLines.size(), 1);

    // The answer is queued for the shortage question, since X falls short.
    m_messages.queue(Dialogs::Answer::Yes);
    issue([](TF_Spxs_Clsele &picker) {
        kitsBox(picker)->setValue(3);
        picker.btnOKClick();
    });
    // X: 5 in stock, 2 × 3 = 6 wanted.
    EXPECT_EQ(m_messages.texts(), QStringList{KitIssue::shortQuestion});
    // The number holds only B's line now: the kit goes under a fresh one.
    EXPECT_NE(w().entryNumber(), n);
    EXPECT_EQ(saleLines(w().entryNumber()),
              (QStringList{u"admin X 6 4 24 9"_s, u"admin Y 1.5 6 9 4.5"_s}));
    EXPECT_EQ(saleLines(n), othersLines);
    EXPECT_EQ(column(u"cxGridView"_s, u"g_sn"_s), (QStringList{u"X"_s, u"Y"_s}));
    EXPECT_EQ(note(), u"套餐：【数量：3】 配料出库。"_s);
    EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 33);
}

TEST_F(SpxsKitTest, TheShortageQuestionIsAskedWhateverTheStockSetting)
{
    const struct
    {
        const char *name;
        double kits;
        QString allowZeroStock;
        std::optional<Dialogs::Answer> answer; // none: no question expected
        bool issued;
    } cases[] = {
        {"short, No, negative stock not allowed", 3, u"0"_s, Dialogs::Answer::No, false},
        {"short, No, negative stock allowed", 3, u"1"_s, Dialogs::Answer::No, false},
        {"short, Yes, negative stock not allowed", 3, u"0"_s, Dialogs::Answer::Yes, true},
        {"every ingredient covered", 2.5, u"0"_s, std::nullopt, true},
    };
    // Every case runs in one window, so a later case starts from whatever the earlier one issued.
    open();
    scan(u"G4"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Session::state().paramAllowZeroStockIssue = c.allowZeroStock;
        // The note is cleared each case, since refused cases expect it empty.
        child<QLineEdit>(u"tnote"_s)->clear();
        m_messages.clear();
        if (c.answer)
            m_messages.queue(*c.answer);
        // The dump and the number are taken to prove that a No answer leaves both unchanged.
        const QString before = dump();
        const QString number = w().entryNumber();
        issue([&](TF_Spxs_Clsele &picker) {
            kitsBox(picker)->setValue(c.kits);
            picker.btnOKClick();
        });
        EXPECT_EQ(m_messages.texts(),
                  c.answer ? QStringList{KitIssue::shortQuestion} : QStringList());
        if (c.issued) {
            EXPECT_EQ(column(u"cxGridView"_s, u"g_sn"_s), (QStringList{u"X"_s, u"Y"_s}));
            EXPECT_EQ(note(), KitIssue::note(u"XS"_s, u"套餐"_s, c.kits));
        } else {
            EXPECT_EQ(dump(), before);
            EXPECT_EQ(w().entryNumber(), number);
            EXPECT_EQ(note(), QString());
        }
    }
}

TEST_F(SpxsKitTest, AnArrowKeyMovesToTheKitThatIsIssued)
{
    open();
    issue([](TF_Spxs_Clsele &picker) {
        QTableView *view = picker.kitGrid()->view();
        view->setFocus();
        // Down moves from TC1, the first kit, to TC2. F5 in the view then issues one TC2, which
        // needs 1 of Y's 10, so no question is asked. The cost is 1 × 3.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_F5);
    });
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(saleLines(w().entryNumber()), QStringList{u"admin Y 1 6 6 3"_s});
    EXPECT_EQ(note(), u"双人套餐：【数量：1】 配料出库。"_s);
    EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 6);
}

TEST_F(SpxsKitTest, ACancelledPickerChangesNothing)
{
    open();
    scan(u"G4"_s);
    const QString before = dump();
    issue([](TF_Spxs_Clsele &picker) {
        kitsBox(picker)->setValue(3);
        // Escape cancels. The registry keeps the picker afterwards, with no choice.
        QTest::keyClick(picker.kitGrid()->view(), Qt::Key_Escape);
    });
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(column(u"cxGridView"_s, u"g_sn"_s), QStringList{u"G4"_s});
    EXPECT_EQ(note(), QString());
    ASSERT_NE(FormRegistry::instance().form<TF_Spxs_Clsele>(KitPicker::formKey), nullptr);
    EXPECT_FALSE(FormRegistry::instance().form<TF_Spxs_Clsele>(KitPicker::formKey)->choice());
}

TEST_F(SpxsKitTest, TheOpenerChoosesThePriceColumnWhichShowsOnlyWithItsRight)
{
    const struct
    {
        const char *screenshot;
        TF_Spxs_Clsele::PriceColumn column;
        // Both rights get the same value, so with "1" only the chosen column shows and with "0"
        // neither does.
        QString right; // the price's right: rightShowSalePrice or rightShowCost
        bool salePrice;
        bool cost;
    } cases[] = {
        {"kit_picker_sale", TF_Spxs_Clsele::PriceColumn::SalePrice, u"1"_s, true, false},
        {"kit_picker_requisition", TF_Spxs_Clsele::PriceColumn::Cost, u"1"_s, false, true},
        {"", TF_Spxs_Clsele::PriceColumn::SalePrice, u"0"_s, false, false},
        {"", TF_Spxs_Clsele::PriceColumn::Cost, u"0"_s, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.column) << " right " << c.right.toStdString());
        Session::state().rightShowSalePrice = c.right;
        Session::state().rightShowCost = c.right;
        TF_Spxs_Clsele &picker = openPicker(c.column);
        EXPECT_EQ(picker.kitGrid()->isColumnShown(u"g_sj"_s), c.salePrice);
        EXPECT_EQ(picker.kitGrid()->isColumnShown(u"g_pjjj"_s), c.cost);
        // The first kit is shown with its ingredients; one kit to issue.
        EXPECT_EQ(label(picker, u"gsn"_s), u"TC1"_s);
        EXPECT_EQ(label(picker, u"gname"_s), u"套餐"_s);
        EXPECT_DOUBLE_EQ(kitsBox(picker)->value(), 1);
        DataGrid *ingredients = picker.ingredientGrid();
        EXPECT_EQ(ingredients->rowCount(), 2);
        EXPECT_EQ(ingredients->text(0, u"pl_gsn"_s), u"X"_s);
        EXPECT_EQ(picker.kitGrid()->footerText(u"g_sn"_s), u"记录数："_s);
        EXPECT_EQ(picker.kitGrid()->footerText(u"g_name"_s), u"2"_s);
        // The ingredients' count, and their quantities per kit and stocks summed.
        const int qtyDecimals = Session::state().paramQtyDecimals;
        EXPECT_EQ(ingredients->footerText(u"pl_gsn"_s), u"记录数："_s);
        EXPECT_EQ(ingredients->footerText(u"g_name"_s), u"2"_s);
        // The sums: pl_sl 2 + 0.5 = 2.5, and g_kc 5 + 10 = 15 for X and Y.
        EXPECT_EQ(ingredients->footerText(u"pl_sl"_s), Text::formatQty(2.5, qtyDecimals));
        EXPECT_EQ(ingredients->footerText(u"g_kc"_s), Text::formatQty(15, qtyDecimals));
        if (*c.screenshot)
            saveScreenshot(picker, QString::fromLatin1(c.screenshot));
        // Closes the picker, which the next case reuses.
        picker.reject();
    }
}

TEST_F(SpxsKitTest, ASearchFiltersButTheKitTakenIsTheOneUnderTheCursorAtOk)
{
    TF_Spxs_Clsele &picker = openPicker(TF_Spxs_Clsele::PriceColumn::SalePrice);
    // A click on row 1 picks TC2, and the labels and ingredients follow it.
    clickKit(picker, 1);
    EXPECT_EQ(label(picker, u"gsn"_s), u"TC2"_s);
    EXPECT_EQ(picker.ingredientGrid()->rowCount(), 1);

    // The search leaves only TC1 shown. The labels and ingredients still show the clicked TC2,
    // because the filter does not change them.
    QTest::keyClicks(picker.findChild<SearchBox *>(u"tkey"_s), u"tc1"_s);
    EXPECT_EQ(picker.kitGrid()->shownRowCount(), 1);
    EXPECT_EQ(label(picker, u"gsn"_s), u"TC2"_s);
    EXPECT_EQ(label(picker, u"gname"_s), u"双人套餐"_s);
    EXPECT_EQ(picker.ingredientGrid()->rowCount(), 1);

    // OK takes the kit under the cursor, TC1, the only row shown. The labels move to it and the
    // picker hides.
    picker.btnOKClick();
    ASSERT_TRUE(picker.choice());
    EXPECT_EQ(picker.choice()->kit, u"TC1"_s);
    EXPECT_EQ(picker.choice()->name, u"套餐"_s);
    EXPECT_DOUBLE_EQ(picker.choice()->kits, 1);
    EXPECT_EQ(label(picker, u"gsn"_s), u"TC1"_s);
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(SpxsKitTest, OkChecksTheKitUnderTheCursorAndTheNumberOfKits)
{
    const struct
    {
        const char *name;
        // Refused cases: own stock at or below 0 when the setting is not "1" ("False" counts as
        // not allowed), and a number of kits at or below 0. Half a kit is accepted.
        double ownStock; // TC2's, the kit under the cursor
        QString allowZeroStock;
        double kits;
        QString refusal; // "" accepted
    } cases[] = {
        {"no own stock, zero stock not allowed", 0, u"0"_s, 1, TF_Spxs_Clsele::zeroStock},
        {"negative own stock", -1, u"False"_s, 1, TF_Spxs_Clsele::zeroStock},
        {"no own stock, zero stock allowed", 0, u"1"_s, 1, {}},
        {"no kits", 1, u"0"_s, 0, TF_Spxs_Clsele::badQuantity},
        {"a negative number of kits", 1, u"0"_s, -2, TF_Spxs_Clsele::badQuantity},
        {"half a kit", 1, u"0"_s, 0.5, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The picker rereads TC2's stock when openPicker calls formActivate.
        run(u"update jxc_goods set g_kc=%1 where g_sn='TC2'"_s.arg(c.ownStock));
        Session::state().paramAllowZeroStockIssue = c.allowZeroStock;
        m_messages.clear();
        TF_Spxs_Clsele &picker = openPicker(TF_Spxs_Clsele::PriceColumn::SalePrice);
        // Moved by code as the arrow keys move it: the labels still name TC1.
        picker.kitGrid()->setCurrentRow(1);
        EXPECT_EQ(label(picker, u"gsn"_s), u"TC1"_s);
        kitsBox(picker)->setValue(c.kits);
        picker.btnOKClick();
        // Whatever the outcome, the kit checked is shown.
        EXPECT_EQ(label(picker, u"gsn"_s), u"TC2"_s);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(m_messages.texts(), QStringList());
            ASSERT_TRUE(picker.choice());
            EXPECT_EQ(picker.choice()->kit, u"TC2"_s);
            EXPECT_DOUBLE_EQ(picker.choice()->kits, c.kits);
            EXPECT_FALSE(picker.isVisible());
        } else {
            EXPECT_EQ(m_messages.texts(), QStringList{c.refusal});
            EXPECT_FALSE(picker.choice());
            EXPECT_TRUE(picker.isVisible());
            // A refused picker stays open, so it is closed here for the next case.
            picker.reject();
        }
    }
}

TEST_F(SpxsKitTest, OkWithoutKitsDoesNothing)
{
    // With no goods marked, the kit list is empty and OK stays silent, with no choice.
    run(u"update jxc_goods set g_tssp=0"_s);
    TF_Spxs_Clsele &picker = openPicker(TF_Spxs_Clsele::PriceColumn::SalePrice);
    EXPECT_EQ(picker.kitGrid()->rowCount(), 0);
    EXPECT_EQ(label(picker, u"gsn"_s), QString());
    picker.btnOKClick();
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_FALSE(picker.choice());
    EXPECT_TRUE(picker.isVisible());
    // A search that hides every kit leaves nothing to take either.
    run(u"update jxc_goods set g_tssp=1 where g_sn in ('TC1','TC2')"_s);
    // formActivate reloads the list after the two kits are marked again.
    picker.formActivate();
    QTest::keyClicks(picker.findChild<SearchBox *>(u"tkey"_s), u"zzz"_s);
    EXPECT_EQ(picker.kitGrid()->shownRowCount(), 0);
    picker.btnOKClick();
    EXPECT_EQ(m_messages.texts(), QStringList());
    EXPECT_FALSE(picker.choice());
    picker.reject();
}

} // namespace
