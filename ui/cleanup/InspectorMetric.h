#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// One figure of the inspector: an upper-case caption over a monospaced value.
class InspectorMetric final : public QWidget {
    Q_OBJECT

public:
    InspectorMetric(const QString &title, const QString &value, QWidget *parent = nullptr);

    QString title() const { return m_titleText; }
    QString value() const;
    void setValue(const QString &value);

private:
    QString m_titleText;
    QLabel *m_value;
};
