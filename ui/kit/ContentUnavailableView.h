#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class SymbolView;

// The platform's placeholder for missing content: a large symbol over a title
// and a description, centred in whatever space it is given.
class ContentUnavailableView final : public QWidget {
    Q_OBJECT

public:
    ContentUnavailableView(const QString &title, const QString &symbol, const QString &description,
                           QWidget *parent = nullptr);

    QString title() const;
    QString symbol() const;
    QString description() const;
    void setContent(const QString &title, const QString &symbol, const QString &description);

private:
    SymbolView *m_symbol;
    QLabel *m_title;
    QLabel *m_description;
};
