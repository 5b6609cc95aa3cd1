#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

// XML property lists read with Qt's stream reader, without recursion: a
// document with entity or notation declarations of its own is refused (so
// nothing is expanded and nothing outside is fetched), and so is one nested
// deeper than PropertyList::maximumDepth or holding more than
// PropertyList::maximumObjects values.
namespace XmlPropertyList {

// The values PropertyList::parse describes; none when `data` is not a
// well-formed XML property list or exceeds the limits above.
std::optional<QVariant> parse(const QByteArray &data);

} // namespace XmlPropertyList
