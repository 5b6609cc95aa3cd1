// The start of the application with a removal journal left by many killed
// runs: the state object folds it into the receipt stores in the
// background. Prints how long the state object took to make (the window
// waits for that alone), how long the fold ran, the next start (the journal
// gone, the stores full), how soon a quit asked for a quarter of the way
// through the fold ends it, and the largest memory the process held. Every
// line names an item of its own in the Trash. The target is a fold under
// 2 s for 5,000 runs of 10 lines.
//
//   orvelo-bench-fold [runs] [lines per run] [--expect]
//
// With --expect it only checks that every run became a receipt (the smoke
// test runs it so at a small size) and exits non-zero when one did not.

#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A file holding `contents`: an item needs nothing more, its info file the
// path it came from.
bool touch(const QString &path, const QByteArray &contents = {})
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Writes the journal of `runs` killed runs, each with `lines` items in the
// Trash; false when the fixture could not be made.
bool makeJournal(testsupport::AppFixture &fixture, int runs, int lines)
{
    const QString trash = fixture.path(u".local/share/Trash"_s);
    if (!QDir().mkpath(trash + u"/files"_s) || !QDir().mkpath(trash + u"/info"_s)) {
        return false;
    }
    RemovalJournal journal(fixture.environment().removalJournal);
    for (int run = 0; run < runs; ++run) {
        const QUuid id = QUuid::createUuid();
        for (int line = 0; line < lines; ++line) {
            const QString name = u"item-%1-%2.log"_s.arg(run).arg(line);
            const QString original = fixture.path(u"Library/Logs/"_s + name);
            if (!touch(trash + u"/files/"_s + name)
                || !touch(trash + u"/info/"_s + name + u".trashinfo"_s, testsupport::trashInfo(original))) {
                return false;
            }
            journal.record(id, CleanupOutcome{QUuid::createUuid(), name, original, trash + u"/files/"_s + name, 4096,
                                              true, u"Moved to Trash"_s});
        }
    }
    return true;
}

double secondsOf(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool expect = arguments.removeAll(u"--expect"_s) > 0;
    const int runs = arguments.value(0, u"5000"_s).toInt();
    const int lines = arguments.value(1, u"10"_s).toInt();
    if (runs <= 0 || lines <= 0) {
        std::fprintf(stderr, "usage: orvelo-bench-fold [runs] [lines per run] [--expect]\n");
        return 2;
    }

    testsupport::AppFixture fixture;
    if (!makeJournal(fixture, runs, lines)) {
        std::fprintf(stderr, "could not make the journal\n");
        return 2;
    }
    // The fixture's files on the disk first: the fold's own writes are
    // flushed, and must not be the ones that flush it.
    if (const int home = ::open(QFile::encodeName(fixture.homePath()).constData(), O_RDONLY | O_CLOEXEC); home >= 0) {
        ::syncfs(home);
        ::close(home);
    }
    const QString journal = *fixture.environment().removalJournal;
    const qint64 journalBytes = QFileInfo(journal).size();
    // A copy to fold again for the quit.
    const QString copy = journal + u".copy"_s;
    QFile::copy(journal, copy);

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<AppViewModel> first = std::make_unique<AppViewModel>(fixture.environment());
    const double made = secondsOf(timer);
    (void)testsupport::waitForFold(*first, 600'000);
    const double fold = secondsOf(timer);
    qsizetype receipts = first->receipts().size();
    first.reset();
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const bool folded = receipts == runs && !QFileInfo::exists(journal);
    if (expect) {
        std::printf("fold smoke: %lld receipts of %d runs\n", qlonglong(receipts), runs);
        return folded ? 0 : 1;
    }

    timer.restart();
    receipts = fixture.makeViewModel()->receipts().size();
    const double nextStart = secondsOf(timer);

    // The same journal again, with the stores emptied, and a quit asked for
    // a quarter of the way through its fold.
    QFile::remove(fixture.path(u".local/share/Orvelo Velmor/cleanup-receipts.json"_s));
    QFile::rename(copy, journal);
    const auto asked = std::chrono::microseconds(qint64(fold * 1e6 / 4));
    double quitTook = 0;
    {
        AppViewModel interrupted(fixture.environment());
        std::this_thread::sleep_for(asked);
        timer.restart();
        interrupted.settleBeforeQuit(-1);
        quitTook = secondsOf(timer);
    }

    std::printf("Fold of %d runs x %d lines (journal %.1f MB): state object in %.3f s, fold ended after %.3f s%s\n",
                runs, lines, double(journalBytes) / 1e6, made, fold, folded ? "" : " (NOT ALL FOLDED)");
    std::printf("Largest memory held: %.0f MB\n", double(usage.ru_maxrss) / 1024);
    std::printf("Next start, %lld receipts in the store: %.3f s\n", qlonglong(receipts), nextStart);
    std::printf("Quit asked for %.3f s into the fold: its work ended %.3f s later, journal %s\n",
                double(asked.count()) / 1e6, quitTook,
                QFileInfo::exists(journal) ? "kept for the next start" : "folded");
    return folded ? 0 : 1;
}
