#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// The footer of a storage page with results: the tool's message (when it
// has one), the selection line with the reminder that nothing is erased,
// and the button that opens the removal review.
class StorageRemovalBar final : public QWidget {
    Q_OBJECT

public:
    StorageRemovalBar(const QString &buttonTitle, std::function<void()> action,
                      QWidget *parent = nullptr);

    void setState(const QString &selectionText, const std::optional<QString> &message,
                  bool disabled);

    QLabel *messageLabel() const { return m_message; }
    QLabel *selectionLabel() const { return m_selection; }
    QPushButton *button() const { return m_button; }

private:
    QLabel *m_message;
    QLabel *m_selection;
    QPushButton *m_button;
};
