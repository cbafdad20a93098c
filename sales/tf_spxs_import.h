#pragma once

#include "fixedtemplateimport.h"

namespace Sales {

// 销售单数据导入: the sale being entered takes the lines of a sheet laid out
// as the shipped sale template. Opened by the sales window's 单据导入 with
// the entry's number and date; hands back the number the lines went under.
Frames::ImportMember saleImportMember();

class TF_Spxs_Import : public Frames::FixedTemplateImport
{
    Q_OBJECT
public:
    explicit TF_Spxs_Import(QWidget *parent = nullptr);

    // N goes to the review once a file was read, P back to the first step.
    bool formKeyDown(QKeyEvent *event) override;

protected:
    std::optional<QString> copyAccepted() override;
};

} // namespace Sales
