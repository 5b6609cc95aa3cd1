#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <optional>

// Binary property lists ("bplist00") read without trusting a single byte:
// the trailer and offset table are checked, every offset, count and
// reference is bounded by the file, a reference cycle or nesting deeper
// than PropertyList::maximumDepth refuses the list, and so does a tree of
// more than PropertyList::maximumObjects values once shared objects are
// counted at every place they appear. Nothing is ever written to the bytes.
namespace BinaryPropertyList {

bool hasMagic(QByteArrayView data);

// The values PropertyList::parse describes; none when `data` is not a
// binary property list or exceeds the limits above.
std::optional<QVariant> parse(QByteArrayView data);

} // namespace BinaryPropertyList
