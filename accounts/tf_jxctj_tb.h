#pragma once

#include "basedialog.h"

class DateEdit;

// 出库成本价同步: re-prices the sales, sales returns, requisitions and
// requisition returns from a start date at the average cost of their dates
// (Ledger::repriceIssues). It closes after the question either way and is
// accepted when it has run, so that its opener queries again.
class TF_Jxctj_Tb : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Jxctj_Tb(QWidget *parent = nullptr);

    // The opening: the start date is the first day of the previous month.
    void formActivate() override;
    // "确定(F5)": the question, then the re-pricing.
    void btnSaveClick();
    void btnExitClick() { reject(); }

protected:
    bool formKeyDown(QKeyEvent *event) override;

private:
    DateEdit *m_start = nullptr;
};
