#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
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

} // namespace

TEST(ApplicationSignalTest, EachQuitSignalEndsTheApplicationThroughItsNormalQuit)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TempHome home;
        ASSERT_EQ(::mkdir(QFile::encodeName(home.filePath(QStringLiteral("run"))).constData(), 0700), 0);
        QProcess application;
        application.setProcessEnvironment(applicationEnvironment(home));
        application.setProgram(QStringLiteral(ORVELO_APPLICATION_BINARY));
        application.start();
        ASSERT_TRUE(application.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testsupport::catchesSignals(application.processId(), {SIGTERM, SIGINT, SIGHUP}); },
            60'000));

        ASSERT_EQ(::kill(pid_t(application.processId()), signalNumber), 0);
        ASSERT_TRUE(application.waitForFinished(60'000));
        // Ended by the signal itself it would be a crash exit.
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(application.exitCode(), 0);
    }
}
