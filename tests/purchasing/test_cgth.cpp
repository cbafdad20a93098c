// The purchase return window: the entry with its negated header amounts,
// the whole-document return of a receipt, the pending list as stored and
// the query views shown positive.
#include "cgth_support.h"
#include "ledger/commands.h"
#include "previewprint.h"
#include "purchasing.h"

#include <QPrinter>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts every attempt to print; there is never a printer.
class CountingPrinters : public Report::PrinterService
{
public:
    // Incremented by each hasPrinter call; the save test expects it to stay 0.
    int asked = 0;
    bool hasPrinter() override
    {
        // A print on save would ask here first, so a non-zero count means the return tried to
        // print.
        ++asked;
        return false;
    }
    std::unique_ptr<QPrinter> defaultPrinter() override { return nullptr; }
    bool choose(QPrinter &, int, int, QWidget *) override { return false; }
};

// The registry entry is checked and then removed, so the TF_Cgth registration does not remain
// after the check.
TEST_F(CgthTest, TheWindowIsRegisteredAndNamesItsPartsAsTheReturnsOwn)
{
    Purchasing::registerForms();
    EXPECT_TRUE(FormRegistry::instance().contains(u"TF_Cgth"_s));
    FormRegistry::instance().remove(u"TF_Cgth"_s);
    open();
    EXPECT_EQ(w().page()->tabText(0), u"采购退货"_s);
    EXPECT_EQ(w().page()->tabText(1), u"退货审核"_s);
    EXPECT_EQ(w().page()->tabText(2), u"退货查询"_s);
    // Exactly one match each, so a later findChild by any of these names reaches a single widget.
    for (const QString &name :
         {u"tSptxt"_s, u"tGhsName"_s, u"btnSearch3"_s, u"btn_ChaKan2"_s, u"btn_Dele"_s, u"btn_Exit2"_s,
          u"btn_Prin2"_s, u"btn_Check"_s, u"btn_Export"_s, u"btn_Date"_s, u"tchkKey"_s, u"btnSearch2"_s,
          u"btnMenu"_s, u"tdate1"_s, u"tdate2"_s, u"gname"_s, u"gname2"_s, u"btn_ChaKan"_s, u"btn_Prin"_s,
          u"btn_UnChk"_s, u"btn_Export3"_s, u"btn_Exit"_s})
        EXPECT_EQ(w().findChildren<QWidget *>(name).size(), 1) << name.toStdString();
    for (const QString &name : {u"cxGrid21View"_s, u"cxGrid22View"_s, u"cxGrid2View"_s, u"cxGrid3View"_s,
                                u"cxGrid4View"_s, u"cxGrid1View"_s, u"cxGrid5View"_s})
        EXPECT_NE(w().grid(name), nullptr) << name.toStdString();
    // The renamed query search is reachable under its own name, the pending one too.
    EXPECT_EQ(w().button(u"btnSearch2"_s)->objectName(), u"btnSearch2"_s);
    EXPECT_EQ(w().button(u"btnSearch3"_s)->objectName(), u"btnSearch3"_s);
    // Deleting a pending return needs no right of its own.
    EXPECT_TRUE(w().button(u"btn_Dele"_s)->isEnabled());
    // Today's number, and the range from the first day of the previous month.
    EXPECT_EQ(text(u"jsn"_s), u"CT19040610001"_s);
    EXPECT_EQ(w().findChild<DateEdit *>(u"tdate1"_s)->valueText(), u"2019-03-01"_s);
}

// The header rows read number:status:due:paid:..., with the amounts stored negated.
TEST_F(CgthTest, TheSaveStoresTheHeaderNegatedAndTheAmountReceivedAsTheDefaultSays)
{
    // With default "0" the amount received follows the due total, giving -30 and -30. With "1" the
    // typed 25 is kept, giving -30 and -25.
    const struct
    {
        QString paidDefault;
        QString header;
    } cases[] = {
        {u"0"_s, u"CT19040610001:0:-30:-30:1"_s},
        {u"1"_s, u"CT19040610001:0:-30:-25:1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paidDefault.toStdString());
        // Each case restarts the fixture so that numbering begins again at 10001 and headers()
        // holds one row.
        TearDown();
        SetUp();
        Session::state().paramPurchasePaidDefault = c.paidDefault;
        // Printing on save is a setting of the other documents: no return prints.
        Session::state().paramPrintOnSave = u"1"_s;
        CountingPrinters printers;
        Report::setPrinters(&printers);
        open();
        w().setParty(u"200001"_s, u"五金厂"_s);
        addLines(u"CT"_s, u"CT19040610001"_s, {{u"G1"_s, 3, 10}});
        w().openGridViewData(u"CT19040610001"_s);
        w().updateBottomJe();
        // The supplier is locked while the return has lines.
        EXPECT_FALSE(w().findChild<QLineEdit *>(u"tghs"_s)->isEnabled());
        // 3 × 10 = 30.
        EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 30);
        if (c.paidDefault == u"1"_s)
            w().paidEdit()->setValue(25);
        save();
        EXPECT_EQ(headers(), QStringList{c.header});
        // Lines keep the positive quantity and total; only the header is negated.
        EXPECT_EQ(number(u"select th_sl from jxc_thsp"_s), 3);
        EXPECT_EQ(number(u"select th_zje from jxc_thsp"_s), 30);
        EXPECT_EQ(logNotes(), QStringList{u"增加未审核退货单CT19040610001，共1种商品"_s});
        EXPECT_EQ(text(u"jsn"_s), u"CT19040610002"_s);
        Report::setPrinters(nullptr);
        EXPECT_EQ(printers.asked, 0);
    }
}

TEST_F(CgthTest, AddingGoodsWithoutASupplierIsRefusedAndDeletingALineLowersTheTotal)
{
    open();
    w().setParty({}, {});
    // With an empty party the picker is refused, and its message is the only one shown.
    w().runCommand(u"btnAddOld"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"请选择供货商！"_s});

    w().setParty(u"200001"_s, u"五金厂"_s);
    addLines(u"CT"_s, u"CT19040610001"_s, {{u"G1"_s, 3, 10}, {u"G2"_s, 2, 5}});
    w().openGridViewData(u"CT19040610001"_s);
    w().updateBottomJe();
    // 3 × 10 + 2 × 5 = 40.
    EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 40);
    w().grid(u"cxGridView"_s)->setCurrentRow(0);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDel"_s);
    // Removing the 30 line leaves 10, and the amount received follows it.
    EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 10);
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 10);

    // With the amount received typed by hand, a deleted line still puts the
    // lowered total into it; adding lines leaves it alone.
    Session::state().paramPurchasePaidDefault = u"1"_s;
    // The G1 line of 2 × 10 brings the due total to 10 + 20 = 30, while the typed 7 stays.
    addLines(u"CT"_s, u"CT19040610001"_s, {{u"G1"_s, 2, 10}});
    w().openGridViewData(u"CT19040610001"_s);
    w().updateBottomJe();
    w().paidEdit()->setValue(7);
    EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 30);
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 7);
    // Deleting the 20 line leaves 10, which overwrites the typed 7 even under default "1".
    w().grid(u"cxGridView"_s)->setCurrentRow(1);
    m_messages.queue(Dialogs::Answer::Yes);
    w().runCommand(u"btnDel"_s);
    EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 10);
    EXPECT_DOUBLE_EQ(w().paidEdit()->value(), 10);
}

// Answering No on close deletes the current operator's unsaved lines, and the line entered under
// 张三 survives.
TEST_F(CgthTest, CloseWithNoDeletesOnlyTheOwnLines)
{
    open();
    addLines(u"CT"_s, u"CT19040610001"_s, {{u"G1"_s, 1, 10}});
    addLines(u"CT"_s, u"CT19040610001"_s, {{u"G2"_s, 1, 5}}, u"张三"_s);
    w().openGridViewData(u"CT19040610001"_s);
    m_messages.queue(Dialogs::Answer::No);
    w().close();
    EXPECT_EQ(value(u"select group_concat(g_sn || ':' || a_name) from jxc_thsp"_s), u"G2:张三"_s);
}

TEST_F(CgthTest, AWholeDocumentReturnTakesOverTheReceiptAndAnUnknownNumberOpensAFreshReturn)
{
    // The receipt holds 2 × 10 = 20.
    const QString receipt = makeDocument({.kind = u"CJ"_s,
                                          .date = u"2019-04-05"_s,
                                          .partner = u"200001"_s,
                                          .lines = {{u"G1"_s, 2, 10}},
                                          .note = u"四月"_s});
    {
        Db::Tx tx;
        // An extra line of -3 is added under the current operator, so the takeover totals 20 − 3 =
        // 17.
        Db::execSql(u"insert into jxc_jhsp (gl_djh, g_sn, jh_dj, jh_sl, jh_zje, jh_zsl, g_zhxs, a_name) "
                    u"values (?, '00000000', -3, 1, -3, 1, 1, ?)"_s,
                    {receipt, Session::state().curOperatorName});
        tx.commit();
    }

    // An unknown number is consumed without effect: the grid stays empty and the default party
    // 100001 remains.
    Session::handOver().returnDocNumber = u"CJ19040599999"_s;
    open();
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());
    EXPECT_EQ(w().grid(u"cxGridView"_s)->rowCount(), 0);
    EXPECT_EQ(w().partyCode(), u"100001"_s);

    // The hand-over is cleared on each open, so a later opening never repeats the takeover.
    Session::handOver().returnDocNumber = receipt;
    open();
    EXPECT_EQ(Session::handOver().returnDocNumber, QString());
    // Both receipt lines come over, including the -3 one.
    EXPECT_EQ(w().grid(u"cxGridView"_s)->rowCount(), 2);
    EXPECT_EQ(w().partyCode(), u"200001"_s);
    EXPECT_EQ(w().findChild<QLineEdit *>(u"tghs"_s)->text(), u"五金厂"_s);
    EXPECT_EQ(w().findChild<QLineEdit *>(u"tnote"_s)->text(), u"四月"_s);
    EXPECT_DOUBLE_EQ(w().dueEdit()->value(), 17);
    save();
    // The takeover saves like an entry, with 17 negated in both amounts.
    EXPECT_EQ(headers(), QStringList{u"CT19040610001:0:-17:-17:1"_s});
}

TEST_F(CgthTest, AReviewedReturnShowsPositiveInTheQueryAndAsStoredWhilePending)
{
    Session::state().paramPurchasePaidDefault = u"1"_s;
    // Paid default "1" lets the document keep its 25 received against a due of 30.
    const QString n = makeDocument(
        {.kind = u"CT"_s, .date = u"2019-04-06"_s, .partner = u"200001"_s, .lines = {{u"G1"_s, 3, 10}}, .paid = 25});
    open();
    w().page()->setCurrentIndex(DocumentWindow::PendingTab);
    DataGrid *pending = w().grid(u"cxGrid21View"_s);
    ASSERT_EQ(pending->rowCount(), 1);
    // The pending list shows the header as stored, negated.
    EXPECT_EQ(pending->currentText(u"th_yfje"_s), u"-30"_s);
    EXPECT_EQ(w().grid(u"cxGrid22View"_s)->rowCount(), 1);

    // The review is done outside the window; the query views then show the reviewed return.
    const Ledger::Outcome o = Ledger::review(u"CT"_s, headerIdOf(n));
    ASSERT_TRUE(o.done()) << o.refusal.toStdString();
    w().page()->setCurrentIndex(DocumentWindow::QueryTab);
    w().setView(0);
    DataGrid *documents = w().grid(u"cxGrid2View"_s);
    ASSERT_EQ(documents->rowCount(), 1);
    // The query shows due and received positive. The unpaid column's -5 equals 25 − 30.
    EXPECT_EQ(documents->currentText(u"yfje"_s), u"30"_s);
    EXPECT_EQ(documents->currentText(u"sfje"_s), u"25"_s);
    EXPECT_EQ(documents->currentText(u"wfje"_s), u"-5"_s);
    // Fills the detail grid for the document focused in cxGrid2View.
    w().setDjDetailList();
    ASSERT_EQ(w().grid(u"cxGrid3View"_s)->rowCount(), 1);
    EXPECT_EQ(w().grid(u"cxGrid3View"_s)->currentText(u"th_sl"_s), u"3"_s);
    // View 2 is the ledger detail and view 1 is the goods summary. Both show the quantity 3
    // positive.
    w().setView(2);
    ASSERT_EQ(w().grid(u"cxGrid5View"_s)->rowCount(), 1);
    EXPECT_EQ(w().grid(u"cxGrid5View"_s)->currentText(u"sl"_s), u"3"_s);
    w().setView(1);
    ASSERT_EQ(w().grid(u"cxGrid4View"_s)->rowCount(), 1);
    EXPECT_EQ(w().grid(u"cxGrid4View"_s)->currentText(u"sl"_s), u"3"_s);
}

} // namespace
