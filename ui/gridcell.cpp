// How the grid reads and shows a stored value: numbers, dates, decimals, ticks.
// Shared by the model, the proxy, the delegate, the footer and the export; none of them is here.

#include "gridcell.h"

#include "db/numbers.h"

#include <QDate>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace GridCell {

bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A stored value as a number: numbers as they are, text when it reads as one.
bool numberOf(const QVariant &v, double *out)
{
    if (v.isNull())
        return false;
    if (isNumberType(v)) {
        *out = v.toDouble();
        return true;
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok)
        *out = d;
    return ok;
}

QString fixedPattern(int decimals)
{
    return decimals > 0 ? u"0."_s + QString(decimals, u'0') : u"0"_s;
}

// Excel's notation of the display formats (Text's patterns are in the
// report notation, whose "," alone switches on the thousands separators).
QString excelMoneyFormat(int decimals, bool hideSign)
{
    const QString base = decimals > 0 ? u"#,##0."_s + QString(decimals, u'0') : u"#,##0"_s;
    if (hideSign)
        return base + u";-"_s + base;
    return u"\"￥\""_s + base + u";-\"￥\""_s + base;
}

int moneyDecimals(const Grid::Column &c, const Grid::Display &display)
{
    return c.decimals >= 0 ? c.decimals : display.moneyDecimals;
}

int qtyDecimals(const Grid::Column &c, const Grid::Display &display)
{
    return c.decimals >= 0 ? c.decimals : display.qtyDecimals;
}

// A stored date or date-time ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss").
QDateTime dateTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString t = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(t, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd"_s);
        if (d.isValid() && (t.size() == 10))
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

bool isNumericFormat(Grid::Format f)
{
    return f == Grid::Format::Money || f == Grid::Format::Quantity || f == Grid::Format::Fixed;
}

// Rounded as the display formats round: the magnitude, half away from zero.
double shownRound(double value, int decimals)
{
    const double magnitude = Db::round(std::fabs(value), decimals);
    return magnitude == 0 ? 0.0 : std::copysign(magnitude, value);
}

bool isTick(const Grid::Column &c)
{
    return c.format == Grid::Format::Tick || c.edit == Grid::Edit::Tick;
}

} // namespace GridCell
