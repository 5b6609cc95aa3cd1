/*
 * Runs jobs on a fixed set of threads that share one job list under one mutex. submit() raises the
 * count of unfinished jobs and a worker lowers it only after the job has ended, so a job's own
 * submissions are counted before it stops counting itself. wait() sleeps until that count is zero.
 */
#include "features/storage/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <utility>

WorkerPool::WorkerPool(int threads)
{
    // With no thread at all, a submitted job would never run and wait() would hang.
    const int count = std::max(1, threads);
    m_threads.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        m_threads.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that a worker about to sleep cannot miss the wake-up.
        m_quit = true;
    }
    m_wake.notify_all();
    for (auto &thread : m_threads) {
        thread.join();
    }
}

void WorkerPool::submit(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_unfinished;
    }
    m_wake.notify_one();
}

void WorkerPool::wait()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_unfinished == 0; });
    if (m_failure) {
        // The pool serves the next wait afresh.
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
}

void WorkerPool::forEachIndex(std::size_t count, const std::function<void(std::size_t)> &body)
{
    std::atomic<std::size_t> next{0};
    const std::size_t workers = std::min(count, m_threads.size());
    for (std::size_t w = 0; w < workers; ++w) {
        // The references to locals hold because wait() returns, or throws, only after these loops
        // have ended.
        submit([&next, count, &body] {
            for (std::size_t i = next++; i < count; i = next++) {
                body(i);
            }
        });
    }
    wait();
}

int WorkerPool::defaultThreadCount()
{
    // The cores of the affinity mask, not the machine's: confined to two
    // (taskset, a container's cpuset), eight threads only take turns on them.
    int cores = 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        cores = CPU_COUNT(&allowed);
    }
    if (cores <= 0) {
        // May give 0 when unknown; the clamp below turns that into 1.
        cores = int(std::thread::hardware_concurrency());
    }
    return std::clamp(cores, 1, 8);
}

void WorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
        // Reached with no jobs only on quit, so pending jobs are worked off first.
        if (m_jobs.empty()) {
            return;
        }
        std::function<void()> job = std::move(m_jobs.back());
        m_jobs.pop_back();
        if (!m_failure) {
            lock.unlock();
            // An exception must not end the thread (and the process): the
            // caller gets it from wait().
            try {
                job();
            } catch (...) {
                const std::lock_guard failureLock(m_mutex);
                if (!m_failure) {
                    m_failure = std::current_exception();
                }
            }
            // Destroys the job's captures outside the lock and before the count falls.
            job = nullptr;
            lock.lock();
        }
        if (--m_unfinished == 0) {
            m_idle.notify_all();
        }
    }
}
