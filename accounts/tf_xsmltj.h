#pragma once

#include "statisticswindow.h"

// What was issued at what cost, as a document list (单据表) of stock-ledger
// rows or a summary (汇总表) per goods and party.

// 销售毛利统计表: sales and their returns with the sale amount, cost and
// gross profit stored at posting; customers only.
class TF_Xsmltj : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TF_Xsmltj(QWidget *parent = nullptr);
};

// 发货成本统计: sales, requisitions and their returns with their stored
// cost; customers and departments.
class TF_Fhcb : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TF_Fhcb(QWidget *parent = nullptr);
};
