/*
 * Builds a view model whose performance captures return fixed text, and makes sample reports for
 * tests that publish one directly. Screen swaps the performance service in the fixture's
 * environment before AppViewModel takes it. The replacement tool passes a CaptureGate first, so a
 * test can hold a capture, look at the state in between and release it. On destruction Screen
 * opens the gate before it waits, or a held capture would use up the whole wait.
 */
#pragma once

#include "state/AppViewModel.h"
#include "state/BackgroundTask.h"
#include "support/AppFixture.h"

#include <QDateTime>
#include <QThreadPool>
#include <QTimeZone>

#include <condition_variable>
#include <memory>
#include <mutex>

// The real state object with a capture service whose process tool answers
// a canned listing and can be held on its worker thread until released.
namespace performancefixture {

class CaptureGate final {
public:
    // Stops captures that reach pass() from now on; one already through goes on.
    void hold()
    {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    // Called by each capture; waits while the gate is held.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        // Counted before the wait, so started() includes a held capture and a test can tell that
        // one has reached the gate.
        ++m_started;
        // The wait gives up the mutex, so release() and started() can take it. The condition
        // covers spurious wake-ups and lets a capture straight through when the gate is open.
        m_changed.wait(lock, [this] { return !m_held; });
    }
    int started()
    {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_started = 0;
};

inline const QString cannedMemInfo = QStringLiteral(
    "MemTotal: 16000000 kB\nMemAvailable: 8000000 kB\nSwapTotal: 2097152 kB\nSwapFree: 1048576 kB\n");

struct Screen final {
    explicit Screen(QByteArray listing = "  12 3.0 100 /usr/bin/alpha\n  7 1.0 50 beta\n")
        : gate(std::make_shared<CaptureGate>())
    {
        AppEnvironment environment = fixture.environment();
        PerformanceService::Sources sources;
        // The lambda holds its own share of the gate, so a capture that outlasts the destructor's
        // wait still has a live gate.
        sources.runTool = [gate = gate, listing](const QString &, const QStringList &) {
            gate->pass();
            ProcessRunner::Result result;
            result.started = result.exitedNormally = true;
            result.exitStatus = 0;
            result.output = listing;
            return result;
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
        gate->release();
        background::waitForDone(5000);
    }

    // Members are destroyed in reverse order, so the view model goes before the fixture it was
    // built from.
    testsupport::AppFixture fixture;
    std::shared_ptr<CaptureGate> gate;
    std::unique_ptr<AppViewModel> viewModel;
};

inline Date sampleCaptureDate()
{
    return Date::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(14, 25, 7), QTimeZone::utc()));
}

inline ResourceProcess process(qint32 id, const QString &name, double cpu, qint64 memory,
                               std::optional<QString> path = std::nullopt)
{
    return ResourceProcess{id, name, std::move(path), cpu, memory};
}

inline StartupItem startupItem(const QString &label, std::optional<QString> owner = std::nullopt,
                               StartupItemScope scope = StartupItemScope::user)
{
    const QString path = QStringLiteral("/etc/xdg/autostart/") + label + QStringLiteral(".desktop");
    std::optional<QString> executable;
    if (owner) {
        executable = QStringLiteral("/Applications/") + *owner + QStringLiteral(".app/Contents/MacOS/") + label;
    }
    return StartupItem{path, label, executable, owner, scope, true, false};
}

// A published capture taken at `at` (the sample date by default).
inline PerformanceReport report(QList<ResourceProcess> processes = {}, QList<StartupItem> items = {},
                                std::optional<int> memoryPercent = 42, Date at = sampleCaptureDate())
{
    PerformanceReport report;
    report.snapshot.capturedAt = at;
    // 16 GiB of memory; the swap in use below is 1 GiB.
    report.snapshot.physicalMemoryBytes = 17'179'869'184;
    report.snapshot.memoryAvailablePercent = memoryPercent;
    report.snapshot.swapUsedBytes = 1'073'741'824;
    // Three days and four hours, in seconds: 273,600.
    report.snapshot.systemUptime = 3 * 86'400 + 4 * 3'600;
    report.snapshot.processorCount = 8;
    report.snapshot.topProcesses = std::move(processes);
    report.startupItems = std::move(items);
    return report;
}

} // namespace performancefixture
