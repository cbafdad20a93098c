#pragma once

#include "basedialog.h"

#include <QString>
#include <optional>

class DataGrid;
class DocumentWindow;
class QLabel;
class QtyEdit;
class SearchBox;

// "商品套料选择": the operator chooses one kit goods (a goods with the kit
// flag, whose ingredients are its recipe) and the number of kits to issue.
// The sales window and the requisition window open it; the opener says which
// price column the kit list shows. The picker writes nothing: it hands back
// its choice, and the opener issues the kit (KitPicker::runKitIssue).
//
// The kit handed back is the kit under the list's cursor at OK, whichever
// way the cursor got there (a click, the arrow keys, a search that moved
// it): OK first shows it in the labels, then checks it, then returns it, so
// the kit checked and the kit issued are always one. A click shows a kit
// and its ingredients; a search only filters the list.
class TF_Spxs_Clsele : public FormDialog
{
    Q_OBJECT
public:
    // The sale's preset sale price (预设售价) or the requisition's cost (成本价).
    enum class PriceColumn { SalePrice, Cost };

    struct Choice
    {
        QString kit;    // the kit's goods code
        QString name;   // and name
        double kits = 0; // the number of kits, above 0
    };

    static const QString zeroStock;   // "库存为零不能销售！"
    static const QString badQuantity; // "数量不能为0或负数，重新输入！"

    explicit TF_Spxs_Clsele(QWidget *parent = nullptr);

    // The opener's parameter, set before each opening.
    void setPriceColumn(PriceColumn column) { m_column = column; }
    PriceColumn priceColumn() const { return m_column; }

    // What the last opening was confirmed with; nullopt when it was
    // cancelled (or has not closed yet).
    const std::optional<Choice> &choice() const { return m_choice; }

    void formActivate() override;
    bool formKeyDown(QKeyEvent *event) override;

    // 确定(F5), F5 and a double click on a kit: on the kit under the cursor,
    // refused with zeroStock when its own stock is 0 or less and sales at
    // zero stock are not allowed (cs_kc), with badQuantity when the number
    // of kits is 0 or less, with LineLimits' text when it is beyond what the
    // books hold (an ingredient line beyond them is refused by the issue).
    // Nothing happens while no kit is listed.
    void btnOKClick();
    // The kit list filtered by the text (name, short code, code, model).
    void search(const QString &text);

    DataGrid *kitGrid() const { return m_kits; }
    DataGrid *ingredientGrid() const { return m_ingredients; }

private:
    // Shows the kit of that row in the labels, with its ingredients.
    void showKit(int row);

    PriceColumn m_column = PriceColumn::SalePrice;
    std::optional<Choice> m_choice;
    SearchBox *m_search = nullptr;
    DataGrid *m_kits = nullptr;
    DataGrid *m_ingredients = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_code = nullptr;
    QtyEdit *m_number = nullptr;
};

namespace KitPicker {

// The picker's FormRegistry key.
inline const QString formKey = QStringLiteral("TF_Spxs_Clsele");

// The kit command of a document window (材料套料出库, 材料套料领用): the
// picker chooses a kit and a number of kits; when an ingredient's stock
// would fall below zero the shortage question is asked, whatever the stock
// settings (No ends); then the kit issue replaces the operator's lines of
// the entry with the kit's ingredient lines in the window's kind (one
// transaction), the note names the kit and the number, and the entry and
// its totals are shown again. A cancelled picker changes nothing.
void runKitIssue(DocumentWindow &window, TF_Spxs_Clsele::PriceColumn column);

} // namespace KitPicker
