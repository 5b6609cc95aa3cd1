#pragma once

#include <QWidget>

// A one-pixel horizontal rule in the separator colour of the current theme.
// A leading inset leaves the start of the line clear (indented dividers).
class Divider final : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget *parent = nullptr);

    int leadingInset() const { return m_leadingInset; }
    void setLeadingInset(int inset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_leadingInset = 0;
};

class QLayout;

// A bar on the bar material with a divider laid over its top edge and
// `content` below it (the bottom bars of the screens).
QWidget *barBelowDivider(QLayout *content, QWidget *parent = nullptr);
