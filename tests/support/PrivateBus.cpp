/*
 * Starts a dbus-daemon as a child process and learns its address from its standard output. The
 * second constructor first writes service files and a configuration into a temporary folder, then
 * shares start() with the plain one. The address is set last, so any earlier return leaves it
 * empty and the bus reports itself as not available.
 */
#include "support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace testsupport {

PrivateBus::PrivateBus() { start({QStringLiteral("--session")}); }

PrivateBus::PrivateBus(const QStringList &activatableNames) : m_folder(std::make_unique<QTemporaryDir>())
{
    const QDir folder(m_folder->path());
    if (!m_folder->isValid() || !folder.mkdir(QStringLiteral("services"))) {
        return;
    }
    for (const QString &name : activatableNames) {
        QFile service(folder.filePath(QStringLiteral("services/") + name + QStringLiteral(".service")));
        if (!service.open(QIODevice::WriteOnly)) {
            return;
        }
        // The entry makes the name activatable, but /bin/false exits at once with a failure, so no
        // service ever appears behind it.
        service.write("[D-BUS Service]\nName=" + name.toUtf8() + "\nExec=/bin/false\n");
    }
    // The session bus's own policy, with its socket and services in the
    // temporary folder.
    QFile config(folder.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        return;
    }
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                "<servicedir>%2</servicedir><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>\n")
                     .arg(folder.path(), folder.filePath(QStringLiteral("services")))
                     .toUtf8());
    // Closing flushes the buffered text, which the daemon must find complete when it reads the
    // file.
    config.close();
    start({QStringLiteral("--config-file=") + config.fileName()});
}

void PrivateBus::start(const QStringList &arguments)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        return;
    }
    // Without forking, the daemon stays the child that m_daemon can kill. Descriptor 1 is standard
    // output, where the address is read from.
    m_daemon.start(daemon, arguments + QStringList{QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                                   QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10'000)) {
        return;
    }
    // Output may arrive in pieces, so this waits for a full line. It gives up when a wait of ten
    // seconds brings nothing or the daemon has ended.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10'000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // Waiting after the kill reaps the process before the QProcess and the temporary folder are
    // destroyed.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(10'000);
    }
}

QDBusConnection PrivateBus::connect(const QString &name) const
{
    // Qt hands back an open connection of the same name, whatever its bus.
    return QDBusConnection::connectToBus(m_address, name + u'@' + m_address);
}

} // namespace testsupport
