#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class AppViewModel;

// Keeps the performance readings fresh while the screen is shown: a refresh
// at once, then `interval` after each refresh of its own has ended. It never
// overlaps refreshes: a tick that finds one running (the Refresh button's)
// sleeps again at once. The interval is measured on a clock that counts
// while the computer sleeps, checked at least every `checkStep`, so a
// sleeping computer gets its refresh soon after it wakes.
class PerformanceRefreshLoop final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::milliseconds()>;

    struct Timing final {
        std::chrono::milliseconds interval{std::chrono::seconds(10)};
        std::chrono::milliseconds checkStep{std::chrono::seconds(1)};
        Clock clock;
    };

    explicit PerformanceRefreshLoop(AppViewModel &viewModel, QObject *parent = nullptr);

    // Tests give a short interval or a clock of their own.
    void setTiming(Timing timing);

    void start();
    // A refresh under way still publishes; the loop just does not go on.
    void stop();

    bool isRunning() const { return m_running; }
    // Waiting for its own refresh to end.
    bool isWaitingForRefresh() const { return m_waitingForRefresh; }
    bool isSleeping() const { return m_running && !m_waitingForRefresh; }

private:
    void tick();
    void sleep();
    void check();
    std::chrono::milliseconds now() const;

    AppViewModel &m_viewModel;
    Timing m_timing;
    QTimer m_timer;
    bool m_running = false;
    bool m_waitingForRefresh = false;
    std::chrono::milliseconds m_deadline{0};
};
