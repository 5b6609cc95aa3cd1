#include "ui/kit/CoalescedCall.h"

CoalescedCall::CoalescedCall(QObject *context, std::function<void()> call)
    : m_context(context), m_call(std::move(call))
{
}

void CoalescedCall::schedule()
{
    if (m_pending) {
        return;
    }
    m_pending = true;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_pending = false;
            m_call();
        },
        Qt::QueuedConnection);
}
