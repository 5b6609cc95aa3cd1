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
    bool hasSystemMonitor() const override { return systemMonitorInstalled; }
    bool openSystemMonitor() override;

    bool result = true;
    QList<QUrl> openedUrls;
    QStringList openedFolders;
    QList<QStringList> revealed;
    bool systemMonitorInstalled = true;
    int systemMonitorRequests = 0;
};
