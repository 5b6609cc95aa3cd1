#include "core/RemovalJournal.h"
#include "support/StalledDrive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

using testsupport::TempHome;

QProcessEnvironment applicationEnvironment(const TempHome &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const char *name, const QString &relative) {
        environment.insert(QString::fromLatin1(name), home.filePath(relative));
    };
    environment.insert(QStringLiteral("HOME"), home.path());
    set("XDG_DATA_HOME", QStringLiteral(".local/share"));
    set("XDG_CONFIG_HOME", QStringLiteral(".config"));
    set("XDG_CACHE_HOME", QStringLiteral(".cache"));
    set("XDG_RUNTIME_DIR", QStringLiteral("run"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Starts the application on `home` and, once it catches its quit signals
// (and `settle` more milliseconds have passed), sends it `signalNumber`:
// it must end through its normal quit. Ended by the signal itself it would
// be a crash exit.
void expectQuitBySignal(const TempHome &home, int signalNumber, int settle = 0)
{
    QProcess application;
    application.setProcessEnvironment(applicationEnvironment(home));
    application.setProgram(QStringLiteral(ORVELO_APPLICATION_BINARY));
    application.start();
    ASSERT_TRUE(application.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testsupport::catchesSignals(application.processId(), {SIGTERM, SIGINT, SIGHUP}); }, 60'000));
    QTest::qWait(settle);

    ASSERT_EQ(::kill(pid_t(application.processId()), signalNumber), 0);
    const bool ended = application.waitForFinished(60'000);
    if (!ended) {
        application.kill();
        application.waitForFinished();
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0);
}

} // namespace

TEST(ApplicationSignalTest, EachQuitSignalEndsTheApplicationThroughItsNormalQuit)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TempHome home;
        ASSERT_EQ(::mkdir(QFile::encodeName(home.filePath(QStringLiteral("run"))).constData(), 0700), 0);
        expectQuitBySignal(home, signalNumber);
    }
}

TEST(ApplicationSignalTest, AQuitEndsTheApplicationWhileItsJournalNamesADriveThatDoesNotAnswer)
{
    QTemporaryDir mountFolder;
    ASSERT_TRUE(mountFolder.isValid());
    testsupport::StalledDrive drive(mountFolder.path());
    if (!drive.mounted()) {
        GTEST_SKIP() << qPrintable(drive.whyNot());
    }
    TempHome home;
    ASSERT_EQ(::mkdir(QFile::encodeName(home.filePath(QStringLiteral("run"))).constData(), 0700), 0);
    // A run killed just before its rename into the drive's Trash; asking the
    // drive for the item's values would wait, so the line is made by hand.
    const QString trashed = mountFolder.path() + QStringLiteral("/.Trash-0/files/away.log");
    RemovalJournal(RemovalJournal::pathIn(home.filePath(QStringLiteral(".local/share"))))
        .record(QUuid::createUuid(),
                CleanupOutcome{QUuid::createUuid(), QStringLiteral("away.log"),
                               mountFolder.path() + QStringLiteral("/away.log"), trashed, 5, true,
                               QStringLiteral("Moved to Trash")},
                TrashReservation{trashed, 1, 1, testsupport::trashInfoDate, 7, false});

    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        // The fold has met the drive by then, or meets it soon after.
        expectQuitBySignal(home, signalNumber, 500);
    }
    // The drive's line waits for a later start.
    EXPECT_TRUE(QFileInfo::exists(*RemovalJournal::pathIn(home.filePath(QStringLiteral(".local/share")))));
}
