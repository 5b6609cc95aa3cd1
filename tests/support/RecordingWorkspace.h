#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Records every request; answers with `result`.
class RecordingWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl &url) override;
    bool openFolder(const QString &path) override;
    bool revealItems(const QStringList &paths) override;
    bool openPrivacySettings(const QUrl &paneUrl) override;
    bool openLoginItemsSettings(const QUrl &paneUrl) override;
    bool openSystemMonitor() override;

    bool result = true;
    QList<QUrl> openedUrls;
    QStringList openedFolders;
    QList<QStringList> revealed;
    QList<QUrl> settingsPanes;
    int systemMonitorRequests = 0;
};
