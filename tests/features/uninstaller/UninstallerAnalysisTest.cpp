/*
 * Lays out a Library folder on disk, hands analyze() an application value built by hand and
 * compares the leftovers and issues that come back. The identifier decides everything: the bundle
 * path names nothing these tests create. Leftovers come back in a fixed order of places, from
 * Application Support through Caches, Preferences, Containers and Logs to Saved Application State,
 * and several checks index by it. A place that is missing is silent, one that cannot be read gives
 * an issue, and a refused identifier gives a single issue and no search at all.
 */
#include "support/UninstallerFixture.h"

#include <QDateTime>

#include <sys/stat.h>

namespace uninstallertest {
namespace {

// Compared as a whole sentence, so a change of wording in the service must be repeated here.
const QString unusualIssue =
    u"This app has an unusual bundle identifier, so Orvelo skipped support-file matching."_s;

// Only the identifier varies between tests; the name, the path and the absent version have no part
// in the expected results.
InstalledApplication applicationWith(const QString &identifier)
{
    return InstalledApplication{u"/Applications/Tool.app"_s, identifier, u"Tool"_s, std::nullopt, false,
                                true};
}

class AnalysisTest : public UninstallerTest {};

TEST_F(AnalysisTest, findsLeftoversAtTheSixPlacesOnlyWithKindsAndSizes)
{
    const QString id = u"com.example.tool"_s;
    // A UTC time in whole seconds compares exactly, whatever the local time zone or the precision
    // of the file system's stamps.
    const QDateTime preferenceDate = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC);
    // Application Support must come to 1000 + 24 = 1024, so wrongly counting the hidden file would
    // show as 1524. Containers holds only uncounted content and must still be reported, with size
    // 0.
    testsupport::makeTree(library(), {
        // Counted: regular files at any depth; not counted: hidden files,
        // package contents and link targets.
        {.path = u"Application Support/"_s + id + u"/data.bin"_s, .size = 1000},
        {.path = u"Application Support/"_s + id + u"/sub/more.bin"_s, .size = 24},
        {.path = u"Application Support/"_s + id + u"/.hidden"_s, .size = 500},
        {.path = u"Application Support/"_s + id + u"/Helper.app/Contents/big"_s, .size = 9000},
        {.path = u"Application Support/"_s + id + u"/link"_s, .linkTarget = elsewhere()},
        {.path = u"Caches/"_s + id, .linkTarget = elsewhere()},
        {.path = u"Preferences/"_s + id + u".plist"_s, .size = 321, .modified = preferenceDate},
        {.path = u"Containers/"_s + id + u"/.only-hidden"_s, .size = 700},
        {.path = u"Containers/"_s + id + u"/Kept.app/Contents/file"_s, .size = 800},
        {.path = u"Saved Application State/"_s + id + u".savedState"_s, .directory = true},
        // Near misses that are not this application's places.
        {.path = u"Caches/"_s + id + u".other"_s, .size = 1},
        {.path = u"Application Support/com.example.toolbox"_s, .size = 1},
        {.path = u"Preferences/"_s + id + u".plist.bak"_s, .size = 1},
        {.path = u"Preferences/"_s + id, .size = 1},
        {.path = u"Logs/Other/"_s + id, .size = 1},
    });
    // Following the link inside Application Support would raise its size from 1024 to 5120, and
    // following the one at Caches would add a fifth leftover.
    testsupport::makeTree(elsewhere(), {{.path = u"target.bin"_s, .size = 4096}});
    // Neither a file nor a folder: no leftover and no issue.
    ASSERT_TRUE(QDir().mkpath(library() + u"/Logs"_s));
    // mkfifo() does not create parent folders, which is why Logs is made first. It takes the path
    // as bytes in the file system's encoding.
    ASSERT_EQ(::mkfifo(QFile::encodeName(library() + u"/Logs/"_s + id).constData(), 0600), 0);

    const UninstallAnalysis analysis = service().analyze(applicationWith(id));

    EXPECT_TRUE(analysis.issues.isEmpty()) << analysis.issues.join(u'\n').toStdString();
    // Stops the test on a wrong count, because the loop below reads the leftovers by index.
    ASSERT_EQ(analysis.leftovers.size(), 4);
    struct Expected {
        QString relative;
        QString displayName;
        QString kind;
        qint64 size;
    };
    // The order of the places with Caches (a link) and Logs (a FIFO) left out, so the preference
    // file is at index 1.
    const QList<Expected> expected{
        {u"Application Support/"_s + id, id, u"Application Support"_s, 1024},
        {u"Preferences/"_s + id + u".plist"_s, id + u".plist"_s, u"Preference file"_s, 321},
        {u"Containers/"_s + id, id, u"App container"_s, 0},
        {u"Saved Application State/"_s + id + u".savedState"_s, id + u".savedState"_s,
         u"Saved state"_s, 0},
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const ApplicationLeftover &leftover = analysis.leftovers.at(i);
        SCOPED_TRACE(expected[i].relative.toStdString());
        EXPECT_EQ(leftover.url, library() + u'/' + expected[i].relative);
        EXPECT_EQ(leftover.displayName, expected[i].displayName);
        EXPECT_EQ(leftover.bundleIdentifier, id);
        EXPECT_EQ(leftover.kind, expected[i].kind);
        EXPECT_EQ(leftover.size, expected[i].size);
        // Folder times depend on when the tree was made, so only their presence is checked; the
        // preference file's fixed date is compared after the loop.
        EXPECT_TRUE(leftover.modifiedAt.has_value());
    }
    EXPECT_EQ(analysis.leftovers.at(1).modifiedAt, Date::fromDateTime(preferenceDate));
}

TEST_F(AnalysisTest, namesTheKindOfEveryPlace)
{
    const QString id = u"org.sample.app"_s;
    testsupport::makeTree(library(), {
        {.path = u"Application Support/"_s + id, .directory = true},
        {.path = u"Caches/"_s + id + u"/c"_s, .size = 3},
        {.path = u"Preferences/"_s + id + u".plist"_s, .size = 2},
        {.path = u"Containers/"_s + id, .directory = true},
        {.path = u"Logs/"_s + id, .size = 5},
        {.path = u"Saved Application State/"_s + id + u".savedState"_s, .size = 7},
    });

    const UninstallAnalysis analysis = service().analyze(applicationWith(id));

    // Collecting kinds and sizes in list order lets one comparison each check order, count and
    // values.
    QStringList kinds;
    QList<qint64> sizes;
    for (const ApplicationLeftover &leftover : analysis.leftovers) {
        kinds.append(leftover.kind);
        sizes.append(leftover.size);
    }
    EXPECT_EQ(kinds, (QStringList{u"Application Support"_s, u"Cache"_s, u"Preference file"_s,
                                  u"App container"_s, u"Application logs"_s, u"Saved state"_s}));
    // A place may hold a file where a folder is usual, and the other way round.
    EXPECT_EQ(sizes, (QList<qint64>{0, 3, 2, 0, 5, 7}));
}

TEST_F(AnalysisTest, aPlaceThatCannotBeInspectedBecomesAnIssue)
{
    // 250 bytes pass the identifier rule, but with ".plist" or ".savedState"
    // the name is longer than a file name may be, so reading it fails.
    const QString id = u"com."_s + QString(246, u'a');
    // Both parent folders exist, so the reads fail on the name's length and not on a missing
    // folder, which would give no issue. Caches takes the bare 250-byte name and is still found.
    testsupport::makeTree(library(), {
        {.path = u"Caches/"_s + id + u"/x"_s, .size = 9},
        {.path = u"Preferences"_s, .directory = true},
        {.path = u"Saved Application State"_s, .directory = true},
    });

    const UninstallAnalysis analysis = service().analyze(applicationWith(id));

    ASSERT_EQ(analysis.leftovers.size(), 1);
    EXPECT_EQ(analysis.leftovers.first().kind, u"Cache"_s);
    // Issues keep the order of the places and give the last path component, not the full path.
    EXPECT_EQ(analysis.issues,
              (QStringList{u"Could not inspect "_s + id + u".plist; it was left untouched."_s,
                           u"Could not inspect "_s + id + u".savedState; it was left untouched."_s}));
}

TEST_F(AnalysisTest, theIdentifierRuleDecidesWhetherAnythingIsLookedAt)
{
    struct Case {
        QString identifier;
        bool accepted;
    };
    // 2 + 253 = 255 bytes, the longest identifier accepted; the case with one more letter is
    // refused.
    const QString longest = u"a."_s + QString(253, u'b');
    // Accepted identifiers have at least two non-empty parts between dots, made of ASCII letters,
    // digits and hyphens. A hyphen may stand anywhere, even as a whole part, as in "1.-".
    const QList<Case> cases{
        {u"a.b"_s, true},
        {u"1.-"_s, true},
        {u"com.example.app-2"_s, true},
        {u"-a.b-"_s, true},
        {u"com.applesoft.x"_s, true},
        {longest, true},
        {longest + u'c', false},
        {u""_s, false},
        {u"single"_s, false},
        {u"com..x"_s, false},
        {u".com.x"_s, false},
        {u"com.x."_s, false},
        {u"."_s, false},
        {u"com.my_app"_s, false},
        {u"com.example app"_s, false},
        {u"com.ex\u00e4mple.app"_s, false},
        {u"com.\U0001F600.app"_s, false},
        {u"com/evil.x"_s, false},
        {u"../../x"_s, false},
        {u"a..b/../../../Documents"_s, false},
    };
    ASSERT_EQ(longest.toUtf8().size(), 255);

    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.identifier.toStdString());
        // Skips identifiers that cannot be planted as one folder under Caches: the empty one, the
        // 256-byte one, which is too long for a file name, and those with a slash, which would
        // lead to another folder.
        if (!testCase.accepted && !testCase.identifier.isEmpty()
            && testCase.identifier.toUtf8().size() < 200 && !testCase.identifier.contains(u'/')) {
            // Something sits where a refused identifier would point: it must
            // not be matched.
            testsupport::makeEntry(library(), {.path = u"Caches/"_s + testCase.identifier + u"/f"_s,
                                               .size = 1});
        }
        const UninstallAnalysis analysis = service().analyze(applicationWith(testCase.identifier));
        if (testCase.accepted) {
            // Other issues are allowed here, since an accepted identifier can still give a file
            // name too long to read.
            EXPECT_FALSE(analysis.issues.contains(unusualIssue));
        } else {
            EXPECT_TRUE(analysis.leftovers.isEmpty());
            EXPECT_EQ(analysis.issues, QStringList{unusualIssue});
        }
    }
}

// Nothing is created first, so every place is absent. That is the ordinary case and must not be
// reported like a failed read.
TEST_F(AnalysisTest, noLibraryFolderGivesNothing)
{
    const UninstallAnalysis analysis = service().analyze(applicationWith(u"com.example.tool"_s));
    EXPECT_TRUE(analysis.leftovers.isEmpty());
    EXPECT_TRUE(analysis.issues.isEmpty());
}

} // namespace
} // namespace uninstallertest
