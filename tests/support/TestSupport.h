#pragma once

#include <sys/types.h>

#include "platform/Trash.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <optional>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

inline void PrintTo(TrashPresence presence, std::ostream *out)
{
    *out << (presence == TrashPresence::held ? "held" : presence == TrashPresence::absent ? "absent" : "unseen");
}

namespace testsupport {

// Prepares the process before any test: temporary HOME and XDG folders, UTC,
// en_US, and the diagnostics log kept in memory. Called by both test mains.
void prepareProcessEnvironment();

// Delivers what is posted and lets the event loop turn a few times.
void settle();

// A file's bytes, empty when it cannot be read; its permission bits, 0 when
// it cannot be seen.
QByteArray contentsOf(const QString &path);
mode_t modeOf(const QString &path);

// The temporary home the whole test process runs in.
QString processHome();

// One entry of a fixture tree. A size builds a file of that many bytes
// (sparse beyond the first block), `directory` builds a folder,
// `linkTarget` builds a symbolic link.
struct TreeEntry {
    QString path;
    qint64 size = 0;
    std::optional<QDateTime> modified = std::nullopt;
    bool directory = false;
    QString linkTarget = {};
    QByteArray content = {};
};

// Builds entries below root, creating parent folders. Fails the test on error.
void makeTree(const QString &root, std::initializer_list<TreeEntry> entries);
void makeEntry(const QString &root, const TreeEntry &entry);

// An info file naming `originalPath` (absolute, or relative to a volume's
// top folder), percent-encoded as a Trash writes it, dated trashInfoDate.
QByteArray trashInfo(const QString &originalPath);
inline const QString trashInfoDate = QStringLiteral("2024-01-01T00:00:00");

// What a move reserves for `trashedPath` when the item that will stand
// there is now at `item`, and its info file is one trashInfo() made.
TrashReservation reservationFor(const QString &trashedPath, const QString &item);

// An item in the home Trash below `dataHome` under `name`, with its info
// file naming `originalPath`, as a move from there leaves it; returns its
// path in the Trash's files folder.
QString makeTrashedItem(const QString &dataHome, const QString &name, const QString &originalPath);

// What can stand at a store's path instead of its regular file.
enum class NonRegular { link, danglingLink, fifo, folder };
inline constexpr NonRegular allNonRegular[] = {NonRegular::link, NonRegular::danglingLink,
                                               NonRegular::fifo, NonRegular::folder};
const char *nameOf(NonRegular kind);
// Makes `kind` at `path` (parents included); a link points at `linkTarget`,
// a dangling one at a missing name beside it.
void makeNonRegular(const QString &path, NonRegular kind, const QString &linkTarget);
// Whether `path` itself (never followed) is a regular file.
bool isRegularFile(const QString &path);
// The entries a store set aside for `path`: "<name>.<reason>-*" beside it,
// of any type.
QStringList setAsideEntries(const QString &path, const QString &reason = QStringLiteral("unreadable"));

// Whether process `pid` has its own handler for each of `numbers`, read
// from its SigCgt mask: until then a signal would end it the default way.
bool catchesSignals(qint64 pid, std::initializer_list<int> numbers);

// A date `days` days before now (or before `from`).
QDateTime daysAgo(int days, const QDateTime &from = QDateTime::currentDateTime());

// Sets or removes one environment variable for a scope, then restores it.
class EnvironmentOverride final {
public:
    EnvironmentOverride(const char *name, std::optional<QByteArray> value)
        : m_name(name), m_saved(qEnvironmentVariableIsSet(name)
                                    ? std::optional(qgetenv(name)) : std::nullopt)
    {
        apply(value);
    }
    ~EnvironmentOverride() { apply(m_saved); }
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    void apply(const std::optional<QByteArray> &value)
    {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

    const char *m_name;
    std::optional<QByteArray> m_saved;
};

// A fresh temporary folder for one test; removed with the object.
class TempHome final {
public:
    TempHome();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
