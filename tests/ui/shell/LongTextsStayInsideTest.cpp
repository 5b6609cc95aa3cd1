#include "ui/support/ShellFixture.h"
#include "ui/storage/StorageToolPage.h"
#include "ui/uninstaller/ApplicationInspectorView.h"
#include "ui/uninstaller/LeftoverRow.h"
#include "ui/uninstaller/UninstallerView.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

// The two sizes the main window is judged at: its least and its first.
const QSize windowSizes[] = {OrveloVelmorApp::mainWindowMinimumSize, OrveloVelmorApp::mainWindowSize};

// "<width> x <height>, <what>", to trace one case.
std::string caseName(QSize size, const QString &what)
{
    return u"%1 x %2, %3"_s.arg(size.width()).arg(size.height()).arg(what).toStdString();
}

// The main window shown at `size`.
bool showMainWindowAt(Shell &shell, QSize size)
{
    shell.app->showMainWindow();
    QWidget &window = shell.app->mainWindow();
    window.resize(size);
    return QTest::qWaitForWindowExposed(&window);
}

// Identifiers of real applications run to 60 characters; the longer one
// stands for whatever else a bundle may say.
const QString identifiers[] = {
    u"com.example.enterprise.productivity.suite.helper.application"_s,
    u"org.example.very-long-vendor-name.product-family.edition.component.plugin.helper.agent.updater.service"_s,
};

// A folder name with nowhere a line could break, too long for either size.
const QString longFolderName = u"/home/u/Downloads/"_s + QString(u"ArchivedProjectMaterial"_s).repeated(6)
                               + u"FinalVersionForReview"_s;

// Every shown widget under `root`, outside the ones it owns for its own drawing.
QList<QWidget *> shownDescendants(QWidget *root)
{
    QList<QWidget *> shown;
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (child->isVisibleTo(root) && !child->size().isEmpty()) {
            shown.append(child);
        }
    }
    return shown;
}

// Which of `widgets` reach out of `frame`, left or right, in `frame`'s terms.
QStringList outside(const QList<QWidget *> &widgets, const QWidget *frame)
{
    QStringList out;
    for (const QWidget *widget : widgets) {
        const QRect rect(widget->mapTo(frame->window(), QPoint(0, 0)) - frame->mapTo(frame->window(), QPoint(0, 0)),
                         widget->size());
        const QString name = QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        if (rect.left() < 0 || rect.right() > frame->width() - 1) {
            out.append(name + u" %1..%2 of %3"_s.arg(rect.left()).arg(rect.right()).arg(frame->width()));
        }
        // A label squeezed below what its text needs cuts the text.
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label != nullptr && !label->text().isEmpty()
            && (label->minimumSizeHint().width() > label->width()
                || (label->wordWrap() && label->heightForWidth(label->width()) > label->height()))) {
            out.append(name + u" cut: "_s + label->text());
        }
    }
    return out;
}

} // namespace

// However long the identifier, the issue texts and the paths, the inspector
// stays inside its pane: its scrolled content inside the viewport, the bar
// inside the pane, every Reveal button inside the window.
TEST(LongTextsStayInsideTest, TheUninstallerInspectorKeepsLongTextsInsideItsPane)
{
    for (const QSize size : windowSizes) {
        for (const QString &identifier : identifiers) {
            SCOPED_TRACE(caseName(size, identifier));
            Shell shell;
            QWidget &window = shell.app->mainWindow();
            ASSERT_TRUE(showMainWindowAt(shell, size));
            const InstalledApplication application{u"/Applications/Helper.app"_s, identifier, u"Helper"_s,
                                                   u"1.0"_s, true, false};
            AppViewModel &model = shell.viewModel();
            model.setInstalledApplications({application});
            model.setHasScannedApplications(true);
            auto *view = dynamic_cast<UninstallerView *>(shellfixture::shownScreen(shell, SidebarDestination::uninstall));
            ASSERT_NE(view, nullptr);
            const QString library = u"/home/u/Library/"_s;
            const auto leftover = [&](const QString &path, const QString &kind) {
                return ApplicationLeftover{path, path.section(u'/', -1), identifier, kind, 4096, std::nullopt};
            };
            model.setSelectedApplication(application);
            model.setUninstallAnalysis(UninstallAnalysis{
                {leftover(library + u"Application Support/"_s + identifier, u"Application Support"_s),
                 leftover(library + u"Saved Application State/"_s + identifier + u".savedState"_s,
                          u"Saved state"_s)},
                {u"Could not inspect "_s + identifier + u".savedState: permission denied"_s}});
            model.setStatusMessage(u"Moved "_s + identifier + u" to the Trash."_s);
            testsupport::settle();

            ApplicationInspectorView &inspector = *view->inspector();
            ASSERT_FALSE(inspector.showsPlaceholder());
            auto *scroll = inspector.findChild<QScrollArea *>(u"inspectorScroll"_s);
            ASSERT_NE(scroll, nullptr);
            EXPECT_EQ(outside(shownDescendants(scroll->widget()), scroll->viewport()), QStringList());
            EXPECT_EQ(outside(shownDescendants(&inspector), &inspector), QStringList());
            EXPECT_EQ(outside({&inspector}, view), QStringList());
            QList<QWidget *> reveals{inspector.revealButton()};
            for (LeftoverRow *row : inspector.leftoverRows()) {
                reveals.append(row->revealButton());
            }
            ASSERT_EQ(reveals.size(), 3);
            EXPECT_EQ(outside(reveals, &window), QStringList());
        }
    }
}

// A place a storage scan could not read, named by a long folder without a
// space, wraps inside its row: nothing of the row reaches past the list.
TEST(LongTextsStayInsideTest, AStorageIssueWithALongFolderNameStaysInsideItsPage)
{
    for (const QSize size : windowSizes) {
        for (const bool withResults : {false, true}) {
            SCOPED_TRACE(caseName(size, withResults ? u"results"_s : u"no results"_s));
            Shell shell;
            ASSERT_TRUE(showMainWindowAt(shell, size));
            AppViewModel &model = shell.viewModel();
            model.setLargeFileLastScanDate(shellfixture::sampleScanDate());
            StorageScanIssue issue;
            issue.location = longFolderName;
            issue.message = u"Permission denied"_s;
            model.setLargeFileIssues({issue});
            if (withResults) {
                model.setLargeFiles({StorageFileItem{u"/home/u/Downloads/disk.img"_s, 200'000'000, std::nullopt}});
            }
            auto *page = dynamic_cast<StorageToolPage *>(shellfixture::shownScreen(shell, SidebarDestination::largeFiles));
            ASSERT_NE(page, nullptr);
            testsupport::settle();
            const QList<QWidget *> rows = page->findChildren<QWidget *>(u"storageIssue"_s);
            ASSERT_FALSE(rows.isEmpty());
            for (QWidget *row : rows) {
                if (!row->isVisibleTo(page)) {
                    continue;
                }
                // The viewport the row scrolls in, or the list's header over it.
                QWidget *frame = row->parentWidget();
                while (frame != nullptr && frame->objectName() != u"qt_scrollarea_viewport"_s
                       && frame->objectName() != u"listHeaderHost"_s) {
                    frame = frame->parentWidget();
                }
                ASSERT_NE(frame, nullptr);
                QList<QWidget *> shown = shownDescendants(row);
                shown.append(row);
                EXPECT_EQ(outside(shown, frame), QStringList());
            }
        }
    }
}
