#pragma once

#include "reportwindow.h"
#include "reports/stock.h"

class QCheckBox;
class QMenu;
class QSpinBox;

// 库存查询: the current stock of the goods records, by class (sub-classes
// included), keyword and stock range, low stock drawn red. From a goods the
// user opens its movement detail (进销存明细表). The grid's column layout is
// kept in the layout file "kccx".
class TF_Kccx : public ReportWindow
{
    Q_OBJECT
public:
    explicit TF_Kccx(QWidget *parent = nullptr);

    static const QString layoutName;

    // The stock range when "当前库存" is ticked.
    std::optional<Reports::StockRange> stockRange() const;
    // True when the row's stock is below its minimum, at the quantity decimals.
    bool isLow(int row) const;
    // "查看明细": the movement detail of the current goods.
    void viewDetail();
    QMenu *layoutMenu() const { return m_layoutMenu; }

protected:
    void query() override;
    void openWindow() override;
    void rowActivated() override { viewDetail(); }
    QMap<QString, QString> printVariables() const override;

private:
    QCheckBox *m_ranged = nullptr;
    QSpinBox *m_low = nullptr;
    QSpinBox *m_high = nullptr;
    QMenu *m_layoutMenu = nullptr;
    QAction *m_layoutItem = nullptr;
};
