#pragma once

#include "statisticswindow.h"

// The partner statements: every stock-ledger row received from or
// delivered to a partner or department over a date range, returns
// included, so the list can be reconciled with them.

// 收货对帐单: receipts and returns with suppliers (cj, ct) and departments
// (sc, st).
class TF_Shdzd : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TF_Shdzd(QWidget *parent = nullptr);
};

// 发货对帐单: sales and returns with customers (xs, xt) and requisitions and
// their returns with departments (ly, lt), with the goods class box.
class TF_Fhdzd : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TF_Fhdzd(QWidget *parent = nullptr);
};
