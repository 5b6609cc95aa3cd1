#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Memory, uptime and processor facts of the running system. Readers of
// /proc are kept thin; the parsing is pure so it can be fed canned text.
namespace SystemMetrics {

// The value of the first line whose key (text before the first ":") is
// `key`, in the unit the file uses (kB). None when there is no such line or
// its value is not a whole number, optionally followed by "kB"; later lines
// with the same key are never tried.
std::optional<qint64> memInfoValue(QStringView memInfo, QStringView key);

// floor(MemAvailable × 100 / MemTotal), clamped to 0–100.
std::optional<int> memoryAvailablePercent(QStringView memInfo);

// (SwapTotal − SwapFree) × 1024 bytes; a system without swap gives 0.
std::optional<qint64> swapUsedBytes(QStringView memInfo);

// The first field of /proc/uptime in seconds.
std::optional<double> parseUptime(QStringView text);

// The text of /proc/meminfo; none when it cannot be read.
std::optional<QString> readMemInfo();

qint64 physicalMemoryBytes();
double systemUptime();
int processorCount();
qint32 processIdentifier();

// Milliseconds on a clock that keeps counting while the computer sleeps.
qint64 continuousMilliseconds();

// The target of /proc/<pid>/exe: none when it cannot be read (another
// user's process, a kernel thread, a process that has ended).
std::optional<QString> executablePath(qint64 processID);

// The start of /proc/<pid>/cmdline, its arguments each ended by a NUL:
// enough for the program's path. Empty for a kernel thread; none when it
// cannot be read.
std::optional<QByteArray> commandLine(qint64 processID);

} // namespace SystemMetrics
