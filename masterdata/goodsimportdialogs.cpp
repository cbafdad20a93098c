#include "goodsimportdialogs.h"

#include "services/goodsrecords.h"

#include <QKeyEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString fileFilter = u"(*.xlsx)|*.xlsx|(*.xls)|*.xls"_s;

Frames::ImportMember ingredientMember()
{
    Frames::ImportMember m;
    m.formName = u"TF_Spxxgl_PlImport"_s;
    m.caption = u"配料信息导入"_s;
    m.itemWord = u"商品"_s;
    m.templateKind = Sheet::TemplateKind::Ingredients;
    m.fileFilter = fileFilter;
    m.linkFollowsMouse = true;
    m.redRowNumber = true;
    return m;
}

Frames::ImportMember auxUnitMember()
{
    Frames::ImportMember m;
    m.formName = u"TF_Spxxgl_ImportFzdw"_s;
    m.caption = u"商品辅助单位数据导入"_s;
    m.itemWord = u"商品"_s;
    m.templateKind = Sheet::TemplateKind::AuxiliaryUnits;
    m.fileFilter = fileFilter;
    m.linkFollowsMouse = false;
    m.redRowNumber = false;
    m.descriptor = &TemplateImport::auxUnitImport();
    return m;
}

// The grid is built from a descriptor before the kit is known; every kit's
// descriptor has the same review columns.
Frames::ImportMember ingredientMemberForConstruction()
{
    static const TemplateImport::Descriptor pending = TemplateImport::ingredientImport(GoodsRecords::pendingSN);
    Frames::ImportMember m = ingredientMember();
    m.descriptor = &pending;
    return m;
}

} // namespace

TF_Spxxgl_PlImport::TF_Spxxgl_PlImport(QWidget *parent)
    : FixedTemplateImport(ingredientMemberForConstruction(), parent)
{
    setKit(GoodsRecords::pendingSN);
}

void TF_Spxxgl_PlImport::setKit(const QString &kit)
{
    m_kit = kit;
    m_descriptor = TemplateImport::ingredientImport(kit);
    setDescriptor(&m_descriptor);
}

std::optional<QString> TF_Spxxgl_PlImport::copyAccepted()
{
    TemplateImport::importIngredients(m_kit);
    return std::nullopt;
}

TF_Spxxgl_ImportFzdw::TF_Spxxgl_ImportFzdw(QWidget *parent)
    : FixedTemplateImport(auxUnitMember(), parent)
{
}

bool TF_Spxxgl_ImportFzdw::formKeyDown(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_N) {
            btnNext3Click();
            return true;
        }
        if (event->key() == Qt::Key_P) {
            btnPrev4Click();
            return true;
        }
    }
    return FixedTemplateImport::formKeyDown(event);
}

std::optional<QString> TF_Spxxgl_ImportFzdw::copyAccepted()
{
    TemplateImport::importAuxUnits();
    return std::nullopt;
}
