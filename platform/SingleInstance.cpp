#include "platform/SingleInstance.h"

#include "platform/AtomicFile.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QMetaClassInfo>

namespace {

constexpr int activationTimeoutMsecs = 5'000;

// The interface the class info above names, so it is spelled once.
QString interfaceName()
{
    const QMetaObject &meta = SingleInstance::staticMetaObject;
    return QString::fromLatin1(meta.classInfo(meta.indexOfClassInfo("D-Bus Interface")).value());
}

} // namespace

SingleInstance::SingleInstance(const QString &lockPath, QObject *parent) : QObject(parent)
{
    if (AtomicFile::makeFolders(QFileInfo(lockPath).path(), 0700)) {
        return;
    }
    FileLock::Result lock = FileLock::acquire(lockPath, false);
    if (auto *held = std::get_if<FileLock>(&lock)) {
        m_lock = std::move(*held);
        return;
    }
    m_primary = !FileLock::heldElsewhere(std::get<PlatformError>(lock));
}

bool SingleInstance::listen(const QString &service, QDBusConnection bus)
{
    if (!bus.isConnected() || !bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        return false;
    }
    return bus.registerService(service);
}

bool SingleInstance::activate(const QString &service, QDBusConnection bus)
{
    if (!bus.isConnected()) {
        return false;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service, objectPath, interfaceName(), QStringLiteral("Activate"));
    return bus.call(call, QDBus::Block, activationTimeoutMsecs).type() == QDBusMessage::ReplyMessage;
}

QString SingleInstance::lockPath(const QString &name, const QString &fallbackFolder)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeInfo(runtime);
    const QString folder = !runtime.isEmpty() && runtimeInfo.isAbsolute() && runtimeInfo.isDir()
        ? runtime
        : fallbackFolder;
    return QString(folder + u'/' + name + u".lock");
}

void SingleInstance::Activate() { Q_EMIT activationRequested(); }
