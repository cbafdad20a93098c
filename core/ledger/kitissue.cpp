#include "kitissue.h"

#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"

using namespace Qt::Literals::StringLiterals;

namespace KitIssue {

namespace {

[[noreturn]] void noMap(const QString &kind)
{
    throw DbError(DbError::Kind::Usage, u"issueKit"_s, u"no kit column map for kind "_s + kind);
}

} // namespace

bool ingredientsShort(const QString &kit, double kits)
{
    return Db::exists(u"select 1 from jxc_goods a join jxc_plxx b on a.g_sn=b.pl_gsn "
                      u"where b.g_sn=? and coalesce(a.g_kc,0)-coalesce(b.pl_sl,0)*?<0 limit 1"_s,
                      {kit, kits});
}

QString note(const QString &kind, const QString &kitName, double kits)
{
    if (kind != u"LY"_s)
        noMap(kind);
    return kitName + u"：【数量："_s + Db::numberText(kits) + u"】  配料领用出库。"_s;
}

Documents::Added issueKit(const QString &kind, const QString &number, const QString &date,
                          const QString &kit, double kits)
{
    if (kind != u"LY"_s)
        noMap(kind);
    const bool round = Session::isTrue(Session::state().paramRoundTotals);
    Db::Tx tx;
    const Db::Rows ingredients = Db::openQuerySelect(
        u"select b.pl_gsn, coalesce(b.pl_sl,0) as pl_sl, coalesce(a.g_pjjj,0) as g_pjjj, "
        u"a.dw_name, a.g_sptm from jxc_plxx b join jxc_goods a on a.g_sn=b.pl_gsn "
        u"where b.g_sn=? order by b.id"_s,
        {kit});
    QList<Documents::LineInput> lines;
    for (const Db::Row r : ingredients) {
        Documents::LineInput line;
        line.goods = r.text(u"pl_gsn"_s);
        line.qty = r.number(u"pl_sl"_s) * kits;
        line.price = r.number(u"g_pjjj"_s);
        line.factor = 1;
        line.unit = r.text(u"dw_name"_s);
        line.barcode = r.text(u"g_sptm"_s);
        const double amount = line.price * line.qty;
        line.amount = round ? Db::round(amount, 2) : amount;
        lines << line;
    }
    Documents::discardEntry(kind, number);
    Documents::Added added;
    added.number = number;
    if (!lines.isEmpty())
        added = Documents::addEntryLines(kind, number, date, lines);
    tx.commit();
    return added;
}

} // namespace KitIssue
