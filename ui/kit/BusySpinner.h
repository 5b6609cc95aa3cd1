#pragma once

#include "ui/kit/KitColor.h"

#include <QVariantAnimation>
#include <QWidget>

// A small indeterminate spinner: an arc turning on a faint ring, painted in
// `colour` of the current theme. It turns only while it is shown, so nothing
// runs while hidden.
class BusySpinner final : public QWidget {
    Q_OBJECT

public:
    explicit BusySpinner(int size, KitColor colour, QWidget *parent = nullptr);

    bool isSpinning() const { return m_turn.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KitColor m_colour;
    QVariantAnimation m_turn;
};
