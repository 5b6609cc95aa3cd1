#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

class QThreadPool;

// The handle of one piece of background work. Cancelling only asks: the work
// notices at its next check and ends on its own.
class TaskHandle final {
public:
    void cancel() { m_stop.request_stop(); }
    bool isCancelled() const { return m_stop.stop_requested(); }
    std::stop_token token() const { return m_stop.get_token(); }

private:
    std::stop_source m_stop;
};

using TaskHandlePtr = std::shared_ptr<TaskHandle>;

namespace background {

// The pool our work runs on. It is never destroyed, so quitting never waits
// for a scan: running work simply ends with the process.
QThreadPool &pool();

// Runs `work(stop_token)` on the pool and hands its result to `done` on the
// thread of `context` (the main thread). `done` is dropped when `context` is
// gone. Returns the handle that cancels the work.
template <typename Work, typename Done>
TaskHandlePtr run(QObject *context, Work work, Done done);

// Runs `fn` on the thread of `context` and waits until it has run, or until
// `stop` is requested, or `context` is gone. Returns whether it ran. This is
// how a worker "awaits" a step being published: never a blocking queued
// connection, which deadlocks at quit.
bool postAndWait(QObject *context, std::function<void()> fn, std::stop_token stop);

void startOnPool(std::function<void()> job);

template <typename Work, typename Done>
TaskHandlePtr run(QObject *context, Work work, Done done)
{
    auto handle = std::make_shared<TaskHandle>();
    QPointer<QObject> guard(context);
    startOnPool([handle, guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work(handle->token());
        QObject *target = guard.data();
        if (target == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            target,
            [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
            Qt::QueuedConnection);
    });
    return handle;
}

} // namespace background
