/*
 * Gives tests a private process environment, builds the files, links and Trash items they work on,
 * and reads back modes, contents and signal handlers. The environment has to be set before Qt or a
 * test looks at it, since paths and time zone come from its variables. Trees and Trash items are
 * built through makeEntry. A failed ASSERT ends only the helper it stands in, so the caller runs
 * on with the test marked as failed.
 */
#include "support/TestSupport.h"

#include "platform/FileStat.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace testsupport {

namespace {
// A static inside a function is built on first use, so it is ready in whatever order the program's
// globals are initialised.
QString &homeStorage()
{
    static QString home;
    return home;
}
} // namespace

void prepareProcessEnvironment()
{
    // Never let a test reach the real home, Trash, settings or diagnostics.
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/orvelo-tests-XXXXXX"));
    homeStorage() = root.path();
    const QByteArray home = QFile::encodeName(root.path());
    QDir().mkpath(root.path() + QStringLiteral("/.local/share"));
    QDir().mkpath(root.path() + QStringLiteral("/.config"));
    // The 1 replaces a value inherited from the shell. setenv copies the string, so the temporary
    // byte arrays below may go right after each call.
    setenv("HOME", home.constData(), 1);
    setenv("XDG_DATA_HOME", QByteArray(home + "/.local/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", QByteArray(home + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", QByteArray(home + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.constData(), 1);
    setenv("XCTestSessionIdentifier", "orvelo-tests", 1);
    setenv("FONTCONFIG_FILE", ORVELO_TEST_FONTS_CONF, 1);
    setenv("TZ", "UTC", 1);
    // The C library may keep a zone it has already read, so it is told to read TZ again.
    tzset();
    setenv("LC_ALL", "en_US.UTF-8", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QString processHome() { return homeStorage(); }

void settle()
{
    // Handling one event may post another, so a single round could leave work behind.
    // processEvents does not wait for new events, so what other threads finish later can still be
    // missed.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    // Drops the file type bits: 0100644 becomes 0644. stat follows a link, so the mode is that of
    // its target.
    return info.st_mode & 07777;
}

void makeEntry(const QString &root, const TreeEntry &entry)
{
    const QString full = root + QLatin1Char('/') + entry.path;
    const QFileInfo info(full);
    ASSERT_TRUE(QDir().mkpath(entry.directory ? full : info.absolutePath())) << full.toStdString();
    if (!entry.linkTarget.isEmpty()) {
        // The target is stored as given and need not exist. The entry ends with the link, so its
        // size, content and date are ignored.
        ASSERT_EQ(::symlink(QFile::encodeName(entry.linkTarget).constData(),
                            QFile::encodeName(full).constData()), 0) << full.toStdString();
        return;
    }
    if (!entry.directory) {
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << full.toStdString();
        if (!entry.content.isEmpty()) {
            file.write(entry.content);
        }
        // Only grows the file: 3 bytes of content with size 10 give 10 bytes, the rest reading as
        // zeros, while size 2 leaves all 3.
        if (entry.size > file.size()) {
            ASSERT_TRUE(file.resize(entry.size));
        }
        file.close();
    }
    // Set last, because writing or resizing the file would change its date again. 1,500 ms become
    // 1 s and 500,000 µs.
    if (entry.modified) {
        const qint64 ms = entry.modified->toMSecsSinceEpoch();
        struct timeval times[2];
        times[0].tv_sec = ms / 1000;
        times[0].tv_usec = (ms % 1000) * 1000;
        times[1] = times[0];
        ASSERT_EQ(::lutimes(QFile::encodeName(full).constData(), times), 0);
    }
}

void makeTree(const QString &root, std::initializer_list<TreeEntry> entries)
{
    for (const TreeEntry &entry : entries) {
        makeEntry(root, entry);
    }
}

QByteArray trashInfo(const QString &originalPath)
{
    // The slash stays as it is: /home/a b becomes /home/a%20b.
    return "[Trash Info]\nPath=" + originalPath.toUtf8().toPercentEncoding("/") + "\nDeletionDate="
        + trashInfoDate.toUtf8() + '\n';
}

TrashReservation reservationFor(const QString &trashedPath, const QString &item)
{
    // A rename within one file system keeps device and inode, so those read at the present place
    // still identify the item once moved. Without a stat result both are 0.
    const FileStatResult values = readFileStat(item);
    return {trashedPath, values.stat ? values.stat->device : 0, values.stat ? values.stat->inode : 0, trashInfoDate};
}

QString makeTrashedItem(const QString &dataHome, const QString &name, const QString &originalPath)
{
    const QString trash = dataHome + QStringLiteral("/Trash");
    makeEntry(trash, {QStringLiteral("info/") + name + QStringLiteral(".trashinfo"), 0, std::nullopt, false, {},
                      trashInfo(originalPath)});
    makeEntry(trash, {QStringLiteral("files/") + name, 1});
    return trash + QStringLiteral("/files/") + name;
}

const char *nameOf(NonRegular kind)
{
    switch (kind) {
    case NonRegular::link:
        return "link";
    case NonRegular::danglingLink:
        return "dangling link";
    case NonRegular::fifo:
        return "FIFO";
    case NonRegular::folder:
        return "folder";
    }
    return "?";
}

void makeNonRegular(const QString &path, NonRegular kind, const QString &linkTarget)
{
    const QFileInfo info(path);
    ASSERT_TRUE(QDir().mkpath(info.absolutePath())) << path.toStdString();
    const QByteArray encoded = QFile::encodeName(path);
    switch (kind) {
    case NonRegular::link:
    case NonRegular::danglingLink: {
        const QString target = kind == NonRegular::link ? linkTarget : path + QStringLiteral(".missing");
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), encoded.constData()), 0);
        break;
    }
    case NonRegular::fifo:
        ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0);
        break;
    case NonRegular::folder:
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        break;
    }
}

bool isRegularFile(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QStringList setAsideEntries(const QString &path, const QString &reason)
{
    const QFileInfo info(path);
    // System is needed to list FIFOs and dangling links, which QDir otherwise leaves out. For
    // /d/a.json and the reason unreadable the pattern is a.json.unreadable-*.
    return QDir(info.absolutePath())
        .entryList({info.fileName() + u'.' + reason + QStringLiteral("-*")},
                   QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

bool catchesSignals(qint64 pid, std::initializer_list<int> numbers)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool parsed = false;
            const quint64 mask = line.mid(7).trimmed().toULongLong(&parsed, 16);
            return parsed && std::all_of(numbers.begin(), numbers.end(), [mask](int number) {
                       // Signal n is bit n - 1, so 15 is tested as bit 14, mask 0x4000.
                       return (mask >> (number - 1) & 1U) != 0;
                   });
        }
    }
    return false;
}

QDateTime daysAgo(int days, const QDateTime &from) { return from.addDays(-days); }

TempHome::TempHome() : m_dir(QDir::tempPath() + QStringLiteral("/orvelo-test-XXXXXX"))
{
    EXPECT_TRUE(m_dir.isValid());
}

} // namespace testsupport
