#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

namespace testsupport {

// A process of the test's own whose program's name is longer than the
// kernel keeps (15 bytes): a copy of sleep, started by its path, ended with
// this object.
class LongNamedProcess final {
public:
    static inline const QString programName = QStringLiteral("orvelo-long-program-name");
    static inline const QString argument = QStringLiteral("600");

    LongNamedProcess()
    {
        const QString program = m_folder.filePath(programName);
        if (!m_folder.isValid() || !QFile::copy(QStringLiteral("/bin/sleep"), program)
            || !QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner)) {
            return;
        }
        m_process.start(program, {argument});
        if (m_process.waitForStarted() && argumentsReadable()) {
            m_path = program;
        }
    }
    ~LongNamedProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    LongNamedProcess(const LongNamedProcess &) = delete;
    LongNamedProcess &operator=(const LongNamedProcess &) = delete;

    // Empty when it could not be started.
    const QString &path() const { return m_path; }
    qint32 processID() const { return qint32(m_process.processId()); }

private:
    // Started is not yet ready: the kernel closes the pipe that reports the
    // start before it has laid out the new program's arguments, which read
    // as none until then.
    bool argumentsReadable() const
    {
        QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(m_process.processId()));
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (arguments.open(QIODevice::ReadOnly) && !arguments.read(1).isEmpty()) {
                return true;
            }
            arguments.close();
            QThread::msleep(1);
        }
        return false;
    }

    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_path;
};

} // namespace testsupport
