#include "platform/ProcessRunner.h"

#include "platform/UniqueFd.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <thread>
#include <vector>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ProcessRunner {

namespace {

// Without a process descriptor (an old kernel, a sandbox refusing it) the
// tool's exit is looked for this often.
constexpr int exitCheckMsecs = 10;
// A killed tool stuck in uninterruptible I/O dies only when that I/O ends;
// the reading does not wait longer than this for it.
constexpr int reapMsecs = 2000;

// Starts the tool as the leader of a new process group, its standard input
// and error on /dev/null and its output into `outputFd`. 0 or an errno.
int spawn(const QString &program, const QStringList &arguments, int outputFd, pid_t &pid)
{
    QByteArrayList encoded{QFile::encodeName(program)};
    for (const QString &argument : arguments) {
        encoded.append(argument.toLocal8Bit());
    }
    std::vector<char *> argv;
    for (QByteArray &argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A worker thread may block signals, and a tool must die of a broken pipe.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    const int error = ::posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

enum class ToolState {
    running,
    // Exited and not yet reaped: while it is not, its identifier (and so
    // its group's) cannot be given to another process.
    exited,
    // Reaped by someone else: its identifier may already be another's.
    lost,
};

ToolState stateOf(pid_t pid)
{
    siginfo_t info{};
    while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR) {
            return ToolState::lost;
        }
    }
    return info.si_pid == pid ? ToolState::exited : ToolState::running;
}

enum class Drain { open, ended, tooLarge };

// Reads what the pipe holds now, without waiting.
Drain drain(int fd, QByteArray &output, qsizetype limit)
{
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno == EAGAIN ? Drain::open : Drain::ended;
        }
        if (got == 0) {
            return Drain::ended;
        }
        if (got > limit - output.size()) {
            return Drain::tooLarge;
        }
        output.append(chunk, got);
    }
}

// Kills the tool's group and collects the tool's wait status; -1 when it
// could not be collected.
int endAndReap(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    const QDeadlineTimer deadline(reapMsecs);
    int status = 0;
    for (;;) {
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid) {
            return status;
        }
        if (reaped < 0 && errno != EINTR) {
            return -1;
        }
        if (deadline.hasExpired()) {
            // Reaped in the background whenever it finally dies.
            std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(exitCheckMsecs));
    }
}

} // namespace

Result run(const QString &program, const QStringList &arguments,
           std::chrono::milliseconds timeLimit, qsizetype outputLimit)
{
    Result result;
    const QDeadlineTimer deadline(timeLimit);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return result;
    }
    const UniqueFd readEnd(pipeFds[0]);
    UniqueFd writeEnd(pipeFds[1]);
    pid_t pid = 0;
    if (spawn(program, arguments, writeEnd.get(), pid) != 0) {
        return result;
    }
    writeEnd.reset();
    ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK);
    result.started = true;
    result.processId = pid;

    // Readable once the tool exits. Called directly: glibc's declaration
    // is not usable from C++ here.
    const UniqueFd exitFd(int(::syscall(SYS_pidfd_open, pid, 0)));
    QByteArray output;
    bool outputOpen = true;
    ToolState state = ToolState::running;
    for (;;) {
        if (outputOpen) {
            const Drain drained = drain(readEnd.get(), output, outputLimit);
            result.outputTooLarge = drained == Drain::tooLarge;
            outputOpen = drained == Drain::open;
        }
        if (result.outputTooLarge) {
            break;
        }
        // Once the tool is gone, what it left in the pipe was read above;
        // a child of its writing on is ended with the group.
        if (state != ToolState::running) {
            break;
        }
        state = stateOf(pid);
        if (state != ToolState::running) {
            continue;
        }
        if (deadline.hasExpired()) {
            result.timedOut = true;
            break;
        }
        pollfd watched[2];
        nfds_t count = 0;
        if (outputOpen) {
            watched[count++] = {readEnd.get(), POLLIN, 0};
        }
        if (exitFd.isValid()) {
            watched[count++] = {exitFd.get(), POLLIN, 0};
        }
        const qint64 remaining = std::max<qint64>(deadline.remainingTime(), 0);
        const int wait = int(exitFd.isValid() ? std::min<qint64>(remaining, INT_MAX)
                                              : std::min<qint64>(remaining, exitCheckMsecs));
        ::poll(watched, count, wait);
    }

    // Exited or not, the group goes: a tool can leave children behind.
    // Only a lost tool's group is left alone, as its identifier is no
    // longer ours to signal.
    if (state == ToolState::lost) {
        return result;
    }
    const int status = endAndReap(pid);
    if (state == ToolState::exited && !result.outputTooLarge && status >= 0 && WIFEXITED(status)) {
        result.exitedNormally = true;
        result.exitStatus = WEXITSTATUS(status);
        result.output = std::move(output);
    }
    return result;
}

} // namespace ProcessRunner
