#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>

// Turns the platform's accessibility on or off, as a reader's arrival does:
// Qt tells nothing while it is off, and the offscreen platform never turns
// it on by itself.
void setAccessibilityActive(bool active);

// Records what the application tells assistive technology while it lives:
// each event's type, the object it is about and the child it names (-1 for
// the object itself). One at a time.
class AccessibleEvents final {
public:
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child;
    };

    AccessibleEvents() : m_wasActive(QAccessible::isActive())
    {
        recording() = this;
        m_before = QAccessible::installUpdateHandler(&record);
        setAccessibilityActive(true);
    }
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;
    ~AccessibleEvents()
    {
        QAccessible::installUpdateHandler(m_before);
        setAccessibilityActive(m_wasActive);
        recording() = nullptr;
    }

    void clear() { m_events.clear(); }

    // The events of `type` about `object`.
    QList<Event> about(const QObject *object, QAccessible::Event type) const
    {
        QList<Event> found;
        for (const Event &event : m_events) {
            if (event.object == object && event.type == type) {
                found.append(event);
            }
        }
        return found;
    }

private:
    static AccessibleEvents *&recording()
    {
        static AccessibleEvents *current = nullptr;
        return current;
    }

    static void record(QAccessibleEvent *event)
    {
        if (AccessibleEvents *self = recording()) {
            self->m_events.append({event->type(), event->object(), event->child()});
        }
    }

    bool m_wasActive;
    QAccessible::UpdateHandler m_before = nullptr;
    QList<Event> m_events;
};
