#pragma once

#include "datechangedialog.h"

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
