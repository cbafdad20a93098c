#pragma once

#include "moneydocwindow.h"

// The money document windows: receivable registrations, collections,
// payable registrations and payments.
MoneyDocDescriptor moneyDocDescriptor(const QString &kind);

// 应收款登记 (YS)
class TF_Yskdj : public MoneyDocWindow
{
    Q_OBJECT
public:
    explicit TF_Yskdj(QWidget *parent = nullptr);
};

// 收款登记 (SK)
class TF_Ysksk : public MoneyDocWindow
{
    Q_OBJECT
public:
    explicit TF_Ysksk(QWidget *parent = nullptr);
};

// 应付款登记 (YF)
class TF_Yfkdj : public MoneyDocWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkdj(QWidget *parent = nullptr);
};

// 付款登记 (FK)
class TF_Yfkfk : public MoneyDocWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkfk(QWidget *parent = nullptr);
};
