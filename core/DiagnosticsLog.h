#pragma once

#include "core/Date.h"
#include "core/DiagnosticModels.h"
#include "platform/BundleInfo.h"
#include "platform/PlatformError.h"
#include "platform/SystemInfo.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The application's only log: a short local history of what the user's
// operations did, without messages, paths or names, mirrored after every
// change to one JSON file so it survives restarts.
//
// Main thread only: every caller records from the main thread (background
// operations record once their results are back), so there is no lock.
class QThread;

class DiagnosticsLog final {
public:
    static constexpr qsizetype maximumEvents = 250;
    static constexpr qint64 maximumFileBytes = 262'144;
    static constexpr double retentionSeconds = 604'800; // 7 days

    // The process-wide log, created on first use with defaultFile().
    static DiagnosticsLog &shared();

    // Loads what `file` holds; never writes. Without a file the log stays
    // in memory. The bundle and system values only feed the report.
    explicit DiagnosticsLog(std::optional<QString> file,
                            BundleInfo bundle = BundleInfo::main(),
                            SystemInfo::OperatingSystemVersion system = SystemInfo::operatingSystem());

    DiagnosticsLog(const DiagnosticsLog &) = delete;
    DiagnosticsLog &operator=(const DiagnosticsLog &) = delete;

    const std::optional<QString> &file() const { return m_file; }
    // False when the last write of the event file failed in some step.
    bool canPersist() const { return m_canPersist; }

    void record(DiagnosticAction action, DiagnosticOutcome outcome,
                std::optional<qint64> results = std::nullopt,
                std::optional<qint64> issues = std::nullopt,
                const std::optional<PlatformError> &error = std::nullopt,
                Date at = Date::now());
    // Records the end of a move to the Trash, at the current time.
    void recordRemoval(DiagnosticAction action, qint64 moved, qint64 failed);

    // May drop week-old events and then rewrites the file.
    QString report(Date at);
    // Removes every event and writes the empty file.
    void clear();

    // Where shared() keeps its events: nothing under a test runner or when
    // the platform has no application data folder.
    static std::optional<QString> defaultFile();
    static std::optional<QString> defaultFile(bool testRun,
                                              const std::optional<QString> &applicationSupport,
                                              const BundleInfo &bundle);

private:
    enum class ErrorCategory { network, file, system, app };
    friend struct RawValueTable<ErrorCategory>;

    struct Event final {
        Date time;
        DiagnosticAction action = DiagnosticAction::launch;
        DiagnosticOutcome outcome = DiagnosticOutcome::started;
        std::optional<qint64> results;
        std::optional<qint64> issues;
        std::optional<ErrorCategory> errorCategory;
        std::optional<qint64> errorCode;
    };

    static ErrorCategory categoryOf(const PlatformError &error);
    static std::optional<std::vector<Event>> decode(const QByteArray &data);
    static QByteArray encode(const std::vector<Event> &events);
    static QString eventLine(const Event &event);

    // The log belongs to the thread that made it (the main thread); any
    // other thread touching it ends the process, in every build.
    void requireOwnerThread() const;
    void load();
    // Returns how many events it dropped.
    qsizetype trim(Date at);
    void keepNewest();
    void persist();

    std::optional<QString> m_file;
    std::vector<Event> m_events;
    bool m_canPersist = true;
    BundleInfo m_bundle;
    SystemInfo::OperatingSystemVersion m_system;
    QThread *m_owner;
};
