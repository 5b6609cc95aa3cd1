#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists (XML or binary) as plain Qt values, so no caller touches
// libplist: dictionaries become QVariantMap, arrays QVariantList, strings
// QString, Booleans bool, integers qint64, reals double, data QByteArray,
// dates QDateTime (UTC) and keyed-archive UIDs quint64.
namespace PropertyList {

// Anything larger is refused before it is read.
inline constexpr qint64 maximumFileSize = 1 << 20;

// None when the bytes are not a property list, or a binary one expands
// beyond sane limits (deep nesting, or shared objects that would be copied
// millions of times).
std::optional<QVariant> parse(const QByteArray &data);

// None when the file is missing, unreadable, a symbolic link, not a regular
// file, larger than maximumFileSize, or not a property list.
std::optional<QVariant> readFile(const QString &path);

} // namespace PropertyList
