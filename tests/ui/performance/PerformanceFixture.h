/*
 * Supplies performance tests with a working view model and with hand-made reports. Screen replaces
 * the sources of PerformanceService, so that a refresh runs its normal course on fixed data and
 * can be stopped at the gate. The free functions build processes, startup items and whole reports
 * that a test applies to the view model directly, with no capture involved. Both routes end in the
 * same published state.
 */
#pragma once

#include "state/AppViewModel.h"
#include "state/BackgroundTask.h"
#include "support/AppFixture.h"

#include <QDateTime>
#include <QThreadPool>
#include <QTimeZone>

#include "support/Gate.h"
#include "support/SteadyProcesses.h"

#include <memory>

// The real state object with a capture service that reads canned
// processes and can be held on its worker thread, between its two process
// readings, until released.
namespace performancefixture {

// Half the memory is available, and 2,097,152 - 1,048,576 = 1,048,576 kB of swap, 1 GiB, is in
// use.
inline const QString cannedMemInfo = QStringLiteral(
    "MemTotal: 16000000 kB\nMemAvailable: 8000000 kB\nSwapTotal: 2097152 kB\nSwapFree: 1048576 kB\n");

struct Screen final {
    // The gate starts open, so captures run straight through until a test closes it.
    Screen() : gate(std::make_shared<testsupport::Gate>(testsupport::Gate::State::open))
    {
        AppEnvironment environment = fixture.environment();
        PerformanceService::Sources sources;
        sources.readProcessTable = testsupport::steadyProcessTables(
            {{12, QStringLiteral("alpha"), 3.0, 100 * 1024}, {7, QStringLiteral("beta"), 1.0, 50 * 1024}});
        // The function holds its own share of the gate, which therefore lives as long as a worker
        // may call it. The stop token is not looked at: a held capture goes on when the gate
        // opens.
        sources.waitBetweenReadings = [gate = gate](std::stop_token) {
            gate->pass();
            return true;
        };
        sources.resolveExecutable = [](qint32 processID) {
            // Process 12 has a path and process 7 has none, so a capture contains both kinds.
            return processID == 12 ? std::optional(QStringLiteral("/usr/bin/alpha")) : std::nullopt;
        };
        sources.readMemoryInformation = [] { return std::optional(cannedMemInfo); };
        environment.performanceService = PerformanceService(std::move(sources));
        viewModel = std::make_unique<AppViewModel>(std::move(environment));
    }
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;
    ~Screen()
    {
        // A held capture must end before the state object goes.
        gate->open();
        // Waits at most five seconds for background work, while all members are still alive.
        background::waitForDone(5000);
    }

    // Members go in reverse order: the view model first, the fixture whose environment it was
    // built from last.
    testsupport::AppFixture fixture;
    std::shared_ptr<testsupport::Gate> gate;
    std::unique_ptr<AppViewModel> viewModel;
};

inline Date sampleCaptureDate()
{
    // A fixed moment, 14:25:07 UTC, so that texts made from it can be compared.
    return Date::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(14, 25, 7), QTimeZone::utc()));
}

inline ResourceProcess process(qint32 id, const QString &name, double cpu, qint64 memory,
                               std::optional<QString> path = std::nullopt)
{
    return ResourceProcess{id, name, std::move(path), cpu, memory};
}

// With an owner the executable lies in that owner's bundle: label "agent-1" and owner "App 1" give
// /Applications/App 1.app/Contents/MacOS/agent-1. Without one both stay empty.
inline StartupItem startupItem(const QString &label, std::optional<QString> owner = std::nullopt,
                               StartupItemScope scope = StartupItemScope::user)
{
    const QString path = QStringLiteral("/etc/xdg/autostart/") + label + QStringLiteral(".desktop");
    std::optional<QString> executable;
    if (owner) {
        executable = QStringLiteral("/Applications/") + *owner + QStringLiteral(".app/Contents/MacOS/") + label;
    }
    return StartupItem{path, label, executable, owner, scope, true, false, StartupItemKind::autostart};
}

// A published capture taken at `at` (the sample date by default).
inline PerformanceReport report(QList<ResourceProcess> processes = {}, QList<StartupItem> items = {},
                                std::optional<int> memoryPercent = 42, Date at = sampleCaptureDate())
{
    PerformanceReport report;
    report.snapshot.capturedAt = at;
    // 16 GiB, which reads as 17.18 GB in powers of ten; the 1 GiB of swap below reads as 1.07 GB.
    report.snapshot.physicalMemoryBytes = 17'179'869'184;
    report.snapshot.memoryAvailablePercent = memoryPercent;
    report.snapshot.swapUsedBytes = 1'073'741'824;
    // 273,600 seconds, shown as "3d 4h".
    report.snapshot.systemUptime = 3 * 86'400 + 4 * 3'600;
    report.snapshot.processorCount = 8;
    report.snapshot.topProcesses = std::move(processes);
    report.startupItems = std::move(items);
    return report;
}

} // namespace performancefixture
