#pragma once

#include "features/performance/PerformanceModels.h"
#include "platform/FileWalker.h"
#include "platform/ProcessRunner.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// What a startup folder holds: launchd property lists, or the desktop's
// autostart entries ("*.desktop").
enum class StartupFolderKind { launchd, autostart };

// A folder of startup definitions and the scope its items get.
struct StartupFolder final {
    QString path;
    StartupItemScope scope = StartupItemScope::user;
    StartupFolderKind kind = StartupFolderKind::launchd;
};

// Takes one reading of what the computer is doing. Stateless: every capture
// reads everything afresh, and the sources are replaceable so tests can
// feed canned output, a failing or hanging tool and temporary folders.
class PerformanceService final {
public:
    using ToolRunner =
        std::function<ProcessRunner::Result(const QString &program, const QStringList &arguments)>;
    using MemoryInformationReader = std::function<std::optional<QString>()>;
    using ExecutableResolver = std::function<std::optional<QString>(qint32 processID)>;

    struct Sources final {
        // Runs "/bin/ps"; by default with ProcessRunner's limits of 10
        // seconds and 4 MiB of output.
        ToolRunner runTool;
        // The text of /proc/meminfo, the source of memory and swap.
        MemoryInformationReader readMemoryInformation;
        // The executable of a listed process (ps names only its command).
        ExecutableResolver resolveExecutable;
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

    // Blocks until every reading is taken; never fails as a whole.
    PerformanceReport capture() const;

    // The steps below are pure and public so they can be fed canned input.

    // The output of a tool that exited with 0 and wrote valid UTF-8.
    static std::optional<QString> toolOutput(const ProcessRunner::Result &result);
    // Processes taken from one listing at most: the busiest ones. A desktop
    // runs a few hundred and a busy server a few thousand; the bound keeps
    // a tool listing millions (or lying) from costing a refresh its
    // memory, its time (each one's executable is looked up) and the
    // screen's list.
    static constexpr qsizetype maximumProcessCount = 10'000;

    // Every process of a "pid=,pcpu=,rss=,comm=" listing except ours and
    // the listing tool's own, busiest first; at most maximumProcessCount,
    // the busiest.
    static QList<ResourceProcess> parseProcessListing(QStringView listing, qint32 ownProcessID,
                                                      qint64 toolProcessID);
    static std::optional<StartupItem> parseStartupItem(const QString &path, StartupItemScope scope);
    // An autostart entry as a startup item labelled by its Name (else its
    // file name); none for a hidden entry.
    static std::optional<StartupItem> parseAutostartItem(const QString &path, StartupItemScope scope);
    // The outermost ".app" folder on the executable's path, without ".app".
    static std::optional<QString> owningApplicationName(const QString &executable);

private:
    struct StartupReading final {
        QList<StartupItem> items;
        QList<QString> issues;
    };

    std::optional<QList<ResourceProcess>> topProcesses() const;
    StartupReading startupItems() const;
    // The "*.desktop" entries of one autostart folder whose names no more
    // important folder had; every listed name then hides later ones.
    static void appendAutostartItems(const QList<QString> &listed, StartupItemScope scope,
                                     QSet<QString> &seenNames, QList<StartupItem> &items);

    Sources m_sources;
};
