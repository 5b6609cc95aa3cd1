#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe is made once and never closed: a handler still running on
// another thread when the handlers are put back must not write into a
// descriptor number that meanwhile names some other file.
struct SignalPipe {
    int read = -1;
    int write = -1;
};

const SignalPipe &signalPipe()
{
    static const SignalPipe pipe = [] {
        int ends[2] = {-1, -1};
        // Non-blocking both ways: a full pipe drops a repeated signal rather
        // than stopping the thread the handler interrupted.
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            return SignalPipe{};
        }
        return SignalPipe{ends[0], ends[1]};
    }();
    return pipe;
}

// Read by the handler, so lock-free; -1 while no object listens.
std::atomic<int> listeningWriteEnd = -1;
static_assert(std::atomic<int>::is_always_lock_free);
// Set by the handler while an object listens.
std::atomic<bool> anyReceived = false;
static_assert(std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe calls: a lock-free store and one non-blocking
// write, errno kept.
void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = listeningWriteEnd.load();
    if (fd >= 0) {
        anyReceived.store(true);
        const auto number = static_cast<unsigned char>(signalNumber);
        (void)::write(fd, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    const SignalPipe &pipe = signalPipe();
    int expected = -1;
    if (pipe.write < 0 || !listeningWriteEnd.compare_exchange_strong(expected, pipe.write)) {
        return;
    }
    anyReceived.store(false);
    m_notifier = new QSocketNotifier(pipe.read, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPending);

    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        ::sigaction(handled[i], &action, &m_previous[i]);
    }
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier) {
        return;
    }
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        ::sigaction(handled[i], &m_previous[i], nullptr);
    }
    listeningWriteEnd.store(-1);
}

bool QuitSignals::hasReceived() const
{
    return isListening() && anyReceived.load();
}

void QuitSignals::readPending()
{
    unsigned char numbers[16];
    while (true) {
        const ssize_t count = ::read(signalPipe().read, numbers, sizeof numbers);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            Q_EMIT received(int(numbers[i]));
        }
    }
}
