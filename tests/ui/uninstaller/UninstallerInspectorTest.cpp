/*
 * Checks the uninstaller's inspector pane by writing state into the view model and reading back
 * what the pane's widgets then show. Data goes from the model to the widgets, so a test changes
 * the model, lets the event loop settle and then makes its checks. User actions run the other way:
 * a click on a leftover's box is looked up in the model, and a click on a reveal button in the
 * list of paths that the fixture's workspace recorded. The shared fixture starts each test with
 * two listed applications and an open screen, so no test here has to scan a disk.
 */
#include "ui/support/AccessibleActions.h"
#include "ui/support/KeyboardDriver.h"
#include "ui/uninstaller/UninstallerScreenFixture.h"

#include "ui/uninstaller/LeftoverRow.h"
#include "ui/kit/ContentUnavailableView.h"
#include "ui/kit/Divider.h"
#include "ui/kit/SelectablePathText.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using uninstallerscreen::application;
using uninstallerscreen::leftover;
using uninstallerscreen::ScreenFixture;
using uninstallerscreen::settle;

namespace {

const QString support = u"/home/u/Library/Application Support/com.example.atlas"_s;
const QString caches = u"/home/u/Library/Caches/com.example.atlas"_s;
const QString preferences = u"/home/u/Library/Preferences/com.example.atlas.plist"_s;

// The order matters: tests index the resulting rows as 0 for `support`, 1 for `caches` and 2 for
// `preferences`. The second, empty member is the list of issues.
UninstallAnalysis threeLeftovers()
{
    return UninstallAnalysis{{leftover(support, u"Application Support"_s, 7'340'032),
                              leftover(caches, u"Cache"_s, 1'200),
                              leftover(preferences, u"Preference file"_s, 512)},
                             {}};
}

// The base and `atlas` are initialised before the constructor's body runs, so `atlas` can be
// listed there although it is declared below. Listing comes before opening, so the screen first
// shows with its scan already marked as done.
struct InspectorFixture : ScreenFixture {
    InspectorFixture()
    {
        listed({atlas, application(u"Harbor"_s, u"com.example.harbor"_s)});
        open();
    }

    const InstalledApplication atlas = application(u"Atlas"_s, u"com.example.atlas"_s, u"2.1"_s);
};

// Counts lines as laid out, not paragraphs: one path wrapped over two lines is a single block
// whose layout reports 2. The text must have been laid out first, so callers settle before asking.
int shownLines(const SelectablePathText &text)
{
    int lines = 0;
    const QTextDocument *document = text.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines += block.layout()->lineCount();
    }
    return lines;
}

} // namespace

TEST(UninstallerInspectorTest, PlaceholderUntilAListedApplicationIsInspected)
{
    InspectorFixture f;
    EXPECT_TRUE(f.inspector().showsPlaceholder());
    EXPECT_EQ(f.inspector().placeholder()->title(), u"Choose an app to review"_s);
    EXPECT_EQ(f.inspector().placeholder()->symbol(), u"app.badge.magnifyingglass"_s);
    EXPECT_EQ(f.inspector().placeholder()->description(),
              u"System apps are excluded. Select an app to see its version, location, and possible support "
              u"files."_s);

    // Selected but no longer listed (compared by path only).
    InstalledApplication gone = f.atlas;
    gone.url = u"/Applications/Gone.app"_s;
    f.model->setSelectedApplication(gone);
    settle();
    EXPECT_TRUE(f.inspector().showsPlaceholder());

    // The copy differs from the listed Atlas in its name but keeps the path
    // /Applications/Atlas.app, so it still counts as listed and the placeholder goes away.
    InstalledApplication renamed = f.atlas;
    renamed.displayName = u"Atlas Renamed"_s;
    f.model->setSelectedApplication(renamed);
    settle();
    EXPECT_FALSE(f.inspector().showsPlaceholder());
}

TEST(UninstallerInspectorTest, StatesFollowTheAnalysis)
{
    InspectorFixture f;
    // Inspected, nothing analysed and nothing running: heading, note and bar only.
    f.model->setSelectedApplication(f.atlas);
    settle();
    EXPECT_FALSE(f.inspector().showsPlaceholder());
    // isHidden() asks whether the widget itself was hidden, whatever its parents do, so these
    // checks don't depend on the window being on screen.
    EXPECT_TRUE(f.inspector().analyzingIndicator()->isHidden());
    EXPECT_TRUE(f.inspector().leftoverSection()->isHidden());
    EXPECT_EQ(f.inspector().summaryLabel()->text(), u"App only"_s);

    f.model->setIsAnalyzingApplication(true);
    settle();
    EXPECT_FALSE(f.inspector().analyzingIndicator()->isHidden());
    EXPECT_TRUE(f.inspector().leftoverSection()->isHidden());
    // The analysis plays no part in the button.
    EXPECT_TRUE(f.inspector().moveToTrashButton()->isEnabled());

    // Both changes are made before the event loop runs, so the checks below see the finished state
    // and not a moment in between.
    f.model->setUninstallAnalysis(threeLeftovers());
    f.model->setIsAnalyzingApplication(false);
    settle();
    EXPECT_TRUE(f.inspector().analyzingIndicator()->isHidden());
    EXPECT_FALSE(f.inspector().leftoverSection()->isHidden());
    EXPECT_TRUE(f.inspector().noLeftoversLabel()->isHidden());
    EXPECT_TRUE(f.inspector().shownIssues().isEmpty());
    ASSERT_EQ(f.inspector().leftoverRows().size(), 3);
    // Finding a leftover doesn't choose it: the boxes start unticked but usable, so support files
    // are included by the user's choice.
    for (const LeftoverRow *row : f.inspector().leftoverRows()) {
        EXPECT_FALSE(row->checkbox()->isChecked());
        EXPECT_TRUE(row->checkbox()->isEnabled());
    }
    // Dividers go between rows, so three rows have two and, further down, a single row has none.
    EXPECT_EQ(f.inspector().leftoverDividers().size(), 2);
    for (const Divider *divider : f.inspector().leftoverDividers()) {
        EXPECT_EQ(divider->leadingInset(), 41);
    }

    // No leftovers: the sentence in the card, and the bar reads "App only".
    f.model->setUninstallAnalysis(UninstallAnalysis{});
    settle();
    EXPECT_FALSE(f.inspector().noLeftoversLabel()->isHidden());
    EXPECT_EQ(f.inspector().noLeftoversLabel()->text(),
              u"No matching files were found in the locations Orvelo can safely attribute to this app."_s);
    EXPECT_TRUE(f.inspector().leftoverRows().isEmpty());
    EXPECT_EQ(f.inspector().summaryLabel()->text(), u"App only"_s);

    // One row: no divider.
    f.model->setUninstallAnalysis(UninstallAnalysis{{leftover(caches, u"Cache"_s)}, {}});
    settle();
    EXPECT_EQ(f.inspector().leftoverRows().size(), 1);
    EXPECT_TRUE(f.inspector().leftoverDividers().isEmpty());
}

TEST(UninstallerInspectorTest, UnusualIdentifierShowsItsIssueAboveAnEmptyCard)
{
    InspectorFixture f;
    const QString issue = u"This app has an unusual bundle identifier, so Orvelo skipped support-file matching."_s;
    // The issues are the second member of the analysis. With no leftovers beside them, both the
    // issue and the "nothing found" sentence are expected at once.
    f.inspected(f.atlas, UninstallAnalysis{{}, {issue}});
    EXPECT_EQ(f.inspector().shownIssues(), QStringList{issue});
    EXPECT_FALSE(f.inspector().leftoverSection()->isHidden());
    EXPECT_TRUE(f.inspector().leftoverRows().isEmpty());
    EXPECT_FALSE(f.inspector().noLeftoversLabel()->isHidden());
}

TEST(UninstallerInspectorTest, TickingLeftoversChangesTheSummary)
{
    InspectorFixture f;
    f.inspected(f.atlas, threeLeftovers());
    // These pointers are used through all the selection changes below, so the test also relies on
    // ticking a box leaving the row widgets in place.
    const QList<LeftoverRow *> rows = f.inspector().leftoverRows();
    ASSERT_EQ(rows.size(), 3);

    rows[0]->checkbox()->click();
    rows[2]->checkbox()->click();
    settle();
    // A leftover's id is its path. Sets are compared, so the order of the clicks has no effect.
    EXPECT_EQ(f.model->selectedLeftoverIDs(), (QSet<QString>{support, preferences}));
    EXPECT_TRUE(rows[0]->checkbox()->isChecked());
    EXPECT_FALSE(rows[1]->checkbox()->isChecked());
    EXPECT_TRUE(rows[2]->checkbox()->isChecked());
    EXPECT_EQ(f.inspector().summaryLabel()->text(), u"App + 2 support item(s)"_s);

    rows[0]->checkbox()->click();
    rows[2]->checkbox()->click();
    settle();
    EXPECT_TRUE(f.model->selectedLeftoverIDs().isEmpty());
    EXPECT_EQ(f.inspector().summaryLabel()->text(), u"App only"_s);

    // The box shows the state object's choice, not the click.
    f.model->setSelectedLeftoverIDs({caches});
    settle();
    EXPECT_TRUE(rows[1]->checkbox()->isChecked());
    EXPECT_EQ(f.inspector().summaryLabel()->text(), u"App + 1 support item(s)"_s);
}

// A reader's action on a leftover's box ticks it in the state object, as a
// click does.
TEST(UninstallerInspectorTest, AReadersActionOnALeftoverTicksItAsAClickDoes)
{
    accessibleactions::expectActionsDoWhatAClickDoes([] {
        // The fixture is shared because the scene and the state function both outlive this lambda;
        // each holds a reference that keeps the screen and its checkbox alive.
        auto f = std::make_shared<InspectorFixture>();
        f->inspected(f->atlas, threeLeftovers());
        const QList<LeftoverRow *> rows = f->inspector().leftoverRows();
        // With an unexpected number of rows the scene gets a null widget instead of an index past
        // the end of the list.
        return accessibleactions::Scene{f, rows.size() == 3 ? rows[1]->checkbox() : nullptr, [f] {
                                            settle();
                                            QStringList state = f->model->selectedLeftoverIDs().values();
                                            // A set has no fixed order, so its ids are sorted to
                                            // make two equal states give equal text. The ticks are
                                            // added afterwards and so stay in row order: with the
                                            // middle row ticked the text is the caches path, then
                                            // "unticked | ticked | unticked".
                                            state.sort();
                                            for (const LeftoverRow *row : f->inspector().leftoverRows()) {
                                                state.append(row->checkbox()->isChecked() ? u"ticked"_s
                                                                                          : u"unticked"_s);
                                            }
                                            return state.join(u" | "_s);
                                        }};
    });
}

TEST(UninstallerInspectorTest, HeadingShowsVersionAndLocation)
{
    InspectorFixture f;
    struct Case {
        InstalledApplication application;
        QString line;
    };
    // Both applications have the path /Applications/Atlas.app, so "User Applications" or
    // "Applications" follows from the userInstalled flag and not from the path. Without a version
    // the line begins at the bullet.
    const Case cases[] = {
        {application(u"Atlas"_s, u"com.example.atlas"_s, u"2.1"_s, true), u"Version 2.1 \u2022 User Applications"_s},
        {application(u"Atlas"_s, u"com.example.atlas"_s, std::nullopt, false), u"\u2022 Applications"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The case's application is listed before it is inspected, since an application missing
        // from the list would leave the placeholder showing.
        f.listed({c.application});
        f.inspected(c.application, UninstallAnalysis{});
        EXPECT_EQ(f.inspector().nameLabel()->text(), u"Atlas"_s);
        EXPECT_EQ(f.inspector().identifierText()->path(), u"com.example.atlas"_s);
        EXPECT_EQ(f.inspector().detailLine(), c.line);
        EXPECT_TRUE(f.inspector().lockNotice()->isHidden());
    }
}

TEST(UninstallerInspectorTest, UnwritableFolderDisablesMoveButStillReveals)
{
    InspectorFixture f;
    const InstalledApplication locked =
        application(u"Locked"_s, u"com.example.locked"_s, u"1.0"_s, false, false);
    f.listed({locked});
    f.inspected(locked, UninstallAnalysis{{leftover(caches, u"Cache"_s)}, {}});
    EXPECT_FALSE(f.inspector().lockNotice()->isHidden());
    // Gathers the text of every label inside the notice, at any depth, so the comparison also
    // fails if a second label turns up.
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel *label : f.inspector().lockNotice()->findChildren<QLabel *>()) {
            all.append(label->text());
        }
        return all;
    }();
    EXPECT_EQ(texts, QStringList{u"May need administrator access"_s});
    EXPECT_FALSE(f.inspector().moveToTrashButton()->isEnabled());
    ASSERT_TRUE(f.inspector().revealButton()->isEnabled());

    f.inspector().revealButton()->click();
    f.inspector().leftoverRows().first()->revealButton()->click();
    // Each reveal is recorded as its own list of paths, in click order: first the application's
    // bundle, then the leftover.
    EXPECT_EQ(f.app.workspace.revealed, (QList<QStringList>{{locked.url}, {caches}}));
    EXPECT_EQ(f.inspector().leftoverRows().first()->revealButton()->toolTip(), u"Reveal in File Manager"_s);
}

TEST(UninstallerInspectorTest, LongLeftoverPathTakesTwoLinesShortenedInTheMiddle)
{
    InspectorFixture f;
    // The repeated part alone is 30 times 14, or 420 characters, to make the path too long for two
    // lines.
    const QString path = support + u"/"_s + QString(u"nested-folder/"_s).repeated(30) + u"final-file.db"_s;
    f.inspected(f.atlas, UninstallAnalysis{{leftover(path, u"Application Support"_s)}, {}});
    ASSERT_EQ(f.inspector().leftoverRows().size(), 1);
    SelectablePathText *text = f.inspector().leftoverRows().first()->pathText();
    settle();
    EXPECT_EQ(text->path(), path);
    EXPECT_EQ(text->toolTip(), path);
    const QString shown = text->shownText();
    // This has to stop the test: with no ellipsis, the part before it would be the whole text and
    // the part after it would be empty, so the next two checks could pass without proving
    // anything.
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(path.startsWith(shown.section(QChar(0x2026), 0, 0)));
    // Takes everything after the first ellipsis. A second one would be left in this tail and fail
    // the check, as the path contains none, so the text is cut in one place.
    EXPECT_TRUE(path.endsWith(shown.section(QChar(0x2026), 1)));
    EXPECT_TRUE(shown.endsWith(u"final-file.db"_s));
    EXPECT_EQ(shownLines(*text), 2);

    // A short path stays whole.
    f.model->setUninstallAnalysis(UninstallAnalysis{{leftover(caches, u"Cache"_s)}, {}});
    settle();
    // Asks for the row again, because `text` belonged to a row of the previous analysis.
    EXPECT_EQ(f.inspector().leftoverRows().first()->pathText()->shownText(), caches);
}

TEST(UninstallerInspectorTest, TheResultLineShowsAtTheTopOfTheBar)
{
    InspectorFixture f;
    f.inspected(f.atlas, UninstallAnalysis{});
    EXPECT_TRUE(f.inspector().statusLabel()->isHidden());
    f.model->setStatusMessage(u"Moved 3 items to Trash."_s);
    settle();
    EXPECT_FALSE(f.inspector().statusLabel()->isHidden());
    EXPECT_EQ(f.inspector().statusLabel()->text(), u"Moved 3 items to Trash."_s);
}

// Tab follows the eye down the inspector: the leftovers, then the bar below
// them, however late the leftover rows were made.
TEST(UninstallerInspectorTest, TabReachesTheLeftoversBeforeTheBarBelowThem)
{
    InspectorFixture f;
    // The message is set before the leftovers, so the bar's label has its text before the rows
    // exist. It also has to be showing, since Tab skips hidden widgets.
    f.model->setStatusMessage(u"Moved 2 items to Trash."_s);
    f.inspected(f.atlas, threeLeftovers());
    ASSERT_EQ(f.inspector().leftoverRows().size(), 3);
    ASSERT_TRUE(keyboard::activate(*f.view));
    f.list().setFocus(Qt::TabFocusReason);
    keyboard::settle();

    QList<QWidget *> order;
    // Tabs until focus is back on the list, with 30 presses as a limit in case it never returns.
    // The isEmpty() test lets the first press happen, as focus starts on the list.
    for (int i = 0; i < 30 && (order.isEmpty() || keyboard::focused() != &f.list()); ++i) {
        keyboard::press(Qt::Key_Tab);
        order.append(keyboard::focused());
    }
    QList<qsizetype> stops;
    for (LeftoverRow *row : f.inspector().leftoverRows()) {
        // indexOf() gives the first visit, or -1 for a widget that Tab never reached.
        stops.append(order.indexOf(row->checkbox()));
    }
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget *bar : {static_cast<QWidget *>(f.inspector().statusLabel()),
                         static_cast<QWidget *>(f.inspector().revealButton()),
                         static_cast<QWidget *>(f.inspector().moveToTrashButton())}) {
        stops.append(order.indexOf(bar));
    }
    // Sorting alone would miss an unreached first stop: -1, 4, 5 is in ascending order.
    EXPECT_FALSE(stops.contains(-1)) << stops.size();
    EXPECT_TRUE(std::is_sorted(stops.cbegin(), stops.cend()));
}

// A reader tabbing through the inspector tells the Reveal buttons apart:
// each is named by what it reveals, after the label it shows.
TEST(UninstallerInspectorTest, EachRevealButtonIsNamedByWhatItReveals)
{
    InspectorFixture f;
    const InstalledApplication harbor = application(u"Harbor"_s, u"com.example.harbor"_s);
    const struct {
        // A reference, so the applications named in the cases must outlive the array; `harbor` and
        // the fixture do.
        const InstalledApplication &inspected;
        UninstallAnalysis analysis;
        QStringList names;
    } cases[] = {
        {f.atlas, threeLeftovers(),
         {u"Reveal in File Manager: Atlas"_s,
          u"Reveal in File Manager: Application Support, "_s + support,
          u"Reveal in File Manager: Cache, "_s + caches,
          u"Reveal in File Manager: Preference file, "_s + preferences}},
        {harbor, UninstallAnalysis{{leftover(caches, u"Cache"_s)}, {}},
         {u"Reveal in File Manager: Harbor"_s, u"Reveal in File Manager: Cache, "_s + caches}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inspected.displayName.toStdString());
        f.inspected(c.inspected, c.analysis);
        // This local hides the application() helper until the end of the loop body.
        QPushButton *application = f.inspector().revealButton();
        EXPECT_TRUE(application->accessibleName().startsWith(application->text()));
        QStringList names{application->accessibleName()};
        for (const LeftoverRow *row : f.inspector().leftoverRows()) {
            names.append(row->revealButton()->accessibleName());
            // A row's button is compared with its tooltip, where the application's button is
            // compared with its visible text.
            EXPECT_TRUE(names.last().startsWith(row->revealButton()->toolTip()));
        }
        EXPECT_EQ(names, c.names);
    }
}
