/*
 * Supplies the thread pool that background work runs on, and lets a worker queue a step on another
 * object's thread and wait for it through state held on the heap.
 */
#include "core/BackgroundTask.h"

#include <QThreadPool>

namespace background {

QThreadPool &pool()
{
    static QThreadPool *const instance = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return created;
    }();
    return *instance;
}

void startOnPool(std::function<void()> job)
{
    pool().start(std::move(job));
}

// A false result does not recall the step: it can still run later, so `fn` must own what it
// touches. Called on the context's own thread, the wait would block the event loop that has to run
// the step.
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
