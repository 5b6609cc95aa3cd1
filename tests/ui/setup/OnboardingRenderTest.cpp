#include "ui/setup/OnboardingFixture.h"

#include "ui/kit/KitTheme.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using onboarding::OnboardingTest;

namespace {

// ORVELO_SETUP_RENDERS keeps the pictures for a look; otherwise they go to
// the test's temporary home.
QString setupRenderFolder()
{
    const QString chosen = qEnvironmentVariable("ORVELO_SETUP_RENDERS");
    const QString folder = chosen.isEmpty() ? testsupport::processHome() + u"/setup-render"_s : chosen;
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// Every step, the folder list with every status (and one being checked), and
// folders of the user's own, short and very long, in the light and dark looks.
TEST_F(OnboardingTest, RendersEveryStepAndFolderStateInLightAndDark)
{
    QTemporaryDir personal(testsupport::processHome() + u"/Personal-XXXXXX"_s);
    const QString shortFolder = personal.filePath(u"Projects"_s);
    const QString longFolder = personal.filePath(
        u"Archive/Client-Work-2024/Very-Long-Project-Name-That-Keeps-Going/Exports/Final-Deliverables"_s);
    ASSERT_TRUE(QDir().mkpath(shortFolder));
    ASSERT_TRUE(QDir().mkpath(longFolder));
    folderCheck->setStatus(location(SetupFolder::documents), FolderReadStatus::blocked);
    folderCheck->setStatus(location(SetupFolder::desktop), FolderReadStatus::missing);
    folderCheck->setStatus(location(SetupFolder::movies), FolderReadStatus::unavailable);

    const QString folder = setupRenderFolder();
    for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
        SCOPED_TRACE(rawValue(theme).toStdString());
        applyTheme(*qApp, theme);
        model->setApprovedFolders({});
        OnboardingView &sheet = makeView();
        sheet.open();
        const auto save = [&](const QString &name, QWidget *widget) {
            // Pending layout requests first (one may post another), as a
            // window on screen would have them.
            for (int pass = 0; pass < 3; ++pass) {
                QCoreApplication::processEvents();
            }
            const QImage image = widget->grab().toImage();
            const QString file = folder + u"/setup-"_s + name + u"-"_s + rawValue(theme) + u".png"_s;
            ASSERT_TRUE(image.save(file)) << file.toStdString();
        };
        save(u"1-welcome"_s, &sheet);
        auto *scroll = child<QScrollArea>(u"stepContent"_s);
        // The canvas runs through the step content, which fits without scrolling.
        const QImage welcome = sheet.grab().toImage();
        EXPECT_EQ(welcome.pixelColor(2, 2).rgb(), canvas(theme).rgb());
        const QPoint blank = scroll->mapTo(&sheet, QPoint(4, scroll->height() - 4));
        EXPECT_EQ(welcome.pixelColor(blank).rgb(), canvas(theme).rgb());
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);

        button("primaryButton")->click();
        save(u"2-folders-unchecked"_s, &sheet);

        sheet.check({SetupFolder::downloads, SetupFolder::documents, SetupFolder::desktop,
                     SetupFolder::movies});
        ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
        panel->answer = shortFolder;
        button("addFolderButton")->click();
        ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
        panel->answer = longFolder;
        button("addFolderButton")->click();
        ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));
        save(u"3-folders-checked"_s, &sheet);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        save(u"4-folders-bottom"_s, &sheet);
        save(u"5-folders-page"_s, scroll->widget());

        // Pictures mid-check: "Checking…" and every control but one disabled.
        folderCheck->holdProbes();
        checkButton(SetupFolder::pictures)->click();
        ASSERT_TRUE(waitFor([&] { return folderCheck->probed().contains(location(SetupFolder::pictures)); }));
        scroll->verticalScrollBar()->setValue(0);
        save(u"6-folders-checking"_s, &sheet);
        save(u"6-folders-checking-page"_s, scroll->widget());
        folderCheck->release(true);
        ASSERT_TRUE(waitFor([&] { return !sheet.isChecking(); }));

        button("primaryButton")->click();
        save(u"7-ready"_s, &sheet);
    }
    applyTheme(*qApp, AppTheme::light);
}

