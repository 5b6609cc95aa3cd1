#pragma once

#include "platform/PlatformError.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

// Scans may walk whole trees for minutes; everything else (a removal, an
// analysis, a folder check) is short and has a pool of its own, so it never
// waits behind scans that fill theirs. Utility work (the performance
// capture) runs on threads of lowered priority that do nothing else: a
// thread cannot raise its priority again once it lowered it. Images (the
// applications' icons) are decoded a few at a time on threads of their
// own: a screen full of them waits in that queue, never on the threads a
// removal starts on.
enum class Lane { scan, quick, utility, images };

// The pool of a lane. Pools are never destroyed, so quitting never waits
// for a scan: running work simply ends with the process.
QThreadPool &pool(Lane lane);

// Waits until no work runs in any pool, at most `msecs` (negative: no
// limit). Returns whether all became idle.
bool waitForDone(int msecs = -1);

// What the application returns from main once its windows are gone. Work
// still running after `graceMsecs` must not meet the teardown of Qt's
// globals (it corrupts the heap), so the process then ends at once with
// `status`, without that teardown; otherwise returns `status`.
int endAtQuit(int status, int graceMsecs);

// What a job threw, as the error its failure path records: a system error
// keeps its code, running out of memory is ENOMEM, anything else is an
// internal error of the application. Never a message taken from the throw.
PlatformError failureOf(std::exception_ptr exception);

// Runs `work(stop_token)` on the lane's pool and hands its result to `done`
// on the main thread, or, when the work throws, the error to `failed` there
// instead. Neither is called when `context` is gone: the guard is made on
// the main thread when the work starts and read there when its result
// arrives, never on the worker. Call on the main thread; `context` lives
// there. Returns the handle that cancels the work.
template <typename Work, typename Done, typename Failed>
TaskHandlePtr run(QObject *context, Lane lane, Work work, Done done, Failed failed);

// Runs `fn` on the main thread and waits until it has run, or until `stop`
// is requested. `fn` does not run once `guard` (made on the main thread when
// the work started) is gone. Returns whether it ran. This is how a worker
// "awaits" a step being published: never a blocking queued connection,
// which deadlocks at quit.
bool postAndWait(const QPointer<QObject> &guard, std::function<void()> fn, std::stop_token stop);

// Queues `call` on the main thread. Safe from any thread while the
// application object lives; returns false, and drops the call, without one.
bool postToMainThread(std::function<void()> call);

// Whether the caller runs on the main thread; `requireMainThread` ends the
// process with `what` when it does not, in every build: state that lives on
// the main thread is never touched from a worker.
bool isMainThread();
void requireMainThread(const char *what);

// The job must not throw: nothing above it catches.
void startOnPool(Lane lane, std::function<void()> job);

template <typename Work, typename Done, typename Failed>
TaskHandlePtr run(QObject *context, Lane lane, Work work, Done done, Failed failed)
{
    requireMainThread("background work started off the main thread");
    auto handle = std::make_shared<TaskHandle>();
    const QPointer<QObject> guard(context);
    startOnPool(lane, [handle, guard, work = std::move(work), done = std::move(done),
                       failed = std::move(failed)]() mutable {
        using Result = decltype(work(handle->token()));
        std::optional<Result> result;
        std::optional<PlatformError> failure;
        try {
            result.emplace(work(handle->token()));
        } catch (...) {
            failure = failureOf(std::current_exception());
        }
        if (result) {
            postToMainThread([guard, done = std::move(done), result = std::move(*result)]() mutable {
                if (guard) {
                    done(std::move(result));
                }
            });
        } else {
            postToMainThread([guard, failed = std::move(failed), failure = std::move(*failure)]() mutable {
                if (guard) {
                    failed(std::move(failure));
                }
            });
        }
    });
    return handle;
}

} // namespace background
