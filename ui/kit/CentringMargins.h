#pragma once

#include <QObject>

class QLayout;
class QWidget;

// Keeps a widget's layout at most `width` wide and centred by adjusting its
// left and right margins as the widget resizes. Stretch on both sides would
// take a share of the width even when there is less than the limit, and a
// wrapping label placed with an alignment gets a height for the wrong width.
class CentringMargins final : public QObject {
    Q_OBJECT

public:
    CentringMargins(QWidget *widget, QLayout *layout, int width, int minimumSide = 0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(int widgetWidth);

    QLayout *m_layout;
    int m_width;
    int m_minimumSide;
};
