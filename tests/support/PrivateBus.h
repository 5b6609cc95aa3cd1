#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace testsupport {

// A session bus of the test's own: a dbus-daemon started for it, ended with
// it. Never the desktop's bus. Not available when dbus-daemon is missing.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isAvailable() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to it under `name` (one per client, as separate
    // programs would have).
    QDBusConnection connect(const QString &name) const;

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace testsupport
