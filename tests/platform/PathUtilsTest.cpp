/*
 * Checks path handling mostly through tables of inputs and expected results. Pure text functions
 * get literal paths that need not exist, while canonical runs against a real tree with links and
 * is compared with what the C library resolves. The mount tests feed a fixed mount table to the
 * parser and pass its result on to the volume check, so they do not depend on the machine's own
 * mounts, apart from one last look at the live list.
 */
#include "platform/PathUtils.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <memory>

namespace {

using testsupport::TempHome;

struct PathCase {
    const char *input;
    const char *expected;
};

QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// Gives the expected side of the canonical tests without using PathUtils. realpath allocates its
// result with malloc, hence the free deleter; a path that does not resolve gives a null QString.
QString realPath(const QString &path)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(path.toUtf8().constData(), nullptr), &std::free);
    return resolved ? QString::fromUtf8(resolved.get()) : QString();
}

TEST(PathUtilsTest, StandardizesLexically)
{
    // ".." at the root stays there, but a relative path keeps what it cannot cancel: in
    // "a/../../b" the first ".." removes "a" and the second remains, giving "../b". Three dots are
    // an ordinary name, and an empty path stays empty instead of becoming ".".
    const PathCase cases[] = {
        {"/a//b/", "/a/b"},       {"/a/./b/.", "/a/b"},     {"/a/b/../c", "/a/c"},
        {"/a/b/..", "/a"},        {"/..", "/"},             {"/../../x", "/x"},
        {"/", "/"},               {"//", "/"},              {"///a///", "/a"},
        {"/a/.../b", "/a/.../b"}, {"/a/..b/.c", "/a/..b/.c"}, {"", ""},
        {"a/./b/", "a/b"},        {"a/..", "."},            {"a/../../b", "../b"},
        {".", "."},               {"./a", "a"},             {"/a b/ü/../c", "/a b/c"},
    };
    for (const PathCase &entry : cases) {
        EXPECT_EQ(PathUtils::standardized(text(entry.input)), text(entry.expected)) << entry.input;
    }
}

TEST(PathUtilsTest, CanonicalResolvesTheExistingPrefixAndKeepsTheRest)
{
    TempHome home;
    testsupport::makeTree(home.path(), {
        {QStringLiteral("real/inner"), 0, std::nullopt, true},
        {QStringLiteral("link"), 0, std::nullopt, false, QStringLiteral("real")},
        {QStringLiteral("real/up"), 0, std::nullopt, false, QStringLiteral("..")},
        {QStringLiteral("dangling"), 0, std::nullopt, false, QStringLiteral("nowhere")},
    });
    // The temporary folder may itself be reached through a link, so expected results start from
    // its resolved path and inputs from the plain one.
    const QString base = realPath(home.path());
    const QString root = home.path();
    // In "link/up/link" the first link leads to "real", "up" back to the home folder and the last
    // link to "real" again. The dangling link has no existing target, so its own name is kept and
    // not "nowhere".
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {root + QStringLiteral("/link/inner"), base + QStringLiteral("/real/inner")},
        {root + QStringLiteral("/link/missing/deeper/"), base + QStringLiteral("/real/missing/deeper")},
        // Standardized first: "link/.." is the folder holding the link.
        {root + QStringLiteral("/link/../real"), base + QStringLiteral("/real")},
        {root + QStringLiteral("/link/up/link"), base + QStringLiteral("/real")},
        {root + QStringLiteral("/dangling/x"), base + QStringLiteral("/dangling/x")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("/no-such-folder-orvelo/a"), QStringLiteral("/no-such-folder-orvelo/a")},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(PathUtils::canonical(entry.input), entry.expected) << entry.input.toStdString();
    }
    // The current folder belongs to the whole process, so it is put back for later tests. The
    // check in between is an EXPECT, which lets the restoring line run even if it fails.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_EQ(PathUtils::canonical(QStringLiteral("link/x")), base + QStringLiteral("/real/x"));
    QDir::setCurrent(previous);
}

TEST(PathUtilsTest, StrictlyInsideComparesWholeComponents)
{
    // "LogsOld" begins with the text "Logs" but is another component. Both sides are standardized
    // first, so "Logs/../a.log" counts as lying beside the folder. An empty folder contains
    // nothing, and a relative path is not inside "/".
    const struct {
        const char *path;
        const char *folder;
        bool inside;
    } cases[] = {
        {"/h/Library/Logs/a.log", "/h/Library/Logs", true},
        {"/h/Library/Logs", "/h/Library/Logs", false},
        {"/h/Library/Logs/", "/h/Library/Logs", false},
        {"/h/Library/LogsOld/a.log", "/h/Library/Logs", false},
        {"/h/Library/Logs/../a.log", "/h/Library/Logs", false},
        {"/h/Library/Logs/./x/../a.log", "/h/Library/Logs/", true},
        {"/h/Library/Logs/DiagnosticReports/x.ips", "/h/Library/Logs", true},
        {"/etc", "/", true},
        {"/", "/", false},
        {"relative/a", "/", false},
        {"/a", "", false},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(PathUtils::isStrictlyInside(text(entry.path), text(entry.folder)), entry.inside)
            << entry.path << " in " << entry.folder;
    }
}

TEST(PathUtilsTest, NamesAndExtensions)
{
    // Only the last suffix counts, so "Tool.app.zip" is no package. A leading dot marks a hidden
    // name and starts no extension, which leaves ".app" with neither extension nor package status,
    // and the extension keeps its case.
    const struct {
        const char *name;
        bool hidden;
        bool package;
        const char *extension;
    } cases[] = {
        {"Tool.app", false, true, "app"},         {"Tool.APP", false, true, "APP"},
        {"Notes.rtfd", false, true, "rtfd"},      {"Photos Library.photoslibrary", false, true, "photoslibrary"},
        {"x.Framework", false, true, "Framework"}, {"Disk.sparsebundle", false, true, "sparsebundle"},
        {"P.xcodeproj", false, true, "xcodeproj"}, {"W.xcworkspace", false, true, "xcworkspace"},
        {"a.appex", false, true, "appex"},         {"b.bundle", false, true, "bundle"},
        {"c.kext", false, true, "kext"},           {"d.plugin", false, true, "plugin"},
        {"e.xpc", false, true, "xpc"},             {"application", false, false, ""},
        {"app", false, false, ""},                 {".app", true, false, ""},
        {".cache", true, false, ""},               {"..", true, false, ""},
        {"archive.tar.gz", false, false, "gz"},    {"trailing.", false, false, ""},
        {"Tool.app.zip", false, false, "zip"},
    };
    for (const auto &entry : cases) {
        const QString name = text(entry.name);
        EXPECT_EQ(PathUtils::isHiddenName(name), entry.hidden) << entry.name;
        // The byte overloads must agree with the QString ones, so both run over the same rows.
        EXPECT_EQ(PathUtils::isHiddenName(QByteArray(entry.name)), entry.hidden) << entry.name;
        EXPECT_EQ(PathUtils::isPackageName(name), entry.package) << entry.name;
        EXPECT_EQ(PathUtils::isPackageName(QByteArray(entry.name)), entry.package) << entry.name;
        EXPECT_EQ(PathUtils::pathExtension(QStringLiteral("/x/") + name), text(entry.extension)) << entry.name;
    }
    // The stem of ".cache" is the whole name, as the leading dot is no separator, while
    // "trailing." loses its final dot although the extension is empty. A slash at the end is
    // ignored.
    const struct {
        const char *path;
        const char *stem;
    } stems[] = {{"/a/Tool.app", "Tool"},     {"/a/archive.tar.gz", "archive.tar"}, {"/a/.cache", ".cache"},
                 {"/a/trailing.", "trailing"}, {"/a/item.plist/", "item"},           {"plain", "plain"}};
    for (const auto &entry : stems) {
        EXPECT_EQ(PathUtils::nameWithoutExtension(text(entry.path)), text(entry.stem)) << entry.path;
    }
    EXPECT_EQ(PathUtils::lastComponent(QStringLiteral("/a/b/")), QStringLiteral("b"));
    EXPECT_EQ(PathUtils::lastComponent(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(PathUtils::parentPath(QStringLiteral("/a/b/")), QStringLiteral("/a"));
    EXPECT_EQ(PathUtils::parentPath(QStringLiteral("/a")), QStringLiteral("/"));
}

TEST(PathUtilsTest, ExternalVolumesAreFoldersBelowMountsUnderMediaOrMnt)
{
    // The fifth field of a line is the mount point. Spaces in it are written as the octal escape
    // \040, which must be decoded before the path can match a real one.
    const QByteArray mountInfo =
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "40 28 8:17 / /media/ana/USB\\040Disk rw,nosuid - vfat /dev/sdb1 rw\n"
        "41 28 8:33 / /run/media/ana/Backup rw - ext4 /dev/sdc1 rw\n"
        "42 28 8:49 / /mnt/data rw - ext4 /dev/sdd1 rw\n"
        "43 28 8:50 / /mnt rw - ext4 /dev/sdd2 rw\n"
        "44 28 0:50 / /home/ana/media/x rw - tmpfs tmpfs rw\n";
    const QStringList mounts = PathUtils::mountPointsFromMountInfo(mountInfo);
    ASSERT_EQ(mounts.size(), 6);
    EXPECT_EQ(mounts.at(1), QStringLiteral("/media/ana/USB Disk"));

    // The mount must lie below the media folder and the path below the mount. So "/mnt/other" is
    // not external although "/mnt" is itself a mount here, and neither is the mount point
    // "/media/ana/USB Disk". The path with three ".." is standardized to "/etc" before it is
    // compared.
    const struct {
        const char *path;
        bool external;
    } cases[] = {
        {"/media/ana/USB Disk/Photos", true},
        {"/media/ana/USB Disk", false},
        {"/media/ana", false},
        {"/run/media/ana/Backup/a/b", true},
        {"/mnt/data/x", true},
        {"/mnt/other", false},
        {"/home/ana/media/x/y", false},
        {"/media/ana/USB Disk/../../../etc", false},
        {"/tmp", false},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(PathUtils::isOnExternalVolume(text(entry.path), mounts), entry.external) << entry.path;
    }
    // Reads the running system's own table, where the root is the one entry that can be relied on.
    EXPECT_TRUE(PathUtils::mountPoints().contains(QStringLiteral("/")));
}

} // namespace
