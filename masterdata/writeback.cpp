/*
 * A fixed table links each picker kind and caller word to a registered form key, a combo box name
 * on that form, and a function that refills that combo. writeBack finds the first row matching
 * both the picker and the caller word. It then refills that combo on the target form, which must
 * already exist, and selects currentName in it. The table is built once, on first use, and is
 * shared afterwards.
 */
#include "writeback.h"

#include "combos.h"
#include "formregistry.h"

#include <QComboBox>

using namespace Qt::Literals::StringLiterals;

namespace WriteBack {

namespace {

// Wraps Combos::fillComboBox with the fixed argument "0"; only table, field, order and firstItem
// differ between rows.
std::function<void(QComboBox *)> plain(const QString &table, const QString &field, const QString &order,
                                       const QString &firstItem)
{
    return [=](QComboBox *combo) { Combos::fillComboBox(combo, table, field, order, u"0"_s, firstItem); };
}

QList<Row> makeRows()
{
    QList<Row> out;
    // colours and quickColours differ only in firstItem; only the TF_Cgjh_Goods_Add rows get the
    // captioned variant.
    const auto colours = plain(u"jxc_color"_s, u"color_name"_s, u"id desc"_s, {});
    const auto quickColours = plain(u"jxc_color"_s, u"color_name"_s, u"id desc"_s, u"增加新颜色..."_s);
    // Units use the same captioned filler on all three forms.
    const auto units = plain(u"jxc_dw"_s, u"dw_name"_s, u"id desc"_s, u"增加新单位..."_s);
    // shelves and quickShelves follow the same split as the colours.
    const auto shelves = plain(u"jxc_hjxx"_s, u"hj_name"_s, u"id"_s, {});
    const auto quickShelves = plain(u"jxc_hjxx"_s, u"hj_name"_s, u"id"_s, u"增加新货架..."_s);
    const auto departments = [](QComboBox *combo) {
        Combos::fillCodeComboWhere(combo, u"jxc_dept"_s, u"de_name"_s, u"de_sn"_s, u"id"_s, u"where 1=1"_s,
                                   u"添加新部门..."_s);
    };
    const auto supplierTypes = [](QComboBox *combo) {
        Combos::fillCxComboBox(combo, u"jxc_ghstype"_s, u"gt_name"_s, u"id"_s, u"1"_s, {});
    };
    const auto customerTypes = [](QComboBox *combo) {
        Combos::fillCodeCombo(combo, u"jxc_khtype"_s, u"kt_name"_s, u"kt_sn"_s, u"id"_s, {});
    };
    out << Row{Picker::Color, u"spxxgl_add"_s, u"TF_Spxxgl_Add"_s, u"comColor"_s, colours}
        << Row{Picker::Color, u"spxxgl_modi"_s, u"TF_Spxxgl_Modi"_s, u"comColor"_s, colours}
        << Row{Picker::Color, u"cgjh_goods_add"_s, u"TF_Cgjh_Goods_Add"_s, u"comColor"_s, quickColours}
        << Row{Picker::Unit, u"spxxgl_add"_s, u"TF_Spxxgl_Add"_s, u"ComDw"_s, units}
        << Row{Picker::Unit, u"spxxgl_modi"_s, u"TF_Spxxgl_Modi"_s, u"ComDw"_s, units}
        << Row{Picker::Unit, u"cgjh_goods_add"_s, u"TF_Cgjh_Goods_Add"_s, u"ComDw"_s, units}
        << Row{Picker::Shelf, u"spxxgl_add"_s, u"TF_Spxxgl_Add"_s, u"comHjxx"_s, shelves}
        << Row{Picker::Shelf, u"spxxgl_modi"_s, u"TF_Spxxgl_Modi"_s, u"comHjxx"_s, shelves}
        << Row{Picker::Shelf, u"cgjh_goods_add"_s, u"TF_Cgjh_Goods_Add"_s, u"comHjxx"_s, quickShelves}
        << Row{Picker::Department, u"bmly"_s, u"TF_Bmly"_s, u"comDept"_s, departments}
        << Row{Picker::Department, u"bmth"_s, u"TF_Bmth"_s, u"comDept"_s, departments}
        << Row{Picker::Department, u"scrk"_s, u"TF_Scrk"_s, u"comDept"_s, departments}
        << Row{Picker::Department, u"sctk"_s, u"TF_Sctk"_s, u"comDept"_s, departments}
        << Row{Picker::SupplierType, u"ghsgl_add"_s, u"TF_Ghsgl_Add"_s, u"comType"_s, supplierTypes}
        << Row{Picker::SupplierType, u"ghsgl_modi"_s, u"TF_Ghsgl_Modi"_s, u"comType"_s, supplierTypes}
        << Row{Picker::CustomerType, u"khgl_add"_s, u"TF_Khgl_Add"_s, u"comType"_s, customerTypes}
        << Row{Picker::CustomerType, u"khgl_modi"_s, u"TF_Khgl_Modi"_s, u"comType"_s, customerTypes};
    return out;
}

} // namespace

const QList<Row> &rows()
{
    // A function-local static, so the table is built on the first call and the same list is
    // returned afterwards.
    static const QList<Row> table = makeRows();
    return table;
}

bool writeBack(Picker picker, const QString &callerWord, const QString &currentName)
{
    // An empty caller word matches no row and returns false at once.
    if (callerWord.isEmpty())
        return false;
    FormRegistry &registry = FormRegistry::instance();
    for (const Row &row : rows()) {
        if (row.picker != picker || row.callerWord != callerWord)
            continue;
        // A matching row whose form is not registered or not yet created gives false without
        // trying later rows, and no form is created.
        if (!registry.contains(row.targetKey) || !registry.isCreated(row.targetKey))
            return false;
        auto *combo = registry.form(row.targetKey)->findChild<QComboBox *>(row.comboName);
        if (!combo)
            return false; // defensive: a target without its combo
        row.refill(combo);
        // findText returns -1 when the name is absent, which leaves the combo with no current
        // item.
        combo->setCurrentIndex(combo->findText(currentName, Qt::MatchExactly));
        // Returns true once the refill has run, whether or not currentName was found.
        return true;
    }
    return false;
}

} // namespace WriteBack
