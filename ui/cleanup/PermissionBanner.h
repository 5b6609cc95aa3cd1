#pragma once

#include "core/Models.h"

#include <QWidget>

class AppViewModel;
class QPushButton;

// One place the scan could not read: a lock when the system's file
// permission stands in the way (with a way to the privacy settings), a
// warning triangle otherwise.
class PermissionBanner final : public QWidget {
public:
    PermissionBanner(AppViewModel &viewModel, const ScanIssue &issue, QWidget *parent = nullptr);

    const ScanIssue &issue() const { return m_issue; }
    QString symbol() const;
    // Null unless the issue needs a permission.
    QPushButton *settingsButton() const { return m_settingsButton; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScanIssue m_issue;
    QPushButton *m_settingsButton = nullptr;
};
