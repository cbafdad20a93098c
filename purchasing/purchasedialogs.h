#pragma once

#include "datechangedialog.h"
#include "fixedtemplateimport.h"
#include "reviewdialog.h"

// The purchase members of the review and date change dialogs.
namespace Purchasing {

// Review of a purchase receipt: settlement chosen from the purchase combo.
Frames::ReviewMember receiptReviewMember();
// Review of a purchase return: amounts shown positive, fixed settlement.
Frames::ReviewMember returnReviewMember();
// The date change of both purchase windows (the opener hands the kind).
Frames::DateChangeMember purchaseDateMember();

class TF_Cgjh_Check : public Frames::ReviewDialog
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Check(QWidget *parent = nullptr) : ReviewDialog(receiptReviewMember(), parent) {}
};

class TF_Cgth_Check : public Frames::ReviewDialog
{
    Q_OBJECT
public:
    explicit TF_Cgth_Check(QWidget *parent = nullptr) : ReviewDialog(returnReviewMember(), parent) {}
};

class TF_ModiDateJh : public Frames::DateChangeDialog
{
    Q_OBJECT
public:
    explicit TF_ModiDateJh(QWidget *parent = nullptr) : DateChangeDialog(purchaseDateMember(), parent) {}
};

// The purchase receipt's import from its template.
Frames::ImportMember receiptImportMember();

class TF_Cgjh_Import : public Frames::FixedTemplateImport
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Import(QWidget *parent = nullptr)
        : FixedTemplateImport(receiptImportMember(), parent)
    {
    }

protected:
    std::optional<QString> copyAccepted() override;
};

} // namespace Purchasing
