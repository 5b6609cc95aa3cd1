#pragma once

#include <QString>
#include <QWidget>

// The page of a destination whose screen is not built yet: its title on the
// theme's canvas and nothing else.
class EmptyPage final : public QWidget {
public:
    explicit EmptyPage(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};
