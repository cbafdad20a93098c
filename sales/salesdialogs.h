#pragma once

#include "datechangedialog.h"
#include "reviewdialog.h"

// The sales members of the review and date change dialogs.
namespace Sales {

// Review of a pending sale: settlement chosen from the sales combo, the
// amounts shown with the sale price right.
Frames::ReviewMember saleReviewMember();
// The date change of the sales and sales return windows (the opener hands
// the kind): the customer chosen by code.
Frames::DateChangeMember saleDateMember();

class TF_Spxs_Check : public Frames::ReviewDialog
{
    Q_OBJECT
public:
    explicit TF_Spxs_Check(QWidget *parent = nullptr) : ReviewDialog(saleReviewMember(), parent) {}
};

class TF_ModiDateXs : public Frames::DateChangeDialog
{
    Q_OBJECT
public:
    explicit TF_ModiDateXs(QWidget *parent = nullptr) : DateChangeDialog(saleDateMember(), parent) {}
};

} // namespace Sales
