#pragma once

#include <QComboBox>

// A combo box that shortens its shown choice (in the middle, with an
// ellipsis) to the field it has, rather than cutting it off mid-letter. The
// list that opens shows every choice whole.
class ElidedComboBox final : public QComboBox {
    Q_OBJECT

public:
    explicit ElidedComboBox(QWidget *parent = nullptr);

    // The choice as the closed box shows it at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
