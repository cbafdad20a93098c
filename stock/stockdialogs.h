#pragma once

#include "datechangedialog.h"
#include "fixedtemplateimport.h"

namespace Stock {

// The date dialog the department windows share (requisitions and their
// returns, production receipts and returns): number, date, department and
// note of one pending document; the kind comes from the opener.
Frames::DateChangeMember departmentDateMember();

// The stock taking's date dialog: number and date of one pending stock
// taking, no party.
Frames::DateChangeMember stocktakeDateMember();

} // namespace Stock

class TF_ModiDateLy : public Frames::DateChangeDialog
{
    Q_OBJECT
public:
    explicit TF_ModiDateLy(QWidget *parent = nullptr)
        : DateChangeDialog(Stock::departmentDateMember(), parent)
    {
    }
};

class TF_ModiDate : public Frames::DateChangeDialog
{
    Q_OBJECT
public:
    explicit TF_ModiDate(QWidget *parent = nullptr)
        : DateChangeDialog(Stock::stocktakeDateMember(), parent)
    {
    }
};

// "盘点数据导入": counts read from the stock-taking template into the
// operator's entry; its checks depend on the entry's number, set at each
// opening.
class TF_Kcpd_Import : public Frames::FixedTemplateImport
{
    Q_OBJECT
public:
    explicit TF_Kcpd_Import(QWidget *parent = nullptr);
    void formActivate() override;

protected:
    std::optional<QString> copyAccepted() override;
};
