#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

Workspace::~Workspace() = default;

// QDesktopServices starts xdg-open (or the desktop's own opener) detached
// and returns without waiting for it.
bool DesktopWorkspace::openWithDesktop(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool DesktopWorkspace::openUrl(const QUrl &url) { return open(url); }

bool DesktopWorkspace::openFolder(const QString &path) { return open(QUrl::fromLocalFile(path)); }

bool DesktopWorkspace::revealItems(const QStringList &paths)
{
    if (paths.isEmpty()) {
        return false;
    }
    QStringList uris;
    for (const QString &path : paths) {
        uris.append(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Without a file manager that answers, the folder holding the item is
    // shown instead; a blocking call here froze the window for seconds.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath());
    const QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        return open(folder);
    }
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, revealTimeoutMsecs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open = open, folder](QDBusPendingCallWatcher *finished) {
                         if (finished->isError()) {
                             open(folder);
                         }
                         finished->deleteLater();
                     });
    return true;
}

namespace {

// The first system monitor found on the PATH, or nothing.
QString systemMonitorProgram()
{
    static const char *const monitors[] = {"gnome-system-monitor", "plasma-systemmonitor", "ksysguard",
                                           "xfce4-taskmanager"};
    for (const char *name : monitors) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) {
            return program;
        }
    }
    return {};
}

} // namespace

bool DesktopWorkspace::hasSystemMonitor() const { return !systemMonitorProgram().isEmpty(); }

bool DesktopWorkspace::openSystemMonitor()
{
    const QString program = systemMonitorProgram();
    return !program.isEmpty() && QProcess::startDetached(program, {});
}
