/*
 * Checks how PropertyList turns XML and binary property lists into Qt values, and which input it
 * refuses. Well-formed binary lists come from libplist through plistfixtures, while the unusual
 * ones are put together byte by byte: object helpers make the single objects, and binaryList adds
 * the header, offset table and trailer around them. The file tests write such bytes into a
 * temporary home and read them back through readFile, which has limits of its own on size and file
 * type.
 */
#include "PlistFixtures.h"

#include "platform/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>

#include <sys/stat.h>

using testsupport::TempHome;

namespace {

// Fills the array from its last byte backwards, taking the low eight bits each time: 300 with
// width 4 gives 00 00 01 2C. Higher bits that do not fit the width are dropped.
QByteArray writeBigEndian(quint64 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8) {
        bytes[i] = char(value & 0xff);
    }
    return bytes;
}

// A binary list of the given raw objects, object 0 on top.
QByteArray binaryList(const QByteArrayList &objects, int referenceSize = 1)
{
    // Offsets count from the start of the file, so the 8-byte header puts object 0 at offset 8.
    // For {"Label": ...} the dictionary takes 3 bytes, which puts the key at 11 and, after its 6
    // bytes, the value at 17.
    QByteArray body("bplist00");
    QList<quint64> offsets;
    for (const QByteArray &object : objects) {
        offsets.append(quint64(body.size()));
        body.append(object);
    }
    const quint64 tableOffset = quint64(body.size());
    for (const quint64 offset : offsets) {
        body.append(writeBigEndian(offset, 4));
    }
    // The trailer is 32 bytes: six zeros, the width of an offset (4, matching the table above),
    // the width of a reference, then the object count, the index of the top object and the table's
    // position in 8 bytes each.
    body.append(QByteArray(6, '\0'));
    body.append(char(4));
    body.append(char(referenceSize));
    body.append(writeBigEndian(quint64(objects.size()), 8));
    body.append(writeBigEndian(0, 8));
    body.append(writeBigEndian(tableOffset, 8));
    return body;
}

// A binary list of `count` containers where object i refers to object i + 1
// `fanOut` times; the last one is an empty array.
QByteArray chainedArrays(quint64 count, int fanOut)
{
    // The largest reference is `count` itself, so one byte is enough below 255. Three bytes hold
    // the 100,000 used below (01 86 A0).
    const int referenceSize = count < 0xff ? 1 : 3;
    QByteArrayList objects;
    for (quint64 i = 0; i < count; ++i) {
        // The low four bits of an array marker hold its length, and 15 there means that the length
        // follows, so `fanOut` must stay below 15. With count 2 and fanOut 2 the objects are A2 01
        // 01, A2 02 02 and A0.
        QByteArray object(1, char(0xa0 | fanOut));
        for (int r = 0; r < fanOut; ++r) {
            object.append(writeBigEndian(i + 1, referenceSize));
        }
        objects.append(object);
    }
    // The last reference points here; without this object it would lead outside the table.
    objects.append(QByteArray(1, char(0xa0)));
    return binaryList(objects, referenceSize);
}

// Keeps the NULs inside a literal.
template <qsizetype size>
QByteArray literal(const char (&text)[size])
{
    // The array size includes the terminating NUL, which is dropped: "a\0b" has size 4 and gives 3
    // bytes. Converting from a plain pointer would stop after "a".
    return QByteArray(text, size - 1);
}

// Binary string objects: ASCII, and UTF-16 with its count in the marker or,
// from 15 units on, in the integer after it.
QByteArray asciiObject(const QByteArray &text)
{
    // The length has to stay below 15 to fit the marker: "Label" gives 55 followed by its five
    // letters.
    return char(0x50 | text.size()) + text;
}

QByteArray utf16Object(const QByteArray &latin1)
{
    // Marker 6F says that an integer follows, and 10 that it is one byte wide, so this form
    // reaches 255 units. The 33-character text used below starts with 6F 10 21.
    QByteArray object = latin1.size() < 15 ? QByteArray(1, char(0x60 | latin1.size()))
                                           : QByteArray("\x6f\x10", 2) + char(latin1.size());
    for (const char c : latin1) {
        // Each Latin-1 byte becomes one big-endian unit, with the high byte zero and first.
        object.append('\0');
        object.append(c);
    }
    return object;
}

// {key: value} as a binary list of three objects.
QByteArray binaryPair(const QByteArray &keyObject, const QByteArray &valueObject)
{
    // D1 is a dictionary with one entry, whose key is object 1 and whose value is object 2.
    return binaryList({QByteArray("\xd1\x01\x02", 3), keyObject, valueObject});
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on without
    // the file.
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
    // The explicit length is needed because the data starts with a NUL byte; AAEC is base64 for 00
    // 01 02.
    EXPECT_EQ(map.value(QStringLiteral("Blob")), QVariant(QByteArray("\x00\x01\x02", 3)));
    EXPECT_EQ(map.value(QStringLiteral("When")).toDateTime(),
              QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1), Qt::UTC));
    const QVariantList list = map.value(QStringLiteral("List")).toList();
    // Must be fatal, since the next line indexes the list.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].typeId(), QMetaType::QVariantMap);
}

TEST(PropertyListTest, BinaryGivesTheSameValues)
{
    const QVariantMap source{{QStringLiteral("Label"), QStringLiteral("com.example")},
                             {QStringLiteral("RunAtLoad"), true},
                             {QStringLiteral("Nice"), qint64(-3)},
                             {QStringLiteral("Args"), QVariantList{QStringLiteral("/bin/x")}}};
    const QByteArray bytes = plistfixtures::binary(source);
    // Makes sure that the fixture really is binary, or the test would repeat the XML one.
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    const auto value = PropertyList::parse(bytes);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toMap(), source);
}

// libplist aborts the process when a key or string it hands back holds a
// NUL. Every string reads as its text up to the first NUL, in either format.
TEST(PropertyListTest, ANulInsideAStringOrKeyEndsItsText)
{
    // The text before the NUL has 20 characters, so the whole string is past the 15 units where
    // the count moves out of the marker.
    const QByteArray longText = QByteArray("twenty-characters-ok") + '\0' + "and the rest";
    const struct {
        const char *name;
        QByteArray bytes;
        QVariantMap expected;
    } cases[] = {
        {"binary UTF-16 value", binaryPair(asciiObject("Label"), utf16Object(literal("a\0b"))),
         {{QStringLiteral("Label"), QStringLiteral("a")}}},
        {"binary UTF-16 key", binaryPair(utf16Object(literal("k\0x")), asciiObject("v")),
         {{QStringLiteral("k"), QStringLiteral("v")}}},
        {"binary long UTF-16 key and value", binaryPair(utf16Object(longText), utf16Object(longText)),
         {{QStringLiteral("twenty-characters-ok"), QStringLiteral("twenty-characters-ok")}}},
        {"binary ASCII key and value", binaryPair(asciiObject(literal("k\0x")), asciiObject(literal("a\0b"))),
         {{QStringLiteral("k"), QStringLiteral("a")}}},
        {"XML value", plistfixtures::xml(literal("<dict><key>Label</key><string>a\0b</string></dict>")),
         {{QStringLiteral("Label"), QStringLiteral("a")}}},
        {"XML value in CDATA", plistfixtures::xml(literal("<dict><key>Label</key><string><![CDATA[a\0b]]></string></dict>")),
         {{QStringLiteral("Label"), QStringLiteral("a")}}},
        {"XML key", plistfixtures::xml(literal("<dict><key>k\0x</key><string>v</string></dict>")),
         {{QStringLiteral("k"), QStringLiteral("v")}}},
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

TEST(PropertyListTest, RefusesWhatIsNotAPropertyList)
{
    EXPECT_FALSE(PropertyList::parse(QByteArray()));
    EXPECT_FALSE(PropertyList::parse("just some text"));
    // The dictionary is left open while the wrapper still closes the plist element, so the markup
    // does not nest.
    EXPECT_FALSE(PropertyList::parse(plistfixtures::xml("<dict><key>A</key>")));
    // The header is right, but the last 32 bytes, read as a trailer, are all FF and give
    // impossible widths and offsets.
    EXPECT_FALSE(PropertyList::parse(QByteArray("bplist00") + QByteArray(40, '\xff')));
}

TEST(PropertyListTest, RefusesBinaryListsThatWouldExplode)
{
    // Shared references: 40 levels of [next, next] would expand to 2^40 nodes.
    EXPECT_FALSE(PropertyList::parse(chainedArrays(40, 2)));
    // 100,000 levels of nesting overflow libplist's recursive parser.
    EXPECT_FALSE(PropertyList::parse(chainedArrays(100'000, 1)));
    // Deep XML is parsed by libplist without recursion but still refused.
    const int levels = 60'000;
    EXPECT_FALSE(PropertyList::parse(plistfixtures::xml(
        QByteArray(QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels))
            .constData())));
    // The same shapes at a sane size are fine.
    EXPECT_TRUE(PropertyList::parse(chainedArrays(8, 2)));
    // The small counterparts show that neither shared references nor nesting is refused as such: 8
    // levels of pairs expand to 511 arrays.
    EXPECT_TRUE(PropertyList::parse(chainedArrays(100, 1)));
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
    // The filler goes inside the string element, so the list stays well formed and its size alone
    // decides. The amount is worked out before the insertion changes the size.
    padded.insert(insertAt, QByteArray(PropertyList::maximumFileSize - padded.size(), 'x'));
    ASSERT_EQ(padded.size(), PropertyList::maximumFileSize);
    writeFile(home.filePath(QStringLiteral("limit.plist")), padded);
    EXPECT_TRUE(PropertyList::readFile(home.filePath(QStringLiteral("limit.plist"))));
    // The position is still valid, because the earlier filler was inserted at it and not before
    // it.
    padded.insert(insertAt, "x");
    writeFile(home.filePath(QStringLiteral("huge.plist")), padded);
    EXPECT_FALSE(PropertyList::readFile(home.filePath(QStringLiteral("huge.plist"))));

    // The link points to the file that was accepted above, so a refusal can only be due to the
    // link.
    testsupport::makeTree(home.path(), {{.path = QStringLiteral("link.plist"),
                                         .linkTarget = home.filePath(QStringLiteral("ok.plist"))},
                                        {.path = QStringLiteral("folder.plist"), .directory = true}});
    EXPECT_FALSE(PropertyList::readFile(home.filePath(QStringLiteral("link.plist"))));
    EXPECT_FALSE(PropertyList::readFile(home.filePath(QStringLiteral("folder.plist"))));
    EXPECT_FALSE(PropertyList::readFile(home.filePath(QStringLiteral("missing.plist"))));

    // A FIFO must neither block the open nor be read.
    const QString fifo = home.filePath(QStringLiteral("fifo.plist"));
    // Nothing opens the other end, so an ordinary blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(PropertyList::readFile(fifo));
}
