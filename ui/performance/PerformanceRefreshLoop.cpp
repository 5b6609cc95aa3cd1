/*
 * Drives repeated performance refreshes with two flags, one deadline and one single-shot timer.
 * tick() asks the view model for a refresh and then either waits for its changed signal or goes to
 * sleep(). sleep() sets the deadline, and check() re-arms the timer until that has passed, then
 * ticks again. stop() clears both flags, so a late signal does not set the loop going again.
 */
#include "ui/performance/PerformanceRefreshLoop.h"

#include "state/AppViewModel.h"
#include "platform/SystemMetrics.h"

#include <algorithm>

PerformanceRefreshLoop::PerformanceRefreshLoop(AppViewModel &viewModel, QObject *parent)
    : QObject(parent), m_viewModel(viewModel)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        if (member == AppViewModel::Member::isRefreshingPerformance && m_waitingForRefresh
            && !m_viewModel.isRefreshingPerformance()) {
            m_waitingForRefresh = false;
            if (m_running) {
                sleep();
            }
        }
    });
}

void PerformanceRefreshLoop::setTiming(Timing timing) { m_timing = std::move(timing); }

void PerformanceRefreshLoop::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    tick();
}

void PerformanceRefreshLoop::stop()
{
    m_running = false;
    m_waitingForRefresh = false;
    m_timer.stop();
}

void PerformanceRefreshLoop::tick()
{
    // Read before the call, since afterwards a refresh that was already under way looks the same
    // as one begun here.
    const bool alreadyRunning = m_viewModel.isRefreshingPerformance();
    m_viewModel.refreshPerformance();
    // Only a refresh this call started is waited for.
    if (!alreadyRunning && m_viewModel.isRefreshingPerformance()) {
        m_waitingForRefresh = true;
        return;
    }
    sleep();
}

void PerformanceRefreshLoop::sleep()
{
    m_deadline = now() + m_timing.interval;
    check();
}

void PerformanceRefreshLoop::check()
{
    if (!m_running || m_waitingForRefresh) {
        return;
    }
    const std::chrono::milliseconds remaining = m_deadline - now();
    if (remaining <= std::chrono::milliseconds(0)) {
        tick();
        return;
    }
    // With the default timing, 10000 ms left arms the timer for 1000 ms, and 400 ms left arms it
    // for 400 ms.
    m_timer.start(std::min(remaining, m_timing.checkStep));
}

std::chrono::milliseconds PerformanceRefreshLoop::now() const
{
    if (m_timing.clock) {
        return m_timing.clock();
    }
    return std::chrono::milliseconds(SystemMetrics::continuousMilliseconds());
}
