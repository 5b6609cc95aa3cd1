// The Large Files and Duplicate Files pages in each of their states, and
// their removal review sheets.
#include "gallery/GalleryScreen.h"

#include "ui/shell/RootView.h"
#include "ui/storage/StorageFileListView.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

// Counts back from the sample scan date, so a larger number means an older file: modified(3) lies
// 259,200 seconds before the scan.
Date modified(int daysBeforeScan)
{
    return shellfixture::sampleScanDate().addingSeconds(-86'400.0 * daysBeforeScan);
}

// Marks three folders as approved in the state and returns the home path, so callers can build
// file paths below the same folders. It writes nothing to disk here.
QString approveFolders(Shell &shell)
{
    AppViewModel &state = shell.viewModel();
    const QString home = shell.fixture.homePath();
    for (const char16_t *folder : {u"Videos", u"Downloads", u"Projects/Client Work"}) {
        state.setFolderAccess(home + u'/' + QString::fromUtf16(folder), true);
    }
    return home;
}

// A single issue with a deep path and a long message, which makes the page show how it deals with
// both. The identifier is new on each call.
QList<StorageScanIssue> sampleStorageIssues(const QString &home)
{
    return {StorageScanIssue{
        QUuid::createUuid(), home + u"/Projects/Client Work/Archive/2019 Shoots/Raw Footage"_s,
        u"Some items in this folder could not be read, so files inside it may be missing from the "
        u"results. Check the folder's permissions in File Access Setup and scan again."_s}};
}

void publishLargeFiles(Shell &shell, bool withIssues)
{
    AppViewModel &state = shell.viewModel();
    const QString home = approveFolders(shell);
    // Nine folders below home, so that one row has a far longer path than its neighbours.
    const QString deep = home
                         + u"/Projects/Client Work/Harbor Renovation 2026/Deliverables/Final "
                           u"Renders/Exterior Walkthrough/4K Masters/Approved by Client"_s;
    // Listed from largest to smallest. The disk image has no modification date, which covers the
    // row without one.
    state.setLargeFiles({
        StorageFileItem{home + u"/Videos/Family Reunion 2025.mov"_s, 18'400'000'000, modified(40)},
        StorageFileItem{deep + u"/walkthrough-final-v12-master.mov"_s, 9'850'000'000, modified(3)},
        StorageFileItem{home + u"/Downloads/ubuntu-24.04.1-desktop-amd64.iso"_s, 6'114'656'256, std::nullopt},
        StorageFileItem{home + u"/Downloads/Photos Library Backup.zip"_s, 2'730'000'000, modified(120)},
        StorageFileItem{home + u"/Videos/Screen Recording 2026-11-30.mp4"_s, 412'000'000, modified(17)},
    });
    state.setLargeFileLastScanDate(shellfixture::sampleScanDate());
    // Ticks the second and fourth file, 9,850,000,000 + 2,730,000,000 = 12,580,000,000 bytes. The
    // paths are read back from the state, so setLargeFiles() has to come first. The first file
    // stays unticked, which the keyboard focus screen relies on.
    state.setSelectedLargeFilePaths({state.largeFiles()[1].url, state.largeFiles()[3].url});
    state.setLargeFileMessage(u"Review paths carefully before selecting files."_s);
    if (withIssues) {
        state.setLargeFileIssues(sampleStorageIssues(home));
    }
}

void publishDuplicates(Shell &shell)
{
    AppViewModel &state = shell.viewModel();
    const QString home = approveFolders(shell);
    // Builds one set of copies from paths relative to home. Every file in a set gets the same size
    // and date, so a set differs only in its paths.
    const auto set = [&](const QString &checksum, qint64 size, std::initializer_list<const char16_t *> paths) {
        DuplicateFileGroup group{checksum, {}};
        for (const char16_t *path : paths) {
            group.files.append(StorageFileItem{home + u'/' + QString::fromUtf16(path), size, modified(30)});
        }
        return group;
    };
    state.setDuplicateGroups({
        set(u"4215000:4f1c"_s, 4'215'000,
            {u"Pictures/Holiday 2026/IMG_2044.jpg", u"Downloads/IMG_2044 (1).jpg",
             u"Desktop/Sorting/From phone/Holiday 2026/Unsorted/Second pass/IMG_2044.jpg"}),
        set(u"88000000:9ab0"_s, 88'000'000,
            {u"Downloads/Toolkit-4.2.dmg", u"Projects/Client Work/Installers/Toolkit-4.2.dmg"}),
    });
    state.setDuplicateLastScanDate(shellfixture::sampleScanDate());
    // Ticks two of the three photos, 8,430,000 bytes together, and leaves the copy at index 0.
    // Nothing in the second set is ticked, so the page shows a set with a selection beside one
    // without.
    state.setSelectedDuplicatePaths({state.duplicateGroups()[0].files[1].url,
                                     state.duplicateGroups()[0].files[2].url});
    state.setDuplicateMessage(
        u"Keep at least one copy in every duplicate set. Unselect another copy before choosing this one."_s);
}

// Adapts the setups to destinationWith(), which passes only the view model. They take the whole
// Shell because they also need the fixture's home path.
QWidget *page(Shell &shell, SidebarDestination destination, const std::function<void(Shell &)> &setup)
{
    return destinationWith(shell, destination, [&](AppViewModel &) { setup(shell); });
}

// Prepares the page, shows the main window and then asks for the removal, since the sheet opens
// over that window and works on the files the setup ticked. Returns null if no dialog appeared.
QWidget *sheetOver(Shell &shell, SidebarDestination destination, const std::function<void(Shell &)> &setup)
{
    page(shell, destination, setup);
    shell.app->showMainWindow();
    QApplication::processEvents();
    // Every destination other than large files takes the duplicates branch, so a further page with
    // a sheet would need a case of its own.
    if (destination == SidebarDestination::largeFiles) {
        shell.viewModel().requestLargeFileRemoval();
    } else {
        shell.viewModel().requestDuplicateRemoval();
    }
    // Handles the events that the request left behind, so that the dialog exists before the search
    // below.
    QApplication::processEvents();
    return shell.app->mainWindow().findChild<QDialog *>();
}

// All entries here pass true for the flag, as none of them uses the first-run sheet. Most setups
// combine approveFolders() or one of the publish functions with a few changes, and those changes
// come last so that they win.
const GalleryRegistration storageScreens{
    {"large-files-first-use-no-folders", true,
     [](Shell &shell) { return page(shell, SidebarDestination::largeFiles, [](Shell &) {}); }},
    {"large-files-first-use", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::largeFiles, [](Shell &s) { approveFolders(s); });
     }},
    {"large-files-scanning", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::largeFiles, [](Shell &s) {
             approveFolders(s);
             s.viewModel().setIsScanningLargeFiles(true);
         });
     }},
    {"large-files-results", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::largeFiles, [](Shell &s) { publishLargeFiles(s, true); });
     }},
    // Nothing on this desktop can show a folder: the rows have no Reveal.
    {"large-files-results-no-file-manager", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::largeFiles, [](Shell &s) {
             publishLargeFiles(s, false);
             s.viewModel().setCanOpenFolders(false);
         });
     }},
    {"large-files-results-one-folder", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::largeFiles, [](Shell &s) {
             publishLargeFiles(s, false);
             // last() needs at least one approved folder; publishLargeFiles() has approved three
             // by then.
             s.viewModel().setLargeFileFolder(s.viewModel().approvedFolders().last());
         });
     }},
    {"large-files-empty", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::largeFiles, [](Shell &s) {
             approveFolders(s);
             // With folders approved but no files, the scan date is what turns the first-use page
             // into an empty result.
             s.viewModel().setLargeFileLastScanDate(shellfixture::sampleScanDate());
             s.viewModel().setLargeFileMessage(u"The scan completed without finding large files in this scope."_s);
         });
     }},
    {"large-files-empty-partial", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::largeFiles, [](Shell &s) {
             const QString home = approveFolders(s);
             s.viewModel().setLargeFileLastScanDate(shellfixture::sampleScanDate());
             s.viewModel().setLargeFileIssues(sampleStorageIssues(home));
         });
     }},
    {"large-files-sheet", true,
     [](Shell &shell) {
         return sheetOver(shell, SidebarDestination::largeFiles, [](Shell &s) { publishLargeFiles(s, false); });
     }},
    // The focus on a file that is not ticked, beside ticked ones.
    {"large-files-keyboard-focus", true,
     [](Shell &shell) {
         QWidget *shown = page(shell, SidebarDestination::largeFiles, [](Shell &s) { publishLargeFiles(s, false); });
         // The window must be on screen before the list can take the keyboard focus.
         shell.app->showMainWindow();
         return withFocusOn(shown, shown->findChild<StorageFileListView *>());
     }},
    {"duplicates-first-use-no-folders", true,
     [](Shell &shell) { return page(shell, SidebarDestination::duplicates, [](Shell &) {}); }},
    {"duplicates-first-use", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::duplicates, [](Shell &s) { approveFolders(s); });
     }},
    {"duplicates-scanning", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::duplicates, [](Shell &s) {
             approveFolders(s);
             s.viewModel().setIsScanningDuplicates(true);
         });
     }},
    {"duplicates-results", true,
     [](Shell &shell) { return page(shell, SidebarDestination::duplicates, &publishDuplicates); }},
    {"duplicates-results-issues", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::duplicates, [](Shell &s) {
             publishDuplicates(s);
             // publishDuplicates() returns no home path, so it is read from the fixture again.
             s.viewModel().setDuplicateIssues(sampleStorageIssues(s.fixture.homePath()));
             // Removes the message that publishDuplicates() has just set, so this line must stay
             // after that call. The issues then appear without it.
             s.viewModel().setDuplicateMessage(std::nullopt);
         });
     }},
    {"duplicates-empty", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::duplicates, [](Shell &s) {
             approveFolders(s);
             s.viewModel().setDuplicateLastScanDate(shellfixture::sampleScanDate());
             // An empty list together with a removal message: the page as it stands after the last
             // duplicates were moved.
             s.viewModel().setDuplicateMessage(u"Moved 2 items to Trash."_s);
         });
     }},
    {"duplicates-empty-partial", true,
     [](Shell &shell) {
         return page(shell, SidebarDestination::duplicates, [](Shell &s) {
             const QString home = approveFolders(s);
             s.viewModel().setDuplicateLastScanDate(shellfixture::sampleScanDate());
             s.viewModel().setDuplicateIssues(sampleStorageIssues(home));
         });
     }},
    {"duplicates-keyboard-focus", true,
     [](Shell &shell) {
         QWidget *shown = page(shell, SidebarDestination::duplicates, &publishDuplicates);
         shell.app->showMainWindow();
         auto *list = shown->findChild<StorageFileListView *>();
         QWidget *focused = withFocusOn(shown, list);
         // From the set's heading down to its first copy, which is not ticked.
         if (focused != nullptr) {
             // Sent only once the focus is known to be on the list; otherwise `list` might be null
             // or the key would have no effect.
             QTest::keyClick(list, Qt::Key_Down);
             // Lets the list handle the move and repaint before the picture is taken.
             QApplication::processEvents();
         }
         return focused;
     }},
    {"duplicates-sheet-kept-copies", true,
     [](Shell &shell) {
         return scrolledToKeptCopies(sheetOver(shell, SidebarDestination::duplicates, &publishDuplicates));
     }},
};

} // namespace
