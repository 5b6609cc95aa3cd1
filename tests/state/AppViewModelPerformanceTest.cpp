/*
 * These tests drive an AppViewModel through its performance features: refreshing, keeping history,
 * deriving advice and handing actions to the desktop. The fixture builds the model on canned
 * readings, a recording workspace and a temporary home, so results depend on the test's data.
 * Tests of the refresh itself start an asynchronous capture, which pauses at a gate until the test
 * opens it, and then spin the event loop until the refreshing flag drops. Tests of pure rules skip
 * the capture and pass a hand-made report straight to applyPerformanceReport. The log, workspace
 * and gate belong to the fixture, so two models built in one test share them.
 */
#include "state/AppViewModel.h"
#include "core/DiagnosticsLog.h"
#include "platform/Pasteboard.h"
#include "platform/SystemMetrics.h"
#include "platform/UserDefaults.h"
#include "support/Gate.h"
#include "support/RecordingWorkspace.h"
#include "support/SteadyProcesses.h"
#include "support/TestSupport.h"
#include "support/PerformanceIssues.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <sys/stat.h>

using namespace std::chrono_literals;
using Member = AppViewModel::Member;
using Tone = PerformanceRecommendationTone;

namespace {

// These are references, so binding them does not read the strings and does not depend on which
// source file's globals are initialised first.
const QString &memoryIssue = performanceissues::memory;
const QString &swapIssue = performanceissues::swap;
const QString &processIssue = performanceissues::process;

// The numbers give round results: 4,000,000 of 16,000,000 kB available is 25 percent, and
// 2,097,152 minus 1,048,576 kB leaves 1,048,576 kB of swap in use, which the snapshot reports in
// bytes.
const QString cannedMemInfo = QStringLiteral(
    "MemTotal:       16000000 kB\nMemAvailable:    4000000 kB\n"
    "SwapTotal:       2097152 kB\nSwapFree:        1048576 kB\n");

// One ordinary program and one kernel worker. Only 101 is given an executable path by
// cannedSources, so a capture holds both a process with a path and one without.
const QList<testsupport::SteadyProcess> cannedProcesses{{101, QStringLiteral("editor"), 12.5, 2048 * 1024},
                                                        {202, QStringLiteral("kworker/0:1"), 0, 512 * 1024}};

// The index makes the path and label unique, so items built in a loop stay distinct. With both
// flags false the item is listed but must not count as active in the startup advice.
StartupItem startupItem(int index, bool runsAtLoad, bool keepsAlive = false)
{
    StartupItem item;
    item.configurationURL = QStringLiteral("/Library/LaunchAgents/item%1.plist").arg(index);
    item.label = QStringLiteral("item%1").arg(index);
    item.scope = StartupItemScope::allUsers;
    item.runsAtLoad = runsAtLoad;
    item.keepsAlive = keepsAlive;
    return item;
}

// The executable path is left empty and the memory is fixed, because the tests using this helper
// vary only the identifier, the CPU share and sometimes the name.
ResourceProcess process(qint32 id, double cpu, const QString &name = QStringLiteral("worker"))
{
    return ResourceProcess{id, name, std::nullopt, cpu, 1024};
}

// 2024-03-05 10:00:00 UTC plus an offset: whole seconds, so sums are exact.
Date at(double offsetSeconds)
{
    return Date::fromSecondsSinceReferenceDate(731'325'600).addingSeconds(offsetSeconds);
}

// The swap value is derived from the offset so that a history entry can be matched to its own
// report: an offset of 1,800 gives 1,800,000 bytes. The cast drops fractions, so 1,800.5 gives the
// same value.
PerformanceReport reportAt(double offsetSeconds, std::optional<int> percent,
                           QList<ResourceProcess> processes = {})
{
    PerformanceReport report;
    report.snapshot.capturedAt = at(offsetSeconds);
    report.snapshot.memoryAvailablePercent = percent;
    report.snapshot.swapUsedBytes = qint64(offsetSeconds) * 1000;
    report.snapshot.topProcesses = std::move(processes);
    return report;
}

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a tone is added. Until then such a tone would come out as an empty name in the summary
// lines.
QString toneName(Tone tone)
{
    switch (tone) {
    case Tone::good:
        return QStringLiteral("good");
    case Tone::information:
        return QStringLiteral("information");
    case Tone::attention:
        return QStringLiteral("attention");
    }
    return {};
}

// "id tone: title" per entry, in the list's order.
QStringList summary(const QList<PerformanceRecommendation> &advice)
{
    QStringList lines;
    for (const PerformanceRecommendation &entry : advice) {
        lines.append(entry.id + u' ' + toneName(entry.tone) + u": " + entry.title);
    }
    return lines;
}

class PerformanceOperationsTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves the test body early, possibly before the test's own call to open the
    // gate, so it is opened here as well. Tests that have already opened it are unaffected, as
    // later passes simply go through.
    ~PerformanceOperationsTest() override
    {
        // A capture still held must not outlive its gate waiting.
        gate->open();
    }

    // Canned memory and process readings, no startup folders, a gate
    // between the two process readings.
    PerformanceService::Sources cannedSources(QList<testsupport::SteadyProcess> processes = cannedProcesses)
    {
        // Each call returns a fresh set of sources, so a test can replace one function, such as
        // the memory reader, and keep the canned behaviour of the rest.
        PerformanceService::Sources sources;
        sources.readProcessTable = testsupport::steadyProcessTables(std::move(processes));
        // The lambda holds its own shared pointer to the gate, which keeps the gate alive for a
        // capture on another thread even while the fixture is being torn down. Returning true
        // reports that the interval ran its full length; false would mean it was stopped. The stop
        // token is ignored, so a held capture is released by the gate alone.
        sources.waitBetweenReadings = [gate = gate](std::stop_token) {
            gate->pass();
            return true;
        };
        sources.resolveExecutable = [](qint32 processID) {
            return processID == 101 ? std::optional(QStringLiteral("/usr/bin/editor")) : std::nullopt;
        };
        sources.readMemoryInformation = [] { return std::optional(cannedMemInfo); };
        return sources;
    }

    // The environment keeps plain pointers to the fixture's defaults, log, workspace and
    // pasteboard, so the model must be destroyed before the fixture. Tests ensure this by holding
    // the model in a local variable. The sources are taken by value, which lets a test pass the
    // same set twice and change it in between.
    std::unique_ptr<AppViewModel> makeModel(PerformanceService::Sources sources)
    {
        AppEnvironment environment;
        environment.folderDefaults = &defaults;
        environment.diagnostics = &log;
        environment.workspace = &workspace;
        environment.pasteboard = &pasteboard;
        environment.homeDirectory = home.path();
        environment.downloadsFolder = home.filePath(QStringLiteral("Downloads"));
        environment.autostartFolder = home.filePath(QStringLiteral("config/autostart"));
        environment.receiptStore = ReceiptStore(home.filePath(QStringLiteral("support")));
        environment.uninstallReceiptStore = UninstallReceiptStore(home.filePath(QStringLiteral("support")));
        // The capacity sits behind a shared pointer and is read on each call, so assigning to
        // *volume in a test changes what the model sees at its next reading. The path is ignored:
        // any volume asked for gives the same answer.
        environment.scanService.readVolume = [volume = volume](const QString &) { return *volume; };
        environment.performanceService = PerformanceService(std::move(sources));
        return std::make_unique<AppViewModel>(std::move(environment));
    }

    std::unique_ptr<AppViewModel> makeModel() { return makeModel(cannedSources()); }

    // The performance events as "outcome  results=…  issues=…".
    QStringList performanceEvents()
    {
        // Fields in a report line are separated by two spaces and the second one is the category.
        // Dropping the first two leaves the outcome and its counts, free of anything that varies
        // with the time of the run. Shorter lines, such as headings, and other categories are
        // skipped.
        QStringList events;
        for (const QString &line : log.report(Date::now()).split(u'\n')) {
            QStringList fields = line.split(QStringLiteral("  "));
            if (fields.size() >= 3 && fields[1] == u"performance") {
                events.append(fields.mid(2).join(QStringLiteral("  ")));
            }
        }
        return events;
    }

    testsupport::TempHome home;
    InMemoryUserDefaults defaults;
    DiagnosticsLog log{std::nullopt};
    RecordingWorkspace workspace;
    MemoryPasteboard pasteboard;
    std::shared_ptr<VolumeCapacity> volume = std::make_shared<VolumeCapacity>(VolumeCapacity{50, 1000});
    std::shared_ptr<testsupport::Gate> gate = std::make_shared<testsupport::Gate>();
};

} // namespace

// Follows one refresh from start to end. The gate stays closed at first, so the flag and the lone
// started event can be checked while the capture is certain not to have finished.
TEST_F(PerformanceOperationsTest, ARefreshPublishesTheCaptureAndRenewsStorage)
{
    // Storage is already known before any refresh, because the model has read the fixture's 50 of
    // 1,000. The performance snapshot is still the empty one.
    auto model = makeModel();
    EXPECT_EQ(model->performanceSnapshot(), PerformanceSnapshot::empty());
    EXPECT_EQ(model->storage().total, 1000);

    model->refreshPerformance();
    EXPECT_TRUE(model->isRefreshingPerformance());
    EXPECT_EQ(performanceEvents(), QStringList{QStringLiteral("started")});

    // The volume changes while the capture runs; the refresh reads it anew.
    *volume = VolumeCapacity{70, 2000};
    gate->open();
    // Waiting this way keeps Qt's event loop running, which the model needs to receive the
    // capture's result on this thread. A plain sleep would leave the flag up. The five seconds are
    // an upper limit; the wait ends as soon as the flag drops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingPerformance(); }, 5000));

    const PerformanceSnapshot &snapshot = model->performanceSnapshot();
    EXPECT_EQ(snapshot.memoryAvailablePercent, 25);
    EXPECT_EQ(snapshot.swapUsedBytes, qint64(1048576) * 1024);
    ASSERT_EQ(snapshot.topProcesses.size(), 2);
    EXPECT_EQ(snapshot.topProcesses[0].name, QStringLiteral("editor"));
    EXPECT_EQ(snapshot.topProcesses[0].executablePath, QStringLiteral("/usr/bin/editor"));
    EXPECT_TRUE(model->performanceIssues().isEmpty());
    ASSERT_EQ(model->memoryHistory().size(), 1);
    EXPECT_EQ(model->memoryHistory()[0].capturedAt, snapshot.capturedAt);
    EXPECT_EQ(model->memoryHistory()[0].availablePercent, 25);
    // The 70 and 2,000 were set after refreshPerformance returned, so these checks would fail if
    // storage were read only at the moment the refresh began.
    EXPECT_EQ(model->storage().available, 70);
    EXPECT_EQ(model->storage().total, 2000);
    EXPECT_EQ(performanceEvents(),
              (QStringList{QStringLiteral("started"), QStringLiteral("completed  results=0  issues=0")}));
}

TEST_F(PerformanceOperationsTest, ARefreshWhileOneRunsDoesNothing)
{
    auto model = makeModel();
    model->refreshPerformance();
    // Waiting for the first arrival proves that the capture is running and held at the gate, so
    // the two calls below certainly fall within it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->arrivals() == 1; }, 5000));

    QSignalSpy changes(model.get(), &AppViewModel::changed);
    model->refreshPerformance();
    model->refreshPerformance();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(performanceEvents(), QStringList{QStringLiteral("started")});

    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingPerformance(); }, 5000));
    // One arrival and two events, started and completed, show that the extra requests were dropped
    // and not queued to run afterwards.
    EXPECT_EQ(gate->arrivals(), 1);
    EXPECT_EQ(performanceEvents().size(), 2);

    // Once it has ended, the next refresh runs.
    model->refreshPerformance();
    // The gate is open by now, yet the flag must still be up directly after the call: the result
    // is delivered later through the event loop and not from within the call.
    EXPECT_TRUE(model->isRefreshingPerformance());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingPerformance(); }, 5000));
    EXPECT_EQ(gate->arrivals(), 2);
    EXPECT_EQ(model->memoryHistory().size(), 2);
}

TEST_F(PerformanceOperationsTest, ACaptureThatThrowsEndsAsFailedAndKeepsTheLastOne)
{
    auto sources = cannedSources();
    // The flag is atomic and shared because the test thread writes it while the reader consults it
    // from the capture's thread.
    auto throws = std::make_shared<std::atomic<bool>>(false);
    sources.readMemoryInformation = [throws] {
        if (*throws) {
            // The message looks like a path on purpose. The exact match on the failed event
            // further down would break if the exception's text found its way into the log.
            throw std::runtime_error("/private/path");
        }
        return std::optional(cannedMemInfo);
    };
    gate->open();
    auto model = makeModel(std::move(sources));
    model->refreshPerformance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingPerformance(); }, 5000));
    // This has to be a copy. A reference into the model would follow a later change, and the
    // comparison after the failure would then compare the snapshot with itself.
    const PerformanceSnapshot first = model->performanceSnapshot();

    *throws = true;
    model->refreshPerformance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingPerformance(); }, 5000));
    EXPECT_EQ(model->performanceSnapshot(), first);
    EXPECT_EQ(model->memoryHistory().size(), 1);
    // The first two events belong to the successful refresh, so skipping them leaves those of the
    // failing one. History stays at one reading because a failed capture adds nothing.
    EXPECT_EQ(performanceEvents().mid(2), (QStringList{QStringLiteral("started"), QStringLiteral("failed  app=0")}));

    // The flag came down, so the next refresh runs.
    *throws = false;
    model->refreshPerformance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingPerformance(); }, 5000));
    EXPECT_EQ(model->memoryHistory().size(), 2);
}

// The completed and partial events carry two counts: results is the number of startup items found,
// whether or not they start at load, and issues is the number of readings that failed. One missing
// memory source costs two issues, since the percentage and the swap value both come from it.
TEST_F(PerformanceOperationsTest, EventsCountStartupItemsAndIssues)
{
    // Two readable definitions: one starts at load, one is on demand.
    const QString folder = home.filePath(QStringLiteral("LaunchAgents"));
    QDir().mkpath(folder);
    const QByteArray definition =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>Label</key><string>%1</string><key>RunAtLoad</key><%2/></dict></plist>\n";
    for (const auto &[name, runs] : {std::pair{"a", "true"}, std::pair{"b", "false"}}) {
        QFile file(folder + u'/' + QLatin1String(name) + u".plist");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // replace changes the array in place, so each round works on a copy of the template. The
        // second value fills in the element name, which gives <true/> for a and <false/> for b.
        file.write(QByteArray(definition).replace("%1", name).replace("%2", runs));
    }

    PerformanceService::Sources sources = cannedSources();
    sources.startupFolders = {{folder, StartupItemScope::user}};
    gate->open();
    auto complete = makeModel(sources);
    complete->refreshPerformance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !complete->isRefreshingPerformance(); }, 5000));
    ASSERT_EQ(complete->startupItems().size(), 2);
    EXPECT_EQ(complete->startupItems()[0].label, QStringLiteral("a"));
    EXPECT_EQ(performanceEvents(),
              (QStringList{QStringLiteral("started"), QStringLiteral("completed  results=2  issues=0")}));

    // Everything but the memory percentage and the swap value is read.
    log.clear();
    sources.readMemoryInformation = [] { return std::optional<QString>(); };
    auto partial = makeModel(sources);
    partial->refreshPerformance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !partial->isRefreshingPerformance(); }, 5000));
    EXPECT_EQ(partial->performanceIssues(), (QStringList{memoryIssue, swapIssue}));
    EXPECT_TRUE(partial->memoryHistory().isEmpty());
    EXPECT_EQ(partial->startupItems().size(), 2);
    EXPECT_EQ(performanceEvents(),
              (QStringList{QStringLiteral("started"), QStringLiteral("partial  results=2  issues=2")}));
}

// The interval sits between the two process readings. When it is stopped the second reading is
// missing and CPU shares cannot be worked out, which is reported as the process issue, while the
// memory reading remains valid.
TEST_F(PerformanceOperationsTest, AQuitDuringACaptureEndsItsIntervalAtOnce)
{
    // An interval far longer than the quit's grace: only a stop ends it in time.
    auto waiting = std::make_shared<std::atomic<bool>>(false);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    PerformanceService::Sources sources = cannedSources();
    // waitInterval returns true when the time has elapsed and false when the stop token ended it.
    // The result is both recorded for the test and passed on, because the capture needs it to know
    // that its interval was cut short.
    sources.waitBetweenReadings = [waiting, stopped](std::stop_token stop) {
        *waiting = true;
        const bool elapsed = PerformanceService::waitInterval(stop, 60s);
        *stopped = !elapsed;
        return elapsed;
    };
    auto model = makeModel(sources);
    model->refreshPerformance();
    // The quit must not begin until the wait has been entered. Otherwise the capture could be
    // stopped before reaching it, and the test would say nothing about interrupting the interval.
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting->load(); }, 5000));

    // The grace of 30,000 ms is half the 60 s interval. No event loop runs between this call and
    // the checks below, so it must itself have stopped the worker and published the report before
    // returning.
    model->settleBeforeQuit(30'000);
    EXPECT_TRUE(stopped->load());
    // A timeout of zero only asks whether background work has ended, without giving it more time.
    EXPECT_TRUE(background::waitForDone(0));
    // What the capture read before the quit is still published.
    EXPECT_FALSE(model->isRefreshingPerformance());
    EXPECT_EQ(model->performanceIssues(), QStringList{processIssue});
    EXPECT_EQ(model->performanceSnapshot().memoryAvailablePercent, 25);
}

// Runs real captures, so that CPU shares come from the difference between two process tables.
// Processes 11 and 12 stay at or above 80 percent, 13 falls just short at 79.9 and 10 is idle
// during the interval.
TEST_F(PerformanceOperationsTest, BusyProcessesAndTheCpuAdviceFollowTheLastInterval)
{
    gate->open();
    // The idle one was busy at its start: a lifetime average would still
    // count it; the last interval does not.
    auto model = makeModel(cannedSources({{10, QStringLiteral("python3"), 0, 1024, 90'000},
                                          {11, QStringLiteral("yes"), 100, 2048},
                                          {12, QStringLiteral("encoder"), 250, 4096},
                                          {13, QStringLiteral("editor"), 79.9, 8192}}));
    // The check comes before each refresh, so it covers the state after none, one and two samples.
    // Three samples are needed before a process counts as persistently busy.
    for (int refresh = 1; refresh <= 3; ++refresh) {
        EXPECT_TRUE(model->persistentlyBusyProcessIDs().isEmpty()) << refresh;
        model->refreshPerformance();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingPerformance(); }, 5000));
    }

    QStringList shown;
    for (const ResourceProcess &process : model->performanceSnapshot().topProcesses) {
        shown.append(process.name + u' ' + QString::number(process.cpuPercent));
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("encoder 250"), QStringLiteral("yes 100"),
                                  QStringLiteral("editor 79.9"), QStringLiteral("python3 0")}));
    EXPECT_EQ(model->persistentlyBusyProcessIDs(), (QSet<qint32>{11, 12}));
    const QList<PerformanceRecommendation> advice = model->performanceRecommendations();
    ASSERT_FALSE(advice.isEmpty());
    // CPU advice comes last in the list, after memory, startup, uptime and storage. It names the
    // busiest process, the encoder at 250 percent, which is possible because a share is not capped
    // at 100.
    EXPECT_EQ(advice.last().id, QStringLiteral("cpu"));
    EXPECT_TRUE(advice.last().detail.startsWith(QStringLiteral("encoder reported 250.0% CPU."))) << advice.last().detail.toStdString();
}

// Four entries are placed in the folder and one must survive: the others are switched off, limited
// to a different desktop, or name a TryExec program that does not exist.
TEST_F(PerformanceOperationsTest, TheStartupAdviceCountsOnlyWhatThisSessionStarts)
{
    const QString autostart = home.filePath(QStringLiteral("config/autostart"));
    testsupport::makeTree(autostart, {
        {.path = QStringLiteral("enabled.desktop"), .content = "[Desktop Entry]\nName=Enabled\nExec=enabled\n"},
        {.path = QStringLiteral("disabled.desktop"),
         .content = "[Desktop Entry]\nExec=disabled\nX-GNOME-Autostart-enabled=false\n"},
        {.path = QStringLiteral("elsewhere.desktop"), .content = "[Desktop Entry]\nExec=kde-only\nOnlyShowIn=KDE;\n"},
        {.path = QStringLiteral("uninstalled.desktop"),
         .content = "[Desktop Entry]\nExec=gone\nTryExec=/nonexistent/gone\n"},
    });
    PerformanceService::Sources sources = cannedSources();
    sources.startupFolders = PerformanceService::autostartStartupFolders(autostart, {});
    // The session calls itself Openbox, so the entry with OnlyShowIn=KDE does not apply to it.
    sources.autostartSession = {{QStringLiteral("Openbox")}, {}};
    gate->open();
    auto model = makeModel(sources);
    model->refreshPerformance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isRefreshingPerformance(); }, 5000));

    ASSERT_EQ(model->startupItems().size(), 1);
    // The label is the entry's Name value with its capital letter, not the file name
    // enabled.desktop.
    EXPECT_EQ(model->startupItems()[0].label, QStringLiteral("Enabled"));
    EXPECT_EQ(model->startupItems()[0].behavior(), QStringLiteral("Runs at login"));
    const QList<PerformanceRecommendation> advice = model->performanceRecommendations();
    const auto startup = std::find_if(advice.cbegin(), advice.cend(),
                                      [](const PerformanceRecommendation &entry) { return entry.id == u"startup"; });
    ASSERT_NE(startup, advice.cend());
    // The spaces around the number matter: without them the text would also match a count such as
    // 10 or 16.
    EXPECT_TRUE(startup->detail.contains(QStringLiteral(" found 1 "))) << startup->detail.toStdString();
}

// A reading is dropped once it is more than 1,800 seconds older than the newest one. Age is
// measured between capture times and not against the clock, so reports with made-up times can be
// applied without waiting.
TEST_F(PerformanceOperationsTest, HistoryKeepsExactlyThirtyMinutes)
{
    auto model = makeModel();
    // The offsets are whole or half seconds, which a double holds exactly, so the lists can be
    // compared for equality without a tolerance.
    auto offsets = [&model] {
        QList<double> seconds;
        for (const MemoryReading &reading : model->memoryHistory()) {
            seconds.append(reading.capturedAt.secondsSince(at(0)));
        }
        return seconds;
    };

    model->applyPerformanceReport(reportAt(0, 40));
    model->applyPerformanceReport(reportAt(1, 41));
    model->applyPerformanceReport(reportAt(1800, 42));
    // The first reading is exactly 1,800 s older than the newest: it stays.
    EXPECT_EQ(offsets(), (QList<double>{0, 1, 1800}));
    EXPECT_EQ(model->memoryHistory()[2].availablePercent, 42);
    EXPECT_EQ(model->memoryHistory()[2].swapUsedBytes, qint64(1'800'000));

    // The newest reading is now at 1,800.5. The one at 0 is 1,800.5 s older and goes, while the
    // one at 1 is 1,799.5 s older and stays.
    model->applyPerformanceReport(reportAt(1800.5, 43));
    EXPECT_EQ(offsets(), (QList<double>{1, 1800, 1800.5}));

    // Without a percentage nothing is added and nothing trimmed, however old.
    QSignalSpy changes(model.get(), &AppViewModel::changed);
    // At 100,000 s the stored readings are all far past the limit, so any trimming would empty the
    // list. A report without a percentage must leave it alone.
    PerformanceReport blind = reportAt(100'000, std::nullopt);
    blind.issues = {memoryIssue};
    blind.startupItems = {startupItem(1, true)};
    model->applyPerformanceReport(blind);
    EXPECT_EQ(offsets(), (QList<double>{1, 1800, 1800.5}));
    // The signal's first argument names the member that changed. Observers must not be told of a
    // history change when the list is the same as before.
    for (const QList<QVariant> &change : std::as_const(changes)) {
        EXPECT_NE(change.at(0).value<Member>(), Member::memoryHistory);
    }
    // The rest of the report replaces what was there.
    EXPECT_EQ(model->performanceSnapshot(), blind.snapshot);
    EXPECT_EQ(model->startupItems(), blind.startupItems);
    EXPECT_EQ(model->performanceIssues(), QStringList{memoryIssue});
}

// A process counts as persistently busy when it appears at 80 percent or more in each of the last
// three samples. Samples are matched by process identifier, and one that lacks the process ends
// its run just as a low value does.
TEST_F(PerformanceOperationsTest, BusyProcessesNeedAllThreeSamplesAtEightyPercent)
{
    using Sample = QList<ResourceProcess>;
    struct Case {
        const char *name;
        QList<Sample> samples;
        QSet<qint32> expected;
    };
    const Case cases[] = {
        {"80.0 in each of three", {{process(7, 80.0)}, {process(7, 95)}, {process(7, 80.0)}}, {7}},
        {"79.9 in one", {{process(7, 80.0)}, {process(7, 79.9)}, {process(7, 99)}}, {}},
        {"present in two", {{process(7, 90)}, {process(8, 90)}, {process(7, 90)}}, {}},
        {"before the third refresh", {{process(7, 90)}, {process(7, 90)}}, {}},
        {"only the last three count",
         {{process(7, 10)}, {process(7, 90), process(8, 85)}, {process(8, 90), process(7, 90)},
          {process(7, 80), process(8, 80), process(9, 80)}},
         {7, 8}},
        {"an empty listing breaks the run", {{process(7, 90)}, {}, {process(7, 90)}}, {}},
    };
    for (const Case &c : cases) {
        // Each case needs its own model, since samples left over from an earlier case would count
        // towards the three.
        auto model = makeModel();
        double offset = 0;
        for (const Sample &sample : c.samples) {
            // The offset grows before it is used, so samples lie at 10, 20, 30 and so on, in the
            // order in which they are applied.
            model->applyPerformanceReport(reportAt(offset += 10, 50, sample));
        }
        EXPECT_EQ(model->persistentlyBusyProcessIDs(), c.expected) << c.name;
    }
}

// The cases sit on both sides of each limit. Memory below 10 percent needs attention, 10 to 24 is
// information and 25 or more is good. Startup changes above 15 active items, uptime advice appears
// above 604,800 seconds, storage needs attention below a tenth free, and CPU advice starts at 80
// percent. The order of the entries is part of the expectation.
TEST_F(PerformanceOperationsTest, RecommendationsFollowEveryBoundary)
{
    struct Case {
        const char *name;
        std::optional<int> memory;
        int activeStartup;
        double uptime;
        StorageSnapshot storage;
        std::optional<double> busiestCpu;
        QStringList expected;
    };
    const QString startupGood = QStringLiteral("startup good: Background-item load looks manageable");
    const QString storageGood = QStringLiteral("storage good: Storage has working headroom");
    // The storage pair is available, then total. A total of 0 stands for no known volume and
    // yields no storage advice, whereas 0 available of 10 is a real, full volume and does.
    const Case cases[] = {
        {"nothing captured, no volume", std::nullopt, 0, 0, {0, 0}, std::nullopt, {startupGood}},
        {"nothing captured", std::nullopt, 0, 0, {1, 10}, std::nullopt, {startupGood, storageGood}},
        {"memory 9", 9, 0, 0, {0, 0}, std::nullopt,
         {QStringLiteral("memory attention: Memory availability is low right now"), startupGood}},
        {"memory 10", 10, 0, 0, {0, 0}, std::nullopt,
         {QStringLiteral("memory information: Memory has limited headroom"), startupGood}},
        {"memory 24", 24, 0, 0, {0, 0}, std::nullopt,
         {QStringLiteral("memory information: Memory has limited headroom"), startupGood}},
        {"memory 25", 25, 0, 0, {0, 0}, std::nullopt,
         {QStringLiteral("memory good: Memory has comfortable headroom"), startupGood}},
        {"memory 0", 0, 0, 0, {0, 0}, std::nullopt,
         {QStringLiteral("memory attention: Memory availability is low right now"), startupGood}},
        {"15 active startup items", std::nullopt, 15, 0, {0, 0}, std::nullopt, {startupGood}},
        {"16 active startup items", std::nullopt, 16, 0, {0, 0}, std::nullopt,
         {QStringLiteral("startup information: Review background activity")}},
        {"uptime of exactly seven days", std::nullopt, 0, 604'800, {0, 0}, std::nullopt, {startupGood}},
        {"uptime one second longer", std::nullopt, 0, 604'801, {0, 0}, std::nullopt,
         {startupGood, QStringLiteral("uptime information: A restart may finish pending maintenance")}},
        {"storage ratio exactly 0.1", std::nullopt, 0, 0, {2'000'000'000, 20'000'000'000}, std::nullopt,
         {startupGood, storageGood}},
        {"storage ratio below 0.1", std::nullopt, 0, 0, {1'999'999'999, 20'000'000'000}, std::nullopt,
         {startupGood, QStringLiteral("storage attention: Storage headroom is limited")}},
        {"nothing available on a real volume", std::nullopt, 0, 0, {0, 10}, std::nullopt,
         {startupGood, QStringLiteral("storage attention: Storage headroom is limited")}},
        {"busiest at 80.0", std::nullopt, 0, 0, {0, 0}, 80.0,
         {startupGood, QStringLiteral("cpu information: One process is busy in this snapshot")}},
        {"busiest at 79.9", std::nullopt, 0, 0, {0, 0}, 79.9, {startupGood}},
        {"all five in order", 5, 16, 700'000, {1, 100}, 150,
         {QStringLiteral("memory attention: Memory availability is low right now"),
          QStringLiteral("startup information: Review background activity"),
          QStringLiteral("uptime information: A restart may finish pending maintenance"),
          QStringLiteral("storage attention: Storage headroom is limited"),
          QStringLiteral("cpu information: One process is busy in this snapshot")}},
    };
    for (const Case &c : cases) {
        auto model = makeModel();
        // This replaces the 50 of 1,000 read from the fixture's volume, which at 5 percent would
        // add a storage warning to each case.
        model->setStorage(c.storage);
        // When a case sets none of these values, no report is applied, which covers the advice
        // shown before the first refresh. The test on memory asks whether a value is present, so a
        // reading of 0 percent still counts as captured.
        if (c.memory || c.activeStartup > 0 || c.uptime > 0 || c.busiestCpu) {
            PerformanceReport report = reportAt(0, c.memory);
            report.snapshot.systemUptime = c.uptime;
            if (c.busiestCpu) {
                report.snapshot.topProcesses = {process(1, *c.busiestCpu), process(2, 1)};
            }
            for (int i = 0; i < c.activeStartup; ++i) {
                // Even indexes start at load and odd ones are kept alive. Sixteen items therefore
                // give eight of each, and the limit is passed only if both kinds are counted.
                report.startupItems.append(startupItem(i, i % 2 == 0, i % 2 == 1));
            }
            // Items that neither start at load nor stay alive never count.
            for (int i = 0; i < 5; ++i) {
                report.startupItems.append(startupItem(100 + i, false));
            }
            model->applyPerformanceReport(report);
        }
        EXPECT_EQ(summary(model->performanceRecommendations()), c.expected) << c.name;
    }
}

// Checks the full wording and number formats for both sides of the limits. Only entries that apply
// have a text, so the last case, with no uptime, no volume and an idle process, expects just two.
TEST_F(PerformanceOperationsTest, RecommendationTextsAreComplete)
{
    struct Case {
        const char *name;
        int memory;
        int activeStartup;
        double uptime;
        StorageSnapshot storage;
        double busiestCpu;
        QStringList details;
    };
    const Case cases[] = {
        {"every warning",
         9,
         16,
         604'801,
         {1'999'999'999, 20'000'000'000},
         80.0,
         {QStringLiteral("Check the process list more than once before closing work. The system normally manages "
                         "memory without a manual purge."),
          QStringLiteral("Orvelo found 16 autostart entries configured to start or stay active. Review "
                         "unfamiliar items; do not delete entries blindly."),
          QStringLiteral("This computer has been running for 7d 0h. Save your work and restart when convenient if "
                         "updates or apps are behaving unusually."),
          QStringLiteral("Only 2 GB is available. Review cleanup results to make room without deleting unknown "
                         "files."),
          QStringLiteral("busy reported 80.0% CPU. Refresh a few times or confirm in a system monitor before "
                         "taking action.")}},
        {"every good state",
         25,
         15,
         0,
         {2'000'000'000, 20'000'000'000},
         1234.56,
         {QStringLiteral("No RAM cleanup is recommended. The system can reuse cached memory automatically when apps "
                         "need it."),
          QStringLiteral("Orvelo found 15 readable autostart entries configured to start or stay active. "
                         "Autostart is managed in the system settings."),
          QStringLiteral("2 GB is available. More free space is not automatically a performance improvement "
                         "unless storage is under pressure."),
          // The user's locale groups thousands.
          QStringLiteral("busy reported 1,234.6% CPU. Refresh a few times or confirm in a system monitor before "
                         "taking action.")}},
        {"limited memory", 10, 0, 0, {0, 0}, 0,
         {QStringLiteral("If the computer feels sluggish, compare the top processes after a few refreshes and close "
                         "only apps you recognize."),
          QStringLiteral("Orvelo found 0 readable autostart entries configured to start or stay active. "
                         "Autostart is managed in the system settings.")}},
    };
    for (const Case &c : cases) {
        auto model = makeModel();
        model->setStorage(c.storage);
        PerformanceReport report = reportAt(0, c.memory);
        report.snapshot.systemUptime = c.uptime;
        report.snapshot.topProcesses = {process(1, c.busiestCpu, QStringLiteral("busy"))};
        for (int i = 0; i < c.activeStartup; ++i) {
            report.startupItems.append(startupItem(i, true));
        }
        model->applyPerformanceReport(report);
        QStringList details;
        for (const PerformanceRecommendation &entry : model->performanceRecommendations()) {
            details.append(entry.detail);
        }
        EXPECT_EQ(details, c.details) << c.name;
    }
}

// Opening the autostart settings creates the folder first if it is absent, readable by its owner
// alone, and then hands it to the workspace.
TEST_F(PerformanceOperationsTest, AutostartFolderIsMadePrivateAndOpenedButNeverThroughALink)
{
    auto model = makeModel();
    const QString autostart = home.filePath(QStringLiteral("config/autostart"));
    model->openLoginItemsSettings();
    EXPECT_EQ(workspace.openedFolders, QStringList{autostart});
    struct stat made {};
    // lstat describes the entry itself and does not follow links, so the directory check below
    // also shows that no link was put there. The mask 07777 includes the set-id and sticky bits,
    // which must be clear too.
    ASSERT_EQ(::lstat(QFile::encodeName(autostart).constData(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    EXPECT_EQ(made.st_mode & 07777, 0700u);
    EXPECT_TRUE(performanceEvents().isEmpty());

    // A link in its place (here to the home itself) is neither followed
    // nor opened, and nothing is made anywhere else.
    ASSERT_TRUE(QDir(autostart).removeRecursively());
    ASSERT_TRUE(QFile::link(home.path(), autostart));
    // The link points at the home folder, so anything created through it would turn up in this
    // listing. It is taken after the link is made, leaving the second call as the only possible
    // cause of a difference.
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    model->openLoginItemsSettings();
    // The list still holds the single entry from the first call, so the refused request never
    // reached the workspace.
    EXPECT_EQ(workspace.openedFolders, QStringList{autostart});
    EXPECT_TRUE(QFileInfo(autostart).isSymLink());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// The answer must come from the workspace on each call. A value remembered from the first question
// would still be true after the monitor is gone.
TEST_F(PerformanceOperationsTest, SystemMonitorIsOfferedOnlyWhenInstalled)
{
    auto model = makeModel();
    EXPECT_TRUE(model->hasSystemMonitor());
    workspace.systemMonitorInstalled = false;
    EXPECT_FALSE(model->hasSystemMonitor());
}

// The candidates include this very process with its real path, so being alive and having an
// executable is not enough to be offered a quit.
TEST_F(PerformanceOperationsTest, NoProcessIsOfferedAQuit)
{
    auto model = makeModel();

    // No running application is known here, so nothing may be asked to quit:
    // not an ordinary program, not this one.
    const ResourceProcess processes[] = {
        ResourceProcess{SystemMetrics::processIdentifier(), QStringLiteral("self"),
                        QCoreApplication::applicationFilePath(), 1, 1},
        ResourceProcess{1, QStringLiteral("init"), QStringLiteral("/sbin/init"), 0, 1},
        process(42, 90),
    };
    for (const ResourceProcess &candidate : processes) {
        EXPECT_FALSE(model->canQuitProcessNormally(candidate)) << candidate.name.toStdString();
    }
}

// The workspace records requests instead of carrying them out, so the test can check what would
// have been shown. The process without a path must add no entry, which leaves two single-path
// requests in call order.
TEST_F(PerformanceOperationsTest, ProcessAndStartupActionsGoThroughTheWorkspace)
{
    auto model = makeModel();
    model->openActivityMonitor();
    EXPECT_EQ(workspace.systemMonitorRequests, 1);

    model->revealProcess(ResourceProcess{7, QStringLiteral("tool"), QStringLiteral("/opt/tool"), 1, 1});
    // Without an executable there is nothing to show.
    model->revealProcess(ResourceProcess{8, QStringLiteral("kworker/0:1"), std::nullopt, 1, 1});
    model->revealStartupItem(StartupItem{QStringLiteral("/etc/xdg/autostart/a.desktop"), QStringLiteral("a"),
                                         std::nullopt, std::nullopt, StartupItemScope::allUsers, true, false});
    EXPECT_EQ(workspace.revealed, (QList<QStringList>{{QStringLiteral("/opt/tool")},
                                                      {QStringLiteral("/etc/xdg/autostart/a.desktop")}}));

    // Neither bringing forward nor quitting ever happens here.
    const ResourceProcess self{SystemMetrics::processIdentifier(), QStringLiteral("self"),
                               QCoreApplication::applicationFilePath(), 1, 1};
    // Using this process itself makes the check strict: its identifier and path are real, and the
    // quit must still be refused. None of these actions adds a performance event to the log.
    model->openProcessApp(self);
    EXPECT_FALSE(model->quitProcessNormally(self));
    EXPECT_TRUE(performanceEvents().isEmpty());
}
