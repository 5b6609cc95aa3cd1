/*
 * Calls moveToTrash() and checks both the receipt and what is left on disk. The bundle is checked
 * and moved first; if that fails, nothing else moves and the leftovers are reported as skipped.
 * Once the bundle is gone, each leftover is checked by itself and a refusal does not hold up the
 * next. The receipt lists the bundle and then the leftovers in the order given, so the tests
 * compare messages by position. The last suite repeats the removal while a folder on the way is
 * being swapped for a link.
 */
#include "support/UninstallerFixture.h"

#include "platform/PathUtils.h"
#include "support/HeardRemoval.h"
#include "support/TrashFaults.h"

#include <QSet>

#include <functional>

namespace uninstallertest {
namespace {

// These sentences are compared word for word, so new wording in the service must be repeated here.
const QString moved = u"Moved to Trash"_s;
const QString skipped = u"Skipped because the app itself could not be moved to Trash."_s;
const QString linkSentence = u"Skipped a symbolic link for safety."_s;
// An item gone since the analysis: the system's own words, naming it.
const QString noSuchItem = u"No such file or directory"_s;
// The sentence quotes the full path, which is known only once a test runs, so it is built on
// demand.
QString missingSentence(const QString &path)
{
    return u"\u201C%1\u201D could not be read: "_s.arg(path) + noSuchItem;
}
// Covers several refusals of the bundle alike: another identifier on disk, an unreadable
// Info.plist, a wrong place or a wrong extension.
const QString changedSentence =
    u"The selected app changed since it was scanned. Scan again before removing it."_s;
// Given for a leftover that exists but is not one of the identifier's six places. A bundle in a
// wrong place gets the sentence above instead.
const QString outsideSentence = u"This item is outside the app\u2019s approved removal locations."_s;

const QString toolId = u"com.example.tool"_s;

// The members are public because the functions in bundleCases() call them from outside the class.
class UninstallTest : public UninstallerTest {
public:
    void SetUp() override
    {
        makeBundle(personal() + u"/Tool.app"_s, infoFor(toolId, u"Tool"_s));
        // Later tests depend on these entries: the 20-byte preference file is expected to grow to
        // 21, inner.bin serves as a path inside a place, and the files of com.other.app must stay.
        testsupport::makeTree(library(), {
            {.path = u"Application Support/"_s + toolId + u"/data.bin"_s, .size = 100},
            {.path = u"Caches/"_s + toolId + u"/cache.bin"_s, .size = 50},
            {.path = u"Caches/"_s + toolId + u"/inner.bin"_s, .size = 5},
            {.path = u"Preferences/"_s + toolId + u".plist"_s, .size = 20},
            {.path = u"Logs/"_s + toolId + u"/run.log"_s, .size = 10},
            {.path = u"Caches/com.other.app/other.bin"_s, .size = 7},
        });
        // Lies outside Library, as a target for a direct path and for one that climbs out with
        // "..".
        testsupport::makeTree(home(), {{.path = u"Documents/secret.txt"_s, .size = 3}});
    }

    // Built from constants and not read from disk, so it keeps describing the original bundle
    // after a test has changed the files, as an old scan result would.
    InstalledApplication tool() const
    {
        return InstalledApplication{personal() + u"/Tool.app"_s, toolId, u"Tool"_s, u"1.0"_s, true, true};
    }

    // Accepts any path, including ones an analysis would not return. The kind stays "Cache" and
    // the size 0 whatever the path is, and a preference file described this way still moves, so
    // the removal does not depend on either.
    ApplicationLeftover leftoverAt(const QString &path) const
    {
        return ApplicationLeftover{path, PathUtils::lastComponent(path), toolId, u"Cache"_s, 0,
                                   std::nullopt};
    }

    ApplicationLeftover place(const QString &relative) const
    {
        return leftoverAt(library() + u'/' + relative);
    }

    // The cache comes first and the preference file second; the expected message lists rely on
    // this order.
    QList<ApplicationLeftover> twoLeftovers() const
    {
        return {place(u"Caches/"_s + toolId), place(u"Preferences/"_s + toolId + u".plist"_s)};
    }
};

// Keeps the receipt's order, bundle first, so comparing the list also checks the number of
// outcomes.
QStringList messages(const UninstallReceipt &receipt)
{
    QStringList result;
    for (const UninstallOutcome &outcome : receipt.outcomes) {
        result.append(outcome.message);
    }
    return result;
}

TEST_F(UninstallTest, movesTheBundleFirstThenTheLeftoversInTheOrderGiven)
{
    // Not the order in which an analysis lists the places, so the receipt can match only by
    // following the order given.
    const QList<ApplicationLeftover> leftovers{
        place(u"Preferences/"_s + toolId + u".plist"_s),
        place(u"Caches/"_s + toolId),
        place(u"Application Support/"_s + toolId),
    };
    // Taken before the call to bracket the receipt's time. The checks allow equality because the
    // clock may not advance in between.
    const Date before = Date::now();

    testsupport::HeardRemoval<UninstallOutcome> heard;
    const UninstallReceipt receipt = service().moveToTrash(tool(), leftovers, heard.watch());

    // When everything succeeds, the watcher hears each outcome twice, once as an intent and once
    // as a result, in the order of the receipt.
    EXPECT_EQ(heard.intents, receipt.outcomes);
    EXPECT_EQ(heard.results, receipt.outcomes);
    EXPECT_EQ(receipt.applicationName, u"Tool"_s);
    EXPECT_EQ(receipt.bundleIdentifier, toolId);
    EXPECT_GE(receipt.createdAt, before);
    EXPECT_LE(receipt.createdAt, Date::now());
    EXPECT_FALSE(receipt.id.isNull());
    ASSERT_EQ(receipt.outcomes.size(), 4);
    EXPECT_EQ(receipt.succeededCount(), 4);
    const QStringList originals{tool().url, leftovers[0].url, leftovers[1].url, leftovers[2].url};
    // The Caches and Application Support folders have the same last component, so both ask for the
    // same name in the Trash.
    const QStringList names{u"Tool.app"_s, toolId + u".plist"_s, toolId, toolId};
    // Starts with the receipt's own id. Four distinct outcome ids bring the set to 5; a repeated
    // id would leave it smaller.
    QSet<QUuid> ids{receipt.id};
    for (qsizetype i = 0; i < receipt.outcomes.size(); ++i) {
        const UninstallOutcome &outcome = receipt.outcomes.at(i);
        SCOPED_TRACE(originals[i].toStdString());
        EXPECT_EQ(outcome.originalPath, originals[i]);
        EXPECT_EQ(outcome.displayName, names[i]);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(outcome.message, moved);
        // The path is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(outcome.trashedPath.has_value());
        EXPECT_TRUE(outcome.trashedPath->startsWith(trashFiles() + u'/'));
        EXPECT_TRUE(exists(*outcome.trashedPath));
        EXPECT_FALSE(exists(originals[i]));
        ids.insert(outcome.id);
    }
    EXPECT_EQ(ids.size(), 5);
    // The same name twice in the Trash gets a second name, never a replacement.
    EXPECT_EQ(trashedNames().size(), 4);
    // What was not handed in stays.
    EXPECT_TRUE(exists(library() + u"/Logs/"_s + toolId));
}

// The bundle has an outcome of its own even with an empty list, and the watcher may be left out.
TEST_F(UninstallTest, noLeftoversGiveOneOutcome)
{
    const UninstallReceipt receipt = service().moveToTrash(tool(), {});
    ASSERT_EQ(receipt.outcomes.size(), 1);
    EXPECT_TRUE(receipt.outcomes.first().succeeded);
    EXPECT_EQ(receipt.failedCount(), 0);
}

TEST_F(UninstallTest, aBundleTheTrashCannotTakeLeavesEverythingInPlace)
{
    // A file where the Trash folder should be created.
    writeFile(elsewhere() + u"/data"_s, "x");
    UninstallerEnvironment environment = this->environment();
    // The data folder is now a file, so no Trash folder can be created below it and the move fails
    // although the bundle passes its check.
    environment.trash = TrashLocation{elsewhere() + u"/data"_s, {}};

    testsupport::HeardRemoval<UninstallOutcome> heard;
    const UninstallReceipt receipt = UninstallerService(environment).moveToTrash(tool(), twoLeftovers(), heard.watch());

    // No name was taken for anything.
    EXPECT_TRUE(heard.intents.isEmpty());
    EXPECT_TRUE(heard.results.isEmpty());
    ASSERT_EQ(receipt.outcomes.size(), 3);
    const UninstallOutcome &bundle = receipt.outcomes.first();
    EXPECT_FALSE(bundle.succeeded);
    // The rest of the message depends on the failure, so only the mention of the bundle is
    // checked.
    EXPECT_TRUE(bundle.message.contains(u"Tool.app"_s)) << bundle.message.toStdString();
    EXPECT_EQ(receipt.outcomes.at(1).message, skipped);
    EXPECT_EQ(receipt.outcomes.at(2).message, skipped);
    EXPECT_TRUE(exists(tool().url));
    EXPECT_TRUE(exists(library() + u"/Caches/"_s + toolId));
}

// A bundle or a leftover folder may hold a mounted file system.
TEST_F(UninstallTest, anItemHoldingAMountPointIsRefused)
{
    // Both are ordinary folders; only the mount table set below makes one of them count as a mount
    // point, so no real mount is needed.
    const QString bundleMount = tool().url + u"/Contents/Resources/volume"_s;
    const QString cacheMount = library() + u"/Caches/"_s + toolId + u"/volume"_s;
    QDir().mkpath(bundleMount);
    QDir().mkpath(cacheMount);
    struct Case {
        const char *name;
        QString mount;
        QStringList expected;
    };
    // A mount inside the bundle stops the whole removal. One inside the cache folder holds back
    // that folder alone, and the preference file after it still moves. The order of the cases
    // matters: the first leaves everything in place for the second, which moves the bundle away.
    const Case cases[] = {
        {"in the bundle", bundleMount,
         {testsupport::holdsMountMessage(u"Tool.app"_s), skipped, skipped}},
        {"in a leftover folder", cacheMount,
         {moved, testsupport::holdsMountMessage(toolId), moved}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UninstallerEnvironment environment = this->environment();
        // Each round starts from a new copy of the environment, so its table lists one mount only.
        // In the second case the bundle still contains its "volume" folder and moves all the same.
        environment.trash.mountPoints = testsupport::mountTable(QStringList{c.mount});
        const UninstallReceipt receipt = UninstallerService(environment).moveToTrash(tool(), twoLeftovers());
        EXPECT_EQ(messages(receipt), c.expected);
        EXPECT_TRUE(exists(c.mount));
    }
}

// One way in which the bundle on disk can disagree with the application value handed to the
// removal.
struct BundleCase {
    // Becomes part of the test's name, so it must be unique and contain only letters, digits and
    // underscores.
    const char *name;
    // Changes the disk after the scan; returns the application handed in.
    std::function<InstalledApplication(UninstallTest &)> prepare;
    // noSuchItem stands for the system's text naming the bundle.
    QString expected;
    // Whether something should still exist at the application's path afterwards; false only where
    // the preparation deleted the bundle itself.
    bool bundleRemains = true;
};

// Keeps the identifier of tool() and changes only the path, so a refusal comes from the path.
InstalledApplication toolAt(UninstallTest &t, const QString &url)
{
    InstalledApplication application = t.tool();
    application.url = url;
    return application;
}

// The list is built on the first call and kept, so the range of the suite, the test names and the
// test bodies index the same entries. A new entry is run without any other change.
const QList<BundleCase> &bundleCases()
{
    static const QList<BundleCase> cases{
        {"replacedByLink",
         [](UninstallTest &t) {
             // The link leads to a valid bundle with the right identifier, so the link itself is
             // the only ground for refusal.
             makeBundle(t.elsewhere() + u"/Tool.app"_s, infoFor(toolId));
             // The folder must go first, since a link cannot be created under a name already in
             // use.
             QDir(t.personal() + u"/Tool.app"_s).removeRecursively();
             testsupport::makeEntry(t.personal(), {.path = u"Tool.app"_s,
                                                   .linkTarget = t.elsewhere() + u"/Tool.app"_s});
             return t.tool();
         },
         linkSentence},
        {"deleted",
         [](UninstallTest &t) {
             QDir(t.personal() + u"/Tool.app"_s).removeRecursively();
             return t.tool();
         },
         noSuchItem, false},
        {"anotherApplicationAtTheSamePlace",
         [](UninstallTest &t) {
             // Path and name stay the same, so only reading the identifier again from disk shows
             // the difference.
             makeBundle(t.personal() + u"/Tool.app"_s, infoFor(u"com.example.impostor"_s));
             return t.tool();
         },
         changedSentence},
        {"noLongerAReadableBundle",
         [](UninstallTest &t) {
             // Without a readable identifier the bundle cannot be matched to the scan, which
             // counts as a change.
             writeFile(t.personal() + u"/Tool.app/Contents/Info.plist"_s, "not a property list");
             return t.tool();
         },
         changedSentence},
        {"inASubFolderOfAnApplicationsFolder",
         [](UninstallTest &t) {
             // A scan lists bundles in sub-folders, but a removal accepts only one lying directly
             // in an applications folder.
             makeBundle(t.system() + u"/Suite/Tool.app"_s, infoFor(toolId));
             return toolAt(t, t.system() + u"/Suite/Tool.app"_s);
         },
         changedSentence},
        {"outsideBothApplicationsFolders",
         [](UninstallTest &t) {
             makeBundle(t.elsewhere() + u"/Tool.app"_s, infoFor(toolId));
             return toolAt(t, t.elsewhere() + u"/Tool.app"_s);
         },
         changedSentence},
        {"reachedThroughDotDot",
         [](UninstallTest &t) {
             // The text of this path begins with the personal applications folder, but it resolves
             // to a place outside. Comparing prefixes alone would let it through.
             makeBundle(t.elsewhere() + u"/Tool.app"_s, infoFor(toolId));
             return toolAt(t, t.personal() + u"/../../elsewhere/Tool.app"_s);
         },
         changedSentence},
        {"withoutTheAppExtension",
         [](UninstallTest &t) {
             // A real bundle with the right identifier in the right folder; only the extension is
             // missing.
             makeBundle(t.personal() + u"/Tool"_s, infoFor(toolId));
             return toolAt(t, t.personal() + u"/Tool"_s);
         },
         changedSentence},
        {"anIdentifierTheRuleRefuses",
         [](UninstallTest &t) {
             // Disk and application value agree here, so the refusal comes from the identifier
             // rule, which does not allow an underscore.
             makeBundle(t.personal() + u"/Tool.app"_s, infoFor(u"com.my_tool"_s));
             InstalledApplication application = t.tool();
             application.bundleIdentifier = u"com.my_tool"_s;
             return application;
         },
         changedSentence},
    };
    return cases;
}

// The parameter is an index into bundleCases().
class BundleRefusalTest : public UninstallTest, public ::testing::WithParamInterface<int> {};

TEST_P(BundleRefusalTest, aBundleThatFailsItsCheckMovesNothing)
{
    const BundleCase &testCase = bundleCases().at(GetParam());
    // Runs after SetUp() has made the bundle and its leftovers and before the service looks at
    // them.
    const InstalledApplication application = testCase.prepare(*this);

    const UninstallReceipt receipt = service().moveToTrash(application, twoLeftovers());

    // For the deleted bundle, noSuchItem is only a marker in the table and is replaced by the full
    // sentence with the path, which the table could not know.
    const QString expected =
        testCase.expected == noSuchItem ? missingSentence(application.url) : testCase.expected;
    EXPECT_EQ(messages(receipt), (QStringList{expected, skipped, skipped}));
    // Skipped leftovers count as failed too: one refused bundle and two skipped leftovers make 3.
    EXPECT_EQ(receipt.failedCount(), 3);
    for (const UninstallOutcome &outcome : receipt.outcomes) {
        EXPECT_FALSE(outcome.trashedPath.has_value());
    }
    EXPECT_EQ(receipt.outcomes.first().originalPath, application.url);
    EXPECT_TRUE(trashedNames().isEmpty()) << trashedNames().join(u' ').toStdString();
    EXPECT_EQ(exists(application.url), testCase.bundleRemains);
    EXPECT_TRUE(exists(library() + u"/Caches/"_s + toolId + u"/cache.bin"_s));
    EXPECT_TRUE(exists(library() + u"/Preferences/"_s + toolId + u".plist"_s));
}

// The end of the range is exclusive, so the indexes run from 0 to the last entry.
INSTANTIATE_TEST_SUITE_P(Cases, BundleRefusalTest, ::testing::Range(0, int(bundleCases().size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(bundleCases().at(info.param).name);
                         });

TEST_F(UninstallTest, eachLeftoverIsCheckedAgainAndOnlyTheSixPlacesMove)
{
    // Logs/<id> becomes a link to a folder elsewhere; Containers is a link
    // on the way to the place.
    testsupport::makeTree(elsewhere(), {
        {.path = u"logs/keep.log"_s, .size = 1},
        {.path = u"containers/"_s + toolId + u"/keep.bin"_s, .size = 1},
    });
    // Has the same identifier as the removed application, to show that a second bundle cannot be
    // passed in as a leftover.
    makeBundle(personal() + u"/Other.app"_s, infoFor(toolId));
    // SetUp() made a real folder here, which has to go before the link can take its name.
    QDir(library() + u"/Logs/"_s + toolId).removeRecursively();
    testsupport::makeTree(library(), {
        {.path = u"Logs/"_s + toolId, .linkTarget = elsewhere() + u"/logs"_s},
        {.path = u"Containers"_s, .linkTarget = elsewhere() + u"/containers"_s},
    });

    struct Case {
        QString path;
        QString expected;
    };
    // A path must be exactly one of the identifier's places: a file inside one, its parent folder
    // or another application's folder is refused. The "-gone" path is no such place either, yet
    // its message is that it could not be read, so reading comes before the check of the place.
    // inner.bin must stand before its own folder, because once the folder has moved the file would
    // be reported as missing.
    const QList<Case> cases{
        {library() + u"/Caches/"_s + toolId + u"/inner.bin"_s, outsideSentence},
        {library() + u"/Caches/com.other.app"_s, outsideSentence},
        {home() + u"/Documents/secret.txt"_s, outsideSentence},
        {library() + u"/Caches/"_s + toolId + u"/../../../Documents/secret.txt"_s, outsideSentence},
        {library(), outsideSentence},
        {library() + u"/Caches"_s, outsideSentence},
        {personal() + u"/Other.app"_s, outsideSentence},
        {library() + u"/Logs/"_s + toolId, linkSentence},
        {library() + u"/Containers/"_s + toolId, linkSentence},
        {library() + u"/Application Support/"_s + toolId + u"-gone"_s,
         missingSentence(library() + u"/Application Support/"_s + toolId + u"-gone"_s)},
        {library() + u"/Saved Application State/"_s + toolId + u".savedState"_s,
         missingSentence(library() + u"/Saved Application State/"_s + toolId + u".savedState"_s)},
        // A refusal does not stop the next leftover.
        {library() + u"/Caches/"_s + toolId, moved},
        {library() + u"/Preferences/"_s + toolId + u".plist"_s, moved},
    };
    QList<ApplicationLeftover> leftovers;
    // Begins with the message for the bundle, which has no row in the table.
    QStringList expected{moved};
    for (const Case &testCase : cases) {
        leftovers.append(leftoverAt(testCase.path));
        expected.append(testCase.expected);
    }

    const UninstallReceipt receipt = service().moveToTrash(tool(), leftovers);

    EXPECT_EQ(messages(receipt), expected);
    // The bundle and the two accepted leftovers, so none of the eleven refused paths put anything
    // in the Trash.
    EXPECT_EQ(trashedNames(), (QStringList{u"Tool.app"_s, toolId, toolId + u".plist"_s}));
    // Includes the files behind both links, which would be gone if a move had followed a link, and
    // the Application Support folder, which was not handed in.
    const QStringList kept{
        personal() + u"/Other.app"_s,
        home() + u"/Documents/secret.txt"_s,
        library() + u"/Caches/com.other.app/other.bin"_s,
        library() + u"/Caches"_s,
        library() + u"/Logs/"_s + toolId,
        elsewhere() + u"/logs/keep.log"_s,
        elsewhere() + u"/containers/"_s + toolId + u"/keep.bin"_s,
        library() + u"/Application Support/"_s + toolId + u"/data.bin"_s,
    };
    for (const QString &path : kept) {
        EXPECT_TRUE(exists(path)) << path.toStdString();
    }
}

TEST_F(UninstallTest, aLeftoverChangedDuringTheMoveThatStaysInTheTrashIsReceipted)
{
    // Kept as bytes for the rename hook, which acts on the item of this name; the bundle passes
    // through the same hook and still moves normally.
    const QByteArray preferences = (toolId + u".plist"_s).toUtf8();
    UninstallerEnvironment environment = this->environment();
    environment.trash.rename = testsupport::changeAndBlockPutBack(preferences);

    const UninstallReceipt receipt = UninstallerService(environment).moveToTrash(
        tool(), {place(u"Preferences/"_s + QString::fromUtf8(preferences))});

    ASSERT_EQ(receipt.outcomes.size(), 2);
    EXPECT_TRUE(receipt.outcomes[0].succeeded);
    const UninstallOutcome &outcome = receipt.outcomes[1];
    // A failure that still carries a path in the Trash, unlike the refusals above, so the receipt
    // shows where the item is now.
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.message.contains(u"it is in the Trash"_s)) << outcome.message.toStdString();
    EXPECT_EQ(outcome.trashedPath, std::optional(trashFiles() + u'/' + QString::fromUtf8(preferences)));
    // SetUp() wrote 20 bytes and the change adds one, so 21 shows that the changed file is the one
    // in the Trash.
    EXPECT_EQ(QFileInfo(*outcome.trashedPath).size(), 21);
}

// The applications and their leftovers exist twice: in the home and, under
// the same names, in a folder elsewhere that a link swapped in leads to.
class UninstallSwapTest : public UninstallTest, public ::testing::WithParamInterface<const char *> {};

// Each run removes its own application while the swapping goes on. A run may succeed or be
// refused, but nothing from the folder elsewhere may move.
TEST_P(UninstallSwapTest, aRootSwappedForALinkDuringTheRemovalMovesNothingFromOutside)
{
    constexpr int runs = 1000;
    const QString swapped = QString::fromUtf8(GetParam());
    const QList<std::pair<QString, QByteArray>> places{{home(), "inside"}, {elsewhere(), "outside"}};
    // Every file is made before the swapping starts; written later, some would land in the other
    // folder through the link and spoil the count.
    for (int run = 0; run < runs; ++run) {
        const QString identifier = u"com.example.swap%1"_s.arg(run);
        for (const auto &[folder, content] : places) {
            writeFile(folder + u"/Applications/Tool%1.app/Contents/Info.plist"_s.arg(run),
                      encodePlist(infoFor(identifier), PlistFormat::binary));
            writeFile(folder + u"/Library/Preferences/"_s + identifier + u".plist"_s, content);
        }
    }
    // Counts bundles as folders and preferences as files, 1000 + 1000 = 2000 before and after.
    // Without NoDotAndDotDot the "." and ".." entries would be counted as well.
    const auto countOutside = [&] {
        return QDir(elsewhere() + u"/Applications"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()
            + QDir(elsewhere() + u"/Library/Preferences"_s).entryList(QDir::Files).size();
    };
    ASSERT_EQ(countOutside(), 2 * runs);

    const UninstallerService service = this->service();
    // A counter that hides the message constant of the same name inside this test.
    int moved = 0;
    // From here until stop(), the folder in the home may be a link at any moment, so no check in
    // between relies on its contents.
    testsupport::FolderLinkSwapper swapper(home() + u'/' + swapped, elsewhere() + u'/' + swapped);
    for (int run = 0; run < runs; ++run) {
        const QString identifier = u"com.example.swap%1"_s.arg(run);
        const InstalledApplication application{personal() + u"/Tool%1.app"_s.arg(run), identifier, u"Tool"_s,
                                               std::nullopt, true, true};
        const UninstallReceipt receipt =
            service.moveToTrash(application, {place(u"Preferences/"_s + identifier + u".plist"_s)});
        for (const UninstallOutcome &outcome : receipt.outcomes) {
            moved += outcome.succeeded;
            if (!outcome.succeeded) {
                // Which refusal appears depends on when the swap happens, so several are accepted.
                // A message that an item is missing is not among them.
                EXPECT_TRUE(outcome.message == linkSentence || outcome.message == skipped
                            || outcome.message == changedSentence)
                    << outcome.message.toStdString();
            }
        }
    }
    // If no swap or no move had taken place, the final count would hold without having tested
    // anything.
    EXPECT_GT(swapper.stop(), 0);
    EXPECT_GT(moved, 0);
    // An item taken through the link would make this count smaller.
    EXPECT_EQ(countOutside(), 2 * runs);
}

// The parameter is both the folder that is swapped and the name of the test: Applications holds
// the bundle, Library the leftover.
INSTANTIATE_TEST_SUITE_P(Roots, UninstallSwapTest, ::testing::Values("Applications", "Library"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
} // namespace uninstallertest
