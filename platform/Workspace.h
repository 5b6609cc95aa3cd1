#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The desktop around us: opening links and folders, showing files in the file
// manager, and the system monitor when one is installed.
class Workspace {
public:
    virtual ~Workspace();

    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFolder(const QString &path) = 0;
    // Shows the items selected in the file manager; paths travel as data.
    virtual bool revealItems(const QStringList &paths) = 0;
    // Whether a system monitor is installed; its button is hidden otherwise.
    virtual bool hasSystemMonitor() const = 0;
    virtual bool openSystemMonitor() = 0;
};

class DesktopWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl &url) override;
    bool openFolder(const QString &path) override;
    bool revealItems(const QStringList &paths) override;
    bool hasSystemMonitor() const override;
    bool openSystemMonitor() override;
};
