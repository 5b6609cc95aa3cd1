// Renders every registered screen with fixture state in each theme to PNG
// files in the folder given as the only argument, and audits each rendering
// (the pickers' choices across renderings too).
// Main-window screens, and the sheets and alerts over them, are rendered and
// audited again at the window's minimum size. Every accessible interface of
// the windows is asked for the children outside its list, as each screen
// shows and again once its window closed or the main window's page changed.
// A screen that cannot be rendered, or an audit fault, fails the run.
// A new screen is one more row of a GalleryRegistration in the gallery file
// of its area.
#include "state/BackgroundTask.h"
#include "gallery/AccessibleSweep.h"
#include "gallery/GalleryScreen.h"
#include "gallery/UiAudit.h"
#include "ui/shell/RootView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

struct Tally {
    int screens = 0;
    int twoSizes = 0;
    int renderings = 0;
    int failures = 0;
    int faults = 0;
    int accessibles = 0;
    // What every screen's pickers showed, to compare screens of one size.
    PickerChoices pickers;
};

using testsupport::settle;

void reportFaults(const QString &where, const QStringList &faults, Tally &tally)
{
    for (const QString &fault : faults) {
        std::printf("fault: %s: %s\n", qPrintable(where), qPrintable(fault));
    }
    tally.faults += int(faults.size());
}

bool renderOne(QWidget *target, const QString &file, const QString &where, Tally &tally)
{
    settle();
    const QPixmap picture = target->grab();
    if (picture.isNull() || !picture.save(file)) {
        return false;
    }
    ++tally.renderings;
    tally.pickers.place = where;
    QStringList faults;
    for (const UiFault &fault : auditWidget(target, &tally.pickers)) {
        faults.append(fault.describe());
    }
    reportFaults(where, faults, tally);
    return true;
}

// A reader walks the windows as they show and as one closes or the page
// changes under it, with the counts it read before.
void sweepAccessibles(Shell &shell, QWidget *target, const QString &where, Tally &tally)
{
    AccessibleSweep sweep;
    sweep.sweepShownWindows();
    if (QWidget *window = target->window(); window != &shell.app->mainWindow()) {
        window->close();
    }
    const SidebarDestination shown = shell.viewModel().destination();
    shell.viewModel().setDestination(shown == SidebarDestination::overview ? SidebarDestination::history
                                                                           : SidebarDestination::overview);
    settle();
    sweep.askAgain();
    sweep.sweepShownWindows();
    tally.accessibles += sweep.interfacesMet();
    QStringList faults;
    for (const QString &fault : sweep.faults()) {
        faults.append(u"accessible "_s + fault);
    }
    reportFaults(where, faults, tally);
}

bool render(const GalleryScreen &screen, AppTheme theme, const QDir &output, Tally &tally)
{
    Shell shell(rawValue(theme), screen.setupDone);
    shell.app->showMainWindow();
    QWidget *target = screen.setup(shell);
    if (target == nullptr) {
        return false;
    }
    target->window()->show();
    const QString base = u"%1-%2"_s.arg(QLatin1String(screen.name), rawValue(theme));
    if (!renderOne(target, output.filePath(base + u".png"_s), base, tally)) {
        return false;
    }
    const bool swept = theme == AppTheme::light;
    QWidget &main = shell.app->mainWindow();
    // The main window's screens, and the alerts and sheets over it, again
    // with the window at its minimum size.
    const QWidget *over = target->window()->parentWidget();
    const bool ofMain = target->window() == &main || (over != nullptr && over->window() == &main);
    if (ofMain && main.size() != OrveloVelmorApp::mainWindowMinimumSize) {
        if (swept) {
            ++tally.twoSizes;
        }
        main.resize(OrveloVelmorApp::mainWindowMinimumSize);
        const QString small = base + u"-minimum"_s;
        if (!renderOne(target, output.filePath(small + u".png"_s), small, tally)) {
            return false;
        }
    }
    // Once a screen: the interfaces are the same in every theme.
    if (swept) {
        sweepAccessibles(shell, target, base, tally);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::prepareProcessEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OrveloVelmorApp::installMessageHandler();
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"gallery"_s;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 2;
    }
    const QDir output(folder);
    Tally tally;
    for (const GalleryScreen &screen : galleryScreens()) {
        ++tally.screens;
        for (const AppTheme theme : allCases<AppTheme>()) {
            if (!render(screen, theme, output, tally)) {
                std::fprintf(stderr, "could not render %s in %s\n", screen.name,
                             qPrintable(rawValue(theme)));
                ++tally.failures;
            }
        }
    }
    const int themes = int(allCases<AppTheme>().size());
    std::printf("UI audit: %d screens (%d of them at 2 sizes) × %d themes checked, %d renderings, "
                "%d accessibles asked, %d faults\n",
                tally.screens, tally.twoSizes, themes, tally.renderings, tally.accessibles, tally.faults);
    std::fflush(stdout);
    // Work a screen left running must end before Qt's globals are torn down.
    background::waitForDone();
    return tally.failures == 0 && tally.faults == 0 ? 0 : 1;
}
