#pragma once

#include <QDateTime>

#include <compare>

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the form the
// receipt files store. Kept as a double so a JSON round-trip keeps the
// fraction exactly, which QDateTime's milliseconds would not.
struct Date final {
    double secondsSinceReferenceDate = 0;

    // Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC.
    static constexpr double referenceDateUnixSeconds = 978'307'200.0;

    static Date now();
    // The start of year 1: earlier than any real date.
    static Date distantPast();
    static Date fromSecondsSinceReferenceDate(double seconds) { return Date{seconds}; }
    static Date fromDateTime(const QDateTime &dateTime);

    QDateTime toDateTime() const;
    Date addingSeconds(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }
    double secondsSince(const Date &other) const
    {
        return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
    }

    friend bool operator==(const Date &, const Date &) = default;
    friend auto operator<=>(const Date &, const Date &) = default;
};
