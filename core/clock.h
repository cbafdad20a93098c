#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The one source of "today" and "now" for numbers, logs, date presets,
// review dates and backups, so tests can fix the date.
namespace Clock {

QDate today();
QDateTime now();

// Fixes the clock at `at`; later calls of now() return it unchanged.
void setFixed(const QDateTime &at);
// Back to the system clock.
void reset();

// Dates and times are always stored and compared in these forms, never in
// the locale's.
QString dateText(const QDate &date);          // yyyy-MM-dd
QString dateTimeText(const QDateTime &time);  // yyyy-MM-dd HH:mm:ss
QString todayText();
QString nowText();

} // namespace Clock
