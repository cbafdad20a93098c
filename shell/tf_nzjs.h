#pragma once

#include "basedialog.h"

class DataGrid;
class DateEdit;
class QLabel;
class QPushButton;

// "数据结算": the period settlement. Shows the settlements made so far and
// settles the books up to the picked date (Settlement::settle): a date on or
// before a stored settlement is refused before anything is asked; after the
// question a safety copy of the account set is made in the program folder
// ("(数据结算)" in its name), and without that copy nothing is settled. The
// settlement itself is one transaction, so a failure leaves the books as
// they were; "确定结算" is disabled while it runs and enabled again however
// it ends.
class TF_Nzjs : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Nzjs(QWidget *parent = nullptr);

    void formActivate() override;
    void formClose() override;

    void btn_OKClick();
    void btn_ExportClick();
    void btn_ExitClick();

    DateEdit *dateCg = nullptr;
    QLabel *ldate = nullptr;
    QPushButton *btn_OK = nullptr;
    QPushButton *btn_Export = nullptr;
    QPushButton *btn_Exit = nullptr;
    DataGrid *grid = nullptr;

private:
    void showDeletionHint();
    // The safety copy; false (the reason shown) when none was made.
    bool backup();
    void openSummaries();
};
