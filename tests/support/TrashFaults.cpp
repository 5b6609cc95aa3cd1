/*
 * Supplies faults and checks for Trash tests: a folder exchanged with a link while other code
 * works on it, rename functions that look at the journal or change the item before the real
 * rename, and readers for the journal's JSON lines. The rename functions return 0 or an errno
 * value.
 */
#include "support/TrashFaults.h"

#include "platform/UniqueFd.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace testsupport {

FolderLinkSwapper::FolderLinkSwapper(const QString &folder, const QString &linkTarget)
    : m_folder(QFile::encodeName(folder)), m_link(QFile::encodeName(folder + QStringLiteral(".swap")))
{
    if (::symlink(QFile::encodeName(linkTarget).constData(), m_link.constData()) != 0) {
        ADD_FAILURE() << "cannot make the link " << m_link.constData();
        return;
    }
    // Starts only once the link exists, as RENAME_EXCHANGE needs both names. Without the link no
    // thread runs and stop() returns 0.
    m_thread = std::thread([this] {
        while (!m_stop.load(std::memory_order_relaxed)) {
            // A failed exchange is not counted, so the count's parity still tells which of the two
            // stands at the folder's path.
            if (!exchange()) {
                return;
            }
            m_swaps.fetch_add(1, std::memory_order_relaxed);
            // Leaves the removal room to run between swaps.
            std::this_thread::yield();
        }
    });
}

FolderLinkSwapper::~FolderLinkSwapper()
{
    stop();
}

bool FolderLinkSwapper::exchange() const
{
    return ::renameat2(AT_FDCWD, m_folder.constData(), AT_FDCWD, m_link.constData(), RENAME_EXCHANGE) == 0;
}

long FolderLinkSwapper::stop()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
        // After an odd number of swaps, say 3, the link stands at the folder's path. One more
        // exchange, not counted, puts the folder back, so that the unlink below hits the link.
        if (m_swaps % 2 != 0) {
            EXPECT_TRUE(exchange());
        }
        ::unlink(m_link.constData());
    }
    return m_swaps;
}

QJsonObject lastJournalLine(const QString &journalPath)
{
    QFile journal(journalPath);
    const QList<QByteArray> lines =
        journal.open(QIODevice::ReadOnly) ? journal.readAll().split('\n') : QList<QByteArray>();
    // Text ending in a newline splits into a last empty piece, so the last complete line is the
    // second to last: "a\nb\n" gives b. An unfinished line at the end is passed over the same way.
    return QJsonDocument::fromJson(lines.size() > 1 ? lines.at(lines.size() - 2) : QByteArray()).object();
}

QStringList journalResultPaths(const QString &journalPath)
{
    QFile journal(journalPath);
    QStringList paths;
    for (const QByteArray &line : journal.open(QIODevice::ReadOnly) ? journal.readAll().split('\n') : QList<QByteArray>()) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QJsonValue trashed = object.value(QStringLiteral("outcome")).toObject().value(QStringLiteral("trashedPath"));
        // A line that is not a JSON object parses to an empty one and is skipped; a missing intent
        // counts as false.
        if (!object.isEmpty() && !object.value(QStringLiteral("intent")).toBool() && trashed.isString()) {
            paths.append(trashed.toString());
        }
    }
    return paths;
}

TrashRename renameNamedInJournal(const QString &journalPath, QStringList &named)
{
    // The path is copied, but the list is held by reference and must outlive the returned
    // function.
    return [journalPath, &named](int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to) {
        const QJsonObject last = lastJournalLine(journalPath);
        const QString trashed =
            last.value(QStringLiteral("outcome")).toObject().value(QStringLiteral("trashedPath")).toString();
        // The slash makes the whole name match, so b.txt is not found in ab.txt.
        if (last.value(QStringLiteral("intent")).toBool() && trashed.endsWith(u'/' + QString::fromUtf8(to))) {
            named.append(QString::fromUtf8(to));
        }
        return ::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    };
}

TrashRename changeAndBlockPutBack(const QByteArray &name)
{
    // Shared, so that copies of the returned function see the same flag, and writable although the
    // lambda's own captures are const.
    auto moved = std::make_shared<bool>(false);
    return [name, moved](int fromFolder, const QByteArray &fromName, int toFolder, const QByteArray &toName) {
        if (*moved && toName == name) {
            return EEXIST;
        }
        if (!*moved && fromName == name) {
            *moved = true;
            const UniqueFd file(::openat(fromFolder, name.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
            EXPECT_TRUE(file.isValid() && ::write(file.get(), "+", 1) == 1);
        }
        return ::renameat2(fromFolder, fromName.constData(), toFolder, toName.constData(), RENAME_NOREPLACE) == 0
            ? 0
            : errno;
    };
}

std::function<std::optional<QStringList>()> mountTable(const std::optional<QStringList> &mountPoints)
{
    return [mountPoints] { return mountPoints; };
}

QString holdsMountMessage(const QString &name)
{
    return QStringLiteral("“%1” was not moved: a file system is mounted at or inside it, and emptying the "
                          "Trash would delete that file system's files.").arg(name);
}

} // namespace testsupport
