#include "stockdialogs.h"

#include "datagrid.h"
#include "ledger/stocktake.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace Stock {

Frames::DateChangeMember departmentDateMember()
{
    Frames::DateChangeMember m;
    m.formName = u"TF_ModiDateLy"_s;
    m.kind = u"LY"_s;
    m.partyCaption = u"部门名称："_s;
    m.partyName = u"comDept"_s;
    m.noteField = true;
    return m;
}

Frames::DateChangeMember stocktakeDateMember()
{
    Frames::DateChangeMember m;
    m.formName = u"TF_ModiDate"_s;
    m.kind = u"PD"_s;
    return m;
}

} // namespace Stock

namespace {

// The checks of the entry the import was opened for (one import form).
TemplateImport::Descriptor &stocktakeImport()
{
    static TemplateImport::Descriptor descriptor = Stocktake::importDescriptor({});
    return descriptor;
}

Frames::ImportMember stocktakeImportMember()
{
    Frames::ImportMember m;
    m.formName = u"TF_Kcpd_Import"_s;
    m.caption = u"盘点数据导入"_s;
    m.itemWord = u"数据"_s;
    m.templateKind = Sheet::TemplateKind::Stocktake;
    m.fileFilter = u"(*.xlsx)|*.xlsx|(*.xls)|*.xls"_s;
    // The sheet names its goods by code alone, so the last line says that
    // only exact codes come in.
    m.instructions = {
        u"操作说明："_s,
        u"1、编辑处理您要导入的Excel文件。格式必须和"_s + Frames::linkMark + u"中的数据格式一致。"_s,
        u"否则，会导致导入操作失败。"_s,
        u"注：只能导入商品编号准确的信息"_s,
    };
    m.descriptor = &stocktakeImport();
    return m;
}

} // namespace

TF_Kcpd_Import::TF_Kcpd_Import(QWidget *parent) : FixedTemplateImport(stocktakeImportMember(), parent)
{
}

void TF_Kcpd_Import::formActivate()
{
    stocktakeImport() = Stocktake::importDescriptor(m_number);
    FixedTemplateImport::formActivate();
    // 单价 is the sale price.
    if (auto *grid = findChild<DataGrid *>(u"cxGrid4View"_s))
        grid->setColumnAllowed(u"ts_dj"_s, Session::isTrue(Session::state().rightShowSalePrice));
}

std::optional<QString> TF_Kcpd_Import::copyAccepted()
{
    return Stocktake::importCounts(m_number, m_date).number;
}
