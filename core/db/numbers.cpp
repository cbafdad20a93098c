#include "numbers.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>
#include <charconv>

namespace Db {

double round(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    decimals = std::clamp(decimals, 0, 10);
    const double scale = std::pow(10.0, decimals);
    const double shifted = (value + 1e-9) * scale;
    const double rounded = shifted < 0 ? -std::floor(-shifted + 0.5) : std::floor(shifted + 0.5);
    const double result = rounded / scale;
    return result == 0 ? 0.0 : result; // no negative zero
}

bool sameAmount(double a, double b, int decimals)
{
    return round(a, decimals) == round(b, decimals);
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");

    // The text is built in one buffer and made a QString once: spreadsheet
    // imports and reports turn numbers into text by the ten thousand.
    char out[400];
    char *end = out;
    // A whole number of at most 15 digits is its own digits.
    if (std::abs(value) < 1e15 && value == std::trunc(value)) {
        end = std::to_chars(out, out + sizeof out, qint64(value)).ptr;
        return QString::fromLatin1(out, end - out);
    }

    // Fifteen significant digits in scientific form, then the decimal point
    // placed by hand so no exponent is ever shown.
    char sci[40];
    const char *sciEnd = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14).ptr;
    const char *p = sci;
    if (*p == '-') {
        *end++ = '-';
        ++p;
    }
    char digits[16];
    int count = 0;
    for (; p < sciEnd && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), sciEnd, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;

    const int pointAfter = exponent + 1; // digits before the decimal point
    if (pointAfter <= 0) {
        *end++ = '0';
        *end++ = '.';
        end = std::fill_n(end, -pointAfter, '0');
        end = std::copy_n(digits, count, end);
    } else if (pointAfter >= count) {
        end = std::copy_n(digits, count, end);
        end = std::fill_n(end, pointAfter - count, '0');
    } else {
        end = std::copy_n(digits, pointAfter, end);
        *end++ = '.';
        end = std::copy_n(digits + pointAfter, count - pointAfter, end);
    }
    return QString::fromLatin1(out, end - out);
}

QString valueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace Db
