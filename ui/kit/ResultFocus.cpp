#include "ui/kit/ResultFocus.h"

#include <QLabel>

void ResultFocus::arm(const std::optional<QString> &startMessage)
{
    m_armed = true;
    m_startMessage = startMessage;
}

void ResultFocus::offer(const std::optional<QString> &message, QLabel *line)
{
    if (!m_armed || !message || message == m_startMessage || line == nullptr
        || line->text() != *message || !line->isVisible()) {
        return;
    }
    m_armed = false;
    line->setFocus(Qt::OtherFocusReason);
}

void makeResultLine(QLabel *line) { line->setFocusPolicy(Qt::TabFocus); }
