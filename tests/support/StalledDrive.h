#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// A FUSE file system mounted at an empty folder whose daemon never answers,
// as a network share whose server went away: every look into it waits until
// the drive is taken away, which the destructor does (the waiting calls
// then fail). Where the test may not mount one, `mounted()` is false and
// `whyNot()` says why.
class StalledDrive final {
public:
    explicit StalledDrive(const QString &mountPoint) : m_mountPoint(QFile::encodeName(mountPoint))
    {
        m_fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fuse < 0) {
            m_whyNot = QStringLiteral("no /dev/fuse: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        const QByteArray options =
            QStringLiteral("fd=%1,rootmode=40000,user_id=%2,group_id=%3").arg(m_fuse).arg(::getuid()).arg(::getgid()).toLatin1();
        if (::mount("orvelo-stalled", m_mountPoint.constData(), "fuse", MS_NOSUID | MS_NODEV, options.constData())
            != 0) {
            m_whyNot = QStringLiteral("mounting a FUSE drive is not allowed here: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~StalledDrive()
    {
        if (m_mounted) {
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
        }
        if (m_fuse >= 0) {
            // Ends every call still waiting on the drive.
            ::close(m_fuse);
        }
    }
    StalledDrive(const StalledDrive &) = delete;
    StalledDrive &operator=(const StalledDrive &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &whyNot() const { return m_whyNot; }

private:
    QByteArray m_mountPoint;
    int m_fuse = -1;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace testsupport
