#pragma once

#include "reportwindow.h"
#include "reports/partyledger.h"

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QWidget;

// What the recompute dialog is given by a ledger window: the party name
// box as typed, the chosen party code and the start of the range.
struct BalanceRecalcInput
{
    QString side;      // "kh" or "ghs"
    QString nameBox;
    QString partyCode;
    QString from;      // "yyyy-MM-dd"
};

// What makes one account ledger window (receivables or payables).
struct PartyLedgerDescriptor
{
    QString caption;
    QString side;                 // "kh" or "ghs"
    ReportPartyBox party;
    QString note;                 // the tool bar's explanation
    QString zeroCaption;          // chkZero
    QString allCaption;           // chkAll
    QString codeCaption, nameCaption;
    // Opening, period amount, paid or collected, closing.
    QStringList amountCaptions;
    QStringList prefixes;         // the source documents with lines and a preview
    bool discountColumn = false;  // the lines grid shows 打折率
    // The right the lines' 单价 and 总金额 need (Grid::Right): the cost right
    // for purchases, the sale price right for sales.
    int linePriceRight = 0;
    QString layoutName;           // the detail grid's layout file
    QString detailTemplate;       // its print and dataset
    QString summaryTemplate;      // printed over "frxDBDataset2"
};

namespace PartyLedgerParts {
PartyLedgerDescriptor receivables();
PartyLedgerDescriptor payables();
} // namespace PartyLedgerParts

// An account ledger window: the detail view (per party an opening row and
// the range's rows with running balances, the source document's lines
// below) and the summary view (per party opening, period amounts and
// closing), "查看单据", "重新计算", "导出", "打印" and "退出".
class PartyLedgerWindow : public ReportWindow
{
    Q_OBJECT
public:
    explicit PartyLedgerWindow(PartyLedgerDescriptor descriptor, QWidget *parent = nullptr);

    const PartyLedgerDescriptor &descriptor() const { return m_d; }
    Reports::PartyLedgerQuery currentQuery() const;

    QCheckBox *zeroBox() const { return m_zero; }
    QCheckBox *allBox() const { return m_all; }
    DataGrid *linesGrid() const { return m_lines; }
    QLabel *linesLabel() const { return m_linesLabel; }
    QWidget *linesPanel() const { return m_linesPanel; }

    // "查看单据": previews the focused detail row's source document.
    void viewDocument();
    // Fills the lines panel from the focused detail row.
    void refreshLines();
    // "重新计算": the dialog, then the view again when it recomputed.
    void recompute();

    // The detail grid's popup menu and its layout item (定义列表布局 or
    // 保存当前列表布局, by the layout's editing state).
    QMenu *layoutMenu() const { return m_layoutMenu; }
    QAction *layoutItem() const { return m_layoutItem; }
    void prepareLayoutMenu();

    // The lines panel's height for a window height.
    static int linesPanelHeight(int windowHeight);

    // Opens the recompute dialog and returns whether it recomputed; tests
    // replace it. By default BalanceRecalcDialog.
    using RecalcOpener = std::function<bool(const BalanceRecalcInput &input, QWidget *parent)>;
    static void setRecalcOpener(RecalcOpener opener);

protected:
    void query() override;
    void openWindow() override;
    void rowActivated() override { viewDocument(); }
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeLines(int windowHeight);

    PartyLedgerDescriptor m_d;
    QCheckBox *m_zero = nullptr;
    QCheckBox *m_all = nullptr;
    int m_queriedView = -1;
    QWidget *m_linesPanel = nullptr;
    QLabel *m_linesLabel = nullptr;
    DataGrid *m_lines = nullptr;
    QMenu *m_layoutMenu = nullptr;
    QAction *m_layoutItem = nullptr;
};
