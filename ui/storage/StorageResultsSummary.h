#pragma once

#include "core/Date.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// The strip above storage results: a count line over the scan date, and a
// figure on the right.
class StorageResultsSummary final : public QWidget {
    Q_OBJECT

public:
    explicit StorageResultsSummary(QWidget *parent = nullptr);

    void setContent(const QString &primary, const QString &secondary,
                    const std::optional<Date> &date);

    QString primary() const;
    QString dateLine() const;
    QString secondary() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_primary;
    QLabel *m_date;
    QLabel *m_secondary;
};
