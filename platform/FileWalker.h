#pragma once

#include "platform/FileStat.h"
#include "platform/PlatformError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

enum class WalkAction { proceed, skipDescendants, stop };
enum class WalkEnd { completed, stopped, cancelled };
// The two steps a fault can be injected into.
enum class WalkStep { openDirectory, readItem };

struct WalkOptions final {
    bool skipHidden = false;
    // The package folder itself is still reported, with `isPackage` set.
    bool skipPackageDescendants = false;
    // 0 walks the whole tree; 1 lists the root's direct contents only.
    int maxDepth = 0;
    // For a walk split into one listing per folder: the (device, inode) the
    // root had when it was seen. Another folder at that path (one swapped in
    // since) is reported at the root with ENOENT and not walked.
    std::optional<std::pair<quint64, quint64>> expectedRoot;
    // Folders above the root, as (device, inode), for the loop guard: a root
    // or sub-folder that is one of them is reported with ELOOP.
    std::vector<std::pair<quint64, quint64>> ancestors;
};

struct WalkItem final {
    QString path;
    // Always valid UTF-8: other names never reach the visitor.
    QByteArray name;
    // 1 for the root's direct contents.
    int depth = 0;
    FileStat stat;
    bool isPackage = false;

    QString displayName() const { return QString::fromUtf8(name); }
};

// One place the walk could not read. The walk goes on after every error.
// A name that is not UTF-8 comes here too (POSIX EILSEQ, a lossy path):
// such an item cannot be named safely, so it is counted as unreadable and
// neither it nor anything below it is visited.
struct WalkError final {
    QString path;
    // 0 is the root itself (a missing root comes here with ENOENT).
    int depth = 0;
    PlatformError error;
    // readItem: the item's own values (or its name) could not be read;
    // openDirectory: a folder could not be opened or listed.
    WalkStep step = WalkStep::openDirectory;
};

// Walks a tree by directory descriptors (openat relative to the parent), so
// trees deeper than PATH_MAX work and no symbolic link is ever followed
// below the root. The root itself is opened as named, links included: the
// caller chooses which folder it trusts. Items come in pre-order; the order
// within a folder is the file system's.
class FileWalker final {
public:
    using Visitor = std::function<WalkAction(const WalkItem &)>;
    using ErrorHandler = std::function<void(const WalkError &)>;
    // Returns 0 to let a step run, or an errno to fail it as the system
    // would. Tests use it: CI runs as root, where permissions refuse nothing.
    // Walks running in parallel share it, so it must be safe to call at once.
    using FaultInjector = std::function<int(WalkStep step, const QString &path)>;

    FileWalker() = default;
    explicit FileWalker(FaultInjector faults) : m_faults(std::move(faults)) {}

    // Cancellation is checked before every item. Safe to call from any thread.
    WalkEnd walk(const QString &root, const WalkOptions &options, const Visitor &visit,
                 const ErrorHandler &onError, std::stop_token stop = {}) const;

private:
    FaultInjector m_faults;
};
