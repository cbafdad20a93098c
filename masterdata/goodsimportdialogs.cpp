/*
 * Builds the two goods import dialogs on Frames::FixedTemplateImport from ImportMember
 * descriptions that set form name, caption, template, file filter, instructions and a template
 * descriptor. The ingredient dialog is constructed with a shared descriptor for
 * GoodsRecords::pendingSN. setKit then rebuilds a per-dialog descriptor for the given kit and
 * hands the base its address, so the kit should be set before an import. Each dialog's
 * copyAccepted runs its TemplateImport importer and returns no text. The auxiliary-unit dialog
 * also maps the plain N and P keys to next and back.
 */
#include "goodsimportdialogs.h"

#include "services/goodsrecords.h"

#include <QKeyEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// Pairs of description and pattern separated by '|', one pair per Excel format.
const QString fileFilter = u"(*.xlsx)|*.xlsx|(*.xls)|*.xls"_s;

// The first panel's lines of both members; the auxiliary units add a line.
QStringList instructions(bool auxUnits)
{
    QStringList lines{
        u"操作说明："_s,
        u"1、编辑处理您要导入的Excel文件。格式必须和"_s + Frames::linkMark + u"中的数据格式一致。"_s,
        u"否则，会导致导入操作失败。"_s,
        u"2、点击“打开文件”按钮，浏览打开整理好的Excel数据文件，点击“下一步”按钮，进入下个"_s,
        u"操作步骤的面板。"_s,
        u"3、在该面板上，每行数据第一列的符号，将标示出哪些数据记录可以导入，哪些是有问题的。"_s,
        u"此时，用户可以点击“上一步”按钮，返回本面板重新编辑数据文件，或者点击“导入”按钮"_s,
        u"导入正确的数据记录。"_s,
        u"4、导入操作完成。点击“完成”按钮，结束当前导入操作。"_s,
    };
    if (auxUnits)
        lines << u"必须是已经存在的商品才可以导入辅助单位。"_s;
    return lines;
}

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
    m.instructions = instructions(false);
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
    m.instructions = instructions(true);
    m.reviewTitle = u"选择要导入的商品"_s;
    m.descriptor = &TemplateImport::auxUnitImport();
    return m;
}

// The grid is built from a descriptor before the kit is known; every kit's
// descriptor has the same review columns.
Frames::ImportMember ingredientMemberForConstruction()
{
    // Function-local static, built once on the first construction; its address stays valid for
    // every dialog built later, until each dialog's own descriptor replaces it.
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

// m_descriptor is the object whose address the base keeps, so a later setKit overwrites it in
// place and registers the same address again.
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

// Only keys with no modifier at all are taken here; Shift+N or Ctrl+P, for example, go to the base
// class unchanged.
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
