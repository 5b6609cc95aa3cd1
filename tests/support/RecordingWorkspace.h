/*
 * Stands in for the desktop in tests: a test presets the answers in the public fields, runs the
 * code under test, then reads back what it asked for.
 */
#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// Records every request; answers with `result`.
class RecordingWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl &url) override;
    bool openFolder(const QString &path) override;
    bool revealItems(const QStringList &paths) override;
    // Answers `folderOpenerFound` at once, or keeps the question in
    // `folderOpenerQuestion` when `answersLater`.
    void findFolderOpener(QObject *receiver, std::function<void(bool)> found) override;
    bool hasSystemMonitor() const override { return systemMonitorInstalled; }
    bool openSystemMonitor() override;

    bool result = true;
    QList<QUrl> openedUrls;
    QStringList openedFolders;
    QList<QStringList> revealed;
    bool systemMonitorInstalled = true;
    bool folderOpenerFound = true;
    bool answersLater = false;
    // Holds one question at a time, so a later one replaces it. The test calls it with true or
    // false to deliver the answer.
    std::function<void(bool)> folderOpenerQuestion;
    int systemMonitorRequests = 0;
};
