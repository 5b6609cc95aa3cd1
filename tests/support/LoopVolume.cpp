/*
 * Makes an ext4 image once and mounts it through a newly attached loop device on each call, using
 * the system's own tools. Failures come back as a sentence, and success as no value. Devices are
 * remembered until destruction, while only the latest mount point is kept, so unmount() belongs
 * between two mounts.
 */
#include "support/LoopVolume.h"

#include <QFile>
#include <QProcess>

#include <sys/mount.h>

namespace testsupport {

namespace {

// The command's output, or none when it could not run or failed.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait also fails when the program could not be started, so a missing tool ends here too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

LoopVolume::LoopVolume(QString imagePath) : m_image(std::move(imagePath)) {}

LoopVolume::~LoopVolume()
{
    // The mount goes first, because a loop device still in use by a mount is not released by
    // detaching it.
    unmount();
    for (const QString &device : std::as_const(m_loopDevices)) {
        (void)run(QStringLiteral("losetup"), {QStringLiteral("--detach"), device});
    }
}

std::optional<QString> LoopVolume::mount(const QString &mountPoint)
{
    if (!m_made) {
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(8 * 1024 * 1024)) {
            return QStringLiteral("the image could not be made");
        }
        image.close();
        if (!run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), m_image})) {
            return QStringLiteral("mkfs.ext4 is not available here");
        }
        // Set only after formatting succeeded: a failed attempt starts over, and later mounts keep
        // the volume's contents.
        m_made = true;
    }
    const std::optional<QString> device =
        run(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), m_image});
    if (!device || device->isEmpty()) {
        return QStringLiteral("loop devices are not available here");
    }
    // Noted before mounting, so the destructor detaches the device even when the mount is refused.
    m_loopDevices.append(*device);
    if (::mount(QFile::encodeName(*device).constData(), QFile::encodeName(mountPoint).constData(), "ext4", 0,
                nullptr)
        != 0) {
        return QStringLiteral("mounting is not allowed here");
    }
    m_mountPoint = mountPoint;
    return std::nullopt;
}

void LoopVolume::unmount()
{
    if (!m_mountPoint.isEmpty()) {
        // Lazily only when a plain unmount is refused, so the image is never
        // mounted twice at once.
        const QByteArray target = QFile::encodeName(m_mountPoint);
        if (::umount2(target.constData(), 0) != 0) {
            (void)::umount2(target.constData(), MNT_DETACH);
        }
        m_mountPoint.clear();
    }
}

} // namespace testsupport
