#include "tabledef.h"

using namespace Qt::Literals::StringLiterals;

// Master data of an account set: goods and their classes, auxiliary units,
// extra barcodes and ingredient lists, the small lookup lists, suppliers,
// customers, customer prices and the three tables of the column-mapping
// spreadsheet import. Prices and quantities of goods are per base unit.
//
// Several default rows are relied on elsewhere: goods "00000000" carries the
// discounts of purchase and sales documents; class key 1 is the root of the
// class tree and key 2 the default class under it; supplier and customer
// "100001" are the default parties; customer type "1000" is the retail type
// and "1001" to "1005" select the level prices g_sj1 to g_sj5.
//
// Indexes: goods are looked up by code, and goods, auxiliary units and extra
// barcodes by barcode. Index names are derived from table and columns.

namespace {

// The goods class tree. gc_key is the node key, gc_pid the parent's key (0
// for the root), gc_cid the node's own key again, which goods point at.
Schema::Table goodsClassTable()
{
    return {
        u"jxc_goodsclass"_s,
        {
            {u"gc_sn"_s, u"varchar(16)"_s},
            {u"gc_name"_s, u"nvarchar(64)"_s},
            {u"gc_jm"_s, u"varchar(32)"_s},
            {u"gc_key"_s, u"int"_s},
            {u"gc_pid"_s, u"int"_s},
            {u"gc_cid"_s, u"int"_s},
        },
        {
            {u"gc_name"_s, u"gc_pid"_s, u"gc_cid"_s, u"gc_sn"_s, u"gc_jm"_s, u"gc_key"_s},
            {
                // The root stands for the whole tree and is never given to goods.
                {u"所有类别"_s, 0, 1, u""_s, u"SYLB"_s, 1},
                {u"默认类别"_s, 1, 2, u"1000"_s, u"MRLB"_s, 2},
            },
        },
        // Reports join a goods' class by its code; without an index the
        // planner builds one for each statement and then prefers walking
        // the whole ledger to its date and party indexes.
        {{{u"gc_sn"_s}, {}}},
    };
}

// Goods. Stock is kept in the base unit dw_name; g_hyj is the stock value
// g_kc × g_pjjj. The one default row is the discount placeholder, stored
// forbidden so that lists and pickers do not offer it.
Schema::Table goodsTable()
{
    return {
        u"jxc_goods"_s,
        {
            {u"g_sn"_s, u"varchar(32)"_s},
            {u"g_name"_s, u"nvarchar(64)"_s},
            {u"g_jm"_s, u"varchar(32)"_s},
            {u"g_jj"_s, u"numeric(28,6)"_s},
            {u"g_sj"_s, u"numeric(28,6)"_s},
            {u"g_sj1"_s, u"numeric(28,6)"_s},
            {u"g_sj2"_s, u"numeric(28,6)"_s},
            {u"g_sj3"_s, u"numeric(28,6)"_s},
            {u"g_sj4"_s, u"numeric(28,6)"_s},
            {u"g_sj5"_s, u"numeric(28,6)"_s},
            {u"g_zdkc"_s, u"int"_s},
            {u"g_tjsp"_s, u"bit"_s},
            {u"g_sccs"_s, u"nvarchar(200)"_s},
            {u"g_bz"_s, u"nvarchar(200)"_s},
            {u"g_kc"_s, u"numeric(28,6)"_s},
            {u"g_scjj"_s, u"numeric(28,6)"_s},
            {u"g_cbj"_s, u"numeric(28,6)"_s},
            {u"g_cgpl"_s, u"int"_s},
            {u"g_xspl"_s, u"int"_s},
            {u"g_jgpl"_s, u"int"_s},
            {u"g_plpl"_s, u"int"_s},
            {u"g_jy"_s, u"bit"_s},
            {u"bl"_s, u"int"_s},
            {u"g_sptm"_s, u"varchar(64)"_s},
            {u"g_pjjj"_s, u"numeric(28,6)"_s},
            {u"g_zbq"_s, u"varchar(64)"_s},
            {u"g_dzll"_s, u"numeric(28,6)"_s},
            {u"g_hyj"_s, u"numeric(28,6)"_s},
            {u"g_tj"_s, u"numeric(28,6)"_s},
            {u"g_tjqx"_s, u"bit"_s},
            {u"g_ks"_s, u"varchar(32)"_s},
            {u"g_js"_s, u"varchar(32)"_s},
            {u"g_dxdz"_s, u"bit"_s},
            {u"g_updatepos"_s, u"varchar(64)"_s},
            {u"g_iszp"_s, u"bit"_s},
            {u"g_zpjf"_s, u"numeric(28,6)"_s},
            {u"g_zpck"_s, u"varchar(8)"_s},
            {u"g_clxs"_s, u"numeric(28,6)"_s},
            {u"g_yjlx"_s, u"nvarchar(64)"_s},
            {u"g_tym"_s, u"nvarchar(64)"_s},
            {u"g_sy"_s, u"bit"_s},
            {u"g_tcje"_s, u"numeric(28,6)"_s},
            {u"g_bzq"_s, u"numeric(28,6)"_s},
            {u"g_tclb"_s, u"int"_s},
            {u"g_tc"_s, u"numeric(28,6)"_s},
            {u"g_tssp"_s, u"bit"_s},
            {u"g_tsjf"_s, u"numeric(28,6)"_s},
            {u"gc_cid"_s, u"int"_s},
            {u"gc_sn"_s, u"varchar(16)"_s},
            {u"dw_name"_s, u"nvarchar(64)"_s},
            {u"gg_name"_s, u"nvarchar(64)"_s},
            {u"color_name"_s, u"nvarchar(64)"_s},
            {u"gg_jm"_s, u"varchar(64)"_s},
            {u"color_jm"_s, u"varchar(64)"_s},
            {u"hj_name"_s, u"nvarchar(64)"_s},
            {u"ghs_sn"_s, u"varchar(8)"_s},
        },
        {
            // Columns not named here stay NULL.
            {u"g_sn"_s, u"g_name"_s, u"g_jm"_s, u"g_jj"_s, u"g_sj"_s, u"g_zdkc"_s,
             u"g_tjsp"_s, u"g_sccs"_s, u"g_bz"_s, u"g_kc"_s, u"g_scjj"_s, u"g_cbj"_s,
             u"g_cgpl"_s, u"g_xspl"_s, u"g_jy"_s, u"g_sptm"_s, u"g_pjjj"_s, u"ghs_sn"_s,
             u"gc_cid"_s, u"gc_sn"_s, u"dw_name"_s, u"gg_name"_s, u"color_name"_s,
             u"g_dzll"_s, u"g_hyj"_s, u"g_tj"_s, u"g_tjqx"_s, u"g_dxdz"_s, u"g_iszp"_s,
             u"g_zpjf"_s, u"hj_name"_s, u"g_sj1"_s, u"g_sj2"_s, u"g_sj3"_s, u"g_sj4"_s,
             u"g_sj5"_s},
            {
                {u"00000000"_s, u"优惠商品"_s, u"YHSP"_s, 0, 0, 0,
                 0, u""_s, u"在销售或进货有优惠时,平衡商品总额!"_s, 0, 0, 0,
                 0, 0, 1, u""_s, 0, u"100001"_s,
                 2, u""_s, u""_s, u""_s, u""_s,
                 1, 0, 0, 0, 0, 0,
                 0, u""_s, 0, 0, 0, 0,
                 0},
            },
        },
        {
            Schema::Index{{u"g_sn"_s}, {}},
            Schema::Index{{u"g_sptm"_s}, {}},
        },
    };
}

// Colours.
Schema::Table colorTable()
{
    return {
        u"jxc_color"_s,
        {
            {u"color_sn"_s, u"varchar(8)"_s},
            {u"color_name"_s, u"nvarchar(64)"_s},
            {u"color_jm"_s, u"varchar(64)"_s},
            {u"color_date"_s, u"varchar(32)"_s},
            {u"color_click"_s, u"int"_s},
        },
        {
            {u"color_sn"_s, u"color_name"_s, u"color_jm"_s, u"color_date"_s, u"color_click"_s},
            {
                {u"100001"_s, u"红色"_s, u"FXG"_s, u"2012-01-01"_s, 0},
                {u"100002"_s, u"蓝色"_s, u"MKE B"_s, u"2012-01-01"_s, 0},
            },
        },
        {},
    };
}

// Units of measure.
Schema::Table unitTable()
{
    return {
        u"jxc_dw"_s,
        {
            {u"dw_sn"_s, u"varchar(8)"_s},
            {u"dw_name"_s, u"nvarchar(64)"_s},
        },
        {
            {u"dw_sn"_s, u"dw_name"_s},
            {
                {u"100001"_s, u"台"_s},
                {u"100002"_s, u"套"_s},
            },
        },
        {},
    };
}

// Goods models (规格型号); the goods import adds the ones it meets.
Schema::Table modelTable()
{
    return {
        u"jxc_ggxh"_s,
        {
            {u"gg_sn"_s, u"varchar(8)"_s},
            {u"gg_name"_s, u"nvarchar(64)"_s},
        },
        {
            {u"gg_sn"_s, u"gg_name"_s},
            {
                {u"100001"_s, u"华硕"_s},
                {u"100002"_s, u"捷波"_s},
            },
        },
        {},
    };
}

// Suppliers. The supplier's type is kept by name only. ghs_lwje is the
// balance payable, the last running balance of the receivable/payable
// ledger. The default row is the built-in supplier for odd purchases,
// marked as the default party.
Schema::Table supplierTable()
{
    return {
        u"jxc_ghsxx"_s,
        {
            {u"ghs_sn"_s, u"varchar(8)"_s},
            {u"ghs_name"_s, u"nvarchar(128)"_s},
            {u"ghs_jm"_s, u"varchar(128)"_s},
            {u"ghs_lxr"_s, u"nvarchar(32)"_s},
            {u"ghs_tele"_s, u"varchar(64)"_s},
            {u"ghs_address"_s, u"nvarchar(128)"_s},
            {u"ghs_note"_s, u"text"_s},
            {u"ghs_lwje"_s, u"numeric(28,6)"_s},
            {u"ghs_default"_s, u"bit"_s},
            {u"ghs_pl"_s, u"int"_s},
            {u"ghs_forbid"_s, u"bit"_s},
            {u"gt_name"_s, u"nvarchar(32)"_s},
            {u"z_name"_s, u"nvarchar(32)"_s},
        },
        {
            {u"ghs_sn"_s, u"ghs_name"_s, u"ghs_jm"_s, u"ghs_lxr"_s, u"ghs_tele"_s,
             u"ghs_address"_s, u"ghs_note"_s, u"ghs_lwje"_s, u"ghs_default"_s, u"ghs_pl"_s,
             u"ghs_forbid"_s, u"gt_name"_s, u"z_name"_s},
            {
                {u"100001"_s, u"普通供货商"_s, u"PTGHS"_s, u""_s, u""_s,
                 u""_s, u"普通供货商为一些零碎的,不固定的商品供货商"_s, 0, 1, 0,
                 0, u""_s, u""_s},
            },
        },
        {
            // Posting joins documents to their supplier by code.
            Schema::Index{{u"ghs_sn"_s}, {}},
        },
    };
}

// The fields the column-mapping import can fill: target column, its caption,
// target table. g_lsj is offered for goods although only the auxiliary units
// have such a column; the goods import decides what to do with it.
Schema::Table importFieldTable()
{
    return {
        u"jxc_import"_s,
        {
            {u"i_fieldid"_s, u"varchar(32)"_s},
            {u"i_fieldname"_s, u"varchar(32)"_s},
            {u"i_tablename"_s, u"varchar(32)"_s},
        },
        {
            {u"i_fieldid"_s, u"i_fieldname"_s, u"i_tablename"_s},
            {
                {u"g_sn"_s, u"商品编号"_s, u"jxc_goods"_s},
                {u"g_name"_s, u"商品名称"_s, u"jxc_goods"_s},
                {u"dw_name"_s, u"单位"_s, u"jxc_goods"_s},
                {u"gg_name"_s, u"规格型号"_s, u"jxc_goods"_s},
                {u"color_name"_s, u"颜色"_s, u"jxc_goods"_s},
                {u"g_jj"_s, u"预设进价"_s, u"jxc_goods"_s},
                {u"g_sj"_s, u"预设售价"_s, u"jxc_goods"_s},
                {u"g_sj1"_s, u"一级价格"_s, u"jxc_goods"_s},
                {u"g_sj2"_s, u"二级价格"_s, u"jxc_goods"_s},
                {u"g_sj3"_s, u"三级价格"_s, u"jxc_goods"_s},
                {u"g_sj4"_s, u"四级价格"_s, u"jxc_goods"_s},
                {u"g_sj5"_s, u"五级价格"_s, u"jxc_goods"_s},
                {u"g_lsj"_s, u"零售价"_s, u"jxc_goods"_s},
                {u"g_pjjj"_s, u"成本均价"_s, u"jxc_goods"_s},
                {u"g_hyj"_s, u"成本总额"_s, u"jxc_goods"_s},
                {u"g_zdkc"_s, u"最低库存"_s, u"jxc_goods"_s},
                {u"g_kc"_s, u"期初库存"_s, u"jxc_goods"_s},
                {u"g_sptm"_s, u"商品条码"_s, u"jxc_goods"_s},
                {u"g_sccs"_s, u"生产厂商"_s, u"jxc_goods"_s},
                {u"g_bz"_s, u"备注"_s, u"jxc_goods"_s},
                {u"ghs_name"_s, u"供货商名称"_s, u"jxc_ghsxx"_s},
                {u"ghs_lxr"_s, u"联系人"_s, u"jxc_ghsxx"_s},
                {u"ghs_tele"_s, u"联系电话"_s, u"jxc_ghsxx"_s},
                {u"ghs_lwje"_s, u"期初应付"_s, u"jxc_ghsxx"_s},
                {u"gt_name"_s, u"供货商类型"_s, u"jxc_ghsxx"_s},
                {u"z_name"_s, u"所属地区"_s, u"jxc_ghsxx"_s},
                {u"ghs_address"_s, u"联系地址"_s, u"jxc_ghsxx"_s},
                {u"ghs_note"_s, u"备注"_s, u"jxc_ghsxx"_s},
                {u"kh_name"_s, u"客户名称"_s, u"jxc_khxx"_s},
                {u"kh_lxr"_s, u"联系人"_s, u"jxc_khxx"_s},
                {u"kh_tele"_s, u"联系电话"_s, u"jxc_khxx"_s},
                {u"kh_lwje"_s, u"期初应收"_s, u"jxc_khxx"_s},
                {u"kt_name"_s, u"客户类型"_s, u"jxc_khxx"_s},
                {u"z_name"_s, u"所属地区"_s, u"jxc_khxx"_s},
                {u"kh_address"_s, u"联系地址"_s, u"jxc_khxx"_s},
                {u"kh_note"_s, u"备注"_s, u"jxc_khxx"_s},
            },
        },
        {},
    };
}

// The column mapping being edited: for each target column the spreadsheet
// column chosen for it, whether it is chosen, and the row's icon.
Schema::Table importMappingTable()
{
    return {
        u"jxc_importchk"_s,
        {
            {u"i_fieldid"_s, u"varchar(32)"_s},
            {u"i_excelfield"_s, u"varchar(64)"_s},
            {u"i_sele"_s, u"bit"_s},
            {u"i_image"_s, u"int"_s},
        },
        {},
        {},
    };
}

// The spreadsheet rows read for import: the row's key value (goods code,
// supplier name or customer name), its import status, selection and icon.
Schema::Table importRowTable()
{
    return {
        u"jxc_importdata"_s,
        {
            {u"id_exceldata"_s, u"varchar(128)"_s},
            {u"id_status"_s, u"varchar(64)"_s},
            {u"id_sele"_s, u"bit"_s},
            {u"id_image"_s, u"int"_s},
        },
        {},
        {},
    };
}

// Supplier types.
Schema::Table supplierTypeTable()
{
    return {
        u"jxc_ghstype"_s,
        {
            {u"gt_sn"_s, u"varchar(8)"_s},
            {u"gt_name"_s, u"nvarchar(32)"_s},
            {u"gt_default"_s, u"bit"_s},
        },
        {
            {u"gt_sn"_s, u"gt_name"_s, u"gt_default"_s},
            {
                {u"100001"_s, u"A级供货商"_s, 0},
                {u"100002"_s, u"B级供货商"_s, 0},
                {u"100003"_s, u"C级供货商"_s, 0},
            },
        },
        {},
    };
}

// Regions.
Schema::Table regionTable()
{
    return {
        u"jxc_zone"_s,
        {
            {u"z_sn"_s, u"varchar(8)"_s},
            {u"z_name"_s, u"nvarchar(32)"_s},
            {u"z_jm"_s, u"varchar(32)"_s},
            {u"z_default"_s, u"bit"_s},
        },
        {
            {u"z_sn"_s, u"z_name"_s, u"z_jm"_s, u"z_default"_s},
            {
                {u"100001"_s, u"省会地区"_s, u"SHDQ"_s, 0},
                {u"100002"_s, u"地市区域"_s, u"DSDQ"_s, 0},
                {u"100003"_s, u"其他区域"_s, u"QTDQ"_s, 0},
            },
        },
        {},
    };
}

// Customers, laid out like the suppliers plus the customer type code kt_sn.
// kh_lwje is the balance receivable. The default row is the built-in retail
// customer, marked as the default party.
Schema::Table customerTable()
{
    return {
        u"jxc_khxx"_s,
        {
            {u"kh_sn"_s, u"varchar(8)"_s},
            {u"kh_name"_s, u"nvarchar(128)"_s},
            {u"kh_jm"_s, u"varchar(128)"_s},
            {u"kh_lxr"_s, u"nvarchar(32)"_s},
            {u"kh_tele"_s, u"varchar(64)"_s},
            {u"kh_address"_s, u"nvarchar(128)"_s},
            {u"kh_note"_s, u"text"_s},
            {u"kh_lwje"_s, u"numeric(28,6)"_s},
            {u"kh_default"_s, u"bit"_s},
            {u"kh_pl"_s, u"int"_s},
            {u"kh_forbid"_s, u"bit"_s},
            {u"kt_sn"_s, u"varchar(8)"_s},
            {u"kt_name"_s, u"nvarchar(32)"_s},
            {u"z_name"_s, u"nvarchar(32)"_s},
        },
        {
            {u"kh_sn"_s, u"kh_name"_s, u"kh_jm"_s, u"kh_lxr"_s, u"kh_tele"_s,
             u"kh_address"_s, u"kh_note"_s, u"kh_lwje"_s, u"kh_default"_s, u"kh_pl"_s,
             u"kh_forbid"_s, u"kt_name"_s, u"z_name"_s, u"kt_sn"_s},
            {
                {u"100001"_s, u"普通客户"_s, u"PTKH"_s, u""_s, u""_s,
                 u""_s, u""_s, 0, 1, 0,
                 0, u""_s, u""_s, u"1000"_s},
            },
        },
        {
            // Posting joins documents to their customer by code.
            Schema::Index{{u"kh_sn"_s}, {}},
        },
    };
}

// Customer types. Their codes are four-digit texts, not master codes:
// "1000" is the retail customer, "1001" to "1005" the price levels.
Schema::Table customerTypeTable()
{
    return {
        u"jxc_khtype"_s,
        {
            {u"kt_sn"_s, u"varchar(8)"_s},
            {u"kt_name"_s, u"nvarchar(32)"_s},
            {u"kt_default"_s, u"bit"_s},
        },
        {
            {u"kt_sn"_s, u"kt_name"_s, u"kt_default"_s},
            {
                {u"1000"_s, u"零售客户"_s, 0},
                {u"1001"_s, u"一级"_s, 0},
                {u"1002"_s, u"二级"_s, 0},
                {u"1003"_s, u"三级"_s, 0},
                {u"1004"_s, u"四级"_s, 0},
                {u"1005"_s, u"五级"_s, 0},
            },
        },
        {},
    };
}

// Departments.
Schema::Table departmentTable()
{
    return {
        u"jxc_dept"_s,
        {
            {u"de_sn"_s, u"varchar(8)"_s},
            {u"de_name"_s, u"nvarchar(16)"_s},
        },
        {
            {u"de_sn"_s, u"de_name"_s},
            {
                {u"100001"_s, u"默认部门"_s},
                {u"100002"_s, u"生产部"_s},
                {u"100003"_s, u"设备部"_s},
                {u"100004"_s, u"工程部"_s},
                {u"100005"_s, u"其他部门"_s},
            },
        },
        {},
    };
}

// Ingredient lists of kit goods: pl_sl of ingredient pl_gsn goes into one
// kit g_sn. An editor keeps the rows it is editing under the operator's name.
Schema::Table ingredientTable()
{
    return {
        u"jxc_plxx"_s,
        {
            {u"g_sn"_s, u"varchar(32)"_s},
            {u"pl_gsn"_s, u"varchar(32)"_s},
            {u"pl_sl"_s, u"numeric(28,6)"_s},
            {u"pl_note"_s, u"nvarchar(200)"_s},
            {u"a_name"_s, u"nvarchar(32)"_s},
        },
        {},
        {},
    };
}

// Shelves.
Schema::Table shelfTable()
{
    return {
        u"jxc_hjxx"_s,
        {
            {u"hj_sn"_s, u"varchar(8)"_s},
            {u"hj_name"_s, u"nvarchar(64)"_s},
            {u"hj_wz"_s, u"nvarchar(32)"_s},
            {u"hj_flag"_s, u"varchar(1)"_s},
        },
        {
            {u"hj_sn"_s, u"hj_name"_s, u"hj_wz"_s, u"hj_flag"_s},
            {
                {u"100001"_s, u"默认货架"_s, u"默认位置"_s, u"1"_s},
            },
        },
        {},
    };
}

// Customer prices: one row per customer and goods, either the last price
// written by a posted sale or a quote kept in the customer price window.
Schema::Table customerPriceTable()
{
    return {
        u"jxc_khbj"_s,
        {
            {u"g_sn"_s, u"varchar(32)"_s},
            {u"kh_sn"_s, u"varchar(8)"_s},
            {u"kb_dj"_s, u"numeric(28,6)"_s},
            {u"kb_date"_s, u"varchar(32)"_s},
            {u"kb_note"_s, u"nvarchar(32)"_s},
            {u"a_name"_s, u"nvarchar(32)"_s},
        },
        {},
        {
            // Every sale line looks up its customer's quote.
            Schema::Index{{u"kh_sn"_s, u"g_sn"_s}, {}},
        },
    };
}

// Extra barcodes of goods, used when auxiliary units are switched on.
Schema::Table extraBarcodeTable()
{
    return {
        u"jxc_goodstm"_s,
        {
            {u"g_sn"_s, u"varchar(32)"_s},
            {u"g_sptm"_s, u"varchar(64)"_s},
        },
        {},
        {
            Schema::Index{{u"g_sptm"_s}, {}},
        },
    };
}

// Auxiliary units of goods, used when auxiliary units are switched on: one
// such unit holds g_zhxs base units and has its own barcode and prices.
Schema::Table auxiliaryUnitTable()
{
    return {
        u"jxc_goodsdw"_s,
        {
            {u"g_sn"_s, u"varchar(32)"_s},
            {u"dw_name"_s, u"nvarchar(64)"_s},
            {u"g_sptm"_s, u"varchar(64)"_s},
            {u"g_zhxs"_s, u"numeric(28,6)"_s},
            {u"g_jj"_s, u"numeric(28,6)"_s},
            {u"g_sj"_s, u"numeric(28,6)"_s},
            {u"g_sj1"_s, u"numeric(28,6)"_s},
            {u"g_sj2"_s, u"numeric(28,6)"_s},
            {u"g_sj3"_s, u"numeric(28,6)"_s},
            {u"g_sj4"_s, u"numeric(28,6)"_s},
            {u"g_sj5"_s, u"numeric(28,6)"_s},
            {u"g_lsj"_s, u"numeric(28,6)"_s},
            {u"g_scjj"_s, u"numeric(28,6)"_s},
            {u"g_cbj"_s, u"numeric(28,6)"_s},
            {u"g_pjjj"_s, u"numeric(28,6)"_s},
        },
        {},
        {
            Schema::Index{{u"g_sptm"_s}, {}},
        },
    };
}

} // namespace

// In the order in which a new account set creates them; the system and
// document tables are created in between.
QList<Schema::Table> Schema::masterTables()
{
    return {
        goodsClassTable(),
        goodsTable(),
        colorTable(),
        unitTable(),
        modelTable(),
        supplierTable(),
        importFieldTable(),
        importMappingTable(),
        importRowTable(),
        supplierTypeTable(),
        regionTable(),
        customerTable(),
        customerTypeTable(),
        departmentTable(),
        ingredientTable(),
        shelfTable(),
        customerPriceTable(),
        extraBarcodeTable(),
        auxiliaryUnitTable(),
    };
}
