#include "schema/tabledef.h"

#include "services/productinfo.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// System parameters, kept in exactly one row: one column per setting, listed
// beside the value a new account set starts with. Flags are 1 or 0; the text
// settings start as empty text, not NULL (an empty `cs_employdate` is the
// schema version of a freshly created set).
struct Parameter
{
    QString name;
    QString type;
    QVariant value;
};

Schema::Table parameterTable()
{
    const QVariant emptyText = u""_s;
    const QList<Parameter> parameters = {
        {u"cs_cgdj"_s,         u"int"_s,           0},
        {u"cs_xsdj"_s,         u"int"_s,           1},
        {u"cs_xgdj"_s,         u"bit"_s,           1},
        {u"cs_kc"_s,           u"bit"_s,           1},
        {u"cs_ysdh"_s,         u"bit"_s,           0},
        {u"cs_spbh"_s,         u"bit"_s,           1},
        {u"cs_ct"_s,           u"bit"_s,           1},
        {u"cs_xt"_s,           u"bit"_s,           1},
        {u"cs_cgyh"_s,         u"int"_s,           0},
        {u"cs_xsyh"_s,         u"int"_s,           0},
        {u"cs_shdj"_s,         u"bit"_s,           0},
        {u"cs_shtc"_s,         u"bit"_s,           0},
        {u"cs_xjyh"_s,         u"bit"_s,           0},
        {u"cs_cbjs"_s,         u"int"_s,           2},
        {u"cs_xsws"_s,         u"int"_s,           2},
        {u"cs_zjews"_s,        u"bit"_s,           0},
        {u"cs_jews"_s,         u"int"_s,           0},
        {u"cs_pyjm"_s,         u"bit"_s,           0},
        {u"cs_zjbj"_s,         u"bit"_s,           1},
        {u"cs_ys"_s,           u"bit"_s,           0},
        {u"cs_huojia"_s,       u"bit"_s,           0},
        {u"cs_chandi"_s,       u"bit"_s,           0},
        {u"cs_ts"_s,           u"varchar(64)"_s,   emptyText},
        {u"cs_tx"_s,           u"bit"_s,           1},
        {u"cs_mryt"_s,         u"bit"_s,           1},
        {u"cs_posfkws"_s,      u"int"_s,           0},
        {u"cs_posblur"_s,      u"bit"_s,           0},
        {u"cs_poshooktoday"_s, u"bit"_s,           0},
        {u"cs_barcode"_s,      u"bit"_s,           0},
        {u"cs_barunique"_s,    u"bit"_s,           0},
        {u"cs_zerocost"_s,     u"bit"_s,           0},
        {u"cs_possk"_s,        u"bit"_s,           1},
        {u"cs_xsjgts"_s,       u"int"_s,           1},
        {u"cs_djsh"_s,         u"int"_s,           0},
        {u"cs_employ"_s,       u"bit"_s,           0},
        {u"cs_employts"_s,     u"int"_s,           0},
        {u"cs_employdate"_s,   u"varchar(20)"_s,   emptyText},
        {u"cs_wxzf"_s,         u"bit"_s,           0},
        {u"cs_mchid"_s,        u"varchar(64)"_s,   emptyText},
        {u"cs_key"_s,          u"varchar(64)"_s,   emptyText},
        {u"cs_kp"_s,           u"bit"_s,           0},
        {u"cs_hs"_s,           u"bit"_s,           0},
        {u"cs_tax"_s,          u"numeric(28,6)"_s, 0},
        {u"cs_sms"_s,          u"bit"_s,           0},
        {u"cs_hcj"_s,          u"bit"_s,           0},
        {u"cs_sprk"_s,         u"bit"_s,           0},
        {u"cs_spck"_s,         u"bit"_s,           0},
        {u"cs_lsj"_s,          u"bit"_s,           0},
        {u"cs_jhzk"_s,         u"bit"_s,           0},
        {u"cs_zdzk"_s,         u"numeric(28,6)"_s, 0},
        {u"cs_cgje"_s,         u"int"_s,           0},
        {u"cs_xsje"_s,         u"int"_s,           0},
        {u"cs_fzdw"_s,         u"bit"_s,           0},
        {u"cs_activate"_s,     u"bit"_s,           0},
        {u"cs_activatets"_s,   u"int"_s,           1},
        {u"cs_djrq"_s,         u"int"_s,           0},
        {u"cs_dysx"_s,         u"int"_s,           0},
        {u"cs_cs001"_s,        u"bit"_s,           0},
        {u"cs_cs002"_s,        u"bit"_s,           0},
        {u"cs_cs003"_s,        u"bit"_s,           0},
        {u"cs_cs004"_s,        u"int"_s,           0},
        {u"cs_cs005"_s,        u"int"_s,           0},
        {u"cs_cs006"_s,        u"int"_s,           0},
        {u"cs_cs007"_s,        u"bit"_s,           0},
        {u"cs_cs008"_s,        u"bit"_s,           0},
        {u"cs_cs009"_s,        u"bit"_s,           0},
        {u"cs_cs010"_s,        u"bit"_s,           0},
        {u"cs_cs011"_s,        u"bit"_s,           0},
        {u"cs_cs012"_s,        u"bit"_s,           0},
        {u"cs_cs013"_s,        u"bit"_s,           1},
        {u"cs_cs014"_s,        u"bit"_s,           0},
        {u"cs_cs015"_s,        u"bit"_s,           0},
        {u"cs_cs016"_s,        u"bit"_s,           0},
        {u"cs_cs017"_s,        u"bit"_s,           0},
        {u"cs_cs018"_s,        u"bit"_s,           0},
        {u"cs_cs019"_s,        u"bit"_s,           0},
        {u"cs_cs020"_s,        u"bit"_s,           0},
        {u"cs_bcqdy"_s,        u"bit"_s,           0},
        {u"cs_djzddy"_s,       u"bit"_s,           0},
        {u"cs_djzddysl"_s,     u"int"_s,           0},
        {u"cs_tmzdsc"_s,       u"bit"_s,           0},
        {u"cs_tmtype"_s,       u"int"_s,           0},
        {u"cs_tmscff"_s,       u"int"_s,           0},
        {u"cs_posrq"_s,        u"bit"_s,           0},
    };

    Schema::Table table{u"jxc_xtcs"_s, {}, {}, {}};
    QVariantList row;
    for (const Parameter &p : parameters) {
        table.columns.append({p.name, p.type});
        table.defaults.columns.append(p.name);
        row.append(p.value);
    }
    table.defaults.rows.append(row);
    return table;
}

} // namespace

QList<Schema::Table> Schema::systemTables()
{
    using ProductInfo::Text;

    // Every right of the built-in role: one "1" per position, 60 positions
    // (the columns are wider than the strings the role editor writes).
    const QString allRights(60, u'1');

    return {
        // The skin each operator chose; admin starts with the default skin.
        {u"jxc_skin"_s,
         {
             {u"skin_name"_s, u"varchar(64)"_s},
             {u"a_name"_s, u"nvarchar(32)"_s},
         },
         {{u"skin_name"_s, u"a_name"_s},
          {
              {u"iMaginary"_s, u"admin"_s},
          }},
         {}},

        // Operators: the built-in admin, empty password, in the built-in role.
        {u"jxc_admin"_s,
         {
             {u"a_sn"_s, u"varchar(8)"_s},
             {u"a_name"_s, u"nvarchar(32)"_s},
             {u"r_sn"_s, u"varchar(8)"_s},
             {u"a_zreoje"_s, u"numeric(28,6)"_s},
             {u"a_pwd"_s, u"varchar(32)"_s},
             {u"a_fdmc"_s, u"varchar(64)"_s},
         },
         {{u"a_sn"_s, u"a_name"_s, u"r_sn"_s, u"a_pwd"_s, u"a_zreoje"_s},
          {
              {u"100001"_s, u"admin"_s, u"100001"_s, u""_s, 0},
          }},
         {}},

        // The own company, printed in document headers and price tags; a new
        // account set starts with the maker's name and telephone, no address.
        {u"jxc_company"_s,
         {
             {u"c_sn"_s, u"varchar(8)"_s},
             {u"c_name"_s, u"nvarchar(32)"_s},
             {u"c_jc"_s, u"nvarchar(32)"_s},
             {u"c_tele"_s, u"varchar(32)"_s},
             {u"c_address"_s, u"nvarchar(128)"_s},
         },
         {{u"c_sn"_s, u"c_name"_s, u"c_jc"_s, u"c_tele"_s, u"c_address"_s},
          {
              {u"100001"_s,
               ProductInfo::text(Text::MakerCompanyName),
               ProductInfo::text(Text::MakerBrandSoftware),
               ProductInfo::text(Text::MakerTelephone),
               QVariant()},
          }},
         {}},

        // The operation log: when, who, what. Starts empty.
        {u"jxc_log"_s,
         {
             {u"log_time"_s, u"varchar(32)"_s},
             {u"a_name"_s, u"nvarchar(32)"_s},
             {u"log_note"_s, u"nvarchar(200)"_s},
         },
         {},
         {}},

        // Backup settings of this account set, at most one row; the backup
        // window writes it.
        {u"jxc_backup"_s,
         {
             {u"back_auto"_s, u"bit"_s},
             {u"back_sj"_s, u"int"_s},
             {u"back_days"_s, u"int"_s},
             {u"back_path"_s, u"nvarchar(200)"_s},
             {u"back_exit"_s, u"bit"_s},
         },
         {},
         {}},

        // Period settlements, one row per settled item. Starts empty.
        {u"jxc_nj"_s,
         {
             {u"nj_jsrq"_s, u"varchar(16)"_s},
             {u"nj_year"_s, u"varchar(16)"_s},
             {u"nj_xm"_s, u"nvarchar(32)"_s},
             {u"nj_ds"_s, u"int"_s},
             {u"nj_sl"_s, u"numeric(28,6)"_s},
             {u"nj_je"_s, u"numeric(28,6)"_s},
         },
         {},
         {}},

        // Roles and their right strings, one "0"/"1" per position; the
        // built-in role "100001" holds every right.
        {u"jxc_role"_s,
         {
             {u"r_sn"_s, u"varchar(8)"_s},
             {u"r_name"_s, u"nvarchar(32)"_s},
             {u"cggl"_s, u"varchar(64)"_s},
             {u"xsgl"_s, u"varchar(64)"_s},
             {u"kcgl"_s, u"varchar(64)"_s},
             {u"wlzk"_s, u"varchar(64)"_s},
             {u"tjgl"_s, u"varchar(64)"_s},
             {u"rcgl"_s, u"varchar(64)"_s},
             {u"qtcz"_s, u"varchar(64)"_s},
         },
         {{u"r_sn"_s, u"r_name"_s, u"cggl"_s, u"xsgl"_s, u"kcgl"_s, u"wlzk"_s,
           u"tjgl"_s, u"rcgl"_s, u"qtcz"_s},
          {
              {u"100001"_s, u"系统管理员"_s, allRights, allRights, allRights,
               allRights, allRights, allRights, allRights},
          }},
         {}},

        // Daily tips; `mr_state` "1" marks the tip shown last, `mr_rq` the day
        // it was shown. None has been shown in a new account set.
        {u"jxc_mryt"_s,
         {
             {u"mr_ts"_s, u"nvarchar(200)"_s},
             {u"mr_state"_s, u"varchar(1)"_s},
             {u"mr_rq"_s, u"varchar(32)"_s},
         },
         {{u"mr_ts"_s, u"mr_state"_s, u"mr_rq"_s},
          {
              {u"同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。单据的单号中也有操作员的编号，如果同时登录可能会造成单据号的重复。"_s, u"0"_s, u"2011-1-1"_s},
              {u"商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，00012是该类商品的序号，由00001开始向后排。"_s, u"0"_s, u"2011-1-1"_s},
              {u"普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，统称为普通供货商。"_s, u"0"_s, u"2011-1-1"_s},
              {u"普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,统称为普通客户。"_s, u"0"_s, u"2011-1-1"_s},
              {u"系统中默认采用小单位，即以销售时的最小销售单位为准；采购进货时的进货单位也是以最小单位为准。"_s, u"0"_s, u"2011-1-1"_s},
              {u"系统对商品成本价，采用加权平均算法! "_s, u"0"_s, u"2011-1-1"_s},
          }},
         {}},

        // System parameters, one row of defaults.
        parameterTable(),
    };
}

Schema::Table Schema::catalogueTable()
{
    // The account-set catalogue: one row per set of books and its database
    // file under data/. The built-in set is the default one.
    return {u"jxc_xtzt"_s,
            {
                {u"zt_sn"_s, u"varchar(8)"_s},
                {u"zt_name"_s, u"nvarchar(32)"_s},
                {u"zt_default"_s, u"bit"_s},
                {u"zt_forbid"_s, u"bit"_s},
                {u"zt_note"_s, u"nvarchar(32)"_s},
                {u"zt_dbname"_s, u"varchar(64)"_s},
                {u"zt_dbpwd"_s, u"varchar(32)"_s},
            },
            {{u"zt_sn"_s, u"zt_name"_s, u"zt_default"_s, u"zt_forbid"_s, u"zt_note"_s,
              u"zt_dbname"_s, u"zt_dbpwd"_s},
             {
                 {u"100001"_s, u"默认帐套"_s, 1, 0, u""_s, u"jxc.db"_s, u""_s},
             }},
            {}};
}
