/*
 * Drives the inspector of the cleanup view through the state object and checks what it then
 * displays. Each test builds its own ReviewFixture, gives it findings, sets the inspected
 * finding's ID on the model and calls settle() before it reads the widget. The last test also goes
 * the other way: it clicks the inspector's buttons, then reads what the fixture's workspace and
 * pasteboard recorded and the status message of the model.
 */
#include "ui/cleanup/CleanupReviewFixtures.h"

#include "core/Formatting.h"
#include "ui/cleanup/FindingInspectorView.h"
#include "ui/cleanup/InspectorMetric.h"
#include "ui/cleanup/RecommendationBadge.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace Qt::StringLiterals;
using cleanupreview::ReviewFixture;
using cleanupreview::finding;
using cleanupreview::settle;

namespace {

// Joins each metric as "title: value" in display order, so a single list comparison covers which
// metrics appear, their order and their text.
QStringList metricLines(const FindingInspectorView &inspector)
{
    QStringList lines;
    for (const InspectorMetric *metric : inspector.shownMetrics()) {
        lines.append(QString(metric->title() + u": "_s + metric->value()));
    }
    return lines;
}

} // namespace

TEST(CleanupReviewInspectorTest, MetricsFollowTheFileCountAndTheDate)
{
    const Date modified = Date::fromSecondsSinceReferenceDate(790'000'000);
    const QString sizeLine = u"Size on disk: 1.5 MB"_s;
    const QString dateLine = QString(u"Last modified: "_s + compactDateTime(modified));
    // Counts of 0 and 1 give no "Contained files" line; 2 gives one, and 12'345 shows grouped
    // digits. The date line depends only on whether a date is given, and comes last.
    const struct {
        qint64 fileCount;
        bool dated;
        QStringList lines;
    } cases[] = {
        {0, false, {sizeLine}},
        {1, true, {sizeLine, dateLine}},
        {2, false, {sizeLine, u"Contained files: 2"_s}},
        {12'345, true, {sizeLine, u"Contained files: 12,345"_s, dateLine}},
    };
    // One fixture serves all cases, so lines of the finding before must disappear: the date shown
    // for count 1 may not linger at count 2.
    ReviewFixture f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileCount);
        const CleanupFinding shown =
            finding(CleanupCategory::developerCaches, u"App-abc"_s, 1'500'000, FindingRecommendation::review,
                    c.fileCount, c.dated ? std::optional<Date>(modified) : std::nullopt);
        f.setFindings({shown});
        f.model->setInspectedFindingID(shown.id);
        settle();
        const FindingInspectorView &inspector = *f.view->inspector();
        ASSERT_FALSE(inspector.showsPlaceholder());
        EXPECT_EQ(metricLines(inspector), c.lines);
        EXPECT_EQ(inspector.shownName(), u"App-abc"_s);
        EXPECT_EQ(inspector.shownReason(), shown.reason);
        EXPECT_EQ(inspector.shownPath(), shown.url);
    }
}

TEST(CleanupReviewInspectorTest, ShowsThePlaceholderWhileNothingIsInspectedWhateverIsSelected)
{
    ReviewFixture f;
    const QList<CleanupFinding> findings{finding(CleanupCategory::applicationLogs, u"a.log"_s, 1000)};
    // The index list selects the finding at position 0. Selection alone must leave the inspector
    // empty.
    f.setFindings(findings, {0});
    EXPECT_TRUE(f.view->inspector()->showsPlaceholder());
    EXPECT_TRUE(f.view->inspector()->shownMetrics().isEmpty());

    f.model->setInspectedFindingID(findings[0].id);
    settle();
    EXPECT_FALSE(f.view->inspector()->showsPlaceholder());
    const auto badges = f.view->inspector()->findChildren<QWidget *>();
    const bool recommended = std::any_of(badges.begin(), badges.end(), [](QWidget *w) {
        auto *badge = dynamic_cast<RecommendationBadge *>(w);
        return badge != nullptr && badge->text() == u"Recommended"_s;
    });
    EXPECT_TRUE(recommended);

    // The finding is still in the list here; clearing the ID alone has to bring the placeholder
    // back.
    f.model->setInspectedFindingID(std::nullopt);
    settle();
    EXPECT_TRUE(f.view->inspector()->showsPlaceholder());
}

TEST(CleanupReviewInspectorTest, RevealAndCopyPathGoThroughTheStateObject)
{
    ReviewFixture f;
    const QList<CleanupFinding> findings{finding(CleanupCategory::applicationLogs, u"a.log"_s, 1000)};
    f.setFindings(findings);
    f.model->setInspectedFindingID(findings[0].id);
    settle();

    f.view->inspector()->revealButton()->click();
    // Stops the test before first() is called on an empty list.
    ASSERT_EQ(f.app.workspace.revealed.size(), 1);
    EXPECT_EQ(f.app.workspace.revealed.first(), QStringList{findings[0].url});

    // There is no settle() after the click, so the pasteboard and the message must be updated
    // before click() returns.
    f.view->inspector()->copyPathButton()->click();
    EXPECT_EQ(f.app.pasteboard.text, findings[0].url);
    EXPECT_EQ(f.model->statusMessage(), u"Path copied."_s);
}
