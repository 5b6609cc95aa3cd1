#include "ui/kit/ResultFocus.h"

#include "ui/kit/FocusInView.h"

#include <QLabel>

ResultFocus::ResultFocus(QObject *context) : m_move(context, [this] { moveFocus(); }) {}

void ResultFocus::arm(const std::optional<QString> &startMessage, QWidget *holder)
{
    m_armed = true;
    m_startMessage = startMessage;
    m_offers.clear();
    // Called while the confirming sheet is still open: the window gives the
    // holder the focus as the sheet closes, never the disabled control.
    if (holder != nullptr && holder->isVisible() && holder->isEnabled() && holder->focusPolicy() != Qt::NoFocus) {
        holder->setFocus(Qt::OtherFocusReason);
    }
}

void ResultFocus::offer(const std::optional<QString> &message, QLabel *line)
{
    if (!m_armed || !message || message == m_startMessage || line == nullptr) {
        return;
    }
    m_offers.append({*message, line});
    m_move.schedule();
}

void ResultFocus::moveFocus()
{
    const QList<Offer> offers = std::exchange(m_offers, {});
    // The latest offer is the latest message.
    for (auto offer = offers.crbegin(); offer != offers.crend() && m_armed; ++offer) {
        QLabel *line = offer->line;
        if (line == nullptr || line->text() != offer->message || line->isHidden()) {
            continue;
        }
        focusinview::show(line);
        if (!line->isVisible()) {
            continue;
        }
        m_armed = false;
        line->setFocus(Qt::OtherFocusReason);
    }
}

void makeResultLine(QLabel *line) { line->setFocusPolicy(Qt::TabFocus); }
