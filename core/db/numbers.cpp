#include "numbers.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>
#include <cstdio>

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

    // Fifteen significant digits in scientific form, then the decimal point
    // placed by hand so no exponent is ever shown.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const QString sci = QString::fromLatin1(buf);
    const int e = sci.indexOf(u'e');
    const bool negative = sci.startsWith(u'-');
    QString digits = sci.left(e);
    digits.remove(u'-').remove(u'.');
    const int exponent = sci.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString text;
    const int pointAfter = exponent + 1; // digits before the decimal point
    if (pointAfter <= 0)
        text = QStringLiteral("0.") + QString(-pointAfter, u'0') + digits;
    else if (pointAfter >= digits.size())
        text = digits + QString(pointAfter - digits.size(), u'0');
    else
        text = digits.left(pointAfter) + u'.' + digits.mid(pointAfter);
    return negative ? u'-' + text : text;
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
