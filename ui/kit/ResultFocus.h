#pragma once

#include <QPointer>
#include <QString>

#include <optional>

class QLabel;

// Takes the focus to the line that reports how an action ended: after a
// removal confirmed in a sheet, the focus would otherwise fall back to
// whatever comes first (the sidebar), far from what just changed.
// arm() right after starting the action, with the message its start
// published; offer() whenever the screen shows its message, with the line
// that shows it. The first different message takes the focus to its line.
class ResultFocus final {
public:
    void arm(const std::optional<QString> &startMessage);
    void offer(const std::optional<QString> &message, QLabel *line);
    bool isArmed() const { return m_armed; }

private:
    bool m_armed = false;
    std::optional<QString> m_startMessage;
};

// A line that may take the focus: a Tab stop while it shows, named by its
// text (as every label is).
void makeResultLine(QLabel *line);
