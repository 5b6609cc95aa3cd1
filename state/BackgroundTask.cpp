#include "state/BackgroundTask.h"

#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace background {

namespace {

// Short work is kept in check by the busy flags, so this bound is only a
// guard against runaway threads, never a queue in normal use.
constexpr int quickThreadsPerCore = 4;
constexpr int minimumQuickThreads = 16;
// Utility work is one capture at a time; a second thread covers a capture
// that overruns into the next one's start.
constexpr int utilityThreads = 2;
// As many as the icon reader runs at once: more would only wait there.
constexpr int imageThreads = 2;

QThreadPool *makePool(int threads)
{
    auto *created = new QThreadPool;
    created->setMaxThreadCount(threads);
    return created;
}

PlatformError systemFailure(int code)
{
    return PlatformError::make(PlatformError::Domain::posix, code, QString::fromLocal8Bit(std::strerror(code)));
}

} // namespace

QThreadPool &pool(Lane lane)
{
    static QThreadPool *const scans = makePool(std::max(4, QThread::idealThreadCount()));
    static QThreadPool *const quick =
        makePool(std::max(minimumQuickThreads, quickThreadsPerCore * QThread::idealThreadCount()));
    static QThreadPool *const utility = makePool(utilityThreads);
    static QThreadPool *const images = makePool(imageThreads);
    switch (lane) {
    case Lane::scan:
        return *scans;
    case Lane::quick:
        return *quick;
    case Lane::images:
        return *images;
    case Lane::utility:
        break;
    }
    return *utility;
}

bool waitForDone(int msecs)
{
    const QDeadlineTimer deadline = msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs);
    constexpr std::array lanes{Lane::scan, Lane::quick, Lane::utility, Lane::images};
    // Work in one pool may start work in another, so wait until all are
    // idle at once.
    while (true) {
        for (const Lane lane : lanes) {
            if (!pool(lane).waitForDone(int(deadline.remainingTime()))) {
                return false;
            }
        }
        if (std::all_of(lanes.begin(), lanes.end(), [](Lane lane) { return pool(lane).activeThreadCount() == 0; })) {
            return true;
        }
    }
}

int endAtQuit(int status, int graceMsecs)
{
    if (!waitForDone(graceMsecs)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

PlatformError failureOf(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(std::move(exception));
    } catch (const std::system_error &error) {
        const std::error_category &category = error.code().category();
        if (category == std::generic_category() || category == std::system_category()) {
            return systemFailure(error.code().value());
        }
    } catch (const std::bad_alloc &) {
        return systemFailure(ENOMEM);
    } catch (...) {
    }
    return PlatformError::make(PlatformError::Domain::app, 0,
                               QStringLiteral("The operation could not be completed because of an internal error."));
}

void startOnPool(Lane lane, std::function<void()> job)
{
    if (lane != Lane::utility) {
        pool(lane).start(std::move(job));
        return;
    }
    pool(lane).start([job = std::move(job)] {
        // Every thread of this pool runs utility work only, so it stays lowered.
        ThreadPriority::lowerToUtility();
        job();
    });
}

bool postToMainThread(std::function<void()> call)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr) {
        return false;
    }
    return QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

bool isMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void requireMainThread(const char *what)
{
    if (!isMainThread()) {
        qFatal("%s", what);
    }
}

bool postAndWait(const QPointer<QObject> &guard, std::function<void()> fn, std::stop_token stop)
{
    struct State {
        std::mutex mutex;
        std::condition_variable_any answered;
        bool done = false;
        bool ran = false;
    };
    auto state = std::make_shared<State>();
    // The guard is read where it was made: on the main thread.
    const bool posted = postToMainThread([state, guard, fn = std::move(fn)] {
        const bool alive = !guard.isNull();
        if (alive) {
            fn();
        }
        const std::lock_guard lock(state->mutex);
        state->done = true;
        state->ran = alive;
        state->answered.notify_all();
    });
    if (!posted) {
        return false;
    }
    std::unique_lock lock(state->mutex);
    state->answered.wait(lock, stop, [&] { return state->done; });
    return state->ran;
}

} // namespace background
