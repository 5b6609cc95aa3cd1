/*
 * Drives AppViewModel through scans, inspections and uninstalls over bundles and Library files
 * laid out in the fixture's folders. The usual path is makeApplications, makeModel, then scan,
 * inspect and uninstall, where each of the last three starts a run and turns the event loop until
 * the run's flag falls. A run raises its flag and records its start at once, works on a background
 * thread and publishes through the event loop, so a check placed right after a start still sees
 * the state from before the result. Order is proven by two records, the change signals in
 * `changes` and the event lines. Tests that need a run held or broken swap the walker, the icon
 * reader or the rename function in the environment before the model is built.
 */
#include "support/UninstallerFixture.h"
#include "support/AppFixture.h"
#include "support/Gate.h"
#include "support/TrashFaults.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThreadPool>

#include <stdexcept>

using namespace Qt::StringLiterals;
using testsupport::AppFixture;
using uninstallertest::infoFor;
using uninstallertest::makeBundle;
using Member = AppViewModel::Member;

namespace {

// Upper bound in milliseconds for a wait on the event loop. A wait ends as soon as its condition
// holds, so the full ten seconds pass only when something is stuck.
constexpr int timeout = 10'000;

// Keeps order and duplicates, so comparing the result with a list of names also checks the order
// in which the model holds its applications.
QStringList applicationNames(const QList<InstalledApplication> &applications)
{
    QStringList result;
    for (const InstalledApplication &application : applications) {
        result.append(application.displayName);
    }
    return result;
}

// Models are local to the test bodies and die before this object does, but a walk one of them
// started may still be on a pool thread by then. The destructor runs before the members go, which
// leaves the gate and the folders in place until that work is over.
class UninstallOperationsTest : public ::testing::Test {
public:
    ~UninstallOperationsTest() override
    {
        // A held walk must end before its gate and folders go away.
        gate->open();
        // Has to follow the opening of the gate: with the gate shut, a held walk would not come
        // back and this would wait for it in vain.
        background::waitForDone();
    }

    QString applications() const { return fixture.path(u"Applications"_s); }
    QString library() const { return fixture.path(u"Library"_s); }
    QString trashed(const QString &name) const { return fixture.trashFilesPath() + u'/' + name; }

    // Tool (with leftovers in Caches, Preferences and Logs) in the personal
    // folder, Editor in the system one.
    void makeApplications()
    {
        makeBundle(applications() + u"/Tool.app"_s, infoFor(u"com.example.tool"_s, u"Tool"_s));
        makeBundle(fixture.path(u"SystemApplications/Editor.app"_s),
                   infoFor(u"org.sample.editor"_s, u"Editor"_s));
        // The numbers are file sizes in bytes. The two cache files make 3000 together, which the
        // review row shows as 3 KB, and the 1200 of the preference file show as 1 KB, so changing
        // them changes the expected texts further down.
        testsupport::makeTree(library(), {
            {u"Caches/com.example.tool/a.bin"_s, 2000},
            {u"Caches/com.example.tool/b.bin"_s, 1000},
            {u"Preferences/com.example.tool.plist"_s, 1200},
            {u"Logs/com.example.tool/run.log"_s, 500},
        });
    }

    // `gated` holds every walk inside the Library folder (the leftover sizes)
    // until the gate is released.
    std::unique_ptr<AppViewModel> makeModel(bool gated = false)
    {
        AppEnvironment environment = fixture.environment();
        // Without the gate the fixture's own uninstall service stays in place. With it, the
        // service is built anew over the same folders, because the walker has to be part of the
        // environment the service is made from.
        if (gated) {
            UninstallerEnvironment uninstaller;
            uninstaller.personalApplications = applications();
            uninstaller.systemApplications = fixture.path(u"SystemApplications"_s);
            uninstaller.library = library();
            uninstaller.trash = environment.trashLocation;
            // The lambda owns a share of the gate and a copy of the Library path, as it is called
            // on worker threads long after this method has returned. Paths outside Library go
            // straight through, which is why a scan of the application folders completes while the
            // gate is still shut.
            uninstaller.walker = FileWalker([gate = gate, library = library()](WalkStep, const QString &path) {
                if (path.startsWith(library)) {
                    gate->pass();
                }
                return 0;
            });
            environment.uninstallService = UninstallerService(uninstaller);
        }
        auto model = std::make_unique<AppViewModel>(environment);
        // Connected once the model exists, so nothing from its construction is recorded. The
        // lambda holds a plain `this`, so a model must not outlive the test object.
        QObject::connect(model.get(), &AppViewModel::changed, [this](Member member) { changes.append(member); });
        return model;
    }

    // On return the result has been published, not merely computed. A failed ASSERT in a helper
    // leaves the helper alone: after a timeout the test body carries on with the failure recorded.
    void scan(AppViewModel &model)
    {
        model.scanInstalledApplications();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanningApplications(); }, timeout));
    }

    // Hands back a copy, which stays usable when a later run replaces the model's list. A missing
    // name is recorded as a failure and gives an empty application, so the caller goes on instead
    // of crashing.
    InstalledApplication listed(const AppViewModel &model, const QString &name)
    {
        for (const InstalledApplication &application : model.installedApplications()) {
            if (application.displayName == name) {
                return application;
            }
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }

    // Needs a finished scan, since the application is looked up in the model's list. If the model
    // refuses the call, the flag does not rise and the wait ends at once; the caller then notices
    // it by the absent analysis.
    void inspect(AppViewModel &model, const QString &name)
    {
        model.inspectApplication(listed(model, name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isAnalyzingApplication(); }, timeout));
    }

    // A scanned model with Tool inspected.
    std::unique_ptr<AppViewModel> inspectedModel()
    {
        // The files must exist before the scan reads them, and the list before the inspection
        // looks Tool up in it. Scan and inspection leave two event lines each, the four that a
        // later mid(4) skips.
        makeApplications();
        auto model = makeModel();
        scan(*model);
        inspect(*model, u"Tool"_s);
        return model;
    }

    // The analysis must have been published, as the optional is dereferenced without a test. The
    // first leftover of the kind is returned, which is enough here because Tool has one of each
    // kind.
    ApplicationLeftover leftover(const AppViewModel &model, const QString &kind)
    {
        for (const ApplicationLeftover &found : model.uninstallAnalysis()->leftovers) {
            if (found.kind == kind) {
                return found;
            }
        }
        ADD_FAILURE() << "no leftover of kind " << kind.toStdString();
        return {};
    }

    // Skips the confirmation by calling performUninstall directly. A removal is tracked by the
    // same flag as a scan, so that flag is awaited; an inspection that is still running has its
    // own flag and does not hold this up.
    void uninstall(AppViewModel &model)
    {
        model.performUninstall();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanningApplications(); }, timeout));
    }

    // The uninstaller's events, without the launch.
    QStringList events() const
    {
        // With the launch line gone, index 0 is the first event of the test itself and a finished
        // scan can be skipped by counting, as in mid(2). The list is built anew on each call, so a
        // kept copy serves as a snapshot.
        QStringList lines = fixture.eventLines();
        lines.removeIf([](const QString &line) { return line.startsWith(u"launch"_s); });
        return lines;
    }

    AppFixture fixture;
    // Shared because the walker and the icon reader keep copies of it inside the environment of a
    // model.
    std::shared_ptr<testsupport::Gate> gate = std::make_shared<testsupport::Gate>();
    // Change signals in the order they came. Plain setters report here too, so tests clear it just
    // before the step whose changes they compare.
    QList<Member> changes;
};

} // namespace

TEST_F(UninstallOperationsTest, AScanPublishesTheListThenItsEventThenTheFlags)
{
    makeApplications();
    // Lies in a scanned folder and still must not be listed: the scan leaves this identifier out,
    // and the completed event counts 2 applications rather than 3.
    makeBundle(applications() + u"/Notes.app"_s, infoFor(u"com.apple.notes"_s, u"Notes"_s));
    auto model = makeModel();
    // Stands for the state an earlier run left behind. The selection and the analysis have to go
    // when the scan starts, the list when its result arrives, and the search text, the status and
    // the chosen leftovers have to survive both.
    const InstalledApplication old{u"/nowhere/Old.app"_s, u"com.example.old"_s, u"Old"_s, {}, true, true};
    model->setInstalledApplications({old});
    model->setSelectedApplication(old);
    model->setUninstallAnalysis(UninstallAnalysis{});
    model->setSelectedLeftoverIDs({u"/kept/path"_s});
    model->setApplicationSearch(u"o"_s);
    model->setStatusMessage(u"Earlier result"_s);
    // A list put in by hand does not count as a scan; this flag is raised by a result alone.
    EXPECT_FALSE(model->hasScannedApplications());
    changes.clear();

    model->scanInstalledApplications();
    // The event loop has not turned since the call, so whatever holds from here to the wait was
    // done by the start of the scan itself.
    EXPECT_TRUE(model->isScanningApplications());
    EXPECT_FALSE(model->selectedApplication());
    EXPECT_FALSE(model->uninstallAnalysis());
    // The old list stays until the result arrives; the rest is not the scan's.
    EXPECT_EQ(model->installedApplications(), QList<InstalledApplication>{old});
    EXPECT_EQ(model->selectedLeftoverIDs(), QSet<QString>{u"/kept/path"_s});
    EXPECT_EQ(events(), QStringList{u"appScan started"_s});

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isScanningApplications(); }, timeout));
    // The result replaces the list instead of adding to it: Old is gone, and the finds of both
    // folders stand in one list.
    EXPECT_EQ(applicationNames(model->installedApplications()), (QStringList{u"Editor"_s, u"Tool"_s}));
    EXPECT_TRUE(model->hasScannedApplications());
    EXPECT_EQ(model->applicationSearch(), u"o"_s);
    EXPECT_EQ(model->statusMessage(), u"Earlier result"_s);
    EXPECT_EQ(model->selectedLeftoverIDs(), QSet<QString>{u"/kept/path"_s});
    EXPECT_EQ(events(), (QStringList{u"appScan started"_s, u"appScan completed 2"_s}));
    // The first three changes belong to the start, the last three to the result. The busy flag
    // falls last, so whoever waits for it finds the new list already in place.
    EXPECT_EQ(changes, (QList<Member>{Member::isScanningApplications, Member::selectedApplication,
                                      Member::uninstallAnalysis, Member::installedApplications,
                                      Member::hasScannedApplications, Member::isScanningApplications}));
}

TEST_F(UninstallOperationsTest, ScansAndInspectionsAreRefusedWhileAnyRunRuns)
{
    // `start` leaves the model busy with one run, and `startEvent` is the line that run must have
    // written last.
    struct Case {
        const char *name;
        std::function<void(AppViewModel &)> start;
        const char *startEvent;
    };
    // The uninstall has to stay the last case: it moves Tool to the Trash, and each pass looks
    // Tool up in its freshly scanned list.
    const Case cases[] = {
        {"scan", [](AppViewModel &model) { model.scanInstalledApplications(); }, "appScan started"},
        {"inspection", [this](AppViewModel &model) { model.inspectApplication(listed(model, u"Editor"_s)); },
         "appInspection started"},
        {"uninstall",
         [this](AppViewModel &model) {
             // An uninstall needs a selected application, so the inspection is run to its end
             // first. No leftover is chosen, hence one item, the bundle, in the expected event.
             inspect(model, u"Tool"_s);
             model.performUninstall();
         },
         "uninstall started 1"},
    };
    makeApplications();
    for (const Case &busy : cases) {
        SCOPED_TRACE(busy.name);
        auto model = makeModel();
        scan(*model);
        busy.start(*model);
        const QStringList before = events();
        // Proves that the run is under way. Otherwise the refusals below could have another cause.
        ASSERT_EQ(before.last(), QString::fromUtf8(busy.startEvent));

        // The result cannot arrive before the event loop runs again.
        changes.clear();
        model->scanInstalledApplications();
        model->inspectApplication(listed(*model, u"Editor"_s));
        model->inspectApplication(listed(*model, u"Tool"_s));
        EXPECT_TRUE(changes.isEmpty());
        EXPECT_EQ(events(), before);

        // The cases raise different flags, the inspection one and the scan and the uninstall the
        // other, so both must be down before the model is idle.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !model->isScanningApplications() && !model->isAnalyzingApplication(); }, timeout));
        // Idle again: a scan starts.
        model->scanInstalledApplications();
        EXPECT_TRUE(model->isScanningApplications());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isScanningApplications(); }, timeout));
    }
}

TEST_F(UninstallOperationsTest, RefusedCallsChangeAndRecordNothing)
{
    makeApplications();
    auto model = makeModel();
    scan(*model);
    const QStringList before = events();
    changes.clear();

    // Not listed (any more): no selection, no analysis, no event.
    InstalledApplication elsewhere = listed(*model, u"Tool"_s);
    // Name and identifier still match the listed Tool and the path alone differs, which is enough
    // for the model to refuse it.
    elsewhere.url = fixture.path(u"Other/Tool.app"_s);
    model->inspectApplication(elsewhere);
    // Nothing selected.
    model->performUninstall();
    model->requestUninstall();

    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(events(), before);
    EXPECT_FALSE(model->isAnalyzingApplication());
    EXPECT_FALSE(model->isScanningApplications());
}

TEST_F(UninstallOperationsTest, AScanOrAnAnalysisThatThrowsEndsAsFailed)
{
    makeApplications();
    // In the first pass the walker throws below the application folder, so the scan itself fails.
    // In the second it throws below Library, which the scan does not walk, so the list is complete
    // and the inspection is what fails.
    for (const bool inScan : {true, false}) {
        SCOPED_TRACE(inScan ? "scan" : "analysis");
        AppEnvironment environment = fixture.environment();
        UninstallerEnvironment uninstaller;
        uninstaller.personalApplications = applications();
        uninstaller.systemApplications = fixture.path(u"SystemApplications"_s);
        uninstaller.library = library();
        uninstaller.trash = environment.trashLocation;
        uninstaller.walker = FileWalker([inside = inScan ? applications() : library()](WalkStep, const QString &path) {
            if (path.startsWith(inside)) {
                // The text looks like a path on purpose: the failed event carries the error's
                // domain and code, app=0, and nothing of the message.
                throw std::logic_error("/private/path");
            }
            return 0;
        });
        environment.uninstallService = UninstallerService(uninstaller);
        const auto model = std::make_unique<AppViewModel>(environment);
        scan(*model);
        if (inScan) {
            EXPECT_TRUE(model->installedApplications().isEmpty());
            // The last two lines are taken because the unfiltered lines also hold the launch.
            EXPECT_EQ(fixture.eventLines().mid(fixture.eventLines().size() - 2),
                      (QStringList{u"appScan started"_s, u"appScan failed app=0"_s}));
            // A failed scan leaves the list empty, so this pass has no application to inspect.
            continue;
        }
        inspect(*model, u"Tool"_s);
        EXPECT_FALSE(model->uninstallAnalysis());
        EXPECT_FALSE(model->isScanningApplications());
        EXPECT_EQ(fixture.eventLines().mid(fixture.eventLines().size() - 2),
                  (QStringList{u"appInspection started"_s, u"appInspection failed app=0"_s}));
        // Neither flag is left up: the next run starts.
        scan(*model);
        EXPECT_EQ(fixture.eventLines().last(), u"appScan completed 2"_s);
    }
}

TEST_F(UninstallOperationsTest, AnInspectionPublishesTheAnalysisWithNothingChosen)
{
    makeApplications();
    auto model = makeModel();
    scan(*model);
    const InstalledApplication tool = listed(*model, u"Tool"_s);
    // The path is that of a real leftover of Tool. If the start of the inspection did not clear
    // the old choice, it would still match the new analysis and a folder nobody chose this time
    // would be up for removal.
    model->setSelectedLeftoverIDs({library() + u"/Caches/com.example.tool"_s});
    model->setUninstallAnalysis(UninstallAnalysis{});
    changes.clear();

    model->inspectApplication(tool);
    EXPECT_EQ(model->selectedApplication(), tool);
    EXPECT_FALSE(model->uninstallAnalysis());
    EXPECT_TRUE(model->selectedLeftoverIDs().isEmpty());
    EXPECT_TRUE(model->isAnalyzingApplication());
    // All of this happens before the event loop turns. The old analysis and choice are gone by the
    // time the flag rises, so a listener to the flag does not see them next to the new selection.
    EXPECT_EQ(changes, (QList<Member>{Member::selectedApplication, Member::uninstallAnalysis,
                                      Member::selectedLeftoverIDs, Member::isAnalyzingApplication}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isAnalyzingApplication(); }, timeout));
    ASSERT_TRUE(model->uninstallAnalysis());
    QStringList kinds;
    for (const ApplicationLeftover &found : model->uninstallAnalysis()->leftovers) {
        kinds.append(found.kind);
    }
    EXPECT_EQ(kinds, (QStringList{u"Cache"_s, u"Preference file"_s, u"Application logs"_s}));
    EXPECT_TRUE(model->selectedLeftoverIDs().isEmpty());
    // Skips the two lines of the scan. The numbers in the completed event are leftovers and
    // issues, here 3 and 0.
    EXPECT_EQ(events().mid(2), (QStringList{u"appInspection started"_s, u"appInspection completed 3 0"_s}));

    // With nothing chosen the review holds the bundle alone.
    EXPECT_EQ(model->uninstallRemovalReviewItems(),
              (QList<RemovalReviewItem>{{tool.url, u"Application bundle · com.example.tool"_s}}));
    model->requestUninstall();
    EXPECT_TRUE(model->showsUninstallConfirmation());
}

TEST_F(UninstallOperationsTest, AnAnalysisWithIssuesIsRecordedAsPartial)
{
    auto model = makeModel();
    // Only a listed application is inspected; this identifier the analysis refuses.
    const InstalledApplication odd{applications() + u"/Odd.app"_s, u"single"_s, u"Odd"_s, {}, true, true};
    // No such bundle is on disk: the inspection asks for a listed application and is content with
    // a list set by hand. As no scan ran, the inspection's lines are the first events.
    model->setInstalledApplications({odd});

    model->inspectApplication(odd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isAnalyzingApplication(); }, timeout));
    // An issue does not make the run a failure. The analysis is published with the issue in it,
    // and the event says partial with 0 leftovers and 1 issue.
    ASSERT_TRUE(model->uninstallAnalysis());
    EXPECT_TRUE(model->uninstallAnalysis()->leftovers.isEmpty());
    EXPECT_EQ(model->uninstallAnalysis()->issues.size(), 1);
    EXPECT_EQ(events(), (QStringList{u"appInspection started"_s, u"appInspection partial 0 1"_s}));
}

TEST_F(UninstallOperationsTest, ReviewRowsListTheBundleThenTheChosenLeftoversInAnalysisOrder)
{
    auto model = inspectedModel();
    // Copied out, because the selection is cleared at the end of the test while the expected rows
    // still need the path.
    const InstalledApplication tool = *model->selectedApplication();
    const ApplicationLeftover cache = leftover(*model, u"Cache"_s);
    const ApplicationLeftover preferences = leftover(*model, u"Preference file"_s);
    const ApplicationLeftover logs = leftover(*model, u"Application logs"_s);

    // Chosen in another order than the analysis lists them; a path of no
    // current leftover is kept in the set but never shown.
    model->setLeftover(preferences, true);
    model->setLeftover(cache, true);
    model->setLeftover(logs, true);
    // Choosing and then dropping the logs must leave no trace, so the expected list has no row for
    // them.
    model->setLeftover(logs, false);
    model->setSelectedLeftoverIDs(model->selectedLeftoverIDs() + QSet<QString>{library() + u"/Caches/gone"_s});

    EXPECT_EQ(model->uninstallRemovalReviewItems(),
              (QList<RemovalReviewItem>{
                  {tool.url, u"Application bundle · com.example.tool"_s},
                  {cache.url, u"Cache · 3 KB · may contain saved data or settings"_s},
                  {preferences.url, u"Preference file · 1 KB · may contain saved data or settings"_s},
              }));

    // Without an analysis only the bundle; without a selection nothing.
    model->setUninstallAnalysis(std::nullopt);
    // The bundle's row comes from the selection and the other rows from the analysis, so each part
    // goes away with its source.
    EXPECT_EQ(model->uninstallRemovalReviewItems().size(), 1);
    model->setSelectedApplication(std::nullopt);
    EXPECT_TRUE(model->uninstallRemovalReviewItems().isEmpty());
}

TEST_F(UninstallOperationsTest, SetLeftoverAddsAndRemovesOnlyThatPath)
{
    auto model = inspectedModel();
    const ApplicationLeftover cache = leftover(*model, u"Cache"_s);
    ApplicationLeftover stranger = cache;
    // Same kind and size as the cache with another path: leftovers are told apart by their path,
    // so this one is a separate entry in the set.
    stranger.url = fixture.path(u"Somewhere/else"_s);
    changes.clear();

    model->setLeftover(cache, true);
    model->setLeftover(cache, true);
    // No other test: a path outside the analysis is taken as given.
    model->setLeftover(stranger, true);
    EXPECT_EQ(model->selectedLeftoverIDs(), (QSet<QString>{cache.url, stranger.url}));
    model->setLeftover(cache, false);
    model->setLeftover(cache, false);
    EXPECT_EQ(model->selectedLeftoverIDs(), QSet<QString>{stranger.url});
    // Only real changes are reported.
    EXPECT_EQ(changes, QList<Member>(3, Member::selectedLeftoverIDs));
}

TEST_F(UninstallOperationsTest, TheFilterMatchesTrimmedTextInNameOrIdentifier)
{
    auto model = makeModel();
    auto application = [](const char *name, const char *identifier) {
        return InstalledApplication{u"/a/"_s + QString::fromUtf8(name) + u".app"_s, QString::fromUtf8(identifier),
                                    QString::fromUtf8(name), {}, true, true};
    };
    // The word zebra stands in the name of the first and in the identifier of the last, so a
    // search for it shows that both fields are looked at and that the list's order is kept.
    model->setInstalledApplications({application("Zebra Paint", "com.stripes.paint"),
                                     application("Mail Helper", "net.post.helper"),
                                     application("Atlas", "org.maps.zebra")});
    // Blank text, even when made of tabs and newlines, lets all applications through. Otherwise
    // the ends are trimmed, letter case is ignored and the rest is matched as one piece: "paint
    // zebra" finds nothing although Zebra Paint contains both words.
    const struct {
        const char *search;
        QStringList expected;
    } cases[] = {
        {"", {u"Zebra Paint"_s, u"Mail Helper"_s, u"Atlas"_s}},
        {" \t\n ", {u"Zebra Paint"_s, u"Mail Helper"_s, u"Atlas"_s}},
        {"zebra", {u"Zebra Paint"_s, u"Atlas"_s}},
        {"  HELPER\n", {u"Mail Helper"_s}},
        {"NET.POST", {u"Mail Helper"_s}},
        {"paint zebra", {}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.search);
        model->setApplicationSearch(QString::fromUtf8(test.search));
        EXPECT_EQ(applicationNames(model->filteredApplications()), test.expected);
    }
}

TEST_F(UninstallOperationsTest, AnUninstallMovesTheBundleAndTheChosenLeftoversAndFoldsInTheReceipt)
{
    const QString support = fixture.path(u".local/share"_s);
    const UninstallReceipt earlier{QUuid::createUuid(), u"Earlier"_s, u"com.example.earlier"_s,
                                   Date::fromSecondsSinceReferenceDate(10), {}};
    // Written before the model is built, so the new receipt has to join a saved history and not an
    // empty one.
    UninstallReceiptStore(support).add(earlier);
    auto model = inspectedModel();
    const InstalledApplication tool = *model->selectedApplication();
    model->setLeftover(leftover(*model, u"Cache"_s), true);
    model->setLeftover(leftover(*model, u"Preference file"_s), true);
    model->setApplicationSearch(u"tool"_s);
    changes.clear();

    model->performUninstall();
    EXPECT_TRUE(model->isScanningApplications());
    // Three items: the bundle, the cache folder and the preference file.
    EXPECT_EQ(events().last(), u"uninstall started 3"_s);
    // The run took its items already: a later choice does not reach it.
    model->setLeftover(leftover(*model, u"Application logs"_s), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isScanningApplications(); }, timeout));

    EXPECT_TRUE(QFileInfo::exists(trashed(u"Tool.app"_s)));
    // Items arrive in the Trash under their last path component, and the cache folder is moved as
    // a whole.
    EXPECT_TRUE(QFileInfo::exists(trashed(u"com.example.tool"_s)));
    EXPECT_TRUE(QFileInfo::exists(trashed(u"com.example.tool.plist"_s)));
    EXPECT_FALSE(QFileInfo::exists(tool.url));
    // The logs were chosen after the run had started, so they stay where they are.
    EXPECT_TRUE(QFileInfo::exists(library() + u"/Logs/com.example.tool/run.log"_s));

    ASSERT_EQ(model->uninstallReceipts().size(), 2);
    const UninstallReceipt &receipt = model->uninstallReceipts().first();
    // New receipts go to the front, so the earlier one is now last.
    EXPECT_EQ(model->uninstallReceipts().last().id, earlier.id);
    EXPECT_EQ(receipt.applicationName, u"Tool"_s);
    // The outcomes follow the review rows: the bundle first, then the leftovers in the order of
    // the analysis.
    ASSERT_EQ(receipt.outcomes.size(), 3);
    EXPECT_EQ(receipt.outcomes[0].originalPath, tool.url);
    EXPECT_EQ(receipt.outcomes[1].originalPath, library() + u"/Caches/com.example.tool"_s);
    EXPECT_EQ(receipt.outcomes[2].originalPath, library() + u"/Preferences/com.example.tool.plist"_s);
    // A second store reads the history again, which shows that the receipt was saved and does not
    // live in the model alone.
    const QList<UninstallReceipt> saved = UninstallReceiptStore(support).load();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.first().id, receipt.id);

    EXPECT_EQ(applicationNames(model->installedApplications()), QStringList{u"Editor"_s});
    EXPECT_FALSE(model->selectedApplication());
    EXPECT_FALSE(model->uninstallAnalysis());
    EXPECT_TRUE(model->selectedLeftoverIDs().isEmpty());
    EXPECT_EQ(model->applicationSearch(), u"tool"_s);
    EXPECT_EQ(model->statusMessage(), u"Moved 3 item(s) to Trash; 0 could not be moved."_s);
    EXPECT_EQ(events().mid(4), (QStringList{u"uninstall started 3"_s, u"uninstall completed 3 0"_s}));
    // The first selectedLeftoverIDs is the late choice of the logs, the second the clearing at the
    // end. The receipt is published before the list loses Tool, and the status text follows after
    // the flag has fallen, so a listener to the flag still sees the old text.
    EXPECT_EQ(changes, (QList<Member>{Member::isScanningApplications, Member::selectedLeftoverIDs,
                                      Member::uninstallReceipts, Member::installedApplications,
                                      Member::selectedApplication, Member::uninstallAnalysis,
                                      Member::selectedLeftoverIDs, Member::isScanningApplications,
                                      Member::statusMessage}));
}

// `change` is a plain function pointer, so the lambdas in the table can capture nothing; they
// reach the folders through the test object they are given.
struct OutcomeCase final {
    const char *name;
    // What happens on disk between the inspection and the uninstall.
    void (*change)(UninstallOperationsTest &);
    const char *event;
    const char *summary;
    // Expected both of the model's list and of the bundle on disk, which must agree in each case.
    bool stillListed;
};

// GoogleTest finds this overload by argument type and prints the case's name; without it a failure
// would show the bytes of the struct.
void PrintTo(const OutcomeCase &test, std::ostream *out) { *out << test.name; }

class UninstallOutcomeTest : public UninstallOperationsTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Only an application whose bundle reached the Trash leaves the list: one
// whose bundle stayed is still installed.
TEST_P(UninstallOutcomeTest, TheApplicationLeavesTheListOnlyWhenItsBundleMoved)
{
    const OutcomeCase &test = GetParam();
    auto model = inspectedModel();
    model->setLeftover(leftover(*model, u"Cache"_s), true);
    model->setLeftover(leftover(*model, u"Preference file"_s), true);
    // Comes after the inspection and the choice, so the model goes into the removal with a picture
    // of the disk that may no longer be true.
    test.change(*this);
    uninstall(*model);

    EXPECT_EQ(events().last(), QString::fromUtf8(test.event));
    EXPECT_EQ(model->statusMessage(), QString::fromUtf8(test.summary));
    EXPECT_EQ(applicationNames(model->installedApplications()).contains(u"Tool"_s), test.stillListed);
    EXPECT_EQ(QFileInfo::exists(applications() + u"/Tool.app"_s), test.stillListed);
    ASSERT_EQ(model->uninstallReceipts().size(), 1);
    // An item that could not be moved gets an outcome as well, so the count is 3 in each case, and
    // the receipt is saved even when nothing moved.
    EXPECT_EQ(model->uninstallReceipts().first().outcomes.size(), 3);
    EXPECT_EQ(UninstallReceiptStore(fixture.path(u".local/share"_s)).load().size(), 1);
    // Selection, analysis and choice are cleared even when the bundle stayed; the application has
    // to be inspected again before another attempt.
    EXPECT_FALSE(model->selectedApplication());
    EXPECT_FALSE(model->uninstallAnalysis());
    EXPECT_TRUE(model->selectedLeftoverIDs().isEmpty());
}

// The numbers in the event are items moved and items not moved, out of the bundle and two
// leftovers. 3 and 0 is completed, 2 and 1 partial, 0 and 3 failed.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, UninstallOutcomeTest,
    ::testing::Values(
        OutcomeCase{"EverythingMoves", [](UninstallOperationsTest &) {}, "uninstall completed 3 0",
                    "Moved 3 item(s) to Trash; 0 could not be moved.", false},
        OutcomeCase{"ALeftoverIsGone",
                    [](UninstallOperationsTest &test) {
                        // A missing leftover fails by itself. The bundle and the preference file
                        // still move, so Tool leaves the list although the run is partial.
                        QDir(test.library() + u"/Caches/com.example.tool"_s).removeRecursively();
                    },
                    "uninstall partial 2 1", "Moved 2 item(s) to Trash; 1 could not be moved.", false},
        OutcomeCase{"TheBundleChanged",
                    [](UninstallOperationsTest &test) {
                        // Writes a bundle with another identifier to the inspected path. It is no
                        // longer the application that was inspected, so it stays, and the
                        // leftovers stay with it although they could have been moved.
                        makeBundle(test.applications() + u"/Tool.app"_s,
                                   infoFor(u"com.example.other"_s, u"Tool"_s));
                    },
                    "uninstall failed 0 3", "Moved 0 item(s) to Trash; 3 could not be moved.", true}),
    [](const ::testing::TestParamInfo<OutcomeCase> &info) { return std::string(info.param.name); });

TEST_F(UninstallOperationsTest, AnAnalysisArrivingAfterTheUninstallIsDropped)
{
    makeApplications();
    auto model = makeModel(true);
    scan(*model);
    const InstalledApplication tool = listed(*model, u"Tool"_s);

    model->inspectApplication(tool);
    // An arrival at the gate means that the analysis is inside Library and held there, so the
    // uninstall below truly overlaps it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->arrivals() > 0; }, timeout));
    // Confirmed while the analysis runs: the bundle moves alone.
    uninstall(*model);
    ASSERT_EQ(model->uninstallReceipts().first().outcomes.size(), 1);
    // The uninstall has started and ended while the analysis is still held: a running inspection
    // does not block a removal.
    EXPECT_TRUE(model->isAnalyzingApplication());
    EXPECT_EQ(model->statusMessage(), u"Moved 1 item(s) to Trash; 0 could not be moved."_s);

    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isAnalyzingApplication(); }, timeout));
    // Tool is no longer selected when its analysis arrives, so publishing it would show leftovers
    // for an application that is gone.
    EXPECT_FALSE(model->uninstallAnalysis());
    EXPECT_FALSE(model->selectedApplication());
    EXPECT_TRUE(QFileInfo::exists(library() + u"/Caches/com.example.tool"_s));
    // The dropped analysis still gets its completed event, after those of the uninstall.
    EXPECT_EQ(events().mid(2), (QStringList{u"appInspection started"_s, u"uninstall started 1"_s,
                                            u"uninstall completed 1 0"_s, u"appInspection completed 3 0"_s}));
}

TEST_F(UninstallOperationsTest, AnAnalysisArrivingBeforeTheUninstallEndsIsPublishedThenCleared)
{
    makeApplications();
    auto model = makeModel();
    scan(*model);
    // Called directly, since the inspect helper would turn the event loop and so publish the
    // result this test wants to keep waiting.
    model->inspectApplication(listed(*model, u"Tool"_s));
    // The analysis's result waits in the queue, not yet published.
    ASSERT_TRUE(background::waitForDone(timeout));
    // The analysis's result is already queued, so that of the uninstall lines up behind it and the
    // two are delivered in that order.
    model->performUninstall();
    ASSERT_TRUE(background::waitForDone(timeout));
    changes.clear();

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !model->isScanningApplications() && !model->isAnalyzingApplication(); }, timeout));
    // One change publishes the analysis, the other is the uninstall clearing it.
    EXPECT_EQ(changes.count(Member::uninstallAnalysis), 2);
    EXPECT_FALSE(model->uninstallAnalysis());
    // The items were fixed when the uninstall started, before any analysis was published, so the
    // bundle went alone.
    EXPECT_EQ(model->uninstallReceipts().first().outcomes.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(library() + u"/Caches/com.example.tool"_s));
    EXPECT_EQ(events().mid(2), (QStringList{u"appInspection started"_s, u"uninstall started 1"_s,
                                            u"appInspection completed 3 0"_s, u"uninstall completed 1 0"_s}));
}

// Icons are read a few at a time on threads of their own: a screen full of
// them, each held, never keeps a removal from starting.
TEST_F(UninstallOperationsTest, HeldIconReadsNeverKeepAnUninstallWaiting)
{
    makeApplications();
    AppEnvironment environment = fixture.environment();
    // Runs on a reader thread and holds it until the gate opens. The lambda has its own share of
    // the gate, so the gate lasts as long as the reader does.
    environment.applicationIconReader = [gate = gate](const QString &, int) {
        gate->pass();
        return QImage();
    };
    AppViewModel model(environment);
    scan(model);
    inspect(model, u"Tool"_s);

    QObject receiver;
    int delivered = 0;
    // One more than the quick lane has threads: if icons were read on that lane, these reads would
    // fill it and leave one waiting.
    const int reads = background::pool(background::Lane::quick).maxThreadCount() + 1;
    for (int i = 0; i < reads; ++i) {
        model.readApplicationIcon(u"/Applications/App%1.app"_s.arg(i), 108, &receiver,
                                  [&delivered](const QImage &) { ++delivered; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->arrivals() > 0; }, timeout));

    uninstall(model);
    EXPECT_TRUE(QFileInfo::exists(trashed(u"Tool.app"_s)));
    // Still zero after the removal has ended, so the reads were held the whole time.
    EXPECT_EQ(delivered, 0);

    gate->open();
    // Opening the gate delivers each read, those that had been waiting for a thread included.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered == reads; }, timeout));
}

TEST_F(UninstallOperationsTest, EachItemIsNamedInTheJournalBeforeItsRename)
{
    makeApplications();
    AppEnvironment environment = fixture.environment();
    QStringList named;
    // Starts from the standard values to keep what is not set here, so each folder and the Trash
    // must be pointed at the fixture before the service is built.
    UninstallerEnvironment uninstaller = UninstallerEnvironment::standard();
    uninstaller.personalApplications = applications();
    uninstaller.systemApplications = fixture.path(u"SystemApplications"_s);
    uninstaller.library = library();
    uninstaller.trash = environment.trashLocation;
    // Must come after the Trash location is assigned, which would overwrite it. It fills `named`,
    // declared ahead of the model so that it outlives the model's use of it.
    uninstaller.trash.rename = testsupport::renameNamedInJournal(*environment.removalJournal, named);
    environment.uninstallService = UninstallerService(uninstaller);
    AppViewModel model(environment);
    scan(model);
    inspect(model, u"Tool"_s);
    model.setLeftover(leftover(model, u"Cache"_s), true);
    uninstall(model);

    ASSERT_EQ(model.uninstallReceipts().size(), 1);
    EXPECT_EQ(model.uninstallReceipts().first().succeededCount(), 2);
    // Names are last path components in the order of the moves, the bundle before the cache
    // folder.
    EXPECT_EQ(named, (QStringList{u"Tool.app"_s, u"com.example.tool"_s}));
}
