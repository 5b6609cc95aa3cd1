#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A session bus of the test's own: a dbus-daemon started for it, ended with
// it. Never the desktop's bus. Not available when dbus-daemon is missing.
class PrivateBus final {
public:
    PrivateBus();
    // A bus that can start exactly the services of these names (and no
    // service the machine has installed); their programs never run here.
    explicit PrivateBus(const QStringList &activatableNames);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isAvailable() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to it under `name` (one per client, as separate
    // programs would have); the same name on another bus is another
    // connection.
    QDBusConnection connect(const QString &name) const;

private:
    void start(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace testsupport
