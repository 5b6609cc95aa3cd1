#pragma once

#include "core/Date.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QString>

// A byte count as file managers show it: decimal units (1 KB = 1,000 bytes),
// the unit picked by magnitude, "Zero KB" for nothing.
QString fileSize(qint64 bytes, const QLocale &locale = QLocale());

// The two halves of compactDateTime(), for places that show them apart.
QString abbreviatedDate(const QDateTime &dateTime, const QLocale &locale = QLocale());
QString shortTime(const QDateTime &dateTime, const QLocale &locale = QLocale());
// An abbreviated date with a short time, "Dec 17, 2026 at 3:25 PM" in en_US,
// in local time.
QString compactDateTime(const QDateTime &dateTime, const QLocale &locale = QLocale());
QString compactDateTime(const Date &date, const QLocale &locale = QLocale());

// The file manager's order of names: case-insensitive, digit runs compared
// as numbers ("App 2" before "App 10").
QCollator localizedStandardCollator(const QLocale &locale = QLocale());

// The folder an item lies in, as rows show it: "/a/b" for "/a/b/c" and
// "/a/b/c/", "/" for "/c".
QString containingFolder(const QString &path);
