#include "platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

Workspace::~Workspace() = default;

bool DesktopWorkspace::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool DesktopWorkspace::openFolder(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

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
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return true;
    }
    // No file manager answers on the bus: show the folder that holds the item.
    return openFolder(QFileInfo(paths.first()).absolutePath());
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
