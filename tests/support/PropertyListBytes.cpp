/*
 * Writes Qt values as binary or XML property lists, and offers the lower layers separately so that
 * fixtures can lay out bytes by hand. For binary, BinaryWriter flattens the value into a table of
 * objects that refer to each other by index, binaryListOf() joins them and notes their offsets,
 * and binaryListAt() adds header, offset table and trailer. XML needs no table and is written in
 * one recursive pass.
 */
#include "support/PropertyListBytes.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <bit>

namespace testsupport {

namespace {

// The fewest bytes, out of 1, 2, 4 or 8, that hold the value: 255 takes 1, 256 takes 2 and 65536
// takes 4.
int widthFor(quint64 value)
{
    return value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffffu ? 4 : 8;
}

// Binary property lists count dates in seconds from the start of 2001 in UTC, not from 1970.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

// Objects in table order, each container's references still as indexes.
class BinaryWriter {
public:
    QByteArray write(const QVariant &value)
    {
        add(value);
        // The width of references depends on the final number of objects, so they can only be
        // turned into bytes once the whole value has been added.
        int referenceSize = widthFor(quint64(m_objects.size()));
        QByteArrayList objects;
        for (const Object &object : std::as_const(m_objects)) {
            QByteArray bytes = object.head;
            for (const qsizetype child : object.children) {
                bytes += bigEndian(quint64(child), referenceSize);
            }
            objects.append(bytes);
        }
        return binaryListOf(objects, referenceSize);
    }

private:
    struct Object {
        QByteArray head;
        QList<qsizetype> children;
    };

    // Adds the value and everything below it, and returns its index. Equal values are not shared;
    // each occurrence gets an object of its own.
    qsizetype add(const QVariant &value)
    {
        const qsizetype index = m_objects.size();
        // Reserves the slot before the children are added, so a parent comes before them and the
        // outermost value is 0. The object is built apart and stored at the end, because the
        // recursive calls append to the list and could invalidate a reference into it.
        m_objects.append(Object{});
        Object object;
        switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            object.head = countedMarker(0xd, quint64(map.size()));
            // The format wants all key references before all value references, in matching order.
            // {a: 1, b: 2} becomes map 0, keys 1 and 2, values 3 and 4.
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                object.children.append(add(it.key()));
            }
            for (const QVariant &item : map) {
                object.children.append(add(item));
            }
            break;
        }
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            object.head = countedMarker(0xa, quint64(list.size()));
            for (const QVariant &item : list) {
                object.children.append(add(item));
            }
            break;
        }
        case QMetaType::Bool:
            object.head = QByteArray(1, value.toBool() ? '\x09' : '\x08');
            break;
        case QMetaType::Int:
        case QMetaType::LongLong: {
            const qint64 number = value.toLongLong();
            // Negative numbers take the full 8 bytes, since the shorter integer forms are read as
            // unsigned.
            const int width = number < 0 ? 8 : widthFor(quint64(number));
            // The low bits hold the exponent of the width, not the width: 4 bytes give 0x12, as 4
            // is 2 to the power of 2.
            object.head = char(0x10 | std::countr_zero(unsigned(width))) + bigEndian(quint64(number), width);
            break;
        }
        case QMetaType::ULongLong: {
            const int width = widthFor(value.toULongLong());
            // Unsigned 64-bit values stand for the format's UID type, whose marker holds the width
            // less one: 300 gives 0x81 0x01 0x2c.
            object.head = char(0x80 | (width - 1)) + bigEndian(value.toULongLong(), width);
            break;
        }
        case QMetaType::Double:
            object.head = '\x23' + bigEndian(std::bit_cast<quint64>(value.toDouble()), 8);
            break;
        case QMetaType::QDateTime: {
            const double seconds = double(referenceDate().msecsTo(value.toDateTime())) / 1000;
            object.head = '\x33' + bigEndian(std::bit_cast<quint64>(seconds), 8);
            break;
        }
        case QMetaType::QByteArray:
            object.head = countedMarker(0x4, quint64(value.toByteArray().size())) + value.toByteArray();
            break;
        default:
            object.head = stringObject(value.toString());
            break;
        }
        m_objects[index] = object;
        return index;
    }

    // ASCII when every character is, else UTF-16 big-endian.
    static QByteArray stringObject(const QString &text)
    {
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            return countedMarker(0x5, quint64(text.size())) + text.toLatin1();
        }
        // The count is in UTF-16 units, not bytes, so a character outside the basic plane counts
        // as two.
        QByteArray object = countedMarker(0x6, quint64(text.size()));
        for (const QChar c : text) {
            object += bigEndian(c.unicode(), 2);
        }
        return object;
    }

    QList<Object> m_objects;
};

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

void appendXml(const QVariant &value, QByteArray &out)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out += "<dict>";
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out += "<key>" + escaped(it.key()) + "</key>";
            appendXml(it.value(), out);
        }
        out += "</dict>";
        break;
    }
    case QMetaType::QVariantList:
        out += "<array>";
        for (const QVariant &item : value.toList()) {
            appendXml(item, out);
        }
        out += "</array>";
        break;
    case QMetaType::Bool:
        out += value.toBool() ? "<true/>" : "<false/>";
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += "<integer>" + QByteArray::number(value.toLongLong()) + "</integer>";
        break;
    case QMetaType::Double:
        // 17 significant digits are enough for a double to be read back unchanged.
        out += "<real>" + QByteArray::number(value.toDouble(), 'g', 17) + "</real>";
        break;
    case QMetaType::QDateTime:
        // Converted to UTC first, so the text ends in Z whatever zone the value was in.
        out += "<date>" + value.toDateTime().toUTC().toString(Qt::ISODate).toLatin1() + "</date>";
        break;
    case QMetaType::QByteArray:
        out += "<data>" + value.toByteArray().toBase64() + "</data>";
        break;
    default:
        out += "<string>" + escaped(value.toString()) + "</string>";
        break;
    }
}

} // namespace

QByteArray bigEndian(quint64 value, int width)
{
    QByteArray bytes(width, '\0');
    // Fills from the last byte backwards: 0x1234 in 4 bytes gives 00 00 12 34. Bytes beyond the
    // width are dropped from the high end.
    for (int i = width - 1; i >= 0; --i, value >>= 8) {
        bytes[i] = char(value & 0xff);
    }
    return bytes;
}

QByteArray countedMarker(quint8 kind, quint64 count)
{
    // Counts up to 14 fit in the marker's low half; 15 there announces that an integer object with
    // the count follows. A string (kind 5) of 20 characters starts 5f 10 14.
    if (count < 15) {
        return QByteArray(1, char((kind << 4) | count));
    }
    const int width = widthFor(count);
    return char((kind << 4) | 0x0f) + (char(0x10 | std::countr_zero(unsigned(width))) + bigEndian(count, width));
}

// Takes offsets, sizes and top as they are, without checking them against the object area.
QByteArray binaryListAt(const QByteArray &objectArea, const QList<quint64> &offsets, int offsetSize,
                        int referenceSize, quint64 top)
{
    QByteArray body = "bplist00" + objectArea;
    const quint64 tableOffset = quint64(body.size());
    for (const quint64 offset : offsets) {
        body += bigEndian(offset, offsetSize);
    }
    // These zeros begin the trailer, which readers find from the end of the data and which must be
    // 32 bytes: 6 + 1 + 1 + 8 + 8 + 8.
    body += QByteArray(6, '\0');
    body += char(offsetSize);
    body += char(referenceSize);
    body += bigEndian(quint64(offsets.size()), 8);
    body += bigEndian(top, 8);
    body += bigEndian(tableOffset, 8);
    return body;
}

QByteArray binaryListOf(const QByteArrayList &objects, int referenceSize, quint64 top)
{
    QByteArray area;
    QList<quint64> offsets;
    for (const QByteArray &object : objects) {
        // Offsets count from the start of the data, so the 8 bytes of "bplist00" are included and
        // the first object is at 8.
        offsets.append(quint64(8 + area.size()));
        area += object;
    }
    // Sized by the end of the object area, which no object's offset exceeds.
    return binaryListAt(area, offsets, widthFor(quint64(8 + area.size())), referenceSize, top);
}

QByteArray binaryPropertyList(const QVariant &value)
{
    return BinaryWriter().write(value);
}

QByteArray xmlPropertyList(const QVariant &value)
{
    QByteArray out(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
)");
    appendXml(value, out);
    return out + "\n</plist>\n";
}

} // namespace testsupport
