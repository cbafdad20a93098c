/*
 * Fits the generic record list and record editor to the operators of the account set by filling
 * their descriptors. The list descriptor sets the columns, search, actions, popup menu and delete
 * guards. For the editors, one builder serves both, and its modify flag picks the form name,
 * caption and save. TF_Admin adds a copy and paste of one operator, held in the window and
 * forgotten at every activation; a paste writes a new operator inside a transaction and reloads
 * the list with its number. Saving a modified operator runs followLogin, which carries the change
 * into the login state when the edited operator is the one logged in.
 */
#include "tf_admin.h"

#include "db/tx.h"
#include "services/combos.h"
#include "services/session.h"
#include "startup.h"
#include "tf_main.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {

using Field = RecordEditor::Field;

// The window is captured by the copy, paste and popup-check lambdas, which run only when the menu
// is used.
RecordList::Descriptor listDescriptor(TF_Admin *window)
{
    RecordList::Descriptor d;
    d.formName = u"TF_Admin"_s;
    d.caption = u"操作员设置"_s;
    d.size = QSize(560, 420);
    d.read = Users::operatorRows;
    d.keyField = u"a_sn"_s;
    // The password and round-off columns stay hidden; btnRCopyClick still reads them, and r_sn,
    // from the selected row.
    d.columns = {
        {.field = u"a_sn"_s, .caption = u"编号"_s, .width = 90,
         .footer = {Grid::Footer::Kind::Count, {}}},
        {.field = u"a_name"_s, .caption = u"用户名称"_s, .width = 180},
        {.field = u"r_name"_s, .caption = u"所属角色"_s, .width = 180},
        {.field = u"a_pwd"_s, .caption = u"用户密码"_s, .visible = false},
        {.field = u"a_zreoje"_s, .caption = u"最多抹零金额"_s, .visible = false,
         .format = Grid::Format::Money},
    };
    d.hasSearch = true;
    d.search.label = u"请输入操作员的相关信息进行查询："_s;
    d.search.fields = {u"a_name"_s, u"a_sn"_s};
    d.actions = {RecordList::addAction(), RecordList::modifyAction(), RecordList::deleteAction(),
                 RecordList::exitAction()};
    d.popup = {
        {.objectName = u"btnRAdd"_s, .caption = u"增加(&V)"_s, .action = u"btn_Add"_s},
        {.objectName = u"btnRModi"_s, .caption = u"修改(&W)"_s, .action = u"btn_Modi"_s},
        {.objectName = u"btnRDel"_s, .caption = u"删除(&X)"_s, .action = u"btn_Dele"_s},
        {.separator = true},
        {.objectName = u"btnRCopy"_s, .caption = u"复制操作员(&Y)"_s,
         .run = [window](RecordList &) { window->btnRCopyClick(); }},
        {.objectName = u"btnRPaste"_s, .caption = u"粘贴操作员(&Z)"_s,
         .run = [window](RecordList &) { window->btnRPasteClick(); }},
    };
    // The paste item is enabled only once an operator has been copied since the window was last
    // activated.
    d.beforePopup = [window](RecordList &, QMenu &menu) {
        if (auto *paste = menu.findChild<QAction *>(u"btnRPaste"_s))
            paste->setEnabled(window->hasCopy());
    };
    d.addEditor = [](QWidget *parent) { return new TF_Admin_Add(parent); };
    d.modifyEditor = [](QWidget *parent) { return new TF_Admin_Modi(parent); };
    // The refusal for a row comes from Users, given the operator's number and name.
    d.deleteGuards = {[](const Db::Row &row) {
        return Users::operatorDeleteRefusal(row.text(u"a_sn"_s), row.text(u"a_name"_s));
    }};
    d.deleteQuestion = Users::Texts::deleteOperatorQuestion;
    d.deleteRecord = [](const Db::Row &row) { Users::deleteOperator(row.text(u"a_sn"_s)); };
    return d;
}

// An add editor, or a modify editor without a loaded record, counts as neither modify nor
// built-in, so validation then passes -1 as the id.
bool isModify(const RecordEditor &e)
{
    return e.mode() == RecordEditor::Mode::Modify && e.hasRecord();
}

// The built-in operator is recognised by his number alone, compared with Users::builtInSN.
bool isBuiltIn(const RecordEditor &e)
{
    return isModify(e) && e.record().text(u"a_sn"_s) == Users::builtInSN;
}

// Validation, the save and followLogin all build their input here from the same widgets, so they
// agree on what is checked and stored.
Users::OperatorInput operatorInput(const RecordEditor &e)
{
    Users::OperatorInput input;
    input.name = e.text(u"tname"_s);
    // The built-in operator keeps his role whatever the list shows.
    input.roleSN = isBuiltIn(e) ? e.record().text(u"r_sn"_s) : e.code(u"comRole"_s);
    input.password = e.text(u"tpwd"_s);
    input.passwordAgain = e.text(u"tpwd1"_s);
    input.roundOff = e.money(u"tzreoje"_s);
    return input;
}

// The operator logged in now was modified: the login state and the status
// pane follow, so that his scratch lines, log lines, password change and
// rights go by what is stored now.
void followLogin(const RecordEditor &e)
{
    // The name in the editor's record is compared with the session's operator name, ignoring case;
    // editing any other operator leaves the login state alone.
    Session::State &s = Session::state();
    if (e.record().text(u"a_name"_s).compare(s.curOperatorName, Qt::CaseInsensitive) != 0)
        return;
    const Users::OperatorInput input = operatorInput(e);
    // The name goes through Users::storedText, so the session holds it in the form the stored row
    // does.
    s.curOperatorName = Users::storedText(input.name);
    s.curRoleSN = input.roleSN;
    // A registered window that is not TF_Main gets no pane refresh; with none registered the cast
    // yields null and nothing happens.
    if (auto *main = dynamic_cast<TF_Main *>(Startup::mainWindow()))
        main->refreshLoginPanes();
}

RecordEditor::Descriptor editorDescriptor(bool modify)
{
    RecordEditor::Descriptor d;
    d.formName = modify ? u"TF_Admin_Modi"_s : u"TF_Admin_Add"_s;
    d.caption = modify ? u"修改操作员"_s : u"增加操作员"_s;
    d.groupCaption = u"操作员信息"_s;
    d.fields = {
        {.label = u"用户名称："_s, .objectName = u"tname"_s, .column = u"a_name"_s,
         .maxLength = 16},
        {.label = u"所属角色："_s, .objectName = u"comRole"_s, .kind = Field::Kind::Combo,
         .column = u"r_name"_s,
         .items = [] {
             // The role list comes from jxc_role; operatorInput takes the chosen item's code as
             // the role number.
             return Combos::codeComboItems(u"jxc_role"_s, u"r_name"_s, u"r_sn"_s, u"id"_s, {});
         }},
        // The password fields never show the stored one (a hash): they
        // start empty, and left empty the save keeps the stored password.
        {.label = u"用户密码："_s, .objectName = u"tpwd"_s, .kind = Field::Kind::Password,
         .maxLength = 16},
        {.label = u"再次输入密码："_s, .objectName = u"tpwd1"_s, .kind = Field::Kind::Password,
         .maxLength = 16},
        {.label = u"抹零金额："_s, .objectName = u"tzreoje"_s, .kind = Field::Kind::Money,
         .column = u"a_zreoje"_s, .decimals = 2},
    };
    // The role can't be changed for the built-in operator, and operatorInput ignores the combo for
    // him anyway.
    d.prepare = [](RecordEditor &e) { e.field(u"comRole"_s)->setEnabled(!isBuiltIn(e)); };
    d.validate = [](RecordEditor &e) {
        return Users::operatorRefusal(operatorInput(e),
                                      isModify(e) ? e.record().integer(u"id"_s) : -1);
    };
    if (modify) {
        d.save = [](RecordEditor &e) {
            Users::modifyOperator(e.record().integer(u"id"_s), operatorInput(e));
            // The list is told which number to reselect: the unchanged a_sn here, or the number
            // addOperator returns when adding.
            e.setSavedKey(e.record().text(u"a_sn"_s));
        };
        d.afterSave = followLogin;
    } else {
        d.save = [](RecordEditor &e) { e.setSavedKey(Users::addOperator(operatorInput(e))); };
    }
    return d;
}

} // namespace

TF_Admin::TF_Admin(QWidget *parent)
    : RecordList(listDescriptor(this), parent)
{
}

void TF_Admin::formActivate()
{
    // A copy lasts only for one activation of the window.
    m_copied = false;
    RecordList::formActivate();
}

void TF_Admin::btnRCopyClick()
{
    const Db::Rows record = currentRecord();
    // Nothing is copied when no row is current.
    if (record.isEmpty())
        return;
    const Db::Row row = record.at(0);
    // The copy gets the prefix before its name and keeps the stored password value itself, not a
    // typed one.
    m_copy.name = Users::Texts::copyPrefix + row.text(u"a_name"_s);
    m_copy.roleSN = row.text(u"r_sn"_s);
    m_copy.storedPassword = row.text(u"a_pwd"_s);
    m_copy.roundOff = row.number(u"a_zreoje"_s);
    m_copied = true;
}

void TF_Admin::btnRPasteClick()
{
    // Without a copy in this activation, a paste does nothing.
    if (!m_copied)
        return;
    QString sn;
    {
        // The paste is committed and the transaction closed before the list reloads on the new
        // operator's number.
        Db::Tx tx;
        sn = Users::pasteOperator(m_copy);
        tx.commit();
    }
    reload(sn);
}

TF_Admin_Add::TF_Admin_Add(QWidget *parent)
    : RecordEditor(editorDescriptor(false), parent)
{
}

TF_Admin_Modi::TF_Admin_Modi(QWidget *parent)
    : RecordEditor(editorDescriptor(true), parent)
{
}
