#pragma once

#include "features/performance/PerformanceModels.h"
#include "platform/DesktopSession.h"
#include "platform/FileWalker.h"
#include "platform/ProcessTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// A folder of startup definitions and the scope and kind its items get.
struct StartupFolder final {
    QString path;
    StartupItemScope scope = StartupItemScope::user;
    StartupItemKind kind = StartupItemKind::launchd;
};

// What decides whether this session starts an autostart entry.
struct AutostartSession final {
    // $XDG_CURRENT_DESKTOP, most specific first.
    QStringList currentDesktops;
    // $PATH, where a TryExec program without a folder is looked up.
    QStringList searchPath;
};

// What one capture reads of the autostart folders, in all. A session starts
// a few dozen entries of a few hundred bytes each, and PATH names a few
// dozen folders: no real session comes near these. Without them a flooded
// folder cost every capture minutes, and quitting waited for it.
struct AutostartBounds final {
    // Items listed in the folders, entries or not.
    qsizetype entries = 2'000;
    // Of the entries read, each 1 MiB at most.
    qint64 bytes = 8 << 20;
    // Files examined to find TryExec programs, each name looked up once.
    qsizetype programProbes = 50'000;
};

// Takes one reading of what the computer is doing. Stateless: every capture
// reads everything afresh, and the sources are replaceable so tests can
// feed canned output, a failing or hanging tool and temporary folders.
class PerformanceService final {
public:
    using ProcessTableReader = std::function<std::optional<ProcessTable>()>;
    // Waits between the two process readings; false when asked to stop.
    using IntervalWait = std::function<bool(std::stop_token)>;
    using MemoryInformationReader = std::function<std::optional<QString>()>;
    using ExecutableResolver = std::function<std::optional<QString>(qint32 processID)>;
    using CommandLineReader = std::function<std::optional<QByteArray>(qint32 processID)>;

    struct Sources final {
        // Every process's CPU time, resident memory and name; read twice
        // per capture, so that the CPU figure is a share over that interval.
        ProcessTableReader readProcessTable;
        // By default waitInterval(stop, processInterval); none waits not at all.
        IntervalWait waitBetweenReadings;
        // The text of /proc/meminfo, the source of memory and swap.
        MemoryInformationReader readMemoryInformation;
        // The executable of a listed process (the process table names only
        // its command), which also names it.
        ExecutableResolver resolveExecutable;
        // The command line of a listed process whose executable is not
        // known, which then names it; else the table's name stays.
        CommandLineReader readCommandLine;
        AutostartSession autostartSession;
        AutostartBounds autostartBounds;
        // In the order their issues are reported. Autostart folders come
        // most important first: an entry hides later ones of the same name.
        QList<StartupFolder> startupFolders;
        FileWalker walker;
    };

    // The running system's sources.
    PerformanceService();
    explicit PerformanceService(Sources sources);

    static Sources systemSources();
    // "Library/LaunchAgents" in `home`, "/Library/LaunchAgents",
    // "/Library/LaunchDaemons".
    static QList<StartupFolder> defaultStartupFolders(const QString &home);
    // The user's autostart folder, then the all-users ones.
    static QList<StartupFolder> autostartStartupFolders(const QString &userFolder,
                                                       const QStringList &allUsersFolders);

    // Blocks until every reading is taken, about `processInterval` at
    // least; never fails as a whole. A stop ends the wait between the two
    // process readings at once and leaves the processes unread: it comes
    // only at quit.
    PerformanceReport capture(std::stop_token stop = {}) const;

    // The interval over which a process's CPU share is measured, as a
    // system monitor shows it.
    static constexpr std::chrono::milliseconds processInterval{1000};
    // Sleeps `interval`; returns false at once when a stop is asked for.
    static bool waitInterval(std::stop_token stop, std::chrono::milliseconds interval);

    // The steps below are pure and public so they can be fed canned input.

    // Processes taken from one reading at most: the busiest ones. A desktop
    // runs a few hundred and a busy server a few thousand; the bound keeps
    // a huge table from costing a refresh its time (each one's executable
    // is looked up) and the screen's list.
    static constexpr qsizetype maximumProcessCount = 10'000;

    // Every process of `after` except ours, with the share of one CPU it
    // used between its own reads in `before` and `after` (100 is one CPU
    // fully busy; never more than its threads could use, beyond what the
    // kernel's rounding explains): a process `before` lacks counts from its
    // start, or from `before` when it had started by then; one `after` lacks
    // is gone. Busiest first, then by memory, then in the table's order; at
    // most maximumProcessCount, the busiest.
    static QList<ResourceProcess> processesBetween(const ProcessTable &before, const ProcessTable &after,
                                                   qint32 ownProcessID);
    static std::optional<StartupItem> parseStartupItem(const QString &path, StartupItemScope scope);
    // An autostart entry's content as a startup item labelled by its Name
    // (else its file name); none for an entry the session does not start
    // (hidden, disabled, meant for other desktops, or its TryExec program
    // missing), and none when `programs` could not look that program up
    // (it is exhausted then).
    static std::optional<StartupItem> parseAutostartItem(const QString &path, QByteArrayView content,
                                                         StartupItemScope scope,
                                                         const QStringList &currentDesktops,
                                                         DesktopSession::ProgramSearch &programs);
    // The outermost ".app" folder on the executable's path, without ".app".
    static std::optional<QString> owningApplicationName(const QString &executable);

private:
    struct StartupReading final {
        QList<StartupItem> items;
        QList<QString> issues;
    };

    // What remains of the bounds while one capture reads autostart folders.
    struct AutostartBudget;

    std::optional<QList<ResourceProcess>> topProcesses(std::stop_token stop) const;
    StartupReading startupItems(std::stop_token stop) const;
    // The "*.desktop" entries of one autostart folder whose names no more
    // important folder had; every listed name then hides later ones. False
    // when the budget (or a stop) ended the reading before the last entry.
    bool appendAutostartItems(const QList<QString> &listed, StartupItemScope scope, QSet<QString> &seenNames,
                              QList<StartupItem> &items, AutostartBudget &budget, std::stop_token stop) const;

    Sources m_sources;
};
