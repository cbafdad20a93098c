#pragma once

#include "reportwindow.h"
#include "reports/stock.h"

class QCheckBox;

// 进销存明细表: every stock-ledger row of a range, goods by goods, as a
// receipt or an issue with the stock before and after it. From it the user
// cancels the review of a listed document and re-prices the issues.
class TF_Jxcmx : public ReportWindow
{
    Q_OBJECT
public:
    explicit TF_Jxcmx(QWidget *parent = nullptr);

    // An opener's hand-over for the next opening only: the report searches
    // this goods code exactly under the caption given.
    void showGoods(const QString &goodsCode, const QString &caption);

    // The statement's inputs from the window's choices.
    Reports::MovementDetailQuery currentQuery() const;

    // "取消审核": un-reviews the current row's document after the check's
    // refusal or questions, then lists again near the same row.
    void cancelReview();
    // "价格核对": opens the re-pricing dialog; lists again when it ran.
    void checkPrices();

protected:
    void query() override;
    void openWindow() override;

private:
    QCheckBox *m_exact = nullptr;
    QCheckBox *m_atCost = nullptr;
    QCheckBox *m_period = nullptr;
    QString m_handedGoods;
    QString m_handedCaption;
};
