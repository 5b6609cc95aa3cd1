#include "platform/ProcessTable.h"

#include "platform/BoundedFile.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

// Fields counted from the state, the first one after the name.
constexpr qsizetype utimeField = 11;
constexpr qsizetype stimeField = 12;
constexpr qsizetype threadsField = 17;
constexpr qsizetype starttimeField = 19;
constexpr qsizetype rssField = 21;

// A stat line is a few hundred bytes; a kernel worker's name makes it
// longer, never this long. statm is shorter still.
constexpr qint64 processFileReadLimit = 4096;

// Digits only, within the range of quint64.
std::optional<quint64> parseCount(QByteArrayView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const quint64 digit = quint64(c - '0');
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Up to `count` blank-separated fields from the start of `text`.
QList<QByteArrayView> leadingFields(QByteArrayView text, qsizetype count)
{
    QList<QByteArrayView> fields;
    for (QByteArrayView rest = text.trimmed(); !rest.isEmpty() && fields.size() < count;) {
        const qsizetype blank = rest.indexOf(' ');
        fields.append(blank < 0 ? rest : rest.first(blank));
        rest = blank < 0 ? QByteArrayView() : rest.sliced(blank + 1);
    }
    return fields;
}

// A count of pages in bytes. The kernel prints it signed; a negative one
// reads as 0.
std::optional<qint64> residentBytes(QByteArrayView pagesText, qint64 pageSize)
{
    const auto pages = pagesText.startsWith('-') ? std::optional<quint64>(0) : parseCount(pagesText);
    if (!pages) {
        return std::nullopt;
    }
    const qint64 size = std::max<qint64>(pageSize, 1);
    return qint64(std::min(*pages, quint64(std::numeric_limits<qint64>::max() / size))) * size;
}

bool isProcessFolder(const char *name)
{
    return *name != '\0' && std::strspn(name, "0123456789") == std::strlen(name);
}

double nowInClockTicks(double ticksPerSecond)
{
    // Boot time keeps counting while the computer sleeps, as the interval does.
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9) * ticksPerSecond;
}

} // namespace

std::optional<ProcessStat> ProcessTable::parseStat(QByteArrayView stat, qint64 pageSize)
{
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 2 || close < open || stat[open - 1] != ' ') {
        return std::nullopt;
    }
    const std::optional<quint64> processID = parseCount(stat.first(open - 1));
    if (!processID || *processID == 0 || *processID > quint64(std::numeric_limits<qint32>::max())) {
        return std::nullopt;
    }

    const QList<QByteArrayView> fields = leadingFields(stat.sliced(close + 1), rssField + 1);
    if (fields.size() <= rssField) {
        return std::nullopt;
    }
    const auto utime = parseCount(fields[utimeField]);
    const auto stime = parseCount(fields[stimeField]);
    const auto threads = parseCount(fields[threadsField]);
    const auto start = parseCount(fields[starttimeField]);
    const auto resident = residentBytes(fields[rssField], pageSize);
    if (!utime || !stime || !threads || !start || !resident
        || *utime > std::numeric_limits<quint64>::max() - *stime) {
        return std::nullopt;
    }

    ProcessStat process;
    process.processID = qint32(*processID);
    // Truncated at 15 bytes, the name may end in part of a character: that
    // part reads as a replacement character instead of failing the reading.
    process.name = QString::fromUtf8(stat.sliced(open + 1, close - open - 1));
    process.cpuTicks = *utime + *stime;
    process.startTicks = *start;
    process.residentBytes = *resident;
    process.threadCount = qint32(std::min<quint64>(*threads, quint64(std::numeric_limits<qint32>::max())));
    return process;
}

std::optional<qint64> ProcessTable::parseStatmResident(QByteArrayView statm, qint64 pageSize)
{
    // The size, then the resident pages.
    const QList<QByteArrayView> fields = leadingFields(statm, 2);
    return fields.size() == 2 ? residentBytes(fields[1], pageSize) : std::nullopt;
}

QString ProcessTable::programName(const std::optional<QString> &executablePath, QByteArrayView commandLine,
                                  const QString &kernelName)
{
    if (executablePath) {
        QStringView path = *executablePath;
        // The kernel marks an executable removed since it started (replaced
        // by an upgrade, most often); the program's name is without it.
        constexpr QStringView deleted = u" (deleted)";
        if (path.endsWith(deleted)) {
            path.chop(deleted.size());
        }
        const QStringView name = path.sliced(path.lastIndexOf(u'/') + 1);
        if (!name.isEmpty()) {
            return name.toString();
        }
    }
    // Arguments end in NUL. A program that retitles itself writes one
    // argument with blanks ("sshd: alice@pts/0", "nginx: worker process"),
    // whose first word, less the colon, is the program.
    const auto endsWord = [](char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n'; };
    qsizetype end = 0;
    while (end < commandLine.size() && !endsWord(commandLine[end])) {
        ++end;
    }
    QByteArrayView word = commandLine.first(end);
    word = word.sliced(word.lastIndexOf('/') + 1);
    if (word.endsWith(':')) {
        word.chop(1);
    }
    // Kernel threads and processes that have ended have no command line.
    return word.isEmpty() ? kernelName : QString::fromUtf8(word);
}

std::optional<ProcessTable> ProcessTable::read()
{
    const UniqueFd procFd(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!procFd.isValid()) {
        return std::nullopt;
    }
    // The listing gets its own descriptor, which closedir closes.
    UniqueFd listingFd(::dup(procFd.get()));
    DIR *listing = listingFd.isValid() ? ::fdopendir(listingFd.get()) : nullptr;
    if (listing == nullptr) {
        return std::nullopt;
    }
    listingFd.release();
    const long systemPageSize = ::sysconf(_SC_PAGESIZE);
    const qint64 pageSize = systemPageSize > 0 ? systemPageSize : 4096;
    const long clockTicks = ::sysconf(_SC_CLK_TCK);
    const double ticksPerSecond = clockTicks > 0 ? double(clockTicks) : 100;
    ProcessTable table;
    table.readAtTicks = nowInClockTicks(ticksPerSecond);
    while (const dirent *entry = ::readdir(listing)) {
        if (!isProcessFolder(entry->d_name)) {
            continue;
        }
        const QByteArray folder(entry->d_name);
        // The clock on both sides of the read: a reader that waits for a
        // CPU between the kernel's sample and its own clock must not make
        // the interval look shorter than the time it measures.
        const double from = nowInClockTicks(ticksPerSecond);
        const std::optional<QByteArray> stat = BoundedFile::readAt(procFd.get(), folder + "/stat", processFileReadLimit);
        const double until = nowInClockTicks(ticksPerSecond);
        std::optional<ProcessStat> process = stat ? parseStat(*stat, pageSize) : std::nullopt;
        if (!process) {
            continue;
        }
        process->readSpan = TickSpan{from, until};
        // stat's resident count is the kernel's quick estimate, a few per
        // cent off; statm's is the one system monitors show.
        if (const auto statm = BoundedFile::readAt(procFd.get(), folder + "/statm", processFileReadLimit)) {
            process->residentBytes = parseStatmResident(*statm, pageSize).value_or(process->residentBytes);
        }
        table.processes.append(std::move(*process));
    }
    ::closedir(listing);
    return table;
}
