#pragma once

#include "platform/FileLock.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// One running copy of the application per user. The first start holds a
// lock file for its whole life (the system drops it when the process ends,
// however it ends); a later start finds the lock held, asks the running
// copy on the session bus to bring its window forward, and ends. The lock
// alone decides, so this holds without a session bus too; the bus only
// carries the request to come forward.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.orvelo.velmor.Instance")

public:
    // Takes the lock at `lockPath` without waiting, making its folder
    // (mode 0700) when missing.
    explicit SingleInstance(const QString &lockPath, QObject *parent = nullptr);

    // False when another copy holds the lock. True as well when the lock
    // could not be made at all: one copy too many beats none starting.
    bool isPrimary() const { return m_primary; }

    // The first copy: answers later starts under `service` on `bus`.
    // False when there is no bus or the name is taken.
    bool listen(const QString &service, QDBusConnection bus = QDBusConnection::sessionBus());

    // A later copy: asks the first to come forward and waits a few seconds
    // at most for its answer (there is no window yet to freeze). False
    // without a bus or an answer.
    static bool activate(const QString &service, QDBusConnection bus = QDBusConnection::sessionBus());

    // "<name>.lock" in $XDG_RUNTIME_DIR when it names a folder, else in
    // `fallbackFolder` (the application's data or config folder).
    static QString lockPath(const QString &name, const QString &fallbackFolder);

    static inline const QString objectPath = QStringLiteral("/com/orvelo/velmor/Instance");

public Q_SLOTS:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Activate();

Q_SIGNALS:
    void activationRequested();

private:
    std::optional<FileLock> m_lock;
    bool m_primary = true;
};
