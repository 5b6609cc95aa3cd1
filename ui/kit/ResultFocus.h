#pragma once

#include "ui/kit/CoalescedCall.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// Takes the focus to the line that reports how an action ended: after a
// removal confirmed in a sheet, the focus would otherwise fall back to
// whatever comes first (the sidebar), far from what just changed.
// arm() right after starting the action, with the message its start
// published and the list the user worked in, which holds the focus while the
// action runs (the control that started it is disabled meanwhile, and the
// focus would leave the screen); offer() whenever the screen shows its
// message, with the line that shows it. The first different message takes the focus to its line,
// scrolled into view. The focus moves once the changes of that turn of the
// event loop are all shown, so the first thing a reader hears is the line's
// final text, never one that is about to change.
class ResultFocus final {
public:
    explicit ResultFocus(QObject *context);

    void arm(const std::optional<QString> &startMessage, QWidget *holder);
    void offer(const std::optional<QString> &message, QLabel *line);
    bool isArmed() const { return m_armed; }

private:
    void moveFocus();

    struct Offer {
        QString message;
        QPointer<QLabel> line;
    };

    bool m_armed = false;
    std::optional<QString> m_startMessage;
    QList<Offer> m_offers;
    CoalescedCall m_move;
};

// A line that may take the focus: a Tab stop while it shows, named by its
// text (as every label is).
void makeResultLine(QLabel *line);
