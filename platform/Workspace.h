#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The desktop around us: opening links and folders, showing files in the file
// manager, and the settings panes this platform does not have.
class Workspace {
public:
    virtual ~Workspace();

    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFolder(const QString &path) = 0;
    // Shows the items selected in the file manager; paths travel as data.
    virtual bool revealItems(const QStringList &paths) = 0;
    // No privacy pane or Login Items settings exist here: both report false.
    virtual bool openPrivacySettings(const QUrl &paneUrl) = 0;
    virtual bool openLoginItemsSettings(const QUrl &paneUrl) = 0;
    virtual bool openSystemMonitor() = 0;
};

class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl &url) override;
    bool openFolder(const QString &path) override;
    bool revealItems(const QStringList &paths) override;
    bool openPrivacySettings(const QUrl &paneUrl) override;
    bool openLoginItemsSettings(const QUrl &paneUrl) override;
    bool openSystemMonitor() override;
};
