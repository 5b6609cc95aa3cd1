#include "features/performance/PerformanceService.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr qint32 ownProcess = 4242;
constexpr qint64 listingTool = 999;

QList<ResourceProcess> parse(const char *listing)
{
    return PerformanceService::parseProcessListing(QString::fromUtf8(listing), ownProcess,
                                                   listingTool);
}

} // namespace

TEST(ProcessListingTest, ReadsTheFourColumns)
{
    const auto processes = parse(
        "    1   0.5 12000 systemd\n"
        "   17   0.0     0 kworker/0:1-events\n"
        "   30   3.0  2048 /opt/My Tools/bin/My Tool --flag\n"
        "\n"
        "   40  -1.5    -5 negative\n"
        "   41   2.5     0 \t tabbed name\n");
    ASSERT_EQ(processes.size(), 5);

    EXPECT_EQ(processes[0], (ResourceProcess{30, QStringLiteral("My Tool --flag"),
                                             QStringLiteral("/opt/My Tools/bin/My Tool --flag"),
                                             3.0, 2048 * 1024}));
    EXPECT_EQ(processes[1].name, QStringLiteral("tabbed name"));
    EXPECT_EQ(processes[2], (ResourceProcess{1, QStringLiteral("systemd"), std::nullopt, 0.5,
                                             12000 * 1024}));
    // A kernel thread's name holds "/" but is no path: kept whole.
    EXPECT_EQ(processes[3].name, QStringLiteral("kworker/0:1-events"));
    EXPECT_FALSE(processes[3].executablePath);
    EXPECT_EQ(processes[3].memoryBytes, 0);
    // Negative CPU and resident size read as 0.
    EXPECT_EQ(processes[4], (ResourceProcess{40, QStringLiteral("negative"), std::nullopt, 0, 0}));
}

TEST(ProcessListingTest, DropsUnusableLinesOurselvesAndTheTool)
{
    const auto processes = parse(
        " 4242 99.0  5000 orvelo-velmor\n"
        "  999 10.0  3000 ps\n"
        "   41  2.5   100\n"
        "  abc  1.0   100 bad-pid\n"
        "99999999999 1.0 100 pid-out-of-range\n"
        "   42    x   100 bad-cpu\n"
        "   43  nan   100 nan-cpu\n"
        "   44  1.0   1.5 bad-rss\n"
        "   45  1.0   100 /\n"
        "   46  0.0   100 /usr/lib/helper/\n");
    ASSERT_EQ(processes.size(), 2);
    EXPECT_EQ(processes[0].name, QStringLiteral("/"));
    EXPECT_EQ(processes[1].name, QStringLiteral("helper"));
    EXPECT_EQ(processes[1].executablePath, QStringLiteral("/usr/lib/helper/"));
}

TEST(ProcessListingTest, BusiestFirstThenMemoryThenListingOrder)
{
    const auto processes = parse(
        "  1  5.0  100 tie-small\n"
        "  2  5.0  900 tie-large\n"
        "  3 80.0   10 busy\n"
        "  4  5.0  100 tie-small-later\n"
        "  5  0.0    0 idle\n");
    QStringList names;
    for (const ResourceProcess &process : processes) {
        names.append(process.name);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("busy"), QStringLiteral("tie-large"),
                                  QStringLiteral("tie-small"), QStringLiteral("tie-small-later"),
                                  QStringLiteral("idle")}));
}

TEST(ProcessListingTest, AListingBeyondTheCapKeepsTheBusiest)
{
    // Line i is process i at i / 100 % CPU: the busiest come last.
    const qsizetype extra = 500;
    QString listing;
    for (qsizetype i = 1; i <= PerformanceService::maximumProcessCount + extra; ++i) {
        listing += QStringLiteral("%1 %2 100 p%1\n").arg(i).arg(double(i) / 100, 0, 'f', 2);
    }
    // No line is ours or the tool's here.
    const auto processes = PerformanceService::parseProcessListing(listing, 0, 0);
    ASSERT_EQ(processes.size(), PerformanceService::maximumProcessCount);
    EXPECT_EQ(processes.constFirst().processID, PerformanceService::maximumProcessCount + extra);
    EXPECT_EQ(processes.constLast().processID, extra + 1);
    EXPECT_TRUE(std::is_sorted(processes.cbegin(), processes.cend(), [](const auto &a, const auto &b) {
        return a.cpuPercent > b.cpuPercent;
    }));
}

TEST(ProcessListingTest, ToolOutputNeedsExitZeroAndUtf8)
{
    ProcessRunner::Result result;
    result.started = true;
    result.exitedNormally = true;
    result.exitStatus = 0;
    result.output = "  1 0.0 10 grüße\n";
    EXPECT_EQ(PerformanceService::toolOutput(result), QStringLiteral("  1 0.0 10 grüße\n"));

    result.output = QByteArray("  1 0.0 10 \xff\xfe\n");
    EXPECT_FALSE(PerformanceService::toolOutput(result));

    result.output = "fine";
    result.exitStatus = 1;
    EXPECT_FALSE(PerformanceService::toolOutput(result));

    result.exitStatus = 0;
    result.exitedNormally = false;
    EXPECT_FALSE(PerformanceService::toolOutput(result));
}
