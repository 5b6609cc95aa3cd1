#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// A stretch of the clock of ProcessTable::readAtTicks.
struct TickSpan final {
    double from = 0;
    double until = 0;

    friend bool operator==(const TickSpan &, const TickSpan &) = default;
};

// One process as /proc/<pid>/stat shows it.
struct ProcessStat final {
    qint32 processID = 0;
    // The kernel's name of the command (at most 15 bytes), never a path.
    QString name;
    // utime + stime of all its threads, in clock ticks.
    quint64 cpuTicks = 0;
    // When it started, in clock ticks after boot: an identifier reused by a
    // new process within one interval must not inherit the old one's time.
    quint64 startTicks = 0;
    qint64 residentBytes = 0;
    // Its threads at that moment; 0 when not known.
    qint32 threadCount = 0;
    // While its stat was read: the kernel took its CPU time somewhere within
    // it. A table read under load takes a while, so each process has its own;
    // none in a table made by hand, where the table's time stands for it.
    std::optional<TickSpan> readSpan = std::nullopt;

    friend bool operator==(const ProcessStat &, const ProcessStat &) = default;
};

// Every process of the system at one moment, read from /proc.
struct ProcessTable final {
    // When its reading began, in clock ticks on a clock that never goes
    // back: the unit of `cpuTicks`, so that a difference of the two is a
    // share of one CPU.
    double readAtTicks = 0;
    // In /proc's order.
    QList<ProcessStat> processes;

    // None when /proc cannot be listed. A process that ends while it is
    // read is left out.
    static std::optional<ProcessTable> read();

    // The content of one /proc/<pid>/stat. The name is parsed up to the
    // last ")", as it may itself hold blanks and parentheses.
    static std::optional<ProcessStat> parseStat(QByteArrayView stat, qint64 pageSize);
    // The resident size in /proc/<pid>/statm, in bytes.
    static std::optional<qint64> parseStatmResident(QByteArrayView statm, qint64 pageSize);

    // The name a process is listed by, whole where the kernel's is cut at
    // 15 bytes: the file name of its executable (the target of
    // /proc/<pid>/exe, when it could be read), else that of the first word
    // of its command line (/proc/<pid>/cmdline), else the kernel's name.
    static QString programName(const std::optional<QString> &executablePath, QByteArrayView commandLine,
                               const QString &kernelName);
};
