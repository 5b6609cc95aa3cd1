#include "state/BackgroundTask.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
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
    return lane == Lane::scan ? *scans : *quick;
}

bool waitForDone(int msecs)
{
    const QDeadlineTimer deadline = msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs);
    // Work in one pool may start work in the other, so wait until both
    // are idle at once.
    while (true) {
        const bool scansDone = pool(Lane::scan).waitForDone(int(deadline.remainingTime()));
        const bool quickDone = pool(Lane::quick).waitForDone(int(deadline.remainingTime()));
        if (!scansDone || !quickDone) {
            return false;
        }
        if (pool(Lane::scan).activeThreadCount() == 0 && pool(Lane::quick).activeThreadCount() == 0) {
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
    pool(lane).start(std::move(job));
}

bool postAndWait(QObject *context, std::function<void()> fn, std::stop_token stop)
{
    struct State {
        std::mutex mutex;
        std::condition_variable_any ran;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    QPointer<QObject> guard(context);
    if (guard.isNull()) {
        return false;
    }
    QMetaObject::invokeMethod(
        context,
        [state, fn = std::move(fn)] {
            fn();
            const std::lock_guard lock(state->mutex);
            state->done = true;
            state->ran.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    while (!state->done) {
        // Wake up now and then: the context may be destroyed with the step unrun.
        state->ran.wait_for(lock, stop, std::chrono::milliseconds(100), [&] { return state->done; });
        if (state->done || stop.stop_requested() || guard.isNull()) {
            break;
        }
    }
    return state->done;
}

} // namespace background
