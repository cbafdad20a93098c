/*
 * Describes the customer type list and its rename editor. The list reads the types from Partners
 * and offers modify, confirm and exit; a double click counts as confirm. confirm hands the focused
 * type's name to WriteBack for the editor named by the caller word, except when that editor is the
 * modify editor of the built-in customer. The rename editor edits kt_name for the row's kt_sn and,
 * after saving, reloads the customer window if it has been created.
 */
#include "tf_khgl_type.h"

#include "formregistry.h"
#include "services/partners.h"
#include "writeback.h"

using namespace Qt::Literals::StringLiterals;

RecordList::Descriptor TF_Khgl_Type::describe()
{
    Descriptor d;
    d.formName = u"TF_Khgl_Type"_s;
    d.caption = u"客户类型"_s;
    d.size = QSize(420, 360);
    d.read = [] { return Partners::customerTypes(); };
    d.keyField = u"kt_sn"_s;
    d.columns = {{.field = u"kt_sn"_s, .caption = u"类型编号"_s, .width = 90},
                 {.field = u"kt_name"_s, .caption = u"类型名称"_s, .width = 200}};
    // The standard modify action under the object name btnModi. Its editor is the one modifyEditor
    // returns below.
    Action modify = modifyAction();
    modify.objectName = u"btnModi"_s;
    d.actions = {modify,
                 {u"btnOK"_s, u"确定"_s, RecordList::Action::Kind::Custom, 0, false,
                  [](RecordList &list) { static_cast<TF_Khgl_Type &>(list).confirm(); }, {}},
                 {u"btnExit"_s, u"退出"_s, RecordList::Action::Kind::Exit, 0, false, {}, {}}};
    // A double click runs btnOK, so it writes back and closes just as 确定 does.
    d.doubleClickAction = u"btnOK"_s;
    // The rename editor is fetched from FormRegistry by its key, not created here.
    d.modifyEditor = [](QWidget *) {
        return FormRegistry::instance().form<RecordEditor>(u"TF_Khgl_Type_Sele"_s);
    };
    return d;
}

TF_Khgl_Type::TF_Khgl_Type(QWidget *parent)
    : RecordList(describe(), parent)
{
}

void TF_Khgl_Type::confirm()
{
    // With no focused row nothing is written back, but the list still closes.
    const Db::Rows current = currentRecord();
    if (!current.isEmpty()) {
        bool builtIn = false;
        // The built-in customer keeps the retail type.
        if (m_caller == u"khgl_modi"_s && FormRegistry::instance().isCreated(u"TF_Khgl_Modi"_s)) {
            auto *editor = FormRegistry::instance().form<RecordEditor>(u"TF_Khgl_Modi"_s);
            builtIn = editor->hasRecord() && editor->record().text(u"kh_sn"_s) == Partners::builtInCode;
        }
        // For any other caller word, khgl_add included, the name is written back. Which editor
        // receives it is decided by WriteBack.
        if (!builtIn)
            WriteBack::writeBack(WriteBack::Picker::CustomerType, m_caller, current[0].text(u"kt_name"_s));
    }
    accept();
}

RecordEditor::Descriptor TF_Khgl_Type_Sele::describe()
{
    Descriptor d;
    d.formName = u"TF_Khgl_Type_Sele"_s;
    d.caption = u"客户类型修改"_s;
    d.fields = {{.label = u"类型名称："_s, .objectName = u"tname"_s, .column = u"kt_name"_s, .maxLength = 16}};
    d.okName = u"btnSave"_s;
    d.okCaption = u"保存(F5)"_s;
    d.cancelName = u"btnExit"_s;
    d.cancelCaption = u"退出(Esc)"_s;
    // A name of only spaces is refused. The test uses the trimmed text, while save stores the text
    // as typed.
    d.check = [](RecordEditor &e) {
        Check c;
        if (e.text(u"tname"_s).trimmed().isEmpty())
            c.refusal = Partners::typeEmptyNameText;
        return c;
    };
    d.save = [](RecordEditor &e) {
        const QString code = e.record().text(u"kt_sn"_s);
        Partners::renameCustomerType(code, e.text(u"tname"_s));
        e.setSavedKey(code);
    };
    d.afterSave = [](RecordEditor &) {
        // The customer window shows the type table's names: read it again.
        FormRegistry &forms = FormRegistry::instance();
        if (forms.isCreated(u"TF_Khgl"_s))
            forms.form<RecordList>(u"TF_Khgl"_s)->reload();
    };
    return d;
}

TF_Khgl_Type_Sele::TF_Khgl_Type_Sele(QWidget *parent)
    : RecordEditor(describe(), parent)
{
    // Always Modify: the editor only renames an existing type and needs the row's kt_sn.
    setMode(Mode::Modify);
}
