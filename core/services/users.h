#pragma once

#include "db/rows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Operators, roles and passwords of the open account set.
//
// Names are stored trimmed and escaped with Text::sanitizeTextLight, and
// every comparison with a stored one (the duplicate tests, the login, the
// screen lock, the old password of a change) escapes the typed text the
// same way. A password is trimmed and escaped the same way and then kept as
// a salted hash (passwords.h), never as text; an empty password stays
// empty. A password with a "$" is therefore hashed with "￥" and still taken
// when typed with "$". The password rule is written once, in
// findByPassword(); the login, the screen lock and the password change all
// go through it.
//
// A role grants rights through six strings, one per group of the main
// window's command pages: position n of a string is "1" when the group's
// n-th right is granted (Session::hasRight reads them). The role editor
// writes each string exactly as long as its group in rightGroups(), so a
// string stored shorter grows to its group's length at the next save.
//
// Routines that write need an open Db::Tx; the refusal routines return the
// message a window shows, "" when the command may go on.
namespace Users {

// ---- Rights ---------------------------------------------------------------

struct RightGroup
{
    QString column;         // jxc_role column ("cggl")
    QString caption;        // the group's node in the role editor ("入库管理")
    QStringList positions;  // the captions of positions 1, 2, ...
};

// The six groups in the order of the role editor's tree.
const QList<RightGroup> &rightGroups();

// The stored string of a group: "1" for a granted position, "0" otherwise.
QString rightString(const QList<bool> &granted);
// The first `count` positions of a stored string; a position past its end
// is not granted.
QList<bool> grantedPositions(const QString &stored, int count);

// ---- Texts ----------------------------------------------------------------

namespace Texts {
inline const QString nameRequired = QStringLiteral("用户名称必须填写！");
inline const QString passwordsDiffer = QStringLiteral("两次密码输入不一致！");
inline const QString nameTaken = QStringLiteral("用户名称不能重复！");
inline const QString operatorHasBusiness = QStringLiteral("该操作员已发生过业务，不能删除！");
inline const QString builtInOperator = QStringLiteral("内置系统管理员不能删除！");
inline const QString loggedInOperator = QStringLiteral("当前登录的操作员不能删除！");
inline const QString deleteOperatorQuestion = QStringLiteral("您确定要删除当前操作员吗！");
inline const QString copyPrefix = QStringLiteral("复制 ");
inline const QString builtInRoleModify = QStringLiteral("系统管理员不能修改！");
inline const QString roleInUse = QStringLiteral("该角色已在使用，不能删除！");
inline const QString builtInRoleDelete = QStringLiteral("系统管理员不能删除！");
inline const QString deleteRoleQuestion = QStringLiteral("您确定要删除选中的角色吗？");
inline const QString roleNameRequired = QStringLiteral("角色名称必须填写！");
inline const QString roleNameTaken = QStringLiteral("角色名称已经存在，请重新输入！");
inline const QString newPasswordsDiffer = QStringLiteral("两次密码输入不一致，不能修改密码！");
inline const QString wrongOldPassword = QStringLiteral("当前密码错误，不能修改密码！");
inline const QString passwordChanged = QStringLiteral("密码修改成功！");
inline const QString wrongLoginPassword = QStringLiteral("用户密码不正确，请重新输入！");
inline const QString wrongUnlockPassword = QStringLiteral("用户密码错误，请重新输入！");
} // namespace Texts

// The built-in operator and role; neither can be deleted, the operator's
// role and the role itself cannot be changed.
inline const QString builtInSN = QStringLiteral("100001");

// A typed name as it is stored, and a typed password as it is hashed:
// trimmed and escaped.
QString storedText(const QString &typed);
// A typed password as it is stored: "" for an empty one, else the hash of
// its storedText (Passwords::hash; slow by design).
QString storedPassword(const QString &typed);

// ---- Operators --------------------------------------------------------------

// The operator window's rows: every column of jxc_admin and the role's name
// (r_name), by id. An operator whose role row is missing is not listed.
Db::Rows operatorRows();

// True when the open set has an operator of that stored name.
bool operatorExists(const QString &storedName);

// An operator as the editors hand it over: the texts as typed.
struct OperatorInput
{
    QString name;
    QString roleSN;
    QString password;
    QString passwordAgain;
    double roundOff = 0;    // a_zreoje, the largest amount the operator may round off
};

// The editors' refusal, in order: an empty name, the two passwords
// differing, a name another operator (one with another id than `exceptId`;
// -1 in the add editor) already has.
QString operatorRefusal(const OperatorInput &input, qint64 exceptId = -1);

// True when the operator (by stored name) entered a purchase receipt or a
// sale: such an operator stays, since the documents name him.
bool hasBusiness(const QString &storedName);
// The delete refusal, in order: business, the built-in operator, the
// operator logged in now (Session::state().curOperatorName).
QString operatorDeleteRefusal(const QString &sn, const QString &storedName);
void deleteOperator(const QString &sn);

// Writes a new operator (code from Numbering::getNewSN) and returns its code.
QString addOperator(const OperatorInput &input);
// Rewrites the operator's name, role and rounding amount, and the password
// unless the typed one is empty (the editor's password fields start empty,
// and left empty they keep the stored password).
void modifyOperator(qint64 id, const OperatorInput &input);

// The operator the operator window copied: the values as stored.
struct CopiedOperator
{
    QString name;           // Texts::copyPrefix + the stored name
    QString roleSN;
    QString storedPassword; // the hash, so the pasted operator logs in alike
    double roundOff = 0;
};
// A new operator from the copy: a new code, the copied name followed by
// that code, the copied role, password and rounding amount. Returns the code.
QString pasteOperator(const CopiedOperator &copied);

// ---- Roles ------------------------------------------------------------------

// The role window's rows: every column of jxc_role, by id.
Db::Rows roleRows();

// A role as the role editor hands it over: the name as typed and the six
// right strings by column.
struct RoleInput
{
    QString name;
    QHash<QString, QString> rights;
};

// The role editor's refusal: an empty name, a name another role already has.
QString roleRefusal(const QString &typedName, qint64 exceptId = -1);
// The built-in role cannot be modified.
QString roleModifyRefusal(const QString &sn);
// In order: a role still assigned to an operator, the built-in role.
QString roleDeleteRefusal(const QString &sn);
void deleteRole(const QString &sn);

// Writes a new role (rcgl empty) and returns its code.
QString addRole(const RoleInput &input);
void modifyRole(qint64 id, const RoleInput &input);

// ---- Passwords --------------------------------------------------------------

// An operator who gave his password: his name and role as stored.
struct LoggedOperator
{
    QString name;
    QString roleSN;
};

// The password rule: the operator (by stored name) when `typed`, trimmed and
// escaped as passwords are, is the password his stored hash was made of
// (compared in constant time); an operator stored without a password (empty
// or NULL) takes an empty one, as the login's hint calls his password
// empty. A set whose passwords the upgrade has not hashed yet
// (Passwords::hashedSince) still compares a password kept as text with the
// escaped text. nullopt for a wrong password or an unknown name.
std::optional<LoggedOperator> findByPassword(const QString &storedName, const QString &typed);
// findByPassword found him.
bool passwordMatches(const QString &storedName, const QString &typed);
// True when the operator's stored password is empty or was never set (the
// login's hint "初始密码为空"); also for a name no operator has.
bool hasEmptyPassword(const QString &storedName);
// The password change's refusal, in order: the new passwords differing, a
// wrong old password.
QString passwordChangeRefusal(const QString &storedName, const QString &oldPassword,
                              const QString &newPassword, const QString &newPasswordAgain);
void changePassword(const QString &storedName, const QString &newPassword);

} // namespace Users
