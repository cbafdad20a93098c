#pragma once

#include "statisticswindow.h"

// The movement statistics: the stock-ledger rows of one movement pair over a
// date range, for all parties, one partner or one department.

// 入库统计表: purchase receipts (cj) and production receipts (sc).
class TF_Rktj : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TF_Rktj(QWidget *parent = nullptr);
};

// 退货统计表: purchase returns (ct) and production returns (st).
class TF_Rkthtj : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TF_Rkthtj(QWidget *parent = nullptr);
};

// 出库统计表: sales (xs) and requisitions (ly).
class TF_Cktj : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TF_Cktj(QWidget *parent = nullptr);
};

// 退库统计表: sales returns (xt) and requisition returns (lt).
class TF_Cktktj : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TF_Cktktj(QWidget *parent = nullptr);
};

// The parts the statistics and statement windows share.
namespace StatisticsParts {

ReportPartyBox supplierBox();
ReportPartyBox customerBox();
QStringList goodsKeywordColumns();
// The document list of a movement window.
ReportView listView(const QString &templateName, const QList<Grid::Column> &columns);

} // namespace StatisticsParts
