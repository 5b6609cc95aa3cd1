/*
 * Answers questions about the machine and its processes from /proc, sysconf, getpid, clock_gettime
 * and readlink. Text from /proc passes through a bounded reader, then through parsers that take
 * only a string view and touch no file, so a caller fetches the meminfo text once and hands it to
 * several of them. Nothing is cached or shared between calls. Failure shows as an empty optional
 * in the parsers and /proc readers, but as 0 in the functions returning plain numbers.
 */
#include "platform/SystemMetrics.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

#include <climits>

#include <time.h>
#include <unistd.h>

namespace SystemMetrics {

namespace {

constexpr qint64 maxInt64 = std::numeric_limits<qint64>::max();

// /proc files report a size of 0, so they are read to their end or to
// `limit`, whichever comes first: a strange file system cannot hand us
// something huge.
std::optional<QByteArray> readProcStart(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(limit);
    // A failed read and an empty file both give an empty array; only the error state tells them
    // apart.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> readProcFile(const QString &path)
{
    // Text beyond 1 MiB is cut off without an error.
    const std::optional<QByteArray> bytes = readProcStart(path, 1 << 20);
    return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
}

// Digits only, no sign: /proc/meminfo never prints a negative size.
std::optional<qint64> parseCount(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a digit 7 reaches exactly the maximum and passes, while 8 lowers the
        // bound to 922337203685477579 and is refused.
        if (value > (maxInt64 - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<qint64> memInfoValue(QStringView memInfo, QStringView key)
{
    for (const QStringView line : memInfo.tokenize(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        // The whole key must match, so asking for "MemTotal" is not answered by a longer key that
        // merely begins with it.
        if (colon < 0 || line.first(colon).trimmed() != key) {
            continue;
        }
        QStringView value = line.sliced(colon + 1).trimmed();
        // "16384 kB" becomes "16384"; a number without the unit is taken as it is.
        if (value.endsWith(u"kB")) {
            value = value.chopped(2).trimmed();
        }
        return parseCount(value);
    }
    return std::nullopt;
}

std::optional<int> memoryAvailablePercent(QStringView memInfo)
{
    const auto total = memInfoValue(memInfo, u"MemTotal");
    const auto available = memInfoValue(memInfo, u"MemAvailable");
    // A total of zero is refused here because it divides below.
    if (!total || !available || *total <= 0) {
        return std::nullopt;
    }
    // 128-bit so that × 100 cannot overflow.
    const __int128 percent = static_cast<__int128>(*available) * 100 / *total;
    // With 5000000 available of 16000000, 31.25 is cut to 31; more available than total gives 100.
    return int(std::clamp<__int128>(percent, 0, 100));
}

std::optional<qint64> swapUsedBytes(QStringView memInfo)
{
    const auto total = memInfoValue(memInfo, u"SwapTotal");
    const auto free = memInfoValue(memInfo, u"SwapFree");
    if (!total || !free) {
        return std::nullopt;
    }
    // The two lines are not read atomically; never report negative use.
    const __int128 used = static_cast<__int128>(std::max<qint64>(*total - *free, 0)) * 1024;
    return qint64(std::min<__int128>(used, maxInt64));
}

std::optional<double> parseUptime(QStringView text)
{
    const QStringView first = text.trimmed().split(u' ').value(0);
    bool ok = false;
    const double seconds = first.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<QString> readMemInfo()
{
    return readProcFile(QStringLiteral("/proc/meminfo"));
}

qint64 physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    const __int128 bytes = static_cast<__int128>(pages) * pageSize;
    return qint64(std::min<__int128>(bytes, maxInt64));
}

double systemUptime()
{
    const auto text = readProcFile(QStringLiteral("/proc/uptime"));
    // 0 also stands for a file that could not be read or parsed.
    return text ? parseUptime(*text).value_or(0) : 0;
}

int processorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(std::min<long>(count, std::numeric_limits<int>::max())) : 0;
}

qint32 processIdentifier()
{
    return qint32(::getpid());
}

qint64 continuousMilliseconds()
{
    // Zeroed first, so a failing clock call yields 0 rather than stack contents.
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::optional<QString> executablePath(qint64 processID)
{
    if (processID <= 0) {
        return std::nullopt;
    }
    const QByteArray link = "/proc/" + QByteArray::number(processID) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    // readlink cuts a long target silently and adds no terminator, so a completely filled buffer
    // counts as truncated.
    if (length <= 0 || size_t(length) >= sizeof target) {
        return std::nullopt;
    }
    // A name that is not UTF-8 could not be revealed faithfully.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding runs on conversion to QString; keeping the result as auto would leave hasError with
    // nothing to report yet.
    QString path = decoder.decode(QByteArrayView(target, length));
    if (decoder.hasError() || !path.startsWith(u'/')) {
        return std::nullopt;
    }
    // For an executable deleted while running, Linux appends " (deleted)" to the target, and that
    // suffix is still in this path.
    return path;
}

std::optional<QByteArray> commandLine(qint64 processID)
{
    if (processID <= 0) {
        return std::nullopt;
    }
    // A path is at most PATH_MAX bytes; the arguments after it are not needed.
    return readProcStart(QStringLiteral("/proc/%1/cmdline").arg(processID), PATH_MAX);
}

} // namespace SystemMetrics
