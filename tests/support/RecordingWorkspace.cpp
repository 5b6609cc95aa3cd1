#include "support/RecordingWorkspace.h"

bool RecordingWorkspace::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return result;
}

bool RecordingWorkspace::openFolder(const QString &path)
{
    openedFolders.append(path);
    return result;
}

bool RecordingWorkspace::revealItems(const QStringList &paths)
{
    revealed.append(paths);
    return result;
}

bool RecordingWorkspace::openSystemMonitor()
{
    ++systemMonitorRequests;
    return result;
}
