/*
 * Answers desktop requests without carrying them out: each call appends its argument or raises a
 * counter, then returns the preset result, while the folder-opener question is answered at once or
 * kept for later.
 */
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

void RecordingWorkspace::findFolderOpener(QObject *, std::function<void(bool)> found)
{
    if (answersLater) {
        folderOpenerQuestion = std::move(found);
    } else {
        found(folderOpenerFound);
    }
}

bool RecordingWorkspace::openSystemMonitor()
{
    ++systemMonitorRequests;
    return result;
}
