#pragma once

#include "features/storage/StorageModels.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

// The places a storage scan could not read completely, one orange row each
// with its wrapping text. It adds no frame of its own: the rows are spaced
// like the column holding the list, and an empty list is hidden.
class StorageIssueList final : public QWidget {
    Q_OBJECT

public:
    explicit StorageIssueList(int spacing, QWidget *parent = nullptr);

    void setIssues(const QList<StorageScanIssue> &issues);
    const QList<StorageScanIssue> &issues() const { return m_issues; }
    // "location: message" of every row, in order.
    QStringList rowTexts() const;

private:
    QVBoxLayout *m_rows;
    QList<StorageScanIssue> m_issues;
};
