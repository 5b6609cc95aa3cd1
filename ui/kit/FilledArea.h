#pragma once

#include "core/AppTheme.h"

#include <QWidget>

// A plain area painted with one colour of the current theme (a canvas, a
// divider, a bar), so it follows theme changes without a palette of its own.
class FilledArea final : public QWidget {
    Q_OBJECT

public:
    using Fill = QColor (*)(AppTheme);

    explicit FilledArea(Fill fill, QWidget *parent = nullptr) : QWidget(parent), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill m_fill;
};
