/*
 * Checks a typed key-value settings store, first in memory and then backed by a JSON file. The
 * file tests share one pattern: put something at the store's path, open a store on it, change
 * values, then look at three places: the store itself, a second store opened on the same path, and
 * the entries set aside next to the file. Opening a damaged or unreadable file gives empty values,
 * and its content is moved aside before the first save replaces it. If that move fails, changes
 * stay in memory and the disk is left as it was.
 */
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

#include <cerrno>

TEST(UserDefaultsTest, TypedReadsKeepStoredTypes)
{
    InMemoryUserDefaults defaults;
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    EXPECT_FALSE(defaults.stringListValue(QStringLiteral("list")));

    // A value of another type reads as no list, just like a missing key. It is not wrapped into a
    // one-element list.
    defaults.setValue(QStringLiteral("list"), QJsonValue(QStringLiteral("/not/a/list")));
    EXPECT_FALSE(defaults.stringListValue(QStringLiteral("list")));
    // One element that is not a string rejects the whole array; "/a" alone is not returned.
    defaults.setValue(QStringLiteral("list"), QJsonArray{QStringLiteral("/a"), 3});
    EXPECT_FALSE(defaults.stringListValue(QStringLiteral("list")));
    // Order and duplicates survive, so two equal entries come back as two.
    defaults.setStringList(QStringLiteral("list"), {QStringLiteral("/a"), QStringLiteral("/a")});
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("list")), QStringList({QStringLiteral("/a"), QStringLiteral("/a")}));

    // Reads do not convert: the string "true" does not count as the boolean true until setBool
    // replaces it.
    defaults.setString(QStringLiteral("flag"), QStringLiteral("true"));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    defaults.setBool(QStringLiteral("flag"), true);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag")));
}

TEST(UserDefaultsTest, FileStoreSurvivesReopenAndIgnoresGarbage)
{
    testsupport::TempHome home;
    const QString path = home.filePath(QStringLiteral("config/defaults.json"));
    {
        // The inner scope destroys this store before the next one opens, so the value read
        // afterwards must have come from the disk.
        FileUserDefaults defaults(path);
        QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
        defaults.setString(QStringLiteral("appTheme"), QStringLiteral("dark"));
        EXPECT_EQ(spy.count(), 1);
    }
    EXPECT_EQ(FileUserDefaults(path).stringValue(QStringLiteral("appTheme")), QStringLiteral("dark"));

    // The file now holds valid settings. Overwriting it with broken JSON shows that a new store
    // starts without the old value instead of failing.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[not an object");
    file.close();
    EXPECT_FALSE(FileUserDefaults(path).stringValue(QStringLiteral("appTheme")));
}

namespace {

const QString approvedKey = QStringLiteral("approvedFolders");
const QString setupKey = QStringLiteral("setupDone");
const QByteArray intact = R"({"approvedFolders":["/home/u/Downloads"],"setupDone":true})";

// Returns a marker text when the read fails, so that a missing or unreadable file cannot pass for
// an empty one, which is among the contents compared below.
QByteArray contentsOf(const QString &path)
{
    // The bound is 4 MiB, well above the oversized sample of 1 MiB plus one byte, which has to be
    // read back in full after it was set aside.
    const auto read = AtomicFile::readBounded(path, 1 << 22);
    const auto *bytes = std::get_if<QByteArray>(&read);
    return bytes ? *bytes : QByteArray("<unreadable>");
}

class FileUserDefaultsTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    // Initialised from home, so it must stay declared after it; members are initialised in
    // declaration order.
    QString path = home.filePath(QStringLiteral("config/defaults.json"));

    void writeRaw(const QByteArray &contents)
    {
        testsupport::makeTree(home.path(), {{.path = QStringLiteral("config/defaults.json"), .content = contents}});
    }
};

} // namespace

// A damaged file reads as empty; the first change must not lose what it
// still holds, and later changes set nothing more aside.
TEST_F(FileUserDefaultsTest, DamagedFileIsSetAsideOnceBeforeTheFirstChange)
{
    // The samples cover broken syntax, a cut in the middle of the folder path (29 of 58 bytes),
    // valid JSON whose root is an array, an empty file and one that is too large.
    const QByteArray damaged[] = {
        "[not an object",
        intact.left(intact.size() / 2),
        R"(["approvedFolders"])",
        "",
        QByteArray(1024 * 1024 + 1, ' '), // beyond the size limit
    };
    for (const QByteArray &contents : damaged) {
        SCOPED_TRACE(contents.left(40).toStdString());
        // The fixture directory is shared by the rounds, so entries from the previous sample must
        // go first or the count of one below would fail.
        for (const QString &name : testsupport::setAsideEntries(path)) {
            ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("config/")) + name));
        }
        writeRaw(contents);
        FileUserDefaults defaults(path);
        EXPECT_FALSE(defaults.stringListValue(approvedKey));

        // Two changes with different values: the first sets the damaged file aside, the second
        // must save over the new file without adding another entry.
        defaults.setString(QStringLiteral("appTheme"), QStringLiteral("dark"));
        defaults.setString(QStringLiteral("appTheme"), QStringLiteral("light"));
        const QStringList aside = testsupport::setAsideEntries(path);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(contentsOf(home.filePath(QStringLiteral("config/")) + aside.first()), contents);
        EXPECT_EQ(FileUserDefaults(path).stringValue(QStringLiteral("appTheme")), QStringLiteral("light"));
    }
}

// Root reads every file, so the unreadable one comes from the reader.
TEST_F(FileUserDefaultsTest, IntactFileTheProcessCannotReadIsKept)
{
    writeRaw(intact);
    int reads = 0;
    // This reader fails each time without touching the file, as a permission error would. The
    // bytes on disk stay valid, which lets the test compare them later.
    FileUserDefaults defaults(path, [&reads](const QString &file, qint64) -> AtomicFile::ReadResult {
        ++reads;
        return AtomicFile::ReadFailure{AtomicFile::ReadProblem::error, PlatformError::fromErrno(EACCES, file)};
    });
    EXPECT_FALSE(defaults.boolValue(setupKey));

    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setString(QStringLiteral("appTheme"), QStringLiteral("dark"));
    defaults.setBool(QStringLiteral("other"), true);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(reads, 2) << "read at start and once before the first save";

    const QStringList aside = testsupport::setAsideEntries(path);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentsOf(home.filePath(QStringLiteral("config/")) + aside.first()), intact);
    // Opened with the default reader, so it sees what was really saved: both changes, although the
    // first store could not read the file.
    const FileUserDefaults reopened(path);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("appTheme")), QStringLiteral("dark"));
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("other")));
}

TEST_F(FileUserDefaultsTest, NothingIsSavedWhileTheFileCannotBeSetAside)
{
    // The set-aside name no longer fits the file system's name limit.
    const QString longPath = home.filePath(QStringLiteral("config/") + QString(240, u'd'));
    // A name of 240 characters fits the usual limit of 255 bytes by itself, but leaves just 15 for
    // anything added to it.
    testsupport::makeTree(home.path(), {{.path = QStringLiteral("config/") + QString(240, u'd'), .content = "garbage"}});
    FileUserDefaults defaults(longPath);
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setString(QStringLiteral("appTheme"), QStringLiteral("dark"));
    defaults.setString(QStringLiteral("appTheme"), QStringLiteral("light"));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("appTheme")), QStringLiteral("light")) << "kept for this run";
    EXPECT_EQ(contentsOf(longPath), "garbage");
    // Hidden and system entries are counted too, so a leftover temporary file or a partial copy
    // would raise the count above one.
    EXPECT_EQ(QDir(home.filePath(QStringLiteral("config"))).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(FileUserDefaultsTest, NeverWritesThroughALinkOrIntoWhatIsNotAFile)
{
    // The link target lives in a separate directory, away from the stores, and is compared once
    // after the loop, so a write through a link in any round would show.
    testsupport::TempHome outside;
    const QString target = outside.filePath(QStringLiteral("elsewhere.json"));
    testsupport::makeTree(outside.path(), {{.path = QStringLiteral("elsewhere.json"), .content = intact}});
    for (const auto kind : testsupport::allNonRegular) {
        SCOPED_TRACE(testsupport::nameOf(kind));
        // A fresh directory for each kind keeps the set-aside count independent of earlier rounds.
        testsupport::TempHome store;
        const QString file = store.filePath(QStringLiteral("config/defaults.json"));
        testsupport::makeNonRegular(file, kind, target);

        FileUserDefaults defaults(file);
        EXPECT_FALSE(defaults.boolValue(setupKey)) << "a link is not followed";
        defaults.setString(QStringLiteral("appTheme"), QStringLiteral("light"));

        EXPECT_TRUE(testsupport::isRegularFile(file));
        // The exact bytes matter: the new file holds just the changed key, with nothing merged in
        // from the link's target.
        EXPECT_EQ(contentsOf(file), R"({"appTheme":"light"})");
        const QStringList aside = testsupport::setAsideEntries(file);
        ASSERT_EQ(aside.size(), 1);
        // What was set aside is still not a regular file, so the entry itself was moved rather
        // than its content copied.
        EXPECT_FALSE(testsupport::isRegularFile(store.filePath(QStringLiteral("config/")) + aside.first()));
    }
    EXPECT_EQ(contentsOf(target), intact);
}
