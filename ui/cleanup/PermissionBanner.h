#pragma once

#include "core/Models.h"

#include <QWidget>

// One place the scan could not read: a lock when the system's file
// permission stands in the way, a warning triangle otherwise. This desktop
// has no privacy settings to send the user to, so the banner only tells.
class PermissionBanner final : public QWidget {
    Q_OBJECT

public:
    explicit PermissionBanner(const ScanIssue &issue, QWidget *parent = nullptr);

    const ScanIssue &issue() const { return m_issue; }
    QString symbol() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScanIssue m_issue;
};
