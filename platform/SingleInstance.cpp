/*
 * Decides at construction whether this copy runs, asking the bus first and the lock file second. A
 * taken name settles it as secondary without touching the lock; otherwise the lock is tried even
 * when the name is ours, and a lock held elsewhere makes this copy give the name back. A later
 * copy calls activate(), which reaches the running copy's Activate slot over the bus and comes out
 * there as activationRequested.
 */
#include "platform/SingleInstance.h"

#include "platform/AtomicFile.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QMetaClassInfo>

namespace {

constexpr int activationTimeoutMsecs = 5'000;

// The interface the class info above names, so it is spelled once.
QString interfaceName()
{
    // QtDBus exports the object under this same class info, so the interface named in a call
    // matches the one the running copy answers to.
    const QMetaObject &meta = SingleInstance::staticMetaObject;
    return QString::fromLatin1(meta.classInfo(meta.indexOfClassInfo("D-Bus Interface")).value());
}

FileLock::Result takeLock(const QString &path)
{
    if (auto error = AtomicFile::makeFolders(QFileInfo(path).path(), 0700)) {
        return *error;
    }
    return FileLock::acquire(path, false);
}

} // namespace

SingleInstance::SingleInstance(const QString &service, const QString &lockPath, QDBusConnection bus,
                               QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_service(service)
{
    const Name name = requestName();
    if (name == Name::taken) {
        m_role = Role::secondary;
        return;
    }
    FileLock::Result lock = takeLock(lockPath);
    if (auto *held = std::get_if<FileLock>(&lock)) {
        m_lock = std::move(*held);
        m_role = Role::primary;
        return;
    }
    const PlatformError &error = std::get<PlatformError>(lock);
    if (FileLock::heldElsewhere(error)) {
        // Does nothing when there was no bus, as m_ownsName is then still false.
        releaseName();
        m_role = Role::secondary;
        return;
    }
    m_lockError = error;
    // A taken name has returned above. Owning the name is enough to run although the lock failed,
    // while with noBus nothing is left to decide by.
    m_role = name == Name::owned ? Role::primary : Role::undecided;
}

SingleInstance::~SingleInstance() { releaseName(); }

SingleInstance::Name SingleInstance::requestName()
{
    if (!m_bus.isConnected() || m_bus.interface() == nullptr) {
        return Name::noBus;
    }
    // Exported before the name is ours, so a later start that finds the
    // name taken always finds someone to ask.
    m_bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_service, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        return Name::owned;
    }
    m_bus.unregisterObject(objectPath);
    // A bus that refuses to answer decides nothing: the lock does.
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered ? Name::taken
                                                                                              : Name::noBus;
}

void SingleInstance::releaseName()
{
    if (!m_ownsName) {
        return;
    }
    // Cleared first, so the destructor does nothing more after the constructor has stepped back.
    m_ownsName = false;
    if (m_bus.isConnected() && m_bus.interface() != nullptr) {
        // The name goes before the object, so a caller that still finds the name taken is not left
        // without an object by this order.
        m_bus.interface()->unregisterService(m_service);
        m_bus.unregisterObject(objectPath);
    }
}

bool SingleInstance::activate() const
{
    if (!m_bus.isConnected()) {
        return false;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        m_service, objectPath, interfaceName(), QStringLiteral("Activate"));
    // A timeout comes back as an error message, so it gives false just as a refusal does.
    return m_bus.call(call, QDBus::Block, activationTimeoutMsecs).type() == QDBusMessage::ReplyMessage;
}

QString SingleInstance::lockPath(const QString &name, const QString &dataFolder)
{
    return QString(dataFolder + u'/' + name + u".lock");
}

void SingleInstance::Activate() { Q_EMIT activationRequested(); }
