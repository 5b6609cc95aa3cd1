#pragma once

#include <QLayout>
#include <QList>
#include <QMargins>

// Equal columns, as many as fit at `minimumColumnWidth` each with `spacing`
// between them; items fill them in order, row by row, each centred
// vertically in its row. The widths are those of what is visible: items may
// paint outside their visible rectangle (a card's shadow) by `itemOutsets`,
// which the gaps and widths leave out.
class AdaptiveGridLayout final : public QLayout {
    Q_OBJECT

public:
    AdaptiveGridLayout(int minimumColumnWidth, int horizontalSpacing, int verticalSpacing,
                       QMargins itemOutsets = {}, QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    // How many columns fit a layout of this width.
    int columnCount(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    // Places the items when `apply` is true; returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_minimumColumnWidth;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    QMargins m_outsets;
};
