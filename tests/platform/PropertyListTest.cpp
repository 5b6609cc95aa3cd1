#include "support/PlistFixtures.h"

#include "platform/PropertyList.h"
#include "support/PropertyListBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QStringEncoder>
#include <QVariantList>
#include <QVariantMap>

#include <limits>

#include <sys/stat.h>

using testsupport::TempHome;

namespace {

using testsupport::bigEndian;
using testsupport::binaryListOf;

// A binary list of `count` containers where object i refers to object i + 1
// `fanOut` times; the last one is an empty array.
QByteArray chainedArrays(quint64 count, int fanOut)
{
    const int referenceSize = count < 0xff ? 1 : 3;
    QByteArrayList objects;
    for (quint64 i = 0; i < count; ++i) {
        objects.append(char(0xa0 | fanOut) + bigEndian(i + 1, referenceSize).repeated(fanOut));
    }
    objects.append(QByteArray(1, char(0xa0)));
    return binaryListOf(objects, referenceSize);
}

// Keeps the NULs inside a literal.
template <qsizetype size>
QByteArray literal(const char (&text)[size])
{
    return QByteArray(text, size - 1);
}

// Binary string objects: ASCII, and UTF-16 with its count in the marker or,
// from 15 units on, in the integer after it.
QByteArray asciiObject(const QByteArray &text)
{
    return testsupport::countedMarker(0x5, quint64(text.size())) + text;
}

QByteArray utf16Object(const QByteArray &latin1)
{
    QByteArray object = testsupport::countedMarker(0x6, quint64(latin1.size()));
    for (const char c : latin1) {
        object.append('\0');
        object.append(c);
    }
    return object;
}

// A dictionary whose key, a UTF-16 string of two units, overlaps an object
// nothing refers to: a UTF-16 string of 256 NUL units that starts at the
// key's second byte. Cutting that string at its NUL by rewriting its count
// once turned the key into one holding a NUL.
QByteArray overlappingStringCut()
{
    const QByteArray area = literal("\xd1\x01\x03\x62\x6f\x11\x01\x00") + QByteArray(522, '\0') + '\x09';
    return testsupport::binaryListAt(area, {8, 11, 12, 538}, 2, 1);
}

// The top array [object 1, object 97]: the last byte of its second
// reference (0x61) is also the marker of an unreferenced UTF-16 string of
// one NUL unit. Cutting that string rewrote the byte to 0x60, so the
// reference led to object 96, the head of a chain of arrays nothing else
// reaches, each holding the next `fanOut` times.
QByteArray redirectedReference(int referenceSize, int fanOut, int chainLength, int trailingTrues)
{
    const auto reference = [referenceSize](quint64 index) { return bigEndian(index, referenceSize); };
    QByteArray area = '\xa2' + reference(1) + reference(97);
    QList<quint64> offsets{8};
    const quint64 hidden = 8 + quint64(area.size()) - 1;
    area += QByteArray(2, '\0');
    const auto append = [&](const QByteArray &object) {
        offsets.append(8 + quint64(area.size()));
        area += object;
    };
    const auto array = [&](quint64 child) -> QByteArray {
        return char(0xa0 | fanOut) + reference(child).repeated(fanOut);
    };
    for (int i = 1; i <= 95; ++i) {
        append("\x09");
    }
    append(array(100));
    for (int i = 97; i <= 99; ++i) {
        append("\x09");
    }
    for (int i = 0; i < chainLength; ++i) {
        append(array(quint64(101 + i)));
    }
    for (int i = 0; i < trailingTrues; ++i) {
        append("\x09");
    }
    offsets.append(hidden);
    return testsupport::binaryListAt(area, offsets, referenceSize, referenceSize);
}

// An array holding `count` references to one shared Boolean.
QByteArray sharedReferences(quint64 count)
{
    const int referenceSize = 1;
    return binaryListOf({testsupport::countedMarker(0xa, count) + QByteArray(qsizetype(count), '\x01'), "\x09"},
                        referenceSize);
}

// The reported flood: 150,000 attributes named a, b, ... _, aa, ab, ... on
// the root element.
QByteArray attributeFlood()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    constexpr int letters = sizeof alphabet - 1;
    QByteArray document("<plist");
    for (int n = 1; n <= 150'000; ++n) {
        QByteArray name;
        for (int rest = n; rest > 0; rest = (rest - 1) / letters) {
            name.prepend(alphabet[(rest - 1) % letters]);
        }
        document += ' ' + name + "=\"\"";
    }
    return document + "><true/></plist>\n";
}

// An XML list in UTF-16 with its byte-order mark, around UTF-16 `body`.
QByteArray utf16Xml(QStringView body, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\">" + body
                          + u"</plist>");
}

QByteArray nestedXmlArrays(int levels)
{
    return plistfixtures::xml(QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels));
}

// {key: value} as a binary list of three objects.
QByteArray binaryPair(const QByteArray &keyObject, const QByteArray &valueObject)
{
    return binaryListOf({QByteArray("\xd1\x01\x02", 3), keyObject, valueObject});
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PropertyListTest, XmlValuesBecomeQtValues)
{
    const auto value = PropertyList::parse(plistfixtures::xml(R"(<dict>
  <key>Text</key><string>Grüße &amp; more</string>
  <key>Yes</key><true/>
  <key>Count</key><integer>-5</integer>
  <key>Ratio</key><real>0.25</real>
  <key>Blob</key><data>AAEC</data>
  <key>When</key><date>2001-01-02T00:00:01Z</date>
  <key>List</key><array><string>a</string><dict/></array>
</dict>)"));
    ASSERT_TRUE(value);
    ASSERT_EQ(value->typeId(), QMetaType::QVariantMap);
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map.value(QStringLiteral("Text")), QVariant(QStringLiteral("Grüße & more")));
    EXPECT_EQ(map.value(QStringLiteral("Yes")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("Count")), QVariant(qint64(-5)));
    EXPECT_EQ(map.value(QStringLiteral("Ratio")), QVariant(0.25));
    EXPECT_EQ(map.value(QStringLiteral("Blob")), QVariant(QByteArray("\x00\x01\x02", 3)));
    EXPECT_EQ(map.value(QStringLiteral("When")).toDateTime(),
              QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1), Qt::UTC));
    const QVariantList list = map.value(QStringLiteral("List")).toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].typeId(), QMetaType::QVariantMap);
}

TEST(PropertyListTest, BinaryGivesTheSameValues)
{
    const QVariantMap source{{QStringLiteral("Label"), QStringLiteral("com.example")},
                             {QStringLiteral("RunAtLoad"), true},
                             {QStringLiteral("Nice"), qint64(-3)},
                             {QStringLiteral("Args"), QVariantList{QStringLiteral("/bin/x")}},
                             {QStringLiteral("Name"), QStringLiteral("Grüße")},
                             {QStringLiteral("Ratio"), 0.25},
                             {QStringLiteral("Blob"), QByteArray("\x00\x01\x02", 3)},
                             {QStringLiteral("When"), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1), Qt::UTC)}};
    const QByteArray ours = plistfixtures::binary(source);
    ASSERT_TRUE(ours.startsWith("bplist00"));
    // The same values as another writer laid them out: keys in the order
    // given, the real as a 4-byte float.
    const QByteArray theirs = QByteArray::fromHex(
        "62706c6973743030d8010305070a0c0e10020406080b0d0f11554c6162656c5b636f6d2e6578616d706c655952756e41744c"
        "6f616409544e69636513fffffffffffffffd5441726773a109562f62696e2f78544e616d65650047007200fc00df00655552"
        "6174696f223e80000054426c6f6243000102545768656e3340f518100000000008191f2b35363b44494b525762686d72767b"
        "0000000000000101000000000000001200000000000000000000000000000084");
    for (const QByteArray &bytes : {ours, theirs}) {
        const auto value = PropertyList::parse(bytes);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->toMap(), source);
    }
}

// A binary string reads as its text up to its first NUL, so a key holding
// one cannot be told from the key before it.
TEST(PropertyListTest, ANulInsideABinaryStringOrKeyEndsItsText)
{
    const QByteArray longText = QByteArray("twenty-characters-ok") + '\0' + "and the rest";
    const struct {
        const char *name;
        QByteArray bytes;
        QVariantMap expected;
    } cases[] = {
        {"UTF-16 value", binaryPair(asciiObject("Label"), utf16Object(literal("a\0b"))),
         {{QStringLiteral("Label"), QStringLiteral("a")}}},
        {"UTF-16 key", binaryPair(utf16Object(literal("k\0x")), asciiObject("v")),
         {{QStringLiteral("k"), QStringLiteral("v")}}},
        {"long UTF-16 key and value", binaryPair(utf16Object(longText), utf16Object(longText)),
         {{QStringLiteral("twenty-characters-ok"), QStringLiteral("twenty-characters-ok")}}},
        {"ASCII key and value", binaryPair(asciiObject(literal("k\0x")), asciiObject(literal("a\0b"))),
         {{QStringLiteral("k"), QStringLiteral("a")}}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto value = PropertyList::parse(entry.bytes);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->toMap(), entry.expected);
    }

    // The same through a file, as a LaunchAgents list would be read.
    TempHome home;
    const QString path = home.filePath(QStringLiteral("agent.plist"));
    writeFile(path, cases[0].bytes);
    const auto fromFile = PropertyList::readFile(path);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->toMap(), cases[0].expected);
}

// Bytes that must not read as a property list.
struct Unreadable {
    const char *name;
    QByteArray bytes;
};

TEST(PropertyListTest, RefusesWhatIsNotAPropertyList)
{
    const Unreadable cases[] = {
        {"nothing", QByteArray()},
        {"text", "just some text"},
        {"unfinished XML", plistfixtures::xml("<dict><key>A</key>")},
        {"XML key without its value", plistfixtures::xml("<dict><key>A</key></dict>")},
        {"XML value without its key", plistfixtures::xml("<dict><string>v</string></dict>")},
        {"two XML values", plistfixtures::xml("<string>a</string><string>b</string>")},
        {"unknown XML element", plistfixtures::xml("<ustring>a</ustring>")},
        {"XML integer that is none", plistfixtures::xml("<integer>12abc</integer>")},
        {"XML date that is none", plistfixtures::xml("<date>yesterday</date>")},
        {"XML data that is not Base64", plistfixtures::xml("<data>!!!</data>")},
        // A NUL is no XML character, so the document is not well-formed.
        {"XML string holding a NUL", plistfixtures::xml(literal("<dict><key>L</key><string>a\0b</string></dict>"))},
        {"XML key holding a NUL", plistfixtures::xml(literal("<dict><key>k\0x</key><string>v</string></dict>"))},
        {"XML with entities of its own",
         "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<plist><string>&b;&b;&b;&b;</string></plist>"},
        {"XML naming an outside entity",
         "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string></plist>"},
        // Only "version" on "plist", once; no internal subset, even an empty one.
        {"XML attribute beside the version", "<plist version=\"1.0\" a=\"\"><true/></plist>"},
        {"XML version given twice", "<plist version=\"1.0\" version=\"1.0\"><true/></plist>"},
        {"XML attribute on a value", plistfixtures::xml("<true x=\"1\"/>")},
        {"XML version on a value", plistfixtures::xml("<string version=\"1.0\">a</string>")},
        {"XML empty internal subset", "<!DOCTYPE plist [ ]><plist><true/></plist>"},
        {"XML undeclared entity in a string", plistfixtures::xml("<string>a&nope;b</string>")},
        {"XML undeclared entity in a key", plistfixtures::xml("<dict><key>&nope;</key><true/></dict>")},
        {"XML undeclared entity between values", plistfixtures::xml("<array>&nope;<true/></array>")},
        {"XML integer far below 64 bits", plistfixtures::xml("<integer>-18446744073709551615</integer>")},
        {"XML integer just below 64 bits", plistfixtures::xml("<integer>-9223372036854775809</integer>")},
        {"XML integer above 64 bits", plistfixtures::xml("<integer>18446744073709551616</integer>")},
        {"XML hexadecimal above 64 bits", plistfixtures::xml("<integer>0x10000000000000000</integer>")},
        {"XML lone surrogate in a string", utf16Xml(u"<string>a\xd83d</string>", QStringConverter::Utf16LE)},
        {"XML lone surrogate in a key",
         utf16Xml(u"<dict><key>\xdc00</key><true/></dict>", QStringConverter::Utf16BE)},
        {"XML lone surrogate in CDATA", utf16Xml(u"<string><![CDATA[\xd800]]></string>", QStringConverter::Utf16LE)},
        {"binary header and noise", QByteArray("bplist00") + QByteArray(40, '\xff')},
        {"binary null object", binaryListOf({literal("\x00")})},
        {"binary dictionary keyed by a number", binaryListOf({"\xd1\x01\x02", "\x10\x05", "\x09"})},
        {"binary reference outside the table", binaryListOf({"\xa1\x05", "\x09"})},
        {"binary array referring to itself", binaryListOf({literal("\xa1\x00")})},
        {"binary cycle through a dictionary", binaryListOf({"\xd1\x01\x02", "\x51k", literal("\xa1\x00")})},
        {"binary object unreached from the top", binaryListOf({"\xa1\x01", "\x09", "\x08"})},
        {"binary string longer than the file",
         binaryListOf({literal("\x5f\x13\x00\x00\x00\x01\x00\x00\x00\x00" "a")})},
        {"binary top object outside the table", binaryListOf({"\x09"}, 1, 1)},
        {"binary offset into the trailer", testsupport::binaryListAt("\x09", {200}, 1, 1)},
        {"binary lone surrogate", binaryPair(asciiObject("Label"), literal("\x62\xd8\x3d\x00\x61"))},
        {"binary key with a lone surrogate", binaryPair(literal("\x61\xdc\x00"), asciiObject("v"))},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(PropertyList::parse(entry.bytes));
    }
}

// The lists that broke readers, byte for byte as reported. The binary ones
// were crafted against readers that rewrite bytes after checking them:
// read as they stand, each hides its payload in objects the top one never
// reaches, and is refused for holding them. The XML one kept Qt's stream
// reader busy for a minute on its root element's attributes.
TEST(PropertyListTest, RefusesTheReportedLists)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray sha256;
    } cases[] = {
        {"overlapping-string-cut.bplist", overlappingStringCut(),
         "d513d7f72ee4eaa770a65be391ed6bdb0821f2337d688f731905d240ae7fd952"},
        {"reference-rewrite-doubling.bplist", redirectedReference(1, 2, 39, 2),
         "2b2a89ac878798f87163ecb3a56f1bc3df9796d59b75092806ad29fa7c71d0ff"},
        {"reference-rewrite-deep-chain.bplist", redirectedReference(3, 1, 120'000, 1),
         "23771576c8695c2449095c81341b9286e256b3bd3ecf1caa84f3be655c34321f"},
        {"attribute-flood.plist", attributeFlood(),
         "962b49240bbe4413a325776e3f2501f78716ced3d972c7ed653a9b42660c25da"},
    };
    TempHome home;
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(QCryptographicHash::hash(entry.bytes, QCryptographicHash::Sha256).toHex(), entry.sha256);
        const QString path = home.filePath(QStringLiteral("Info.plist"));
        writeFile(path, entry.bytes);
        EXPECT_FALSE(PropertyList::readFile(path));
    }
}

// What the markup check and the stricter values still let through.
TEST(PropertyListTest, ReadsListsAtTheEdgesOfWhatIsRefused)
{
    const auto plainPlist = [](const QByteArray &opening, const QByteArray &body) -> QByteArray {
        return "<?xml version=\"1.0\"?>\n" + opening + body + "</plist>";
    };
    const QByteArray latin1Text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xe9</string></plist>");
    const struct {
        const char *name;
        QByteArray bytes;
        QVariant expected;
    } cases[] = {
        {"no version", plainPlist("<plist>", "<true/>"), true},
        {"version in single quotes, space before the end",
         plainPlist("<plist\n  version = '1.0' >", "<true/>"), true},
        {"outside document type with a bracket in its name",
         "<!DOCTYPE plist SYSTEM \"file:///a[b].dtd\"><plist><true/></plist>", true},
        {"markup in a comment, CDATA and escaped text",
         plistfixtures::xml("<!-- <x a=\"b\"> --><string><![CDATA[<a b=\"c\">]]>&lt;d e=\"f\"&gt;</string>"),
         QStringLiteral("<a b=\"c\"><d e=\"f\">")},
        {"the smallest integer", plistfixtures::xml("<integer>-9223372036854775808</integer>"),
         QVariant(std::numeric_limits<qint64>::min())},
        {"the smallest integer in hexadecimal", plistfixtures::xml("<integer>-0x8000000000000000</integer>"),
         QVariant(std::numeric_limits<qint64>::min())},
        {"the largest unsigned integer", plistfixtures::xml("<integer>18446744073709551615</integer>"),
         QVariant(qint64(-1))},
        {"UTF-16 text with a surrogate pair", utf16Xml(u"<string>a\U0001F600b</string>", QStringConverter::Utf16BE),
         QStringLiteral("a\U0001F600b")},
        {"a declared 8-bit encoding", latin1Text, QStringLiteral("caf\u00e9")},
        {"binary UTF-16 text with a surrogate pair", binaryPair(asciiObject("k"), literal("\x62\xd8\x3d\xde\x00")),
         QVariantMap{{QStringLiteral("k"), QStringLiteral("\U0001F600")}}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto value = PropertyList::parse(entry.bytes);
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, entry.expected);
    }
}

TEST(PropertyListTest, RefusesListsBeyondTheDepthAndObjectLimits)
{
    // Shared references: 40 levels of [next, next] would expand to 2^40 values.
    EXPECT_FALSE(PropertyList::parse(chainedArrays(40, 2)));
    // 100,000 levels of nesting, in either form.
    EXPECT_FALSE(PropertyList::parse(chainedArrays(100'000, 1)));
    EXPECT_FALSE(PropertyList::parse(nestedXmlArrays(60'000)));
    // The same shapes at a sane size are fine.
    EXPECT_TRUE(PropertyList::parse(chainedArrays(8, 2)));
    EXPECT_TRUE(PropertyList::parse(chainedArrays(100, 1)));

    // The limits themselves: the top value is at depth 1.
    const int depth = PropertyList::maximumDepth;
    EXPECT_TRUE(PropertyList::parse(chainedArrays(quint64(depth - 1), 1)));
    EXPECT_FALSE(PropertyList::parse(chainedArrays(quint64(depth), 1)));
    EXPECT_TRUE(PropertyList::parse(nestedXmlArrays(depth)));
    EXPECT_FALSE(PropertyList::parse(nestedXmlArrays(depth + 1)));

    // One shared object counts at every place it appears.
    const auto objects = quint64(PropertyList::maximumObjects);
    const auto atLimit = PropertyList::parse(sharedReferences(objects - 1));
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->toList().size(), qsizetype(objects - 1));
    EXPECT_FALSE(PropertyList::parse(sharedReferences(objects)));
    EXPECT_FALSE(PropertyList::parse(plistfixtures::xml("<array>" + QByteArray("<true/>").repeated(qsizetype(objects)) + "</array>")));
}

TEST(PropertyListTest, ReadsOnlySmallRegularFiles)
{
    TempHome home;
    const QByteArray small = plistfixtures::xml("<dict/>");
    writeFile(home.filePath(QStringLiteral("ok.plist")), small);
    EXPECT_TRUE(PropertyList::readFile(home.filePath(QStringLiteral("ok.plist"))));

    // Exactly the limit is allowed, one byte more is not.
    QByteArray padded = plistfixtures::xml("<dict><key>Pad</key><string></string></dict>");
    const qsizetype insertAt = padded.indexOf("</string>");
    padded.insert(insertAt, QByteArray(PropertyList::maximumFileSize - padded.size(), 'x'));
    ASSERT_EQ(padded.size(), PropertyList::maximumFileSize);
    writeFile(home.filePath(QStringLiteral("limit.plist")), padded);
    EXPECT_TRUE(PropertyList::readFile(home.filePath(QStringLiteral("limit.plist"))));
    padded.insert(insertAt, "x");
    writeFile(home.filePath(QStringLiteral("huge.plist")), padded);
    EXPECT_FALSE(PropertyList::readFile(home.filePath(QStringLiteral("huge.plist"))));

    testsupport::makeTree(home.path(), {{.path = QStringLiteral("link.plist"),
                                         .linkTarget = home.filePath(QStringLiteral("ok.plist"))},
                                        {.path = QStringLiteral("folder.plist"), .directory = true}});
    EXPECT_FALSE(PropertyList::readFile(home.filePath(QStringLiteral("link.plist"))));
    EXPECT_FALSE(PropertyList::readFile(home.filePath(QStringLiteral("folder.plist"))));
    EXPECT_FALSE(PropertyList::readFile(home.filePath(QStringLiteral("missing.plist"))));

    // A FIFO must neither block the open nor be read.
    const QString fifo = home.filePath(QStringLiteral("fifo.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(PropertyList::readFile(fifo));
}
