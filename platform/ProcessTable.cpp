#include "platform/ProcessTable.h"

#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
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
constexpr qsizetype starttimeField = 19;
constexpr qsizetype rssField = 21;

// A stat line is a few hundred bytes; a kernel worker's name makes it
// longer, never this long.
constexpr qsizetype statReadLimit = 4096;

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

bool isProcessFolder(const char *name)
{
    return *name != '\0' && std::strspn(name, "0123456789") == std::strlen(name);
}

// The whole file: /proc reports a size of 0, so it is read to its end.
std::optional<QByteArray> readStat(int procFd, const char *processFolder)
{
    const QByteArray path = QByteArray(processFolder) + "/stat";
    const UniqueFd fd(::openat(procFd, path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.isValid()) {
        return std::nullopt;
    }
    QByteArray content(statReadLimit, Qt::Uninitialized);
    qsizetype length = 0;
    while (length < content.size()) {
        const ssize_t got = ::read(fd.get(), content.data() + length, size_t(content.size() - length));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        length += got;
    }
    content.truncate(length);
    return content;
}

double nowInClockTicks()
{
    // Boot time keeps counting while the computer sleeps, as the interval does.
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9) * double(ticksPerSecond > 0 ? ticksPerSecond : 100);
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

    QList<QByteArrayView> fields;
    for (QByteArrayView rest = stat.sliced(close + 1).trimmed(); !rest.isEmpty() && fields.size() <= rssField;) {
        const qsizetype blank = rest.indexOf(' ');
        fields.append(blank < 0 ? rest : rest.first(blank));
        rest = blank < 0 ? QByteArrayView() : rest.sliced(blank + 1);
    }
    if (fields.size() <= rssField) {
        return std::nullopt;
    }
    const auto utime = parseCount(fields[utimeField]);
    const auto stime = parseCount(fields[stimeField]);
    const auto start = parseCount(fields[starttimeField]);
    // Resident pages are a signed count; a negative one reads as none.
    const QByteArrayView rss = fields[rssField];
    const auto pages = rss.startsWith('-') ? std::optional<quint64>(0) : parseCount(rss);
    if (!utime || !stime || !start || !pages || *utime > std::numeric_limits<quint64>::max() - *stime) {
        return std::nullopt;
    }

    ProcessStat process;
    process.processID = qint32(*processID);
    // Truncated at 15 bytes, the name may end in part of a character: that
    // part reads as a replacement character instead of failing the reading.
    process.name = QString::fromUtf8(stat.sliced(open + 1, close - open - 1));
    process.cpuTicks = *utime + *stime;
    process.startTicks = *start;
    const quint64 maximumPages = quint64(std::numeric_limits<qint64>::max() / std::max<qint64>(pageSize, 1));
    process.residentBytes = qint64(std::min(*pages, maximumPages)) * std::max<qint64>(pageSize, 1);
    return process;
}

std::optional<ProcessTable> ProcessTable::read()
{
    const UniqueFd procFd(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!procFd.isValid()) {
        return std::nullopt;
    }
    // The listing gets its own descriptor: closedir closes it.
    DIR *listing = ::fdopendir(::dup(procFd.get()));
    if (listing == nullptr) {
        return std::nullopt;
    }
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    ProcessTable table;
    table.readAtTicks = nowInClockTicks();
    while (const dirent *entry = ::readdir(listing)) {
        if (!isProcessFolder(entry->d_name)) {
            continue;
        }
        if (const std::optional<QByteArray> stat = readStat(procFd.get(), entry->d_name)) {
            if (std::optional<ProcessStat> process = parseStat(*stat, pageSize > 0 ? pageSize : 4096)) {
                table.processes.append(std::move(*process));
            }
        }
    }
    ::closedir(listing);
    return table;
}
