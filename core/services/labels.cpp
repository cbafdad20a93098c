/*
 * Keeps a queue table of goods waiting for barcode labels, and expands it into one row per label
 * for printing. The check functions return a refusal text or a question for the window to show.
 * The commands run the same checks again and throw Ledger::Refusal, each inside a Db::Tx that is
 * committed only as its last step. prepareLabels reads the queue, empties jxc_txm and refills it,
 * and returns rows that carry each label's new jxc_txm id.
 */
#include "labels.h"

#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/commands.h"
#include "services/text.h"

using namespace Qt::Literals::StringLiterals;

namespace Labels {

namespace {

// Lets the commands reuse the data-returning checks: a present text becomes a thrown refusal, and
// no text lets the caller go on.
void refuse(const std::optional<QString> &refusal)
{
    if (refusal)
        throw Ledger::Refusal(*refusal);
}

// The goods' own code for a code typed as it stands or as typed text is
// stored (escaped); "" when no goods has it.
QString findGoods(const QString &typed)
{
    const QString code = typed.trimmed();
    // Matches either the trimmed code or its escaped form. When both spellings are stored, the
    // third parameter sorts the exact typed match first.
    return Db::getSqlValue(u"select g_sn from jxc_goods where g_sn=? or g_sn=? order by g_sn=? desc limit 1"_s,
                           {code, Text::sanitizeText(code), code});
}

bool isQueued(const QString &goodsSN)
{
    return Db::exists(u"select 1 from jxc_tm where g_sn=?"_s, {goodsSN});
}

} // namespace

Db::Rows queue()
{
    return Db::openQuerySelect(
        u"select a.id, a.g_sn, b.g_name, b.g_sptm, b.g_sj, a.tm_sl from jxc_tm a "
        "join jxc_goods b on a.g_sn=b.g_sn order by a.id"_s);
}

Db::Rows offeredGoods()
{
    return Db::openQuerySelect(
        u"select g_sn, g_name, g_jm, g_sptm, g_sj from jxc_goods "
        "where g_sn<>'00000000' and g_jy=0 and coalesce(g_sptm,'')<>'' order by g_sn"_s);
}

AddCheck checkAdd(const QString &typed, double count)
{
    AddCheck check;
    // Order matters: a blank code gets the empty-code text, not the no-such-goods text, and the
    // count is judged only for a goods that exists.
    if (typed.trimmed().isEmpty()) {
        check.refusal = Texts::codeEmpty;
        return check;
    }
    check.goodsSN = findGoods(typed);
    if (check.goodsSN.isEmpty()) {
        check.refusal = Texts::noSuchGoods;
        return check;
    }
    if (const auto refusal = checkCount(count)) {
        check.refusal = *refusal;
        return check;
    }
    // Set only after every refusal has passed; the caller passes the Yes/No answer to add() as
    // accumulate.
    if (isQueued(check.goodsSN))
        check.question = Texts::accumulate;
    return check;
}

bool add(const QString &goodsSN, double count, bool accumulate)
{
    refuse(checkCount(count));
    // The goods and its queue entry are read again inside the transaction, so a goods deleted
    // since checkAdd is refused. Returning false at the unanswered branch leaves before commit,
    // with nothing written.
    Db::Tx tx;
    if (!Db::exists(u"select 1 from jxc_goods where g_sn=?"_s, {goodsSN}))
        throw Ledger::Refusal(Texts::noSuchGoods);
    if (isQueued(goodsSN)) {
        if (!accumulate)
            return false;
        // Adds to the stored count: 3 queued plus 2 gives 5.
        Db::execSql(u"update jxc_tm set tm_sl=tm_sl+? where g_sn=?"_s, {count, goodsSN});
    } else {
        Db::insertRow(u"insert into jxc_tm (g_sn, tm_sl) values (?, ?)"_s, {goodsSN, count});
    }
    tx.commit();
    return true;
}

std::optional<QString> checkCount(double count)
{
    // A tiny positive count that rounds to zero at six places is refused the same as 0.
    if (Db::round(count, 6) <= 0)
        return Texts::countNotPositive;
    return std::nullopt;
}

void setCount(qint64 id, double count)
{
    refuse(checkCount(count));
    Db::Tx tx;
    // An update that touches no row means the entry was deleted since the list was shown.
    if (Db::execSql(u"update jxc_tm set tm_sl=? where id=?"_s, {count, id}) == 0)
        throw Ledger::Refusal(Texts::entryGone);
    tx.commit();
}

void remove(const QString &goodsSN)
{
    Db::Tx tx;
    // A goods that is not queued deletes nothing and raises no refusal.
    Db::execSql(u"delete from jxc_tm where g_sn=?"_s, {goodsSN});
    tx.commit();
}

Db::Rows prepareLabels()
{
    const QStringList columns = {u"id"_s,      u"tm_code"_s,    u"g_sn"_s, u"g_name"_s,
                                 u"dw_name"_s, u"gg_name"_s, u"color_name"_s, u"g_sj"_s};
    QList<QVariantList> labels;
    Db::Tx tx;
    // The select, the delete and every insert run on this one connection in one transaction, so
    // the returned ids are the ones stored in jxc_txm.
    Db::Connection &connection = Db::accountSet();
    const Db::Rows entries = Db::openQuerySelect(
        connection,
        u"select b.g_sn, b.g_name, b.dw_name, b.gg_name, b.color_name, b.g_sj, b.g_sptm, a.tm_sl "
        "from jxc_tm a join jxc_goods b on a.g_sn=b.g_sn order by a.id"_s);
    Db::execSql(connection, u"delete from jxc_txm"_s);
    Db::Statement insert(connection, u"insert into jxc_txm (tm_code) values (?)"_s);
    for (const Db::Row &entry : entries) {
        const QString code = entry.text(u"g_sptm"_s);
        // An entry with tm_sl 3 gives three inserts and three rows, each with its own
        // lastInsertId. A count that rounds to 0 or less skips the loop.
        const qint64 count = qint64(Db::round(entry.number(u"tm_sl"_s), 0));
        for (qint64 i = 0; i < count; ++i) {
            insert.exec({code});
            // Values follow the order of `columns`, so a change to one needs the same change to
            // the other.
            labels.append({insert.lastInsertId(), code, entry.text(u"g_sn"_s), entry.text(u"g_name"_s),
                           entry.text(u"dw_name"_s), entry.text(u"gg_name"_s), entry.text(u"color_name"_s),
                           entry.number(u"g_sj"_s)});
        }
    }
    tx.commit();
    return Db::Rows(columns, labels);
}

} // namespace Labels
