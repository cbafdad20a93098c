#pragma once

#include "fixedtemplateimport.h"
#include "imports/goodsimports.h"

// The goods' fixed-template imports: a kit's ingredient lines and the goods'
// auxiliary units.

// "配料信息导入": lines of the kit the goods editor passes (setKit; "-1"
// for a goods not yet saved). The editor reloads its lines afterwards.
class TF_Spxxgl_PlImport : public Frames::FixedTemplateImport
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_PlImport(QWidget *parent = nullptr);
    void setKit(const QString &kit);
    const QString &kit() const { return m_kit; }

protected:
    std::optional<QString> copyAccepted() override;

private:
    QString m_kit;
    TemplateImport::Descriptor m_descriptor;
};

// "商品辅助单位数据导入": auxiliary units of existing goods. Also takes the
// plain keys N (next) and P (back).
class TF_Spxxgl_ImportFzdw : public Frames::FixedTemplateImport
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_ImportFzdw(QWidget *parent = nullptr);
    bool formKeyDown(QKeyEvent *event) override;

protected:
    std::optional<QString> copyAccepted() override;
};
