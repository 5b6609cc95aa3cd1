#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class SymbolView;

// The call to action of a storage page: a large symbol, a title, a detail
// and one always-enabled button, centred in all the space it is given.
class StorageToolEmptyState final : public QWidget {
    Q_OBJECT

public:
    explicit StorageToolEmptyState(std::function<void()> action, QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &symbol, const QString &detail,
                    const QString &actionTitle);

    QString title() const;
    QString symbol() const;
    QString detail() const;
    QPushButton *actionButton() const { return m_action; }
    QLabel *detailLabel() const { return m_detail; }

private:
    SymbolView *m_symbol;
    QLabel *m_title;
    QLabel *m_detail;
    QPushButton *m_action;
};
