/*
 * Converts between Date's double seconds and Qt's date-times, shifting by the 978,307,200 seconds
 * between their epochs.
 */
#include "core/Date.h"

#include <cmath>

Date Date::now()
{
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

Date Date::distantPast()
{
    return Date{-63'114'076'800.0};
}

Date Date::fromDateTime(const QDateTime &dateTime)
{
    const double unixSeconds = double(dateTime.toMSecsSinceEpoch()) / 1000.0;
    return Date{unixSeconds - referenceDateUnixSeconds};
}

QDateTime Date::toDateTime() const
{
    // Rounded to the nearest millisecond: a plain cast would turn 999.6 into 999 instead of 1000.
    const double unixMilliseconds = (secondsSinceReferenceDate + referenceDateUnixSeconds) * 1000.0;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(unixMilliseconds)), Qt::UTC);
}
