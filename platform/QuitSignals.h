#pragma once

#include <QObject>

#include <csignal>
#include <iterator>

class QSocketNotifier;

// SIGTERM (what a logout sends), SIGINT and SIGHUP as a request to quit:
// while the object lives, each such signal arrives as `received` on the
// thread that made it, through its event loop. The signal handler only
// writes the signal's number into a pipe; nothing else runs inside it.
// One object at a time: while one listens, another listens to nothing.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    static constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

    explicit QuitSignals(QObject *parent = nullptr);
    // Puts back the handlers that were in place before.
    ~QuitSignals() override;

    bool isListening() const { return m_notifier != nullptr; }
    // Whether a quit signal came while this object listened, delivered
    // through the event loop yet or not: for work done before the loop runs.
    bool hasReceived() const;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[std::size(handled)] = {};
};
