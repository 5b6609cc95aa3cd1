#include "platform/ProcessRunner.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace ProcessRunner {

namespace {

void stop(QProcess &process)
{
    // The tool leads its own process group, so whatever it started goes
    // with it. Killing the child directly as well covers the moment before
    // the group exists. The reap is bounded too: a process stuck in
    // uninterruptible I/O dies only when that I/O ends.
    if (const qint64 leader = process.processId(); leader > 0) {
        ::kill(-pid_t(leader), SIGKILL);
    }
    process.kill();
    process.waitForFinished(2000);
}

} // namespace

Result run(const QString &program, const QStringList &arguments,
           std::chrono::milliseconds timeLimit)
{
    Result result;
    const QDeadlineTimer deadline(timeLimit);

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    // A tool that waits on its input would otherwise hang on our open pipe.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
        if (process.state() != QProcess::NotRunning) {
            stop(process);
            result.timedOut = true;
        }
        return result;
    }
    result.started = true;
    result.processId = process.processId();

    // waitForFinished keeps draining standard output while it waits, so a
    // tool writing more than a pipe buffer still gets to exit.
    if (!process.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
        if (process.state() != QProcess::NotRunning) {
            stop(process);
        }
        result.timedOut = true;
        return result;
    }

    result.output = process.readAllStandardOutput();
    result.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    result.exitStatus = process.exitCode();
    return result;
}

} // namespace ProcessRunner
