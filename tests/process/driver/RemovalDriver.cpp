// A clean-up removal to be killed part-way. Runs the state object on the
// home folder given as its one argument: scans it, then moves the findings
// it recommends to the Trash. Before each move it writes the number of items
// moved so far on a line of standard output and waits for one byte on
// standard input, so a test can end it at an exact point. Built for the
// tests only.
#include "support/AppFixture.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

void processEventsWhile(const std::function<bool()> &busy)
{
    while (busy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HOME\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    testsupport::AppFixture fixture(QString::fromLocal8Bit(argv[1]));
    AppEnvironment environment = fixture.environment();
    // Only the removal's worker renames.
    int moved = 0;
    environment.cleanupService.trashLocation.rename = [&moved](int fromFolder, const QByteArray &from,
                                                              int toFolder, const QByteArray &to) {
        std::printf("%d\n", moved);
        std::fflush(stdout);
        char go = 0;
        if (::read(STDIN_FILENO, &go, 1) != 1) {
            std::_Exit(3);
        }
        if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) != 0) {
            return errno;
        }
        ++moved;
        return 0;
    };

    AppViewModel model(environment);
    model.runScan();
    processEventsWhile([&] { return model.isScanning(); });
    if (model.selectedCount() == 0) {
        std::fprintf(stderr, "nothing to remove\n");
        return 4;
    }
    model.performCleanup();
    processEventsWhile([&] { return model.isCleaning(); });
    std::printf("done\n");
    return 0;
}
