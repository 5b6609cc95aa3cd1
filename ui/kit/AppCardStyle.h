#pragma once

#include <QFrame>
#include <QMargins>

class QBoxLayout;

// The card of every screen: the kit's one card material (ListCard.h), the
// theme's card fill in a rounded rectangle with a 1-pixel border and a soft
// shadow. A widget cannot paint outside itself, so the card keeps shadowMargins()
// around its visible rectangle (contentsRect()); layouts that need an exact
// gap between cards subtract them.
class AppCardStyle final : public QFrame {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 15;
    static constexpr int padding = 18;

    explicit AppCardStyle(QWidget *parent = nullptr);

    static QMargins shadowMargins();

    // Vertical with no spacing, inset by the card's padding; setDirection()
    // makes it a row.
    QBoxLayout *contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBoxLayout *m_layout;
};

// Puts `content` in a new card (cardStyle() of the screens).
AppCardStyle *cardStyle(QWidget *content, QWidget *parent = nullptr);
// The Performance screen's cards are the same card (performanceCard()).
AppCardStyle *performanceCard(QWidget *content, QWidget *parent = nullptr);
