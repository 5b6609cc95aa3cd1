#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The orange warning box placed above removals: a warning symbol beside the
// title, the message wrapping below it. Both texts are shown verbatim.
class RemovalRiskNotice final : public QWidget {
    Q_OBJECT

public:
    RemovalRiskNotice(const QString &title, const QString &message, QWidget *parent = nullptr);

    QString title() const;
    QString message() const;
    void setMessage(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_message;
};
