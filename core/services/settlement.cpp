#include "settlement.h"

#include "clock.h"
#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/posting.h"
#include "services/goods.h"
#include "services/session.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace Settlement {

namespace {

// One settled document kind: the count and amount of its reviewed headers,
// and the quantity of their lines. Each statement ends in a condition on the
// header's date that takes one bound value, the day after the settlement
// date. The stock taking reads all three from its header (quantity: the
// counted quantities, amount: the book quantities).
struct Summary
{
    QString kind;       // nj_xm
    QString countSql;   // ds and je
    QString quantitySql; // sl; "" when countSql also gives sl
};

const QList<Summary> &summaryKinds()
{
    static const QList<Summary> kinds = {
        {u"采购进货单"_s,
         u"select count(*) as ds, sum(j_yfje) as je from jxc_jhd where j_status=1 and j_jhrq<?"_s,
         u"select sum(a.jh_sl) as sl from jxc_jhsp a, jxc_jhd b "
         "where b.j_status=1 and a.gl_djh=b.gl_djh and b.j_jhrq<?"_s},
        {u"采购退货单"_s,
         u"select count(*) as ds, sum(-1*th_yfje) as je from jxc_thd where th_status=1 and th_thrq<?"_s,
         u"select sum(a.th_sl) as sl from jxc_thsp a, jxc_thd b "
         "where b.th_status=1 and a.gl_djh=b.gl_djh and b.th_thrq<?"_s},
        {u"商品销售单"_s,
         u"select count(*) as ds, sum(ls_yfje) as je from jxc_lsxsd where ls_status=1 and ls_xsrq<?"_s,
         u"select sum(a.ls_sl) as sl from jxc_lsxssp a, jxc_lsxsd b "
         "where b.ls_status=1 and a.gl_djh=b.gl_djh and b.ls_xsrq<?"_s},
        {u"顾客退货单"_s,
         u"select count(*) as ds, sum(-1*th_yfje) as je from jxc_xsthd where th_status=1 and th_xsrq<?"_s,
         u"select sum(a.th_sl) as sl from jxc_xsthsp a, jxc_xsthd b "
         "where b.th_status=1 and a.gl_djh=b.gl_djh and b.th_xsrq<?"_s},
        {u"库存盘点单"_s,
         u"select count(*) as ds, sum(pd_sl) as sl, sum(kc_sl) as je from jxc_kcpd "
         "where pd_status=1 and pd_rq<?"_s,
         QString()},
        {u"部门领用单"_s,
         u"select count(*) as ds, sum(ly_zje) as je from jxc_bmlyd "
         "where ly_status=1 and gl_djh like 'LY%' and ly_rq<?"_s,
         u"select sum(a.ly_sl) as sl from jxc_bmlysp a, jxc_bmlyd b "
         "where b.ly_status=1 and b.gl_djh like 'LY%' and a.gl_djh=b.gl_djh and b.ly_rq<?"_s},
        {u"部门退回单"_s,
         u"select count(*) as ds, sum(-1*ly_zje) as je from jxc_bmlyd "
         "where ly_status=1 and gl_djh like 'LT%' and ly_rq<?"_s,
         u"select sum(a.ly_sl) as sl from jxc_bmlysp a, jxc_bmlyd b "
         "where b.ly_status=1 and b.gl_djh like 'LT%' and a.gl_djh=b.gl_djh and b.ly_rq<?"_s},
        {u"生产入库单"_s,
         u"select count(*) as ds, sum(sc_yfje) as je from jxc_scrkd "
         "where sc_status=1 and gl_djh like 'SC%' and sc_rq<?"_s,
         u"select sum(a.sc_sl) as sl from jxc_scrksp a, jxc_scrkd b "
         "where b.sc_status=1 and b.gl_djh like 'SC%' and a.gl_djh=b.gl_djh and b.sc_rq<?"_s},
        {u"生产退库单"_s,
         u"select count(*) as ds, sum(-1*sc_yfje) as je from jxc_scrkd "
         "where sc_status=1 and gl_djh like 'ST%' and sc_rq<?"_s,
         u"select sum(a.sc_sl) as sl from jxc_scrksp a, jxc_scrkd b "
         "where b.sc_status=1 and b.gl_djh like 'ST%' and a.gl_djh=b.gl_djh and b.sc_rq<?"_s},
    };
    return kinds;
}

// The document tables, lines before their headers, with the header's date
// column: every document up to the date goes, whatever its status.
struct DocumentTables
{
    QString lines;
    QString header;
    QString dateColumn;
};

const QList<DocumentTables> &documentTables()
{
    static const QList<DocumentTables> tables = {
        {u"jxc_jhsp"_s, u"jxc_jhd"_s, u"j_jhrq"_s},
        {u"jxc_thsp"_s, u"jxc_thd"_s, u"th_thrq"_s},
        {u"jxc_lsxssp"_s, u"jxc_lsxsd"_s, u"ls_xsrq"_s},
        {u"jxc_xsthsp"_s, u"jxc_xsthd"_s, u"th_xsrq"_s},
        {u"jxc_kcpdsp"_s, u"jxc_kcpd"_s, u"pd_rq"_s},
        {u"jxc_bmlysp"_s, u"jxc_bmlyd"_s, u"ly_rq"_s},
        {u"jxc_scrksp"_s, u"jxc_scrkd"_s, u"sc_rq"_s},
    };
    return tables;
}

// The first day after the settlement date: every statement takes the rows
// stored before it, whatever time of day they carry.
QString dayAfter(const QString &date)
{
    const QDate d = QDate::fromString(date, u"yyyy-MM-dd"_s);
    if (!d.isValid())
        throw DbError(DbError::Kind::Usage, u"Settlement::settle"_s,
                      u"not a settlement date: "_s + date);
    return Clock::dateText(d.addDays(1));
}

// One jxc_nj row (updateNj); a kind without documents stores 0, 0, 0.
void updateNj(Db::Connection &connection, const QString &date, const QString &kind, qint64 ds,
              double sl, double je)
{
    Db::execSql(connection,
                u"insert into jxc_nj (nj_jsrq, nj_year, nj_xm, nj_ds, nj_sl, nj_je) "
                "values (?, ?, ?, ?, ?, ?)"_s,
                {Clock::todayText(), date, kind, ds, sl, je});
}

void summarise(Db::Connection &connection, const QString &date, const QString &next)
{
    for (const Summary &s : summaryKinds()) {
        const Db::Rows counted = Db::openQuerySelect(connection, s.countSql, {next});
        const qint64 ds = counted[0].integer(u"ds"_s);
        const double je = counted[0].number(u"je"_s);
        const double sl = s.quantitySql.isEmpty()
            ? counted[0].number(u"sl"_s)
            : Db::openQuerySelect(connection, s.quantitySql, {next})[0].number(u"sl"_s);
        updateNj(connection, date, s.kind, ds, sl, je);
    }
}

void deleteDocuments(Db::Connection &connection, const QString &next)
{
    Db::execSql(connection, u"delete from jxc_log where log_time<?"_s, {next});
    for (const DocumentTables &t : documentTables()) {
        Db::execSql(connection,
                    u"delete from "_s + t.lines + u" where gl_djh in (select gl_djh from "_s
                        + t.header + u" where "_s + t.dateColumn + u"<?)"_s,
                    {next});
        Db::execSql(connection, u"delete from "_s + t.header + u" where "_s + t.dateColumn + u"<?"_s,
                    {next});
    }
}

// Each goods keeps its last row up to the date, in ledger order (the
// highest id of its latest date), as a `qc` row that sets the stock to what
// it was after that row, at the average and value it had.
void carryStockForward(Db::Connection &connection, const QString &date, const QString &next)
{
    Db::execSql(connection,
                u"delete from jxc_goodslist where gl_kdrq<? and id not in "
                "(select max(x.id) from jxc_goodslist x, (select max(gl_kdrq) as kdrq, g_sn "
                "from jxc_goodslist where gl_kdrq<? group by g_sn) y "
                "where x.g_sn=y.g_sn and x.gl_kdrq=y.kdrq group by x.g_sn)"_s,
                {next, next});
    Db::execSql(connection,
                u"update jxc_goodslist set gl_sl=gl_kc, gl_dj=gl_pjjj, gl_zje=gl_kczje, "
                "gl_sqje=gl_kczje, gl_sqsl=gl_kc, gl_djh='', gl_flag='qc', ghs_name=?, gl_note=?, "
                "gl_kdrq=? where gl_kdrq<?"_s,
                {Texts::carryForward, Texts::carryForward, date, next});
}

// Each partner whose balance at the date is not 0 keeps its last row up to
// the date (the highest id of its latest date), with the balance as the
// amount due; the ids kept are staged in the operator's scratch rows.
void carryBalancesForward(Db::Connection &connection, const QString &date, const QString &next)
{
    const QString operatorName = Session::state().curOperatorName;
    Goods::clearTempLines(connection);
    for (const QString &partyKind : {u"ghs"_s, u"kh"_s}) {
        Db::execSql(connection,
                    u"insert into jxc_tempspxf (ts_sl, a_name) "
                    "select k.id, ? from jxc_ysyfk k where k.k_ljje<>0 and k.id in "
                    "(select max(x.id) from jxc_ysyfk x, (select max(k_rq) as rq, k_ghskh "
                    "from jxc_ysyfk where k_type=? and k_rq<? group by k_ghskh) y "
                    "where x.k_type=? and x.k_ghskh=y.k_ghskh and x.k_rq=y.rq group by x.k_ghskh)"_s,
                    {operatorName, partyKind, next, partyKind});
    }
    Db::execSql(connection,
                u"delete from jxc_ysyfk where k_rq<? and id not in "
                "(select ts_sl from jxc_tempspxf where a_name=? and ts_sl is not null)"_s,
                {next, operatorName});
    Db::execSql(connection,
                u"update jxc_ysyfk set gl_djh='', k_yfje=k_ljje, k_sfje=0, k_yhje=0, k_qcje=0, "
                "k_djtxt=?, k_note=?, k_rq=? where k_rq<?"_s,
                {Texts::carryForward, Texts::carryForward, date, next});
    Goods::clearTempLines(connection);
}

} // namespace

QDate defaultDate()
{
    return QDate(Clock::today().year() - 1, 12, 31);
}

namespace {

bool settledOn(Db::Connection &connection, const QString &date)
{
    return Db::exists(connection, u"select 1 from jxc_nj where nj_year>=? limit 1"_s, {date});
}

} // namespace

bool isSettled(const QString &date)
{
    return settledOn(Db::accountSet(), date);
}

QString repeatRefusal(const QString &date)
{
    return date + Texts::repeatSuffix;
}

Db::Rows summaries()
{
    return Db::openQuerySelect(u"select * from jxc_nj order by nj_year desc, id"_s);
}

void settle(const QString &date)
{
    settle(date, Db::accountSet());
}

void settle(const QString &date, Db::Connection &connection)
{
    const QString next = dayAfter(date);
    Db::Tx tx(connection);
    // Another workstation may have settled while the question was shown.
    if (settledOn(connection, date))
        throw Ledger::Refusal(repeatRefusal(date));
    summarise(connection, date, next);
    deleteDocuments(connection, next);
    carryStockForward(connection, date, next);
    carryBalancesForward(connection, date, next);
    Db::execSql(connection, u"delete from jxc_ysyfk_dj where k_rq<?"_s, {next});
    tx.commit();
}

} // namespace Settlement
