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

QByteArray writeBigEndian(quint64 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8) {
        bytes[i] = char(value & 0xff);
    }
    return bytes;
}

// A binary list of `count` containers where object i refers to object i + 1
// `fanOut` times; the last one is an empty array.
QByteArray chainedArrays(quint64 count, int fanOut)
{
    const int referenceSize = count < 0xff ? 1 : 3;
    QByteArray body("bplist00");
    QList<quint64> offsets;
    for (quint64 i = 0; i <= count; ++i) {
        offsets.append(quint64(body.size()));
        if (i == count) {
            body.append(char(0xa0));
            continue;
        }
        body.append(char(0xa0 | fanOut));
        for (int r = 0; r < fanOut; ++r) {
            body.append(writeBigEndian(i + 1, referenceSize));
        }
    }
    const quint64 tableOffset = quint64(body.size());
    for (const quint64 offset : offsets) {
        body.append(writeBigEndian(offset, 4));
    }
    body.append(QByteArray(6, '\0'));
    body.append(char(4));
    body.append(char(referenceSize));
    body.append(writeBigEndian(count + 1, 8));
    body.append(writeBigEndian(0, 8));
    body.append(writeBigEndian(tableOffset, 8));
    return body;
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
                             {QStringLiteral("Args"), QVariantList{QStringLiteral("/bin/x")}}};
    const QByteArray bytes = plistfixtures::binary(source);
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    const auto value = PropertyList::parse(bytes);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toMap(), source);
}

TEST(PropertyListTest, RefusesWhatIsNotAPropertyList)
{
    EXPECT_FALSE(PropertyList::parse(QByteArray()));
    EXPECT_FALSE(PropertyList::parse("just some text"));
    EXPECT_FALSE(PropertyList::parse(plistfixtures::xml("<dict><key>A</key>")));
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
