#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The desktop around us: opening links and folders, showing files in the file
// manager, and the system monitor when one is installed.
class Workspace {
public:
    virtual ~Workspace();

    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFolder(const QString &path) = 0;
    // Shows the items selected in the file manager; paths travel as data.
    // Returns at once: the file manager answers later, if at all.
    virtual bool revealItems(const QStringList &paths) = 0;
    // Whether a system monitor is installed; its button is hidden otherwise.
    virtual bool hasSystemMonitor() const = 0;
    virtual bool openSystemMonitor() = 0;
};

// Nothing here waits for another program: links and folders go to the
// desktop's opener, which is started detached, and the file manager is
// asked on the session bus without waiting for its answer.
class DesktopWorkspace final : public Workspace {
public:
    // What opens a link or a folder; the desktop's opener unless replaced.
    std::function<bool(const QUrl &)> open = &DesktopWorkspace::openWithDesktop;
    // The bus the file manager is asked on, looked up at each request.
    std::function<QDBusConnection()> bus = &QDBusConnection::sessionBus;
    // How long the file manager may take before its folder is opened instead.
    int revealTimeoutMsecs = 5'000;

    bool openUrl(const QUrl &url) override;
    bool openFolder(const QString &path) override;
    bool revealItems(const QStringList &paths) override;
    bool hasSystemMonitor() const override;
    bool openSystemMonitor() override;

    static bool openWithDesktop(const QUrl &url);
};
