/*
 * Tests the finding list as model and as widget: rows and totals, checkboxes, inspection by mouse
 * and keyboard, collapsing, and painting at scale. Most tests start from the same five findings
 * and act either on the state object or through real clicks and keys. They then compare the list
 * model's roles with the selection and the inspected ID held by the state object. Changes made on
 * the state object are followed by settle() before the rows are read, because the list catches up
 * afterwards.
 */
#include "ui/cleanup/CleanupReviewFixtures.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/support/PaintCounter.h"

#include "ui/cleanup/FindingCategorySection.h"
#include "ui/cleanup/FindingInspectorView.h"
#include "ui/cleanup/FindingRow.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using cleanupreview::ReviewFixture;
using cleanupreview::finding;
using cleanupreview::settle;

namespace {

// Three logs (two selected), one report, one installer; given out of order.
QList<CleanupFinding> mixedFindings()
{
    // Positions matter, since the tests address findings by index: 0 is the installer, 1, 3 and 4
    // are the logs of 1000, 1500 and 2500 bytes, and 2 is the report.
    return {finding(CleanupCategory::downloadedInstallers, u"setup.dmg"_s, 4000, FindingRecommendation::review),
            finding(CleanupCategory::applicationLogs, u"a.log"_s, 1000),
            finding(CleanupCategory::diagnosticReports, u"old.crash"_s, 2000),
            finding(CleanupCategory::applicationLogs, u"b.log"_s, 1500),
            finding(CleanupCategory::applicationLogs, u"c.txt"_s, 2500)};
}

// Walks all rows and keeps the section titles in row order, so a category the filter hides is
// missing from the result.
QStringList sectionTitles(const FindingListModel &model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.isSection(model.index(row))) {
            titles.append(model.index(row).data().toString());
        }
    }
    return titles;
}

// The row `position` places below the section of `category`.
QModelIndex findingRow(const FindingListModel &model, CleanupCategory category, int position)
{
    // The 1 skips the section row itself: with the logs section at row 2, position 2 is row 5. The
    // category must be shown and expanded, as neither that nor the position is checked.
    return model.index(model.sectionIndex(category).row() + 1 + position);
}

QPoint centreOf(const QRect &rect) { return rect.center(); }

} // namespace

TEST(CleanupReviewListTest, ModelListsShownCategoriesInFixedOrderEachFollowedByItsFindings)
{
    ReviewFixture f;
    // Attached before the first findings arrive, so it watches every row and data change of this
    // test. In Fatal mode the first inconsistency ends the program instead of only being logged.
    QAbstractItemModelTester tester(f.listModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.setFindings(mixedFindings(), {1, 3});

    // The installer was given first but comes last, so the order is that of the categories and not
    // of the input.
    EXPECT_EQ(sectionTitles(*f.listModel()), (QStringList{u"Old Diagnostic Reports"_s, u"Old Application Logs"_s,
                                                          u"Downloaded Installers"_s}));
    const QModelIndex logs = f.listModel()->sectionIndex(CleanupCategory::applicationLogs);
    // Report, its finding, the logs section, its three findings, installers, its finding.
    ASSERT_EQ(f.listModel()->rowCount(), 8);
    EXPECT_EQ(logs.row(), 2);
    EXPECT_EQ(findingRow(*f.listModel(), CleanupCategory::applicationLogs, 2).data().toString(), u"c.txt"_s);
    // The last finding of an expanded section closes its card; the header does not while rows
    // follow it.
    EXPECT_TRUE(f.listModel()->closesCard(findingRow(*f.listModel(), CleanupCategory::applicationLogs, 2)));
    EXPECT_FALSE(f.listModel()->closesCard(logs));
    EXPECT_EQ(logs.data(FindingListModel::CountRole).toInt(), 3);
    EXPECT_EQ(logs.data(FindingListModel::SizeRole).toLongLong(), 5000);
    // Built by hand from the count and size just read (1000 + 1500 + 2500 = 5000), so the text and
    // the symbol are checked apart from the model.
    const FindingCategorySection header{CleanupCategory::applicationLogs, 3, 5000, false, true};
    EXPECT_EQ(header.totalsText(), u"3 \u2022 5 KB"_s);
    EXPECT_EQ(header.expandSymbol(), u"chevron.up"_s);

    // The count and the total are those of what the filter shows.
    f.model->setSearchText(u".log"_s);
    settle();
    // c.txt and old.crash do not contain ".log". Two logs remain, and their total is 1000 + 1500 =
    // 2500.
    EXPECT_EQ(sectionTitles(*f.listModel()), QStringList{u"Old Application Logs"_s});
    EXPECT_EQ(f.listModel()->sectionIndex(CleanupCategory::applicationLogs).data(FindingListModel::CountRole).toInt(), 2);
    EXPECT_EQ(f.listModel()->sectionIndex(CleanupCategory::applicationLogs).data(FindingListModel::SizeRole).toLongLong(), 2500);

    // Selection and inspection changes go through the tester too.
    f.model->selectRecommended();
    // findings() is the whole list in the order given, not the filtered one, so index 1 is a.log.
    f.model->setInspectedFindingID(f.model->findings()[1].id);
    // Drops the installer at position 0. Once the filter is cleared too, the reports and the logs
    // are the two sections left.
    f.model->setFindings(f.model->findings().mid(1));
    f.model->setSearchText(QString());
    settle();
    EXPECT_EQ(sectionTitles(*f.listModel()).size(), 2);
}

TEST(CleanupReviewListTest, SectionCheckboxIsTickedOnlyWhenAllShownAreSelectedAndChangesOnlyThose)
{
    ReviewFixture f;
    f.view->show();
    f.setFindings(mixedFindings(), {1, 3});
    // Looked up afresh on each call, because a plain QModelIndex must not be kept across changes
    // to the rows, and the filter below adds and removes some.
    const auto logsIndex = [&] { return f.listModel()->sectionIndex(CleanupCategory::applicationLogs); };
    const auto checked = [&](const QModelIndex &index) {
        return index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    // Both are copies, so their IDs stay usable whatever the model does later. Index 4 is c.txt,
    // index 2 is old.crash.
    const CleanupFinding c = f.model->findings()[4];
    const CleanupFinding report = f.model->findings()[2];

    // Two of three: an empty box, no mixed state.
    EXPECT_FALSE(checked(logsIndex()));
    // The check above would also pass for Qt::PartiallyChecked; this one admits only
    // Qt::Unchecked.
    EXPECT_EQ(logsIndex().data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Nothing selected in an empty-free section: empty as well.
    EXPECT_FALSE(checked(f.listModel()->sectionIndex(CleanupCategory::diagnosticReports)));

    // Clicking an unticked section selects what is missing: a.log and b.log stay selected and
    // c.txt joins them, which makes 3.
    f.click(centreOf(f.list()->checkboxRect(logsIndex())));
    EXPECT_TRUE(f.model->selectedFindingIDs().contains(c.id));
    EXPECT_EQ(f.model->selectedCount(), 3);
    EXPECT_TRUE(checked(logsIndex()));

    // All three are selected now, so the same click clears them.
    f.click(centreOf(f.list()->checkboxRect(logsIndex())));
    EXPECT_EQ(f.model->selectedCount(), 0);

    // With a filter, only the shown findings of the category change.
    f.model->setSelectedFindingIDs({report.id});
    f.model->setSearchText(u"c.txt"_s);
    settle();
    f.click(centreOf(f.list()->checkboxRect(logsIndex())));
    EXPECT_EQ(f.model->selectedFindingIDs(), (QSet<QUuid>{report.id, c.id}));
    EXPECT_TRUE(checked(logsIndex()));
    f.model->setSearchText(QString());
    settle();
    // Without the filter, only one of the three logs is selected, so the box is empty again
    // although no selection changed.
    EXPECT_FALSE(checked(logsIndex()));
}

TEST(CleanupReviewListTest, ARowClickInspectsAndOnlyItsCheckboxSelects)
{
    ReviewFixture f;
    f.view->show();
    f.setFindings(mixedFindings(), {1});
    const QSet<QUuid> selection = f.model->selectedFindingIDs();
    const QModelIndex logs = f.listModel()->sectionIndex(CleanupCategory::applicationLogs);
    // These indexes are kept across the clicks below. That works because the clicks change data
    // but neither add nor remove rows.
    const QModelIndex b = findingRow(*f.listModel(), CleanupCategory::applicationLogs, 1);
    const QUuid bID = b.data(FindingListModel::IDRole).toUuid();

    f.click(f.list()->visualRect(b).center());
    EXPECT_EQ(f.model->inspectedFindingID(), bID);
    EXPECT_EQ(f.model->selectedFindingIDs(), selection);
    int highlighted = 0;
    for (int row = 0; row < f.listModel()->rowCount(); ++row) {
        // Each true adds 1, so the sum shows that exactly one row is highlighted and not just that
        // b is.
        highlighted += f.listModel()->index(row).data(FindingListModel::InspectedRole).toBool();
    }
    EXPECT_EQ(highlighted, 1);
    EXPECT_TRUE(b.data(FindingListModel::InspectedRole).toBool());
    EXPECT_EQ(f.view->inspector()->shownName(), u"b.log"_s);

    // A double click is two clicks: it inspects and selects nothing.
    QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, f.list()->visualRect(b).center());
    settle();
    EXPECT_EQ(f.model->selectedFindingIDs(), selection);

    // The checkbox selects without inspecting.
    const QModelIndex a = findingRow(*f.listModel(), CleanupCategory::applicationLogs, 0);
    f.click(centreOf(f.list()->checkboxRect(b)));
    EXPECT_TRUE(f.model->selectedFindingIDs().contains(bID));
    EXPECT_EQ(f.model->inspectedFindingID(), bID);
    // a.log was selected from the start, so its checkbox takes it out: the box toggles and does
    // not only add.
    f.click(centreOf(f.list()->checkboxRect(a)));
    EXPECT_FALSE(f.model->selectedFindingIDs().contains(a.data(FindingListModel::IDRole).toUuid()));
    EXPECT_EQ(f.model->inspectedFindingID(), bID);

    // A click on a header outside its controls changes nothing.
    f.click(f.list()->visualRect(logs).center());
    EXPECT_EQ(f.model->inspectedFindingID(), bID);
}

// The inspector follows the current row as the keys move it, as it follows
// a click; a section row keeps the finding shown, and Space only ticks.
TEST(CleanupReviewListTest, TheInspectorFollowsTheRowTheKeysMakeCurrent)
{
    ReviewFixture f;
    // Key presses and Tab need an active window with focus, so the test stops here if the view
    // does not get it.
    ASSERT_TRUE(keyboard::activate(*f.view));
    f.setFindings(mixedFindings());
    const FindingListModel &rows = *f.listModel();
    ASSERT_EQ(rows.rowCount(), 8);
    ASSERT_TRUE(keyboard::tabTo(f.list()));
    // The walk starts on a section row with nothing inspected, so gaining the focus alone must not
    // inspect anything.
    ASSERT_EQ(f.list()->currentIndex().row(), 0);
    ASSERT_FALSE(f.model->inspectedFindingID().has_value());

    struct Step {
        Qt::Key key;
        int current;
        // The row whose finding the inspector shows.
        int inspected;
    };
    // Rows 0, 2 and 6 are sections; 1, 3 to 5 and 7 are findings. Moving down from 1 to 2 lands on
    // a section, so row 1 stays in the inspector until row 3 is reached. In the same way Up from 7
    // to 6 keeps 7, and Home keeps 5.
    const Step steps[] = {
        {Qt::Key_Down, 1, 1}, {Qt::Key_Down, 2, 1}, {Qt::Key_Down, 3, 3}, {Qt::Key_End, 7, 7},
        {Qt::Key_Up, 6, 7},   {Qt::Key_Up, 5, 5},   {Qt::Key_Home, 0, 5}, {Qt::Key_Down, 1, 1},
    };
    for (const Step &step : steps) {
        keyboard::press(step.key);
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        ASSERT_EQ(f.list()->currentIndex().row(), step.current);
        const QModelIndex inspected = rows.index(step.inspected);
        // Guards the table itself: the inspected column has to name a finding row, as the
        // comparisons below read a finding's ID and name from it.
        ASSERT_FALSE(rows.isSection(inspected));
        EXPECT_EQ(f.model->inspectedFindingID(), inspected.data(FindingListModel::IDRole).toUuid());
        EXPECT_EQ(f.view->inspector()->shownName(), inspected.data().toString());
        EXPECT_TRUE(inspected.data(FindingListModel::InspectedRole).toBool());
    }

    // Space ticks the current finding and inspects nothing else.
    keyboard::press(Qt::Key_Down);
    keyboard::press(Qt::Key_Down);
    const QModelIndex third = rows.index(3);
    ASSERT_EQ(f.list()->currentIndex(), third);
    // Makes the inspected row differ from the current one. Otherwise a Space that also inspected
    // the current row would go unnoticed. It also shows that inspecting through the model does not
    // move the current row, since Space still ticks row 3.
    f.model->setInspectedFindingID(rows.index(1).data(FindingListModel::IDRole).toUuid());
    settle();
    keyboard::press(Qt::Key_Space);
    EXPECT_TRUE(f.model->selectedFindingIDs().contains(third.data(FindingListModel::IDRole).toUuid()));
    EXPECT_EQ(f.model->inspectedFindingID(), rows.index(1).data(FindingListModel::IDRole).toUuid());
}

TEST(CleanupReviewListTest, CollapsedSectionsKeepTheirStateUntilTheyDisappear)
{
    ReviewFixture f;
    f.view->show();
    f.setFindings(mixedFindings());
    FindingListView *list = f.list();
    const auto logs = [&] { return f.listModel()->sectionIndex(CleanupCategory::applicationLogs); };
    EXPECT_TRUE(list->isSectionExpanded(CleanupCategory::applicationLogs));
    // Height and row count with all sections open; every later figure is measured against them.
    const int expandedHeight = list->rowsHeight();
    const int rows = f.listModel()->rowCount();

    // The chevron turns at once; the rows below close over a short animation.
    f.click(list->expandButtonRect(logs()).center());
    EXPECT_FALSE(list->isSectionExpanded(CleanupCategory::applicationLogs));
    // The model drops the three logs at once, from 8 rows to 5, while the height shrinks over
    // time. That is why only the height is waited for.
    EXPECT_EQ(f.listModel()->rowCount(), rows - 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowsHeight() == expandedHeight - 3 * list->findingRowHeight(); }));
    // The header, its checkbox and its totals stay.
    EXPECT_EQ(logs().data(FindingListModel::CountRole).toInt(), 3);
    // With its rows gone, the header is itself the end of the card.
    EXPECT_TRUE(f.listModel()->closesCard(logs()));
    // a.log is still among the findings of the state object but has no row while its section is
    // collapsed.
    EXPECT_FALSE(f.listModel()->findingIndex(f.model->findings()[1].id).isValid());

    // A filter that keeps the section keeps it collapsed ...
    f.model->setSearchText(u"log"_s);
    settle();
    EXPECT_FALSE(list->isSectionExpanded(CleanupCategory::applicationLogs));
    // ... and one that hides it lets it come back expanded.
    f.model->setSearchText(u"crash"_s);
    settle();
    f.model->setSearchText(QString());
    settle();
    EXPECT_TRUE(list->isSectionExpanded(CleanupCategory::applicationLogs));
    // Read without a wait: a section that comes back must have its full height already, not grow
    // into it.
    EXPECT_EQ(list->rowsHeight(), expandedHeight);

    // Opening grows the rows back to their height.
    f.click(list->expandButtonRect(logs()).center());
    f.click(list->expandButtonRect(logs()).center());
    EXPECT_TRUE(list->isSectionExpanded(CleanupCategory::applicationLogs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowsHeight() == expandedHeight; }));
}

TEST(CleanupReviewListTest, TenThousandFindingsArePaintedOnlyWhereTheyShow)
{
    constexpr int count = 10'000;
    ReviewFixture f;
    QList<CleanupFinding> many;
    many.reserve(count);
    for (int i = 0; i < count; ++i) {
        // i % 4 spreads the findings evenly, 2,500 to each category, and every third one is marked
        // for review.
        many.append(finding(CleanupCategory(i % 4), u"item-%1.log"_s.arg(i), 1000 + i,
                            i % 3 == 0 ? FindingRecommendation::review : FindingRecommendation::recommended));
    }
    f.setFindings(many);
    f.view->show();
    settle();

    FindingListView *list = f.list();
    // Four headers have three gaps between them, and all 10,000 findings count in full although
    // few are in view.
    EXPECT_EQ(list->rowsHeight(), 4 * FindingCategorySection::height() + 3 * FindingCategorySection::spacing
                                       + count * FindingRow::height());
    // Scrolled to its end, the last finding shows whole.
    list->scrollToBottom();
    settle();
    const QModelIndex last = f.listModel()->index(f.listModel()->rowCount() - 1);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(last)));
    ASSERT_NE(f.listModel()->finding(last), nullptr);
    // 9999 % 4 = 3 puts the last item into the last category, and within it the items keep their
    // order.
    EXPECT_EQ(f.listModel()->finding(last)->displayName, u"item-9999.log"_s);

    // Each frame paints the rows in view, whatever the list's length.
    PaintCounter counter(*list);
    QScrollBar *bar = list->verticalScrollBar();
    // Requires a range above 400,000. A bar that counted rows instead of pixels would stop near
    // 10,000, and the frames below would not test pixel scrolling.
    ASSERT_GT(bar->maximum(), count * 40);
    // The 2 allows for rows cut off at the top and bottom edges. For instance, 50-pixel rows in a
    // 620-pixel viewport would give 12 + 2 = 14.
    const int visible = list->viewport()->height() / FindingRow::height() + 2;
    for (int frame = 0; frame <= 30; ++frame) {
        // Widened to qint64 so that the product cannot overflow an int. Frame 0 is the top and
        // frame 30 exactly the maximum.
        bar->setValue(int(qint64(bar->maximum()) * frame / 30));
        EXPECT_LE(counter.paintedInFrame(), visible) << "frame " << frame;
    }

    // The wheel over the list scrolls the list itself.
    bar->setValue(0);
    const QPoint inside = list->viewport()->rect().center();
    // A mouse wheel reports 120 units per notch, so -240 is two notches down. The bar was set to 0
    // before, so any larger value proves that the list moved.
    QWheelEvent wheel(QPointF(inside), QPointF(list->viewport()->mapToGlobal(inside)), QPoint(),
                      QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);

    // Ticking a category of 2,500 selects it through one refresh.
    f.listModel()->setData(f.listModel()->index(0), Qt::Checked, Qt::CheckStateRole);
    settle();
    EXPECT_EQ(f.listModel()->index(0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(f.view->selectionSummary().section(u' ', 0, 0).toInt(), f.model->selectedCount());
    EXPECT_EQ(f.model->selectedCount(), count / 4);
}
