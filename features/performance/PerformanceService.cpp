#include "features/performance/PerformanceService.h"

#include "features/performance/AutostartEntry.h"
#include "platform/BoundedFile.h"
#include "platform/DesktopSession.h"
#include "platform/FileStat.h"
#include "platform/PathUtils.h"
#include "platform/PropertyList.h"
#include "platform/StandardLocations.h"
#include "platform/SystemMetrics.h"

#include <QCollator>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QVariantMap>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

QString memoryIssue()
{
    return QStringLiteral("Memory availability could not be read on this computer.");
}

QString swapIssue()
{
    return QStringLiteral("Swap use could not be read on this computer.");
}

QString processIssue()
{
    return QStringLiteral("Process activity is unavailable. Other performance details are still valid.");
}

// An autostart folder holds entries, not the launchd definitions the
// sentence otherwise names.
QString startupFolderIssue(const StartupFolder &folder)
{
    const QString what =
        folder.kind == StartupItemKind::autostart ? QStringLiteral("autostart entries") : QStringLiteral("background-item definitions");
    return QString(u"Could not read " + rawValue(folder.scope).toLower() + u' ' + what + u'.');
}

// An autostart folder whose reading a bound ended part-way, or one the
// reading never reached.
QString autostartCutIssue(StartupItemScope scope)
{
    return QString(u"Could not read some " + rawValue(scope).toLower() + u" autostart entries.");
}

bool hasPlistExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && QStringView(name).sliced(dot + 1).compare(u"plist", Qt::CaseInsensitive) == 0;
}

std::optional<bool> booleanValue(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return value.toBool();
}

// The first argument, only when the arguments are a non-empty list of texts.
std::optional<QString> firstProgramArgument(const QVariantMap &map)
{
    const QVariant value = map.value(QStringLiteral("ProgramArguments"));
    if (value.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    const QVariantList arguments = value.toList();
    const bool allTexts = std::all_of(arguments.cbegin(), arguments.cend(), [](const QVariant &v) {
        return v.typeId() == QMetaType::QString;
    });
    if (arguments.isEmpty() || !allTexts) {
        return std::nullopt;
    }
    return arguments.constFirst().toString();
}

const QString autostartExtension = QStringLiteral(".desktop");

// The same limit as for property lists.
constexpr qint64 maximumDefinitionSize = PropertyList::maximumFileSize;

QString fileName(const QString &path) { return path.sliced(path.lastIndexOf(u'/') + 1); }

} // namespace

PerformanceService::PerformanceService() : PerformanceService(systemSources()) {}

PerformanceService::PerformanceService(Sources sources) : m_sources(std::move(sources)) {}

PerformanceService::Sources PerformanceService::systemSources()
{
    Sources sources;
    sources.readProcessTable = &ProcessTable::read;
    sources.waitBetweenReadings = [](std::stop_token stop) { return waitInterval(std::move(stop), processInterval); };
    sources.readMemoryInformation = &SystemMetrics::readMemInfo;
    sources.resolveExecutable = [](qint32 processID) { return SystemMetrics::executablePath(processID); };
    sources.readCommandLine = [](qint32 processID) { return SystemMetrics::commandLine(processID); };
    sources.autostartSession = {DesktopSession::currentDesktops(), DesktopSession::executableSearchPath()};
    sources.startupFolders = defaultStartupFolders(StandardLocations::homeDirectory());
    const StandardLocations::AutostartFolders autostart = StandardLocations::autostartFolders();
    sources.startupFolders.append(autostartStartupFolders(autostart.user, autostart.allUsers));
    return sources;
}

QList<StartupFolder> PerformanceService::autostartStartupFolders(const QString &userFolder,
                                                                 const QStringList &allUsersFolders)
{
    QList<StartupFolder> folders{{userFolder, StartupItemScope::user, StartupItemKind::autostart}};
    for (const QString &folder : allUsersFolders) {
        folders.append({folder, StartupItemScope::allUsers, StartupItemKind::autostart});
    }
    return folders;
}

QList<StartupFolder> PerformanceService::defaultStartupFolders(const QString &home)
{
    return {
        {QString(home + u"/Library/LaunchAgents"), StartupItemScope::user},
        {QStringLiteral("/Library/LaunchAgents"), StartupItemScope::allUsers},
        {QStringLiteral("/Library/LaunchDaemons"), StartupItemScope::system},
    };
}

PerformanceReport PerformanceService::capture(std::stop_token stop) const
{
    PerformanceReport report;
    PerformanceSnapshot &snapshot = report.snapshot;

    // Both readings come from one read of the file, so they agree in time.
    const std::optional<QString> memInfo =
        m_sources.readMemoryInformation ? m_sources.readMemoryInformation() : std::nullopt;
    if (memInfo) {
        snapshot.memoryAvailablePercent = SystemMetrics::memoryAvailablePercent(*memInfo);
        snapshot.swapUsedBytes = SystemMetrics::swapUsedBytes(*memInfo);
    }
    if (!snapshot.memoryAvailablePercent) {
        report.issues.append(memoryIssue());
    }
    if (!snapshot.swapUsedBytes) {
        report.issues.append(swapIssue());
    }

    if (auto processes = topProcesses(stop)) {
        snapshot.topProcesses = std::move(*processes);
    } else {
        report.issues.append(processIssue());
    }

    StartupReading startup = startupItems(stop);
    report.startupItems = std::move(startup.items);
    report.issues.append(startup.issues);

    snapshot.capturedAt = Date::now();
    snapshot.physicalMemoryBytes = SystemMetrics::physicalMemoryBytes();
    snapshot.systemUptime = SystemMetrics::systemUptime();
    snapshot.processorCount = SystemMetrics::processorCount();
    return report;
}

bool PerformanceService::waitInterval(std::stop_token stop, std::chrono::milliseconds interval)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // Nothing but a stop wakes it before the interval ends.
    woken.wait_for(lock, stop, interval, [] { return false; });
    return !stop.stop_requested();
}

QList<ResourceProcess> PerformanceService::processesBetween(const ProcessTable &before,
                                                            const ProcessTable &after, qint32 ownProcessID)
{
    QHash<qint32, const ProcessStat *> earlier;
    earlier.reserve(before.processes.size());
    for (const ProcessStat &process : before.processes) {
        earlier.insert(process.processID, &process);
    }

    QList<ResourceProcess> processes;
    processes.reserve(after.processes.size());
    for (const ProcessStat &now : after.processes) {
        if (now.processID == ownProcessID) {
            continue;
        }
        // Each process over the time between its own two reads: a table
        // read under load takes long, and one read late in the second
        // table has had more time than the tables' interval.
        const double until = now.readSpan ? now.readSpan->until : after.readAtTicks;
        const ProcessStat *then = earlier.value(now.processID);
        // An identifier given to a new process must not inherit the ended
        // one's time.
        const bool readTwice = then && then->startTicks == now.startTicks;
        double usedTicks = 0;
        double elapsedTicks = 0;
        if (readTwice) {
            elapsedTicks = until - (then->readSpan ? then->readSpan->from : before.readAtTicks);
            usedTicks = now.cpuTicks > then->cpuTicks ? double(now.cpuTicks - then->cpuTicks) : 0;
        } else {
            // One that started since the first reading counts from its
            // start. One already running then (the reading missed it) counts
            // from that reading: its average share since its start for that
            // time, never its whole life at once.
            elapsedTicks = until - before.readAtTicks;
            usedTicks = double(now.cpuTicks);
            const double lifeTicks = until - double(now.startTicks);
            if (double(now.startTicks) < before.readAtTicks && lifeTicks > 0) {
                usedTicks *= elapsedTicks / lifeTicks;
            }
        }
        double cpuPercent = elapsedTicks > 0 ? usedTicks * 100 / elapsedTicks : 0;
        // Threads cannot use more than all of their time. The kernel rounds
        // user and system time down to whole ticks in every reading, and a
        // thread running elsewhere may not yet be charged its last tick:
        // that much above the bound is the readings' own error. More is real
        // (threads that started and ended in between are in neither count)
        // and stays.
        const qint32 threads = std::max(now.threadCount, readTwice ? then->threadCount : 0);
        if (threads > 0 && elapsedTicks > 0) {
            const double fullPercent = 100.0 * threads;
            const double errorTicks = 2.0 + threads;
            if (cpuPercent > fullPercent && (usedTicks - errorTicks) * 100 / elapsedTicks <= fullPercent) {
                cpuPercent = fullPercent;
            }
        }
        ResourceProcess process;
        process.processID = now.processID;
        process.name = now.name;
        process.cpuPercent = cpuPercent;
        process.memoryBytes = std::max<qint64>(now.residentBytes, 0);
        processes.append(std::move(process));
    }

    // Stable: ties keep the table's order.
    std::stable_sort(processes.begin(), processes.end(), [](const ResourceProcess &a, const ResourceProcess &b) {
        if (a.cpuPercent != b.cpuPercent) {
            return a.cpuPercent > b.cpuPercent;
        }
        return a.memoryBytes > b.memoryBytes;
    });
    if (processes.size() > maximumProcessCount) {
        processes.resize(maximumProcessCount);
    }
    return processes;
}

std::optional<QList<ResourceProcess>> PerformanceService::topProcesses(std::stop_token stop) const
{
    if (!m_sources.readProcessTable) {
        return std::nullopt;
    }
    const std::optional<ProcessTable> before = m_sources.readProcessTable();
    if (!before) {
        return std::nullopt;
    }
    // Stopped only at quit, when nobody sees the figures any more.
    if (m_sources.waitBetweenReadings && !m_sources.waitBetweenReadings(stop)) {
        return std::nullopt;
    }
    const std::optional<ProcessTable> after = m_sources.readProcessTable();
    if (!after) {
        return std::nullopt;
    }
    QList<ResourceProcess> processes = processesBetween(*before, *after, SystemMetrics::processIdentifier());
    for (ResourceProcess &process : processes) {
        if (m_sources.resolveExecutable) {
            process.executablePath = m_sources.resolveExecutable(process.processID);
        }
        // The table's name is the kernel's, cut at 15 bytes.
        const QByteArray commandLine = !process.executablePath && m_sources.readCommandLine
                                           ? m_sources.readCommandLine(process.processID).value_or(QByteArray())
                                           : QByteArray();
        process.name = ProcessTable::programName(process.executablePath, commandLine, process.name);
    }
    return processes;
}

struct PerformanceService::AutostartBudget final {
    qsizetype entries;
    qint64 bytes;
    DesktopSession::ProgramSearch programs;
};

PerformanceService::StartupReading PerformanceService::startupItems(std::stop_token stop) const
{
    StartupReading reading;
    const auto addIssue = [&reading](const QString &issue) {
        // Several all-users autostart folders share one sentence.
        if (!reading.issues.contains(issue)) {
            reading.issues.append(issue);
        }
    };
    // Autostart file names already seen in a more important folder.
    QSet<QString> autostartNames;
    const AutostartBounds &bounds = m_sources.autostartBounds;
    AutostartBudget budget{bounds.entries, bounds.bytes,
                           DesktopSession::ProgramSearch(m_sources.autostartSession.searchPath, bounds.programProbes)};
    // Once a bound ends the reading, the less important folders go unread:
    // their names could no longer be weighed against the unread ones.
    bool autostartCut = false;
    for (const StartupFolder &folder : m_sources.startupFolders) {
        // Links are followed here, so a dangling link counts as missing:
        // a missing folder is the usual case on Linux, not a problem.
        if (!readFileStatFollowingLinks(folder.path).stat) {
            continue;
        }
        const bool autostart = folder.kind == StartupItemKind::autostart;
        if (autostart && autostartCut) {
            addIssue(autostartCutIssue(folder.scope));
            continue;
        }
        QList<QString> listed;
        bool listingFailed = false;
        bool listingCut = false;
        WalkOptions options;
        options.skipHidden = true;
        options.maxDepth = 1;
        m_sources.walker.walk(
            folder.path, options,
            [&](const WalkItem &item) {
                if (autostart) {
                    if (budget.entries == 0) {
                        listingCut = true;
                        return WalkAction::stop;
                    }
                    --budget.entries;
                }
                listed.append(item.path);
                return WalkAction::skipDescendants;
            },
            [&listingFailed](const WalkError &error) {
                // Names that cannot be decoded are simply not listed; only
                // the folder itself failing counts.
                if (error.depth == 0) {
                    listingFailed = true;
                }
            },
            stop);
        if (listingFailed) {
            addIssue(startupFolderIssue(folder));
            continue;
        }
        if (autostart) {
            const bool complete =
                appendAutostartItems(listed, folder.scope, autostartNames, reading.items, budget, stop);
            if (listingCut || !complete || stop.stop_requested()) {
                autostartCut = true;
                addIssue(autostartCutIssue(folder.scope));
            }
            continue;
        }
        for (const QString &path : std::as_const(listed)) {
            if (!hasPlistExtension(path.sliced(path.lastIndexOf(u'/') + 1))) {
                continue;
            }
            if (auto item = parseStartupItem(path, folder.scope)) {
                reading.items.append(std::move(*item));
            }
        }
    }

    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(reading.items.begin(), reading.items.end(),
                     [&collator](const StartupItem &a, const StartupItem &b) {
                         const QString scopeA = rawValue(a.scope);
                         const QString scopeB = rawValue(b.scope);
                         if (scopeA != scopeB) {
                             return scopeA < scopeB;
                         }
                         return collator.compare(a.label, b.label) < 0;
                     });
    return reading;
}

std::optional<StartupItem> PerformanceService::parseStartupItem(const QString &path,
                                                                StartupItemScope scope)
{
    // The reader refuses links, anything but a regular file and huge files.
    const std::optional<QVariant> root = PropertyList::readFile(path);
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap definition = root->toMap();

    StartupItem item;
    item.configurationURL = path;
    item.scope = scope;
    item.label = PropertyList::textValue(definition, QStringLiteral("Label"))
                     .value_or(PathUtils::nameWithoutExtension(path));
    item.executable = PropertyList::textValue(definition, QStringLiteral("Program"));
    if (!item.executable) {
        item.executable = firstProgramArgument(definition);
    }
    if (item.executable) {
        item.ownerName = owningApplicationName(*item.executable);
    }
    item.runsAtLoad = booleanValue(definition, QStringLiteral("RunAtLoad")).value_or(false);
    const QVariant keepAlive = definition.value(QStringLiteral("KeepAlive"));
    if (keepAlive.typeId() == QMetaType::Bool) {
        item.keepsAlive = keepAlive.toBool();
    } else {
        // A dictionary of conditions still means launchd keeps it running.
        item.keepsAlive = keepAlive.typeId() == QMetaType::QVariantMap;
    }
    return item;
}

bool PerformanceService::appendAutostartItems(const QList<QString> &listed, StartupItemScope scope,
                                              QSet<QString> &seenNames, QList<StartupItem> &items,
                                              AutostartBudget &budget, std::stop_token stop) const
{
    QSet<QString> namesHere;
    for (const QString &path : listed) {
        const QString name = fileName(path);
        if (!name.endsWith(autostartExtension) || name.size() == autostartExtension.size()) {
            continue;
        }
        namesHere.insert(name);
        if (seenNames.contains(name)) {
            continue;
        }
        // Only what the whole of an entry's bytes fits in is read.
        if (budget.bytes < maximumDefinitionSize || stop.stop_requested()) {
            return false;
        }
        // Links, non-regular files and huge files are refused by the reader.
        const std::optional<QByteArray> content = BoundedFile::read(path, maximumDefinitionSize);
        if (!content) {
            continue;
        }
        budget.bytes -= content->size();
        auto item = parseAutostartItem(path, *content, scope, m_sources.autostartSession.currentDesktops,
                                       budget.programs);
        if (budget.programs.isExhausted()) {
            return false;
        }
        if (item) {
            items.append(std::move(*item));
        }
    }
    seenNames.unite(namesHere);
    return true;
}

std::optional<StartupItem> PerformanceService::parseAutostartItem(const QString &path, QByteArrayView content,
                                                                  StartupItemScope scope,
                                                                  const QStringList &currentDesktops,
                                                                  DesktopSession::ProgramSearch &programs)
{
    const std::optional<AutostartEntry> entry = AutostartEntry::parse(content);
    // A hidden entry is a deleted one; its name has already been counted.
    // The others are listed only when this session starts them.
    if (!entry || entry->hidden || !entry->enabled || !entry->isShownIn(currentDesktops)
        || (entry->tryExec && !programs.isExecutable(*entry->tryExec).value_or(false))) {
        return std::nullopt;
    }
    StartupItem item;
    item.configurationURL = path;
    item.scope = scope;
    item.label = entry->name.value_or(fileName(path).chopped(autostartExtension.size()));
    item.executable = entry->executable;
    if (item.executable) {
        item.ownerName = owningApplicationName(*item.executable);
    }
    item.runsAtLoad = true;
    item.keepsAlive = false;
    item.kind = StartupItemKind::autostart;
    return item;
}

std::optional<QString> PerformanceService::owningApplicationName(const QString &executable)
{
    const QString path = executable.startsWith(u'/')
        ? executable
        : QString(QDir::currentPath() + u'/' + executable);
    for (const QStringView component : QStringView(path).tokenize(u'/', Qt::SkipEmptyParts)) {
        if (component.endsWith(u".app", Qt::CaseInsensitive)) {
            const QStringView owner = component.chopped(4);
            return owner.isEmpty() ? std::nullopt : std::optional(owner.toString());
        }
    }
    return std::nullopt;
}
