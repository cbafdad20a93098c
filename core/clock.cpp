/*
 * Holds an optional fixed moment in a function-local QDateTime. An invalid, default value means
 * the system clock, so now(), today() and the text forms follow setFixed() until reset().
 */
#include "clock.h"

namespace Clock {

namespace {
QDateTime &fixed()
{
    static QDateTime at;
    return at;
}
} // namespace

QDate today()
{
    return now().date();
}

QDateTime now()
{
    return fixed().isValid() ? fixed() : QDateTime::currentDateTime();
}

void setFixed(const QDateTime &at)
{
    fixed() = at;
}

void reset()
{
    fixed() = QDateTime();
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString todayText()
{
    return dateText(today());
}

QString nowText()
{
    return dateTimeText(now());
}

} // namespace Clock
