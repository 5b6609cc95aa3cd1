#include "platform/PropertyList.h"

#include "platform/SmallFile.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace PropertyList {

namespace {

// libplist parses binary lists recursively and copies an object once for
// every reference to it: a 150-byte file of arrays that each hold the next
// one twice expands to gigabytes, and ~100,000 levels of nesting overflow
// the stack. Both are checked on the raw bytes before libplist sees them.
constexpr int maximumDepth = 512;
constexpr quint64 expandedBudget = quint64(64) << 20;
constexpr quint64 nodeCost = 64;

struct Trailer {
    int offsetSize = 0;
    int referenceSize = 0;
    quint64 objectCount = 0;
    quint64 topObject = 0;
    quint64 tableOffset = 0;
};

struct ObjectShape {
    quint64 payloadBytes = 0;
    quint64 referencesAt = 0;
    quint64 referenceCount = 0;
};

bool readBigEndian(const QByteArray &data, quint64 at, int width, quint64 &out)
{
    const auto size = quint64(data.size());
    if (width < 1 || width > 8 || at > size || size - at < quint64(width)) {
        return false;
    }
    out = 0;
    for (int i = 0; i < width; ++i) {
        out = (out << 8) | quint8(data[qsizetype(at) + i]);
    }
    return true;
}

std::optional<Trailer> readTrailer(const QByteArray &data)
{
    constexpr quint64 headerSize = 8;
    constexpr quint64 trailerSize = 32;
    const auto size = quint64(data.size());
    if (size < headerSize + trailerSize) {
        return std::nullopt;
    }
    const quint64 at = size - trailerSize;
    Trailer trailer;
    trailer.offsetSize = quint8(data[qsizetype(at) + 6]);
    trailer.referenceSize = quint8(data[qsizetype(at) + 7]);
    readBigEndian(data, at + 8, 8, trailer.objectCount);
    readBigEndian(data, at + 16, 8, trailer.topObject);
    readBigEndian(data, at + 24, 8, trailer.tableOffset);
    if (trailer.offsetSize < 1 || trailer.offsetSize > 8 || trailer.referenceSize < 1
        || trailer.referenceSize > 8 || trailer.objectCount == 0
        || trailer.topObject >= trailer.objectCount || trailer.tableOffset < headerSize
        || trailer.tableOffset >= at
        || trailer.objectCount > (at - trailer.tableOffset) / quint64(trailer.offsetSize)) {
        return std::nullopt;
    }
    return trailer;
}

std::optional<ObjectShape> shapeOf(const QByteArray &data, const Trailer &trailer, quint64 index)
{
    quint64 offset = 0;
    if (!readBigEndian(data, trailer.tableOffset + index * quint64(trailer.offsetSize),
                       trailer.offsetSize, offset)
        || offset < 8 || offset >= trailer.tableOffset) {
        return std::nullopt;
    }
    const quint8 marker = quint8(data[qsizetype(offset)]);
    const int type = marker >> 4;
    quint64 count = marker & 0x0f;
    quint64 at = offset + 1;
    const bool counted = type == 0x4 || type == 0x5 || type == 0x6 || type == 0xa
        || type == 0xc || type == 0xd;
    if (counted && count == 0x0f) {
        if (at >= trailer.tableOffset) {
            return std::nullopt;
        }
        const quint8 intMarker = quint8(data[qsizetype(at)]);
        const int exponent = intMarker & 0x0f;
        if ((intMarker >> 4) != 0x1 || exponent > 3
            || !readBigEndian(data, at + 1, 1 << exponent, count)) {
            return std::nullopt;
        }
        at += 1 + (quint64(1) << exponent);
    }
    if (counted && count > quint64(data.size())) {
        return std::nullopt;
    }
    ObjectShape shape;
    switch (type) {
    case 0xa:
    case 0xc:
    case 0xd:
        shape.referencesAt = at;
        shape.referenceCount = type == 0xd ? count * 2 : count;
        if (at > trailer.tableOffset
            || shape.referenceCount > (trailer.tableOffset - at) / quint64(trailer.referenceSize)) {
            return std::nullopt;
        }
        break;
    case 0x4:
    case 0x5:
        shape.payloadBytes = count;
        break;
    case 0x6:
        shape.payloadBytes = count * 2;
        break;
    default:
        shape.payloadBytes = 16;
        break;
    }
    return shape;
}

// Walks the object graph the way libplist will expand it, giving up as soon
// as the expansion gets too deep or too large.
bool binaryExpansionIsBounded(const QByteArray &data)
{
    const auto trailer = readTrailer(data);
    if (!trailer) {
        return false;
    }
    quint64 budget = expandedBudget - nodeCost;
    std::vector<std::pair<quint64, int>> pending{{trailer->topObject, 1}};
    while (!pending.empty()) {
        const auto [index, depth] = pending.back();
        pending.pop_back();
        if (depth > maximumDepth) {
            return false;
        }
        const auto shape = shapeOf(data, *trailer, index);
        if (!shape || shape->payloadBytes > budget) {
            return false;
        }
        budget -= shape->payloadBytes;
        for (quint64 i = 0; i < shape->referenceCount; ++i) {
            quint64 child = 0;
            readBigEndian(data, shape->referencesAt + i * quint64(trailer->referenceSize),
                          trailer->referenceSize, child);
            if (child >= trailer->objectCount || budget < nodeCost) {
                return false;
            }
            budget -= nodeCost;
            pending.emplace_back(child, depth + 1);
        }
    }
    return true;
}

struct PlistDeleter {
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
    void operator()(void *memory) const { std::free(memory); }
};

QString takeString(char *text)
{
    const std::unique_ptr<char, MallocDeleter> owned(text);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

std::optional<QVariant> convert(plist_t node, int depth);

std::optional<QVariant> convertArray(plist_t node, int depth)
{
    QVariantList list;
    const uint32_t count = plist_array_get_size(node);
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto item = convert(plist_array_get_item(node, i), depth + 1);
        if (!item) {
            return std::nullopt;
        }
        list.append(std::move(*item));
    }
    return list;
}

std::optional<QVariant> convertDictionary(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    const std::unique_ptr<void, MallocDeleter> ownedIterator(iterator);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iterator, &key, &value);
        const QString name = takeString(key);
        if (!value) {
            break;
        }
        auto converted = convert(value, depth + 1);
        if (!converted) {
            return std::nullopt;
        }
        map.insert(name, std::move(*converted));
    }
    return map;
}

std::optional<QVariant> convert(plist_t node, int depth)
{
    if (!node || depth > maximumDepth) {
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 bits; negative ones come back
        // in two's complement, so the signed reading is the faithful one.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        char *value = nullptr;
        plist_get_string_val(node, &value);
        return QVariant(takeString(value));
    }
    case PLIST_KEY: {
        char *value = nullptr;
        plist_get_key_val(node, &value);
        return QVariant(takeString(value));
    }
    case PLIST_DATA: {
        char *value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        const std::unique_ptr<char, MallocDeleter> owned(value);
        return QVariant(QByteArray(owned.get(), qsizetype(length)));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        return QVariant(epoch.addMSecs(qint64(seconds) * 1000 + microseconds / 1000));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(quint64(value));
    }
    case PLIST_ARRAY:
        return convertArray(node, depth);
    case PLIST_DICT:
        return convertDictionary(node, depth);
    case PLIST_NONE:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<QVariant> parse(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > maximumFileSize) {
        return std::nullopt;
    }
    const auto length = uint32_t(data.size());
    if (plist_is_binary(data.constData(), length) && !binaryExpansionIsBounded(data)) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(data.constData(), length, &root);
    const PlistHandle owned(root);
    if (!root) {
        return std::nullopt;
    }
    return convert(root, 1);
}

std::optional<QVariant> readFile(const QString &path)
{
    const std::optional<QByteArray> data = readSmallRegularFile(path, maximumFileSize);
    if (!data) {
        return std::nullopt;
    }
    return parse(*data);
}

} // namespace PropertyList
