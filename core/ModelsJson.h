#pragma once

#include "core/Models.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// JSON coding of the records that are written to or read from files. Keys are
// the field names; a UUID is its 36-character upper-case text; a date is a
// number of seconds since 2001-01-01 00:00:00 UTC; an absent optional is left
// out. Reading fails as a whole on a missing or mistyped required field, a
// text that is no UUID or an unknown raw value; unknown keys are ignored.

QString uuidText(const QUuid &uuid);
// Accepts exactly the 36-character form, in either case.
std::optional<QUuid> uuidFromText(QStringView text);

QJsonObject toJson(const CleanupFinding &finding);
QJsonObject toJson(const CleanupOutcome &outcome);
QJsonObject toJson(const CleanupReceipt &receipt);
QJsonObject toJson(const UninstallOutcome &outcome);
QJsonObject toJson(const UninstallReceipt &receipt);

template <typename Record>
std::optional<Record> fromJson(const QJsonValue &value);

template <>
std::optional<CleanupFinding> fromJson<CleanupFinding>(const QJsonValue &value);
template <>
std::optional<CleanupOutcome> fromJson<CleanupOutcome>(const QJsonValue &value);
template <>
std::optional<CleanupReceipt> fromJson<CleanupReceipt>(const QJsonValue &value);
template <>
std::optional<UninstallOutcome> fromJson<UninstallOutcome>(const QJsonValue &value);
template <>
std::optional<UninstallReceipt> fromJson<UninstallReceipt>(const QJsonValue &value);

template <typename Record>
QJsonArray toJsonArray(const QList<Record> &records)
{
    QJsonArray array;
    for (const Record &record : records) {
        array.append(toJson(record));
    }
    return array;
}

// One record that does not decode fails the whole array.
template <typename Record>
std::optional<QList<Record>> listFromJson(const QJsonValue &value)
{
    if (!value.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QList<Record> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array) {
        std::optional<Record> record = fromJson<Record>(element);
        if (!record) {
            return std::nullopt;
        }
        records.append(std::move(*record));
    }
    return records;
}
