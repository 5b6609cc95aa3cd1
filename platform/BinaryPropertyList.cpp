#include "platform/BinaryPropertyList.h"

#include "platform/PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QVariantList>
#include <QVariantMap>

#include <bit>
#include <cmath>
#include <cstring>

namespace BinaryPropertyList {

namespace {

constexpr QByteArrayView magic("bplist00");
constexpr quint64 headerSize = 8;
constexpr quint64 trailerSize = 32;

// The high nibble of an object's marker.
enum Kind : quint8 {
    simple = 0x0,
    integer = 0x1,
    real = 0x2,
    date = 0x3,
    data = 0x4,
    asciiString = 0x5,
    utf16String = 0x6,
    uid = 0x8,
    array = 0xa,
    dictionary = 0xd,
};

// Seconds from 2001-01-01 UTC; none for a value that is no moment (not
// finite, or beyond ten thousand years either way).
std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    constexpr double limit = 10'000.0 * 365.25 * 86'400;
    if (!std::isfinite(seconds) || std::abs(seconds) > limit) {
        return std::nullopt;
    }
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference.addMSecs(qint64(std::trunc(seconds * 1000)));
}

// One object's marker and where its contents start. For counted kinds
// `count` is the number of bytes, UTF-16 units, references or pairs.
struct Object {
    quint8 kind = 0;
    quint8 info = 0;
    quint64 count = 0;
    quint64 at = 0;
};

// A value with the height of the tree below it (1 for a leaf), so a shared
// object reached again can be checked against the depth limit without
// walking it again.
struct Reached {
    QVariant value;
    int height = 1;
};

class Reader final {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    std::optional<QVariant> read()
    {
        if (!readTrailer()) {
            return std::nullopt;
        }
        auto top = reach(m_topObject, 1);
        // A writer stores exactly the objects the top one reaches. An object
        // nothing refers to is never checked by reading the tree, and is how
        // a crafted list hides what a careless reader would reach.
        if (!top || quint64(m_done.size()) != m_objectCount) {
            return std::nullopt;
        }
        return std::move(top->value);
    }

private:
    struct Done {
        Reached reached;
        // Values in the tree below this object, itself included.
        qint64 objects = 0;
    };

    bool readTrailer()
    {
        const auto size = quint64(m_bytes.size());
        if (size < headerSize + trailerSize || !hasMagic(m_bytes)) {
            return false;
        }
        const quint64 at = size - trailerSize;
        m_offsetSize = quint8(m_bytes[qsizetype(at) + 6]);
        m_referenceSize = quint8(m_bytes[qsizetype(at) + 7]);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8) {
            return false;
        }
        m_objectCount = unsignedAt(at + 8, 8);
        m_topObject = unsignedAt(at + 16, 8);
        m_tableOffset = unsignedAt(at + 24, 8);
        // Objects lie between the header and the offset table, which ends
        // before the trailer.
        return m_objectCount > 0 && m_objectCount <= quint64(PropertyList::maximumObjects)
            && m_topObject < m_objectCount && m_tableOffset > headerSize
            && m_tableOffset <= at && m_objectCount <= (at - m_tableOffset) / m_offsetSize;
    }

    // Big-endian; the caller has checked that the bytes are there.
    quint64 unsignedAt(quint64 at, int width) const
    {
        quint64 value = 0;
        for (int i = 0; i < width; ++i) {
            value = (value << 8) | quint8(m_bytes[qsizetype(at) + i]);
        }
        return value;
    }

    // Whether `count` items of `width` bytes from `at` end before the table.
    bool fits(quint64 at, quint64 count, quint64 width) const
    {
        return at <= m_tableOffset && count <= (m_tableOffset - at) / width;
    }

    std::optional<Object> objectAt(quint64 index) const
    {
        const quint64 offset = unsignedAt(m_tableOffset + index * m_offsetSize, m_offsetSize);
        if (offset < headerSize || offset >= m_tableOffset) {
            return std::nullopt;
        }
        const quint8 marker = quint8(m_bytes[qsizetype(offset)]);
        Object object{quint8(marker >> 4), quint8(marker & 0x0f), marker & 0x0fu, offset + 1};
        const bool counted = object.kind == data || object.kind == asciiString
            || object.kind == utf16String || object.kind == array || object.kind == dictionary;
        if (counted && object.info == 0x0f) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (!fits(object.at, 1, 1)) {
                return std::nullopt;
            }
            const quint8 countMarker = quint8(m_bytes[qsizetype(object.at)]);
            const int width = 1 << (countMarker & 0x0f);
            if ((countMarker >> 4) != integer || width > 8 || !fits(object.at + 1, 1, quint64(width))) {
                return std::nullopt;
            }
            object.count = unsignedAt(object.at + 1, width);
            object.at += 1 + quint64(width);
        }
        return object;
    }

    std::optional<quint64> referenceAt(quint64 at) const
    {
        const quint64 index = unsignedAt(at, m_referenceSize);
        return index < m_objectCount ? std::optional(index) : std::nullopt;
    }

    // Every place an object appears counts against the budget, as the
    // tree the caller gets holds it there.
    bool spendObjects(qint64 count)
    {
        if (count > PropertyList::maximumObjects - m_objects) {
            return false;
        }
        m_objects += count;
        return true;
    }

    // Overlapping objects could decode the same bytes over and over; the
    // decoded text and data together never exceed the file itself.
    bool spendPayload(quint64 bytes)
    {
        if (bytes > quint64(m_bytes.size()) - m_payload) {
            return false;
        }
        m_payload += bytes;
        return true;
    }

    std::optional<Reached> reach(quint64 index, int depth)
    {
        if (depth > PropertyList::maximumDepth) {
            return std::nullopt;
        }
        if (const auto done = m_done.constFind(index); done != m_done.constEnd()) {
            // Shared: the decoded value is reused (Qt's containers share
            // their data), its whole tree is counted again.
            if (depth + done->reached.height - 1 > PropertyList::maximumDepth
                || !spendObjects(done->objects)) {
                return std::nullopt;
            }
            return done->reached;
        }
        if (m_open.contains(index) || !spendObjects(1)) {
            return std::nullopt;
        }
        const qint64 objectsBefore = m_objects - 1;
        m_open.insert(index);
        std::optional<Reached> reached = decode(index, depth);
        m_open.remove(index);
        if (reached) {
            m_done.insert(index, Done{*reached, m_objects - objectsBefore});
        }
        return reached;
    }

    std::optional<Reached> decode(quint64 index, int depth)
    {
        const std::optional<Object> object = objectAt(index);
        if (!object) {
            return std::nullopt;
        }
        switch (object->kind) {
        case simple:
            // 0x08 false, 0x09 true; null and fill are not values.
            if (object->info == 0x8 || object->info == 0x9) {
                return Reached{QVariant(object->info == 0x9)};
            }
            return std::nullopt;
        case integer:
            return integerValue(*object);
        case real:
            return realValue(*object);
        case date:
            return dateValue(*object);
        case data:
            if (!fits(object->at, object->count, 1) || !spendPayload(object->count)) {
                return std::nullopt;
            }
            return Reached{QByteArray(m_bytes.data() + object->at, qsizetype(object->count))};
        case asciiString:
        case utf16String:
            if (auto text = textValue(*object)) {
                return Reached{QVariant(std::move(*text))};
            }
            return std::nullopt;
        case uid:
            if (!fits(object->at, 1, quint64(object->info) + 1) || object->info > 7) {
                return std::nullopt;
            }
            return Reached{QVariant::fromValue(unsignedAt(object->at, object->info + 1))};
        case array:
            return arrayValue(*object, depth);
        case dictionary:
            return dictionaryValue(*object, depth);
        default:
            return std::nullopt;
        }
    }

    std::optional<Reached> integerValue(const Object &object) const
    {
        // 1, 2 and 4 bytes are unsigned, 8 bytes signed; of 16 the low 8
        // bytes are kept, in two's complement like every 64-bit value.
        const int width = 1 << object.info;
        if (object.info > 4 || !fits(object.at, 1, quint64(width))) {
            return std::nullopt;
        }
        const quint64 low = width == 16 ? unsignedAt(object.at + 8, 8) : unsignedAt(object.at, width);
        return Reached{QVariant(qint64(low))};
    }

    std::optional<double> doubleAt(quint64 at, int width) const
    {
        if (!fits(at, 1, quint64(width))) {
            return std::nullopt;
        }
        if (width == 4) {
            return double(std::bit_cast<float>(quint32(unsignedAt(at, 4))));
        }
        return std::bit_cast<double>(unsignedAt(at, 8));
    }

    std::optional<Reached> realValue(const Object &object) const
    {
        if (object.info != 2 && object.info != 3) {
            return std::nullopt;
        }
        const std::optional<double> value = doubleAt(object.at, 1 << object.info);
        return value ? std::optional(Reached{QVariant(*value)}) : std::nullopt;
    }

    std::optional<Reached> dateValue(const Object &object) const
    {
        const std::optional<double> seconds = object.info == 3 ? doubleAt(object.at, 8) : std::nullopt;
        if (!seconds) {
            return std::nullopt;
        }
        std::optional<QDateTime> moment = dateFromReferenceSeconds(*seconds);
        return moment ? std::optional(Reached{QVariant(*moment)}) : std::nullopt;
    }

    // A string reads as its text up to its first NUL, in either encoding.
    std::optional<QString> textValue(const Object &object)
    {
        const quint64 unit = object.kind == utf16String ? 2 : 1;
        if (!fits(object.at, object.count, unit) || !spendPayload(object.count * unit)) {
            return std::nullopt;
        }
        const char *begin = m_bytes.data() + object.at;
        if (unit == 1) {
            return QString::fromUtf8(begin, qsizetype(::strnlen(begin, size_t(object.count))));
        }
        quint64 units = 0;
        while (units < object.count && (begin[2 * units] != 0 || begin[2 * units + 1] != 0)) {
            ++units;
        }
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(begin, qsizetype(2 * units)));
        // A lone surrogate is no text: it has no UTF-8 form, so a name
        // holding one would open another file than it names.
        return QStringView(text).isValidUtf16() ? std::optional(std::move(text)) : std::nullopt;
    }

    std::optional<Reached> arrayValue(const Object &object, int depth)
    {
        // The count is checked against the table and the budget before
        // anything is reserved for it.
        if (!fits(object.at, object.count, m_referenceSize)
            || object.count > quint64(PropertyList::maximumObjects - m_objects)) {
            return std::nullopt;
        }
        QVariantList list;
        list.reserve(qsizetype(object.count));
        int height = 1;
        for (quint64 i = 0; i < object.count; ++i) {
            const std::optional<quint64> child = referenceAt(object.at + i * m_referenceSize);
            std::optional<Reached> item = child ? reach(*child, depth + 1) : std::nullopt;
            if (!item) {
                return std::nullopt;
            }
            height = std::max(height, item->height + 1);
            list.append(std::move(item->value));
        }
        return Reached{QVariant(std::move(list)), height};
    }

    std::optional<Reached> dictionaryValue(const Object &object, int depth)
    {
        if (!fits(object.at, object.count, 2 * quint64(m_referenceSize))
            || object.count > quint64(PropertyList::maximumObjects - m_objects) / 2) {
            return std::nullopt;
        }
        const quint64 valuesAt = object.at + object.count * m_referenceSize;
        QVariantMap map;
        int height = 1;
        for (quint64 i = 0; i < object.count; ++i) {
            const std::optional<quint64> keyIndex = referenceAt(object.at + i * m_referenceSize);
            const std::optional<quint64> valueIndex = referenceAt(valuesAt + i * m_referenceSize);
            if (!keyIndex || !valueIndex || !isString(*keyIndex)) {
                return std::nullopt;
            }
            const std::optional<Reached> key = reach(*keyIndex, depth + 1);
            std::optional<Reached> value = key ? reach(*valueIndex, depth + 1) : std::nullopt;
            if (!value) {
                return std::nullopt;
            }
            height = std::max(height, value->height + 1);
            // A repeated key keeps its last value.
            map.insert(key->value.toString(), std::move(value->value));
        }
        return Reached{QVariant(std::move(map)), height};
    }

    bool isString(quint64 index) const
    {
        const std::optional<Object> object = objectAt(index);
        return object && (object->kind == asciiString || object->kind == utf16String);
    }

    QByteArrayView m_bytes;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;

    QHash<quint64, Done> m_done;
    // Objects being decoded: meeting one again is a cycle.
    QSet<quint64> m_open;
    qint64 m_objects = 0;
    quint64 m_payload = 0;
};

} // namespace

bool hasMagic(QByteArrayView data)
{
    return data.startsWith(magic);
}

std::optional<QVariant> parse(QByteArrayView data)
{
    return Reader(data).read();
}

} // namespace BinaryPropertyList
