/*
 * Checks the process list at two levels: filteredProcesses is called directly for matching and
 * order, and ProcessActivityCard is driven through showProcesses, setProcessSearch and mouse
 * clicks. Card tests build a Screen first, because the card is constructed on its view model, and
 * show the card before reading visibility, since Qt reports children of a hidden parent as not
 * visible. Results are read from the row model, from labels found by object name, and from the
 * fixture's workspace, which records reveal and system monitor requests.
 */
#include "ui/performance/PerformanceFixture.h"

#include "ui/performance/ProcessActivityCard.h"
#include "ui/performance/ProcessSort.h"
#include "ui/performance/RevealListView.h"
#include "support/LongNamedProcess.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace performancefixture;

namespace {

// Keeps list order, so one comparison checks both which processes remain and how they are sorted.
QList<qint32> ids(const QList<ResourceProcess> &processes)
{
    QList<qint32> result;
    for (const ResourceProcess &process : processes) {
        result.append(process.processID);
    }
    return result;
}

// Identifiers run upwards from 1000 while name, CPU and memory stay equal, so numbered(31) ends at
// 1030 and a search for 1000 leaves a single row.
QList<ResourceProcess> numbered(int count)
{
    QList<ResourceProcess> processes;
    for (int i = 0; i < count; ++i) {
        processes.append(process(1000 + i, u"worker"_s, 1.0, 10));
    }
    return processes;
}

// A missing label gives the same empty string as a label without text. The comparisons in these
// tests expect text, so a renamed label still fails them.
QString labelText(const QWidget &root, const QString &name)
{
    const auto *label = root.findChild<QLabel *>(name);
    return label != nullptr ? label->text() : QString();
}

} // namespace

TEST(ProcessActivityTest, FilterMatchesNamePathAndIdentifierDigits)
{
    // CPU and memory are equal throughout, so the expected lists also rely on ties keeping input
    // order: a blank search leaves gamma before delta.
    const QList<ResourceProcess> processes{
        process(12, u"alpha"_s, 1, 1), process(312, u"beta"_s, 1, 1), process(1203, u"gamma"_s, 1, 1),
        process(21, u"delta"_s, 1, 1), process(5, u"Finder"_s, 1, 1),
        process(6, u"tool"_s, 1, 1, u"/opt/ToolKit/bin/tool"_s)};
    struct Case {
        const char16_t *search;
        QList<qint32> expected;
    };
    // Digits match as an unbroken run anywhere in the identifier: 12 is in 312 and 1203 but not in
    // 21. Surrounding white space, the newline included, is dropped and case is ignored. The word
    // toolkit occurs only in the path of process 6, whose name is just tool.
    const Case cases[] = {
        {u"12", {12, 312, 1203}},
        {u"  FIND \n", {5}},
        {u"toolkit", {6}},
        {u"   ", {12, 312, 1203, 21, 5, 6}},
        {u"", {12, 312, 1203, 21, 5, 6}},
        {u"zzz", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ids(filteredProcesses(processes, QString::fromUtf16(c.search), ProcessSort::cpu)), c.expected)
            << QString::fromUtf16(c.search).toStdString();
    }
}

// The search finds a running program by the part of its name past the
// kernel's 15 bytes, with no executable path to match instead (as for
// another user's process), and the row shows the whole name.
TEST(ProcessActivityTest, SearchFindsARunningProgramByItsWholeName)
{
    const testsupport::LongNamedProcess child;
    ASSERT_FALSE(child.path().isEmpty());
    // Starts from the system's own sources so that the name comes from the running child. The
    // startup folders are cleared because only the processes of the snapshot are used.
    PerformanceService::Sources sources = PerformanceService::systemSources();
    sources.startupFolders.clear();
    sources.waitBetweenReadings = nullptr;
    sources.resolveExecutable = nullptr;
    const QList<ResourceProcess> processes = PerformanceService(sources).capture().snapshot.topProcesses;

    Screen screen;
    ProcessActivityCard card(*screen.viewModel);
    card.show();
    card.showProcesses(processes, {});
    card.setProcessSearch(u"program-name"_s);
    // Other tests may run such a copy at the same time.
    const QList<ResourceProcess> &found = card.rows()->values();
    const auto row = std::find_if(found.begin(), found.end(),
                                  [&child](const ResourceProcess &p) { return p.processID == child.processID(); });
    ASSERT_NE(row, found.end());
    // The distance from the start of values() serves as the model row, so that list and the model
    // must share one order. The assertion above keeps a failed search from turning into a row past
    // the end.
    EXPECT_EQ(card.rows()->index(int(row - found.begin())).data(Qt::AccessibleTextRole).toString(),
              testsupport::LongNamedProcess::programName);
}

TEST(ProcessActivityTest, SortsAreStable)
{
    const QList<ResourceProcess> processes{
        process(1, u"b"_s, 5, 10), process(2, u"App 10"_s, 5, 30), process(3, u"App 2"_s, 9, 30),
        process(4, u"b"_s, 1, 30), process(5, u"a"_s, 5, 10)};
    // Process 3 leads with CPU 9 and process 4 trails with 1. Among the three at 5, memory decides
    // next, so 2 with 30 comes first; 1 and 5 are equal in both and keep input order, although b
    // follows a by name.
    EXPECT_EQ(ids(filteredProcesses(processes, {}, ProcessSort::cpu)), (QList<qint32>{3, 2, 1, 5, 4}));
    // The three at 30 fall back to CPU, where 9, 5, 1 gives 3, 2, 4. The pair at 10 ties there too
    // and keeps input order.
    EXPECT_EQ(ids(filteredProcesses(processes, {}, ProcessSort::memory)), (QList<qint32>{3, 2, 4, 1, 5}));
    // Names ignore case and compare numbers by value, giving a, App 2, App 10, b. A plain
    // character comparison would put App 10 first.
    EXPECT_EQ(ids(filteredProcesses(processes, {}, ProcessSort::name)), (QList<qint32>{5, 3, 2, 1, 4}));
}

TEST(ProcessActivityTest, ThirtyRowsAtMostWithTheFootnoteAndTheFullCount)
{
    Screen screen;
    ProcessActivityCard card(*screen.viewModel);
    card.show();
    // Attached before the first list arrives, so the tester watches the model through both updates
    // and the search.
    QAbstractItemModelTester tester(card.rows());

    card.showProcesses(numbered(30), {});
    EXPECT_EQ(card.rows()->rowCount(), 30);
    EXPECT_EQ(labelText(card, u"processCount"_s), u"30 shown"_s);
    EXPECT_FALSE(card.findChild<QLabel *>(u"processFootnote"_s)->isVisible());

    // One process past the limit: the rows stop at 30, the label still counts all 31, and the
    // footnote appears because a row was left out.
    card.showProcesses(numbered(31), {});
    EXPECT_EQ(card.rows()->rowCount(), 30);
    EXPECT_EQ(labelText(card, u"processCount"_s), u"31 shown"_s);
    EXPECT_TRUE(card.findChild<QLabel *>(u"processFootnote"_s)->isVisible());

    // The list is as tall as its rows: one more row shows as more height.
    const int thirty = card.list()->height();
    card.setProcessSearch(u"1000"_s);
    EXPECT_EQ(card.rows()->rowCount(), 1);
    EXPECT_LT(card.list()->height(), thirty);
}

TEST(ProcessActivityTest, EmptyStatesAndTheBusyBadge)
{
    Screen screen;
    ProcessActivityCard card(*screen.viewModel);
    card.show();
    // Having no processes at all takes precedence over the search: x is typed, yet the card
    // reports missing data and not a failed match.
    card.showProcesses({}, {});
    card.setProcessSearch(u"x"_s);
    EXPECT_TRUE(card.findChild<QLabel *>(u"processesUnavailable"_s)->isVisible());
    EXPECT_FALSE(card.findChild<QLabel *>(u"noProcessMatch"_s)->isVisible());
    EXPECT_EQ(labelText(card, u"processCount"_s), u"0 shown"_s);

    // The search for x stays in force when new processes arrive. It filters out alpha, so the
    // other message takes over.
    card.showProcesses({process(1, u"alpha"_s, 1, 1)}, {});
    EXPECT_FALSE(card.findChild<QLabel *>(u"processesUnavailable"_s)->isVisible());
    EXPECT_TRUE(card.findChild<QLabel *>(u"noProcessMatch"_s)->isVisible());
    EXPECT_EQ(card.findChild<QLabel *>(u"noProcessMatch"_s)->text(), u"No processes match your search."_s);

    // The badge comes from the state object after three busy captures.
    card.setProcessSearch({});
    for (int i = 0; i < 3; ++i) {
        screen.viewModel->applyPerformanceReport(report({process(1, u"alpha"_s, 80.0, 1)}));
    }
    // Measured before the busy identifiers reach the card, so this is the height of the row
    // without a badge.
    const int plain = card.list()->height();
    card.showProcesses(screen.viewModel->performanceSnapshot().topProcesses,
                       screen.viewModel->persistentlyBusyProcessIDs());
    EXPECT_GT(card.list()->height(), plain);
    // Grabbing renders the card, so the row is painted with its badge at least once.
    const QPixmap picture = card.grab();
    EXPECT_FALSE(picture.isNull());
}

TEST(ProcessActivityTest, RevealButtonOnlyWithAnExecutable)
{
    Screen screen;
    ProcessActivityCard card(*screen.viewModel);
    card.resize(900, 600);
    card.show();
    // Alpha, which has a path, is expected in row 0 and the process without one in row 1.
    card.showProcesses({process(1, u"alpha"_s, 2, 1, u"/usr/bin/alpha"_s), process(2, u"kworker/0:1"_s, 1, 1)}, {});
    // Lets pending layout work finish, since the button rectangle and the click positions depend
    // on the final geometry.
    QApplication::processEvents();
    const QRect button = card.list()->revealButtonRect(0);
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(card.list()->revealButtonRect(1).isEmpty());
    QTest::mouseClick(card.list()->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(screen.fixture.workspace.revealed.size(), 1);
    EXPECT_EQ(screen.fixture.workspace.revealed[0], QStringList{u"/usr/bin/alpha"_s});
    // A click beside the button does nothing.
    QTest::mouseClick(card.list()->viewport(), Qt::LeftButton, {}, QPoint(40, button.center().y()));
    EXPECT_EQ(screen.fixture.workspace.revealed.size(), 1);
}

TEST(ProcessActivityTest, SystemMonitorButtonOnlyWhenOneIsInstalled)
{
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        Screen screen;
        // Set before the card is built, so the result does not depend on the card following a
        // later change.
        screen.fixture.workspace.systemMonitorInstalled = installed;
        ProcessActivityCard card(*screen.viewModel);
        card.show();
        auto *button = card.findChild<QPushButton *>(u"activityMonitorButton"_s);
        // The button is found in both rounds: without a monitor it is hidden, not left out.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), u"Open System Monitor"_s);
        EXPECT_EQ(button->isVisible(), installed);
        if (installed) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(screen.fixture.workspace.systemMonitorRequests, 1);
        }
    }
}
