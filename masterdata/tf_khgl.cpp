/*
 * Builds the customer window and one descriptor shared by its add and modify editors.
 * TF_Khgl_Add::describe lays out the fields and fills the prepare, check, validate, save and
 * afterSave hooks that RecordEditor runs. The hooks read the widgets by object name through
 * partyOf and write through Partners. In Modify, prepare reads the customer again by kh_sn before
 * the editor shows, and save keeps the stored type of the built-in customer whatever the combo
 * holds. TF_Khgl::describe gives the list its read, its grid columns, its search fields and the
 * partner commands.
 */
#include "tf_khgl.h"
#include "tf_ghsgl.h"

#include "edits.h"

#include <QAction>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {

using Partners::Kind;

// The types with their codes, no empty item.
QList<Combos::Item> customerTypes()
{
    // The field gets this function, not a list, so the items are built from
    // Partners::customerTypes() each time the field calls it, one name and code pair per type row.
    QList<Combos::Item> items;
    for (const Db::Row &r : Partners::customerTypes())
        items << Combos::Item{r.text(u"kt_name"_s), r.text(u"kt_sn"_s)};
    return items;
}

Partners::Party partyOf(const RecordEditor &e)
{
    Partners::Party p;
    p.name = e.text(u"kh_name"_s);
    p.typeName = e.text(u"comType"_s);
    p.typeCode = e.code(u"comType"_s);
    p.zone = e.text(u"tZone"_s);
    p.telephone = e.text(u"kh_tele"_s);
    p.contact = e.text(u"kh_lxr"_s);
    p.amount = e.text(u"kh_lwje"_s).toDouble();
    p.isDefault = e.checked(u"chkDefault"_s);
    p.forbid = e.checked(u"chkForbid"_s);
    p.address = e.text(u"kh_address"_s);
    p.note = e.text(u"kh_note"_s);
    return p;
}

// Gives the row's id only in Modify with a row present, and 0 otherwise. check passes it with the
// name to Partners::duplicateQuestion.
qint64 idOf(const RecordEditor &e)
{
    return e.mode() == RecordEditor::Mode::Modify && e.hasRecord() ? e.record().integer(u"id"_s) : 0;
}

} // namespace

RecordEditor::Descriptor TF_Khgl_Add::describe(Mode mode)
{
    using K = Field::Kind;
    // One builder serves both modes. Only the form name and caption are chosen here; the hooks
    // test e.mode() when they run.
    const bool add = mode == Mode::Add;
    Descriptor d;
    d.formName = add ? u"TF_Khgl_Add"_s : u"TF_Khgl_Modi"_s;
    d.caption = add ? u"增加客户"_s : u"修改客户"_s;
    d.fieldColumns = 2;
    d.fields = {
        {.label = u"客户名称："_s, .objectName = u"kh_name"_s, .column = u"kh_name"_s, .maxLength = 64},
        {.label = u"客户类型："_s, .objectName = u"comType"_s, .kind = K::Combo, .column = u"kt_name"_s,
         .codeColumn = u"kt_sn"_s, .items = customerTypes},
        {.label = u"所属地区："_s, .objectName = u"tZone"_s, .column = u"z_name"_s, .maxLength = 16},
        {.label = u"联系电话："_s, .objectName = u"kh_tele"_s, .column = u"kh_tele"_s, .maxLength = 32},
        {.label = u"联系人："_s, .objectName = u"kh_lxr"_s, .column = u"kh_lxr"_s, .maxLength = 16},
        {.label = u"期初应收："_s, .objectName = u"kh_lwje"_s, .kind = K::Money, .column = u"kh_lwje"_s,
         .decimals = 2},
        {.label = u"默认客户"_s, .objectName = u"chkDefault"_s, .kind = K::Check, .column = u"kh_default"_s},
        {.label = u"禁用"_s, .objectName = u"chkForbid"_s, .kind = K::Check, .column = u"kh_forbid"_s},
        {.label = u"联系地址："_s, .objectName = u"kh_address"_s, .column = u"kh_address"_s, .maxLength = 64},
        {.label = u"备        注："_s, .objectName = u"kh_note"_s, .kind = K::Memo, .column = u"kh_note"_s,
         .maxLength = 200},
    };
    // The tab order differs from the field order: the contact comes before the telephone, and the
    // opening receivable comes last.
    d.tabOrder = {u"kh_name"_s,    u"comType"_s,   u"tZone"_s,      u"kh_lxr"_s,  u"kh_tele"_s,
                  u"chkDefault"_s, u"chkForbid"_s, u"kh_address"_s, u"kh_note"_s, u"kh_lwje"_s};
    // In Modify, a non-empty read from Partners replaces the opener's row and selects the type by
    // its kt_sn. After an empty read the opener's row stays.
    d.prepare = [](RecordEditor &e) {
        QWidget *type = e.field(u"comType"_s);
        if (e.mode() == Mode::Modify && e.hasRecord()) {
            const QString code = e.record().text(u"kh_sn"_s);
            const Db::Rows fresh = Partners::record(Kind::Customer, code);
            if (!fresh.isEmpty()) {
                e.setRecord(fresh);
                e.selectCode(u"comType"_s, fresh[0].text(u"kt_sn"_s));
            }
            // The built-in customer keeps the retail type.
            type->setEnabled(code != Partners::builtInCode);
            // In Modify the opening receivable is editable only when Partners::openingEditable
            // allows it for this code. In Add, both it and the type are always enabled.
            e.field(u"kh_lwje"_s)->setEnabled(Partners::openingEditable(Kind::Customer, code));
        } else {
            type->setEnabled(true);
            e.field(u"kh_lwje"_s)->setEnabled(true);
        }
        e.field(u"kh_name"_s)->setFocus();
    };
    // A refusal from checkName ends the check, so the duplicate test runs only for a name that
    // passes. A likely duplicate becomes a question for the user, not a refusal.
    d.check = [](RecordEditor &e) {
        Check c;
        const QString name = e.text(u"kh_name"_s);
        if (const auto refusal = Partners::checkName(Kind::Customer, name))
            c.refusal = *refusal;
        else if (const auto question = Partners::duplicateQuestion(Kind::Customer, name, idOf(e)))
            c.questions << *question;
        return c;
    };
    // Returns checkName's refusal text, or an empty QString when the name passes.
    d.validate = [](RecordEditor &e) {
        return Partners::checkName(Kind::Customer, e.text(u"kh_name"_s)).value_or(QString());
    };
    // Add stores the party and keeps the key that Partners::add returns as the saved key. Modify
    // writes under the row's kh_sn and keeps that code.
    d.save = [](RecordEditor &e) {
        if (e.mode() == Mode::Add) {
            e.setSavedKey(Partners::add(Kind::Customer, partyOf(e)));
        } else {
            const QString code = e.record().text(u"kh_sn"_s);
            Partners::Party p = partyOf(e);
            // For the built-in customer, the type code and name come from the stored row, not from
            // the combo, so a save never changes its type.
            if (code == Partners::builtInCode) {
                p.typeCode = e.record().text(u"kt_sn"_s);
                p.typeName = e.record().text(u"kt_name"_s);
            }
            Partners::modify(Kind::Customer, code, p);
            e.setSavedKey(code);
        }
    };
    // Only the add editor has m_saved. For the modify editor the cast gives null and nothing is
    // set.
    d.afterSave = [](RecordEditor &e) {
        if (auto *editor = qobject_cast<TF_Khgl_Add *>(&e))
            editor->m_saved = true;
    };
    return d;
}

TF_Khgl_Add::TF_Khgl_Add(QWidget *parent)
    : PartnerEditor(Kind::Customer, Mode::Add, describe(Mode::Add), parent)
{
}

// saved() speaks only for the current opening, because the flag is cleared before the base class
// prepares the editor.
void TF_Khgl_Add::formActivate()
{
    m_saved = false;
    PartnerEditor::formActivate();
}

// Same builder in Modify mode. This class adds no state of its own.
TF_Khgl_Modi::TF_Khgl_Modi(QWidget *parent)
    : PartnerEditor(Kind::Customer, Mode::Modify, TF_Khgl_Add::describe(Mode::Modify), parent)
{
}

RecordList::Descriptor TF_Khgl::describe()
{
    Descriptor d;
    d.formName = u"TF_Khgl"_s;
    d.caption = u"客户信息"_s;
    d.size = QSize(860, 520);
    d.read = [] { return Partners::rows(Kind::Customer); };
    d.keyField = u"kh_sn"_s;
    // The code column's footer shows the caption 记录数, and the name column's footer counts the
    // rows.
    d.columns = {
        {.field = u"kh_sn"_s, .caption = u"编号"_s, .format = Grid::Format::Text,
         .footer = {Grid::Footer::Kind::Text, u"记录数"_s}},
        {.field = u"kh_name"_s, .caption = u"客户名称"_s, .width = 160, .footer = {Grid::Footer::Kind::Count}},
        {.field = u"kh_lxr"_s, .caption = u"联系人"_s},
        {.field = u"kh_tele"_s, .caption = u"联系电话"_s, .width = 100, .format = Grid::Format::Text},
        {.field = u"ktname"_s, .caption = u"客户类型"_s},
        {.field = u"z_name"_s, .caption = u"所属地区"_s},
        {.field = u"kh_lwje"_s, .caption = u"我方应收金额"_s, .width = 100, .format = Grid::Format::Money},
        {.field = u"kh_address"_s, .caption = u"联系地址"_s, .width = 160},
        {.field = u"kh_default"_s, .caption = u"默认客户"_s, .format = Grid::Format::Tick},
        {.field = u"kh_forbid"_s, .caption = u"禁用"_s, .width = 50, .format = Grid::Format::Tick},
        {.field = u"kh_jm"_s, .caption = u"简码 "_s},
        {.field = u"kh_note"_s, .caption = u"备注"_s, .width = 160},
    };
    d.hasSearch = true;
    d.search.label = u"请输入客户的相关信息进行查询："_s;
    // Only these six fields are searched. Type, area, receivable and note are not.
    d.search.fields = {u"kh_sn"_s, u"kh_name"_s, u"kh_jm"_s, u"kh_lxr"_s, u"kh_tele"_s, u"kh_address"_s};
    d.search.note = u"(被“禁用”的客户，做销售操作时将不再显示)"_s;
    // The customer commands come from describePartnerCommands with Kind::Customer.
    describePartnerCommands(d, Kind::Customer);
    return d;
}

TF_Khgl::TF_Khgl(QWidget *parent)
    : RecordList(describe(), parent)
{
}
