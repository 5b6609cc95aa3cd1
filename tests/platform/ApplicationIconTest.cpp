/*
 * Checks which icon ApplicationIcon::read gives for an application bundle, and that it gives a
 * null image for what it refuses. Helpers build PNG and ICNS bytes, often with false lengths or
 * sizes, and the fixture writes them into one bundle at a fixed path. Tests with a table of cases
 * therefore delete that bundle before each case, or files of the previous case would remain.
 * Several tests first give the same bytes to Qt's own decoder, so that a refusal can be told apart
 * from input that nothing could read.
 */
#include "support/UninstallerFixture.h"

#include "platform/ApplicationIcon.h"
#include "platform/PropertyList.h"
#include "support/PngBytes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

namespace uninstallertest {
namespace {

using testsupport::PngHeader;
using testsupport::pngChunk;
using testsupport::pngWithData;

// A picture in one plain colour, so a test can recognise it by any pixel even after scaling. The
// check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
QByteArray encodedImage(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QByteArray bigEndian32(quint32 value)
{
    return testsupport::bigEndian(value, 4);
}

// An ICNS file of the given (type, content) entries.
QByteArray icnsOf(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    // Both lengths count their own 8 bytes of type and length. An entry with 100 bytes of content
    // states 108, and a file holding just that entry states 116.
    QByteArray body;
    for (const auto &[type, content] : entries) {
        body += type + bigEndian32(quint32(content.size() + 8)) + content;
    }
    return "icns" + bigEndian32(quint32(body.size() + 8)) + body;
}

// A well-formed PNG header declaring width x height RGBA pixels, with a
// little compressed data: a reader that trusts the header allocates for
// the whole declared image before it finds the data short.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // The five bytes after the size are bit depth 8, colour type 6 (RGBA) and zeros for
    // compression, filter and no interlacing, which makes the 13 bytes of an IHDR chunk.
    const QByteArray header = bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // qCompress puts a 4-byte length before the zlib stream. PNG does not have it, so mid(4) cuts
    // it off; the same is done wherever chunks are compressed by hand below.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + pngChunk("IEND", {});
}

QByteArray svgImage()
{
    // The fill is the colour of encodedImage, since 1e 78 c8 is 30, 120, 200.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
           R"(<rect width="64" height="64" fill="#1e78c8"/></svg>)";
}

class ApplicationIconTest : public UninstallerTest {
public:
    QString bundle() const { return personal() + u"/Atlas.app"_s; }

    // A bundle naming `iconName`, with `content` at Contents/Resources/`fileName`.
    void makeIconBundle(const QVariant &iconName, const QString &fileName, const QByteArray &content)
    {
        // The name is a QVariant so that a test can also write a value of the wrong type into
        // Info.plist.
        InfoValues values = infoFor(u"com.example.atlas"_s, u"Atlas"_s);
        values.append({u"CFBundleIconFile"_s, iconName});
        makeBundle(bundle(), values);
        // An empty file name writes the Info.plist alone, so a test can leave the icon out or put
        // a link in its place.
        if (!fileName.isEmpty()) {
            writeFile(bundle() + u"/Contents/Resources/"_s + fileName, content);
        }
    }
};

TEST(ApplicationIconNameTest, acceptsOnlyPlainFileNamesAndAddsTheExtension)
{
    // Needs no bundle, because iconFileName works on the value alone. No result means that the
    // name is not used at all.
    struct Case {
        QVariant value;
        std::optional<QString> expected;
    };
    // ".hidden" starts with a dot but has no extension, so it gets one. "App..icns" is refused
    // although it has no slash, and a number or a list is not turned into a string.
    const Case cases[] = {
        {u"AppIcon"_s, u"AppIcon.icns"_s},
        {u"AppIcon.icns"_s, u"AppIcon.icns"_s},
        {u"Logo.png"_s, u"Logo.png"_s},
        {u".hidden"_s, u".hidden.icns"_s},
        {u""_s, std::nullopt},
        {u"../AppIcon.icns"_s, std::nullopt},
        {u"Sub/AppIcon.icns"_s, std::nullopt},
        {u"/etc/passwd"_s, std::nullopt},
        {u".."_s, std::nullopt},
        {u"App..icns"_s, std::nullopt},
        {QVariant(42), std::nullopt},
        {QVariant(QVariantList{u"AppIcon"_s}), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(ApplicationIcon::iconFileName(c.value), c.expected);
    }
}

TEST_F(ApplicationIconTest, readsTheNamedIconThroughTheImagePluginsScaledToFit)
{
    // The longer side decides the scale: 256 x 128 fitted to 64 is divided by 4 and gives 64 x 32.
    makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, encodedImage(256, 128, "PNG"));
    const QImage image = ApplicationIcon::read(bundle(), 64);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 32));
    // A small icon is not blown up.
    EXPECT_EQ(ApplicationIcon::read(bundle(), 512).size(), QSize(256, 128));
}

TEST_F(ApplicationIconTest, addsIcnsToANameWithoutExtension)
{
    // The input of this test is itself written by the ICNS plug-in, so without it there is nothing
    // to read.
    if (!QImageWriter::supportedImageFormats().contains("icns")) {
        GTEST_SKIP() << "no ICNS image plug-in";
    }
    makeIconBundle(u"AppIcon"_s, u"AppIcon.icns"_s, encodedImage(128, 128, "ICNS"));
    const QImage image = ApplicationIcon::read(bundle(), 108);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(108, 108));
}

// Only what an application icon is made of is read, told by content: an
// image plug-in picked by the bytes could be made to do anything.
TEST_F(ApplicationIconTest, refusesEveryOtherImageFormatWhateverItsName)
{
    // Without this check the SVG cases would pass even where no plug-in can read SVG.
    ASSERT_FALSE(QImage::fromData(svgImage()).isNull()) << "the image plug-ins themselves read the SVG";
    struct Case {
        const char *name;
        QString fileName;
        QByteArray content;
    };
    const Case cases[] = {
        {"SVG named as such", u"Logo.svg"_s, svgImage()},
        {"SVG named as ICNS", u"AppIcon.icns"_s, svgImage()},
        {"SVG named as PNG", u"Logo.png"_s, svgImage()},
        {"JPEG", u"Logo.jpg"_s, encodedImage(32, 32, "JPEG")},
        {"BMP named as ICNS", u"AppIcon.icns"_s, encodedImage(32, 32, "BMP")},
        {"JPEG inside an ICNS entry", u"AppIcon.icns"_s, icnsOf({{"ic08", encodedImage(32, 32, "JPEG")}})},
        {"ICNS of old bitmaps only", u"AppIcon.icns"_s, icnsOf({{"it32", QByteArray(400, '\x7f')}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one bundle path, and an icon left by the case before could be read
        // instead.
        QDir(bundle()).removeRecursively();
        makeIconBundle(c.fileName, c.fileName, c.content);
        EXPECT_TRUE(ApplicationIcon::read(bundle(), 64).isNull());
    }
}

TEST_F(ApplicationIconTest, aLargeIconIsDecodedStraightToTheShownSize)
{
    // The side is exactly the limit, so this is also the largest square that must still be
    // accepted.
    const QByteArray large = encodedImage(ApplicationIcon::maximumSide, ApplicationIcon::maximumSide, "PNG");
    for (const auto &[fileName, content] : {std::pair{u"Logo.png"_s, large},
                                            std::pair{u"AppIcon.icns"_s, icnsOf({{"ic10", large}})}}) {
        SCOPED_TRACE(fileName.toStdString());
        QDir(bundle()).removeRecursively();
        makeIconBundle(fileName, fileName, content);
        const QImage image = ApplicationIcon::read(bundle(), 108);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(108, 108));
        // The centre pixel shows that the picture was really decoded and not merely given the
        // right size.
        EXPECT_EQ(image.pixelColor(54, 54), QColor(30, 120, 200));
    }
}

TEST_F(ApplicationIconTest, takesTheIcnsEntryClosestToTheShownSize)
{
    // Each size gets its own colour, so the colour of the result tells which entry was taken.
    const auto square = [](int side, Qt::GlobalColor colour) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    // The entries are not in order of size, and the first one is no picture, so taking the first
    // or the last entry would fail some of the cases.
    makeIconBundle(u"AppIcon"_s, u"AppIcon.icns"_s,
                   icnsOf({{"TOC ", QByteArray(24, '\0')},
                           {"ic09", square(512, Qt::green)},
                           {"icp5", square(32, Qt::blue)},
                           {"ic07", square(128, Qt::red)}}));
    struct Case {
        int shown;
        QSize size;
        QColor colour;
    };
    // For 108 the 128 entry is scaled down, and for 200 it would be too small, so 512 is taken.
    // For 1024 nothing is large enough: the largest entry is used and keeps its own size.
    const Case cases[] = {
        {108, QSize(108, 108), Qt::red},
        {128, QSize(128, 128), Qt::red},
        {16, QSize(16, 16), Qt::blue},
        {200, QSize(200, 200), Qt::green},
        {1024, QSize(512, 512), Qt::green},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        const QImage image = ApplicationIcon::read(bundle(), c.shown);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(c.size.width() / 2, c.size.height() / 2), c.colour);
    }
}

// Sizes are judged on the headers, so no decoder is ever asked for them.
TEST_F(ApplicationIconTest, refusesDeclaredSizesBeyondTheLimitBeforeDecoding)
{
    // 46,341 x 46,341 pixels of 4 bytes are 8,589,953,124 bytes, just over 8 GiB.
    const QByteArray eightGibibytes = icnsOf({{"ic10", pngDeclaring(46'341, 46'341)}});
    // The file itself is tiny, so a limit on file size would not catch it; the declared size has
    // to be looked at.
    ASSERT_LT(eightGibibytes.size(), 256);
    const QByteArray fine = encodedImage(32, 32, "PNG");
    struct Case {
        const char *name;
        QString fileName;
        QByteArray content;
    };
    // In the ICNS bytes the file length is at offset 4, the first entry's type at 8 and its length
    // at 12. The correct values are the PNG's size plus 16 and plus 8, so 17 and 9 each claim
    // exactly one byte too many.
    const Case cases[] = {
        {"ICNS entry declaring 8 GiB", u"AppIcon.icns"_s, eightGibibytes},
        {"PNG declaring 8 GiB", u"Logo.png"_s, pngDeclaring(46'341, 46'341)},
        {"PNG one pixel too wide", u"Logo.png"_s, pngDeclaring(ApplicationIcon::maximumSide + 1, 1)},
        {"ICNS entry running past the file", u"AppIcon.icns"_s,
         icnsOf({{"ic07", fine}}).replace(12, 4, bigEndian32(quint32(fine.size() + 9)))},
        {"ICNS longer than its file", u"AppIcon.icns"_s,
         icnsOf({{"ic07", fine}}).replace(4, 4, bigEndian32(quint32(fine.size() + 17)))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bundle()).removeRecursively();
        makeIconBundle(c.fileName, c.fileName, c.content);
        EXPECT_TRUE(ApplicationIcon::read(bundle(), 108).isNull());
    }
    // The same file with a sound entry beside the oversized one shows that.
    QDir(bundle()).removeRecursively();
    makeIconBundle(u"AppIcon"_s, u"AppIcon.icns"_s,
                   icnsOf({{"ic10", pngDeclaring(46'341, 46'341)}, {"ic07", fine}}));
    // The oversized entry is passed over instead of spoiling the file. The other one is 32 x 32 by
    // its own PNG header, and it is not enlarged to 108.
    EXPECT_EQ(ApplicationIcon::read(bundle(), 108).size(), QSize(32, 32));
}

// The image reader inflates every compressed text chunk whole before it
// gives the picture; only the chunks a picture is made of reach it.
TEST_F(ApplicationIconTest, textChunksNeverReachTheDecoder)
{
    const QByteArray png = encodedImage(32, 32, "PNG");
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13 and checksum 4.
    // New chunks have to go after it, because IHDR must come first.
    const qsizetype afterHeader = 8 + 25;
    const QByteArray text = QByteArray(4096, 'x');
    // The lengths are given explicitly to keep the NULs. One ends each keyword; zTXt then has a
    // compression method byte, and iTXt a compression flag, a method and two empty strings.
    const QByteArray chunks = pngChunk("tEXt", QByteArray("Title\0", 6) + text)
        + pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress(text).mid(4))
        + pngChunk("iTXt", QByteArray("Author\0\0\0\0\0", 11) + text);
    const QByteArray withText = QByteArray(png).insert(afterHeader, chunks);
    // One key for each of the three chunks shows that they are well formed, so their absence from
    // the result below means something.
    ASSERT_EQ(QImage::fromData(withText, "PNG").textKeys().size(), 3) << "the decoder itself reads the text";

    makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, withText);
    const QImage image = ApplicationIcon::read(bundle(), 64);
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.pixelColor(16, 16), QColor(30, 120, 200));
    // An image made by the decoder from the full file would carry the three keys.
    EXPECT_TRUE(image.textKeys().isEmpty());
}

// The icon that took 0.7 s a decode: ten zTXt chunks inflating to 79 MB.
TEST_F(ApplicationIconTest, showsTheReportedTextChunkFloodAsAPlainPicture)
{
    // The macro is a string literal that the compiler joins with the file name.
    QFile fixture(QStringLiteral(ORVELO_PLATFORM_TEST_DATA "/text-chunk-flood.png"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, fixture.readAll());
    const QImage image = ApplicationIcon::read(bundle(), 108);
    // The picture is smaller than the 108 asked for, so it keeps its size.
    EXPECT_EQ(image.size(), QSize(64, 64));
    EXPECT_TRUE(image.textKeys().isEmpty());
}

// A chunk's length is read from the file: one claiming 4 GiB, or running
// past the end, ends the walk without reading beyond the file. Without its
// end chunk the picture is refused, as the decoder alone refuses it; what
// follows the end chunk is never looked at.
TEST_F(ApplicationIconTest, chunkLengthsBeyondTheFileEndTheWalk)
{
    const QByteArray png = encodedImage(32, 32, "PNG");
    // A chunk starts with its 4-byte length, so it begins four bytes before its type.
    const qsizetype idatAt = png.indexOf("IDAT") - 4;
    const qsizetype iendAt = png.indexOf("IEND") - 4;
    // This is 16 below 2^32, so adding an offset of 16 or more in 32-bit arithmetic would wrap
    // round to a small number and seem to fit the file.
    const QByteArray huge = bigEndian32(0xfffffff0u);
    struct Case {
        const char *name;
        QByteArray content;
        bool shown;
    };
    // The chunk cut short has 19 bytes and loses 6, which are its checksum and two bytes of data.
    // The last case keeps the 33 bytes of signature and header and nothing else.
    const Case cases[] = {
        {"text chunk claiming 4 GiB after the end chunk", png + huge + "tEXtTitle", true},
        {"text chunk claiming 4 GiB before the end chunk", QByteArray(png).insert(iendAt, huge + "tEXtTitle"), false},
        {"text chunk cut short", png.first(iendAt) + pngChunk("tEXt", QByteArray("Title\0x", 7)).chopped(6), false},
        {"image data claiming 4 GiB", QByteArray(png).replace(idatAt, 4, huge), false},
        {"nothing after the header", png.first(8 + 25), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bundle()).removeRecursively();
        makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, c.content);
        // States that the decoder alone accepts and refuses the same files, so the walk over the
        // chunks changes no outcome here.
        EXPECT_EQ(QImage::fromData(c.content, "PNG").isNull(), !c.shown) << "the decoder alone";
        EXPECT_EQ(ApplicationIcon::read(bundle(), 64).isNull(), !c.shown);
    }
}

// 16 MiB of deflated zeros inflate to 16 GB, a minute of the decoder's
// time past the rows it needs: data inflating beyond what the header
// declares is refused while it is inflated, however it is cut or wrapped.
TEST_F(ApplicationIconTest, refusesPictureDataInflatingBeyondWhatTheHeaderDeclares)
{
    // 256 MiB in 260 KiB, past the largest size a header may declare
    // (4096 x 4096 RGBA of 16 bits: 128 MiB).
    const QByteArray zeros = testsupport::deflatedZeros(256);
    // The two sizes are the ends of the range. For 1 x 1 nearly all the data is too much; at 4096
    // x 4096 with 8 bits a channel the header accounts for 4096 x (1 + 16,384) = 67,112,960 bytes,
    // a quarter of what arrives.
    const PngHeader tiny{.width = 1, .height = 1};
    const PngHeader largest{.width = 4096, .height = 4096};
    struct Case {
        const char *name;
        QString fileName;
        QByteArray content;
    };
    // Cut into 8 KiB chunks, no single chunk is remarkable, so the inflated size has to be counted
    // across them. The ICNS cases take the same data through the other container.
    const Case cases[] = {
        {"1 x 1", u"Logo.png"_s, pngWithData(tiny, zeros)},
        {"4096 x 4096", u"Logo.png"_s, pngWithData(largest, zeros)},
        {"1 x 1 in 8 KiB chunks", u"Logo.png"_s, pngWithData(tiny, zeros, 8 << 10)},
        {"4096 x 4096 in 8 KiB chunks", u"Logo.png"_s, pngWithData(largest, zeros, 8 << 10)},
        {"1 x 1 in an ICNS", u"AppIcon.icns"_s, icnsOf({{"ic10", pngWithData(tiny, zeros)}})},
        {"4096 x 4096 in an ICNS", u"AppIcon.icns"_s, icnsOf({{"ic10", pngWithData(largest, zeros)}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bundle()).removeRecursively();
        makeIconBundle(c.fileName, c.fileName, c.content);
        EXPECT_TRUE(ApplicationIcon::read(bundle(), 108).isNull());
    }
}

// The bound is each row's filter byte and pixels, over all seven passes
// when interlaced: data of exactly that size is shown, one byte more is not
// (though the decoder alone takes it).
TEST_F(ApplicationIconTest, picturesInflatingToExactlyTheirDeclaredSizeAreShown)
{
    // `declared` is the inflated size that the header allows, and `idatSize` the largest data
    // chunk to write.
    struct Case {
        const char *name;
        PngHeader header;
        qsizetype declared;
        qsizetype idatSize;
    };
    // A row is rounded up to whole bytes before its filter byte is added: 5 pixels of 1 bit take 1
    // + 1 bytes, times 3 rows. For 300 RGB pixels of 16 bits it is 300 x 3 x 2 = 1800 plus 1.
    const Case cases[] = {
        {"1 x 1 RGBA", {.width = 1, .height = 1}, 1 * (1 + 4), 1 << 20},
        {"5 x 3 grey of 1 bit", {.width = 5, .height = 3, .depth = 1, .colourType = 0}, 3 * (1 + 1), 1 << 20},
        {"300 x 2 RGB of 16 bits", {.width = 300, .height = 2, .depth = 16, .colourType = 2}, 2 * (1 + 1800),
         1 << 20},
        // Only the first pass holds a pixel.
        {"1 x 1 RGB interlaced", {.width = 1, .height = 1, .colourType = 2, .interlaced = true}, 1 + 3, 1 << 20},
        // Passes of 2, 2, 2, 2 x 2, 2 x 3, 4 x 3 and 3 x 5 bytes.
        {"13 x 7 grey of 2 bits interlaced",
         {.width = 13, .height = 7, .depth = 2, .colourType = 0, .interlaced = true}, 43, 1 << 20},
        // Passes of 9, none, none, 9, 17, 2 x 9 and 25 bytes, each in a
        // chunk of one byte.
        {"3 x 3 RGBA of 16 bits interlaced, bytewise",
         {.width = 3, .height = 3, .depth = 16, .interlaced = true}, 78, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Zeros are valid picture data, since a filter byte of 0 means no filtering. With an
        // `idatSize` of 1 << 20 the compressed data fits in a single chunk.
        const QByteArray exact = pngWithData(c.header, qCompress(QByteArray(c.declared, '\0')).mid(4), c.idatSize);
        const QByteArray over =
            pngWithData(c.header, qCompress(QByteArray(c.declared + 1, '\0')).mid(4), c.idatSize);
        // The decoder takes the extra byte, so the refusal below comes from the size check and not
        // from damaged data.
        ASSERT_FALSE(QImage::fromData(over, "PNG").isNull()) << "the decoder alone";
        for (const auto &[content, shown] : {std::pair{exact, true}, std::pair{over, false}}) {
            QDir(bundle()).removeRecursively();
            makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, content);
            // 512 is larger than any of these pictures, so none is scaled and the sizes can be
            // compared directly.
            const QImage image = ApplicationIcon::read(bundle(), 512);
            EXPECT_EQ(image.isNull(), !shown);
            if (shown && !image.isNull()) {
                EXPECT_EQ(image.size(), QSize(int(c.header.width), int(c.header.height)));
            }
        }
    }
}

// 200,000 entries read 32 times at once took 633 MiB; only the first few
// dozen are looked at.
TEST_F(ApplicationIconTest, looksAtALimitedNumberOfIcnsEntries)
{
    const QByteArray png = encodedImage(32, 32, "PNG");
    // Puts the one usable entry behind `others` old bitmap entries, so it is entry number others +
    // 1.
    const auto icnsWithPngAfter = [&png](int others) {
        QList<std::pair<QByteArray, QByteArray>> entries(others, {"it32", QByteArray(8, '\x7f')});
        entries.append({"ic07", png});
        return icnsOf(entries);
    };
    // Here the PNG is the very last entry within the limit; below, with one more in front, it is
    // the first beyond it.
    makeIconBundle(u"AppIcon"_s, u"AppIcon.icns"_s, icnsWithPngAfter(ApplicationIcon::maximumIcnsEntries - 1));
    EXPECT_EQ(ApplicationIcon::read(bundle(), 64).size(), QSize(32, 32));
    QDir(bundle()).removeRecursively();
    makeIconBundle(u"AppIcon"_s, u"AppIcon.icns"_s, icnsWithPngAfter(ApplicationIcon::maximumIcnsEntries));
    EXPECT_TRUE(ApplicationIcon::read(bundle(), 64).isNull());
}

TEST_F(ApplicationIconTest, manyReadsAtOnceAllFinish)
{
    makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, encodedImage(512, 512, "PNG"));
    QList<QFuture<QImage>> reads;
    // Asks for four times as many reads as may run at once, so reads can have to wait for a place
    // where the pool has enough threads.
    for (int i = 0; i < 4 * ApplicationIcon::maximumConcurrentReads; ++i) {
        reads.append(QtConcurrent::run([this] { return ApplicationIcon::read(bundle(), 108); }));
    }
    // result() blocks until its read is done, so a place that is never given back would hang the
    // test here. Waiting for all of them also keeps the fixture alive while the tasks use it.
    for (QFuture<QImage> &read : reads) {
        EXPECT_EQ(read.result().size(), QSize(108, 108));
    }
}

TEST_F(ApplicationIconTest, badInfoOrIconFilesGiveNoIcon)
{
    // A picture that is fine in itself, so in the cases that use it the refusal has to come from
    // the name or from Info.plist.
    const QByteArray png = encodedImage(32, 32, "PNG");
    struct Case {
        const char *name;
        std::function<void()> make;
    };
    // Each case is a function rather than data, because it has to build its bundle after the loop
    // has deleted the one before.
    const Case cases[] = {
        {"no icon key", [&] { makeBundle(bundle(), infoFor(u"com.example.atlas"_s)); }},
        {"icon name of the wrong type", [&] { makeIconBundle(42, u"42"_s, png); }},
        {"icon name climbing out", [&] {
             // The picture lies exactly where Contents/Resources/../Logo.png leads, so following
             // the name would find an icon.
             makeIconBundle(u"../Logo.png"_s, {}, {});
             writeFile(bundle() + u"/Contents/Logo.png"_s, png);
         }},
        {"icon name with a folder", [&] { makeIconBundle(u"Sub/Logo.png"_s, u"Sub/Logo.png"_s, png); }},
        {"missing icon file", [&] { makeIconBundle(u"Logo.png"_s, {}, {}); }},
        {"corrupt icon file", [&] { makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, QByteArray(4000, '\x7f')); }},
        {"icon of too many pixels", [&] {
             // This one is a complete picture, so the declared width is the sole reason to refuse
             // it.
             makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, encodedImage(ApplicationIcon::maximumSide + 1, 1, "PNG"));
         }},
        {"enormous icon file", [&] {
             makeIconBundle(u"Logo.png"_s, {}, {});
             // The file is one byte over the limit.
             testsupport::makeTree(bundle(), {{.path = u"Contents/Resources/Logo.png"_s,
                                               .size = ApplicationIcon::maximumFileSize + 1}});
         }},
        {"missing Info.plist", [&] {
             writeFile(bundle() + u"/Contents/Resources/AppIcon.icns"_s, png);
         }},
        {"malformed Info.plist", [&] {
             // The XML breaks off inside the key, and the icon beside it must not be used as a
             // fallback.
             makeBundleWithInfo(bundle(), "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIconFile");
             writeFile(bundle() + u"/Contents/Resources/AppIcon.icns"_s, png);
         }},
        {"Info.plist of the wrong shape", [&] {
             // The markup is valid, but its top value is an array, in which no key can be looked
             // up.
             makeBundleWithInfo(bundle(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">"
                                          "<array><string>AppIcon</string></array></plist>");
             writeFile(bundle() + u"/Contents/Resources/AppIcon.icns"_s, png);
         }},
        {"huge Info.plist", [&] {
             testsupport::makeTree(bundle(), {{.path = u"Contents/Info.plist"_s, .size = PropertyList::maximumFileSize + 1}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bundle()).removeRecursively();
        c.make();
        EXPECT_TRUE(ApplicationIcon::read(bundle(), 64).isNull());
    }
}

TEST_F(ApplicationIconTest, neverFollowsALinkOutOfTheBundle)
{
    // The target folder is a complete bundle with an icon under each path that a link below points
    // to, so following any of them would produce an image.
    const QByteArray png = encodedImage(32, 32, "PNG");
    writeFile(elsewhere() + u"/Logo.png"_s, png);
    writeFile(elsewhere() + u"/Resources/Logo.png"_s, png);
    InfoValues values = infoFor(u"com.example.atlas"_s);
    values.append({u"CFBundleIconFile"_s, u"Logo.png"_s});
    writeFile(elsewhere() + u"/Contents/Info.plist"_s, encodePlist(values, PlistFormat::xml));
    writeFile(elsewhere() + u"/Contents/Resources/Logo.png"_s, png);

    struct Case {
        const char *name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"icon file is a link", [&] {
             // The empty file name leaves the place of the icon free for the link.
             makeIconBundle(u"Logo.png"_s, {}, {});
             testsupport::makeTree(bundle(), {{.path = u"Contents/Resources/Logo.png"_s,
                                               .linkTarget = elsewhere() + u"/Logo.png"_s}});
         }},
        {"Resources is a link", [&] {
             makeIconBundle(u"Logo.png"_s, {}, {});
             testsupport::makeTree(bundle(), {{.path = u"Contents/Resources"_s,
                                               .linkTarget = elsewhere() + u"/Resources"_s}});
         }},
        {"Contents is a link", [&] {
             // Creates just the bundle folder, because Contents itself is to be the link.
             QDir().mkpath(bundle());
             testsupport::makeTree(bundle(), {{.path = u"Contents"_s, .linkTarget = elsewhere() + u"/Contents"_s}});
         }},
        {"Info.plist is a link", [&] {
             // The icon is a real file inside the bundle here, so nothing but the linked
             // Info.plist can be the reason for refusing.
             writeFile(bundle() + u"/Contents/Resources/Logo.png"_s, png);
             testsupport::makeTree(bundle(), {{.path = u"Contents/Info.plist"_s,
                                               .linkTarget = elsewhere() + u"/Contents/Info.plist"_s}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A link first: removing recursively through it would empty its target.
        QFile::remove(bundle());
        // Takes away a real folder, which the QFile::remove before it leaves alone.
        QDir(bundle()).removeRecursively();
        c.make();
        EXPECT_TRUE(ApplicationIcon::read(bundle(), 64).isNull());
    }
    // The bundle itself replaced by a link to a bundle-shaped folder.
    QDir(bundle()).removeRecursively();
    // The first argument is the target and the second the new link. It must exist, or the next
    // check would pass merely because there is no bundle.
    ASSERT_TRUE(QFile::link(elsewhere(), bundle()));
    EXPECT_TRUE(ApplicationIcon::read(bundle(), 64).isNull());
    // The same folder read directly has an icon: only the links refused it.
    EXPECT_FALSE(ApplicationIcon::read(elsewhere(), 64).isNull());
}

} // namespace
} // namespace uninstallertest
