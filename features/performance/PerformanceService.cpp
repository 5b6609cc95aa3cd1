#include "features/performance/PerformanceService.h"

#include "features/performance/AutostartEntry.h"
#include "platform/BoundedFile.h"
#include "platform/FileStat.h"
#include "platform/PathUtils.h"
#include "platform/PropertyList.h"
#include "platform/StandardLocations.h"
#include "platform/SystemMetrics.h"

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QStringDecoder>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString processTool = QStringLiteral("/bin/ps");
const QStringList processToolArguments{QStringLiteral("-A"), QStringLiteral("-o"),
                                       QStringLiteral("pid=,pcpu=,rss=,comm=")};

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

QString startupFolderIssue(StartupItemScope scope)
{
    return QString(u"Could not read " + rawValue(scope).toLower() + u" background-item definitions.");
}

// Blanks, tabs and other spaces, but not line breaks.
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedHorizontally(QStringView text)
{
    while (!text.isEmpty() && isHorizontalSpace(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isHorizontalSpace(text.back())) {
        text.chop(1);
    }
    return text;
}

// An optional sign, then base-10 digits only, within the range of T.
template <typename T>
std::optional<T> parseInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Accumulated as a negative number so that the minimum value fits.
    constexpr T minimum = std::numeric_limits<T>::min();
    T value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const T digit = T(c.unicode() - u'0');
        if (value < (minimum + digit) / 10) {
            return std::nullopt;
        }
        value = T(value * 10 - digit);
    }
    if (!negative) {
        if (value == minimum) {
            return std::nullopt;
        }
        value = T(-value);
    }
    return value;
}

// Up to three leading fields split at runs of blanks, and the rest of the
// line whole, so that a command with blanks in its path stays one field.
QList<QStringView> splitFields(QStringView line)
{
    QList<QStringView> fields;
    qsizetype at = 0;
    while (fields.size() < 3 && at < line.size()) {
        qsizetype end = at;
        while (end < line.size() && !isHorizontalSpace(line[end])) {
            ++end;
        }
        fields.append(line.sliced(at, end - at));
        at = end;
        while (at < line.size() && isHorizontalSpace(line[at])) {
            ++at;
        }
    }
    if (fields.size() == 3 && at < line.size()) {
        fields.append(line.sliced(at));
    }
    return fields;
}

QString lastPathComponent(const QString &path)
{
    QStringView trimmed(path);
    while (trimmed.endsWith(u'/')) {
        trimmed.chop(1);
    }
    return trimmed.sliced(trimmed.lastIndexOf(u'/') + 1).toString();
}

std::optional<ResourceProcess> parseProcessLine(QStringView line, qint32 ownProcessID,
                                                qint64 toolProcessID)
{
    const QList<QStringView> fields = splitFields(trimmedHorizontally(line));
    if (fields.size() < 4) {
        return std::nullopt;
    }
    const auto processID = parseInteger<qint32>(fields[0]);
    if (!processID || *processID == ownProcessID
        || (toolProcessID > 0 && *processID == toolProcessID)) {
        return std::nullopt;
    }
    bool cpuOk = false;
    const double cpu = fields[1].toDouble(&cpuOk);
    // A NaN would break the ordering of the whole list.
    if (!cpuOk || !std::isfinite(cpu)) {
        return std::nullopt;
    }
    const auto residentKiB = parseInteger<qint64>(fields[2]);
    if (!residentKiB) {
        return std::nullopt;
    }

    ResourceProcess process;
    process.processID = *processID;
    const QString command = fields[3].toString();
    // On Linux the command is a bare name that may itself hold "/" (kernel
    // threads such as "kworker/0:1"): only an absolute path is split.
    if (command.startsWith(u'/')) {
        process.executablePath = command;
        process.name = lastPathComponent(command);
    }
    if (process.name.isEmpty()) {
        process.name = command;
    }
    process.cpuPercent = std::max(cpu, 0.0);
    constexpr qint64 maximumKiB = std::numeric_limits<qint64>::max() / 1024;
    process.memoryBytes =
        *residentKiB < 1 ? 0 : std::min(*residentKiB, maximumKiB) * 1024;
    return process;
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
    sources.runTool = [](const QString &program, const QStringList &arguments) {
        return ProcessRunner::run(program, arguments);
    };
    sources.readMemoryInformation = &SystemMetrics::readMemInfo;
    sources.resolveExecutable = [](qint32 processID) { return SystemMetrics::executablePath(processID); };
    sources.startupFolders = defaultStartupFolders(StandardLocations::homeDirectory());
    const StandardLocations::AutostartFolders autostart = StandardLocations::autostartFolders();
    sources.startupFolders.append(autostartStartupFolders(autostart.user, autostart.allUsers));
    return sources;
}

QList<StartupFolder> PerformanceService::autostartStartupFolders(const QString &userFolder,
                                                                 const QStringList &allUsersFolders)
{
    QList<StartupFolder> folders{{userFolder, StartupItemScope::user, StartupFolderKind::autostart}};
    for (const QString &folder : allUsersFolders) {
        folders.append({folder, StartupItemScope::allUsers, StartupFolderKind::autostart});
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

PerformanceReport PerformanceService::capture() const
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

    if (auto processes = topProcesses()) {
        snapshot.topProcesses = std::move(*processes);
    } else {
        report.issues.append(processIssue());
    }

    StartupReading startup = startupItems();
    report.startupItems = std::move(startup.items);
    report.issues.append(startup.issues);

    snapshot.capturedAt = Date::now();
    snapshot.physicalMemoryBytes = SystemMetrics::physicalMemoryBytes();
    snapshot.systemUptime = SystemMetrics::systemUptime();
    snapshot.processorCount = SystemMetrics::processorCount();
    return report;
}

std::optional<QString> PerformanceService::toolOutput(const ProcessRunner::Result &result)
{
    if (!result.succeeded()) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(result.output);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QList<ResourceProcess> PerformanceService::parseProcessListing(QStringView listing,
                                                               qint32 ownProcessID,
                                                               qint64 toolProcessID)
{
    // Busiest first, then by memory, then in the listing's order.
    struct Ranked {
        ResourceProcess process;
        qsizetype line = 0;
    };
    const auto busier = [](const Ranked &a, const Ranked &b) {
        if (a.process.cpuPercent != b.process.cpuPercent) {
            return a.process.cpuPercent > b.process.cpuPercent;
        }
        if (a.process.memoryBytes != b.process.memoryBytes) {
            return a.process.memoryBytes > b.process.memoryBytes;
        }
        return a.line < b.line;
    };
    const auto keepBusiest = [&busier](std::vector<Ranked> &ranked) {
        const auto kept = ranked.begin() + maximumProcessCount;
        std::nth_element(ranked.begin(), kept, ranked.end(), busier);
        ranked.erase(kept, ranked.end());
    };
    std::vector<Ranked> ranked;
    qsizetype line = 0;
    for (const QStringView text : listing.tokenize(u'\n', Qt::SkipEmptyParts)) {
        if (auto process = parseProcessLine(text, ownProcessID, toolProcessID)) {
            ranked.push_back({std::move(*process), line++});
            // Never more than twice the kept number at once, however long
            // the listing.
            if (ranked.size() == size_t(2 * maximumProcessCount)) {
                keepBusiest(ranked);
            }
        }
    }
    if (ranked.size() > size_t(maximumProcessCount)) {
        keepBusiest(ranked);
    }
    std::sort(ranked.begin(), ranked.end(), busier);
    QList<ResourceProcess> processes;
    processes.reserve(qsizetype(ranked.size()));
    for (Ranked &entry : ranked) {
        processes.append(std::move(entry.process));
    }
    return processes;
}

std::optional<QList<ResourceProcess>> PerformanceService::topProcesses() const
{
    if (!m_sources.runTool) {
        return std::nullopt;
    }
    const ProcessRunner::Result result = m_sources.runTool(processTool, processToolArguments);
    const std::optional<QString> listing = toolOutput(result);
    if (!listing) {
        return std::nullopt;
    }
    QList<ResourceProcess> processes =
        parseProcessListing(*listing, SystemMetrics::processIdentifier(), result.processId);
    if (m_sources.resolveExecutable) {
        for (ResourceProcess &process : processes) {
            if (!process.executablePath) {
                process.executablePath = m_sources.resolveExecutable(process.processID);
            }
        }
    }
    return processes;
}

PerformanceService::StartupReading PerformanceService::startupItems() const
{
    StartupReading reading;
    // Autostart file names already seen in a more important folder.
    QSet<QString> autostartNames;
    for (const StartupFolder &folder : m_sources.startupFolders) {
        // Links are followed here, so a dangling link counts as missing:
        // a missing folder is the usual case on Linux, not a problem.
        if (!readFileStatFollowingLinks(folder.path).stat) {
            continue;
        }
        QList<QString> listed;
        bool listingFailed = false;
        WalkOptions options;
        options.skipHidden = true;
        options.maxDepth = 1;
        m_sources.walker.walk(
            folder.path, options,
            [&listed](const WalkItem &item) {
                listed.append(item.path);
                return WalkAction::skipDescendants;
            },
            [&listingFailed](const WalkError &error) {
                // Names that cannot be decoded are simply not listed; only
                // the folder itself failing counts.
                if (error.depth == 0) {
                    listingFailed = true;
                }
            });
        if (listingFailed) {
            const QString issue = startupFolderIssue(folder.scope);
            // Several all-users autostart folders share one sentence.
            if (!reading.issues.contains(issue)) {
                reading.issues.append(issue);
            }
            continue;
        }
        if (folder.kind == StartupFolderKind::autostart) {
            appendAutostartItems(listed, folder.scope, autostartNames, reading.items);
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

void PerformanceService::appendAutostartItems(const QList<QString> &listed, StartupItemScope scope,
                                              QSet<QString> &seenNames, QList<StartupItem> &items)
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
        if (auto item = parseAutostartItem(path, scope)) {
            items.append(std::move(*item));
        }
    }
    seenNames.unite(namesHere);
}

std::optional<StartupItem> PerformanceService::parseAutostartItem(const QString &path,
                                                                  StartupItemScope scope)
{
    // Links, non-regular files and huge files are refused by the reader.
    const std::optional<QByteArray> content = BoundedFile::read(path, maximumDefinitionSize);
    if (!content) {
        return std::nullopt;
    }
    const std::optional<AutostartEntry> entry = AutostartEntry::parse(*content);
    // A hidden entry is a deleted one; its name has already been counted.
    if (!entry || entry->hidden) {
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
    item.runsAtLoad = entry->startsAtLogin;
    item.keepsAlive = false;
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
