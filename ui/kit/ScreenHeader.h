#pragma once

#include <QMargins>
#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The figures of a screen's header bar, which differ from screen to screen.
struct ScreenHeaderStyle {
    QMargins margins;
    // Between the titles and each control after them.
    int spacing = 16;
    // Between the title and the subtitle.
    int titleSpacing = 3;
    qreal subtitleSize = 13.5;
};

// The bar at the top of a full-window screen: the title over a subtitle that
// wraps rather than widening the window beyond its minimum size. The screen
// adds its controls to `row` and any further line under the subtitle to
// `titles`.
struct ScreenHeader {
    QWidget *bar;
    QHBoxLayout *row;
    QVBoxLayout *titles;
    QLabel *title;
    QLabel *subtitle;
};

ScreenHeader makeScreenHeader(const QString &title, const QString &subtitle, const ScreenHeaderStyle &style);

// The column of a full-window screen: `header`, a divider, then what the
// screen adds below.
QVBoxLayout *screenColumn(QWidget *screen, QWidget *header);
