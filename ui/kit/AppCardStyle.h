#pragma once

#include <QFrame>
#include <QMargins>

class QBoxLayout;

// The card look of the dashboard, history and settings screens: the theme's
// card fill in a rounded rectangle with a 1-pixel border and a soft shadow.
// The performance look is the same shape in the window content colour with a
// quaternary outline, the same in every theme but for light or dark.
// A widget cannot paint outside itself, so the card keeps shadowMargins()
// around its visible rectangle (contentsRect()); layouts that need an exact
// gap between cards subtract them.
class AppCardStyle final : public QFrame {
public:
    static constexpr qreal cornerRadius = 15;
    static constexpr int padding = 18;

    enum class Look { theme, performance };

    explicit AppCardStyle(QWidget *parent = nullptr);
    explicit AppCardStyle(Look look, QWidget *parent = nullptr);

    static QMargins shadowMargins();

    // Vertical with no spacing, inset by the card's padding; setDirection()
    // makes it a row.
    QBoxLayout *contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look = Look::theme;
    QBoxLayout *m_layout;
};

// Puts `content` in a new card (cardStyle() of the screens).
AppCardStyle *cardStyle(QWidget *content, QWidget *parent = nullptr);
// Puts `content` in a new performance card (performanceCard()).
AppCardStyle *performanceCard(QWidget *content, QWidget *parent = nullptr);
