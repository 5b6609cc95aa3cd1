#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A bounded set of threads for one scan. Jobs may submit further jobs;
// wait() returns once every job, including those, has run. Jobs taken last
// in, first out, so a tree walk goes depth first and keeps little pending.
class WorkerPool final {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void submit(std::function<void()> job);
    // Once every job has ended, rethrows the first exception a job threw;
    // after it the jobs still pending are dropped, not run.
    void wait();

    // Runs body(i) for i in [0, count) on the pool, in index order of start.
    void forEachIndex(std::size_t count, const std::function<void(std::size_t)> &body);

    int threadCount() const { return int(m_threads.size()); }

    // The pool size a scan uses when the caller gives none: every core the
    // process may run on, but at most 8, past which a disk rather than a core
    // is the limit.
    static int defaultThreadCount();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_unfinished = 0;
    std::exception_ptr m_failure;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};
