/*
 * Checks the parsers for memory, swap and uptime figures against fixed texts, then asks the
 * running system for real values. The parsers take text and return an optional, so a malformed or
 * missing line gives no value instead of a misleading zero. The live tests can only check
 * plausible bounds, except for facts about this process and a child started here, whose
 * identifier, path and arguments are known.
 */
#include "platform/SystemMetrics.h"
#include "support/LongNamedProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <limits>

namespace {

QString memInfo(const char *lines)
{
    return QString::fromUtf8(lines);
}

} // namespace

TEST(SystemMetricsTest, MemoryPercentFollowsTheFirstMatchingLines)
{
    struct Case {
        const char *name;
        const char *text;
        std::optional<int> percent;
    };
    // The percentage is cut, not rounded: 579 of 1000 gives 57, not 58. A total of zero gives no
    // value, which also avoids a division by zero. Multiplying the largest signed 64-bit number by
    // 100 would overflow, so the huge case must still come out as 99. When a key appears twice,
    // its first line decides, even if that line is unusable and a good one follows.
    const Case cases[] = {
        {"floor of the ratio", "MemTotal: 1000 kB\nMemFree: 10 kB\nMemAvailable: 579 kB\n", 57},
        {"just below whole", "MemTotal: 1000 kB\nMemAvailable: 999 kB\n", 99},
        {"keys in any order", "MemAvailable:  250 kB\nSwapTotal: 0 kB\nMemTotal:  1000 kB\n", 25},
        {"above total clamps to 100", "MemTotal: 100 kB\nMemAvailable: 150 kB\n", 100},
        {"nothing available", "MemTotal: 100 kB\nMemAvailable: 0 kB\n", 0},
        {"value without unit", "MemTotal: 200\nMemAvailable: 100\n", 50},
        {"huge values do not overflow",
         "MemTotal: 9223372036854775807 kB\nMemAvailable: 9223372036854775806 kB\n", 99},
        {"first line wins even when bad", "MemTotal: 100 kB\nMemAvailable: lots kB\nMemAvailable: 50 kB\n",
         std::nullopt},
        {"line ending in the colon", "MemTotal: 100 kB\nMemAvailable:\nMemAvailable: 50 kB\n", std::nullopt},
        {"negative value is not a size", "MemTotal: 100 kB\nMemAvailable: -5 kB\n", std::nullopt},
        {"other unit refused", "MemTotal: 100 MB\nMemAvailable: 5 kB\n", std::nullopt},
        {"similar key does not match", "MemTotal: 100 kB\nMemAvailableX: 50 kB\n", std::nullopt},
        {"zero total", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt},
        {"missing available", "MemTotal: 100 kB\nMemFree: 50 kB\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SystemMetrics::memoryAvailablePercent(memInfo(c.text)), c.percent) << c.name;
    }
}

TEST(SystemMetricsTest, SwapUseIsTotalLessFreeInBytes)
{
    struct Case {
        const char *name;
        const char *text;
        std::optional<qint64> bytes;
    };
    // The figures are in kB and the result is in bytes: 2048 - 1024 = 1024 kB, times 1024 gives
    // 1,048,576. A machine without swap reads as 0, while a missing or unreadable line gives no
    // value. The largest kB figure would overflow when multiplied, so it stops at the signed
    // maximum.
    const Case cases[] = {
        {"some swap in use", "SwapTotal: 2048 kB\nSwapFree: 1024 kB\n", 1024 * 1024},
        {"no swap at all", "SwapCached: 0 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n", 0},
        {"free above total reads as none used", "SwapTotal: 10 kB\nSwapFree: 20 kB\n", 0},
        {"limited to the signed range",
         "SwapTotal: 9223372036854775807 kB\nSwapFree: 0 kB\n", std::numeric_limits<qint64>::max()},
        {"missing free line", "SwapTotal: 10 kB\n", std::nullopt},
        {"bad total", "SwapTotal: ten kB\nSwapFree: 0 kB\n", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SystemMetrics::swapUsedBytes(memInfo(c.text)), c.bytes) << c.name;
    }
}

TEST(SystemMetricsTest, UptimeIsTheFirstField)
{
    EXPECT_EQ(SystemMetrics::parseUptime(u"12345.67 98765.43\n"), 12345.67);
    EXPECT_FALSE(SystemMetrics::parseUptime(u""));
    EXPECT_FALSE(SystemMetrics::parseUptime(u"soon 1.0"));
    // A negative number parses as a number but is refused as an uptime.
    EXPECT_FALSE(SystemMetrics::parseUptime(u"-3 1.0"));
}

TEST(SystemMetricsTest, ThisMachineAnswers)
{
    const auto text = SystemMetrics::readMemInfo();
    ASSERT_TRUE(text);
    EXPECT_TRUE(SystemMetrics::memoryAvailablePercent(*text));
    EXPECT_TRUE(SystemMetrics::swapUsedBytes(*text));
    EXPECT_GT(SystemMetrics::physicalMemoryBytes(), 0);
    EXPECT_GT(SystemMetrics::systemUptime(), 0);
    EXPECT_GE(SystemMetrics::processorCount(), 1);
    EXPECT_EQ(SystemMetrics::processIdentifier(), qint32(QCoreApplication::applicationPid()));
}

TEST(SystemMetricsTest, ExecutablePathOfOurOwnProcess)
{
    const auto own = SystemMetrics::executablePath(SystemMetrics::processIdentifier());
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(own->startsWith(u'/'));
    // The reported path is compared with the canonical one, because the path the program was
    // started by may run through links.
    EXPECT_EQ(*own, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(SystemMetrics::executablePath(0), std::nullopt);
    EXPECT_EQ(SystemMetrics::executablePath(-1), std::nullopt);
}

TEST(SystemMetricsTest, CommandLineOfAStartedProgram)
{
    const testsupport::LongNamedProcess child;
    ASSERT_FALSE(child.path().isEmpty());
    // The arguments come back as raw bytes, each ended by a zero byte, the last one included.
    // Appending the two '\0' characters keeps those terminators in the comparison.
    EXPECT_EQ(SystemMetrics::commandLine(child.processID()),
              child.path().toUtf8() + '\0' + testsupport::LongNamedProcess::argument.toUtf8() + '\0');
    EXPECT_EQ(SystemMetrics::commandLine(0), std::nullopt);
    EXPECT_EQ(SystemMetrics::commandLine(-1), std::nullopt);
}
