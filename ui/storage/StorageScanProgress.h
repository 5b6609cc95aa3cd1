#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// A storage scan under way: a busy indicator over a title and a detail,
// centred in all the space it is given.
class StorageScanProgress final : public QWidget {
    Q_OBJECT

public:
    StorageScanProgress(const QString &title, const QString &detail, QWidget *parent = nullptr);

    QString title() const;
    QString detail() const;

private:
    QLabel *m_title;
    QLabel *m_detail;
};
