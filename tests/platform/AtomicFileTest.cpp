/*
 * Exercises AtomicFile on real files inside temporary homes, then checks that StandardLocations
 * resolves below the test home. The writing, renaming and setting-aside calls return a value that
 * is true when they failed, so ASSERT_FALSE on them means success. Reads return a variant of bytes
 * or a ReadFailure; std::get for the wrong alternative throws and so fails the test. Most cases
 * pair an operation with a bounded read or a folder listing, to show both what was written and
 * what was left alone.
 */
#include "platform/AtomicFile.h"
#include "platform/StandardLocations.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using testsupport::modeOf;

} // namespace

TEST(AtomicFileTest, WritesWithModesAndCreatesParents)
{
    testsupport::TempHome home;
    const QString path = home.filePath(u"a/b/state.json"_s);
    // The two modes are for the file and for the parent folders the write has to create; both "a"
    // and "a/b" are missing here.
    ASSERT_FALSE(AtomicFile::write(path, "first", 0600, 0700));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(home.filePath(u"a"_s)), 0700u);
    EXPECT_EQ(modeOf(home.filePath(u"a/b"_s)), 0700u);

    // The file now exists with mode 0600. The mode of the new call wins over that of the file
    // being replaced.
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
    // "blocker" is a regular file, so it can't serve as the parent folder. The write must report
    // this and not clear the file out of the way.
    const auto error = AtomicFile::write(home.filePath(u"blocker/state.json"_s), "x");
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(home.filePath(u"blocker"_s), 10)),
              "keep");
}

TEST(AtomicFileTest, RealFolderIsMadePrivateOrRefusedWhenSomethingElseStandsThere)
{
    struct Case {
        const char *name;
        testsupport::TreeEntry existing; // an empty path: nothing there
        bool succeeds;
        // A folder made by the call gets 0700, while one already there keeps its 0755.
        mode_t mode; // of the folder afterwards, when it succeeds
    };
    const Case cases[] = {
        {"missing with its parent", {}, true, 0700},
        {"a folder of the user's", {.path = u"config/autostart"_s, .directory = true}, true, 0755},
        {"a link to a folder", {.path = u"config/autostart"_s, .linkTarget = u"../elsewhere"_s}, false, 0},
        {"a dangling link", {.path = u"config/autostart"_s, .linkTarget = u"../nowhere"_s}, false, 0},
        {"a file", {.path = u"config/autostart"_s, .content = "keep"}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        // Links in the table are relative to "config", so "../elsewhere" leads to this folder and
        // "../nowhere" to a path that is never created.
        testsupport::makeTree(home.path(), {{.path = u"elsewhere"_s, .directory = true}});
        if (!c.existing.path.isEmpty()) {
            testsupport::makeEntry(home.path(), c.existing);
            // An explicit chmod sets exactly 0755 whatever the umask, so a folder tightened to
            // 0700 would show up in the mode check.
            if (c.existing.directory) {
                ::chmod(QFile::encodeName(home.filePath(c.existing.path)).constData(), 0755);
            }
        }
        const QString path = home.filePath(u"config/autostart"_s);
        const auto error = AtomicFile::ensureRealFolder(path);
        EXPECT_EQ(!error, c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(modeOf(path), c.mode);
        } else {
            // Nothing was made through the link, and what stood there stays.
            EXPECT_TRUE(QDir(home.filePath(u"elsewhere"_s)).isEmpty());
            // Creating a folder through the dangling link would have made this path.
            EXPECT_FALSE(QFileInfo::exists(home.filePath(u"nowhere"_s)));
            // isSymLink looks at the entry itself, so it holds for the dangling link too; isFile
            // covers the plain file case.
            EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo(path).isFile());
        }
    }
}

TEST(AtomicFileTest, BoundedReadTellsProblemsApart)
{
    testsupport::TempHome home;
    testsupport::makeTree(home.path(), {{.path = u"ten"_s, .content = "0123456789"},
                                        {.path = u"folder"_s, .directory = true}});
    // The limit is inclusive: ten bytes pass with a limit of 10 and are too large with 9.
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(home.filePath(u"ten"_s), 10)),
              "0123456789");
    const auto tooLarge = AtomicFile::readBounded(home.filePath(u"ten"_s), 9);
    EXPECT_EQ(std::get<AtomicFile::ReadFailure>(tooLarge).problem, AtomicFile::ReadProblem::tooLarge);
    const auto missing = AtomicFile::readBounded(home.filePath(u"none"_s), 9);
    EXPECT_EQ(std::get<AtomicFile::ReadFailure>(missing).problem, AtomicFile::ReadProblem::missing);
    // A folder exists but can't be read as a file, so it is neither missing nor too large, and the
    // failure carries an underlying error.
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
    // The refusal must keep EEXIST as its underlying code, so that a taken name can be told from
    // other failures.
    const auto refused = AtomicFile::renameWithoutReplacing(home.filePath(u"a"_s),
                                                            home.filePath(u"b"_s));
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->underlyingError());
    EXPECT_EQ(refused->underlyingError()->code, EEXIST);
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(home.filePath(u"b"_s), 9)), "b");
    // The free name "c" succeeds, which also shows that the refused rename left "a" in place.
    EXPECT_FALSE(AtomicFile::renameWithoutReplacing(home.filePath(u"a"_s), home.filePath(u"c"_s)));
    EXPECT_FALSE(QFile::exists(home.filePath(u"a"_s)));
}

// Renaming into place replaces a link itself; the file it points at, kept
// in another temporary folder, is never written.
TEST(AtomicFileTest, WriteReplacesALinkNeverItsTarget)
{
    testsupport::TempHome home;
    testsupport::TempHome outside;
    const QString target = outside.filePath(u"target.json"_s);
    testsupport::makeTree(outside.path(), {{.path = u"target.json"_s, .content = "outside"}});
    const QString path = home.filePath(u"state.json"_s);
    testsupport::makeNonRegular(path, testsupport::NonRegular::link, target);

    ASSERT_FALSE(AtomicFile::write(path, "new"));
    EXPECT_TRUE(testsupport::isRegularFile(path));
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(path, 10)), "new");
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(target, 10)), "outside");
    // Hidden and System widen the listing to dot files and to special entries such as broken
    // links, so a leftover temporary would be seen.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"state.json"_s});
}

TEST(AtomicFileTest, StoreWriteSetsAsideWhatIsNotARegularFile)
{
    // Shared by all rounds of the loop, while each round gets a fresh home; the checks after the
    // loop thus cover every kind at once.
    testsupport::TempHome outside;
    const QString target = outside.filePath(u"target.json"_s);
    testsupport::makeTree(outside.path(), {{.path = u"target.json"_s, .content = "outside"}});
    for (const auto kind : testsupport::allNonRegular) {
        SCOPED_TRACE(testsupport::nameOf(kind));
        testsupport::TempHome home;
        const QString path = home.filePath(u"store/state.json"_s);
        testsupport::makeNonRegular(path, kind, target);

        // Never followed or opened when read.
        const auto read = AtomicFile::readBounded(path, 100);
        ASSERT_TRUE(std::holds_alternative<AtomicFile::ReadFailure>(read));
        EXPECT_EQ(std::get<AtomicFile::ReadFailure>(read).problem, AtomicFile::ReadProblem::error);

        // Unlike a plain replacement, the entry in the way is kept under another name: exactly one
        // is set aside, and it is still not a regular file.
        ASSERT_FALSE(AtomicFile::writeStore(path, "new"));
        EXPECT_TRUE(testsupport::isRegularFile(path));
        EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(path, 10)), "new");
        const QStringList aside = testsupport::setAsideEntries(path);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_FALSE(testsupport::isRegularFile(home.filePath(u"store/"_s + aside.first())));
    }
    EXPECT_EQ(std::get<QByteArray>(AtomicFile::readBounded(target, 10)), "outside");
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{u"target.json"_s});
}

TEST(AtomicFileTest, SetAsideNeverReplacesAnEarlierCopy)
{
    testsupport::TempHome home;
    const QString path = home.filePath(u"state.json"_s);
    // The file is made anew each round because setting it aside moves it away. The rounds can fall
    // within the same second, where the time stamp alone would give equal names.
    for (const QByteArray contents : {"one", "two", "three"}) {
        testsupport::makeTree(home.path(), {{.path = u"state.json"_s, .content = contents}});
        ASSERT_FALSE(AtomicFile::setAside(path));
    }
    QStringList aside = testsupport::setAsideEntries(path);
    ASSERT_EQ(aside.size(), 3);
    // Compared as a set, since the order of the names need not follow the order of the rounds.
    QSet<QByteArray> kept;
    for (const QString &name : aside) {
        // The name ends in a stamp of eight digits, "T", six digits and "Z", with an optional
        // number such as "-1" after it.
        EXPECT_TRUE(QRegularExpression(u"^state\\.json\\.unreadable-\\d{8}T\\d{6}Z(-\\d+)?$"_s)
                        .match(name).hasMatch()) << name.toStdString();
        kept.insert(std::get<QByteArray>(AtomicFile::readBounded(home.filePath(name), 10)));
    }
    EXPECT_EQ(kept, (QSet<QByteArray>{"one", "two", "three"}));
    EXPECT_TRUE(AtomicFile::setAside(path)) << "nothing left to set aside";
}

TEST(StandardLocationsTest, ComesFromTheTestHome)
{
    const QString home = StandardLocations::homeDirectory();
    EXPECT_EQ(home, testsupport::processHome());
    EXPECT_EQ(StandardLocations::applicationSupport(), home + u"/.local/share"_s);
    EXPECT_EQ(StandardLocations::downloadsFolder(),
              StandardLocations::userFolder(StandardLocations::UserFolder::downloads));
    // The slash matters: without it a sibling folder whose name merely begins like the home would
    // pass.
    EXPECT_TRUE(StandardLocations::downloadsFolder().startsWith(home + u'/'));
}
