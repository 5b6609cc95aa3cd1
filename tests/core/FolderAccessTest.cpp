/*
 * Checks how a folder read failure is sorted into blocked, missing or unavailable, and where the
 * setup folders are found. The classification tests build nested errors with chain and pass them
 * to classify; the check tests run the same decision on real folders or on an injected probe. The
 * location test writes a user-dirs file into the test's own configuration folder, which the lookup
 * then reads. It changes state shared by the whole process, so it removes that file again.
 */
#include "core/FolderReadStatus.h"
#include "core/SetupFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Domain = PlatformError::Domain;

// One error in a chain, without its message: the expected classification depends on domain, code
// and depth.
struct Level {
    Domain domain;
    int code;
};

// Builds a chain, outermost error first.
PlatformError chain(const std::vector<Level> &levels)
{
    // Built from the inside out, because make takes the inner error as an argument. For {file260,
    // posix13} the loop first makes posix 13 with nothing inside, then wraps it in file 260.
    std::optional<PlatformError> inner;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        inner = PlatformError::make(it->domain, it->code, u"e"_s, inner);
    }
    // An empty list would leave nothing to dereference, so each caller has to pass at least one
    // level.
    return *inner;
}

constexpr Level file257{Domain::file, 257};
constexpr Level file260{Domain::file, 260};
constexpr Level file256{Domain::file, 256};
constexpr Level file4{Domain::file, 4};
constexpr Level posix13{Domain::posix, 13};
constexpr Level posix1{Domain::posix, 1};
constexpr Level posix2{Domain::posix, 2};
// Same number as posix13 in another domain, to show that a code means nothing without its domain.
constexpr Level other{Domain::app, 13};

} // namespace

TEST(FolderReadStatusTest, ClassifyFollowsTheRule)
{
    struct Case {
        const char *name;
        std::vector<Level> levels;
        FolderReadStatus::Value expected;
    };
    // A refusal anywhere in the first four levels wins over missing, whichever is outermost.
    // Deeper levels are not looked at: posix 13 at level five does not count, so the result comes
    // from the levels above it, missing if one of them says so and otherwise unavailable.
    const Case cases[] = {
        {"refusal below missing wins", {file260, posix13}, FolderReadStatus::blocked},
        {"file 257 alone", {file257}, FolderReadStatus::blocked},
        {"file 257 over missing", {file257, posix2}, FolderReadStatus::blocked},
        {"posix 1", {posix1}, FolderReadStatus::blocked},
        {"missing over posix 2", {file260, posix2}, FolderReadStatus::missing},
        {"lone posix 2", {posix2}, FolderReadStatus::missing},
        {"lone file 4", {file4}, FolderReadStatus::missing},
        {"refusal at fourth level", {file256, file256, file256, posix13}, FolderReadStatus::blocked},
        {"refusal at fifth level", {file256, file256, file256, file256, posix13},
         FolderReadStatus::unavailable},
        {"missing then refusal at fifth", {file260, file256, file256, file256, posix13},
         FolderReadStatus::missing},
        {"plain read failure", {file256}, FolderReadStatus::unavailable},
        {"same code, other domain", {other}, FolderReadStatus::unavailable},
        {"cancellation", {{Domain::cancelled, 0}}, FolderReadStatus::unavailable},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FolderReadStatus::classify(chain(c.levels)), c.expected) << c.name;
    }
    // Errors made from errno have to give the same answers as the hand-built chains.
    EXPECT_EQ(FolderReadStatus::classify(PlatformError::fromErrno(EACCES)), FolderReadStatus::blocked);
    EXPECT_EQ(FolderReadStatus::classify(PlatformError::fromErrno(ENOENT)), FolderReadStatus::missing);
    EXPECT_EQ(FolderReadStatus::classify(PlatformError::fromErrno(EIO)), FolderReadStatus::unavailable);
}

TEST(FolderReadStatusTest, CheckListsRealFoldersAndClassifiesRefusals)
{
    testsupport::TempHome home;
    testsupport::makeTree(home.path(), {{.path = u"empty"_s, .directory = true},
                                        {.path = u"file.txt"_s, .size = 3}});
    EXPECT_EQ(FolderReadStatus::check(home.filePath(u"empty"_s)), FolderReadStatus::readable);
    EXPECT_EQ(FolderReadStatus::check(home.path()), FolderReadStatus::readable);
    // A missing folder and a missing parent give the same answer.
    EXPECT_EQ(FolderReadStatus::check(home.filePath(u"gone"_s)), FolderReadStatus::missing);
    EXPECT_EQ(FolderReadStatus::check(home.filePath(u"gone/deeper"_s)), FolderReadStatus::missing);
    // The file exists but cannot be listed as a folder, so it is neither missing nor blocked.
    EXPECT_EQ(FolderReadStatus::check(home.filePath(u"file.txt"_s)), FolderReadStatus::unavailable);

    QString probed;
    // The probe stands in for the real listing and returns an error, or nullopt for success. A
    // refusal set up with file permissions would depend on the user running the test, since root
    // is not held back by them.
    const auto refusing = [&probed](const QString &path) -> std::optional<PlatformError> {
        probed = path;
        return PlatformError::fromErrno(EPERM, path);
    };
    EXPECT_EQ(FolderReadStatus::check(u"/private/folder"_s, refusing), FolderReadStatus::blocked);
    // The path must reach the probe unchanged.
    EXPECT_EQ(probed, u"/private/folder"_s);
}

TEST(FolderReadStatusTest, MapsToTheDiagnosticOutcomeOfTheSameName)
{
    EXPECT_EQ(FolderReadStatus(FolderReadStatus::readable).diagnosticOutcome(),
              DiagnosticOutcome::readable);
    EXPECT_EQ(FolderReadStatus(FolderReadStatus::blocked).diagnosticOutcome(),
              DiagnosticOutcome::blocked);
    EXPECT_EQ(FolderReadStatus(FolderReadStatus::missing).diagnosticOutcome(),
              DiagnosticOutcome::missing);
    EXPECT_EQ(FolderReadStatus(FolderReadStatus::unavailable).diagnosticOutcome(),
              DiagnosticOutcome::unavailable);
}

// Raw values are in RawValueTest.
TEST(SetupFolderTest, TextsAndDiagnosticActions)
{
    EXPECT_EQ(symbol(SetupFolder::desktop), u"desktopcomputer"_s);
    EXPECT_EQ(explanation(SetupFolder::pictures),
              u"For large images and duplicate searches in Pictures."_s);
    EXPECT_EQ(diagnosticAction(SetupFolder::downloads), DiagnosticAction::downloadsAccess);
    EXPECT_EQ(diagnosticAction(SetupFolder::pictures), DiagnosticAction::picturesAccess);
}

// The desktop's user-dirs file decides the standard folders; one that points
// at home itself means "unset".
TEST(SetupFolderTest, LocationFallsBackToHomePlusTheName)
{
    const QString home = QDir::homePath();
    const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/user-dirs.dirs"_s;
    // Stops before the write below unless the path lies in the test's own home; otherwise the test
    // could overwrite the user's real settings.
    ASSERT_TRUE(userDirs.startsWith(testsupport::processHome()));
    {
        // The inner scope closes the file, which flushes the text to disk before location looks it
        // up.
        QFile file(userDirs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Home is given once with a trailing slash and once without, and both forms have to count
        // as unset. Documents points to a real subfolder and must be honoured as it is.
        file.write("XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
                   "XDG_VIDEOS_DIR=\"$HOME\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    }
    // All three are looked up while the file exists and checked after it is gone, so the file does
    // not stay behind for other tests.
    const QString downloads = location(SetupFolder::downloads);
    const QString movies = location(SetupFolder::movies);
    const QString documents = location(SetupFolder::documents);
    QFile::remove(userDirs);

    EXPECT_EQ(downloads, home + u"/Downloads"_s);
    // The fallback name for movies is Videos, not the name of the enum value.
    EXPECT_EQ(movies, home + u"/Videos"_s);
    EXPECT_EQ(documents, home + u"/Papers"_s);
    // With no user-dirs file at all the same fallback applies.
    EXPECT_EQ(location(SetupFolder::downloads), home + u"/Downloads"_s);
}
