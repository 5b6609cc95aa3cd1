#pragma once

#include "ui/kit/KitColor.h"

#include <QString>
#include <QWidget>

class QLabel;

// One of the dashboard's three figures: an icon tile and a title above a large
// value and a short detail, in a card.
class MetricCard final : public QWidget {
    Q_OBJECT

public:
    MetricCard(const QString &title, const QString &value, const QString &detail,
               const QString &symbol, KitColor color, QWidget *parent = nullptr);

    QString title() const;
    QString value() const;
    QString detail() const;
    void setValue(const QString &value);
    void setDetail(const QString &detail);

private:
    QLabel *m_title;
    QLabel *m_value;
    QLabel *m_detail;
};
