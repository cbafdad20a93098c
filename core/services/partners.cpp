/*
 * Serves suppliers and customers through one set of functions, each taking its table, column
 * prefix, ledger type and texts from the Def that def() returns for the kind. Each write function
 * opens a Db::Tx, repeats inside it the checks the window asked about earlier, and turns a refusal
 * into Ledger::Refusal through refuse() before committing. The opening balance lives in two
 * places: the partner's _lwje column, and an opening entry made of a reviewed jxc_ysyfk_dj header
 * and its jxc_ysyfk copy. add and modify keep both in step, and remove deletes them. Customer
 * prices in jxc_khbj follow the same transaction pattern.
 */
#include "partners.h"

#include "clock.h"
#include "db/datamodule.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "services/goods.h"
#include "services/numbering.h"
#include "services/pinyin.h"
#include "services/session.h"
#include "services/text.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace Partners {

namespace {

// Index 0 is the supplier and index 1 the customer, as def() picks them. The last list holds the
// gl_flag values a rename is carried to: cj, ct and qc for suppliers, xs and xt for customers.
const std::array<Def, 2> defs = {{
    {u"jxc_ghsxx"_s, u"ghs"_s, u"ghs"_s, u"YF"_s, u"期初应付款"_s, u"供货商的期初应付款"_s,
     u"供货商名称必须填写！"_s, u"供货商名称已经存在，确认重复添加吗？"_s,
     u"供货商名称已经存在，确认可以重复吗？"_s, u"该供货商已发生过业务，不能删除！"_s,
     u"该供货商为系统内置供货商，不能删除！"_s, u"您确定要删除当前供货商吗！"_s,
     {u"cj"_s, u"ct"_s, u"qc"_s}},
    {u"jxc_khxx"_s, u"kh"_s, u"kh"_s, u"YS"_s, u"期初应收款"_s, u"客户的期初应收款"_s,
     u"客户名称必须填写！"_s, u"客户已经存在，确认重复添加吗？"_s, u"客户已经存在，确认可以重复吗？"_s,
     u"该客户已发生过业务，不能删除！"_s, u"该客户为系统内置客户，不能删除！"_s,
     u"您确定要删除当前客户吗！"_s, {u"xs"_s, u"xt"_s}},
}};

namespace Texts {
const QString gone = u"该记录已被删除！"_s;
const QString priceNotPositive = u"商品价格必须大于0，重新输入！"_s;
const QString priceExists = u"商品报价信息已存在，不能加入！"_s;
} // namespace Texts

// Does nothing for an empty optional, so any check's result can be passed straight in.
void refuse(const std::optional<QString> &refusal)
{
    if (refusal)
        throw Ledger::Refusal(*refusal);
}

QString light(const QString &typed)
{
    return Text::sanitizeTextLight(typed.trimmed());
}

// The columns an editor writes, with their stored values.
void fieldValues(Kind kind, const Party &p, QStringList &columns, Db::Params &values)
{
    // The two lists grow in step: nine common columns, then gt_name for suppliers, or kt_sn and
    // kt_name for customers. Callers append further columns and build their marks or set clauses
    // from the column list.
    const Def &d = def(kind);
    const QString name = storedName(p.name);
    columns << d.column(u"name"_s) << d.column(u"jm"_s) << d.column(u"lxr"_s) << d.column(u"tele"_s)
            << d.column(u"address"_s) << d.column(u"note"_s) << d.column(u"default"_s)
            << d.column(u"forbid"_s) << u"z_name"_s;
    // The supplier note keeps its first 64 characters, as its editor did.
    const QString note = kind == Kind::Supplier ? p.note.trimmed().left(64) : p.note.trimmed();
    // The jm short code is always rebuilt from the stored name's pinyin initials, so a save
    // overwrites a code set by setShortCode.
    values << name << Text::sanitizeTextLight(Pinyin::getPinyinInitials(name)) << light(p.contact)
           << light(p.telephone) << Text::sanitizeText(p.address.trimmed()) << Text::sanitizeTextLight(note)
           << (p.isDefault ? 1 : 0) << (p.forbid ? 1 : 0) << light(p.zone);
    if (kind == Kind::Supplier) {
        columns << u"gt_name"_s;
        values << p.typeName;
    } else {
        columns << u"kt_sn"_s << u"kt_name"_s;
        values << p.typeCode << p.typeName;
    }
}

void clearDefault(const Def &d)
{
    // Callers run this before their own write, so the row being saved ends up as the only default.
    Db::execSql(u"update %1 set %2=0 where %2<>0"_s.arg(d.table, d.column(u"default"_s)));
}

bool hasOpeningEntry(Kind kind, const QString &code)
{
    const Def &d = def(kind);
    // Matches the opening text exactly, so a row whose k_djtxt is null does not count as an
    // opening entry.
    return Db::exists(u"select 1 from jxc_ysyfk where k_type=? and k_ghskh=? and k_djtxt=?"_s,
                      {d.ledgerType, code, d.openingText});
}

} // namespace

const Def &def(Kind kind)
{
    return defs.at(kind == Kind::Supplier ? 0 : 1);
}

Db::Rows rows(Kind kind)
{
    if (kind == Kind::Supplier)
        return Db::openQuerySelect(u"select * from jxc_ghsxx order by id"_s);
    // This is an inner join, and ktname comes from jxc_khtype rather than from the kt_name stored
    // on the customer row.
    return Db::openQuerySelect(u"select a.*, b.kt_name as ktname from jxc_khxx a "
                               u"join jxc_khtype b on b.kt_sn=a.kt_sn order by a.id"_s);
}

Db::Rows saleCustomers()
{
    return Db::openQuerySelect(u"select a.*, b.kt_name as ktname from jxc_khxx a "
                               u"join jxc_khtype b on b.kt_sn=a.kt_sn "
                               u"where coalesce(a.kh_forbid,0)=0 order by a.id"_s);
}

Db::Rows record(Kind kind, const QString &code)
{
    const Def &d = def(kind);
    return Db::openQuerySelect(u"select * from %1 where %2=?"_s.arg(d.table, d.column(u"sn"_s)), {code});
}

Db::Rows recordById(Kind kind, qint64 id)
{
    return Db::openQuerySelect(u"select * from %1 where id=?"_s.arg(def(kind).table), {id});
}

QString storedName(const QString &typed)
{
    return light(typed);
}

std::optional<QString> checkName(Kind kind, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return def(kind).emptyNameText;
    return std::nullopt;
}

std::optional<QString> duplicateQuestion(Kind kind, const QString &typed, qint64 exceptId)
{
    const Def &d = def(kind);
    // Compares the stored form of the typed name, so the test matches what a save would write. An
    // exceptId of 0 selects the add question; any other value selects the modify question.
    if (Db::exists(u"select 1 from %1 where %2=? and id<>?"_s.arg(d.table, d.column(u"name"_s)),
                   {storedName(typed), exceptId}))
        return exceptId == 0 ? d.duplicateOnAdd : d.duplicateOnModify;
    return std::nullopt;
}

bool openingEditable(Kind kind, const QString &code)
{
    const Def &d = def(kind);
    // Only the newest ledger row by id counts, so a supplier whose opening entry has been followed
    // by any other money row is locked.
    if (kind == Kind::Supplier)
        return Db::getSqlValue(u"select k_djtxt from jxc_ysyfk where k_type=? and k_ghskh=? "
                               u"order by id desc limit 1"_s,
                               {d.ledgerType, code})
               == d.openingText;
    // The coalesce makes a row with a null k_djtxt count as business.
    return !Db::exists(u"select 1 from jxc_ysyfk where k_type=? and k_ghskh=? and coalesce(k_djtxt,'')<>?"_s,
                       {d.ledgerType, code, d.openingText});
}

std::optional<QString> checkDelete(Kind kind, const QString &code)
{
    const Def &d = def(kind);
    // Business is any ledger row other than the opening entry. For a supplier it also includes a
    // jxc_jhd or jxc_thd row under its code; for a customer, a jxc_lsxsd or jxc_xsthd row.
    const bool business =
        Db::exists(u"select 1 from jxc_ysyfk where k_type=? and k_ghskh=? and coalesce(k_djtxt,'')<>?"_s,
                   {d.ledgerType, code, d.openingText})
        || (kind == Kind::Supplier
                ? Db::exists(u"select 1 where exists(select 1 from jxc_jhd where ghs_sn=?) "
                             u"or exists(select 1 from jxc_thd where ghs_sn=?)"_s,
                             {code, code})
                : Db::exists(u"select 1 where exists(select 1 from jxc_lsxsd where kh_sn=?) "
                             u"or exists(select 1 from jxc_xsthd where kh_sn=?)"_s,
                             {code, code}));
    // This test runs before the built-in test, so a built-in partner that has business gets the
    // in-use text.
    if (business)
        return d.inUseText;
    if (code == builtInCode)
        return d.builtInText;
    return std::nullopt;
}

QString writeOpeningEntry(Kind kind, const QString &code, double amount, const QString &note)
{
    // The comparison is exact: only an amount of exactly 0 writes nothing, and a negative amount
    // is written as given.
    if (amount == 0)
        return {};
    const Def &d = def(kind);
    const QString today = Clock::dateText(Clock::today());
    const QString op = Session::state().curOperatorName;
    // The number is proposed from jxc_ysyfk.gl_djh for today. For the YS and YF kinds, that search
    // also covers jxc_ysyfk_dj.
    const QString number = Numbering::getNewDjNoForDate(u"jxc_ysyfk"_s, u"gl_djh"_s, d.documentKind, today);
    // The header is written already reviewed: k_check is 1, and the checker and review date are
    // the operator and today. The amount goes into both k_yfje and k_ljje, with 0 in k_sfje,
    // k_qcje and k_yhje.
    Db::insertRow(u"insert into jxc_ysyfk_dj (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,"
                  u"k_type,k_djlx,k_djtxt,k_note,k_check,k_checker,k_chkrq,u_sn,a_name,k_ghskh) "
                  u"values (?,?,?,?,0,0,0,?,1,?,?,?,?,1,?,?,'',?,?)"_s,
                  {number, today, d.openingText, amount, amount, d.ledgerType, d.documentKind,
                   d.openingText, note, op, today, op, code});
    // The ledger row is copied by number from the header just inserted, so the two rows carry
    // equal values.
    Db::insertRow(u"insert into jxc_ysyfk (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,"
                  u"k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh) "
                  u"select k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,k_type,k_djlx,"
                  u"k_djtxt,k_note,k_flag,k_rq,gl_djh from jxc_ysyfk_dj where gl_djh=?"_s,
                  {number});
    return number;
}

QString add(Kind kind, const Party &party)
{
    refuse(checkName(kind, party.name));
    const Def &d = def(kind);
    QStringList columns;
    Db::Params values;
    fieldValues(kind, party, columns, values);
    Db::Tx tx;
    if (party.isDefault)
        clearDefault(d);
    // The code is taken inside the transaction and used at once by the insert below.
    const QString code = Numbering::getNewSN(d.table, d.column(u"sn"_s));
    // These three columns follow the field columns: the code, the opening amount as the balance,
    // and pl set to 0. A supplier row therefore has 13 columns and 13 marks, and a customer row
    // 14.
    columns << d.column(u"sn"_s) << d.column(u"lwje"_s) << d.column(u"pl"_s);
    values << code << party.amount << 0;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    Db::insertRow(u"insert into %1 (%2) values (%3)"_s.arg(d.table, columns.join(u','), marks.join(u',')),
                  values);
    Text::addZoneIfMissing(light(party.zone));
    writeOpeningEntry(kind, code, party.amount, d.openingNote);
    tx.commit();
    return code;
}

void modify(Kind kind, const QString &code, const Party &party)
{
    refuse(checkName(kind, party.name));
    const Def &d = def(kind);
    QStringList columns;
    Db::Params values;
    fieldValues(kind, party, columns, values);
    Db::Tx tx;
    // The old name is read before the update, so the rename test below compares against the name
    // that was stored.
    const QString oldName =
        Db::getSqlValue(u"select %1 from %2 where %3=?"_s.arg(d.column(u"name"_s), d.table, d.column(u"sn"_s)),
                        {code});
    // A partner deleted in the meantime is refused before anything is written.
    if (!Db::exists(u"select 1 from %1 where %2=?"_s.arg(d.table, d.column(u"sn"_s)), {code}))
        throw Ledger::Refusal(Texts::gone);
    // Editability is decided from the ledger as it stands, before any write.
    const bool editable = openingEditable(kind, code);
    if (party.isDefault)
        clearDefault(d);
    if (editable) {
        columns << d.column(u"lwje"_s);
        values << party.amount;
    }
    QStringList sets;
    for (const QString &c : columns)
        sets << c + u"=?"_s;
    // The code is bound last, to the where clause's ?, after every set value.
    values << code;
    Db::execSql(u"update %1 set %2 where %3=?"_s.arg(d.table, sets.join(u','), d.column(u"sn"_s)), values);
    Text::addZoneIfMissing(light(party.zone));
    const QString newName = storedName(party.name);
    if (newName != oldName) {
        QStringList marks;
        // For a supplier the params become {newName, code, cj, ct, qc} with marks "?,?,?"; a
        // customer binds xs and xt with "?,?". For both kinds the rows are matched by ghs_sn.
        Db::Params params{newName, code};
        for (const QString &flag : d.ledgerFlags) {
            marks << u"?"_s;
            params << flag;
        }
        Db::execSql(u"update jxc_goodslist set ghs_name=? where ghs_sn=? and gl_flag in (%1)"_s.arg(marks.join(u',')),
                    params);
    }
    if (editable) {
        if (hasOpeningEntry(kind, code)) {
            // Both the header and its ledger copy are set, so they stay equal. An amount of 0 sets
            // them to 0 and leaves the entry in place.
            for (const QString &table : {u"jxc_ysyfk"_s, u"jxc_ysyfk_dj"_s})
                Db::execSql(u"update %1 set k_yfje=?, k_ljje=? where k_type=? and k_ghskh=? and k_djtxt=?"_s.arg(table),
                            {party.amount, party.amount, d.ledgerType, code, d.openingText});
        } else {
            writeOpeningEntry(kind, code, party.amount, d.openingNote);
        }
    }
    tx.commit();
}

void remove(Kind kind, const QString &code)
{
    const Def &d = def(kind);
    Db::Tx tx;
    // The check runs inside the transaction, so it sees the rows as they are when the delete runs.
    refuse(checkDelete(kind, code));
    Db::execSql(u"delete from %1 where %2=?"_s.arg(d.table, d.column(u"sn"_s)), {code});
    if (kind == Kind::Supplier)
        Db::execSql(u"update jxc_goods set ghs_sn=? where ghs_sn=?"_s, {Goods::getDefaultSupplierSN(), code});
    // The guard leaves only the opening entry in the ledger; money documents
    // still unreviewed go with the partner.
    Db::execSql(u"delete from jxc_ysyfk_dj where k_type=? and k_ghskh=?"_s, {d.ledgerType, code});
    // Deleting all ledger rows of the partner also removes its opening entry.
    Db::execSql(u"delete from jxc_ysyfk where k_type=? and k_ghskh=?"_s, {d.ledgerType, code});
    tx.commit();
}

void setForbidden(Kind kind, const QString &code, bool forbid)
{
    const Def &d = def(kind);
    Db::Tx tx;
    Db::execSql(u"update %1 set %2=? where %3=?"_s.arg(d.table, d.column(u"forbid"_s), d.column(u"sn"_s)),
                {forbid ? 1 : 0, code});
    tx.commit();
}

void setShortCode(Kind kind, const QString &code, const QString &typed)
{
    const Def &d = def(kind);
    Db::Tx tx;
    Db::execSql(u"update %1 set %2=? where %3=?"_s.arg(d.table, d.column(u"jm"_s), d.column(u"sn"_s)),
                {Text::sanitizeTextLight(typed.trimmed().toUpper()), code});
    tx.commit();
}

Db::Rows customerTypes()
{
    return Db::openQuerySelect(u"select * from jxc_khtype order by id"_s);
}

void renameCustomerType(const QString &typeCode, const QString &typed)
{
    // An empty name is refused before the transaction. The name is stored with sanitizeText in
    // both tables, so each customer's kt_name matches its type's name.
    if (typed.trimmed().isEmpty())
        throw Ledger::Refusal(typeEmptyNameText);
    const QString name = Text::sanitizeText(typed.trimmed());
    Db::Tx tx;
    Db::execSql(u"update jxc_khtype set kt_name=? where kt_sn=?"_s, {name, typeCode});
    Db::execSql(u"update jxc_khxx set kt_name=? where kt_sn=?"_s, {name, typeCode});
    tx.commit();
}

Db::Rows prices(const QString &customerCode)
{
    // A left join, so a price whose goods are gone is still listed, with the goods columns null.
    return Db::openQuerySelect(u"select a.*, b.g_name, b.gg_name, b.dw_name, b.g_sccs, b.color_name, b.g_jj "
                               u"from jxc_khbj a left join jxc_goods b on b.g_sn=a.g_sn "
                               u"where a.kh_sn=? order by a.id"_s,
                               {customerCode});
}

Db::Rows priceableGoods()
{
    return Db::openQuerySelect(u"select * from jxc_goods where g_sn<>'00000000' and g_jy=0 order by g_sn"_s);
}

Db::Rows price(qint64 id)
{
    return Db::openQuerySelect(u"select * from jxc_khbj where id=?"_s, {id});
}

Db::Rows priceGoods(const QString &goodsSN)
{
    return Db::openQuerySelect(u"select g_sn, g_name, gg_name, dw_name, g_sccs, color_name, g_kc, g_bz, g_jj "
                               u"from jxc_goods where g_sn=?"_s,
                               {goodsSN});
}

std::optional<QString> checkPrice(double price)
{
    // Written as a negation so that NaN is refused along with 0 and negative prices.
    if (!(price > 0))
        return Texts::priceNotPositive;
    return std::nullopt;
}

std::optional<QString> checkAddPrice(const QString &customerCode, const QString &goodsSN, double price)
{
    if (const auto refusal = checkPrice(price))
        return refusal;
    if (Db::exists(u"select 1 from jxc_khbj where g_sn=? and kh_sn=?"_s, {goodsSN, customerCode}))
        return Texts::priceExists;
    return std::nullopt;
}

qint64 addPrice(const QString &customerCode, const QString &goodsSN, double price, const QString &note)
{
    Db::Tx tx;
    // The duplicate check and the insert share one transaction, so the pair of goods code and
    // customer code cannot be added twice by this function.
    refuse(checkAddPrice(customerCode, goodsSN, price));
    const qint64 id = Db::insertRow(
        u"insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_date,kb_note,a_name) values (?,?,?,?,?,?)"_s,
        {goodsSN, customerCode, price, Clock::dateText(Clock::today()), Text::sanitizeText(note.trimmed()),
         Session::state().curOperatorName});
    tx.commit();
    return id;
}

void modifyPrice(qint64 id, double price, const QString &note)
{
    // This check reads nothing from the database, so it runs before the transaction; each change
    // also moves kb_date to today.
    refuse(checkPrice(price));
    Db::Tx tx;
    Db::execSql(u"update jxc_khbj set kb_dj=?, kb_note=?, kb_date=? where id=?"_s,
                {price, Text::sanitizeText(note.trimmed()), Clock::dateText(Clock::today()), id});
    tx.commit();
}

void removePrice(qint64 id)
{
    Db::Tx tx;
    // An id that is already gone deletes nothing and is not refused.
    Db::execSql(u"delete from jxc_khbj where id=?"_s, {id});
    tx.commit();
}

} // namespace Partners
