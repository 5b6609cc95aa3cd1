// The performance overview of the state object: refresh, memory trend,
// busy processes and the advice built from the latest capture.
#include "state/AppViewModel.h"

#include "core/DiagnosticsLog.h"
#include "core/Formatting.h"
#include "platform/AtomicFile.h"
#include "platform/Workspace.h"

#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// The memory trend covers this many seconds before the newest reading.
constexpr double memoryHistoryWindow = 1'800;
// How many process lists the busy rule looks back over.
constexpr qsizetype processSampleCount = 3;
constexpr double busyCpuPercent = 80.0;
// Seven days of uptime before a restart is suggested.
constexpr double restartUptime = 604'800;
constexpr double limitedStorageRatio = 0.1;
constexpr qsizetype busyStartupCount = 16;

using Tone = PerformanceRecommendationTone;

// One row of a recommendation table: applies from `minimum` upwards, up to
// the next row's minimum.
struct AdviceRow final {
    qint64 minimum;
    Tone tone;
    const char *title;
    const char *detail;
};

const AdviceRow memoryAdvice[] = {
    {std::numeric_limits<qint64>::min(), Tone::attention, "Memory availability is low right now",
     "Check the process list more than once before closing work. The system normally manages memory "
     "without a manual purge."},
    {10, Tone::information, "Memory has limited headroom",
     "If the computer feels sluggish, compare the top processes after a few refreshes and close only "
     "apps you recognize."},
    {25, Tone::good, "Memory has comfortable headroom",
     "No RAM cleanup is recommended. The system can reuse cached memory automatically when apps need "
     "it."},
};

// The details hold "%1" where the count goes.
const AdviceRow startupAdvice[] = {
    {std::numeric_limits<qint64>::min(), Tone::good, "Background-item load looks manageable",
     "Orvelo found %1 readable autostart entries configured to start or stay active. Autostart is "
     "managed in the system settings."},
    {busyStartupCount, Tone::information, "Review background activity",
     "Orvelo found %1 autostart entries configured to start or stay active. Review unfamiliar "
     "items; do not delete entries blindly."},
};

template <std::size_t N>
const AdviceRow &rowFor(const AdviceRow (&table)[N], qint64 value)
{
    const AdviceRow *match = &table[0];
    for (const AdviceRow &row : table) {
        if (value >= row.minimum) {
            match = &row;
        }
    }
    return *match;
}

PerformanceRecommendation recommendation(const QString &id, const AdviceRow &row, QString detail)
{
    return PerformanceRecommendation{id, QString::fromUtf8(row.title), std::move(detail), row.tone};
}

} // namespace

void AppViewModel::refreshPerformance()
{
    if (m_isRefreshingPerformance) {
        return;
    }
    diagnostics().record(DiagnosticAction::performance, DiagnosticOutcome::started);
    setIsRefreshingPerformance(true);

    // Its results are published even when the screen that asked has gone
    // away. Only quit stops it, so that the second it waits between its two
    // process readings never holds up the quit.
    const PerformanceService service = m_environment.performanceService;
    // Captures yield to interactive work.
    m_performanceTask = background::run(
        this, background::Lane::utility, [service](std::stop_token stop) { return service.capture(stop); },
        [this](const PerformanceReport &report) { finishPerformanceRefresh(report); },
        [this](const PlatformError &error) {
            // The screen keeps the last capture; the next refresh tries again.
            m_performanceTask.reset();
            diagnostics().record(DiagnosticAction::performance, DiagnosticOutcome::failed, std::nullopt,
                                 std::nullopt, error);
            setIsRefreshingPerformance(false);
        });
}

void AppViewModel::finishPerformanceRefresh(const PerformanceReport &report)
{
    m_performanceTask.reset();
    applyPerformanceReport(report);
    diagnostics().record(DiagnosticAction::performance,
                         report.issues.isEmpty() ? DiagnosticOutcome::completed
                                                 : DiagnosticOutcome::partial,
                         report.startupItems.size(), report.issues.size());
    setStorage(m_environment.scanService.storageSnapshot());
    setIsRefreshingPerformance(false);
}

void AppViewModel::applyPerformanceReport(const PerformanceReport &report)
{
    const PerformanceSnapshot &snapshot = report.snapshot;
    setPerformanceSnapshot(snapshot);

    // Without a reading the trend stays as it was, old readings included.
    if (const std::optional<int> percent = snapshot.memoryAvailablePercent) {
        QList<MemoryReading> history = m_memoryHistory;
        history.append(MemoryReading{snapshot.capturedAt, *percent, snapshot.swapUsedBytes});
        const Date oldestKept = snapshot.capturedAt.addingSeconds(-memoryHistoryWindow);
        history.removeIf([&](const MemoryReading &reading) { return reading.capturedAt < oldestKept; });
        setMemoryHistory(history);
    }

    m_recentProcessSamples.append(snapshot.topProcesses);
    while (m_recentProcessSamples.size() > processSampleCount) {
        m_recentProcessSamples.removeFirst();
    }

    setStartupItems(report.startupItems);
    setPerformanceIssues(report.issues);
}

QSet<qint32> AppViewModel::persistentlyBusyProcessIDs() const
{
    if (m_recentProcessSamples.size() != processSampleCount) {
        return {};
    }
    std::optional<QSet<qint32>> busyInEach;
    for (const QList<ResourceProcess> &sample : m_recentProcessSamples) {
        QSet<qint32> busy;
        for (const ResourceProcess &process : sample) {
            if (process.cpuPercent >= busyCpuPercent) {
                busy.insert(process.processID);
            }
        }
        if (busyInEach) {
            busyInEach->intersect(busy);
        } else {
            busyInEach = std::move(busy);
        }
    }
    return *busyInEach;
}

QList<PerformanceRecommendation> AppViewModel::performanceRecommendations() const
{
    QList<PerformanceRecommendation> advice;
    const PerformanceSnapshot &snapshot = m_performanceSnapshot;

    if (const std::optional<int> percent = snapshot.memoryAvailablePercent) {
        const AdviceRow &row = rowFor(memoryAdvice, *percent);
        advice.append(recommendation(QStringLiteral("memory"), row, QString::fromUtf8(row.detail)));
    }

    const auto active = std::count_if(m_startupItems.cbegin(), m_startupItems.cend(),
                                      [](const StartupItem &item) { return item.runsAtLoad || item.keepsAlive; });
    const AdviceRow &startup = rowFor(startupAdvice, active);
    advice.append(recommendation(QStringLiteral("startup"), startup,
                                 QString::fromUtf8(startup.detail).arg(QString::number(active))));

    if (snapshot.systemUptime > restartUptime) {
        advice.append(PerformanceRecommendation{
            QStringLiteral("uptime"), QStringLiteral("A restart may finish pending maintenance"),
            QString(u"This computer has been running for " + conciseDuration(snapshot.systemUptime)
                    + u". Save your work and restart when convenient if updates or apps are behaving "
                      u"unusually."),
            Tone::information});
    }

    if (m_storage.total > 0) {
        const double ratio = double(m_storage.available) / double(m_storage.total);
        const QString size = fileSize(m_storage.available);
        advice.append(ratio < limitedStorageRatio
                          ? PerformanceRecommendation{QStringLiteral("storage"),
                                                      QStringLiteral("Storage headroom is limited"),
                                                      QString(u"Only " + size
                                                              + u" is available. Review cleanup results to make "
                                                                u"room without deleting unknown files."),
                                                      Tone::attention}
                          : PerformanceRecommendation{QStringLiteral("storage"),
                                                      QStringLiteral("Storage has working headroom"),
                                                      QString(size
                                                              + u" is available. More free space is not "
                                                                u"automatically a performance improvement "
                                                                u"unless storage is under pressure."),
                                                      Tone::good});
    }

    if (!snapshot.topProcesses.isEmpty() && snapshot.topProcesses.first().cpuPercent >= busyCpuPercent) {
        const ResourceProcess &busiest = snapshot.topProcesses.first();
        advice.append(PerformanceRecommendation{
            QStringLiteral("cpu"), QStringLiteral("One process is busy in this snapshot"),
            QString(busiest.name + u" reported " + QLocale().toString(busiest.cpuPercent, 'f', 1)
                    + u"% CPU. Refresh a few times or confirm in a system monitor before taking action."),
            Tone::information});
    }
    return advice;
}

void AppViewModel::openLoginItemsSettings()
{
    // A link or a file in the folder's place is the user's business: the
    // file manager is never sent through it.
    const QString folder = m_environment.autostartFolder;
    if (!folder.isEmpty() && !AtomicFile::ensureRealFolder(folder)) {
        m_environment.workspace->openFolder(folder);
    }
}

bool AppViewModel::canQuitProcessNormally(const ResourceProcess &process) const
{
    // The first check already fails here: this desktop has no registry of
    // running applications by process, so no process is an application we
    // may ask to quit (and a signal is never a normal quit request).
    Q_UNUSED(process);
    return false;
}

bool AppViewModel::hasSystemMonitor() const { return m_environment.workspace->hasSystemMonitor(); }

void AppViewModel::openActivityMonitor() { m_environment.workspace->openSystemMonitor(); }

void AppViewModel::revealProcess(const ResourceProcess &process)
{
    if (process.executablePath) {
        m_environment.workspace->revealItems({*process.executablePath});
    }
}

void AppViewModel::openProcessApp(const ResourceProcess &process)
{
    // No running application is known here, so there is nothing to bring
    // to the front (canQuitProcessNormally is never true).
    Q_UNUSED(process);
}

bool AppViewModel::quitProcessNormally(const ResourceProcess &process)
{
    // Only a running application may be asked to quit, and none is known
    // here; a signal is never a normal quit request.
    Q_UNUSED(process);
    return false;
}

void AppViewModel::revealStartupItem(const StartupItem &item)
{
    m_environment.workspace->revealItems({item.configurationURL});
}
