#pragma once

#include "platform/FileLock.h"
#include "platform/PlatformError.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// One running copy of the application per user, decided at start without
// waiting for anyone. On the session bus the copy that owns the
// application's well-known name is the one that runs (the bus releases the
// name when its owner ends, however it ends); a later start asks it over
// the bus to bring its window forward, and ends. Without a bus a lock file
// decides. The running copy holds that lock on the bus too, so that a copy
// started without the bus still finds it.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.orvelo.velmor.Instance")

public:
    enum class Role {
        // This copy runs.
        primary,
        // Another copy runs; activate() asks it to come forward.
        secondary,
        // No bus, and the lock could not be made: which copy runs cannot be
        // known, so this one must not act as if it were the only one.
        undecided,
    };

    // Requests `service` on `bus` without queueing for it, then takes the
    // lock at `lockPath` (making its folder, mode 0700, when missing). A lock
    // held by a copy without the bus makes this one step back and give the
    // name up again.
    SingleInstance(const QString &service, const QString &lockPath,
                   QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }
    // Why the lock could not be made, whatever the role.
    const std::optional<PlatformError> &lockError() const { return m_lockError; }

    // A later copy: asks the running one to come forward and waits a few
    // seconds at most for its answer (there is no window yet to freeze).
    // False without a bus or an answer.
    bool activate() const;

    // "<name>.lock" in `dataFolder`: beside the stores the lock protects,
    // and the same for every copy of one user whatever else the
    // environment holds and whichever folders exist yet.
    static QString lockPath(const QString &name, const QString &dataFolder);

    static inline const QString objectPath = QStringLiteral("/com/orvelo/velmor/Instance");

public Q_SLOTS:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Activate();

Q_SIGNALS:
    void activationRequested();

private:
    enum class Name { noBus, owned, taken };

    Name requestName();
    void releaseName();

    QDBusConnection m_bus;
    QString m_service;
    std::optional<FileLock> m_lock;
    std::optional<PlatformError> m_lockError;
    Role m_role = Role::undecided;
    bool m_ownsName = false;
};
