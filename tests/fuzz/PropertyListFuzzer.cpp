// Structure-aware fuzzing of the property-list readers. The fuzzer's bytes
// are a recipe, not a file: they choose object kinds from a table, their
// contents, which objects are shared, how the binary table is laid out, and
// then which damage is done to the result. A list built without damage has
// a known value, and the reader must give exactly that value, or refuse the
// list exactly when it is deeper or larger than the limits. A damaged list
// may be refused or read, but what is read stays within the limits.

#include "RecipeInput.h"
#include "platform/PropertyList.h"
#include "support/PropertyListBytes.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QVariantList>
#include <QVariantMap>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using testsupport::bigEndian;
using testsupport::countedMarker;

constexpr qint64 saturated = qint64(1) << 62;
// Recipes stay far below the readers' own object limit unless they share.
constexpr int maximumBuiltObjects = 20'000;

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property-list fuzzing: %s\n", what);
        std::abort();
    }
}

// Equal as values, a NaN equal to a NaN.
bool same(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId()) {
        return false;
    }
    switch (a.typeId()) {
    case QMetaType::Double:
        return std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble())
            || (std::isnan(a.toDouble()) && std::isnan(b.toDouble()));
    case QMetaType::QVariantList: {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        return left.size() == right.size() && std::equal(left.cbegin(), left.cend(), right.cbegin(), same);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.keys() != right.keys()) {
            return false;
        }
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            if (!same(it.value(), right.value(it.key()))) {
                return false;
            }
        }
        return true;
    }
    default:
        return a == b;
    }
}

// What any list that was read must satisfy.
void checkWithinLimits(const QVariant &root)
{
    qint64 objects = 0;
    std::vector<std::pair<QVariant, int>> pending{{root, 1}};
    while (!pending.empty()) {
        auto [value, depth] = std::move(pending.back());
        pending.pop_back();
        check(depth <= PropertyList::maximumDepth, "a list deeper than the limit was read");
        check(++objects <= PropertyList::maximumObjects, "a list larger than the limit was read");
        if (value.typeId() == QMetaType::QVariantList) {
            for (const QVariant &item : value.toList()) {
                pending.emplace_back(item, depth + 1);
            }
        } else if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            objects += map.size(); // the keys
            for (const QVariant &item : map) {
                pending.emplace_back(item, depth + 1);
            }
        }
    }
}

// Reads a list built from a recipe and judges the result. Whatever is read
// stays within the limits; a list without damage is read exactly when
// `readable`, and then as `expected`.
void judge(const QByteArray &bytes, bool damaged, bool readable, const QVariant &expected)
{
    const std::optional<QVariant> read = PropertyList::parse(bytes);
    if (read) {
        checkWithinLimits(*read);
    }
    if (damaged) {
        return;
    }
    check(read.has_value() == readable, readable ? "a sound list was refused" : "a list beyond the limits was read");
    if (read) {
        check(same(*read, expected), "a list was read with other values");
    }
}

// One object of the recipe and what reading it must give.
struct Built {
    QByteArray head;
    // References written after the head, in order.
    std::vector<int> children;
    QVariant value;
    // False when the object itself must make the list unreadable.
    bool valid = true;
    int height = 1;
    qint64 objects = 1;
    bool isString = false;
};

QString textUpToNul(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.constData(), qsizetype(::strnlen(bytes.constData(), size_t(bytes.size()))));
}

// Binary lists: a tree of objects drawn from the table below, where a
// child may also be an object built before (a shared one).
class BinaryRecipe {
public:
    explicit BinaryRecipe(RecipeInput &in) : m_in(in) {}

    void run()
    {
        const int top = build(1);
        std::vector<int> order(m_objects.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = int(i);
        }
        // Objects may lie in the file in any order; the table says where.
        if (m_in.takeBool()) {
            for (size_t i = order.size(); i > 1; --i) {
                std::swap(order[i - 1], order[m_in.takeInRange<size_t>(0, i - 1)]);
            }
        }
        const quint64 count = quint64(m_objects.size());
        const int referenceSize = std::max(widthFor(count), m_in.takeInRange(1, 8));
        QByteArray area;
        QList<quint64> offsets(qsizetype(count), 0);
        for (const int index : order) {
            offsets[index] = 8 + quint64(area.size());
            area += m_objects[size_t(index)].head;
            for (const int child : m_objects[size_t(index)].children) {
                area += bigEndian(quint64(child), referenceSize);
            }
        }
        const int offsetSize = std::max(widthFor(8 + quint64(area.size())), m_in.takeInRange(1, 8));
        QByteArray bytes = testsupport::binaryListAt(area, offsets, offsetSize, referenceSize, quint64(top));

        const Built &root = m_objects[size_t(top)];
        const bool readable = m_allValid && root.height <= PropertyList::maximumDepth
            && root.objects <= PropertyList::maximumObjects && bytes.size() <= PropertyList::maximumFileSize;
        const bool damaged = damage(bytes);
        judge(bytes, damaged, readable, root.value);
    }

private:
    static int widthFor(quint64 value)
    {
        int width = 1;
        while (width < 8 && value >> (8 * width) != 0) {
            ++width;
        }
        return width;
    }

    int add(Built built)
    {
        m_allValid = m_allValid && built.valid;
        m_objects.push_back(std::move(built));
        m_finished.push_back(true);
        return int(m_objects.size() - 1);
    }

    // Children of a container: their heights and counts fold into it.
    void adopt(Built &parent, int child)
    {
        const Built &built = m_objects[size_t(child)];
        parent.children.push_back(child);
        parent.height = std::max(parent.height, built.height + 1);
        parent.objects = built.objects > saturated - parent.objects ? saturated : parent.objects + built.objects;
    }

    // A finished object to share, or -1.
    int shared()
    {
        if (m_objects.empty() || !m_in.takeBool()) {
            return -1;
        }
        const int index = m_in.takeInRange<int>(0, int(m_objects.size()) - 1);
        return m_finished[size_t(index)] ? index : -1;
    }

    int build(int depth)
    {
        if (depth > 1) {
            if (const int index = shared(); index >= 0) {
                return index;
            }
        }
        if (m_objects.size() >= size_t(maximumBuiltObjects) || m_in.remaining() == 0) {
            return add({QByteArray(1, '\x09'), {}, QVariant(true)});
        }
        enum Kind { boolean, integer, real, date, data, ascii, utf16, uid, array, dictionary, chain, invalid, kinds };
        switch (Kind(m_in.takeInRange<int>(0, kinds - 1))) {
        case boolean: {
            const bool value = m_in.takeBool();
            return add({QByteArray(1, value ? '\x09' : '\x08'), {}, QVariant(value)});
        }
        case integer: {
            const int exponent = m_in.takeInRange(0, 4);
            const int width = 1 << exponent;
            const QByteArray payload = bytes(width);
            quint64 low = 0;
            for (qsizetype i = std::max<qsizetype>(0, width - 8); i < width; ++i) {
                low = (low << 8) | quint8(payload[i]);
            }
            return add({char(0x10 | exponent) + payload, {}, QVariant(qint64(low))});
        }
        case real: {
            const bool single = m_in.takeBool();
            const QByteArray payload = bytes(single ? 4 : 8);
            quint64 raw = 0;
            for (const char c : payload) {
                raw = (raw << 8) | quint8(c);
            }
            const double value = single ? double(std::bit_cast<float>(quint32(raw))) : std::bit_cast<double>(raw);
            return add({(single ? '\x22' : '\x23') + payload, {}, QVariant(value)});
        }
        case date: {
            const double seconds = m_in.takeBool() ? double(m_in.take<qint32>()) + 0.5 : m_in.takeReal();
            static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
            const bool moment = std::isfinite(seconds) && std::abs(seconds) <= 10'000.0 * 365.25 * 86'400;
            Built built{'\x33' + bigEndian(std::bit_cast<quint64>(seconds), 8), {},
                        moment ? QVariant(reference.addMSecs(qint64(std::trunc(seconds * 1000)))) : QVariant()};
            built.valid = moment;
            return add(std::move(built));
        }
        case data: {
            const QByteArray payload = bytes(m_in.takeInRange(0, 40));
            return add({countedMarker(0x4, quint64(payload.size())) + payload, {}, QVariant(payload)});
        }
        case ascii:
        case utf16:
            return add(stringObject());
        case uid: {
            const int width = m_in.takeInRange(1, 8);
            const QByteArray payload = bytes(width);
            quint64 value = 0;
            for (const char c : payload) {
                value = (value << 8) | quint8(c);
            }
            return add({char(0x80 | (width - 1)) + payload, {}, QVariant::fromValue(value)});
        }
        case array:
            return container(depth, false);
        case dictionary:
            return container(depth, true);
        case chain:
            return chainOfArrays(depth);
        case invalid:
        case kinds:
            break;
        }
        // Markers that are no value: null, fill, sets, the unused kinds, and
        // widths the format does not have.
        static const char markers[] = {'\x00', '\x0f', '\x01', '\x15', '\x20', '\x24', '\x32', '\x70', '\x90',
                                       '\xb0', '\xc1', '\xe0', '\xf0', '\x88'};
        Built built{QByteArray(1, markers[m_in.takeInRange<size_t>(0, sizeof markers - 1)])
                        + QByteArray(16, '\0'),
                    {}, QVariant()};
        built.valid = false;
        return add(std::move(built));
    }

    QByteArray bytes(int count)
    {
        return m_in.takeBytes(size_t(count)).leftJustified(count, '\0');
    }

    // A string as a binary list writes one, maybe holding a NUL, maybe
    // with a lone surrogate; it reads up to its first NUL, and a lone
    // surrogate before it refuses the list.
    Built stringObject()
    {
        Built built;
        built.isString = true;
        if (m_in.takeBool()) {
            const QByteArray text = bytes(m_in.takeInRange(0, 24));
            built.head = countedMarker(0x5, quint64(text.size())) + text;
            built.value = textUpToNul(text);
            return built;
        }
        const QByteArray units = bytes(2 * m_in.takeInRange(0, 12));
        built.head = countedMarker(0x6, quint64(units.size() / 2)) + units;
        qsizetype end = 0;
        while (end < units.size() && (units[end] != 0 || units[end + 1] != 0)) {
            end += 2;
        }
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(QByteArrayView(units.constData(), end));
        built.value = text;
        // A lone surrogate refuses the list.
        built.valid = QStringView(text).isValidUtf16();
        return built;
    }

    int stringKey()
    {
        if (const int index = shared(); index >= 0 && m_objects[size_t(index)].isString) {
            return index;
        }
        return add(stringObject());
    }

    int container(int depth, bool isDictionary)
    {
        const int index = add({});
        m_finished[size_t(index)] = false;
        const int count = m_in.takeInRange(0, m_in.takeBool() ? 4 : 20);
        Built built;
        QVariantList list;
        QVariantMap map;
        std::vector<int> keys;
        for (int i = 0; i < count; ++i) {
            if (isDictionary) {
                keys.push_back(stringKey());
            }
            adopt(built, build(depth + 1));
        }
        if (isDictionary) {
            // Keys first, then values; each key is an object in the tree too.
            std::vector<int> values = std::move(built.children);
            built.children.clear();
            for (size_t i = 0; i < keys.size(); ++i) {
                adopt(built, keys[i]);
                map.insert(m_objects[size_t(keys[i])].value.toString(), m_objects[size_t(values[i])].value);
            }
            for (const int value : values) {
                built.children.push_back(value);
            }
            built.head = countedMarker(0xd, quint64(count));
            built.value = map;
        } else {
            for (const int child : built.children) {
                list.append(m_objects[size_t(child)].value);
            }
            built.head = countedMarker(0xa, quint64(count));
            built.value = list;
        }
        m_objects[size_t(index)] = std::move(built);
        m_finished[size_t(index)] = true;
        return index;
    }

    // Arrays each holding the next one `fanOut` times: deep, or doubling.
    int chainOfArrays(int depth)
    {
        const int length = m_in.takeInRange(1, 700);
        const int fanOut = m_in.takeInRange(1, 3);
        std::vector<int> chain;
        for (int i = 0; i < length && m_objects.size() < size_t(maximumBuiltObjects); ++i) {
            chain.push_back(add({}));
            m_finished.back() = false;
        }
        int child = build(depth + int(chain.size()));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            Built built;
            built.head = countedMarker(0xa, quint64(fanOut));
            QVariantList list;
            for (int i = 0; i < fanOut; ++i) {
                adopt(built, child);
                list.append(m_objects[size_t(child)].value);
            }
            built.value = list;
            m_objects[size_t(*it)] = std::move(built);
            m_finished[size_t(*it)] = true;
            child = *it;
        }
        return child;
    }

    // Damage chosen by the recipe: a byte, an offset, a trailer field, the
    // length. True when anything was changed.
    bool damage(QByteArray &bytes)
    {
        bool damaged = false;
        const int times = m_in.takeInRange(0, 3);
        for (int i = 0; i < times && !bytes.isEmpty(); ++i) {
            const auto at = m_in.takeInRange<qsizetype>(0, bytes.size() - 1);
            switch (m_in.takeInRange(0, 3)) {
            case 0:
                bytes[at] = char(m_in.take<quint8>());
                break;
            case 1:
                bytes[at] = char(bytes[at] ^ (1 << m_in.takeInRange(0, 7)));
                break;
            case 2: {
                // A trailer field: sizes, count, top or table offset.
                const qsizetype field = bytes.size() - 32 + m_in.takeInRange<qsizetype>(6, 31);
                if (field >= 0) {
                    bytes[field] = char(m_in.take<quint8>());
                }
                break;
            }
            default:
                bytes.truncate(at);
                break;
            }
            damaged = true;
        }
        return damaged;
    }

    RecipeInput &m_in;
    std::vector<Built> m_objects;
    // False while a container's children are being built: sharing it then
    // would make a cycle the recipe does not mean.
    std::vector<bool> m_finished;
    bool m_allValid = true;
};

// XML lists: the same kinds as elements, in UTF-8 or UTF-16, with the
// document type and root element chosen from a few that must be read or
// refused, then damage from a table of fragments that XML readers have to
// refuse or survive.
class XmlRecipe {
public:
    explicit XmlRecipe(RecipeInput &in) : m_in(in) {}

    void run()
    {
        enum Encoding { utf8, utf16LittleEndian, utf16BigEndian };
        const auto encoding = Encoding(m_in.takeInRange(0, 2));
        m_utf16 = encoding != utf8;
        // Of each table the first three are read, the others refused:
        // declarations of the document's own (even none), and any
        // attribute but the version.
        constexpr size_t readable = 3;
        static const char *const documentTypes[] = {
            R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)",
            "",
            R"(<!DOCTYPE plist SYSTEM "file:///[not a subset]">)",
            "<!DOCTYPE plist []>",
            R"(<!DOCTYPE plist [<!ENTITY e "eeee">]>)",
        };
        static const char *const roots[] = {R"(<plist version="1.0">)", "<plist>", "<plist version='1.0' >",
                                            R"(<plist version="1.0" xmlns="urn:x">)", R"(<plist a="">)"};
        const auto documentType = m_in.takeInRange<size_t>(0, std::size(documentTypes) - 1);
        const auto root = m_in.takeInRange<size_t>(0, std::size(roots) - 1);
        QByteArray document = QByteArray(R"(<?xml version="1.0" encoding=")") + (m_utf16 ? "UTF-16" : "UTF-8")
            + "\"?>\n" + documentTypes[documentType] + "\n" + roots[root];
        const Built value = build(1, document);
        document += "</plist>\n";
        if (m_utf16) {
            document = utf16(document, encoding == utf16BigEndian);
        }
        const bool sound = value.valid && documentType < readable && root < readable
            && value.height <= PropertyList::maximumDepth && m_objects <= PropertyList::maximumObjects
            && document.size() <= PropertyList::maximumFileSize;
        const bool damaged = damage(document);
        judge(document, damaged, sound, value.value);
    }

private:
    QString text()
    {
        // Printable text with the characters XML escapes, written escaped.
        static const char16_t pool[] = u"aZ09 <>&\"'\u00fc\u65e5\t\n";
        QString result;
        const int length = m_in.takeInRange(0, 12);
        for (int i = 0; i < length; ++i) {
            result += QChar(pool[m_in.takeInRange<size_t>(0, std::size(pool) - 2)]);
        }
        return result;
    }

    static QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

    Built build(int depth, QByteArray &out)
    {
        ++m_objects;
        if (m_in.remaining() == 0 || m_objects > maximumBuiltObjects) {
            out += "<true/>";
            return {{}, {}, QVariant(true)};
        }
        switch (m_in.takeInRange(0, 9)) {
        case 0: {
            const bool value = m_in.takeBool();
            out += value ? "<true/>" : "<false/>";
            return {{}, {}, QVariant(value)};
        }
        case 1:
            return integer(out);
        case 2: {
            const double value = double(m_in.take<qint32>()) / 64;
            out += "<real>" + QByteArray::number(value, 'g', 17) + "</real>";
            return {{}, {}, QVariant(value)};
        }
        case 3: {
            const QDateTime value = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)
                                        .addSecs(m_in.takeInRange<qint64>(-3'000'000'000, 3'000'000'000));
            out += "<date>" + value.toString(Qt::ISODate).toLatin1() + "</date>";
            return {{}, {}, QVariant(value)};
        }
        case 4: {
            const QByteArray value = m_in.takeBytes(m_in.takeInRange<size_t>(0, 30));
            out += "<data>" + value.toBase64() + "</data>";
            return {{}, {}, QVariant(value)};
        }
        case 5: {
            const QString value = text();
            // The text holds no "]]>", so it can stand in a CDATA section.
            if (m_in.takeBool()) {
                out += "<string>" + escaped(value) + "</string>";
            } else {
                out += "<string><![CDATA[" + value.toUtf8() + "]]></string>";
            }
            return {{}, {}, QVariant(value)};
        }
        case 6:
            return deepArrays(depth, out);
        case 7:
            return refused(out);
        default:
            return container(depth, out, m_in.takeBool());
        }
    }

    // Any 64-bit integer, signed or unsigned, decimal or hexadecimal: each
    // spelling reads as the same two's-complement value.
    Built integer(QByteArray &out)
    {
        const qint64 value = m_in.take<qint64>();
        const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
        QByteArray spelt;
        switch (m_in.takeInRange(0, 3)) {
        case 0:
            spelt = QByteArray::number(value);
            break;
        case 1:
            spelt = QByteArray::number(quint64(value));
            break;
        case 2:
            spelt = "0x" + QByteArray::number(quint64(value), 16);
            break;
        default:
            spelt = (value < 0 ? "-0x" : "+0X") + QByteArray::number(magnitude, 16).toUpper();
            break;
        }
        out += "<integer>" + spelt + "</integer>";
        return {{}, {}, QVariant(value)};
    }

    // Well-formed elements no property list holds: an attribute, an
    // integer beyond 64 bits, an entity nothing declares, and (in UTF-16)
    // a lone surrogate.
    Built refused(QByteArray &out)
    {
        static const char *const elements[] = {
            R"(<string version="1.0">a</string>)",      "<true x='1'/>",
            "<integer>-9223372036854775809</integer>", "<integer>18446744073709551616</integer>",
            "<integer>-0x8000000000000001</integer>",  "<string>a&undeclared;b</string>",
            "<dict><key>&undeclared;</key><true/></dict>",
        };
        const auto choice = m_in.takeInRange<size_t>(0, std::size(elements) - (m_utf16 ? 0 : 1));
        if (choice < std::size(elements)) {
            out += elements[choice];
        } else {
            out += "<string>a" + QString(loneSurrogateMark).toUtf8() + "</string>";
        }
        Built built{{}, {}, QVariant()};
        built.valid = false;
        return built;
    }

    // The document in UTF-16 with its byte-order mark; the mark a refused
    // element left becomes a lone high surrogate there.
    static QByteArray utf16(const QByteArray &utf8, bool bigEndian)
    {
        QString text = QString::fromUtf8(utf8);
        text.replace(loneSurrogateMark, QChar(0xd800));
        text.prepend(QChar(0xfeff));
        QByteArray bytes;
        for (const QChar unit : std::as_const(text)) {
            const char high = char(unit.unicode() >> 8);
            const char low = char(unit.unicode() & 0xff);
            bytes.append(bigEndian ? high : low);
            bytes.append(bigEndian ? low : high);
        }
        return bytes;
    }

    Built container(int depth, QByteArray &out, bool isDictionary)
    {
        Built built;
        QVariantList list;
        QVariantMap map;
        out += isDictionary ? "<dict>" : "<array>";
        const int count = m_in.takeInRange(0, 6);
        for (int i = 0; i < count; ++i) {
            QString key;
            if (isDictionary) {
                ++m_objects;
                key = text();
                out += "<key>" + escaped(key) + "</key>";
            }
            const Built child = build(depth + 1, out);
            built.height = std::max(built.height, child.height + 1);
            built.valid = built.valid && child.valid;
            if (isDictionary) {
                map.insert(key, child.value);
            } else {
                list.append(child.value);
            }
        }
        out += isDictionary ? "</dict>" : "</array>";
        built.value = isDictionary ? QVariant(map) : QVariant(list);
        return built;
    }

    Built deepArrays(int depth, QByteArray &out)
    {
        const int levels = m_in.takeInRange(1, 700);
        m_objects += levels - 1;
        out += QByteArray("<array>").repeated(levels);
        const Built inner = build(depth + levels, out);
        out += QByteArray("</array>").repeated(levels);
        Built built = inner;
        for (int i = 0; i < levels; ++i) {
            built.value = QVariantList{built.value};
        }
        built.height = inner.height + levels;
        return built;
    }

    bool damage(QByteArray &document)
    {
        static const char *const fragments[] = {
            "<dict>", "</dict>", "<array>", "</array>", "<key>k</key>", "<string>", "</plist>", "<plist>",
            "&amp;", "&bogus;", "&#0;", "&#x10FFFF;", "<![CDATA[", "]]>", "<!--", "-->", "<?pi x?>",
            "<!DOCTYPE plist [<!ENTITY e \"eeee\">]>", "<!ENTITY x SYSTEM \"file:///etc/passwd\">",
            "<integer>0x</integer>", "<date>2001-02-30T00:00:00Z</date>", "<data>====</data>", "\x80\xff",
        };
        bool damaged = false;
        const int times = m_in.takeInRange(0, 3);
        for (int i = 0; i < times; ++i) {
            const auto at = m_in.takeInRange<qsizetype>(0, document.size());
            if (m_in.takeBool()) {
                document.insert(at, fragments[m_in.takeInRange<size_t>(0, std::size(fragments) - 1)]);
            } else if (m_in.takeBool()) {
                document.insert(at, '\0');
            } else {
                document.truncate(at);
            }
            damaged = true;
        }
        return damaged;
    }

    // A private-use character no text of the recipe holds.
    static constexpr QChar loneSurrogateMark{0xe000};

    RecipeInput &m_in;
    qint64 m_objects = 0;
    bool m_utf16 = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RecipeInput in(data, size);
    if (in.takeBool()) {
        BinaryRecipe(in).run();
    } else {
        XmlRecipe(in).run();
    }
    return 0;
}
