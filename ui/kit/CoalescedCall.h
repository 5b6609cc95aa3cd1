#pragma once

#include <QObject>

#include <functional>

// Runs a call once on the next turn of the event loop, however often it was
// asked for meanwhile: a screen that follows many members of the state object
// redraws once for a burst of changes. Nothing runs once `context` is gone.
class CoalescedCall final {
public:
    CoalescedCall(QObject *context, std::function<void()> call);

    void schedule();
    bool isPending() const { return m_pending; }

private:
    QObject *m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};
