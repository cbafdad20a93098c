#pragma once

#include "gateway/paymentrecords.h"
#include "report.h"
#include "reportwindow.h"

class QComboBox;

// 微信支付宝业务查询: the scan-code payment records the payment window wrote,
// for a date range (the first of the month to today at each opening, with
// the presets), a number or operator and a wallet, newest first, with the
// count and the sum of the amounts under the grid. 删除 removes the focused
// record after asking; 打印 previews a list made here (no template file);
// 导出 writes the grid as a spreadsheet. Both do nothing on an empty list.
// F2 queries, Esc closes.
class TF_Wxcx : public ReportWindow
{
    Q_OBJECT
public:
    explicit TF_Wxcx(QWidget *parent = nullptr);

    // 全部, 微信支付, 支付宝支付, in the order of comZffs.
    static Gateway::PayKind payKind(int comboIndex);
    Gateway::RecordQuery currentQuery() const;

    void btn_DeleClick();
    void btn_PrinClick();
    void btn_Export0Click();

    // The list print: 微信支付宝付款信息表 over the dataset printDataset, with
    // the print time under the title and 金额合计： before the sum.
    static Report::Template printTemplate();
    static const QString printDataset;
    // The listed records and the range as date1 and date2.
    Report::Inputs printInputs() const;

    QComboBox *comZffs = nullptr;

protected:
    void query() override;
    void openWindow() override;
    void formClose() override;
};
