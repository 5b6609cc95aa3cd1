#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

// Runs a system tool directly (never through a shell) and waits for it with
// a time limit and a limit on what it may write. Usable from any thread: no
// event loop is involved. The tool runs in a process group of its own, and
// whenever the reading ends (the tool exited, ran out of time or wrote too
// much) the whole group is killed, so nothing it started is left behind.
namespace ProcessRunner {

using namespace std::chrono_literals;

// A tool that hangs must not keep a refresh busy for good.
inline constexpr std::chrono::milliseconds defaultTimeLimit = 10s;
// A tool that floods its output must not fill the memory: past this many
// bytes the reading fails.
inline constexpr qsizetype defaultOutputLimit = 4 << 20;

struct Result {
    bool started = false;
    // True only when the tool exited on its own within both limits.
    bool exitedNormally = false;
    bool timedOut = false;
    bool outputTooLarge = false;
    int exitStatus = -1;
    // The child's identifier while it ran (0 when it never started), so that
    // a listing tool's own line can be recognised.
    qint64 processId = 0;
    // Standard output when the tool exited on its own; standard error is
    // discarded.
    QByteArray output;

    bool succeeded() const { return started && exitedNormally && exitStatus == 0; }
};

Result run(const QString &program, const QStringList &arguments,
           std::chrono::milliseconds timeLimit = defaultTimeLimit,
           qsizetype outputLimit = defaultOutputLimit);

} // namespace ProcessRunner
