/*
 * Checks how the icon of an app bundle is found and read: first the step from a CFBundleIconFile
 * value to a file name, then the whole way from a bundle on disk to a scaled QImage. The disk
 * tests lay out a small bundle in the fixture's personal folder, read it with a largest side in
 * pixels, and look at the size of the image or at its being null. A refusal shows only as a null
 * image, so the table tests keep one expectation and vary how the files are laid out.
 */
#include "UninstallerFixture.h"

#include "platform/ApplicationIcon.h"
#include "platform/PropertyList.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace uninstallertest {
namespace {

// Encodes a one-colour picture in memory, so the tests need no picture files. A format that cannot
// be written fails the expectation but still returns, so a caller wanting an optional format has
// to look for its plug-in first.
QByteArray encodedImage(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function returning QByteArray.
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

class ApplicationIconTest : public UninstallerTest {
public:
    QString bundle() const { return personal() + u"/Atlas.app"_s; }

    // A bundle naming `iconName`, with `content` at Contents/Resources/`fileName`.
    void makeIconBundle(const QVariant &iconName, const QString &fileName, const QByteArray &content)
    {
        InfoValues values = infoFor(u"com.example.atlas"_s, u"Atlas"_s);
        // Stored as the QVariant it came as, so a case can also give the key a value that is no
        // string.
        values.append({u"CFBundleIconFile"_s, iconName});
        makeBundle(bundle(), values);
        // An empty file name leaves the icon out, for cases that want it missing or put something
        // else in its place.
        if (!fileName.isEmpty()) {
            writeFile(bundle() + u"/Contents/Resources/"_s + fileName, content);
        }
    }
};

TEST(ApplicationIconNameTest, acceptsOnlyPlainFileNamesAndAddsTheExtension)
{
    struct Case {
        QVariant value;
        std::optional<QString> expected;
    };
    // An extension is added only where there is none: "AppIcon" gains ".icns" while "Logo.png"
    // stays, and the leading dot of ".hidden" does not count as one. "App..icns" is refused
    // although it names a plain file, as are a number and a list that holds a good name.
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
    makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, encodedImage(256, 128, "PNG"));
    const QImage image = ApplicationIcon::read(bundle(), 64);
    ASSERT_FALSE(image.isNull());
    // The longer side sets the scale: 64 / 256 is a quarter, so 128 becomes 32 and the shape is
    // kept.
    EXPECT_EQ(image.size(), QSize(64, 32));
    // A small icon is not blown up.
    EXPECT_EQ(ApplicationIcon::read(bundle(), 512).size(), QSize(256, 128));
}

TEST_F(ApplicationIconTest, addsIcnsToANameWithoutExtension)
{
    // ICNS comes from an optional Qt plug-in; without it encodedImage() would fail for a reason
    // unrelated to the icon reader.
    if (!QImageWriter::supportedImageFormats().contains("icns")) {
        GTEST_SKIP() << "no ICNS image plug-in";
    }
    // The key lacks the extension and the file has it, so the read succeeds only if ".icns" is
    // added on the way.
    makeIconBundle(u"AppIcon"_s, u"AppIcon.icns"_s, encodedImage(128, 128, "ICNS"));
    const QImage image = ApplicationIcon::read(bundle(), 108);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(108, 108));
}

TEST_F(ApplicationIconTest, badInfoOrIconFilesGiveNoIcon)
{
    // This picture is readable, so a case using it unchanged tests the name, the place or the
    // plist.
    const QByteArray png = encodedImage(32, 32, "PNG");
    struct Case {
        const char *name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"no icon key", [&] { makeBundle(bundle(), infoFor(u"com.example.atlas"_s)); }},
        {"icon name of the wrong type", [&] { makeIconBundle(42, u"42"_s, png); }},
        {"icon name climbing out", [&] {
             // The picture lies exactly where "../Logo.png" leads from Resources, so following the
             // name would find an icon and fail the case.
             makeIconBundle(u"../Logo.png"_s, {}, {});
             writeFile(bundle() + u"/Contents/Logo.png"_s, png);
         }},
        {"icon name with a folder", [&] { makeIconBundle(u"Sub/Logo.png"_s, u"Sub/Logo.png"_s, png); }},
        {"missing icon file", [&] { makeIconBundle(u"Logo.png"_s, {}, {}); }},
        {"corrupt icon file", [&] { makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, QByteArray(4000, '\x7f')); }},
        {"icon of too many pixels", [&] {
             // One pixel past the limit on one side only; the height of 1 keeps the picture itself
             // tiny.
             makeIconBundle(u"Logo.png"_s, u"Logo.png"_s, encodedImage(ApplicationIcon::maximumSide + 1, 1, "PNG"));
         }},
        {"enormous icon file", [&] {
             makeIconBundle(u"Logo.png"_s, {}, {});
             testsupport::makeTree(bundle(), {{.path = u"Contents/Resources/Logo.png"_s,
                                               .size = ApplicationIcon::maximumFileSize + 1}});
         }},
        {"missing Info.plist", [&] {
             writeFile(bundle() + u"/Contents/Resources/AppIcon.icns"_s, png);
         }},
        {"malformed Info.plist", [&] {
             makeBundleWithInfo(bundle(), "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIconFile");
             writeFile(bundle() + u"/Contents/Resources/AppIcon.icns"_s, png);
         }},
        {"Info.plist of the wrong shape", [&] {
             // This plist is well formed, but its root is an array, so there is no key to look up.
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
        // What an earlier case wrote could supply just the file the next one is meant to lack.
        QDir(bundle()).removeRecursively();
        c.make();
        EXPECT_TRUE(ApplicationIcon::read(bundle(), 64).isNull());
    }
}

TEST_F(ApplicationIconTest, neverFollowsALinkOutOfTheBundle)
{
    const QByteArray png = encodedImage(32, 32, "PNG");
    // A usable copy waits behind each kind of link: the loose file, a Resources folder and a whole
    // Contents folder. A null image then comes from the link and not from a missing target.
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
             // Only the bundle folder is made, as Contents has to be free for the link.
             QDir().mkpath(bundle());
             testsupport::makeTree(bundle(), {{.path = u"Contents"_s, .linkTarget = elsewhere() + u"/Contents"_s}});
         }},
        {"Info.plist is a link", [&] {
             // Here the icon is a real file inside the bundle, and just the plist comes from
             // outside.
             writeFile(bundle() + u"/Contents/Resources/Logo.png"_s, png);
             testsupport::makeTree(bundle(), {{.path = u"Contents/Info.plist"_s,
                                               .linkTarget = elsewhere() + u"/Contents/Info.plist"_s}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A link first: removing recursively through it would empty its target.
        QFile::remove(bundle());
        QDir(bundle()).removeRecursively();
        c.make();
        EXPECT_TRUE(ApplicationIcon::read(bundle(), 64).isNull());
    }
    // The bundle itself replaced by a link to a bundle-shaped folder.
    QDir(bundle()).removeRecursively();
    // QFile::link() does not replace an existing entry, hence the removal before it. Without the
    // link the null image below would prove nothing, so a failure stops the test.
    ASSERT_TRUE(QFile::link(elsewhere(), bundle()));
    EXPECT_TRUE(ApplicationIcon::read(bundle(), 64).isNull());
    // The same folder read directly has an icon: only the links refused it.
    EXPECT_FALSE(ApplicationIcon::read(elsewhere(), 64).isNull());
}

} // namespace
} // namespace uninstallertest
