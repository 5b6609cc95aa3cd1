#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

// XML property lists read with Qt's stream reader, without recursion. A
// pass over the markup first refuses any attribute but "version" on
// "plist" and any document type with declarations of its own (so nothing
// is expanded and nothing outside is fetched); the reader then refuses a
// reference to an undeclared entity, an integer beyond 64 bits, and a
// document nested deeper than PropertyList::maximumDepth or holding more
// than PropertyList::maximumObjects values.
namespace XmlPropertyList {

// The values PropertyList::parse describes; none when `data` is not a
// well-formed XML property list or exceeds the limits above.
std::optional<QVariant> parse(const QByteArray &data);

} // namespace XmlPropertyList
