#include "datagrid.h"
#include "ledgerfixture.h"
#include "lookuppanel.h"
#include "reportwindow.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A report window as the money and ledger windows build it: customers
// only, in id order; the code is kept when the box is emptied, Esc hides an
// open panel and F5 chooses. Each query records the party it filters by.
class ProbeWindow : public ReportWindow
{
public:
    ProbeWindow()
    {
        addDates();
        ReportPartyBox box;
        box.label = u"客户："_s;
        box.side = Reports::PartySide::Customers;
        box.withDepartments = false;
        box.order = Reports::PartyOrder::ById;
        box.filterFields = {u"name"_s, u"shortcode"_s};
        box.boxName = u"tKhName"_s;
        box.panelName = u"RzPanel_Kh"_s;
        box.emptyBoxClears = false;
        box.escHidesPanel = true;
        box.f5Chooses = true;
        addPartyBox(box);
        addQueryButton();
        ReportView view;
        view.gridName = u"cxGrid1"_s;
        view.columns = {{u"code"_s, u"编号"_s}};
        addView(view);
    }

    QStringList queried;

protected:
    void query() override { queried << partyFilter(); }
};

class ReportFrameTest : public LedgerTest
{
};

TEST_F(ReportFrameTest, TheMoneyWindowsKeepTheCodeForAnEmptiedBoxAndTheirPanelTakesEscAndF5)
{
    makeCustomer(u"100009"_s, u"后加客户"_s);
    makeCustomer(u"100003"_s, u"学校"_s);
    ProbeWindow w;
    w.show();
    static_cast<FormDialog &>(w).formActivate();
    EXPECT_EQ(w.queried, QStringList{QString()});

    // In id order, without departments.
    LookupModel *model = w.partyPanel()->lookupModel();
    QStringList codes;
    for (int row = 0; row < model->rowCount(); ++row)
        codes << model->code(row);
    EXPECT_EQ(codes, (QStringList{u"100001"_s, u"100009"_s, u"100003"_s}));

    auto *box = w.findChild<QLineEdit *>(u"tKhName"_s);
    box->setFocus();
    box->setText(u"学校"_s);
    QTest::keyClick(box, Qt::Key_End); // a key released in the box filters the panel
    ASSERT_TRUE(w.partyPanel()->isVisible());
    QTest::keyClick(box, Qt::Key_F5);
    EXPECT_EQ(w.partyCode(), u"100003"_s);
    EXPECT_EQ(box->text(), u"学校"_s);
    EXPECT_EQ(w.queried.last(), u"100003"_s);

    // Emptied: the query lists every party, the code stays for the commands.
    box->clear();
    QTest::keyClick(box, Qt::Key_F2);
    EXPECT_EQ(w.queried.last(), QString());
    EXPECT_EQ(w.partyCode(), u"100003"_s);

    // Esc hides the open panel first, then closes the window.
    w.partyPanel()->showAll();
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(w.partyPanel()->isVisible());
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
