// The Performance screen: insights in their states, the process activity
// and the startup items.
#include "gallery/GalleryScreen.h"

#include "ui/performance/MemoryTrendCard.h"
#include "ui/performance/PerformanceView.h"
#include "ui/performance/ProcessActivityCard.h"
#include "ui/performance/PerformanceInsightsView.h"
#include "ui/performance/StartupItemsView.h"
#include "ui/shell/RootView.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include <cmath>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

// 30 minutes and 7 seconds after the sample scan. Every report here is dated from this moment, not
// from the clock.
Date captureDate() { return shellfixture::sampleScanDate().addingSeconds(1'807); }

// One row of the sample table. A null path means a process with no executable path, which
// processes() leaves unset.
struct SampleProcess {
    const char16_t *name;
    const char16_t *path;
    double cpu;
    qint64 memory;
};

const SampleProcess sampleProcesses[] = {
    {u"render-worker", u"/opt/studio/bin/render-worker", 92.4, 1'620'000'000},
    {u"firefox-esr", u"/usr/lib/firefox-esr/firefox-esr", 23.8, 1'104'000'000},
    {u"Xorg", u"/usr/lib/xorg/Xorg", 6.1, 212'000'000},
    {u"orvelo-indexer", u"/home/sam/.local/bin/orvelo-indexer", 4.7, 96'000'000},
    {u"pipewire", u"/usr/bin/pipewire", 2.2, 28'000'000},
    {u"kworker/3:2-events", nullptr, 1.9, 0},
    {u"gnome-shell", u"/usr/bin/gnome-shell", 1.5, 388'000'000},
    {u"code", u"/usr/share/code/code", 1.2, 742'000'000},
    {u"systemd-journald", u"/usr/lib/systemd/systemd-journald", 0.4, 41'000'000},
    {u"NetworkManager", u"/usr/sbin/NetworkManager", 0.3, 19'000'000},
};

// Builds `count` processes by cycling through the ten samples. From the eleventh on, the index is
// added to the name to tell repeats apart: entry 10 is "render-worker-10" and entry 13
// "orvelo-indexer-13". Process ids step by 37 from 1204, so they stay distinct.
QList<ResourceProcess> processes(int count, double busyCpu = 92.4)
{
    QList<ResourceProcess> list;
    for (int i = 0; i < count; ++i) {
        const SampleProcess &sample = sampleProcesses[i % std::size(sampleProcesses)];
        ResourceProcess process;
        process.processID = 1'204 + i * 37;
        process.name = i < qsizetype(std::size(sampleProcesses)) ? QString::fromUtf16(sample.name)
                                                                : QString::fromUtf16(sample.name) + u'-' + QString::number(i);
        if (sample.path != nullptr) {
            process.executablePath = QString::fromUtf16(sample.path);
        }
        // Only entry 0 takes `busyCpu`. The integer division lowers the load with each round of
        // samples: render-worker's 92.4 becomes 46.2 at entry 10 and 30.8 at entry 20, while
        // memory repeats unchanged.
        process.cpuPercent = i == 0 ? busyCpu : sample.cpu / (1 + i / 10);
        process.memoryBytes = sample.memory;
        list.append(process);
    }
    return list;
}

// Six definitions across three scopes, with and without an owner, one of them without an
// executable. The three .desktop paths become autostart items and the three .plist paths launchd
// items. Only the two user items lie under `home`.
QList<StartupItem> startupItems(const QString &home)
{
    const auto item = [&](const QString &label, const QString &path, std::optional<QString> executable,
                          std::optional<QString> owner, StartupItemScope scope, bool atLoad, bool alive) {
        // What the file is tells which kind of definition it is.
        const StartupItemKind kind =
            path.endsWith(u".desktop"_s) ? StartupItemKind::autostart : StartupItemKind::launchd;
        return StartupItem{path, label, executable, owner, scope, atLoad, alive, kind};
    };
    return {
        item(u"org.gnome.SettingsDaemon.Power"_s, u"/etc/xdg/autostart/org.gnome.SettingsDaemon.Power.desktop"_s,
             u"/usr/libexec/gsd-power"_s, std::nullopt, StartupItemScope::allUsers, true, false),
        item(u"com.studio.render-agent"_s, u"/Library/LaunchAgents/com.studio.render-agent.plist"_s,
             u"/Applications/Studio 2.app/Contents/MacOS/render-agent"_s, u"Studio 2"_s, StartupItemScope::allUsers,
             true, true),
        item(u"com.studio.updater"_s, u"/Library/LaunchDaemons/com.studio.updater.plist"_s,
             u"/Applications/Studio 2.app/Contents/Library/LaunchServices/updater"_s, u"Studio 2"_s,
             StartupItemScope::system, false, false),
        item(u"com.cloudbox.sync"_s, u"/Library/LaunchDaemons/com.cloudbox.sync.plist"_s,
             u"/Applications/Cloudbox 10.app/Contents/MacOS/sync"_s, u"Cloudbox 10"_s, StartupItemScope::system,
             true, true),
        item(u"nextcloud"_s, home + u"/.config/autostart/nextcloud.desktop"_s, u"/usr/bin/nextcloud"_s,
             std::nullopt, StartupItemScope::user, true, false),
        item(u"backup-reminder"_s,
             home + u"/.config/autostart/backup-reminder-with-a-rather-long-definition-name.desktop"_s, std::nullopt,
             std::nullopt, StartupItemScope::user, true, false),
    };
}

// Fills a report with fixed machine figures, so that only the lists, the memory percentage and the
// capture time come from the caller. Issues are left at their default; a caller that wants some
// sets them on the result.
PerformanceReport report(QList<ResourceProcess> list, QList<StartupItem> items, int memory, Date at)
{
    PerformanceReport report;
    report.snapshot.capturedAt = at;
    report.snapshot.physicalMemoryBytes = 34'359'738'368;
    // This is the share still available, so a low number means a computer short of memory.
    report.snapshot.memoryAvailablePercent = memory;
    report.snapshot.swapUsedBytes = 1'288'490'188;
    // 3 days, 4 hours and 12 minutes, or 274,320 seconds.
    report.snapshot.systemUptime = 3 * 86'400 + 4 * 3'600 + 12 * 60;
    report.snapshot.processorCount = 16;
    report.snapshot.topProcesses = std::move(list);
    report.startupItems = std::move(items);
    return report;
}

// Publishes `readings` captures, ten seconds apart, ending at captureDate();
// the last one carries `last`'s issues and lists.
void publishReadings(AppViewModel &state, int readings, const PerformanceReport &last)
{
    // Counts down so that the oldest capture is published first. With 3 readings, `i` is 2 and
    // then 1, giving captures 20 and 10 seconds before captureDate(), and `last` makes the third.
    // With 1 reading the loop does nothing.
    for (int i = readings - 1; i >= 1; --i) {
        // Two waves of different lengths around 46 keep the value between 33 and 59. It depends on
        // `i` alone, so each run draws the same curve; at i = 1 the waves add up to about 4.56,
        // which rounds to 5 and gives 51.
        const int memory = 46 + int(std::lround(9 * std::sin(i / 14.0) + 4 * std::cos(i / 5.0)));
        // Earlier captures reuse the lists of `last` but not its issues, nor any uptime or swap
        // figure the caller changed on it.
        PerformanceReport earlier = report(last.snapshot.topProcesses, last.startupItems, memory,
                                           captureDate().addingSeconds(-10.0 * i));
        state.applyPerformanceReport(earlier);
    }
    state.applyPerformanceReport(last);
}

PerformanceView *performanceView(Shell &shell)
{
    // Our screens carry no meta-object of their own, so no findChild() here.
    return dynamic_cast<PerformanceView *>(shell.app->mainWindow().currentScreen());
}

// The Performance screen with `publish`'s state. The busy flag is up while
// the screen comes, so its loop finds a refresh running and sleeps instead
// of reading this machine.
QWidget *performance(Shell &shell, const std::function<void(AppViewModel &)> &publish,
                     const std::function<void(PerformanceView &)> &adjust = {}, bool stillRefreshing = false)
{
    AppViewModel &state = shell.viewModel();
    state.setIsRefreshingPerformance(true);
    // The state goes in before the switch to the page, and `adjust` runs after it because it needs
    // the view that the switch brings up.
    publish(state);
    state.setDestination(SidebarDestination::performance);
    // Only the waiting screen passes true here, to be pictured with a refresh still under way.
    state.setIsRefreshingPerformance(stillRefreshing);
    PerformanceView *view = performanceView(shell);
    // Null when the current screen is not the Performance view; passing it on makes the gallery
    // report a failed rendering.
    if (view == nullptr) {
        return nullptr;
    }
    if (adjust) {
        adjust(*view);
    }
    return &shell.app->mainWindow();
}

// Scrolls the shown section so that `child` is at the top.
void scrollTo(PerformanceView &view, QWidget *child)
{
    // Pending layout events have to run first, or the child's position could be out of date.
    QApplication::processEvents();
    auto *scroll = qobject_cast<QScrollArea *>(view.findChild<QStackedWidget *>()->currentWidget());
    if (scroll != nullptr && child != nullptr) {
        // Leaves a gap of 12 pixels above the child: one that starts at 400 scrolls to 388.
        scroll->verticalScrollBar()->setValue(child->mapTo(scroll->widget(), QPoint()).y() - 12);
    }
}

// 180 readings at ten-second steps reach back 1,790 seconds, so the oldest falls 17 seconds after
// the sample scan. The first process is toned down to 31 percent CPU here.
void fullInsights(AppViewModel &state)
{
    state.setStorage(StorageSnapshot{182'733'135'872, 494'384'795'648});
    publishReadings(state, 180, report(processes(12, 31.0), startupItems(u"/home/sam"_s), 48, captureDate()));
}

// Combines little available memory, a long uptime, a busy first process, 18 startup items and two
// issue texts in one state.
void attentionInsights(AppViewModel &state)
{
    state.setStorage(StorageSnapshot{31'000'000'000, 494'384'795'648});
    QList<StartupItem> many;
    for (int i = 0; i < 18; ++i) {
        many.append(StartupItem{u"/etc/xdg/autostart/agent-%1.desktop"_s.arg(i), u"agent-%1"_s.arg(i),
                                std::nullopt, std::nullopt, StartupItemScope::allUsers, true, false,
                                StartupItemKind::autostart});
    }
    // Available memory falls to 7 percent only in this final capture; the 39 before it stay on the
    // usual curve.
    PerformanceReport last = report(processes(12), many, 7, captureDate());
    last.snapshot.systemUptime = 9 * 86'400 + 2 * 3'600;
    last.issues = {u"Swap use could not be read on this computer."_s,
                   u"Could not read all users background-item definitions."_s};
    // Makes the swap figure absent, not zero, to match the first issue text. The earlier captures
    // keep theirs.
    last.snapshot.swapUsedBytes.reset();
    publishReadings(state, 40, last);
}

void busyProcesses(AppViewModel &state)
{
    publishReadings(state, 3, report(processes(44), startupItems(u"/home/sam"_s), 48, captureDate()));
}

// The Startup Items section with the sample definitions or none, filtered
// by `search`.
QWidget *startupSection(Shell &shell, bool withItems, const QString &search)
{
    // User items go under the fixture's own home here, while the insight screens use a fixed path.
    const QString home = shell.fixture.homePath();
    // Both callbacks run before performance() returns, so they can capture the locals and
    // parameters by reference.
    return performance(
        shell,
        [&](AppViewModel &state) {
            state.applyPerformanceReport(
                report(processes(8), withItems ? startupItems(home) : QList<StartupItem>{}, 48, captureDate()));
        },
        [&](PerformanceView &view) {
            view.setSection(PerformanceSection::startup);
            view.startupItems()->setStartupSearch(search);
        });
}

// Constructing this object registers the screens; the setups run later, once for each theme, on a
// new Shell every time. A screen's name with the theme added becomes its PNG file name, so names
// have to be unique or one picture overwrites another.
const GalleryRegistration performanceScreens{
    {"performance-waiting", true,
     [](Shell &shell) { return performance(shell, [](AppViewModel &) {}, {}, true); }},
    {"performance-one-reading", true,
     [](Shell &shell) {
         return performance(shell, [](AppViewModel &state) {
             state.setStorage(StorageSnapshot{182'733'135'872, 494'384'795'648});
             // A single capture, so there is no earlier reading to draw a trend from.
             state.applyPerformanceReport(report(processes(6, 12.0), {}, 64, captureDate()));
         });
     }},
    {"performance-trend", true, [](Shell &shell) { return performance(shell, &fullInsights); }},
    {"performance-recommendations", true,
     [](Shell &shell) {
         return performance(shell, &fullInsights, [](PerformanceView &view) {
             scrollTo(view, view.insights()->recommendationsCard());
         });
     }},
    {"performance-issues", true,
     [](Shell &shell) {
         return performance(shell, &attentionInsights, [](PerformanceView &view) {
             scrollTo(view, view.insights()->trend());
         });
     }},
    {"performance-processes", true,
     [](Shell &shell) {
         return performance(shell, &busyProcesses, [](PerformanceView &view) {
             scrollTo(view, view.insights()->processActivity());
         });
     }},
    {"performance-processes-filtered", true,
     [](Shell &shell) {
         return performance(shell, &busyProcesses, [](PerformanceView &view) {
             // Of the 44 processes, only the five render-worker entries (0, 10, 20, 30 and 40)
             // contain this text.
             view.insights()->processActivity()->setProcessSearch(u"render"_s);
             view.insights()->processActivity()->setProcessSort(ProcessSort::memory);
             scrollTo(view, view.insights()->processActivity());
         });
     }},
    {"performance-processes-empty", true,
     [](Shell &shell) {
         return performance(
             shell,
             [](AppViewModel &state) {
                 // Both lists are empty while memory, swap and uptime keep their figures, in
                 // keeping with the issue text set next.
                 PerformanceReport last = report({}, {}, 48, captureDate());
                 last.issues = {u"Process activity is unavailable. Other performance details are still valid."_s};
                 state.applyPerformanceReport(last);
             },
             [](PerformanceView &view) { scrollTo(view, view.insights()->recommendationsCard()); });
     }},
    {"performance-startup", true, [](Shell &shell) { return startupSection(shell, true, {}); }},
    {"performance-startup-no-file-manager", true,
     [](Shell &shell) {
         // Set before startupSection() switches to the page, so the section comes up with opening
         // folders already ruled out.
         shell.viewModel().setCanOpenFolders(false);
         return startupSection(shell, true, {});
     }},
    {"performance-startup-empty", true, [](Shell &shell) { return startupSection(shell, false, {}); }},
    {"performance-startup-no-match", true,
     [](Shell &shell) { return startupSection(shell, true, u"bluetooth"_s); }},
};

} // namespace
