#include "cellformat.h"

#include "db/numbers.h"

#include <QDate>

#include <cmath>

namespace Sheet {

namespace {

bool isBuiltInDate(int formatId)
{
    return (formatId >= 14 && formatId <= 22) || (formatId >= 45 && formatId <= 47)
        || (formatId >= 27 && formatId <= 36) || (formatId >= 50 && formatId <= 58);
}

bool startsWithNoCase(const QString &code, qsizetype at, QLatin1StringView word)
{
    return QStringView(code).mid(at).startsWith(word, Qt::CaseInsensitive);
}

// A bracketed part of a format code ([h], [mm], [ss]) that counts elapsed
// time rather than a time of day.
bool isElapsedBracket(QStringView inside)
{
    if (inside.isEmpty())
        return false;
    for (QChar c : inside) {
        const char16_t l = c.toLower().unicode();
        if (l != u'h' && l != u'm' && l != u's')
            return false;
    }
    return true;
}

} // namespace

bool isDateFormat(int formatId, const QString &formatCode)
{
    if (isBuiltInDate(formatId))
        return true;

    // Scan the tokens that carry meaning: quoted literals, escaped and fill
    // characters and bracketed parts ([Red], [$-804], [DBNum1], [>100]) say
    // nothing about dates; "General" and the AM/PM markers hold letters that
    // would otherwise read as date tokens; an "m" is a month unless the code
    // also shows hours or seconds, when it is a minute.
    bool year = false, day = false, month = false, hourOrSecond = false;
    const qsizetype n = formatCode.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = formatCode.at(i);
        if (c == u'"') {
            const qsizetype end = formatCode.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = formatCode.indexOf(u']', i + 1);
            if (end < 0)
                break;
            if (isElapsedBracket(QStringView(formatCode).mid(i + 1, end - i - 1)))
                return false;
            i = end;
            continue;
        }
        if (startsWithNoCase(formatCode, i, QLatin1StringView("General"))) {
            i += 6;
            continue;
        }
        if (startsWithNoCase(formatCode, i, QLatin1StringView("AM/PM"))) {
            i += 4;
            continue;
        }
        if (startsWithNoCase(formatCode, i, QLatin1StringView("A/P"))) {
            i += 2;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'y': year = true; break;
        case u'd': day = true; break;
        case u'm': month = true; break;
        case u'h':
        case u's': hourOrSecond = true; break;
        default: break;
        }
    }
    return year || day || (month && !hourOrSecond);
}

QString serialToDate(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0)
        return QString();
    // Times are kept to the millisecond; a time a hair below midnight is the
    // next day, as the spreadsheet shows it.
    const double whole = std::floor(serial + 0.5 / 86400000.0);
    if (date1904) {
        if (whole > 2957003)
            return QString();
        return QDate(1904, 1, 1).addDays(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd"));
    }
    // The 1900 system counts a 29 February 1900 that never was: serial 60 is
    // that day, and every later serial is one day ahead of a plain count.
    if (whole < 1 || whole == 60 || whole > 2958465)
        return QString();
    const QDate base = whole < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return base.addDays(qint64(whole)).toString(QStringLiteral("yyyy-MM-dd"));
}

QString numberCellText(double value, int formatId, const QString &formatCode, bool date1904)
{
    if (isDateFormat(formatId, formatCode)) {
        // A value that names no date (a time of day alone, a negative
        // number) keeps its number rather than reading empty.
        const QString date = serialToDate(value, date1904);
        if (!date.isEmpty())
            return date;
    }
    return Db::numberText(value);
}

QString booleanCellText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace Sheet
