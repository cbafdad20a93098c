#pragma once

#include "reviewdialog.h"

// The sales return's member of the review dialog.
namespace Sales {

// Review of a pending sales return: the amounts due and refunded shown
// positive (stored negative), the settlement the fixed rest to the account.
Frames::ReviewMember saleReturnReviewMember();

class TF_Xsth_Check : public Frames::ReviewDialog
{
    Q_OBJECT
public:
    explicit TF_Xsth_Check(QWidget *parent = nullptr) : ReviewDialog(saleReturnReviewMember(), parent) {}
};

} // namespace Sales
