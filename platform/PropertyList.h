#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists (XML or binary) as plain Qt values: dictionaries become
// QVariantMap, arrays QVariantList, strings QString, Booleans bool,
// integers qint64, reals double, data QByteArray, dates QDateTime (UTC) and
// keyed-archive UIDs quint64. Both forms are read by bounded readers of our
// own, as the lists come from any application folder or definition file.
namespace PropertyList {

// Anything larger is refused before it is read.
inline constexpr qint64 maximumFileSize = 1 << 20;
// Containers nested deeper than this refuse the list (the top value is at 1).
inline constexpr int maximumDepth = 512;
// Values in the tree a list gives, keys included; an object a binary list
// shares between containers counts at every place it appears, so a few
// hundred bytes cannot describe a tree of billions.
inline constexpr qint64 maximumObjects = 100'000;

// None when the bytes are not a property list or exceed the limits above.
// A string of a binary list reads as its text up to its first NUL; text
// holding a lone UTF-16 surrogate refuses the list in either form.
std::optional<QVariant> parse(const QByteArray &data);

// None when the file is missing, unreadable, a symbolic link, not a regular
// file, larger than maximumFileSize, or not a property list.
std::optional<QVariant> readFile(const QString &path);

// A dictionary's text under `key`. Only a text value counts: a number or a
// list where text belongs is as good as no value.
std::optional<QString> textValue(const QVariantMap &dictionary, const QString &key);

} // namespace PropertyList
