#pragma once

#include <QString>

// The daily tips of jxc_mryt. The tip last shown carries state "1" and the
// date it was shown; every other tip state "0". A day shows one tip: the one
// shown today, if any, else the one after the last shown, by id, wrapping
// round to the first, so that over the days every tip comes up in turn.
// Each routine that moves to a tip stores it as shown today in a
// transaction of its own; with no tips nothing is stored.
namespace DailyTip {

struct Tip
{
    qint64 id = 0;  // 0: no tip (the table is empty)
    QString text;
};

// The tip of the day at the window's opening, stored as shown today.
Tip tipOfTheDay();
// The tip after / before `id` by id, wrapping round; stored as shown today.
Tip next(qint64 id);
Tip previous(qint64 id);
// Stores the "show at start" switch (cs_mryt of the parameters) in a
// transaction of its own.
void setShowAtStart(bool on);

} // namespace DailyTip
