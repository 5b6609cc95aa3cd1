#pragma once

#include "core/AppTheme.h"

#include <QAbstractButton>

// One appearance choice of the settings screen: a miniature window in the
// theme's own colours over its title, framed in the colours of the theme in
// force. Checked means selected; only the screen changes that, a click just
// reports itself.
class ThemeSwatch final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ThemeSwatch(AppTheme theme, QWidget *parent = nullptr);

    AppTheme theme() const { return m_theme; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void nextCheckState() override {}

private:
    // The swatches of one parent are one Tab stop, entered on the chosen
    // one (the first while none is); the arrow keys move within them.
    void placeTabStop();

    AppTheme m_theme;
};
