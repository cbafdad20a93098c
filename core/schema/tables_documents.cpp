/*
 * Builds the document group of the account-set schema as plain Schema::Table values: the stock and
 * receivable/payable ledgers, the header and line tables of each document kind, the money
 * documents, the scan-code payment records, the report and barcode work tables, and the scratch
 * tables for goods being edited. Each table comes from the local helper below, which takes a name,
 * the columns and a list of index column lists. Schema::createTable later turns each value into
 * DDL and indexes, and Schema::allTables places this group among the system and master tables.
 * Nothing here touches a database; the functions only build values.
 */
#include "tabledef.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// One table: its columns in creation order, then its indexes, each given as
// the list of columns it covers.
Schema::Table table(const QString &name, QList<Schema::Column> columns,
                    const QList<QStringList> &indexes = {})
{
    // Only the name, columns and indexes are set below. The defaults member stays
    // default-constructed, with no columns and no rows, so no table built by this helper has
    // default rows to insert when it is created.
    Schema::Table t;
    // This name is the table's SQLite name. Schema::createTable drops and re-creates the table
    // under it, and each derived index name is built from it together with the index's columns.
    t.name = name;
    // The column list is taken by value and moved in, so the braced list written at each call site
    // is not copied a second time. Its order is kept as given, and that order is the column order
    // in the created table. The key column is not part of this list.
    t.columns = std::move(columns);
    // Each column list becomes an Index with an empty name, so every index here gets a name
    // derived from the table and its columns. The column order inside a list is the index's key
    // order. For example, {g_sn, gl_kdrq, id} on the stock ledger sorts rows by goods, then by
    // date, then by id. A table given no list, such as jxc_wxfk, jxc_jxchz or jxc_tm, gets no
    // secondary index.
    for (const QStringList &indexColumns : indexes)
        t.indexes.append(Schema::Index{indexColumns, QString()});
    // The Table is returned by value. Every call builds a fresh, independent definition, so the
    // lists below share no state between tables.
    return t;
}

} // namespace

// Documents, the two ledgers, scan-code payment records and the per-operator
// work tables. All are created empty and re-created by every data clearing.
//
// Every document is a header table plus a line table joined by `gl_djh`, so
// each of them is indexed on it. The stock ledger is walked per goods in
// (date, id) order and the receivable/payable ledger per party in (date, id)
// order; their indexes follow those walks. Barcode columns are indexed
// because scanning looks goods up by them.
QList<Schema::Table> Schema::documentTables()
{
    // The tables are listed in the order they are created within this group. Index lists may name
    // `id`, the key column that the create statement adds, although no column list here contains
    // it. For the receivable/payable ledger, the index {k_type, k_ghskh, k_rq, id} keeps one
    // side's rows for one party in date order. Ties within one date fall back to id order, and
    // because AUTOINCREMENT never reuses an id, two rows posted on the same date come back in
    // posting order. No table gets a uniqueness rule from these definitions; only the secondary
    // indexes listed are created.
    return {
        // Stock ledger: one row per goods per posted document line, plus
        // opening and carried-forward rows, with the running stock, average
        // cost and stock value after each row.
        table(u"jxc_goodslist"_s,
            {
                {u"gl_flag"_s, u"varchar(8)"_s},
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"gl_kdrq"_s, u"varchar(32)"_s},
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"g_name"_s, u"nvarchar(64)"_s},
                {u"g_jm"_s, u"varchar(32)"_s},
                {u"dw_name"_s, u"nvarchar(64)"_s},
                {u"gl_dj"_s, u"numeric(28,6)"_s},
                {u"gl_cbj"_s, u"numeric(28,6)"_s},
                {u"gl_zcb"_s, u"numeric(28,6)"_s},
                {u"gl_sl"_s, u"numeric(28,6)"_s},
                {u"gl_dzl"_s, u"numeric(28,6)"_s},
                {u"gl_zje"_s, u"numeric(28,6)"_s},
                {u"gl_lr"_s, u"numeric(28,6)"_s},
                {u"gl_qxsl"_s, u"numeric(28,6)"_s},
                {u"gl_kc"_s, u"numeric(28,6)"_s},
                {u"gl_pjjj"_s, u"numeric(28,6)"_s},
                {u"gl_kczje"_s, u"numeric(28,6)"_s},
                {u"gl_sqsl"_s, u"numeric(28,6)"_s},
                {u"gl_sqje"_s, u"numeric(28,6)"_s},
                {u"gl_checker"_s, u"nvarchar(32)"_s},
                {u"gl_chkrq"_s, u"varchar(32)"_s},
                {u"u_name"_s, u"nvarchar(32)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"ck_sn"_s, u"varchar(8)"_s},
                {u"ck_name"_s, u"nvarchar(64)"_s},
                {u"ghs_sn"_s, u"varchar(8)"_s},
                {u"ghs_name"_s, u"nvarchar(128)"_s},
                {u"gg_name"_s, u"nvarchar(64)"_s},
                {u"color_name"_s, u"nvarchar(64)"_s},
                {u"gl_sysl"_s, u"numeric(28,6)"_s},
                {u"id2"_s, u"int"_s},
                {u"gl_djh2"_s, u"varchar(16)"_s},
                {u"gl_fdmc"_s, u"varchar(64)"_s},
                {u"gl_note"_s, u"nvarchar(200)"_s},
                {u"gl_bz"_s, u"nvarchar(64)"_s},
                {u"gl_dqkc"_s, u"numeric(28,6)"_s},
                {u"t_ph"_s, u"nvarchar(64)"_s},
                {u"t_zp"_s, u"nvarchar(16)"_s},
                {u"t_scrq"_s, u"varchar(16)"_s},
                {u"g_xlh"_s, u"text"_s},
            },
            {
                {u"g_sn"_s, u"gl_kdrq"_s, u"id"_s},
                {u"gl_djh"_s},
                // Stock taking asks whether anything was posted after a date.
                {u"gl_kdrq"_s},
                // The statistics list a date range of some kinds, or of one
                // party.
                {u"gl_flag"_s, u"gl_kdrq"_s},
                {u"ghs_sn"_s, u"gl_kdrq"_s},
            }),

        // Purchase receipt lines.
        table(u"jxc_jhsp"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"jh_dj"_s, u"numeric(28,6)"_s},
                {u"jh_sl"_s, u"numeric(28,6)"_s},
                {u"jh_zje"_s, u"numeric(28,6)"_s},
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"jh_zsl"_s, u"numeric(28,6)"_s},
                {u"g_zhxs"_s, u"numeric(28,6)"_s},
                {u"id2"_s, u"int"_s},
                {u"dw_name"_s, u"nvarchar(64)"_s},
                {u"g_sptm"_s, u"varchar(64)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"t_ph"_s, u"nvarchar(64)"_s},
                {u"t_scrq"_s, u"varchar(16)"_s},
                {u"g_xlh"_s, u"text"_s},
            },
            {
                {u"gl_djh"_s},
                {u"g_sptm"_s},
            }),

        // Purchase receipt headers: supplier, amounts due and paid, review
        // state and how the remainder is settled.
        table(u"jxc_jhd"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"ghs_sn"_s, u"varchar(8)"_s},
                {u"ck_sn"_s, u"varchar(8)"_s},
                {u"j_jhrq"_s, u"varchar(32)"_s},
                {u"j_yfje"_s, u"numeric(28,6)"_s},
                {u"j_sfje"_s, u"numeric(28,6)"_s},
                {u"u_sn"_s, u"varchar(8)"_s},
                {u"j_note"_s, u"nvarchar(200)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"j_status"_s, u"int"_s},
                {u"j_checker"_s, u"nvarchar(32)"_s},
                {u"j_chkrq"_s, u"varchar(16)"_s},
                {u"j_yhje"_s, u"numeric(28,6)"_s},
                {u"j_hkje"_s, u"numeric(28,6)"_s},
                {u"j_th"_s, u"int"_s},
                {u"j_jsfs"_s, u"int"_s},
            },
            {
                {u"gl_djh"_s},
            }),

        // Scratch lines of the goods pickers, line editors and template
        // imports, one set per operator.
        table(u"jxc_tempspxf"_s,
            {
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"ts_dj"_s, u"numeric(28,6)"_s},
                {u"ts_cbj"_s, u"numeric(28,6)"_s},
                {u"ts_zcb"_s, u"numeric(28,6)"_s},
                {u"ts_cbj2"_s, u"numeric(28,6)"_s},
                {u"ts_sl"_s, u"numeric(28,6)"_s},
                {u"ts_zje"_s, u"numeric(28,6)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"ts_dzl"_s, u"numeric(28,6)"_s},
                {u"t_jhrq"_s, u"varchar(32)"_s},
                {u"ts_zsl"_s, u"numeric(28,6)"_s},
                {u"g_zhxs"_s, u"numeric(28,6)"_s},
                {u"dw_name"_s, u"nvarchar(64)"_s},
                {u"g_sptm"_s, u"varchar(64)"_s},
                {u"ts_zhdj"_s, u"numeric(28,6)"_s},
                {u"ts_note"_s, u"nvarchar(200)"_s},
                {u"ghs_sn"_s, u"varchar(8)"_s},
                {u"t_ph"_s, u"nvarchar(64)"_s},
                {u"t_zp"_s, u"nvarchar(16)"_s},
                {u"t_scrq"_s, u"varchar(16)"_s},
                {u"hy_sn"_s, u"varchar(8)"_s},
                {u"g_xlh"_s, u"text"_s},
            },
            {
                {u"a_name"_s},
                {u"g_sptm"_s},
            }),

        // Scan-code payment records of sales; the column names are the
        // payment gateway's field names.
        table(u"jxc_wxfk"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"auth_code"_s, u"varchar(32)"_s},
                {u"out_trade_no"_s, u"varchar(32)"_s},
                {u"total_fee"_s, u"numeric(28,6)"_s},
                {u"refund_fee"_s, u"numeric(28,6)"_s},
                {u"mch_create_ip"_s, u"varchar(16)"_s},
                {u"service"_s, u"varchar(64)"_s},
                {u"out_refund_no"_s, u"varchar(32)"_s},
                {u"err_code"_s, u"varchar(32)"_s},
                {u"err_msg"_s, u"nvarchar(32)"_s},
                {u"refund_id"_s, u"varchar(64)"_s},
                {u"trade_type"_s, u"varchar(32)"_s},
                {u"transaction_id"_s, u"varchar(64)"_s},
                {u"out_transaction_id"_s, u"varchar(64)"_s},
                {u"mch_id"_s, u"varchar(32)"_s},
                {u"time_end"_s, u"varchar(32)"_s},
                {u"wx_flag"_s, u"varchar(4)"_s},
                {u"wx_time"_s, u"varchar(32)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
            }),

        // Purchase return headers: supplier, amounts due from the supplier
        // and received, review state.
        table(u"jxc_thd"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"ghs_sn"_s, u"varchar(8)"_s},
                {u"ck_sn"_s, u"varchar(8)"_s},
                {u"th_thrq"_s, u"varchar(32)"_s},
                {u"th_yfje"_s, u"numeric(28,6)"_s},
                {u"th_sfje"_s, u"numeric(28,6)"_s},
                {u"th_hkje"_s, u"numeric(28,6)"_s},
                {u"u_sn"_s, u"varchar(8)"_s},
                {u"th_note"_s, u"nvarchar(200)"_s},
                {u"th_status"_s, u"int"_s},
                {u"th_checker"_s, u"nvarchar(32)"_s},
                {u"th_chkrq"_s, u"varchar(32)"_s},
                {u"th_jsfs"_s, u"int"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"th_qk"_s, u"bit"_s},
            },
            {
                {u"gl_djh"_s},
            }),

        // Purchase return lines.
        table(u"jxc_thsp"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"th_dj"_s, u"numeric(28,6)"_s},
                {u"th_sl"_s, u"numeric(28,6)"_s},
                {u"th_zje"_s, u"numeric(28,6)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"th_zsl"_s, u"numeric(28,6)"_s},
                {u"g_zhxs"_s, u"numeric(28,6)"_s},
                {u"id2"_s, u"int"_s},
                {u"dw_name"_s, u"nvarchar(64)"_s},
                {u"g_sptm"_s, u"varchar(64)"_s},
                {u"t_ph"_s, u"nvarchar(64)"_s},
                {u"t_scrq"_s, u"varchar(16)"_s},
                {u"g_xlh"_s, u"text"_s},
            },
            {
                {u"gl_djh"_s},
                {u"g_sptm"_s},
            }),

        // Sales lines, with discount, cost and the gift mark.
        table(u"jxc_lsxssp"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"ls_dj"_s, u"numeric(28,6)"_s},
                {u"ls_sl"_s, u"numeric(28,6)"_s},
                {u"ls_zje"_s, u"numeric(28,6)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"ls_dzl"_s, u"numeric(28,6)"_s},
                {u"id2"_s, u"int"_s},
                {u"ls_zhje"_s, u"numeric(28,6)"_s},
                {u"ls_dhdj"_s, u"numeric(28,6)"_s},
                {u"ls_cbj"_s, u"numeric(28,6)"_s},
                {u"ls_zcb"_s, u"numeric(28,6)"_s},
                {u"ls_cbj2"_s, u"numeric(28,6)"_s},
                {u"ls_zsl"_s, u"numeric(28,6)"_s},
                {u"g_zhxs"_s, u"numeric(28,6)"_s},
                {u"dw_name"_s, u"nvarchar(64)"_s},
                {u"g_sptm"_s, u"varchar(64)"_s},
                {u"ls_dhbz"_s, u"int"_s},
                {u"ghs_sn"_s, u"varchar(8)"_s},
                {u"gl_djh2"_s, u"varchar(16)"_s},
                {u"t_ph"_s, u"nvarchar(64)"_s},
                {u"t_zp"_s, u"nvarchar(16)"_s},
                {u"t_scrq"_s, u"varchar(16)"_s},
                {u"ls_ygmc"_s, u"varchar(64)"_s},
                {u"g_xlh"_s, u"text"_s},
            },
            {
                {u"gl_djh"_s},
                {u"g_sptm"_s},
            }),

        // Sales headers: customer, amounts due and received, review state
        // and how the remainder is settled.
        table(u"jxc_lsxsd"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"kh_sn"_s, u"varchar(8)"_s},
                {u"ck_sn"_s, u"varchar(8)"_s},
                {u"ls_xsrq"_s, u"varchar(32)"_s},
                {u"ls_yfje"_s, u"numeric(28,6)"_s},
                {u"ls_sfje"_s, u"numeric(28,6)"_s},
                {u"u_sn"_s, u"varchar(8)"_s},
                {u"ls_note"_s, u"nvarchar(200)"_s},
                {u"ls_status"_s, u"int"_s},
                {u"ls_checker"_s, u"nvarchar(32)"_s},
                {u"ls_chkrq"_s, u"varchar(16)"_s},
                {u"ls_zftype"_s, u"varchar(32)"_s},
                {u"ls_transactionid"_s, u"varchar(64)"_s},
                {u"ls_jsfs"_s, u"int"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"gl_djh2"_s, u"varchar(16)"_s},
                {u"ls_yhje"_s, u"numeric(28,6)"_s},
                {u"ls_hkje"_s, u"numeric(28,6)"_s},
                {u"ls_th"_s, u"int"_s},
                {u"ls_qk"_s, u"bit"_s},
                {u"ls_fdmc"_s, u"varchar(32)"_s},
            },
            {
                {u"gl_djh"_s},
            }),

        // Sales return lines.
        table(u"jxc_xsthsp"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"th_dj"_s, u"numeric(28,6)"_s},
                {u"th_sl"_s, u"numeric(28,6)"_s},
                {u"th_zje"_s, u"numeric(28,6)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"th_dzl"_s, u"numeric(28,6)"_s},
                {u"th_zhje"_s, u"numeric(28,6)"_s},
                {u"th_cbj"_s, u"numeric(28,6)"_s},
                {u"th_zcb"_s, u"numeric(28,6)"_s},
                {u"th_zsl"_s, u"numeric(28,6)"_s},
                {u"g_zhxs"_s, u"numeric(28,6)"_s},
                {u"id2"_s, u"int"_s},
                {u"dw_name"_s, u"nvarchar(64)"_s},
                {u"g_sptm"_s, u"varchar(64)"_s},
                {u"t_ph"_s, u"nvarchar(64)"_s},
                {u"t_scrq"_s, u"varchar(16)"_s},
                {u"g_xlh"_s, u"text"_s},
            },
            {
                {u"gl_djh"_s},
                {u"g_sptm"_s},
            }),

        // Sales return headers: customer, amounts due to the customer and
        // refunded, review state.
        table(u"jxc_xsthd"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"kh_sn"_s, u"varchar(8)"_s},
                {u"ck_sn"_s, u"varchar(8)"_s},
                {u"th_xsrq"_s, u"varchar(32)"_s},
                {u"th_yfje"_s, u"numeric(28,6)"_s},
                {u"th_sfje"_s, u"numeric(28,6)"_s},
                {u"th_hkje"_s, u"numeric(28,6)"_s},
                {u"u_sn"_s, u"varchar(8)"_s},
                {u"th_note"_s, u"nvarchar(200)"_s},
                {u"th_status"_s, u"int"_s},
                {u"th_checker"_s, u"nvarchar(32)"_s},
                {u"th_chkrq"_s, u"varchar(32)"_s},
                {u"th_jsfs"_s, u"int"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"th_qk"_s, u"bit"_s},
                {u"th_zt"_s, u"varchar(32)"_s},
                {u"th_fdmc"_s, u"varchar(50)"_s},
                {u"th_lr"_s, u"numeric(28,6)"_s},
            },
            {
                {u"gl_djh"_s},
            }),

        // Receivable/payable ledger: one row per amount raising or lowering
        // a supplier's or customer's balance, with the running balance.
        table(u"jxc_ysyfk"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"k_rq"_s, u"varchar(32)"_s},
                {u"k_fkfs"_s, u"varchar(32)"_s},
                {u"k_yfje"_s, u"numeric(28,6)"_s},
                {u"k_sfje"_s, u"numeric(28,6)"_s},
                {u"k_qcje"_s, u"numeric(28,6)"_s},
                {u"k_yhje"_s, u"numeric(28,6)"_s},
                {u"k_ljje"_s, u"numeric(28,6)"_s},
                {u"k_flag"_s, u"int"_s},
                {u"k_type"_s, u"varchar(4)"_s},
                {u"k_djlx"_s, u"varchar(4)"_s},
                {u"k_djtxt"_s, u"nvarchar(16)"_s},
                {u"gl_djh2"_s, u"varchar(16)"_s},
                {u"k_note"_s, u"nvarchar(200)"_s},
                {u"u_sn"_s, u"varchar(8)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"k_ghskh"_s, u"varchar(8)"_s},
            },
            {
                {u"k_type"_s, u"k_ghskh"_s, u"k_rq"_s, u"id"_s},
                {u"gl_djh"_s},
                // The account ledgers of one side over a date range.
                {u"k_type"_s, u"k_rq"_s},
            }),

        // Production receipt and production return headers (sc_flag 1 and
        // -1).
        table(u"jxc_scrkd"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"ghs_sn"_s, u"varchar(8)"_s},
                {u"de_sn"_s, u"varchar(8)"_s},
                {u"ck_sn"_s, u"varchar(8)"_s},
                {u"sc_rq"_s, u"varchar(32)"_s},
                {u"sc_yfje"_s, u"numeric(28,6)"_s},
                {u"sc_sfje"_s, u"numeric(28,6)"_s},
                {u"sc_status"_s, u"int"_s},
                {u"sc_checker"_s, u"nvarchar(32)"_s},
                {u"sc_chkrq"_s, u"varchar(32)"_s},
                {u"sc_flag"_s, u"int"_s},
                {u"u_sn"_s, u"varchar(8)"_s},
                {u"sc_note"_s, u"nvarchar(200)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"sc_sn2"_s, u"varchar(16)"_s},
                {u"sc_yhje"_s, u"numeric(28,6)"_s},
            },
            {
                {u"gl_djh"_s},
            }),

        // Production receipt and production return lines.
        table(u"jxc_scrksp"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"sc_dj"_s, u"numeric(28,6)"_s},
                {u"sc_sl"_s, u"numeric(28,6)"_s},
                {u"sc_zje"_s, u"numeric(28,6)"_s},
                {u"sc_flag"_s, u"int"_s},
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"sc_zsl"_s, u"numeric(28,6)"_s},
                {u"g_zhxs"_s, u"numeric(28,6)"_s},
                {u"id2"_s, u"int"_s},
                {u"dw_name"_s, u"nvarchar(64)"_s},
                {u"g_sptm"_s, u"varchar(64)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"t_ph"_s, u"nvarchar(64)"_s},
                {u"t_scrq"_s, u"varchar(16)"_s},
                {u"g_xlh"_s, u"text"_s},
            },
            {
                {u"gl_djh"_s},
                {u"g_sptm"_s},
            }),

        // Department requisition and requisition return headers (ly_flag 1
        // and -1).
        table(u"jxc_bmlyd"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"ck_sn"_s, u"varchar(8)"_s},
                {u"de_sn"_s, u"varchar(8)"_s},
                {u"ly_rq"_s, u"varchar(32)"_s},
                {u"ly_sl"_s, u"numeric(28,6)"_s},
                {u"ly_zje"_s, u"numeric(28,6)"_s},
                {u"ly_checker"_s, u"nvarchar(32)"_s},
                {u"ly_chkrq"_s, u"varchar(32)"_s},
                {u"ly_status"_s, u"int"_s},
                {u"u_sn"_s, u"varchar(8)"_s},
                {u"ly_note"_s, u"nvarchar(200)"_s},
                {u"ly_flag"_s, u"int"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
            },
            {
                {u"gl_djh"_s},
            }),

        // Department requisition and requisition return lines; a return line
        // points at the requisition line it returns (id2, gl_djh2).
        table(u"jxc_bmlysp"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"ly_sl"_s, u"numeric(28,6)"_s},
                {u"ly_hhsl"_s, u"numeric(20,6)"_s},
                {u"ly_qxsl"_s, u"numeric(28,6)"_s},
                {u"ly_dj"_s, u"numeric(28,6)"_s},
                {u"ly_zje"_s, u"numeric(28,6)"_s},
                {u"ly_flag"_s, u"int"_s},
                {u"id2"_s, u"int"_s},
                {u"gl_djh2"_s, u"varchar(16)"_s},
                {u"ly_zsl"_s, u"numeric(28,6)"_s},
                {u"g_zhxs"_s, u"numeric(28,6)"_s},
                {u"dw_name"_s, u"nvarchar(64)"_s},
                {u"g_sptm"_s, u"varchar(64)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"t_ph"_s, u"nvarchar(64)"_s},
                {u"t_scrq"_s, u"varchar(16)"_s},
                {u"g_xlh"_s, u"text"_s},
            },
            {
                {u"gl_djh"_s},
                {u"g_sptm"_s},
            }),

        // Stock-taking headers: counted and book quantity totals.
        table(u"jxc_kcpd"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"pd_sl"_s, u"numeric(28,6)"_s},
                {u"kc_sl"_s, u"numeric(28,6)"_s},
                {u"pd_rq"_s, u"varchar(32)"_s},
                {u"pd_status"_s, u"int"_s},
                {u"pd_note"_s, u"nvarchar(200)"_s},
                {u"pd_checker"_s, u"nvarchar(32)"_s},
                {u"pd_chkrq"_s, u"varchar(32)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
            },
            {
                {u"gl_djh"_s},
            }),

        // Stock-taking lines: counted and book quantity per goods.
        table(u"jxc_kcpdsp"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"pd_sl"_s, u"numeric(28,6)"_s},
                {u"kc_sl"_s, u"numeric(28,6)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
            },
            {
                {u"gl_djh"_s},
            }),

        // Work rows of the movement summary report, per operator.
        table(u"jxc_jxchz"_s,
            {
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"hz_txt1"_s, u"nvarchar(32)"_s},
                {u"hz_txt2"_s, u"nvarchar(32)"_s},
                {u"id2"_s, u"int"_s},
                {u"hz_flag"_s, u"varchar(4)"_s},
                {u"hz_kc"_s, u"numeric(28,6)"_s},
                {u"hz_kczje"_s, u"numeric(28,6)"_s},
                {u"hz_rksl"_s, u"numeric(28,6)"_s},
                {u"hz_rkzje"_s, u"numeric(28,6)"_s},
                {u"hz_cksl"_s, u"numeric(28,6)"_s},
                {u"hz_ckzje"_s, u"numeric(28,6)"_s},
                {u"hz_glkc"_s, u"numeric(28,6)"_s},
                {u"hz_glkczje"_s, u"numeric(28,6)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
            }),

        // Barcode labels of the last print, one row per label.
        table(u"jxc_txm"_s,
            {
                {u"tm_code"_s, u"varchar(64)"_s},
            },
            {
                {u"tm_code"_s},
            }),

        // Barcode label queue: goods and number of labels to print.
        table(u"jxc_tm"_s,
            {
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"tm_sl"_s, u"numeric(28,6)"_s},
            }),

        // Money documents: receivable and payable registrations, collections
        // and payments. The ledger's columns plus the review state, which
        // follows the note.
        table(u"jxc_ysyfk_dj"_s,
            {
                {u"gl_djh"_s, u"varchar(16)"_s},
                {u"k_rq"_s, u"varchar(32)"_s},
                {u"k_fkfs"_s, u"varchar(32)"_s},
                {u"k_yfje"_s, u"numeric(28,6)"_s},
                {u"k_sfje"_s, u"numeric(28,6)"_s},
                {u"k_qcje"_s, u"numeric(28,6)"_s},
                {u"k_yhje"_s, u"numeric(28,6)"_s},
                {u"k_ljje"_s, u"numeric(28,6)"_s},
                {u"k_flag"_s, u"int"_s},
                {u"k_type"_s, u"varchar(4)"_s},
                {u"k_djlx"_s, u"varchar(4)"_s},
                {u"k_djtxt"_s, u"nvarchar(16)"_s},
                {u"gl_djh2"_s, u"varchar(16)"_s},
                {u"k_note"_s, u"nvarchar(200)"_s},
                {u"k_check"_s, u"bit"_s},
                {u"k_checker"_s, u"nvarchar(32)"_s},
                {u"k_chkrq"_s, u"varchar(16)"_s},
                {u"u_sn"_s, u"varchar(8)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
                {u"k_ghskh"_s, u"varchar(8)"_s},
            },
            {
                {u"gl_djh"_s},
                // The money documents of one kind over a date range.
                {u"k_djlx"_s, u"k_rq"_s},
            }),

        // Auxiliary units being edited for a goods not yet saved: the
        // columns of the auxiliary units, then the operator.
        table(u"jxc_goodsdwtmp"_s,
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
                {u"a_name"_s, u"nvarchar(32)"_s},
            },
            {
                {u"g_sptm"_s},
            }),

        // Extra barcodes being edited for a goods not yet saved.
        table(u"jxc_goodstmp"_s,
            {
                {u"g_sn"_s, u"varchar(32)"_s},
                {u"g_sptm"_s, u"varchar(64)"_s},
                {u"a_name"_s, u"nvarchar(32)"_s},
            },
            {
                {u"g_sptm"_s},
            }),
    };
}
