#pragma once

#include <QString>
#include <QWidget>

// One line of a policy card: a blue symbol beside a title and its text.
class PolicyRow final : public QWidget {
    Q_OBJECT

public:
    PolicyRow(const QString &symbol, const QString &title, const QString &text,
              QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }

private:
    QString m_symbol;
    QString m_title;
    QString m_text;
};
