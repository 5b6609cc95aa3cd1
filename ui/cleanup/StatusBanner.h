#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The green confirmation line above the findings: a check mark and the
// state object's status message.
class StatusBanner final : public QWidget {
    Q_OBJECT

public:
    explicit StatusBanner(const QString &message, QWidget *parent = nullptr);

    QString message() const;
    void setMessage(const QString &message);
    // The message itself, a line that takes the focus when a removal ends.
    QLabel *messageLabel() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_message;
};
