/*
 * Checks the settings screen against a real view model and settings store: the version line, theme
 * swatches, policy and legal cards, and the two sheets it opens. Tests use SettingsFixture to
 * build a view, click its controls by object name, then compare the view with the stored values.
 * The theme test builds the whole application instead, to see a click reach both windows. Closed
 * sheets are deleted later, not at once, so tests call flushDeletes() before checking that one is
 * gone.
 */
#include "ui/setup/SettingsView.h"

#include "app/OrveloVelmorApp.h"
#include "app/SettingsWindow.h"
#include "core/DiagnosticsLog.h"
#include "ui/kit/KitTheme.h"
#include "ui/shell/RootView.h"
#include "ui/setup/DiagnosticsView.h"
#include "ui/setup/LegalLinks.h"
#include "ui/setup/OnboardingView.h"
#include "ui/setup/PolicyRow.h"
#include "ui/setup/ThemeSwatch.h"

#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The flag that marks the folder setup as done; the reopened setup must write this same key.
const QString setupFlagKey = u"orvelo.folderAccessSetup.v2"_s;

// Member order matters: viewModel is made from app, so app is declared first and is destroyed
// last. Tests declare their views after the fixture, so those go before both.
struct SettingsFixture {
    testsupport::AppFixture app;
    std::unique_ptr<AppViewModel> viewModel = app.makeViewModel();

    // The defaults give empty legal and bundle data, so a test passes only what it is about. The
    // view model is shared: two views made from one fixture show the same settings.
    std::unique_ptr<SettingsView> makeView(LegalConfiguration legal = {},
                                           BundleInfo bundle = BundleInfo())
    {
        return std::make_unique<SettingsView>(*viewModel, std::move(legal), std::move(bundle));
    }
};

// Searches below the given root only, which keeps a sheet's buttons apart from those of other
// screens. A missing name is reported with that name, and null is still returned because EXPECT
// does not stop the test.
QPushButton *button(const QWidget &root, const char *name)
{
    auto *found = root.findChild<QPushButton *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Which swatches show as selected, in order.
QList<bool> marks(const SettingsView &view)
{
    QList<bool> selected;
    for (const ThemeSwatch *swatch : view.swatches()) {
        selected.append(swatch->isSelected());
    }
    return selected;
}

// Objects given to deleteLater() stay alive until their deferred-delete event is handled. No event
// loop runs between the lines of a test, so those events are delivered here, for all receivers.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(SettingsViewTest, VersionLineShowsADashForMissingOrNonTextValues)
{
    struct Case {
        const char *name;
        QVariant shortVersion; // invalid = missing
        QVariant build;
        QString expected;
    };
    // A value counts only when it is a string. The build "118" is shown as 118, but the number 118
    // becomes a dash, and each half of the line is judged on its own.
    const QList<Case> cases{
        {"both", u"2.4"_s, u"118"_s, u"Version 2.4 (118) • Local processing"_s},
        {"both missing", QVariant(), QVariant(), u"Version — (—) • Local processing"_s},
        {"build not text", u"2.4"_s, QVariant(qint64(118)), u"Version 2.4 (—) • Local processing"_s},
        {"version not text", QVariant(2.4), u"118"_s, u"Version — (118) • Local processing"_s},
        {"empty texts", u""_s, u""_s, u"Version  () • Local processing"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap values;
        // An invalid variant means the key is left out of the map altogether, which is the real
        // missing case, rather than a key holding an invalid value.
        if (c.shortVersion.isValid()) {
            values.insert(BundleInfo::shortVersionKey, c.shortVersion);
        }
        if (c.build.isValid()) {
            values.insert(BundleInfo::versionKey, c.build);
        }
        EXPECT_EQ(SettingsView::versionLine(BundleInfo(values)), c.expected);
    }

    SettingsFixture f;
    // Repeats the rule through a constructed view, to show that the label uses the bundle it was
    // given. The short version is absent and the build is the number 7, so both halves are dashes.
    const auto view = f.makeView({}, BundleInfo(QVariantMap{{BundleInfo::versionKey, 7}}));
    const auto *line = view->findChild<QLabel *>(u"versionLine"_s);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), u"Version — (—) • Local processing"_s);
}

TEST(SettingsViewTest, SwatchesStoreTheThemesRawValueAndFollowTheStoredSetting)
{
    SettingsFixture f;
    const auto view = f.makeView();
    const auto other = f.makeView(); // the same screen in the other window
    ASSERT_EQ(view->swatches().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Swatch positions follow the order of the enum's cases, and the clicks below rely on it:
        // 0 is light, 1 is mild and 2 is dark.
        EXPECT_EQ(view->swatches()[i]->theme(), allCases<AppTheme>()[std::size_t(i)]);
    }
    EXPECT_EQ(view->swatches()[2]->accessibleName(), u"Dark appearance"_s);

    // Nothing stored reads as "light".
    EXPECT_EQ(view->themeName(), u"light"_s);
    EXPECT_EQ(marks(*view), (QList<bool>{true, false, false}));

    // Counts writes to the store. Comparing with the count before each click shows that one click
    // makes exactly one write.
    QSignalSpy stored(&f.app.defaults, &UserDefaults::valueChanged);
    // Mild is clicked twice in a row on purpose, to cover choosing the value that is already
    // stored.
    const QList<std::pair<int, QString>> clicks{{2, u"dark"_s}, {1, u"mild"_s}, {1, u"mild"_s},
                                                {0, u"light"_s}};
    for (const auto &[index, raw] : clicks) {
        SCOPED_TRACE(raw.toStdString());
        const int before = int(stored.size());
        QTest::mouseClick(view->swatches()[index], Qt::LeftButton);
        // Stored even when it was already the stored value.
        EXPECT_EQ(stored.size(), before + 1);
        EXPECT_EQ(f.app.defaults.stringValue(u"appTheme"_s), std::optional<QString>(raw));
        QList<bool> expected{false, false, false};
        expected[index] = true;
        EXPECT_EQ(marks(*view), expected);
        // The other view was never clicked, so its marks can change only by following the shared
        // store.
        EXPECT_EQ(marks(*other), expected);
    }
}

TEST(SettingsViewTest, AStoredValueThatNamesNoThemeMarksNoSwatch)
{
    // Raw values are matched exactly: "Dark" differs from the stored form "dark" only in case and
    // still names no theme.
    for (const QString &unknown : {u"Dark"_s, u""_s, u"sepia"_s}) {
        SCOPED_TRACE(unknown.toStdString());
        SettingsFixture f;
        // Stored before the view is made, so this covers the value a view finds at construction.
        // The click further down shows that the screen recovers from it.
        f.app.defaults.setString(u"appTheme"_s, unknown);
        const auto view = f.makeView();
        EXPECT_EQ(marks(*view), (QList<bool>{false, false, false}));

        QTest::mouseClick(view->swatches()[1], Qt::LeftButton);
        EXPECT_EQ(f.app.defaults.stringValue(u"appTheme"_s), std::optional<QString>(u"mild"_s));
        EXPECT_EQ(marks(*view), (QList<bool>{false, true, false}));
    }
}

TEST(SettingsViewTest, ASwatchClickRepaintsBothWindowsOfTheApplication)
{
    testsupport::AppFixture fixture;
    {
        // The inner block ends the application and its windows before the theme is reset below,
        // while the fixture that owns the settings outlives them.
        OrveloVelmorApp app(fixture.defaults, fixture.environment());
        SettingsWindow &window = app.settingsWindow();
        auto *settings = qobject_cast<SettingsView *>(window.content());
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(window.size(), QSize(560, 430));
        EXPECT_EQ(appTheme(&app.mainWindow()), AppTheme::light);

        QTest::mouseClick(settings->swatches()[2], Qt::LeftButton);
        EXPECT_EQ(app.theme(), AppTheme::dark);
        // Both windows are asked separately, since the click happens in the settings window and
        // the main window has to follow it.
        EXPECT_EQ(appTheme(&app.mainWindow()), AppTheme::dark);
        EXPECT_EQ(appTheme(&window), AppTheme::dark);
        EXPECT_EQ(settings->viewport()->palette().color(QPalette::Window), canvas(AppTheme::dark));

        QTest::mouseClick(settings->swatches()[0], Qt::LeftButton);
        EXPECT_EQ(appTheme(&app.mainWindow()), AppTheme::light);
        EXPECT_EQ(settings->viewport()->palette().color(QPalette::Window),
                  canvas(AppTheme::light));
    }
    // The theme is applied to the process-wide QApplication, so it is put back to light for later
    // tests, some of which compare colours with the light canvas.
    applyTheme(*qApp, AppTheme::light);
}

TEST(SettingsViewTest, ShowsTheCardsInOrderWithThePolicyRows)
{
    SettingsFixture f;
    const auto view = f.makeView();
    QStringList policyTitles;
    for (const PolicyRow *row : view->findChildren<PolicyRow *>()) {
        policyTitles.append(row->title());
    }
    // Comparing whole lists checks the order and the number of rows as well as their titles.
    EXPECT_EQ(policyTitles,
              (QStringList{u"Review first"_s, u"Trash, not shred"_s, u"No symbolic links"_s,
                           u"Receipts"_s, u"Measure first"_s, u"No RAM purge"_s,
                           u"Protected changes stay protected"_s}));

    // Both link cards, built from the configuration given: all eight disabled.
    const auto links = view->findChildren<ExternalLegalButton *>();
    EXPECT_EQ(links.size(), 8);
    for (const ExternalLegalButton *link : links) {
        // The view was made with a default LegalConfiguration, so no link has a target to open,
        // and its button must be disabled rather than left out.
        EXPECT_FALSE(link->isEnabled());
    }
    // The column sits on the canvas of the theme in force.
    EXPECT_EQ(view->viewport()->palette().color(QPalette::Window), canvas(AppTheme::light));
}

TEST(SettingsViewTest, FileAccessOffersOnlyTheSetupOnThisDesktop)
{
    SettingsFixture f;
    const auto view = f.makeView();
    // No privacy settings for file access exist here to be opened.
    EXPECT_EQ(view->findChild<QPushButton *>(u"openFilesAndFolders"_s), nullptr);
    QTest::mouseClick(button(*view, "reviewFolderAccess"), Qt::LeftButton);
    EXPECT_TRUE(view->showsAccessSetup());
}

TEST(SettingsViewTest, FinishingOrSkippingTheReopenedSetupRecordsItAsDone)
{
    // Both outcomes must leave the same state: skipping also sets the flag and hides the welcome,
    // so the setup is not offered as unfinished again.
    for (const DiagnosticOutcome outcome : {DiagnosticOutcome::completed, DiagnosticOutcome::skipped}) {
        SCOPED_TRACE(rawValue(outcome).toStdString());
        SettingsFixture f;
        // The first-run setup was never finished.
        ASSERT_TRUE(f.viewModel->showsWelcome());
        ASSERT_FALSE(f.app.defaults.boolValue(setupFlagKey));
        const auto view = f.makeView();
        view->show();

        QTest::mouseClick(button(*view, "reviewFolderAccess"), Qt::LeftButton);
        EXPECT_TRUE(view->showsAccessSetup());
        // The sheet is deleted after it finishes. QPointer turns null at that moment, which lets
        // the test observe the deletion without holding a dangling pointer.
        QPointer<OnboardingView> sheet = view->accessSetup();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->parentWidget(), view.get());

        sheet->finish(outcome);
        EXPECT_TRUE(f.app.defaults.boolValue(setupFlagKey));
        EXPECT_FALSE(f.viewModel->showsWelcome());
        EXPECT_FALSE(view->showsAccessSetup());
        // Must come before the null check, as finishing only schedules the deletion.
        flushDeletes();
        EXPECT_TRUE(sheet.isNull());

        // It can be opened again, as a new presentation.
        QTest::mouseClick(button(*view, "reviewFolderAccess"), Qt::LeftButton);
        ASSERT_NE(view->accessSetup(), nullptr);
        EXPECT_EQ(view->accessSetup()->step(), 0);
        // Ends the second sheet too and flushes its deletion, so that it is gone before the view
        // and fixture are destroyed.
        view->accessSetup()->finish(outcome);
        flushDeletes();
    }
}

TEST(SettingsViewTest, TheDiagnosticsSheetOpensWithTheReportAndEndsWithIt)
{
    SettingsFixture f;
    const auto view = f.makeView();
    view->show();
    QTest::mouseClick(button(*view, "viewDiagnosticReport"), Qt::LeftButton);
    EXPECT_TRUE(view->showsDiagnostics());
    QPointer<DiagnosticsView> sheet = view->diagnosticsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->report().startsWith(u"Orvelo diagnostic report · format 1\n"_s));
    // The fixture's state object recorded its launch in the shared log.
    EXPECT_TRUE(sheet->report().contains(u"  launch  started"_s));

    // Escape closes this sheet, unlike the setup sheet, which refuses it.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(view->showsDiagnostics());
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());

    // A new presentation starts over.
    QTest::mouseClick(button(*view, "viewDiagnosticReport"), Qt::LeftButton);
    ASSERT_NE(view->diagnosticsSheet(), nullptr);
    // No feedback may carry over from an earlier presentation, so a reopened sheet starts with
    // none.
    EXPECT_EQ(view->diagnosticsSheet()->feedback(), std::nullopt);
    // The Done button is the second way out and must clear the same state as Escape. It is looked
    // up inside the sheet, not in the settings view.
    QTest::mouseClick(button(*view->diagnosticsSheet(), "done"), Qt::LeftButton);
    EXPECT_FALSE(view->showsDiagnostics());
    flushDeletes();
}
