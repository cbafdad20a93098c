#pragma once

#include "partyledgerwindow.h"

// 应收款管理: the customers' receivable ledger.
class TF_Yskgl : public PartyLedgerWindow
{
    Q_OBJECT
public:
    explicit TF_Yskgl(QWidget *parent = nullptr);
};

// 应付款管理: the suppliers' payable ledger.
class TF_Yfkgl : public PartyLedgerWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkgl(QWidget *parent = nullptr);
};
