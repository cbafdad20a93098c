#pragma once

#include "basedialog.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace Staging {
struct Row;
}

class DataGrid;
class MoneyEdit;
class QtyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What differs between the line editors of the document windows.
struct LineEditorDescriptor
{
    QString formName;       // "TF_Cgjh_Sele"
    QString kind;           // the document kind of the lines ("CJ")
    QString word;           // the mode word of the member ("cgjh")
    QString caption;        // "商品信息(采购进货)"
    QString priceCaption;   // "参考进价："
    QString cancelCaption;  // "取消(Esc)"
    // The amount is typed (and derives the price), or computed at OK.
    bool amountField = true;
    // Returns: the quantity must be above 0 and its base quantity is
    // checked against the goods' stock; else only a quantity of 0 is refused.
    bool returnRules = false;
    // Goods issued at cost (requisitions): the price box shows the cost at
    // the document date × the line unit's factor whatever the line stored,
    // a unit chosen takes the stored average g_pjjj of the goods or of the
    // unit's row; no purchase history; the base quantity is checked against
    // the goods' stock with the texts below.
    bool costPricing = false;
    QString zeroQtyText;        // "" = "数量不能为0！"
    QString shortageRefusal;    // "" = no stock test (unless returnRules)
    QString shortageQuestion;
    // The 查看图片(F4) button, which runs showPicture().
    bool pictureButton = false;
    // Lines valued at the stored average cost (production): a new line
    // starts at quantity 1 and the goods' g_pjjj, a unit chosen takes the
    // g_pjjj of the goods or of the unit's row, a line loaded gets its total
    // from price × quantity again; no purchase history.
    bool averageCost = false;
    // The caption by the opener's kind (Params::kind), for an editor that
    // serves several windows; a kind not listed keeps `caption`.
    QList<std::pair<QString, QString>> kindCaptions;
    // The word's ending that names a pending document's line.
    QString pendingSuffix = QStringLiteral("_modish");

    // Sale lines: the price edit `tgsj` starts at the party's price
    // (Goods::getCustomerPrice) for a new row, at the line's for a stored
    // one; a unit chosen takes the unit's sale price by the customer's level
    // (Staging::salePrice); the history shows the goods' latest sales
    // (Staging::saleHistory) and a double click takes only its price; prices
    // need the sale price right, and without paramAllowSalePriceEdit the
    // price and its chooser are read-only; the quantity starts at 1 and may
    // be negative; the line carries the cost at the document's date × the
    // unit's factor. Off: the purchase editor's rules above.
    bool salePricing = false;
    // The discount rate `tdzl`: amount = price × rate × quantity; a typed
    // amount gives the rate (price and quantity kept) and is what OK stores;
    // OK refuses a rate not above 0 and one below paramMinDiscount.
    bool discountRate = false;
    // The price chooser button `btnSpsj`, which runs choosePrice().
    bool priceChooser = false;
    // OK asks when the discounted price is below the average cost, then when
    // it is below the cost at the document's date (both per line unit).
    bool belowCostQuestions = false;
    QString amountCaption;      // "" = "总金额："
    // The quantity's caption.
    QString qtyCaption = QStringLiteral("数量：");
    // The quantity alone (a stock taking's count): no price, unit, amount,
    // note or purchase history.
    bool countOnly = false;
    // A gift line: quantity and note only (no price, unit, amount, rate,
    // chooser or picture), the goods' latest sales as history. OK refuses a
    // quantity not above 0 (zeroQtyText), asks shortageQuestion when the
    // quantity is above the stock whatever paramAllowZeroStockIssue says,
    // and writes the line in the base unit at price 0, amount 0 and rate 1
    // with the gift mark, the cost at the document's date and its total.
    bool giftLine = false;
    // The objectNames of the history grid and of the unit and note
    // captions, where the member's window names them ("" = unnamed).
    QString historyName = QStringLiteral("cxGrid1");
    QString unitCaptionName;
    QString noteCaptionName;
};

// The line editor of a document window: price, quantity, unit, amount and
// note of one line, with the goods' data and its latest purchases. What it
// writes comes from its mode, an opener parameter:
//   NewStagedRow  a new staging row of the picker          word + "_add"
//   StagedRow     a staging row of the picker              word + "_modi"
//   EntryLine     a line of the operator's entry           word
//   NewGoodsLine  a new line of the entry (new goods)      word + "_new"
//   PendingLine   a line of a pending document, which the
//                 editing operator then owns; re-totalled   word + "_modish"
// Every write is one command of the store.
class LineEditor : public FormDialog
{
    Q_OBJECT
public:
    enum class Mode { NewStagedRow, StagedRow, EntryLine, NewGoodsLine, PendingLine };

    struct Params
    {
        Mode mode = Mode::NewStagedRow;
        QString goods;       // the goods (new rows and lines)
        qint64 rowId = 0;    // the staged row or line edited
        QString number;      // the entry's number (EntryLine, NewGoodsLine)
        QString date;        // the entry's date, "yyyy-MM-dd"
        qint64 headerId = 0; // the pending document (PendingLine)
        QString supplier;    // the document's party: the supplier whose purchases the
                             // history shows, or the customer of a sale (prices, history)
        // The kind of the lines, for an editor that serves several windows
        // ("" the descriptor's).
        QString kind;
    };
    struct Result
    {
        bool written = false;
        QString number;      // the entry's number afterwards (NewGoodsLine)
    };

    explicit LineEditor(LineEditorDescriptor descriptor, QWidget *parent = nullptr);

    const LineEditorDescriptor &descriptor() const { return m_d; }
    // The mode a word of the member names ("cgjh_add" ...); nullopt for
    // another word.
    std::optional<Mode> modeOf(const QString &word) const;

    void setParams(const Params &params) { m_params = params; }
    const Params &params() const { return m_params; }
    Result result() const { return m_result; }
    // The kind of the lines: the opener's, else the descriptor's.
    QString documentKind() const;

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;
    void formClose() override;

    // A member with its own rules of the quantity and its own writes
    // overrides the OK (the button and F5 run it). Every OK refuses a line
    // beyond what the books hold (LineLimits) before it asks anything, and
    // stays open.
    virtual void btnOKClick();

protected:
    // Shows the goods' picture (pictureButton).
    virtual void showPicture(const QString &goods);
    // Opens the price chooser (priceChooser); a price it writes into the
    // price edit is taken when it returns.
    virtual void choosePrice(const QString &goods, const QString &goodsName);

private:
    void applyCost();
    void build();
    void loadGoods();
    void loadRow();
    void unitChanged();
    void recomputeAmount();
    void amountTyped();
    void historyPicked();
    void priceChooserClicked();
    bool belowCostAccepted(double factor);
    void giftOKClick();
    bool writeRow(const Staging::Row &row);

    LineEditorDescriptor m_d;
    Params m_params;
    Result m_result;
    QString m_baseUnit;
    double m_lastQty = 1;
    bool m_loading = false;
    bool m_rateFromAmount = false;

    QLabel *m_gsn = nullptr;
    QLabel *m_gname = nullptr;
    QLabel *m_ggname = nullptr;
    QLabel *m_dwname = nullptr;
    QLabel *m_colorname = nullptr;
    QLabel *m_colorCaption = nullptr;
    QLabel *m_gbz = nullptr;
    QLabel *m_gsccs = nullptr;
    QLabel *m_gkc = nullptr;
    QComboBox *m_unit = nullptr;
    QLabel *m_unitCaption = nullptr;
    MoneyEdit *m_price = nullptr;
    QLabel *m_priceCaption = nullptr;
    QtyEdit *m_qty = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_noteCaption = nullptr;
    MoneyEdit *m_amount = nullptr;
    QLabel *m_amountCaption = nullptr;
    QtyEdit *m_rate = nullptr;
    QLabel *m_rateCaption = nullptr;
    QLabel *m_rateHint = nullptr;
    QPushButton *m_chooser = nullptr;
    DataGrid *m_history = nullptr;
};
