// The daily tips: one a day in turn, the previous and next on request, each
// stored as the one shown today.
#include "clock.h"
#include "db/sql.h"
#include "db/tx.h"
#include "fixture.h"
#include "services/dailytips.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The helpers query jxc_mryt directly, so each test checks what DailyTip stores as well as what it
// returns.
class DailyTipsTest : public AccountSetTest
{
protected:
    // Ids in ascending order, which is the order the tests expect tips to be shown in.
    static QList<qint64> tipIds()
    {
        QList<qint64> ids;
        for (const Db::Row &r : Db::openQuerySelect(u"SELECT id FROM jxc_mryt ORDER BY id"_s))
            ids << r.integer(u"id"_s);
        return ids;
    }
    // The rows in state "1", as "id date"; every other row must be "0".
    static QStringList marked()
    {
        // A failed check marks the test failed but does not stop it; the state-1 rows are still
        // returned for comparison.
        EXPECT_EQ(Db::getSqlValue(u"SELECT count(*) FROM jxc_mryt WHERE mr_state NOT IN ('0', '1')"
                                  " OR mr_state IS NULL"_s),
                  u"0"_s);
        QStringList rows;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"SELECT id, mr_rq FROM jxc_mryt WHERE mr_state = '1' ORDER BY id"_s))
            rows << r.text(u"id"_s) + u' ' + r.text(u"mr_rq"_s);
        return rows;
    }
    // Today comes from Clock, so after nextDay the expected date moves with it.
    static QString shownToday(qint64 id) { return QString::number(id) + u' ' + Clock::todayText(); }
    // Each call adds one day to the fixed clock, so calls accumulate.
    static void nextDay() { Clock::setFixed(Clock::now().addDays(1)); }
};

TEST_F(DailyTipsTest, EachDayBringsTheNextTipAndTheSameDayTheSameOne)
{
    const QList<qint64> ids = tipIds();
    ASSERT_EQ(ids.size(), 6); // a new set's tips, none shown yet
    // Eight days over six tips: day % 6 gives ids[0] and ids[1] again on days 6 and 7.
    for (int day = 0; day < 8; ++day) {
        SCOPED_TRACE(day);
        if (day > 0)
            nextDay();
        const qint64 expected = ids[day % ids.size()];
        const DailyTip::Tip tip = DailyTip::tipOfTheDay();
        EXPECT_EQ(tip.id, expected);
        EXPECT_EQ(tip.text, Db::getSqlValue(u"SELECT mr_ts FROM jxc_mryt WHERE id = ?"_s, {expected}));
        EXPECT_EQ(marked(), QStringList{shownToday(expected)});
        // A second call on the same day returns the same tip and does not advance.
        EXPECT_EQ(DailyTip::tipOfTheDay().id, expected);
    }
}

TEST_F(DailyTipsTest, NextAndPreviousWrapRoundAndBecomeTheDaysTip)
{
    const QList<qint64> ids = tipIds();
    const struct
    {
        const char *what;
        bool forward;
        qint64 from;
        int expectedIndex;
    } steps[] = {
        {"previous of the first is the last", false, ids.first(), 5},
        {"previous", false, ids[5], 4},
        {"next of the last is the first", true, ids.last(), 0},
        {"next", true, ids[0], 1},
        {"next of an id no tip has", true, ids[2] + 1000, 0},
    };
    // Steps run in order, and each result becomes today's only marked tip. An unknown id followed
    // by "next" falls back to the first tip.
    for (const auto &s : steps) {
        const DailyTip::Tip tip = s.forward ? DailyTip::next(s.from) : DailyTip::previous(s.from);
        EXPECT_EQ(tip.id, ids[s.expectedIndex]) << s.what;
        EXPECT_EQ(marked(), QStringList{shownToday(ids[s.expectedIndex])}) << s.what;
    }
    // Moved to the first: today shows it again, tomorrow the one after.
    EXPECT_EQ(DailyTip::tipOfTheDay().id, ids[0]);
    // The last step left ids[0] as today's tip, so the next day brings ids[1].
    nextDay();
    EXPECT_EQ(DailyTip::tipOfTheDay().id, ids[1]);
}

TEST_F(DailyTipsTest, WithoutTipsNothingIsShownOrStored)
{
    {
        // Committed inside a transaction so DailyTip sees an empty table.
        Db::Tx tx;
        Db::execSql(u"DELETE FROM jxc_mryt"_s);
        tx.commit();
    }
    // Id 0 means no tip; the count below shows nothing was inserted.
    EXPECT_EQ(DailyTip::tipOfTheDay().id, 0);
    EXPECT_EQ(DailyTip::next(0).id, 0);
    EXPECT_EQ(DailyTip::previous(7).id, 0);
    EXPECT_EQ(Db::getSqlValue(u"SELECT count(*) FROM jxc_mryt"_s), u"0"_s);
}

TEST_F(DailyTipsTest, TheShowAtStartSwitchIsStored)
{
    // Reads the switch from jxc_xtcs; a new set starts with "1".
    const auto stored = [] { return Db::getSqlValue(u"SELECT cs_mryt FROM jxc_xtcs"_s); };
    ASSERT_EQ(stored(), u"1"_s);
    DailyTip::setShowAtStart(false);
    EXPECT_EQ(stored(), u"0"_s);
    DailyTip::setShowAtStart(true);
    EXPECT_EQ(stored(), u"1"_s);
}

} // namespace
