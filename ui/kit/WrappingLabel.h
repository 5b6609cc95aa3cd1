#pragma once

#include <QLabel>

class QTextLayout;

// A plain-text label that wraps at word boundaries and, where a word is
// wider than the line (a path, an identifier), within the word. A wrapping
// QLabel asks for the width of its longest word, so a long name without a
// space would widen its row past the pane, or be cut when squeezed.
class WrappingLabel final : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text = {}, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out `width` wide; returns its height.
    int layOut(QTextLayout &layout, int width) const;
    QMargins textMargins() const;
};
