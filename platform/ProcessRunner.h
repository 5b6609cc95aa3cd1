#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

// Runs a system tool directly (never through a shell) and waits for it with
// a time limit. Usable from any thread: the child process is created on the
// calling thread and waited for without an event loop. The tool runs in a
// process group of its own, and at the limit the whole group is killed, so
// nothing it started is left behind.
namespace ProcessRunner {

using namespace std::chrono_literals;

// A tool that hangs must not keep a refresh busy for good.
inline constexpr std::chrono::milliseconds defaultTimeLimit = 10s;

struct Result {
    bool started = false;
    // True only when the tool exited on its own within the limit.
    bool exitedNormally = false;
    bool timedOut = false;
    int exitStatus = -1;
    // The child's identifier while it ran (0 when it never started), so that
    // a listing tool's own line can be recognised.
    qint64 processId = 0;
    // Standard output; standard error is discarded.
    QByteArray output;

    bool succeeded() const { return started && exitedNormally && exitStatus == 0; }
};

Result run(const QString &program, const QStringList &arguments,
           std::chrono::milliseconds timeLimit = defaultTimeLimit);

} // namespace ProcessRunner
