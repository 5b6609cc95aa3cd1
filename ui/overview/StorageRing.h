#pragma once

#include <QWidget>

// The storage card's 78 × 78 ring: a faint full circle, the used part as a
// blue–purple arc growing clockwise from the top, and the drive symbol.
class StorageRing final : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 78;
    static constexpr qreal lineWidth = 9;

    explicit StorageRing(QWidget *parent = nullptr);

    // Clamped to 0…1.
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
};
