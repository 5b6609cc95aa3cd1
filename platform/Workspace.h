#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QObject;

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
    // Whether anything here can open or reveal a folder; what would do
    // neither is hidden. Tells `found` on the main thread while `receiver`
    // (never null) lives: at once when no other program must be asked,
    // later otherwise.
    virtual void findFolderOpener(QObject *receiver, std::function<void(bool)> found) = 0;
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
    // Whether that opener is installed; without it a folder goes to the
    // file manager on the bus, if there is one.
    std::function<bool()> hasOpener = &DesktopWorkspace::hasDesktopOpener;
    // The bus the file manager is asked on, looked up at each request.
    std::function<QDBusConnection()> bus = &QDBusConnection::sessionBus;
    // How long the file manager may take before its folder is opened instead.
    int revealTimeoutMsecs = 5'000;

    bool openUrl(const QUrl &url) override;
    bool openFolder(const QString &path) override;
    bool revealItems(const QStringList &paths) override;
    // The desktop's opener, else a file manager that owns its name on the
    // bus or that the bus starts on the first request.
    void findFolderOpener(QObject *receiver, std::function<void(bool)> found) override;
    bool hasSystemMonitor() const override;
    bool openSystemMonitor() override;

    static bool openWithDesktop(const QUrl &url);
    // xdg-open on the PATH.
    static bool hasDesktopOpener();
};
