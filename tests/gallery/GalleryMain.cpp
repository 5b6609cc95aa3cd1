// Renders every registered screen with fixture state in each theme to PNG
// files in the folder given as the only argument. A screen that cannot be
// rendered makes the run fail. A new screen is one more row of a
// GalleryRegistration in the gallery file of its area.
#include "gallery/GalleryScreen.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

namespace {

bool render(const GalleryScreen &screen, AppTheme theme, const QDir &output)
{
    Shell shell(rawValue(theme), screen.setupDone);
    shell.app->showMainWindow();
    QWidget *target = screen.setup(shell);
    if (target == nullptr) {
        return false;
    }
    target->window()->show();
    // Twice: layouts settle, then deferred deletions and repaints run.
    QApplication::processEvents();
    QApplication::processEvents();
    const QPixmap picture = target->grab();
    const QString file = output.filePath(u"%1-%2.png"_s.arg(QLatin1String(screen.name), rawValue(theme)));
    return !picture.isNull() && picture.save(file);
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
    int failures = 0;
    for (const GalleryScreen &screen : galleryScreens()) {
        for (const AppTheme theme : allCases<AppTheme>()) {
            if (!render(screen, theme, output)) {
                std::fprintf(stderr, "could not render %s in %s\n", screen.name,
                             qPrintable(rawValue(theme)));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
