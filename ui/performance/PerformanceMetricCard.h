#pragma once

#include "ui/kit/KitColor.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class SymbolView;

// The colour of the memory card: none is secondary, 9 or less red, up to
// 24 orange, 25 or more green.
KitColor memoryColor(std::optional<int> availablePercent);

// One reading of the Insights grid: an icon tile opposite the title, a large
// value that shrinks a little before it is cut, and a wrapping detail, in a
// performance card.
class PerformanceMetricCard final : public QWidget {
    Q_OBJECT

public:
    PerformanceMetricCard(const QString &title, const QString &detail, const QString &symbol,
                          KitColor color, QWidget *parent = nullptr);

    QString title() const;
    QString value() const { return m_value; }
    QString detail() const;
    KitColor color() const { return m_color; }
    void setValue(const QString &value);
    void setColor(KitColor color);
    // The value as drawn now: full size, shrunk, or cut.
    QString shownValue() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitValue();

    QString m_value;
    KitColor m_color;
    QLabel *m_title;
    QLabel *m_valueLabel;
    QLabel *m_detail;
    SymbolView *m_symbol;
};
