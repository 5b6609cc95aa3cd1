#pragma once

#include <condition_variable>
#include <mutex>

namespace testsupport {

// Holds the worker threads that pass it while it is closed, and counts them,
// so a test can catch background work part-way and act meanwhile.
class Gate final {
public:
    enum class State { open, closed };
    explicit Gate(State state = State::closed) : m_closed(state == State::closed) {}

    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = false;
        }
        m_changed.notify_all();
    }
    // Called on the worker: counts the arrival, then waits while closed.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrivals;
        m_changed.wait(lock, [this] { return !m_closed; });
    }
    int arrivals()
    {
        const std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed;
    int m_arrivals = 0;
};

} // namespace testsupport
