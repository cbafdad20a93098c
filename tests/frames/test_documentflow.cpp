// The counter's flow through the document frame, on the windows with a
// barcode panel (sales, purchase receipt, requisition): where the focus goes
// after the party is chosen and after a command changed the lines, so that a
// scanner's Enter scans instead of pressing a button; the scan box after an
// unknown code; and the barcode
// panel's drag and place. Each window runs active, as on a real screen.

#include "apppaths.h"
#include "clock.h"
#include "datagrid.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "documentwindow.h"
#include "formregistry.h"
#include "ledgerfixture.h"
#include "lookuppanel.h"
#include "ledger/kinds.h"
#include "ledger/staging.h"
#include "lookuppickers.h"
#include "modalscript.h"
#include "purchasepickers.h"
#include "salespickers.h"
#include "services/session.h"
#include "stockpickers.h"
#include "tf_bmly.h"
#include "tf_cgjh.h"
#include "tf_spxs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct WindowKind
{
    const char *name;
    QString key;
    std::function<void(const QString &key)> registerWindow;
    QString partyName;   // the party the tests choose
    bool department;     // the party is a department of the combo
    std::function<void(const QString &key)> registerPicker;
    std::function<void(const QString &key)> registerEditor;
};

// Registers a form of class T under the key it is given.
template<class T>
std::function<void(const QString &)> form()
{
    return [](const QString &key) { FormRegistry::instance().add<T>(key); };
}

const QList<WindowKind> &windowKinds()
{
    static const QList<WindowKind> kinds = {
        {"sales", u"TF_Spxs"_s, form<TF_Spxs>(), u"零售甲"_s, false, form<TF_Spxs_Add>(),
         form<TF_Spxs_Sele>()},
        {"purchase receipt", u"TF_Cgjh"_s, form<TF_Cgjh>(), u"五金厂"_s, false, form<TF_Cgjh_Add>(),
         form<TF_Cgjh_Sele>()},
        {"requisition", u"TF_Bmly"_s, form<TF_Bmly>(), u"生产部"_s, true, form<TF_Bmly_Add>(),
         form<TF_Bmly_Sele>()},
    };
    return kinds;
}

// G1 螺丝 with 100 in stock at 2, and a second goods G2; customer 零售甲,
// supplier 五金厂, department 生产部. 2026-12-12, no review on save,
// prices and costs shown, negative stock refused.
class DocumentFlowTest : public LedgerTest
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
        s.paramReviewOnSave = u"0"_s;
        s.paramDocDateSource = u"0"_s;
        s.paramAuxUnits = u"0"_s;
        s.paramAllowZeroStockIssue = u"0"_s;
        s.paramRoundTotals = u"0"_s;
        s.paramPrintOnSave = u"0"_s;
        s.paramSalePaidDefault = u"0"_s;
        s.paramPurchasePaidDefault = u"0"_s;
        makeGoods(u"G1"_s, u"螺丝"_s, u"个"_s, 2, 100);
        addOpeningRow(u"G1"_s, u"2026-01-01"_s, 100, 2);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 5, 100);
        addOpeningRow(u"G2"_s, u"2026-01-01"_s, 100, 5);
        makeCustomer(u"C1"_s, u"零售甲"_s);
        makeSupplier(u"S1"_s, u"五金厂"_s);
    }

    void TearDown() override
    {
        for (const QString &key : std::as_const(m_registered))
            FormRegistry::instance().remove(key);
        LedgerTest::TearDown();
    }

    // A new window of the kind, kept by the registry as the program keeps
    // it (a department list writes its choice back to the registry's).
    void fresh(const WindowKind &kind)
    {
        m_registered << kind.key;
        kind.registerWindow(kind.key);
        m_window = FormRegistry::instance().form<DocumentWindow>(kind.key);
    }

    // Opens the window as the main window does, and waits until it is the
    // active window: only then has a control the keyboard focus.
    DocumentWindow &open(const WindowKind &kind)
    {
        if (!m_window)
            fresh(kind);
        m_window->formActivate();
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        return *m_window;
    }

    QString focusName() const
    {
        const QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : u"(none)"_s;
    }

    // Types into whatever has the focus, as a scanner does.
    void typeWithEnter(const QString &text)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    QLineEdit *scanBox() { return m_window->findChild<QLineEdit *>(u"tSptm"_s); }
    int entryLines() { return m_window->grid(u"cxGridView"_s)->rowCount(); }

    // The partner row of the panel, focused; the list has the focus.
    QTableView *focusPartyRow(const QString &name)
    {
        LookupPanel *panel = m_window->partyPanel();
        panel->showAll();
        panel->filter(name);
        QTableView *list = panel->grid();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->currentIndex()).center());
        EXPECT_TRUE(list->hasFocus());
        return list;
    }

    void registerDepartmentList()
    {
        m_registered << u"TF_Dept"_s;
        FormRegistry::instance().add(u"TF_Dept"_s, [](QWidget *owner) -> FormDialog * {
            return new LookupPicker(LookupPicker::kind(u"TF_Dept"_s), owner);
        });
    }

    DocumentWindow *m_window = nullptr;
    QStringList m_registered;
};

enum class Way { DoubleClick, Enter };

// A double click on the list's current row as the desktop delivers it:
// press, release, double click, release.
void doubleClick(QAbstractItemView *list)
{
    const QPoint at = list->visualRect(list->currentIndex()).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

TEST_F(DocumentFlowTest, ChoosingThePartyPutsTheFocusInTheScanBoxAndTheNextScanAddsALine)
{
    registerDepartmentList();
    for (const WindowKind &kind : windowKinds()) {
        for (const Way way : {Way::DoubleClick, Way::Enter}) {
            SCOPED_TRACE(std::string(kind.name) + (way == Way::Enter ? " by Enter" : " by double click"));
            fresh(kind);
            m_messages.clear();
            DocumentWindow &w = open(kind);
            if (!kind.department) {
                QTableView *list = focusPartyRow(kind.partyName);
                if (way == Way::Enter)
                    QTest::keyClick(list, Qt::Key_Return);
                else
                    doubleClick(list);
                EXPECT_FALSE(w.partyPanel()->isVisible());
            } else {
                auto *combo = w.findChild<QComboBox *>(u"comDept"_s);
                if (way == Way::Enter) {
                    // The combo's own list, Enter on the department.
                    combo->setFocus();
                    combo->showPopup();
                    QAbstractItemView *popup = combo->view();
                    popup->setCurrentIndex(popup->model()->index(combo->findText(kind.partyName), 0));
                    QTest::keyClick(popup, Qt::Key_Return);
                } else {
                    // The department list behind the combo's last item.
                    ModalScript script({{u"TF_Dept"_s, [&kind](QWidget *form) {
                        auto *picker = static_cast<LookupPicker *>(form);
                        ASSERT_TRUE(picker->grid()->locate(u"de_name"_s, kind.partyName));
                        QTableView *list = picker->grid()->view();
                        doubleClick(list);
                    }}});
                    const int add = combo->count() - 1;
                    combo->setCurrentIndex(add);
                    emit combo->activated(add);
                    EXPECT_TRUE(script.done());
                    // The window system gives the window back its activation.
                    w.activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
                }
                EXPECT_EQ(combo->currentText(), kind.partyName);
            }
            EXPECT_EQ(focusName(), u"tSptm"_s);
            if (kind.name == std::string("sales") && way == Way::DoubleClick) {
                QApplication::processEvents();
                EXPECT_TRUE(scanBox()->hasFocus());
                saveScreenshot(w, u"documentflow_sales_customer_chosen"_s);
            }
            typeWithEnter(u"G1"_s);
            EXPECT_EQ(entryLines(), 1);
            EXPECT_EQ(m_messages.texts(), QStringList());
            // The choice holds for the save.
            if (!kind.department) {
                EXPECT_EQ(w.findChild<QLineEdit *>(w.descriptor().partyBox)->text(), kind.partyName);
            }
            m_messages.queue(Dialogs::Answer::No);
            w.close();
        }
    }
}

TEST_F(DocumentFlowTest, EnterInThePanelsSearchBoxChoosesAndTheFocusGoesToTheScanBox)
{
    for (const WindowKind &kind : windowKinds()) {
        if (kind.department)
            continue;
        SCOPED_TRACE(kind.name);
        fresh(kind);
        DocumentWindow &w = open(kind);
        LookupPanel *panel = w.partyPanel();
        panel->showAll();
        ASSERT_NE(panel->searchBox(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), panel->searchBox());
        panel->searchBox()->insert(kind.partyName);
        QTest::keyClick(panel->searchBox(), Qt::Key_Return);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(w.findChild<QLineEdit *>(w.descriptor().partyBox)->text(), kind.partyName);
        EXPECT_EQ(focusName(), u"tSptm"_s);
    }
}

TEST_F(DocumentFlowTest, WithoutTheBarcodePanelTheChoiceFocusesTheLines)
{
    const WindowKind &sales = windowKinds().first();
    DocumentWindow &w = open(sales);
    w.setBarcodePanelShown(false);
    QTableView *list = focusPartyRow(sales.partyName);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.grid(u"cxGridView"_s)->view());
}

TEST_F(DocumentFlowTest, AnUnknownCodeStaysSelectedSoTheNextScanReplacesIt)
{
    for (const WindowKind &kind : windowKinds()) {
        SCOPED_TRACE(kind.name);
        fresh(kind);
        m_messages.clear();
        open(kind);
        QLineEdit *box = scanBox();
        box->setFocus();
        typeWithEnter(u"6900000000000"_s);
        EXPECT_EQ(m_messages.texts(), QStringList{u"没有找到与该条码匹配的商品，请检查！"_s});
        EXPECT_EQ(box->text(), u"6900000000000"_s);
        EXPECT_EQ(box->selectedText(), u"6900000000000"_s);
        EXPECT_EQ(focusName(), u"tSptm"_s);
        EXPECT_EQ(entryLines(), 0);
        typeWithEnter(u"G2"_s);
        EXPECT_EQ(entryLines(), 1);
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(m_messages.texts().size(), 1);
        m_messages.queue(Dialogs::Answer::No);
        m_window->close();
    }
}

TEST_F(DocumentFlowTest, TheGoodsPickerOpensWithTheFocusInItsSearchBox)
{
    for (const WindowKind &kind : windowKinds()) {
        SCOPED_TRACE(kind.name);
        fresh(kind);
        DocumentWindow &w = open(kind);
        const QString key = w.descriptor().pickerForm;
        m_registered << key;
        kind.registerPicker(key);
        QString focused;
        ModalScript script({{key, [&focused](QWidget *form) {
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            static_cast<FormDialog *>(form)->reject();
        }}});
        w.runCommand(u"btnAddOld"_s);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(focused, u"tkey"_s);
    }
}

// The ways a command of the entry tab changes its lines.
enum class Change { ModifyButton, DoubleClick, EnterOnLine, Delete, AddWithPicker };

TEST_F(DocumentFlowTest, AfterALineIsChangedTheFocusIsInTheScanBoxAndTheNextScanAddsOneLine)
{
    // Sold above cost, so that the sale's editor asks nothing.
    {
        Db::Tx tx;
        Db::execSql(u"update jxc_goods set g_sj=3, g_sj2=3"_s);
        tx.commit();
    }
    const struct
    {
        const char *name;
        Change change;
    } ways[] = {{"修改 button", Change::ModifyButton},
                {"double click", Change::DoubleClick},
                {"Enter on a line", Change::EnterOnLine},
                {"删除", Change::Delete},
                {"商品添加 with its picker", Change::AddWithPicker}};
    for (const WindowKind &kind : windowKinds()) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            fresh(kind);
            m_messages.clear();
            DocumentWindow &w = open(kind);
            const QString editorKey = w.descriptor().lineEditorForm;
            const QString pickerKey = w.descriptor().pickerForm;
            m_registered << editorKey << pickerKey;
            kind.registerEditor(editorKey);
            kind.registerPicker(pickerKey);
            typeWithEnter(u"G1"_s);
            ASSERT_EQ(entryLines(), 1);
            DataGrid *lines = w.grid(u"cxGridView"_s);
            lines->setCurrentRow(0);

            // The editor changes the quantity to 3 and takes it with F5;
            // the picker copies a staged G2.
            const ModalScript::Step edit{editorKey, [](QWidget *form) {
                auto *qty = form->findChild<QtyEdit *>(u"tsl"_s);
                qty->setFocus(Qt::OtherFocusReason);
                qty->selectAll();
                QTest::keyClicks(qty, u"3"_s);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            }};
            const ModalScript::Step pick{pickerKey, [](QWidget *form) {
                Staging::addStagedRow(Staging::pickedRow(u"G2"_s, 1));
                static_cast<GoodsPicker *>(form)->btnOKClick();
            }};
            QList<ModalScript::Step> steps;
            QString buttonName = u"btnModi"_s;
            int expected = 1;
            switch (way.change) {
            case Change::ModifyButton:
            case Change::DoubleClick:
            case Change::EnterOnLine:
                steps = {edit};
                break;
            case Change::Delete:
                buttonName = u"btnDel"_s;
                m_messages.queue(Dialogs::Answer::Yes);
                expected = 0;
                break;
            case Change::AddWithPicker:
                buttonName = u"btnAddOld"_s;
                steps = {pick};
                expected = 2;
                break;
            }
            ModalScript script(steps);
            QTableView *view = lines->view();
            if (way.change == Change::DoubleClick) {
                doubleClick(view);
            } else if (way.change == Change::EnterOnLine) {
                view->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(view, Qt::Key_Return);
            } else {
                // The command's button has the focus, as a click leaves it.
                QAbstractButton *button = w.button(buttonName);
                button->setFocus(Qt::MouseFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), button);
                QTest::mouseClick(button, Qt::LeftButton);
            }
            EXPECT_TRUE(script.done());
            EXPECT_TRUE(m_messages.allAnswered());
            EXPECT_EQ(entryLines(), expected);
            if (steps.size() == 1 && steps.first().first == editorKey) {
                EXPECT_EQ(lines->value(0, w.kind().lineQtyColumn).toDouble(), 3);
            }

            // The window system gives the window back its activation, and
            // Qt the focus to the control that had it last.
            w.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
            QApplication::processEvents();
            // Typed elsewhere, the scan would press a button or open a form.
            ASSERT_EQ(focusName(), u"tSptm"_s);
            typeWithEnter(u"G1"_s);
            EXPECT_EQ(entryLines(), expected + 1);
            if (kind.name == std::string("sales") && way.change == Change::ModifyButton)
                saveScreenshot(w, u"documentflow_sales_line_changed"_s);
            m_messages.queue(Dialogs::Answer::No);
            w.close();
        }
    }
}

// Drags an image of the barcode panel by `by`.
void drag(QWidget *image, QPoint by)
{
    const QPoint from(4, 4);
    QTest::mousePress(image, Qt::LeftButton, {}, from);
    QTest::mouseMove(image, from + by);
    // The image moved with the panel: the button goes up where it is now.
    QTest::mouseRelease(image, Qt::LeftButton, {}, from);
}

TEST_F(DocumentFlowTest, EitherImageDragsTheBarcodePanelWithinTheEntryTab)
{
    for (const WindowKind &kind : windowKinds()) {
        SCOPED_TRACE(kind.name);
        fresh(kind);
        DocumentWindow &w = open(kind);
        QWidget *panel = w.barcodePanel();
        QWidget *tab = w.findChild<QWidget *>(u"cxTab1"_s);
        const QPoint start = panel->pos();
        EXPECT_EQ(start, w.barcodePanelPlace());
        const struct
        {
            const char *image;
            QPoint by;
        } moves[] = {{"img_Tm", {100, 0}}, {"img_Move", {0, -100}}, {"img_Tm", {-50, 30}}};
        QPoint expected = start;
        for (const auto &m : moves) {
            SCOPED_TRACE(m.image);
            drag(w.findChild<QLabel *>(QString::fromLatin1(m.image)), m.by);
            expected += m.by;
            EXPECT_EQ(panel->pos(), expected);
        }
        // However far it is dragged, it stays whole inside the entry tab.
        drag(w.findChild<QLabel *>(u"img_Move"_s), {-2000, 2000});
        EXPECT_EQ(panel->pos(), QPoint(0, tab->height() - panel->height()));
        drag(w.findChild<QLabel *>(u"img_Tm"_s), {4000, -4000});
        EXPECT_EQ(panel->pos(), QPoint(tab->width() - panel->width(), 0));
    }
}

TEST_F(DocumentFlowTest, TheBarcodePanelShowsAtTheSamePlaceAtEveryOpening)
{
    for (const WindowKind &kind : windowKinds()) {
        SCOPED_TRACE(kind.name);
        fresh(kind);
        DocumentWindow &w = open(kind);
        QWidget *panel = w.barcodePanel();
        const QPoint first = panel->pos();
        // 150 above the bottom of the entry tab (the window is over 650 high).
        EXPECT_EQ(first, QPoint(16, w.findChild<QWidget *>(u"cxTab1"_s)->height() - 150));
        w.close();
        open(kind);
        EXPECT_EQ(panel->pos(), first);
        EXPECT_TRUE(panel->isVisible());

        // Where the user put it, it stays for the next opening.
        drag(w.findChild<QLabel *>(u"img_Tm"_s), {100, -100});
        w.close();
        open(kind);
        EXPECT_EQ(panel->pos(), first + QPoint(100, -100));
        if (kind.name == std::string("sales"))
            saveScreenshot(w, u"documentflow_barcode_panel_moved"_s);

        // Closed by its button, the next opening shows it again.
        w.findChild<QAbstractButton *>(u"btnPanelClose"_s)->click();
        EXPECT_FALSE(panel->isVisible());
        w.close();
        open(kind);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(focusName(), u"tSptm"_s);
    }
}

} // namespace
