// Lines the books cannot hold: every line editor of the document windows,
// and the kit picker's number of kits, refuse a quantity above 999,999,999
// and an amount of 10^12 or more (either sign) with their message, stay open
// and stage nothing; the largest quantity is taken where the stock allows.

#include "apppaths.h"
#include "clock.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "giftpickers.h"
#include "kitpicker.h"
#include "ledger/linelimits.h"
#include "ledger/staging.h"
#include "ledgerfixture.h"
#include "purchasepickers.h"
#include "salespickers.h"
#include "services/session.h"
#include "stockpickers.h"
#include "windowedmessages.h"
#include "xsthpickers.h"

#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// G1 螺丝 with 2,000,000,000 in stock at 2, selling at 3; a reviewed
// requisition of 999,999,999 G1 for the requisition return's editor; the
// kit 套餐 of one G1, 5 in stock. 2026-12-12, costs and prices shown, no
// negative stock, no auxiliary units.
class LineLimitsTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        AppPaths::installShipped(u":/shipped"_s);
        Session::State &s = Session::state();
        s.rightShowCost = u"1"_s;
        s.rightShowSalePrice = u"1"_s;
        s.paramAuxUnits = u"0"_s;
        s.paramAllowZeroStockIssue = u"0"_s;
        s.paramAllowSalePriceEdit = u"1"_s;
        s.paramRoundTotals = u"0"_s;
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 2e9);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 2e9, 2);
        makeGoods(u"K1"_s, u"套餐"_s, u"套"_s, 0, 5);
        run(u"update jxc_goods set g_sj=3, g_sj2=3 where g_sn='G1'"_s);
        run(u"update jxc_goods set g_tssp=1 where g_sn='K1'"_s);
        run(u"insert into jxc_plxx (g_sn, pl_gsn, pl_sl, a_name) values ('K1','G1',1,'')"_s);
        const QString requisition =
            makeDocument({u"LY"_s, u"2026-12-01"_s, u"100002"_s, {{u"G1"_s, 999999999, 2}}});
        setStatus(u"LY"_s, requisition, 1, u"admin"_s);
        m_source = lineIds(u"LY"_s, requisition).first();
    }

    void run(const QString &sql)
    {
        Db::Tx tx;
        Db::execSql(sql);
        tx.commit();
    }

    // Shows the form as the active window, so that typing reaches it.
    void activate(QWidget &form)
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Types into a number field as a user does, so that its typed-text
    // handlers (the amount from the quantity, the price from the amount) run.
    static void type(QWidget &form, const QString &name, const QString &text)
    {
        auto *edit = form.findChild<NumberEdit *>(name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // "goods@qty" of the operator's staged rows.
    static QStringList staged()
    {
        QStringList out;
        for (const Db::Row r : Staging::stagedRows())
            out << r.text(u"g_sn"_s) + u'@' + r.text(u"ts_sl"_s);
        return out;
    }

    qint64 m_source = 0;
};

// An editor of the table, opened on a new staged row as its picker opens it.
struct Editor
{
    const char *name;
    std::function<LineEditor *()> make;
    QString kind;        // the opener's kind, for an editor serving two windows
    bool sourceLine;     // opened on the requisition line instead of a goods
};

const QList<Editor> &editors()
{
    static const QList<Editor> all = {
        {"sale", [] { return new TF_Spxs_Sele; }, {}, false},
        {"sales return", [] { return new TF_Xsth_Sele; }, {}, false},
        {"purchase receipt", [] { return new TF_Cgjh_Sele; }, {}, false},
        {"purchase return", [] { return new TF_Cgth_Sele; }, {}, false},
        {"requisition", [] { return new TF_Bmly_Sele; }, {}, false},
        {"requisition return", [] { return new TF_Bmth_Sele; }, {}, true},
        {"production receipt", [] { return new TF_Scrk_Sele; }, u"SC"_s, false},
        {"production return", [] { return new TF_Scrk_Sele; }, u"ST"_s, false},
        {"stock taking count", [] { return new TF_Kcpd_Sele; }, {}, false},
        {"gift", [] { return new TF_Spxs_Sele2; }, {}, false},
    };
    return all;
}

TEST_F(LineLimitsTest, EveryLineEditorRefusesAQuantityAboveTheLargestAndTakesTheLargest)
{
    for (const Editor &e : editors()) {
        SCOPED_TRACE(e.name);
        m_messages.clear();
        std::unique_ptr<LineEditor> editor(e.make());
        LineEditor::Params p;
        p.goods = u"G1"_s;
        p.rowId = e.sourceLine ? m_source : 0;
        p.date = u"2026-12-12"_s;
        p.supplier = u"100001"_s;
        p.kind = e.kind;
        editor->setParams(p);
        editor->formActivate();
        activate(*editor);
        auto *qty = editor->findChild<QtyEdit *>(u"tsl"_s);
        ASSERT_NE(qty, nullptr);
        // The count's box takes nine characters: a longer count can only
        // come from elsewhere than the keyboard.
        const bool typed = qty->maxNumberLength() > 9;

        if (typed)
            type(*editor, u"tsl"_s, u"1000000000"_s);
        else
            qty->setValue(1e9);
        editor->btnOKClick();
        EXPECT_EQ(m_messages.texts(), QStringList{LineLimits::Texts::qty});
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(editor->result().written);
        EXPECT_EQ(staged(), QStringList());

        m_messages.clear();
        if (typed)
            type(*editor, u"tsl"_s, u"999999999"_s);
        else
            qty->setValue(999999999);
        editor->btnOKClick();
        EXPECT_EQ(m_messages.texts(), QStringList());
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(staged(), QStringList{u"G1@999999999"_s});
        Staging::clearStaged();
    }
}

TEST_F(LineLimitsTest, AnAmountOfATrillionEitherSignIsRefused)
{
    struct Case
    {
        const char *name;
        std::function<LineEditor *()> make;
        QList<std::pair<QString, QString>> typed; // field, text, in order
        QString refusal;                          // "" = taken
    };
    const auto sale = [] { return new TF_Spxs_Sele; };
    const auto receipt = [] { return new TF_Cgjh_Sele; };
    const Case cases[] = {
        {"a receipt's amount typed", receipt, {{u"tsl"_s, u"1000"_s}, {u"tzje"_s, u"1000000000000"_s}},
         LineLimits::Texts::amount},
        {"a receipt's amount a cent below", receipt,
         {{u"tsl"_s, u"1000"_s}, {u"tzje"_s, u"999999999999.99"_s}}, {}},
        {"a receipt's price times quantity", receipt,
         {{u"tgpjjj"_s, u"1000000"_s}, {u"tsl"_s, u"1000000"_s}}, LineLimits::Texts::amount},
        {"a sale's price times quantity", sale, {{u"tgsj"_s, u"1000000000"_s}, {u"tsl"_s, u"1000"_s}},
         LineLimits::Texts::amount},
        {"a sale of a negative quantity", sale, {{u"tgsj"_s, u"1000000000"_s}, {u"tsl"_s, u"-1000"_s}},
         LineLimits::Texts::amount},
        {"a negative quantity above the largest", sale, {{u"tsl"_s, u"-1000000000"_s}},
         LineLimits::Texts::qty},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        std::unique_ptr<LineEditor> editor(c.make());
        LineEditor::Params p;
        p.goods = u"G1"_s;
        p.date = u"2026-12-12"_s;
        p.supplier = u"100001"_s;
        editor->setParams(p);
        editor->formActivate();
        activate(*editor);
        for (const auto &[field, text] : c.typed)
            type(*editor, field, text);
        editor->btnOKClick();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(m_messages.texts(), QStringList());
            EXPECT_EQ(staged().size(), 1);
        } else {
            EXPECT_EQ(m_messages.texts(), QStringList{c.refusal});
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(staged(), QStringList());
        }
        Staging::clearStaged();
    }
}

TEST_F(LineLimitsTest, TheKitPickerRefusesMoreKitsThanTheLargestQuantity)
{
    TF_Spxs_Clsele picker;
    picker.formActivate();
    activate(picker);
    ASSERT_EQ(picker.kitGrid()->rowCount(), 1);
    auto *kits = picker.findChild<QtyEdit *>(u"tsl"_s);
    type(picker, u"tsl"_s, u"1000000000"_s);
    picker.btnOKClick();
    EXPECT_EQ(m_messages.texts(), QStringList{LineLimits::Texts::qty});
    EXPECT_TRUE(picker.isVisible());
    EXPECT_FALSE(picker.choice().has_value());
    EXPECT_EQ(QApplication::focusWidget(), kits);

    type(picker, u"tsl"_s, u"999999999"_s);
    picker.btnOKClick();
    ASSERT_TRUE(picker.choice().has_value());
    EXPECT_EQ(picker.choice()->kits, 999999999);
}

// The refusal's box takes the keyboard and gives it back to the refused
// field with its number selected, so that the right number typed replaces
// the refused one instead of being appended to it.
TEST_F(LineLimitsTest, TheNumberTypedAfterARefusalReplacesTheRefusedOne)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<FormDialog>()> open;
        QList<std::pair<QString, QString>> typed; // field, text; the last one is refused
        QString refusal;
        QString retyped;
        std::function<QString(FormDialog &)> taken;
        QString expected;
    };
    const auto lineEditor = [](std::function<LineEditor *()> make) {
        return [make] {
            std::unique_ptr<FormDialog> editor(make());
            LineEditor::Params p;
            p.goods = u"G1"_s;
            p.date = u"2026-12-12"_s;
            p.supplier = u"100001"_s;
            static_cast<LineEditor &>(*editor).setParams(p);
            editor->formActivate();
            return editor;
        };
    };
    const auto stagedRows = [](FormDialog &) { return staged().join(u' '); };
    const Case cases[] = {
        {"a sale's quantity", lineEditor([] { return new TF_Spxs_Sele; }),
         {{u"tsl"_s, u"1000000000"_s}}, LineLimits::Texts::qty, u"5"_s, stagedRows, u"G1@5"_s},
        {"a receipt's amount", lineEditor([] { return new TF_Cgjh_Sele; }),
         {{u"tsl"_s, u"1000"_s}, {u"tzje"_s, u"1000000000000"_s}}, LineLimits::Texts::amount,
         u"5000"_s, stagedRows, u"G1@1000"_s},
        {"the kit picker's number of kits",
         [] {
             std::unique_ptr<FormDialog> picker(new TF_Spxs_Clsele);
             picker->formActivate();
             return picker;
         },
         {{u"tsl"_s, u"1000000000"_s}}, LineLimits::Texts::qty, u"5"_s,
         [](FormDialog &picker) {
             const auto &choice = static_cast<TF_Spxs_Clsele &>(picker).choice();
             return choice ? QString::number(choice->kits) : QString();
         },
         u"5"_s},
    };
    WindowedMessages boxes(m_messages);
    Dialogs::setMessages(&boxes);
    const auto restore = qScopeGuard([this] { Dialogs::setMessages(&m_messages); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        std::unique_ptr<FormDialog> dialog = c.open();
        activate(*dialog);
        for (const auto &[field, text] : c.typed)
            type(*dialog, field, text);
        auto *refused = dialog->findChild<NumberEdit *>(c.typed.last().first);
        QTest::keyClick(refused, Qt::Key_F5);
        EXPECT_EQ(m_messages.texts(), QStringList{c.refusal});
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_TRUE(refused->hasFocus());

        m_messages.clear();
        QTest::keyClicks(refused, c.retyped);
        EXPECT_EQ(refused->text(), c.retyped);
        QTest::keyClick(refused, Qt::Key_F5);
        EXPECT_EQ(m_messages.texts(), QStringList());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(c.taken(*dialog), c.expected);
        Staging::clearStaged();
    }
}

} // namespace
