#pragma once

#include "platform/Trash.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace testsupport {

// Exchanges a folder with a link to another folder, over and over on a
// thread of its own, for as long as it lives: a removal's root swapped
// under it. The folder is back in its place afterwards.
class FolderLinkSwapper final {
public:
    FolderLinkSwapper(const QString &folder, const QString &linkTarget);
    ~FolderLinkSwapper();
    FolderLinkSwapper(const FolderLinkSwapper &) = delete;
    FolderLinkSwapper &operator=(const FolderLinkSwapper &) = delete;

    // Stops swapping and waits for the thread; returns the number of swaps.
    long stop();

private:
    bool exchange() const;

    QByteArray m_folder;
    QByteArray m_link;
    std::atomic<bool> m_stop = false;
    std::atomic<long> m_swaps = 0;
    std::thread m_thread;
};

// A rename for the Trash that grows the item called `name` by one byte just
// before it moves, and then finds that name taken again when the Trash
// tries to put the changed item back.
TrashRename changeAndBlockPutBack(const QByteArray &name);

// The last complete line of the journal at `journalPath`; empty without one.
QJsonObject lastJournalLine(const QString &journalPath);

// The Trash paths the result lines of the journal at `journalPath` name:
// the moves it proves whatever becomes of the Trash.
QStringList journalResultPaths(const QString &journalPath);

// A rename for the Trash that, before each rename, looks at the last line of
// the journal at `journalPath` and adds the name the item is about to take to
// `named` when that line is the intent naming it; then renames.
TrashRename renameNamedInJournal(const QString &journalPath, QStringList &named);

// A mount table for the Trash that lists exactly `mountPoints`, or none
// at all (the table cannot be read).
std::function<std::optional<QStringList>()> mountTable(const std::optional<QStringList> &mountPoints);

// The sentence a removal gives for an item with a mount at or below it.
QString holdsMountMessage(const QString &name);

} // namespace testsupport
