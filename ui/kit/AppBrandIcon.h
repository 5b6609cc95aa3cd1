#pragma once

#include <QWidget>

// The application's own icon in a `size` × `size` square, clipped to a rounded
// rectangle of radius size × 0.22.
class AppBrandIcon final : public QWidget {
    Q_OBJECT

public:
    explicit AppBrandIcon(qreal size, QWidget *parent = nullptr);

    // The icon's size; QWidget::size() already names the widget's own.
    qreal iconSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};
