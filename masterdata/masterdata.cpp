/*
 * Fills the FormRegistry with a factory per key. The four pickers come from the
 * LookupPicker::kinds table, the two lookup editors and the two partner searches share one class
 * each and differ by a constructor argument, most windows register by class, and TF_Spxxgl_Add
 * serves three keys in three modes.
 */
#include "masterdata.h"

#include "formregistry.h"
#include "goodsdialogs.h"
#include "goodsimportdialogs.h"
#include "goodspictures.h"
#include "importwizard.h"
#include "lookupeditors.h"
#include "lookuppickers.h"
#include "tf_ghsgl.h"
#include "tf_khbj.h"
#include "tf_khgl.h"
#include "tf_khgl_type.h"
#include "tf_price.h"
#include "tf_spxxgl.h"
#include "tf_spxxgl_add.h"
#include "tf_spxxgl_dialogs.h"
#include "tf_spxxgl_move.h"
#include "tf_tmdy.h"

using namespace Qt::Literals::StringLiterals;

namespace MasterData {

void registerForms()
{
    FormRegistry &registry = FormRegistry::instance();
    // Each factory captures its Kind row by value, so every picker is built from a copy of its own
    // row.
    for (const LookupPicker::Kind &kind : LookupPicker::kinds())
        registry.add(kind.formName, [kind](QWidget *owner) -> FormDialog * { return new LookupPicker(kind, owner); });
    // Regions and supplier types share LookupEditor and differ only by the table passed in.
    registry.add(u"TF_Zone"_s, [](QWidget *owner) -> FormDialog * {
        return new LookupEditor(Lookups::Table::Zone, owner);
    });
    registry.add(u"TF_Ghsgl_Type"_s, [](QWidget *owner) -> FormDialog * {
        return new LookupEditor(Lookups::Table::SupplierType, owner);
    });
    // The typed overload registers a class under its key; the lambda form is used where the
    // constructor needs more than the owner.
    registry.add<TF_Price>(u"TF_Price"_s);
    registry.add<TF_Ghsgl>(u"TF_Ghsgl"_s);
    registry.add<TF_Ghsgl_Add>(u"TF_Ghsgl_Add"_s);
    registry.add<TF_Ghsgl_Modi>(u"TF_Ghsgl_Modi"_s);
    registry.add<TF_Ghsgl_Jm>(u"TF_Ghsgl_Jm"_s);
    // The supplier and customer searches are one class, told apart by the partner kind.
    registry.add(u"TF_Ghsgl_Search"_s, [](QWidget *owner) -> FormDialog * {
        return new PartnerSearch(Partners::Kind::Supplier, owner);
    });
    registry.add(u"TF_Khgl_Search"_s, [](QWidget *owner) -> FormDialog * {
        return new PartnerSearch(Partners::Kind::Customer, owner);
    });
    registry.add<TF_Khgl>(u"TF_Khgl"_s);
    registry.add<TF_Khgl_Add>(u"TF_Khgl_Add"_s);
    registry.add<TF_Khgl_Modi>(u"TF_Khgl_Modi"_s);
    registry.add<TF_Khbj_Sele>(u"TF_Khbj_Sele"_s);
    registry.add<TF_Khbj>(u"TF_Khbj"_s);
    registry.add<TF_Khgl_Type>(u"TF_Khgl_Type"_s);
    registry.add<TF_Khgl_Type_Sele>(u"TF_Khgl_Type_Sele"_s);
    registry.add<TF_Spxxgl_Dw>(u"TF_Spxxgl_Dw"_s);
    registry.add<TF_Spxxgl_Tm>(u"TF_Spxxgl_Tm"_s);
    registry.add<TF_Spxxgl_Sele>(u"TF_Spxxgl_Sele"_s);
    registry.add<TF_Spxxgl_Pic>(u"TF_Spxxgl_Pic"_s);
    registry.add<TF_Spxxgl_Pic2>(u"TF_Spxxgl_Pic2"_s);
    registry.add<TF_Spxxgl>(u"TF_Spxxgl"_s);
    registry.add<TF_Spxxgl_Class>(u"TF_Spxxgl_Class"_s);
    registry.add<TF_Spxxgl_Dele>(u"TF_Spxxgl_Dele"_s);
    registry.add<TF_Spxxgl_JmModi>(u"TF_Spxxgl_JmModi"_s);
    registry.add<TF_Spxxgl_Move>(u"TF_Spxxgl_Move"_s);
    registry.add<TF_Tmdy>(u"TF_Tmdy"_s);
    registry.add<TF_Spxxgl_Pfj>(u"TF_Spxxgl_Pfj"_s);
    registry.add<TF_Spxxgl_PlImport>(u"TF_Spxxgl_PlImport"_s);
    registry.add<TF_Spxxgl_ImportFzdw>(u"TF_Spxxgl_ImportFzdw"_s);
    registry.add<TF_Spxxgl_Import>(u"TF_Spxxgl_Import"_s);
    registry.add<TF_Ghsgl_Import>(u"TF_Ghsgl_Import"_s);
    registry.add<TF_Khgl_Import>(u"TF_Khgl_Import"_s);
    // The goods editors: one class, a kept form per mode.
    registry.add(u"TF_Spxxgl_Add"_s, [](QWidget *owner) -> FormDialog * {
        // The same class under three keys, so add, quick add and modify each get their own form,
        // built in its own mode.
        return new TF_Spxxgl_Add(TF_Spxxgl_Add::Mode::Add, owner);
    });
    registry.add(u"TF_Cgjh_Goods_Add"_s, [](QWidget *owner) -> FormDialog * {
        return new TF_Spxxgl_Add(TF_Spxxgl_Add::Mode::QuickAdd, owner);
    });
    registry.add(u"TF_Spxxgl_Modi"_s, [](QWidget *owner) -> FormDialog * {
        return new TF_Spxxgl_Add(TF_Spxxgl_Add::Mode::Modify, owner);
    });
}

} // namespace MasterData
