/*
 * Builds the fixed inputs shared by the diagnostics log tests: bundle values, a Linux system
 * record and a base time, so that report text can be compared exactly. makeLog joins the first two
 * into a log, kept in memory unless a file path is given. A test records events, asks for a report
 * and cuts it down with eventLines.
 */
#pragma once

#include "core/DiagnosticsLog.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <optional>

namespace diagnosticsfixtures {

inline BundleInfo fixedBundle(const QVariant &identifier = QStringLiteral("com.orvelo.velmor"))
{
    QVariantMap values{
        {BundleInfo::shortVersionKey, QStringLiteral("1.2.3")},
        {BundleInfo::versionKey, QStringLiteral("45")},
    };
    // An invalid QVariant() leaves the identifier key out, while a value such as 12 goes in with
    // the wrong type.
    if (identifier.isValid()) {
        values.insert(BundleInfo::identifierKey, identifier);
    }
    return BundleInfo(values);
}

inline SystemInfo::OperatingSystemVersion fixedSystem()
{
    return SystemInfo::withRelease(QStringLiteral("Linux"), QStringLiteral("6.1.0-18-amd64"),
                                   QStringLiteral("x86_64"));
}

inline DiagnosticsLog makeLog(std::optional<QString> file = std::nullopt)
{
    return DiagnosticsLog(std::move(file), fixedBundle(), fixedSystem());
}

// 2024-03-05 10:00:00 UTC plus an offset.
inline Date baseDate(double offsetSeconds = 0)
{
    const QDateTime base(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    return Date::fromDateTime(base).addingSeconds(offsetSeconds);
}

// The lines after the report's "Recent events (UTC)" heading.
inline QStringList eventLines(const QString &report)
{
    QStringList lines = report.split(u'\n');
    // Without the heading indexOf gives -1, so mid(0) returns the whole report.
    const qsizetype heading = lines.indexOf(QStringLiteral("Recent events (UTC)"));
    lines = lines.mid(heading + 1);
    // The report's final newline makes split add one empty entry, which is not an event.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace diagnosticsfixtures
