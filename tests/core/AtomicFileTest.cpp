/*
 * Checks, on real files in a temporary home, how files are written, read back under a size limit
 * and renamed, and that the standard folders lie inside the test home. A write or rename returns
 * an error that is empty on success, so the good cases assert false. A bounded read holds either
 * the bytes or a failure, and std::get throws on the wrong one, which fails the test.
 */
#include "platform/AtomicFile.h"
#include "platform/StandardLocations.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The mask drops the file type bits, so a regular file's 0100600 compares as 0600. When stat
// fails, the zeroed struct gives 0 and the test goes on with the failure recorded.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

} // namespace

TEST(AtomicFileTest, WritesWithModesAndCreatesParents)
{
    testsupport::TempHome home;
    const QString path = home.filePath(u"a/b/state.json"_s);
    ASSERT_FALSE(AtomicFile::write(path, "first", 0600, 0700));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(home.filePath(u"a"_s)), 0700u);
    EXPECT_EQ(modeOf(home.filePath(u"a/b"_s)), 0700u);

    // Writing over an existing file takes the new mode too: 0600 becomes 0644.
    ASSERT_FALSE(AtomicFile::write(path, "second", 0644, 0700));
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(path, 100)), "second");
    EXPECT_EQ(modeOf(path), 0644u);
    // Only the file itself is left: no temporary files beside it.
    EXPECT_EQ(QDir(home.filePath(u"a/b"_s)).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AtomicFileTest, WriteFailsWhenAParentIsAFile)
{
    testsupport::TempHome home;
    testsupport::makeTree(home.path(), {{.path = u"blocker"_s, .content = "keep"}});
    const auto error = AtomicFile::write(home.filePath(u"blocker/state.json"_s), "x");
    ASSERT_TRUE(error);
    // The failed write must leave the file in the parent's place as it was.
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(home.filePath(u"blocker"_s), 10)),
              "keep");
}

TEST(AtomicFileTest, BoundedReadTellsProblemsApart)
{
    testsupport::TempHome home;
    testsupport::makeTree(home.path(), {{.path = u"ten"_s, .content = "0123456789"},
                                        {.path = u"folder"_s, .directory = true}});
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(home.filePath(u"ten"_s), 10)),
              "0123456789");
    // The limit is inclusive: ten bytes pass at 10, and at 9 the read is refused, not cut short.
    const auto tooLarge = AtomicFile::readBounded(home.filePath(u"ten"_s), 9);
    EXPECT_EQ(std::get<AtomicFile::ReadFailure>(tooLarge).problem, AtomicFile::ReadProblem::tooLarge);
    const auto missing = AtomicFile::readBounded(home.filePath(u"none"_s), 9);
    EXPECT_EQ(std::get<AtomicFile::ReadFailure>(missing).problem, AtomicFile::ReadProblem::missing);
    const auto folder = AtomicFile::readBounded(home.filePath(u"folder"_s), 9);
    const auto &failure = std::get<AtomicFile::ReadFailure>(folder);
    EXPECT_EQ(failure.problem, AtomicFile::ReadProblem::error);
    EXPECT_TRUE(failure.error);
}

TEST(AtomicFileTest, RenameNeverReplaces)
{
    testsupport::TempHome home;
    testsupport::makeTree(home.path(), {{.path = u"a"_s, .content = "a"},
                                        {.path = u"b"_s, .content = "b"}});
    const auto refused = AtomicFile::renameWithoutReplacing(home.filePath(u"a"_s),
                                                            home.filePath(u"b"_s));
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->underlyingError());
    EXPECT_EQ(refused->underlyingError()->code, EEXIST);
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(home.filePath(u"b"_s), 9)), "b");
    // This also shows that the refused rename left its source in place.
    EXPECT_FALSE(AtomicFile::renameWithoutReplacing(home.filePath(u"a"_s), home.filePath(u"c"_s)));
    EXPECT_FALSE(QFile::exists(home.filePath(u"a"_s)));
}

TEST(StandardLocationsTest, ComesFromTheTestHome)
{
    const QString home = StandardLocations::homeDirectory();
    EXPECT_EQ(home, testsupport::processHome());
    EXPECT_EQ(StandardLocations::applicationSupport(), home + u"/.local/share"_s);
    EXPECT_EQ(StandardLocations::downloadsFolder(),
              StandardLocations::userFolder(StandardLocations::UserFolder::downloads));
    // The added slash keeps a sibling such as /tmp/home2 from passing as inside /tmp/home.
    EXPECT_TRUE(StandardLocations::downloadsFolder().startsWith(home + u'/'));
}
