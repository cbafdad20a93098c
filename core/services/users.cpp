/*
 * Keeps the operators (jxc_admin), roles (jxc_role) and their passwords of the open account set.
 * Each writing routine first calls Db::requireTx on the account set, and a window is expected to
 * run the matching refusal routine before it. Typed names and passwords pass through storedText
 * (trimmed, then sanitizeTextLight), so they compare equal to what was stored. The rightGroups
 * table fixes both the role columns and the order of the right strings bound to them. Every
 * password check goes through findByPassword and takes.
 */
#include "users.h"

#include "db/connection.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/numbering.h"
#include "services/passwords.h"
#include "services/session.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Users {

const QList<RightGroup> &rightGroups()
{
    // The table is built once, on the first call. rightColumns and rightValues both walk it in
    // this order, so column names and bound values line up. A caption's index in `positions` is
    // its character index in the stored string, and a caption that appears in several groups has
    // its own position in each.
    static const QList<RightGroup> groups{
        {u"cggl"_s,
         u"入库管理"_s,
         {u"采购入库录入"_s, u"采购入库审核"_s, u"采购退货录入"_s, u"采购退货审核"_s,
          u"生产入库录入"_s, u"生产入库审核"_s, u"次品返工录入"_s, u"次品返工审核"_s,
          u"入库统计"_s, u"退货统计"_s, u"商品库存查询"_s, u"采购进货取消审核"_s,
          u"采购退货取消审核"_s, u"生产入库取消审核"_s, u"次品返工取消审核"_s,
          u"允许在采购进货待审核界面添加商品"_s, u"允许删除采购进货待审核单据"_s}},
        {u"xsgl"_s,
         u"出库管理"_s,
         {u"商品销售录入"_s, u"商品销售审核"_s, u"顾客退货录入"_s, u"顾客退货审核"_s,
          u"部门领用录入"_s, u"部门领用审核"_s, u"部门退回录入"_s, u"部门退回审核"_s,
          u"出库统计"_s, u"退库统计"_s, u"商品库存查询"_s, u"商品销售取消审核"_s,
          u"顾客退货取消审核"_s, u"部门领用取消审核"_s, u"部门退回取消审核"_s,
          u"允许在商品销售待审核界面添加商品"_s, u"允许删除商品销售待审核单据"_s}},
        {u"kcgl"_s,
         u"库存管理"_s,
         {u"库存盘点录入"_s, u"库存盘点审核"_s, u"商品库存查询"_s, u"库存报警"_s,
          u"库存盘点取消审核"_s}},
        {u"tjgl"_s,
         u"统计报表"_s,
         {u"进销存明细表"_s, u"进销存汇总表"_s, u"收货对帐单"_s, u"发货对帐单"_s,
          u"发货成本统计"_s, u"销售毛利统计"_s, u"商品库存查询"_s, u"库存核对"_s,
          u"修改商品均价"_s}},
        {u"wlzk"_s,
         u"往来帐款"_s,
         {u"应收登记"_s, u"收款登记"_s, u"应收帐表"_s, u"应付登记"_s, u"付款登记"_s,
          u"应付帐表"_s, u"应收登记审核"_s, u"收款登记审核"_s, u"应付登记审核"_s,
          u"付款登记审核"_s, u"商品库存查询"_s}},
        {u"qtcz"_s,
         u"其它操作"_s,
         {u"商品管理"_s, u"供货商设置"_s, u"客户设置"_s, u"部门管理"_s, u"系统设置"_s,
          u"操作员设置"_s, u"角色管理"_s, u"帐套管理"_s, u"报表设计"_s,
          u"备份/恢复数据库"_s, u"数据清理"_s, u"显示商品成本价"_s, u"显示商品销售价"_s,
          u"数据结算"_s}},
    };
    return groups;
}

// Each entry gives one character: {true, false, true} gives "101", so the string is exactly as
// long as the list.
QString rightString(const QList<bool> &granted)
{
    QString s;
    s.reserve(granted.size());
    for (bool on : granted)
        s += on ? u'1' : u'0';
    return s;
}

// Only the character '1' grants. For example, stored "1x" with count 4 gives {true, false, false,
// false}; characters past `count` are ignored.
QList<bool> grantedPositions(const QString &stored, int count)
{
    QList<bool> granted;
    granted.reserve(count);
    for (int i = 0; i < count; ++i)
        granted << (i < stored.size() && stored.at(i) == u'1');
    return granted;
}

QString storedText(const QString &typed)
{
    return Text::sanitizeTextLight(typed.trimmed());
}

QString storedPassword(const QString &typed)
{
    return Passwords::hash(storedText(typed));
}

// ---- Operators ----------------------------------------------------------------

Db::Rows operatorRows()
{
    return Db::openQuerySelect(u"SELECT a.*, b.r_name FROM jxc_admin a"
                               " JOIN jxc_role b ON a.r_sn = b.r_sn ORDER BY a.id"_s);
}

bool operatorExists(const QString &storedName)
{
    return Db::exists(u"SELECT 1 FROM jxc_admin WHERE a_name = ?"_s, {storedName});
}

namespace {

// operatorRefusal passes the edited row's own id, so keeping an operator's current name is not
// reported as a clash.
bool operatorNameTaken(const QString &storedName, qint64 exceptId)
{
    return Db::exists(u"SELECT 1 FROM jxc_admin WHERE a_name = ? AND id <> ?"_s,
                      {storedName, exceptId});
}

} // namespace

// The name is checked in its escaped form, as stored. The two passwords are compared trimmed but
// unescaped, so "abc" and "abc " agree.
QString operatorRefusal(const OperatorInput &input, qint64 exceptId)
{
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        return Texts::nameRequired;
    if (input.password.trimmed() != input.passwordAgain.trimmed())
        return Texts::passwordsDiffer;
    if (operatorNameTaken(Text::sanitizeTextLight(name), exceptId))
        return Texts::nameTaken;
    return {};
}

bool hasBusiness(const QString &storedName)
{
    // The purchase receipts and the sales name their operator; other
    // documents do not keep one from being deleted.
    return Db::exists(u"SELECT 1 WHERE EXISTS (SELECT 1 FROM jxc_jhd WHERE a_name = ?)"
                      " OR EXISTS (SELECT 1 FROM jxc_lsxsd WHERE a_name = ?)"_s,
                      {storedName, storedName});
}

// The first failing check decides the message: the built-in operator with receipts gets
// operatorHasBusiness, not builtInOperator.
QString operatorDeleteRefusal(const QString &sn, const QString &storedName)
{
    if (hasBusiness(storedName))
        return Texts::operatorHasBusiness;
    if (sn == builtInSN)
        return Texts::builtInOperator;
    // Deleting oneself would leave a session whose scratch lines, log lines
    // and password change belong to nobody.
    if (storedName.compare(Session::state().curOperatorName, Qt::CaseInsensitive) == 0)
        return Texts::loggedInOperator;
    return {};
}

void deleteOperator(const QString &sn)
{
    // Requires an open transaction on the account set; the same call guards every writer below.
    Db::requireTx(Db::accountSet(), "deleteOperator");
    Db::execSql(u"DELETE FROM jxc_admin WHERE a_sn = ?"_s, {sn});
}

QString addOperator(const OperatorInput &input)
{
    Db::requireTx(Db::accountSet(), "addOperator");
    // The new code is drawn inside the same transaction as the insert that uses it.
    const QString sn = Numbering::getNewSN(u"jxc_admin"_s, u"a_sn"_s);
    // The column order differs from pasteOperator's insert; the parameters here follow this
    // statement's own column list.
    Db::execSql(u"INSERT INTO jxc_admin (a_sn, a_name, r_sn, a_zreoje, a_pwd) VALUES (?, ?, ?, ?, ?)"_s,
                {sn, storedText(input.name), input.roleSN, input.roundOff,
                 storedPassword(input.password)});
    return sn;
}

void modifyOperator(qint64 id, const OperatorInput &input)
{
    Db::requireTx(Db::accountSet(), "modifyOperator");
    Db::execSql(u"UPDATE jxc_admin SET a_name = ?, r_sn = ?, a_zreoje = ? WHERE id = ?"_s,
                {storedText(input.name), input.roleSN, input.roundOff, id});
    // The editor starts with empty password fields: left empty, they keep
    // the stored password.
    const QString password = storedPassword(input.password);
    // An empty typed password gives an empty storedPassword, and the second UPDATE then does not
    // run.
    if (!password.isEmpty())
        Db::execSql(u"UPDATE jxc_admin SET a_pwd = ? WHERE id = ?"_s, {password, id});
}

QString pasteOperator(const CopiedOperator &copied)
{
    Db::requireTx(Db::accountSet(), "pasteOperator");
    const QString sn = Numbering::getNewSN(u"jxc_admin"_s, u"a_sn"_s);
    // The name gets the new code appended, e.g. "复制 admin" with code "100005" gives "复制
    // admin100005". The stored hash is copied as it is, so the pasted operator takes the same
    // typed password.
    Db::execSql(u"INSERT INTO jxc_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje) VALUES (?, ?, ?, ?, ?)"_s,
                {sn, copied.name + sn, copied.roleSN, copied.storedPassword, copied.roundOff});
    return sn;
}

// ---- Roles ----------------------------------------------------------------------

Db::Rows roleRows()
{
    return Db::openQuerySelect(u"SELECT * FROM jxc_role ORDER BY id"_s);
}

QString roleRefusal(const QString &typedName, qint64 exceptId)
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return Texts::roleNameRequired;
    if (Db::exists(u"SELECT 1 FROM jxc_role WHERE r_name = ? AND id <> ?"_s,
                   {Text::sanitizeTextLight(name), exceptId}))
        return Texts::roleNameTaken;
    return {};
}

QString roleModifyRefusal(const QString &sn)
{
    return sn == builtInSN ? Texts::builtInRoleModify : QString();
}

QString roleDeleteRefusal(const QString &sn)
{
    if (Db::exists(u"SELECT 1 FROM jxc_admin WHERE r_sn = ?"_s, {sn}))
        return Texts::roleInUse;
    if (sn == builtInSN)
        return Texts::builtInRoleDelete;
    return {};
}

void deleteRole(const QString &sn)
{
    Db::requireTx(Db::accountSet(), "deleteRole");
    Db::execSql(u"DELETE FROM jxc_role WHERE r_sn = ?"_s, {sn});
}

namespace {

// The six strings in the order of rightGroups(); a group the input lacks is
// stored empty.
Db::Params rightValues(const RoleInput &input)
{
    // A missing group yields "", which is still one value, so the list always has one entry per
    // group.
    Db::Params values;
    for (const RightGroup &group : rightGroups())
        values << input.rights.value(group.column, u""_s);
    return values;
}

QString rightColumns(const QString &separator)
{
    QStringList columns;
    for (const RightGroup &group : rightGroups())
        columns << group.column;
    return columns.join(separator);
}

} // namespace

QString addRole(const RoleInput &input)
{
    Db::requireTx(Db::accountSet(), "addRole");
    const QString sn = Numbering::getNewSN(u"jxc_role"_s, u"r_sn"_s);
    // With ", " the list reads "cggl, xsgl, kcgl, tjgl, wlzk, qtcz". The eight placeholders are
    // the code, the name and the six right strings, and rcgl is written as ''. The placeholder
    // count must change if the number of groups does.
    Db::execSql(u"INSERT INTO jxc_role (r_sn, r_name, "_s + rightColumns(u", "_s)
                    + u", rcgl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '')"_s,
                Db::Params{sn, storedText(input.name)} + rightValues(input));
    return sn;
}

void modifyRole(qint64 id, const RoleInput &input)
{
    Db::requireTx(Db::accountSet(), "modifyRole");
    // The separator gives "cggl = ?, xsgl = ?, …, qtcz", and the literal " = ?" completes the last
    // column. The parameters are the name, the six right strings, then the id for WHERE.
    Db::execSql(u"UPDATE jxc_role SET r_name = ?, "_s + rightColumns(u" = ?, "_s)
                    + u" = ?, rcgl = '' WHERE id = ?"_s,
                Db::Params{storedText(input.name)} + rightValues(input) + Db::Params{id});
}

// ---- Passwords ------------------------------------------------------------------

namespace {

// True when the set still keeps passwords as text: its upgrade to hashed
// passwords has not run yet.
bool passwordsKeptAsText()
{
    return Db::getSqlValue(u"SELECT cs_employdate FROM jxc_xtcs"_s) < Passwords::hashedSince;
}

// `typed` (trimmed and escaped) against a stored password: an empty one
// takes only an empty text; a hash takes the text it was made of; a text
// is compared as text only until the set's passwords have been hashed.
bool takes(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (Passwords::isHashed(stored))
        return Passwords::verify(typed, stored);
    // Once the set reaches Passwords::hashedSince, a row whose password is still plain text
    // matches no typed password.
    return passwordsKeptAsText() && Passwords::sameText(typed, stored);
}

} // namespace

std::optional<LoggedOperator> findByPassword(const QString &storedName, const QString &typed)
{
    // Several rows may share a name. They are tried in id order, and the first whose password
    // takes the typed text decides the name and role returned.
    const Db::Rows found = Db::openQuerySelect(
        u"SELECT a_name, r_sn, a_pwd FROM jxc_admin WHERE a_name = ? ORDER BY id"_s, {storedName});
    // The typed text is escaped once here, as it was before it was hashed, so "$" typed now
    // matches a hash made from "￥".
    const QString text = storedText(typed);
    for (const Db::Row &row : found) {
        if (takes(row.text(u"a_pwd"_s), text))
            return LoggedOperator{row.text(u"a_name"_s), row.text(u"r_sn"_s)};
    }
    return std::nullopt;
}

bool passwordMatches(const QString &storedName, const QString &typed)
{
    return findByPassword(storedName, typed).has_value();
}

bool hasEmptyPassword(const QString &storedName)
{
    return Db::getSqlValue(u"SELECT a_pwd FROM jxc_admin WHERE a_name = ?"_s, {storedName})
        .isEmpty();
}

QString passwordChangeRefusal(const QString &storedName, const QString &oldPassword,
                              const QString &newPassword, const QString &newPasswordAgain)
{
    // The cheap text comparison runs before passwordMatches, which has to verify a hash, so a
    // mismatch is reported without that work.
    if (newPassword.trimmed() != newPasswordAgain.trimmed())
        return Texts::newPasswordsDiffer;
    if (!passwordMatches(storedName, oldPassword))
        return Texts::wrongOldPassword;
    return {};
}

void changePassword(const QString &storedName, const QString &newPassword)
{
    Db::requireTx(Db::accountSet(), "changePassword");
    // Every row with this stored name gets the new hash.
    Db::execSql(u"UPDATE jxc_admin SET a_pwd = ? WHERE a_name = ?"_s,
                {storedPassword(newPassword), storedName});
}

} // namespace Users
