/*
 * Picks the tip of jxc_mryt to show and records it. tipOfTheDay, next and previous each choose one
 * row by id and pass it to remember. remember clears every other row's state and marks the chosen
 * row with state '1' and today's date, in its own Db::Tx. An empty table gives the Tip with id 0
 * and writes nothing.
 */
#include "dailytips.h"

#include "clock.h"
#include "db/rows.h"
#include "db/sql.h"
#include "db/tx.h"

using namespace Qt::Literals::StringLiterals;

namespace DailyTip {

namespace {

Tip firstOf(const Db::Rows &rows)
{
    if (rows.isEmpty())
        return {};
    return {rows[0].integer(u"id"_s), rows[0].text(u"mr_ts"_s)};
}

Tip select(const QString &sql, const Db::Params &params = {})
{
    return firstOf(Db::openQuerySelect(sql, params));
}

// Marks the tip as the one shown last, today.
Tip remember(const Tip &tip)
{
    if (tip.id == 0)
        return tip;
    Db::Tx tx;
    // Clearing first, NULL states included, leaves exactly one row marked '1' once the next
    // statement has run.
    Db::execSql(u"UPDATE jxc_mryt SET mr_state = '0' WHERE mr_state <> '0' OR mr_state IS NULL"_s);
    Db::execSql(u"UPDATE jxc_mryt SET mr_state = '1', mr_rq = ? WHERE id = ?"_s,
                {Clock::todayText(), tip.id});
    tx.commit();
    return tip;
}

Tip after(qint64 id)
{
    Tip tip = select(u"SELECT id, mr_ts FROM jxc_mryt WHERE id > ? ORDER BY id LIMIT 1"_s, {id});
    // No larger id means wrapping round to the smallest, so the first tip follows the last;
    // after(0) gives the first tip.
    if (tip.id == 0)
        tip = select(u"SELECT id, mr_ts FROM jxc_mryt ORDER BY id LIMIT 1"_s);
    return tip;
}

} // namespace

Tip tipOfTheDay()
{
    const Db::Rows last = Db::openQuerySelect(
        u"SELECT id, mr_ts, mr_rq FROM jxc_mryt WHERE mr_state = '1' ORDER BY id LIMIT 1"_s);
    // Shown today already: the same tip again, its mark rewritten. Otherwise the tip after the
    // last one shown, or after id 0 when no row is marked.
    if (!last.isEmpty() && last[0].text(u"mr_rq"_s) == Clock::todayText())
        return remember(firstOf(last));
    return remember(after(last.isEmpty() ? 0 : last[0].integer(u"id"_s)));
}

Tip next(qint64 id)
{
    return remember(after(id));
}

Tip previous(qint64 id)
{
    Tip tip = select(u"SELECT id, mr_ts FROM jxc_mryt WHERE id < ? ORDER BY id DESC LIMIT 1"_s,
                     {id});
    if (tip.id == 0)
        tip = select(u"SELECT id, mr_ts FROM jxc_mryt ORDER BY id DESC LIMIT 1"_s);
    return remember(tip);
}

void setShowAtStart(bool on)
{
    Db::Tx tx;
    Db::execSql(u"UPDATE jxc_xtcs SET cs_mryt = ?"_s, {on ? 1 : 0});
    tx.commit();
}

} // namespace DailyTip
