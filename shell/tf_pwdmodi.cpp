/*
 * Describes the password change form to RecordEditor and binds the typed members to the widgets
 * the editor builds. In the descriptor, prepare shows the operator's name, validate asks Users for
 * a refusal based on the old password and both new entries, save changes the password, and
 * afterSave confirms the change. Each step reads Session's current operator name at the moment it
 * is called.
 */
#include "tf_pwdmodi.h"

#include "dialogs.h"
#include "edits.h"
#include "services/session.h"
#include "services/users.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

using Field = RecordEditor::Field;

RecordEditor::Descriptor passwordDescriptor()
{
    RecordEditor::Descriptor d;
    d.formName = u"TF_PwdModi"_s;
    d.caption = u"修改密码"_s;
    d.fields = {
        {.label = u"操  作  员："_s, .objectName = u"aname"_s, .kind = Field::Kind::Custom,
         .make = [] { return new QLabel; }},
        {.label = u"当前密码："_s, .objectName = u"tOldPwd"_s, .kind = Field::Kind::Password},
        {.label = u"新 密  码："_s, .objectName = u"tnewpwd"_s,
         .kind = Field::Kind::FilteredPassword},
        {.label = u"再次输入新密码："_s, .objectName = u"tnewpwd2"_s,
         .kind = Field::Kind::FilteredPassword},
    };
    d.okCaption = u"修改(F5)"_s;
    d.cancelName = u"btnExit"_s;
    d.cancelCaption = u"退出(Esc)"_s;
    d.fieldWidth = 190;
    d.prepare = [](RecordEditor &e) {
        // The name is read from the session at every prepare, so the label follows a change of
        // operator.
        e.fieldAs<QLabel>(u"aname"_s)->setText(Session::state().curOperatorName);
    };
    d.validate = [](RecordEditor &e) {
        return Users::passwordChangeRefusal(Session::state().curOperatorName,
                                            e.text(u"tOldPwd"_s), e.text(u"tnewpwd"_s),
                                            e.text(u"tnewpwd2"_s));
    };
    d.save = [](RecordEditor &e) {
        // Only the first new entry is passed here; the second is used only by validate.
        Users::changePassword(Session::state().curOperatorName, e.text(u"tnewpwd"_s));
    };
    d.afterSave = [](RecordEditor &) {
        Dialogs::messages().information(Users::Texts::passwordChanged);
    };
    return d;
}

} // namespace

TF_PwdModi::TF_PwdModi(QWidget *parent)
    : RecordEditor(passwordDescriptor(), parent)
{
    // The widgets exist once the RecordEditor base has been built from the descriptor, so they are
    // looked up by their object names.
    aname = fieldAs<QLabel>(u"aname"_s);
    tOldPwd = fieldAs<QLineEdit>(u"tOldPwd"_s);
    tnewpwd = fieldAs<FilteredLineEdit>(u"tnewpwd"_s);
    tnewpwd2 = fieldAs<FilteredLineEdit>(u"tnewpwd2"_s);
    btnOK = okButton();
    btnExit = cancelButton();
}
