#pragma once

#include "basedialog.h"
#include "db/rows.h"
#include "lineeditor.h"

#include <QString>
#include <optional>

class ClassTree;
class DataGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;
class QtyEdit;
class SearchBox;

// What differs between the goods pickers of the document windows.
struct GoodsPickerDescriptor
{
    QString formName;        // "TF_Cgjh_Add"
    QString kind;            // the document kind the lines go to ("CJ")
    QString word;            // the member's word ("cgjh"); the pending target is word + pendingSuffix
    QString pendingSuffix = QStringLiteral("_wsh");
    QString caption;         // "增加商品(采购进货)"
    QString lineEditorForm;  // the member's line editor ("TF_Cgjh_Sele")
    QString newGoodsForm;    // the goods add editor; "" = no "添加新商品"
    QString addHint;         // the hint of "加入所选商品"
    QString specCaption = QStringLiteral("规格型号");

    // The goods each page lists.
    enum class Lists {
        Receipt, // every goods; the tick box: goods on reviewed receipts of the supplier
        Return,  // by paramReturnSupplierGoodsOnly and paramAllowZeroStockIssue; no tick box
        Issue,   // goods issued at cost: in stock unless paramAllowZeroStockIssue; no tick box
        Count,   // stock taking: every enabled goods, the best-selling first; no tick box
        Plain,   // every enabled goods, the most received first; no tick box
        Sale,    // sales: the best-selling first, in stock unless paramAllowZeroStockIssue;
                 // the tick box: goods on reviewed sales to the customer
        SaleReturn, // sales returns: by paramReturnCustomerGoodsOnly the goods on any
                    // sale to the customer, else every goods; in id order, any stock;
                    // no tick box
        // Source lines instead of goods (a requisition's lines to return):
        // the member lists them, stages a row and copies the staging
        // (sourceRows, stageSource, copySources); the editor gets the listed
        // row's id with a new staged row.
        Sources
    };
    Lists lists = Lists::Receipt;
    // A goods already staged or on the target document: ask once per add
    // command and keep the answer, or add it without a test.
    // RefuseOnce: duplicateRefusal is shown once per add command and the
    // goods left out.
    // RefuseStaged: the single add refuses a goods the operator has staged
    // already with duplicateRefusal (the document's lines are not looked
    // at); a quick pick makes no test.
    enum class Duplicates { AskOnce, None, RefuseOnce, RefuseStaged };
    Duplicates duplicates = Duplicates::AskOnce;
    QString duplicateRefusal;
    // Goods without stock (below 1) added from the list: no test, or the
    // return's shortage answer once per add command (refused when negative
    // stock is not allowed, else asked).
    enum class Stock { None, ReturnShortage };
    Stock stock = Stock::None;
    // The default quantity box; without it a goods is staged at quantity 1.
    bool defaultQtyBox = true;
    // The shortage texts ("" = the purchase return's).
    QString shortageRefusal;
    QString shortageQuestion;
    // Goods staged from the list: at the purchase price, or at the cost at
    // the document's date (the entry's, or the pending document's).
    // Count: a stock taking's count, staged at the book quantity (counted =
    // book) and copied as counted and book quantity, goods already on the
    // target left out.
    // AverageCost: the goods' stored average g_pjjj (production lines).
    // Sale: at the customer's price, with the cost at the document's date.
    // Gift: a gift row (Staging::giftRow) at the document's date, its cost
    // kept in ts_cbj2 as well.
    enum class Pricing { Purchase, CostAtDate, Count, AverageCost, Sale, Gift };
    Pricing pricing = Pricing::Purchase;
    // The price column of the goods lists.
    QString listPriceField = QStringLiteral("g_jj");
    QString listPriceCaption = QStringLiteral("参考进价");
    QString stagedPriceCaption = QStringLiteral("进价");
    // The search matches the colour too (false: name, short code, code,
    // barcode and model only).
    bool searchColour = true;
    // The goods lists' footer caption under the code; the row count shows
    // under the name.
    QString listCountCaption = QStringLiteral("合计：");
    // The prices shown need the sale price right instead of the cost right.
    bool salePriceRight = false;
    // The staged grid's 打折率 and 折后价 (shown with paramDiscounts and the
    // sale price right).
    bool discountColumns = false;
    // The tick box of the party's goods (Receipt and Sale lists).
    QString partyOnlyName = QStringLiteral("chkGhs");
    QString partyOnlyCaption = QStringLiteral("只显示当前供货商的商品信息");
    // The question of closing with staged rows ("" = the receipt's).
    QString closeQuestion;
    // The staging box's width up to a picker 1300 pixels wide (beyond it,
    // half the picker's less 100).
    int stagedWidth = 457;
    // The staging box's objectName, where the member names it.
    QString stagedBoxName;
    // A command of the member beside "加入所选商品" (objectName, caption),
    // running extraCommand(); "" = none.
    QString extraButton;
    QString extraCaption;

    // ---- Single-goods pickers (the gift picker) ------------------------------
    // The goods lists hold only the goods marked as giveaways (g_iszp).
    bool giftsOnly = false;
    // Several rows of a goods list may be selected for one add.
    bool multiSelect = true;
    // Every change of the search box searches with the text as typed,
    // whatever paramSearchOnEnter says, and Enter in it does nothing more
    // (false: the parameter decides, and Enter moves to the list).
    bool searchAsTyped = false;
    // The label of the search box ("" = by paramSearchOnEnter) and the hint
    // line over it ("" = the receipt picker's).
    QString searchCaption;
    QString listHint;
    // The goods lists' popup: the add command's caption, and the new-goods
    // command (newGoodsForm) as a second item instead of the button ("" =
    // the button).
    QString listAddCaption = QStringLiteral("加入选中商品(&Z)");
    QString listNewGoodsCaption;
    // The staged grid's popup (修改, 删除, 删除全部) and its line count.
    bool stagedMenu = true;
    bool stagedCount = true;
    QString stagedCountCaption = QStringLiteral("记录数：");
    // The single add refuses a goods whose stock is 0 or less with this
    // text, unless paramAllowZeroStockIssue ("" = no test).
    QString addStockRefusal;
    // Enter in the search box searches and leaves the focus there (false:
    // it moves the focus to the goods list).
    bool enterSearchesInPlace = false;
    // Enter in a goods list runs the add command (false: keys in the lists
    // do nothing).
    bool enterInListAdds = true;
    // The class page holds two inner pages: 分类列表 with the class tree and
    // 操作历史 with the classes as a grid (cxGridGClassView); a click in
    // either lists the goods of its class.
    bool classGridPage = false;
};

// The goods picker of a document window: the user finds goods in a list,
// collects them in the operator's staging rows and, on OK, copies them into
// the entry (under its number, the ownership rule first) or into the pending
// document under the cursor (then its re-total), in one transaction.
class GoodsPicker : public FormDialog
{
    Q_OBJECT
public:
    enum class Target { Entry, Pending };

    struct Params
    {
        Target target = Target::Entry;
        QString number;      // the entry's number
        QString date;        // the document's date, "yyyy-MM-dd" (the pending one's for Pending)
        qint64 headerId = 0; // the pending document
        QString supplier;    // the document's party (the customer of a sale)
        // The entry moves to the number of its date's day before the copy
        // (false: the number keeps its day).
        bool followDate = true;
        // The kind the lines go to, for a picker that serves several
        // windows ("" the descriptor's).
        QString kind;
    };
    struct Result
    {
        bool copied = false;
        QString number;      // the entry's number afterwards
    };

    explicit GoodsPicker(GoodsPickerDescriptor descriptor, QWidget *parent = nullptr);

    const GoodsPickerDescriptor &descriptor() const { return m_d; }
    // The target a docPage word of the member names (word, word + "_wsh").
    std::optional<Target> targetOf(const QString &word) const;

    void setParams(const Params &params) { m_params = params; }
    const Params &params() const { return m_params; }
    Result result() const { return m_result; }
    // The kind the lines go to: the opener's, else the descriptor's.
    QString documentKind() const;

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    bool canClose() override;

    // The page shown (0 商品清单, 1 商品列表) and its goods grid.
    DataGrid *goodsGrid() const;
    void showPage(int page);

    void btnSeleClick();
    void btnModiClick();
    void btnDelClick();
    void deleteAll();
    void btnOKClick();
    void btnAddNewClick();

protected:
    // Lists::Sources: the rows of a page (classCode "" on the first), the
    // quick stage of one listed row, and OK's copy of the staging into the
    // target of params() (throws Ledger::Refusal to refuse).
    virtual Db::Rows sourceRows(const QString &classCode);
    virtual void stageSource(const DataGrid &grid, int row);
    virtual Result copySources();
    // The member's command of extraButton.
    virtual void extraCommand();
    void setResult(const Result &result) { m_result = result; }
    // Re-reads the operator's staging.
    void reloadStagedRows() { reloadStaged(); }

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Answer { None, No, Yes };

    void build();
    void loadList();
    void reloadStaged();
    void search(const QString &text);
    // The search box's text as the member searches it.
    QString searchTerm() const;
    void goodsDoubleClicked();
    bool stageGoods(int row);
    bool copy();
    QString targetNumber() const;
    bool isDuplicate(const QString &goods) const;
    bool openEditor(LineEditor::Mode mode, const QString &goods, qint64 rowId);

    GoodsPickerDescriptor m_d;
    Params m_params;
    Result m_result;
    Answer m_duplicates = Answer::None;
    Answer m_shortage = Answer::None;

    QGroupBox *m_stagedBox = nullptr;
    DataGrid *m_staged = nullptr;
    SearchBox *m_search = nullptr;
    QLabel *m_searchLabel = nullptr;
    QtyEdit *m_defaultQty = nullptr;
    QCheckBox *m_supplierOnly = nullptr;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_list = nullptr;
    DataGrid *m_classList = nullptr;
    ClassTree *m_tree = nullptr;
    QMenu *m_stagedMenu = nullptr;
    // classGridPage: the class grid, and the class its click chose (it
    // holds until the tree chooses one: a class with subclasses is listed
    // there but cannot be chosen in the tree).
    DataGrid *m_classGrid = nullptr;
    QString m_gridClass;
};
