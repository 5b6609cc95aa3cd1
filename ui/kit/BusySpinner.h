#pragma once

#include "ui/kit/KitColor.h"

#include <QVariantAnimation>
#include <QWidget>

class QPushButton;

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

// A spinner inside `button` that stands in for its label and symbol while
// its action runs, at the button's present width; hidden until then.
BusySpinner *addBusySpinner(QPushButton *button, int size, KitColor colour);

// Shows the button's spinner in place of `label` and the symbol, or
// `label` and the symbol again. A busy button keeps `label` as its name
// for assistive technology, which would otherwise read its blank text.
void showBusy(QPushButton *button, const QString &label, bool busy);
