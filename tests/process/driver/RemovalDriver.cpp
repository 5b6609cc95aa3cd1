// A clean-up removal to be killed part-way. Runs the state object on the
// home folder given as its first argument: scans it, then moves the findings
// it recommends to the Trash. The second argument says where it stops:
//   before  before each rename into the Trash it writes the number of items
//           moved so far on a line of standard output and waits for one byte
//           on standard input, so a test can end it at an exact point;
//   after   the same right after each rename, before the removal goes on;
//   free    it never stops, and writes "removing" as the removal starts.
// It writes "done" once the removal is over. Built for the tests only.
#include "support/AppFixture.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {

void processEventsWhile(const std::function<bool()> &busy)
{
    while (busy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void sayLine(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Says how many items moved and waits for the test to let it go on.
void pause(int moved)
{
    sayLine(std::to_string(moved).c_str());
    char go = 0;
    if (::read(STDIN_FILENO, &go, 1) != 1) {
        std::_Exit(3);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool known = argc == 3
        && (std::strcmp(argv[2], "before") == 0 || std::strcmp(argv[2], "after") == 0
            || std::strcmp(argv[2], "free") == 0);
    if (!known) {
        std::fprintf(stderr, "usage: %s HOME before|after|free\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[2];
    QCoreApplication application(argc, argv);
    testsupport::AppFixture fixture(QString::fromLocal8Bit(argv[1]));
    AppEnvironment environment = fixture.environment();
    // Only the removal's worker renames.
    int moved = 0;
    if (mode != "free") {
        environment.cleanupService.trashLocation.rename = [&moved, pauseAfter = mode == "after"](
                                                              int fromFolder, const QByteArray &from, int toFolder,
                                                              const QByteArray &to) {
            if (!pauseAfter) {
                pause(moved);
            }
            if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) != 0) {
                return errno;
            }
            ++moved;
            if (pauseAfter) {
                pause(moved);
            }
            return 0;
        };
    }

    AppViewModel model(environment);
    model.runScan();
    processEventsWhile([&] { return model.isScanning(); });
    if (model.selectedCount() == 0) {
        std::fprintf(stderr, "nothing to remove\n");
        return 4;
    }
    if (mode == "free") {
        sayLine("removing");
    }
    model.performCleanup();
    processEventsWhile([&] { return model.isCleaning(); });
    sayLine("done");
    return 0;
}
