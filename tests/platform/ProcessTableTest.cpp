/*
 * Checks how ProcessTable turns the text Linux keeps under /proc into values, and then reads the
 * live table. The parsing and naming tests are tables of cases: each feeds bytes to a static
 * function and compares the result, where std::nullopt means the text must be refused. statLine
 * builds the input and stat the matching expectation, so their defaults belong together. The last
 * part of the reading test takes two tables in a row and compares this process's own entry in
 * both.
 */
#include "platform/ProcessTable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

// A stat line as the kernel writes it: the name, then state, ppid, ... with
// utime and stime at fields 14 and 15, num_threads at 20, starttime at 22
// and rss at 24.
QByteArray statLine(const QByteArray &head, const QByteArray &utime = "120", const QByteArray &stime = "30",
                    const QByteArray &start = "5000", const QByteArray &rss = "25", const QByteArray &threads = "1")
{
    // The head supplies fields 1 and 2, so a case can shape the pid and name freely. With the
    // defaults, utime 120 and stime 30 add up to the 150 CPU ticks expected below; changing a
    // default here means changing those expectations too.
    return head + " S 1 1 1 0 -1 4194560 100 0 0 0 " + utime + ' ' + stime + " 0 0 20 0 " + threads + " 0 " + start
        + " 1000000 " + rss + " 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n";
}

// Builds an expected entry; CPU ticks are already the sum of user and system time, and the
// resident size is in bytes, not pages. Text alone carries no time of reading, so no readSpan is
// given.
ProcessStat stat(qint32 id, const char *name, quint64 cpuTicks, quint64 startTicks, qint64 residentBytes,
                 qint32 threads = 1)
{
    return ProcessStat{id, QString::fromUtf8(name), cpuTicks, startTicks, residentBytes, threads};
}

} // namespace

TEST(ProcessTableTest, ParsesAfterTheLastParenthesis)
{
    struct Case {
        const char *name;
        QByteArray stat;
        std::optional<ProcessStat> expected;
    };
    // Refusal and repair are kept apart: a negative resident size becomes 0, while a negative time
    // or thread count refuses the line. The pid must fit qint32, whose largest value is
    // 2147483647, and be above 0. In the last case 18446744073709551615 + 1 would wrap to 0 in 64
    // bits, so the sum itself has to be checked, not just its two parts.
    const Case cases[] = {
        {"plain", statLine("1234 (bash)"), stat(1234, "bash", 150, 5000, 25 * 4096)},
        {"blanks and parentheses in the name", statLine("77 (a) b (c))"),
         stat(77, "a) b (c)", 150, 5000, 25 * 4096)},
        // A name made to look like the fields that follow it.
        {"fields inside the name", statLine("78 (x) R 9 9 9 9)"),
         stat(78, "x) R 9 9 9 9", 150, 5000, 25 * 4096)},
        {"kernel thread", statLine("9 (kworker/0:1-events)", "0", "7", "3", "0"),
         stat(9, "kworker/0:1-events", 7, 3, 0)},
        {"many threads", statLine("10 (server)", "1", "2", "3", "4", "48"), stat(10, "server", 3, 3, 4 * 4096, 48)},
        {"empty name", statLine("5 ()"), stat(5, "", 150, 5000, 25 * 4096)},
        // A name cut at 15 bytes may end in part of a character.
        {"cut character", statLine("6 (caf\xc3)"), stat(6, "caf\uFFFD", 150, 5000, 25 * 4096)},
        {"negative resident size", statLine("7 (odd)", "1", "1", "1", "-3"), stat(7, "odd", 2, 1, 0)},
        {"no name", "1234 bash S 1 1\n", std::nullopt},
        {"no identifier", statLine("(bash)"), std::nullopt},
        {"identifier 0", statLine("0 (swapper)"), std::nullopt},
        {"identifier out of range", statLine("99999999999 (big)"), std::nullopt},
        {"identifier not a number", statLine("12a (bash)"), std::nullopt},
        {"times not numbers", statLine("8 (bad)", "x"), std::nullopt},
        {"threads not a number", statLine("8 (bad)", "1", "1", "1", "1", "-1"), std::nullopt},
        {"negative time", statLine("8 (bad)", "-1"), std::nullopt},
        {"cut short", "8 (short) S 1 1 1 0 -1 4194560 100 0 0 0 120 30\n", std::nullopt},
        {"time sum beyond range", statLine("8 (huge)", "18446744073709551615", "1"), std::nullopt},
    };
    for (const Case &c : cases) {
        // The page size is passed in, so the expected bytes hold on machines with other page
        // sizes: 25 pages give 102400.
        EXPECT_EQ(ProcessTable::parseStat(c.stat, 4096), c.expected) << c.name;
    }
}

TEST(ProcessTableTest, StatmGivesTheResidentSize)
{
    struct Case {
        const char *statm;
        std::optional<qint64> bytes;
    };
    // The second number counts: 3381 pages of 4096 bytes make 13848576, and the 4142 before it is
    // ignored. A negative count becomes 0 as in parseStat, but a missing or unreadable one gives
    // no value, so the caller can tell unknown from zero.
    const Case cases[] = {
        {"4142 3381 1665 1 0 2020 0\n", 3381 * 4096},
        {"4142 0 0 1 0 2020 0\n", 0},
        {"4142 -2 0\n", 0},
        {"4142\n", std::nullopt},
        {"4142 x 0\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ProcessTable::parseStatmResident(c.statm, 4096), c.bytes) << c.statm;
    }
}

TEST(ProcessTableTest, ReadsThisProcess)
{
    const std::optional<ProcessTable> first = ProcessTable::read();
    ASSERT_TRUE(first);
    // applicationPid is static and needs no QCoreApplication object.
    const qint32 self = qint32(QCoreApplication::applicationPid());
    // Returns an iterator into the table passed by reference, so it must be compared with that
    // same table's end and not outlive it.
    const auto own = [self](const ProcessTable &table) {
        return std::find_if(table.processes.cbegin(), table.processes.cend(),
                            [self](const ProcessStat &process) { return process.processID == self; });
    };
    const auto mine = own(*first);
    // Must be fatal: the lines below dereference the iterator.
    ASSERT_NE(mine, first->processes.cend());
    EXPECT_GT(mine->startTicks, 0u);
    EXPECT_GT(mine->residentBytes, 0);
    EXPECT_GE(mine->threadCount, 1);

    // Each process's read has its own time, after the reading began and
    // in the order of the reads.
    double previousUntil = first->readAtTicks;
    for (const ProcessStat &process : first->processes) {
        ASSERT_TRUE(process.readSpan) << process.processID;
        EXPECT_LE(previousUntil, process.readSpan->from) << process.processID;
        EXPECT_LE(process.readSpan->from, process.readSpan->until) << process.processID;
        previousUntil = process.readSpan->until;
    }

    // Clock and CPU time only go forward, and the start stays.
    const std::optional<ProcessTable> second = ProcessTable::read();
    ASSERT_TRUE(second);
    // At this point previousUntil holds the end of the first table's last read, so the two
    // readings may not overlap.
    EXPECT_GE(second->readAtTicks, previousUntil);
    const auto later = own(*second);
    ASSERT_NE(later, second->processes.cend());
    // Equal is allowed, since CPU time is counted in whole ticks and little may pass between the
    // two reads.
    EXPECT_GE(later->cpuTicks, mine->cpuTicks);
    EXPECT_EQ(later->startTicks, mine->startTicks);
}

TEST(ProcessTableTest, ProgramNameIsTheProgramsWholeName)
{
    struct Case {
        const char *name;
        std::optional<QString> executable;
        QByteArray commandLine;
        QString kernelName;
        QString expected;
    };
    // The kernel cuts a program's name to 15 bytes, which is the length of `cut`; the whole name
    // has to come from the executable or the command line.
    const QString cut = QStringLiteral("at-spi-bus-laun");
    const QString whole = QStringLiteral("at-spi-bus-launcher");
    // The executable's file name wins, then the first argument of the command line, then the
    // kernel's name. An executable of `/` has no file name, so the command line is used. The
    // retitled sshd line shows why the text is cut at the colon before the path is removed: taking
    // what follows its last slash would give `0`. A first argument that leaves nothing, such as a
    // folder or a lone colon, falls back to the kernel's name. QByteArrayLiteral takes its size
    // from the literal, so the inner NULs survive.
    const Case cases[] = {
        {"executable", QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {}, cut, whole},
        {"executable before the command line", QStringLiteral("/usr/bin/python3.11"),
         QByteArrayLiteral("python3\0script.py\0"), QStringLiteral("python3"), QStringLiteral("python3.11")},
        {"executable removed since it started", QStringLiteral("/usr/libexec/at-spi-bus-launcher (deleted)"), {},
         cut, whole},
        {"executable without a file name", QStringLiteral("/"), QByteArrayLiteral("/usr/libexec/at-spi-bus-launcher\0"),
         cut, whole},
        {"command line", std::nullopt, QByteArrayLiteral("/usr/libexec/at-spi-bus-launcher\0--launch-immediately\0"),
         cut, whole},
        {"command line without a path", std::nullopt, QByteArrayLiteral("at-spi-bus-launcher\0"), cut, whole},
        {"relative command line", std::nullopt, QByteArrayLiteral("./libexec/at-spi-bus-launcher\0"), cut, whole},
        {"command line without arguments' ends", std::nullopt, QByteArrayLiteral("/usr/libexec/at-spi-bus-launcher"),
         cut, whole},
        // A retitled process: one argument with blanks, padded with NULs.
        {"retitled", std::nullopt, QByteArrayLiteral("sshd: alice@pts/0\0\0\0"), QStringLiteral("sshd"),
         QStringLiteral("sshd")},
        {"retitled with its path", std::nullopt, QByteArrayLiteral("/usr/sbin/nginx: worker process"),
         QStringLiteral("nginx"), QStringLiteral("nginx")},
        {"name not UTF-8", std::nullopt, QByteArrayLiteral("/opt/caf\xe9-long-program-name\0"),
         QStringLiteral("caf\uFFFD-long-progr"), QStringLiteral("caf\uFFFD-long-program-name")},
        // Kernel threads have no executable and an empty command line.
        {"kernel thread", std::nullopt, {}, QStringLiteral("kworker/0:1-events"), QStringLiteral("kworker/0:1-events")},
        {"command line naming a folder", std::nullopt, QByteArrayLiteral("/usr/bin/\0"), cut, cut},
        {"command line beginning with a blank", std::nullopt, QByteArrayLiteral(" at-spi-bus-launcher\0"), cut, cut},
        {"command line of a colon", std::nullopt, QByteArrayLiteral(":\0"), cut, cut},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ProcessTable::programName(c.executable, c.commandLine, c.kernelName), c.expected) << c.name;
    }
}
