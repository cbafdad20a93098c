// The payment record query window: its opening range and list, the wallet
// and key choices, the delete, the list print made in memory and the
// export, and what the empty list refuses.
#include "../report/test_engine_support.h"
#include "clock.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "formregistry.h"
#include "datepreset.h"
#include "ledgerfixture.h"
#include "modalscript.h"
#include "preview.h"
#include "sales.h"
#include "services/session.h"
#include "sheet/sheet.h"
#include "tf_wxcx.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Clock 2025-03-31 10:00, so the opening range is the whole of March and a
// record made later on the last day is inside it.
class WxcxTest : public LedgerTest
{
protected:
    // The clock is fixed before the window is built, so the date range the window works out when
    // it is activated comes from the fixed time and not from the machine's clock.
    void SetUp() override
    {
        LedgerTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
        m_window = std::make_unique<TF_Wxcx>();
    }
    // The window is destroyed before the base tear-down runs, so no widget of it outlives the
    // ledger fixture.
    void TearDown() override
    {
        m_window.reset();
        LedgerTest::TearDown();
    }

    TF_Wxcx &w() { return *m_window; }
    // Looks the grid up by object name on each call; a different name gives a null pointer, which
    // the tests dereference without a check.
    DataGrid *grid() { return w().findChild<DataGrid *>(u"cxGrid1View"_s); }
    QPushButton *button(const QString &name) { return w().findChild<QPushButton *>(name); }

    // formActivate is reached through the FormDialog base and runs before show; it is what sets
    // the opening range and reads the list, so the wallet index chosen before this call is reset
    // by it.
    void open()
    {
        static_cast<FormDialog &>(w()).formActivate();
        w().show();
    }
    // Inserts one payment record in its own committed transaction. The sales number is also the
    // out-trade number, and the transaction id is a prefix plus the number's last five characters.
    // The fee goes into total_fee in cents: 1234 is later shown as 12.34. A null QVariant for the
    // trade type stores a record that has none.
    void add(const QString &number, const QString &time, const QVariant &tradeType,
             const QString &operatorName, double fee)
    {
        Db::Tx tx;
        Db::insertRow(u"insert into jxc_wxfk (gl_djh, out_trade_no, auth_code, total_fee, "
                      u"trade_type, transaction_id, mch_create_ip, err_msg, wx_flag, wx_time, "
                      u"a_name) values (?, ?, '134567890123456789', ?, ?, ?, '192.168.1.20', "
                      u"'', 'spxs', ?, ?)"_s,
                      {number, number, fee, tradeType, u"4200000"_s + number.right(5), time,
                       operatorName});
        tx.commit();
    }
    // Four records of March (two WeChat, one without a trade type, one
    // Alipay) and one of February.
    void addMonth()
    {
        add(u"XS25022810001"_s, u"2025-02-28 17:00:00"_s, u"pay.weixin.micropay"_s, u"张三"_s, 300);
        add(u"XS25030510001"_s, u"2025-03-05 10:00:02"_s, u"pay.weixin.micropay"_s, u"张三"_s, 1234);
        add(u"XS25031210001"_s, u"2025-03-12 15:20:00"_s, QVariant(), u"李四"_s, 500);
        add(u"XS25032010001"_s, u"2025-03-20 09:00:00"_s, u"pay.alipay.micropay"_s, u"李四"_s, 2000);
        add(u"XS25033110001"_s, u"2025-03-31 18:00:00"_s, u"pay.weixin.micropay"_s, u"张三"_s, 899);
    }
    // Collects the sales number of each row the grid shows, in the order shown, so one comparison
    // checks both the filtering and the newest-first sort.
    QStringList numbers()
    {
        QStringList out;
        for (int row : grid()->shownRows())
            out << grid()->text(row, u"gl_djh"_s);
        return out;
    }
    // Counts every row of the table, whatever the grid filters, so the delete tests see what
    // actually reached the database.
    qint64 records() { return Db::getSqlValue(u"select count(*) from jxc_wxfk"_s).toLongLong(); }

    std::unique_ptr<TF_Wxcx> m_window;
};

// Wallet index 2 is set before opening to show that opening resets it to 全部. The February record
// falls outside the opening range and is not listed.
TEST_F(WxcxTest, OpensOnTheMonthNewestFirstWithTheCountAndTheSum)
{
    addMonth();
    w().comZffs->setCurrentIndex(2);
    open();

    EXPECT_EQ(w().windowTitle(), u"微信支付宝业务查询"_s);
    EXPECT_EQ(w().findChild<DateEdit *>(u"tdate11"_s)->dateText(), u"2025-03-01"_s);
    EXPECT_EQ(w().findChild<DateEdit *>(u"tdate12"_s)->dateText(), u"2025-03-31"_s);
    EXPECT_EQ(w().comZffs->currentText(), u"全部"_s);
    EXPECT_EQ(numbers(), (QStringList{u"XS25033110001"_s, u"XS25032010001"_s, u"XS25031210001"_s,
                                      u"XS25030510001"_s}));
    // Row 3 is the last of the four in newest-first order, the record of 1234 cents: its value is
    // 12.34, and its display text adds the currency sign.
    EXPECT_EQ(grid()->value(3, u"xsje"_s).toDouble(), 12.34);
    EXPECT_EQ(grid()->displayText(3, u"xsje"_s), u"￥12.34"_s);
    EXPECT_EQ(grid()->footerText(u"gl_djh"_s), u"记录数：4"_s);
    // The footer sums the four shown fees: 1234 + 500 + 2000 + 899 = 4633 cents, shown as 46.33.
    EXPECT_EQ(grid()->footerText(u"xsje"_s), u"46.33"_s);
    EXPECT_EQ(grid()->shownFields(),
              (QStringList{u"gl_djh"_s, u"auth_code"_s, u"xsje"_s, u"trade_type"_s, u"wx_flag"_s,
                           u"mch_create_ip"_s, u"wx_time"_s, u"a_name"_s, u"err_msg"_s,
                           u"transaction_id"_s, u"out_transaction_id"_s}));
    saveScreenshot(w(), u"wxcx_rows"_s);

    // 所有时间 adds February's record.
    w().findChild<DatePresetButton *>(u"btnMenu1"_s)->applyPreset(DatePresets::Preset::AllTime);
    // Applying the preset queries again at once, with no F2, so the count goes from four to five.
    EXPECT_EQ(grid()->rowCount(), 5);

    QTest::keyClick(&w(), Qt::Key_Escape);
    EXPECT_FALSE(w().isVisible());
}

TEST_F(WxcxTest, TheWalletAndTheKeyNarrowTheList)
{
    addMonth();
    open();
    // Each case sets a wallet index and a key. Index 1 keeps the record without a trade type
    // together with the WeChat ones, index 2 keeps only the Alipay one, and the key matches an
    // operator name or a part of a sales number.
    const struct
    {
        const char *name;
        int wallet;
        QString key;
        QStringList expected;
    } cases[] = {
        {"微信支付 with the record that has no trade type", 1, {},
         {u"XS25033110001"_s, u"XS25031210001"_s, u"XS25030510001"_s}},
        {"支付宝支付", 2, {}, {u"XS25032010001"_s}},
        {"an operator", 0, u"李四"_s, {u"XS25032010001"_s, u"XS25031210001"_s}},
        {"a part of a number with a wallet", 1, u"0305"_s, {u"XS25030510001"_s}},
    };
    // The cases run one after another on the same window with no reset, so each case sets both the
    // wallet and the key.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w().comZffs->setCurrentIndex(c.wallet);
        w().keywordBox()->setText(c.key);
        // F2 is sent to the keyword box itself, which checks that the query key works from the box
        // that has the focus.
        QTest::keyClick(w().keywordBox(), Qt::Key_F2);
        EXPECT_EQ(numbers(), c.expected);
    }
    // The button queries as F2 does.
    w().comZffs->setCurrentIndex(0);
    w().keywordBox()->clear();
    w().findChild<QPushButton *>(u"btnSearch1"_s)->click();
    EXPECT_EQ(grid()->rowCount(), 4);
}

TEST_F(WxcxTest, DeleteAsksAndRemovesTheFocusedRecordOnly)
{
    addMonth();
    open();
    // Row 1 in newest-first order is the Alipay record XS25032010001, the one the Yes answer below
    // removes.
    grid()->setCurrentRow(1);

    // The queued No answers the confirmation, so the count stays at five: four March records plus
    // the February one.
    m_messages.queue(Dialogs::Answer::No);
    button(u"btn_Dele"_s)->click();
    EXPECT_EQ(records(), 5);
    EXPECT_EQ(m_messages.shown().last().title, u"信息提醒"_s);
    EXPECT_EQ(m_messages.texts(), QStringList{u"您确定要删除该信息吗！"_s});

    m_messages.queue(Dialogs::Answer::Yes);
    button(u"btn_Dele"_s)->click();
    EXPECT_EQ(records(), 4);
    EXPECT_FALSE(Db::exists(u"select 1 from jxc_wxfk where gl_djh = 'XS25032010001'"_s));
    // The list is read again, the cursor on the neighbour.
    EXPECT_EQ(numbers(), (QStringList{u"XS25033110001"_s, u"XS25031210001"_s, u"XS25030510001"_s}));
    // After the list is read again, row 1 holds the record that followed the deleted one, and the
    // cursor stays there.
    EXPECT_EQ(grid()->currentText(u"gl_djh"_s), u"XS25031210001"_s);
}

TEST_F(WxcxTest, PrintPreviewsTheListMadeInTheWindow)
{
    addMonth();
    open();
    QStringList texts;
    int pages = 0;
    // The script runs when a TF_Preview modal appears. The page count and texts are read inside it
    // because the modal blocks the click until it is closed; reject closes it so the click can
    // return.
    ModalScript script({{u"TF_Preview"_s, [&](QWidget *modal) {
                             auto *preview = qobject_cast<TF_Preview *>(modal);
                             ASSERT_NE(preview, nullptr);
                             pages = preview->pageCount();
                             texts = EngineTest::allTexts(preview->document());
                             preview->setZoom(Report::Zoom::FitWidth);
                             saveScreenshot(*preview, u"wxcx_print_preview"_s);
                             preview->reject();
                         }}});
    button(u"btn_Prin"_s)->click();
    // done shows that the preview appeared at all; without it, the empty texts below would only
    // fail the content checks.
    ASSERT_TRUE(script.done());
    EXPECT_EQ(pages, 1);
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(texts.contains(u"微信支付宝付款信息表"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"日期：2025-03-01 至 2025-03-31"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"打印日期：2025-03-31 10:00:00"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"金额合计："_s)) << all.toStdString();
    // The sum 46.33 and the single fee 12.34 are checked as whole text items, not as substrings of
    // the joined text.
    EXPECT_TRUE(texts.contains(u"46.33"_s)) << all.toStdString();
    EXPECT_TRUE(texts.contains(u"12.34"_s)) << all.toStdString();
    EXPECT_TRUE(texts.contains(u"XS25033110001"_s)) << all.toStdString();
    EXPECT_FALSE(texts.contains(u"XS25022810001"_s)) << all.toStdString();
    // Nothing was written for it.
    EXPECT_FALSE(QFile::exists(home() + u"/report/wxfkxx.pvr"_s));
}

TEST_F(WxcxTest, ExportWritesTheShownColumnsOfTheList)
{
    addMonth();
    open();
    // The queued path is the answer the save dialog gives; allAnswered shows that the dialog
    // consumed it.
    const QString file = home() + u"/records.xlsx"_s;
    m_files.queue(file);
    button(u"btn_Export0"_s)->click();
    ASSERT_TRUE(m_files.allAnswered());
    const Sheet::Table table = Sheet::readFirstSheet(file);
    // The sheet's first four titles follow the grid's first four shown columns, and the hidden id
    // column is left out.
    EXPECT_EQ(table.titles().mid(0, 4),
              (QStringList{u"单据号"_s, u"授权码"_s, u"交易额"_s, u"交易类型"_s}));
    EXPECT_EQ(table.columnOf(u"id"_s), -1);
    ASSERT_EQ(table.rowCount(), 4);
    // Rows keep the list's newest-first order, so row 3 is the record of 1234 cents, written as
    // 12.34.
    EXPECT_EQ(table.cell(3, u"单据号"_s), u"XS25030510001"_s);
    EXPECT_EQ(table.cell(3, u"交易额"_s), u"12.34"_s);
}

TEST_F(WxcxTest, AnEmptyListDeletesPrintsAndExportsNothing)
{
    // The only record lies outside the opening range, so the list starts empty.
    add(u"XS25022810001"_s, u"2025-02-28 17:00:00"_s, u"pay.weixin.micropay"_s, u"张三"_s, 300);
    open();
    ASSERT_EQ(grid()->rowCount(), 0);
    // No question, no file dialog and no preview: a preview would be a
    // modal window left open.
    ModalScript script({{u"TF_Preview"_s, [](QWidget *modal) {
                             ADD_FAILURE() << "a preview of an empty list";
                             qobject_cast<QDialog *>(modal)->reject();
                         }}});
    // Each button is clicked, and then each slot is called directly, so the empty-list refusal
    // must hold in the slots themselves and not only in the buttons.
    for (const QString &name : {u"btn_Dele"_s, u"btn_Prin"_s, u"btn_Export0"_s})
        button(name)->click();
    w().btn_PrinClick();
    w().btn_Export0Click();
    w().btn_DeleClick();
    // No message was shown, no file dialog was opened, and the one record is still in the table.
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_TRUE(m_files.captions().isEmpty());
    EXPECT_EQ(records(), 1);
}

TEST_F(WxcxTest, TheSalesFormsOfferTheWindow)
{
    // registerForms must make the window available under its class name; clear empties the
    // registry afterwards so later tests start from an empty one.
    Sales::registerForms();
    EXPECT_NE(FormRegistry::instance().form<TF_Wxcx>(u"TF_Wxcx"_s), nullptr);
    FormRegistry::instance().clear();
}

} // namespace
