#pragma once

#include "reportwindow.h"
#include "reports/summary.h"

class QCheckBox;

// 进销存汇总表: per goods the stock before the range, its receipts and issues
// in the range and the stock at its end, at document prices or with sales
// and sales returns at cost.
class TF_Jxchz : public ReportWindow
{
    Q_OBJECT
public:
    explicit TF_Jxchz(QWidget *parent = nullptr);

    // The statement's inputs from the window's choices.
    Reports::MovementSummaryQuery currentQuery() const;

protected:
    void query() override;
    void openWindow() override;

private:
    QCheckBox *m_period = nullptr;
    QCheckBox *m_atCost = nullptr;
};
