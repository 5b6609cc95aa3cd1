// The screens of the application uninstaller.
#include "gallery/GalleryScreen.h"

#include "state/BackgroundTask.h"
#include "support/UninstallerFixture.h"
#include "ui/shell/RootView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

// Put into the analysis by hand for the unusual-identifier screen. No matching runs here, so the
// application shown there can keep an ordinary identifier such as com.example.notebook.
const auto unusualIdentifierIssue =
    u"This app has an unusual bundle identifier, so Orvelo skipped support-file matching."_s;

// Creates the missing parent folders first, since opening a file for writing does not. True means
// that the file opened and the write accepted every byte; an existing file is replaced.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // Everything before the last slash: "/a/b/Info.plist" gives "/a/b".
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A bundle on the temporary home with a drawn icon of its own.
void makeIconBundle(const QString &bundle, const QString &identifier, const QColor &colour)
{
    // The icon name here has to match the file saved at the end of this function, or a reader of
    // the bundle finds no icon.
    writeBytes(bundle + u"/Contents/Info.plist"_s,
               uninstallertest::encodePlist({{u"CFBundleIdentifier"_s, identifier}, {u"CFBundleIconFile"_s, u"Icon.png"_s}},
                                            uninstallertest::PlistFormat::xml));
    QImage icon(108, 108, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the corners outside the rounded square must be cleared
    // before painting.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The square leaves a margin of 6 on each side (6 + 96 + 6 = 108), and the circle below is
    // centred in the same way (34 + 40 + 34 = 108).
    painter.drawRoundedRect(QRectF(6, 6, 96, 96), 22, 22);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(34, 34, 40, 40));
    // The painter has to let go of the image before it is saved.
    painter.end();
    // Writing Info.plist created Contents but not Resources, and QImage::save makes no folders.
    QDir().mkpath(bundle + u"/Contents/Resources"_s);
    icon.save(bundle + u"/Contents/Resources/Icon.png"_s, "PNG");
}

// One row of the sample list. An empty version stands for none, and an invalid colour means that
// no bundle is written for the row.
struct Listed {
    const char16_t *name;
    const char16_t *identifier;
    const char16_t *version;
    bool user;
    bool writable;
    QColor colour;
};

// What a scan of the temporary home found: bundles with icons, one without
// a version and one in a folder the user cannot write.
QList<InstalledApplication> sampleApplications(const QString &home)
{
    // The screens below pick applications by position, so the order matters: 0 has the full
    // analysis, 1 lacks a version, 2 is not writable, 3 carries the identifier issue and 4 has no
    // bundle on disk.
    const Listed listed[] = {
        {u"Atlas", u"com.example.atlas", u"2.4.1", true, true, QColor(0x2F, 0x6F, 0xED)},
        {u"Harbor Sync", u"com.example.harbor", u"", false, true, QColor(0x28, 0xA7, 0x45)},
        {u"Lighthouse", u"com.example.lighthouse", u"11.0", false, false, QColor(0xE8, 0x8A, 0x1A)},
        {u"Notebook", u"com.example.notebook", u"5.2", true, true, QColor(0x8E, 0x44, 0xAD)},
        {u"Sketchpad", u"com.example.sketchpad", u"3.2", true, true, QColor()},
    };
    QList<InstalledApplication> applications;
    for (const Listed &entry : listed) {
        const QString name = QString::fromUtf16(entry.name);
        const QString folder = entry.user ? u"/Applications/"_s : u"/SystemApplications/"_s;
        const QString bundle = home + folder + name + u".app"_s;
        // Sketchpad's default QColor is invalid, so it is listed with a path where nothing was
        // created and there is no icon to read.
        if (entry.colour.isValid()) {
            makeIconBundle(bundle, QString::fromUtf16(entry.identifier), entry.colour);
        }
        const QString version = QString::fromUtf16(entry.version);
        // An absent version is passed as nullopt rather than as an empty string.
        applications.append(InstalledApplication{bundle, QString::fromUtf16(entry.identifier), name,
                                                 version.isEmpty() ? std::nullopt : std::optional(version),
                                                 entry.user, entry.writable});
    }
    return applications;
}

// Describes three leftovers without creating any files: the paths and sizes are just values for
// the screen. Callers index the result, so the order support folder, cache, preference file must
// stay.
UninstallAnalysis sampleAnalysis(const QString &home, const QString &identifier)
{
    const struct {
        QString folder;
        const char16_t *kind;
        qint64 size;
    } places[] = {
        {u"Application Support/"_s + identifier
             + u"/Projects/2026/Client Work/Quarterly Planning/Exports/Archive/very-long-file-name.db"_s,
         u"Application Support", 1'104'000'000},
        {u"Caches/"_s + identifier, u"Cache", 88'300'000},
        {u"Preferences/"_s + identifier + u".plist"_s, u"Preference file", 4'100},
    };
    UninstallAnalysis analysis;
    for (const auto &place : places) {
        const QString path = home + u"/Library/"_s + place.folder;
        // The display name is the last path component, so for Atlas the cache entry is named
        // "com.example.atlas" and the preference entry "com.example.atlas.plist".
        analysis.leftovers.append(ApplicationLeftover{path, path.section(u'/', -1), identifier,
                                                      QString::fromUtf16(place.kind), place.size, std::nullopt});
    }
    return analysis;
}

// The uninstaller with a completed scan, `setup` applied on top, once every
// icon has been read.
QWidget *uninstaller(Shell &shell, const std::function<void(AppViewModel &, const QList<InstalledApplication> &)> &setup)
{
    // This writes the icon bundles to disk, so it must come before the window is drawn and starts
    // asking for icons.
    const QList<InstalledApplication> applications = sampleApplications(shell.fixture.homePath());
    // The callback captures local variables by reference and so has to run before this function
    // returns. `setup` comes last in it, which lets a screen override the scan state set here.
    QWidget *window = destinationWith(shell, SidebarDestination::uninstall, [&](AppViewModel &state) {
        state.setHasScannedApplications(true);
        state.setInstalledApplications(applications);
        setup(state, applications);
    });
    // A first picture asks for the icons; their reads end before the real one.
    QApplication::processEvents();
    // The picture itself is thrown away; the call is made for the painting it causes.
    window->grab();
    // Waits for at most 5 seconds. The outcome is not checked, so slower reads would leave the
    // picture without their icons.
    background::waitForDone(5000);
    // Lets results that reached this thread as queued events be handled before the caller takes
    // its picture.
    QApplication::processEvents();
    return window;
}

// No analysis (nullopt) is the state while one is still running; an empty UninstallAnalysis is one
// that finished and found nothing. The screens rely on that difference.
void inspect(AppViewModel &state, const InstalledApplication &application, std::optional<UninstallAnalysis> analysis)
{
    state.setSelectedApplication(application);
    state.setUninstallAnalysis(std::move(analysis));
}

// Built during static initialisation, when there is no Shell yet. The entries therefore hold
// functions that build their widget when they are called with one.
const GalleryRegistration uninstallerScreens{
    {"uninstaller-scanning", true,
     [](Shell &shell) {
         // Goes straight to destinationWith, because with no applications listed there are no
         // icons to wait for.
         return destinationWith(shell, SidebarDestination::uninstall,
                                [](AppViewModel &state) { state.setIsScanningApplications(true); });
     }},
    {"uninstaller-no-apps", true,
     [](Shell &shell) {
         // The scanned flag without any applications is what separates an empty result from a scan
         // that has not happened.
         return destinationWith(shell, SidebarDestination::uninstall,
                                [](AppViewModel &state) { state.setHasScannedApplications(true); });
     }},
    {"uninstaller-list", true,
     [](Shell &shell) { return uninstaller(shell, [](AppViewModel &, const QList<InstalledApplication> &) {}); }},
    {"uninstaller-analysing", true,
     [](Shell &shell) {
         return uninstaller(shell, [](AppViewModel &state, const QList<InstalledApplication> &applications) {
             inspect(state, applications[0], std::nullopt);
             state.setIsAnalyzingApplication(true);
         });
     }},
    {"uninstaller-leftovers", true,
     [](Shell &shell) {
         const QString home = shell.fixture.homePath();
         // `home` is captured by value, so the callback does not depend on the enclosing
         // function's local variable.
         return uninstaller(shell, [home](AppViewModel &state, const QList<InstalledApplication> &applications) {
             const UninstallAnalysis analysis = sampleAnalysis(home, applications[0].bundleIdentifier);
             inspect(state, applications[0], analysis);
             // Selects the cache and the preference file, 88,300,000 + 4,100 = 88,304,100 bytes,
             // and leaves the large support folder unselected, so the screen shows both row
             // states.
             state.setSelectedLeftoverIDs({analysis.leftovers[1].id(), analysis.leftovers[2].id()});
         });
     }},
    {"uninstaller-no-leftovers", true,
     [](Shell &shell) {
         return uninstaller(shell, [](AppViewModel &state, const QList<InstalledApplication> &applications) {
             // Harbor Sync is the entry without a version, so this screen also covers the details
             // of such an application.
             inspect(state, applications[1], UninstallAnalysis{});
             state.setStatusMessage(u"Moved 2 item(s) to Trash; 0 could not be moved."_s);
         });
     }},
    // After an uninstall: nothing inspected, its result under the placeholder.
    {"uninstaller-after-uninstall", true,
     [](Shell &shell) {
         return uninstaller(shell, [](AppViewModel &state, const QList<InstalledApplication> &) {
             state.setStatusMessage(u"Moved 3 item(s) to Trash; 1 could not be moved."_s);
         });
     }},
    {"uninstaller-unusual-identifier", true,
     [](Shell &shell) {
         return uninstaller(shell, [](AppViewModel &state, const QList<InstalledApplication> &applications) {
             // The first member is the empty leftover list, the second the list of issues.
             inspect(state, applications[3], UninstallAnalysis{{}, {unusualIdentifierIssue}});
         });
     }},
    {"uninstaller-locked", true,
     [](Shell &shell) {
         const QString home = shell.fixture.homePath();
         return uninstaller(shell, [home](AppViewModel &state, const QList<InstalledApplication> &applications) {
             // Lighthouse is the entry marked as not writable. It gets a single leftover, its
             // preference file at index 2 of the sample.
             inspect(state, applications[2],
                     UninstallAnalysis{{sampleAnalysis(home, applications[2].bundleIdentifier).leftovers[2]}, {}});
         });
     }},
    {"uninstaller-search-no-match", true,
     [](Shell &shell) {
         return uninstaller(shell, [](AppViewModel &state, const QList<InstalledApplication> &applications) {
             // The application stays selected while the search text "zzz" occurs in none of the
             // five names, so an empty list appears beside a filled detail pane.
             inspect(state, applications[4], UninstallAnalysis{});
             state.setApplicationSearch(u"zzz"_s);
         });
     }},
    {"uninstaller-review-sheet", true,
     [](Shell &shell) -> QWidget * {
         const QString home = shell.fixture.homePath();
         // The returned window is ignored because the dialog is the widget to picture.
         uninstaller(shell, [home](AppViewModel &state, const QList<InstalledApplication> &applications) {
             const UninstallAnalysis analysis = sampleAnalysis(home, applications[0].bundleIdentifier);
             inspect(state, applications[0], analysis);
             state.setSelectedLeftoverIDs({analysis.leftovers[1].id()});
             // Asked for last, once the application, its analysis and the selection that the
             // dialog is about are in place.
             state.setShowsUninstallConfirmation(true);
         });
         // Searches the main window's children recursively and gives null if no dialog was opened.
         return shell.app->mainWindow().findChild<QDialog *>();
     }},
};

} // namespace
