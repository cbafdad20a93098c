#pragma once

#include "datagrid.h"
#include "ledger/kinds.h"
#include "lookuppanel.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <utility>

// What one member of the stock-document window family (purchase receipts,
// returns, sales, sales returns, requisitions and their returns, production
// receipts and returns, stock taking) puts into the shared frame of
// documentwindow.h. The kind table (Ledger::kind) already holds the
// member's tables, columns, rights of review and cancel review, log texts
// and print word; the descriptor holds only what the window adds: captions
// and objectNames, grids, texts, templates, keys and which extras it has.
//
// objectNames collide across members (the purchase receipt's document list
// is cxGrid1View, the sales window's cxGrid11View, which is the purchase
// receipt's lower document grid): a member's tests look names up in its own
// descriptor.
namespace Frames {

// A grid of the window.
struct GridSpec
{
    QString name;                 // objectName: "cxGridView"
    QList<Grid::Column> columns;  // in order; fields not listed stay hidden
    // Price and amount columns: shown only with the member's price right.
    QStringList priceFields;
};

// A right position the window checks itself (besides the kind's review and
// cancel rights).
using Right = Ledger::Right;

// An item of a grid's right-click menu: runs the command (a button's
// objectName) as its click does, enabled like that button.
struct PopupItem
{
    QString objectName;   // the QAction's objectName
    QString caption;      // "查看单据(&X)"
    QString command;      // "btn_ChaKan"
};

// A key the window binds while no panel is open: clicks the command.
struct KeyBinding
{
    int key = 0;          // Qt::Key
    int tab = -1;         // 0 entry, 1 pending, 2 query; -1 on every tab
    QString command;      // the button's objectName
};

// One view of the query tab: an upper grid and, where it has one, the
// lower grid that follows its current row.
struct QueryView
{
    enum class Source {
        Documents, // the reviewed headers; lower: the document's ledger rows
        Summary,   // per goods; lower: the goods' ledger rows of summaryFlags
        Detail     // the ledger rows of detailFlags; no lower grid
    };
    Source source = Source::Documents;
    QString radioName;    // "rDjb"
    QString caption;      // "单据表"
    QString panelName;    // "RzPanel_Djb"
    GridSpec grid;
    // The lower part ("" lowerPanelName: none).
    QString lowerPanelName;  // "RzPanel_Bott2"
    QString lowerCaption;    // "单据的详细信息："
    QString lowerLabelName;  // the label that names the row followed
    // Documents: between the number and the party's name in that label.
    QString lowerLabelSeparator = QStringLiteral(" ");
    GridSpec lowerGrid;
    // Documents: the lower grid shows the document's own lines
    // (Documents::documentLines) instead of its ledger rows.
    bool lowerShowsLines = false;
    // The list print of the view.
    QString printTemplate;   // "cgjhdjb"
    QString printDataset;    // "cgjhdjb"
    QString printTitle;      // bTitle ("" none)
    // bTitle begins with the query tab's party box, or this text when the
    // box is empty ("" : printTitle alone).
    QString printTitlePartyDefault; // "所有客户"
    bool printNeedsRows = false;
    // The caption of the query's key label (DocumentDescriptor::queryKeyLabel)
    // while this view shows ("" leaves it).
    QString keyCaption;
    // The upper grid serves the query tab's document commands: its
    // right-click menu, and a double click previews the document (a
    // summary whose goods name no document leaves both to its rows).
    bool upperPopup = true;
};

// An extra command of the entry or pending tab that opens a form by key
// (the member may run it otherwise: DocumentWindow::runExtraCommand). A
// goods picker gets the entry or the focused pending document as 商品添加
// and 新增商品 give them; the entry, or the pending document, is read again
// afterwards.
struct ExtraCommand
{
    QString objectName;           // "btnZpAdd"
    QString caption;              // "添加赠品"
    QString form;                 // FormRegistry key: "TF_Spxs_Add2"
    int tab = 0;                  // 0: the entry's command row; 1: beside 新增商品, enabled with it
    QString hint;                 // tool tip
    QString refusalWithoutLines;  // shown instead when the entry has no lines ("" none)
};

inline const QString DocumentTextsDeleteLine = QStringLiteral("您确定要删除当前选中的商品吗！");

struct DocumentDescriptor
{
    QString formName;            // class name and objectName: "TF_Cgjh"
    QString kind;                // "CJ"
    QString caption;             // "采购入库"
    QSize size = QSize(1000, 660);
    QString tabCaptions[3];      // entry, pending, query

    // ---- Entry tab --------------------------------------------------------
    // A title label (objectName lTitle) above the entry's header naming the
    // document; "" = none.
    QString entryTitle;
    QString numberLabel = QStringLiteral("jsn");
    QString dateCaption;         // "进货日期："
    // The number at opening: for the document date, which follows
    // paramDocDateSource ("1": the last document's date, except when the
    // menu opened the window), or today's.
    bool numberForDocumentDate = true;
    // The question about a date after today, and the renumbering when the
    // date is left.
    bool dateQuestion = true;

    // The party: a lookup panel over the kind's partners.
    QString partyCaption;        // "供货商："
    QString partyBox = QStringLiteral("tghs");
    QString partyHint;
    int partyMaxLength = 32;
    QString partyButton = QStringLiteral("btnSeleGhs");
    QString partyPanel = QStringLiteral("RzPanelGhs");
    QString partyPanelTitle;
    QString partyPanelSearch;    // "查找供货商(F2)："
    QList<LookupColumn> partyColumns;
    QStringList partyFilterFields;
    QString partyCodeField;      // "ghs_sn"
    QString partyNameField;      // "ghs_name"
    // The party box locks while the entry has lines (returns).
    bool partyLocksWithLines = false;
    // Adding goods refuses with partyRequired while the party box is empty.
    bool addNeedsParty = false;
    // The date box shows and stores the time of day while paramSaleTimeStamp
    // is on ("yyyy-MM-dd HH:mm:ss", 140 pixels wide); the number, the costs,
    // the future-date question and the renumbering go by its date.
    bool dateWithTime = false;
    // The opener word the party add editor gets (its "origin" property).
    QString partyAddOrigin;      // "xs"
    // F2 in the open party panel filters it by its search box (instead of
    // running the window's F2).
    bool partyPanelF2Filters = false;
    // The party editors opened from the panel by FormRegistry key ("" none).
    QString partyAddForm;        // "TF_Ghsgl_Add"
    QString partyModifyForm;     // "TF_Ghsgl_Modi"
    QString partyAddCaption;     // "添加供货商(F8)"
    QString partyRequired;       // the save's refusal without a party
    // F5 in an open party panel chooses its row; false: the panel has no
    // confirm key and F5 runs the window's own binding (the save).
    bool partyPanelConfirmKey = true;
    // Print variables of the party: <prefix>Name, Lxr, Tele, Address.
    QString partyPrintPrefix;    // "ghs"

    // Amounts.
    QString dueCaption;          // "应付金额："
    QString paidCaption;         // "实付金额："
    QString settlementWord;      // Goods::fillSettlementCombo word ("cg"); "" fixed text
    QString settlementText;      // the fixed text where there is no choice
    // The price right: rightShowCost (false: rightShowSalePrice).
    bool costRight = true;

    GridSpec entryGrid;
    QList<PopupItem> entryPopup;
    QString entryPopupName = QStringLiteral("barPopupMenu1");

    // Entry commands: captions ("" hides the command).
    QString addOldCaption;       // "老商品添加(F2)"
    QString addNewCaption;       // "新商品添加(F9)"
    QString importCaption;       // "单据导入"
    QString importHint;
    bool barcodePanel = false;

    // Deleting an entry line puts the lowered total into the amount paid,
    // whatever the paid-amount default (returns).
    bool deleteLineCopiesDue = false;
    // The save prints the saved document when paramPrintOnSave is on
    // (false: never; returns do not print on save).
    bool printOnSave = true;

    // Texts of the save.
    QString reviewOnSaveQuestion;
    QString pendingSaveQuestion;

    // The document templates: with the price right, and without.
    QString documentTemplate;            // "cgjh"
    QString documentTemplateWithoutPrice; // "cgjh2"
    // The kind whose line query and print log a printed document takes
    // ("" = kind): a return prints as its pair ("LY" for "LT").
    QString printKind;

    // ---- Pending tab -----------------------------------------------------
    QString pendingPartyCaption; // "供货商名称："
    QString pendingPartyLabel;   // "供货商："
    QStringList explanation;     // the explanation labels, in order
    GridSpec pendingGrid;
    GridSpec pendingLinesGrid;
    QList<PopupItem> pendingPopup;      // barPopupMenu2
    QList<PopupItem> pendingLinesPopup; // barPopupMenu
    // The pending list by document date first, then number (else by number).
    bool pendingByDate = false;
    Right addGoodsRight;         // 新增商品
    Right deleteRight;           // 删除单据
    QString pendingTemplate;     // "cgjhdsh"
    QString pendingDataset;      // "cgjhaaa"

    // ---- Query tab --------------------------------------------------------
    QString queryPartyCaption;   // "供货商名称："
    // The range starts on the first day of the previous month (else of this one).
    bool rangeFromPreviousMonth = false;
    QList<QueryView> views;
    QList<PopupItem> queryPopup; // barPopupMenu4
    QStringList summaryFlags;    // the summary's lower grid: "cj", "ct"
    QStringList detailFlags;     // the detail view: "cj"
    // The detail view by the rows' date first, then id (else by id).
    bool detailByDate = false;
    // The summary view by goods code (else in the order the goods were created).
    bool summaryByCode = false;
    // The whole-document return ("" caption: none) and its rights, any of.
    QString wholeReturnCaption;
    QList<Right> wholeReturnRights;

    // The second party panel of the pending and query tabs.
    QString allPartiesText;      // "全部供货商": written into the box, matches all
    QString currentPartiesText;  // "当前供货商"
    QString allPartiesButton;    // "查询全部供货商"
    QString currentPartiesButton; // "查询当前列表中的供货商"

    // The second panel has the all and current buttons (false: 确定 and 退出 only).
    bool secondPanelAllButtons = true;
    // The second panel filters over these fields ("" : partyFilterFields).
    QStringList secondPartyFilterFields;
    // The query tab's chooser shows the second panel as it is, filter kept
    // (false: cleared, as the pending tab's chooser does).
    bool queryChooserKeepsFilter = false;

    // Extra commands of the entry and pending tabs.
    QList<ExtraCommand> extraCommands;

    // ---- Forms opened by key (FormRegistry; "" none) -----------------------
    QString pickerForm;          // goods picker
    QString lineEditorForm;      // line editor
    QString newGoodsForm;        // the goods add editor
    QString importForm;          // the spreadsheet import
    QString reviewForm;          // review of one pending document
    QString dateForm;            // date, number and party change

    // Keys bound while no panel takes them. Besides the buttons' names a
    // binding may name "partyModify": the party modify editor on the focused
    // row of the party list, shown or not.
    QList<KeyBinding> keys;

    // ---- Department documents (requisitions, production) ---------------------
    // The party is a department chosen from a fixed list: a combo of this
    // objectName in place of the party box ("" = the party box). Its items
    // are the departments in id order, then departmentAddText (code "-1"),
    // which the member's departmentAdd() handles.
    QString departmentCombo;      // "comDept"
    QString departmentAddText;    // "添加新部门..."
    // The query tab filters by a department combo (first item
    // allDepartmentsText, code "-1": every department) beside a key box,
    // in place of the party box; its lists come from the member's
    // queryRows() and summaryLowerRows().
    QString queryDepartmentCombo; // "comDeptcx"
    QString allDepartmentsText;   // "所有部门"
    // The pending tab has a party box (false: the key box only).
    bool pendingPartyBox = true;
    // The pending list comes from the member's pendingRows().
    bool memberPendingRows = false;
    // The review of one pending document is this question, without a dialog
    // ("" = the reviewForm).
    QString reviewOneQuestion;
    // The entry's delete question, and whether it takes the operator's other
    // lines of the goods too.
    QString deleteLineQuestion = DocumentTextsDeleteLine;
    bool deleteLinesOfGoods = false;
    // One total box (tsfje, captioned paidCaption) that follows the lines and
    // may be overtyped; what it shows is saved as the document's amount.
    bool singleTotal = false;
    // The save rounds the amount paid to the total decimals (paramRoundTotals).
    bool roundPaidOnSave = true;
    // The entry follows its date: saves, scans and copies move it to the
    // number of the date's day. False: the number keeps the day it was taken
    // on (only the ownership rule gives a fresh one).
    bool renumberForDate = true;

    // ---- Stock taking ---------------------------------------------------------
    // The query views' upper lists come from the member's queryRows().
    bool memberQueryRows = false;
    // The two total boxes show the book (tyfje) and counted (tsfje)
    // quantity of the operator's lines, both read-only, and no amounts.
    bool countTotals = false;
    // Review all shows the refusals of the checks once, collected, after
    // the others are reviewed (instead of one box per refused document).
    bool collectReviewRefusals = false;

    // ---- Production (receipts and returns sharing one pair of tables) ---------
    // The kind whose line query, and print log, the entry's own print reads
    // ("" the window's kind).
    QString printLineKind;
    // A stored document previews with the template, line kind and print word
    // of its number's prefix (DocumentPreview::documentView) instead of the
    // window's own.
    bool storedPreviewByPrefix = false;
    // The picker and the line editor serve several windows: the window hands
    // them its kind (their Params::kind).
    bool dialogsTakeKind = false;
    // The entry's lines have no double click and no right-click menu.
    bool entryGridPlain = false;
    // The caption of the pending tab's date change button (btn_Date).
    QString dateButtonCaption = QStringLiteral("修改");
    // The query tab's key box gets a label of this objectName whose caption
    // follows the view shown (QueryView::keyCaption); "" the fixed
    // queryPartyCaption label.
    QString queryKeyLabel;
    // A label before the query's department combo ("" none).
    QString queryDepartmentCaption;

    // ---- Sales returns ------------------------------------------------------
    // Showing the query tab runs the view last shown (false: the first view).
    bool queryKeepsView = false;
    // The query tab's party box also finds document numbers, and the
    // document view shows the unpaid rest as entered (positive for a return
    // refunded short of its due).
    bool queryMatchesNumber = false;
    bool queryUnpaidAsEntered = false;
    // The caption before the query's range ("" : DocumentTexts::dateRange).
    QString queryRangeCaption;
    // A "￥" label of this objectName before the amount due, shown while the
    // entry has lines and the due shows ("" none).
    QString dueFlag;

    // Parts of the frame the member names otherwise: {frame's objectName,
    // member's objectName}. runCommand, commandEnabled and button() take the
    // member's names; a frame name given away to another part is no longer
    // reachable under that name.
    QList<std::pair<QString, QString>> renamed;
};

// The frame's own texts, the same in every member.
namespace DocumentTexts {
inline const QString noLines = QStringLiteral("单据中没有业务发生，不能保存！");
inline const QString deleteLine = DocumentTextsDeleteLine;
inline const QString deleteDocument = QStringLiteral("您确定要删除“待审核”单据吗！");
// Deleting a pending document's last line without the right of 删除单据.
inline const QString deleteDocumentDenied = QStringLiteral("您没有权限进行删除单据！");
inline const QString reviewAll = QStringLiteral(
    "您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）");
inline const QString unsaved = QStringLiteral("当前单据还未保存，是否保存？");
// %1 the date chosen, %2 today, both "yyyy-MM-dd".
inline const QString futureDate = QStringLiteral(
    "您选择的日期：%1，\r\n\r\n大于计算机的当前日期：%2，\r\n\r\n确认继续吗？");
inline const QString noBarcode = QStringLiteral("没有找到与该条码匹配的商品，请检查！");
inline const QString cancelOnlyInDocuments = QStringLiteral("取消审核只能在单据表进行！");
inline const QString returnOnlyInDocuments = QStringLiteral("整单退货只能在单据表进行！");
inline const QString countPrefix = QStringLiteral("记录数：");
inline const QString hideBarcode = QStringLiteral("隐藏条码输入面板(&Z)");
inline const QString showBarcode = QStringLiteral("显示条码输入面板(&Z)");
inline const QString searchLabel = QStringLiteral("请输入单据相关信息进行查询：");
inline const QString dateRange = QStringLiteral("查询时间：");
inline const QString rangeTo = QStringLiteral("至");
inline const QString noteCaption = QStringLiteral("备         注：");
inline const QString numberCaption = QStringLiteral("单号");
inline const QString barcodeCaption = QStringLiteral("条码：");
} // namespace DocumentTexts

} // namespace Frames
