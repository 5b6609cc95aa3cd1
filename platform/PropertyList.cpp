/*
 * Turns property list bytes into Qt values, choosing the binary or the XML reader by the leading
 * magic.
 */
#include "platform/PropertyList.h"

#include "platform/BinaryPropertyList.h"
#include "platform/BoundedFile.h"
#include "platform/XmlPropertyList.h"

namespace PropertyList {

std::optional<QVariant> parse(const QByteArray &data)
{
    // Repeated for callers that bypass readFile; exactly 1048576 bytes still pass.
    if (data.isEmpty() || data.size() > maximumFileSize) {
        return std::nullopt;
    }
    return BinaryPropertyList::hasMagic(data) ? BinaryPropertyList::parse(data) : XmlPropertyList::parse(data);
}

std::optional<QVariant> readFile(const QString &path)
{
    const std::optional<QByteArray> data = BoundedFile::read(path, maximumFileSize);
    if (!data) {
        return std::nullopt;
    }
    return parse(*data);
}

std::optional<QString> textValue(const QVariantMap &dictionary, const QString &key)
{
    const auto found = dictionary.constFind(key);
    // The type is tested first because toString would turn a number 5 into "5".
    if (found == dictionary.constEnd() || found->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return found->toString();
}

} // namespace PropertyList
