/*
 * Walks a directory tree with an explicit stack of frames instead of recursion. A frame holds the
 * names of one folder, read when it is pushed, and a cursor into them. The loop in run() takes the
 * next name from the top frame, visits it and pushes a new frame when the walk should descend; a
 * used-up frame is popped. All frames share one path string, extended on push and cut back on pop.
 * Upper folders may have their descriptors closed meanwhile, and device and inode prove that a
 * reopened folder is the same one.
 */
#include "platform/FileWalker.h"

#include "platform/PathUtils.h"
#include "platform/UniqueFd.h"

#include <QStringDecoder>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Directories held open besides the root. Deeper trees close their upper
// folders and reopen them through ".." on the way back, so a walk never
// runs out of descriptors whatever the depth.
constexpr int maxOpenDirectories = 32;

// For folders below the root. O_NOFOLLOW makes the open fail on a link, even one put there after
// the entry was read as a folder.
constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One folder on the way from the root to the current position. `fd` is invalid while the folder is
// closed to save descriptors; `name`, `device` and `inode` are what reopening it needs.
// `pathLength` is the length of m_path for this folder and `parentPathLength` the length to cut
// back to: for "/a/b" they are 4 and 2.
struct Frame {
    UniqueFd fd;
    QByteArray name;
    std::vector<QByteArray> entries;
    std::size_t next = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qsizetype pathLength = 0;
    qsizetype parentPathLength = 0;
    int depth = 0;
};

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the name an error, not the start of input
    // still to come.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so without this variable
    // hasError() would have nothing to report.
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

bool sameDirectory(int fd, const Frame &frame)
{
    struct ::stat values {};
    return ::fstat(fd, &values) == 0 && quint64(values.st_dev) == frame.device
        && quint64(values.st_ino) == frame.inode;
}

class WalkRun final {
public:
    WalkRun(const FileWalker::FaultInjector &faults, const WalkOptions &options,
            const FileWalker::Visitor &visit, const FileWalker::ErrorHandler &onError)
        : m_faults(faults), m_options(options), m_visit(visit), m_onError(onError)
    {
    }

    WalkEnd run(const QString &root, const std::stop_token &stop)
    {
        m_rootPath = PathUtils::standardized(root);
        if (m_rootPath.isEmpty()) {
            report(root, 0, ENOENT);
            return WalkEnd::completed;
        }
        if (const int injected = fault(WalkStep::openDirectory, m_rootPath)) {
            report(m_rootPath, 0, injected);
            return WalkEnd::completed;
        }
        UniqueFd fd(::open(m_rootPath.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.isValid()) {
            report(m_rootPath, 0, errno);
            return WalkEnd::completed;
        }
        // Compared through the open descriptor, so the folder checked is the very one that gets
        // walked.
        if (m_options.expectedRoot && !isExpectedRoot(fd.get())) {
            report(m_rootPath, 0, ENOENT);
            return WalkEnd::completed;
        }
        m_onPath.insert(m_options.ancestors.begin(), m_options.ancestors.end());
        // Empty for "/", because visitEntry() adds a slash: the result is "/etc", not "//etc".
        m_path = m_rootPath == u"/" ? QString() : m_rootPath;
        // push() may refuse the root, as for a loop; the stack then stays empty and the walk ends
        // as completed.
        push(std::move(fd), {}, m_rootPath, 0);

        while (!m_stack.empty()) {
            if (stop.stop_requested()) {
                return WalkEnd::cancelled;
            }
            Frame &top = m_stack.back();
            if (top.next >= top.entries.size()) {
                pop();
                continue;
            }
            // Copied, and the cursor moved, before the visit: a push during it can reallocate
            // m_stack and leave `top` dangling.
            const QByteArray name = top.entries[top.next++];
            if (visitEntry(top.fd.get(), name, top.depth + 1) == WalkAction::stop) {
                return WalkEnd::stopped;
            }
        }
        return WalkEnd::completed;
    }

private:
    bool isExpectedRoot(int fd) const
    {
        struct ::stat values {};
        return ::fstat(fd, &values) == 0
            && std::pair{quint64(values.st_dev), quint64(values.st_ino)} == *m_options.expectedRoot;
    }

    WalkAction visitEntry(int parentFd, const QByteArray &name, int depth)
    {
        // Tested before the encoding, so a hidden name that is not UTF-8 is skipped without an
        // error report.
        if (m_options.skipHidden && PathUtils::isHiddenName(name)) {
            return WalkAction::skipDescendants;
        }
        const QString path = m_path + QLatin1Char('/') + QString::fromUtf8(name);
        if (!isValidUtf8(name)) {
            report(path, depth, EILSEQ, WalkStep::readItem);
            return WalkAction::skipDescendants;
        }
        if (const int injected = fault(WalkStep::readItem, path)) {
            report(path, depth, injected, WalkStep::readItem);
            return WalkAction::skipDescendants;
        }
        struct ::stat values {};
        if (::fstatat(parentFd, name.constData(), &values, AT_SYMLINK_NOFOLLOW) != 0) {
            report(path, depth, errno, WalkStep::readItem);
            return WalkAction::skipDescendants;
        }
        WalkItem item{path, name, depth, FileStat::fromSystem(values), false};
        item.isPackage = item.stat.isDirectory() && PathUtils::isPackageName(name);
        const WalkAction action = m_visit(item);
        // With maxDepth 1 an item at depth 1 fails 1 < 1: it is visited but not opened. The
        // visitor has already seen the item here, so these limits affect only what lies below it.
        const bool descend = action == WalkAction::proceed && item.stat.isDirectory()
            && (m_options.maxDepth <= 0 || depth < m_options.maxDepth)
            && !(m_options.skipPackageDescendants && item.isPackage);
        if (descend) {
            openChild(parentFd, name, path, depth);
        }
        return action;
    }

    void openChild(int parentFd, const QByteArray &name, const QString &path, int depth)
    {
        if (const int injected = fault(WalkStep::openDirectory, path)) {
            report(path, depth, injected);
            return;
        }
        UniqueFd fd(::openat(parentFd, name.constData(), directoryFlags));
        if (!fd.isValid()) {
            report(path, depth, errno);
            return;
        }
        push(std::move(fd), name, path, depth);
    }

    void push(UniqueFd fd, const QByteArray &name, const QString &path, int depth)
    {
        struct ::stat values {};
        if (::fstat(fd.get(), &values) != 0) {
            report(path, depth, errno);
            return;
        }
        // Without following links a loop needs a bind mount of an ancestor
        // below itself; the same folder twice on one path means exactly that.
        const std::pair key{quint64(values.st_dev), quint64(values.st_ino)};
        if (m_onPath.count(key) > 0) {
            report(path, depth, ELOOP);
            return;
        }
        Frame frame;
        frame.name = name;
        frame.device = key.first;
        frame.inode = key.second;
        frame.depth = depth;
        // Must be read before m_path changes below, as it still holds the parent's path here.
        frame.parentPathLength = m_path.size();
        frame.entries = readEntries(fd.get(), path, depth);
        frame.fd = std::move(fd);
        // At depth 0 m_path keeps what run() set, which is empty for the root "/".
        if (depth > 0) {
            m_path = path;
        }
        frame.pathLength = m_path.size();
        // Reached only when the key was not in the set, so pop() can erase it without removing one
        // of the caller's ancestors.
        m_onPath.insert(key);
        m_stack.push_back(std::move(frame));
        // The root is left out of the count: its descriptor stays open, since reopenFromRoot()
        // starts from it.
        if (m_stack.size() > 1) {
            ++m_openCount;
            limitOpenDirectories();
        }
    }

    // Takes all names at once, so the descriptor can be closed later without losing a read
    // position. After an error the names read so far are kept and still visited.
    std::vector<QByteArray> readEntries(int fd, const QString &path, int depth)
    {
        std::vector<QByteArray> entries;
        alignas(struct dirent64) char buffer[32768];
        while (true) {
            const ssize_t count = ::getdents64(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                report(path, depth, errno);
                break;
            }
            if (count == 0) {
                break;
            }
            for (ssize_t offset = 0; offset < count;) {
                const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
                // Records differ in length, so the step comes from the record itself.
                offset += entry->d_reclen;
                const QByteArray entryName(entry->d_name);
                if (entryName != "." && entryName != "..") {
                    entries.push_back(entryName);
                }
            }
        }
        return entries;
    }

    void limitOpenDirectories()
    {
        // Frames from 1 up to m_firstOpen - 1 are closed. With 33 counted folders open, frame 1 is
        // closed, m_firstOpen becomes 2 and the count 32. The second condition keeps the top frame
        // open, as its entries are read through it.
        while (m_openCount > maxOpenDirectories && m_firstOpen + 1 < m_stack.size()) {
            m_stack[m_firstOpen].fd.reset();
            ++m_firstOpen;
            --m_openCount;
        }
    }

    void pop()
    {
        const std::size_t index = m_stack.size() - 1;
        // Frame 1 needs no reopening because its parent is the root. This runs before the frame is
        // removed, as ".." is opened through its descriptor.
        if (index >= 2 && index - 1 < m_firstOpen) {
            reopenParent(index);
        }
        Frame &frame = m_stack[index];
        // A frame that could not be reopened was not counted, so it must not be subtracted.
        if (frame.fd.isValid() && index > 0) {
            --m_openCount;
        }
        m_onPath.erase({frame.device, frame.inode});
        m_path.truncate(frame.parentPathLength);
        m_stack.pop_back();
        if (m_firstOpen > m_stack.size()) {
            m_firstOpen = m_stack.size();
        }
        // Popping the root brings the index to 0, but 1 is the lowest frame that may be closed.
        if (m_firstOpen == 0) {
            m_firstOpen = 1;
        }
    }

    // Reopens the folder below the top one, which was closed to bound the
    // descriptors. ".." is tried first; it is checked by device and inode so
    // that a folder moved away during the walk is not mistaken for it.
    void reopenParent(std::size_t index)
    {
        const std::size_t parentIndex = index - 1;
        Frame &parent = m_stack[parentIndex];
        if (m_stack[index].fd.isValid()) {
            UniqueFd fd(::openat(m_stack[index].fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (fd.isValid() && sameDirectory(fd.get(), parent)) {
                parent.fd = std::move(fd);
            }
        }
        // Reached when ".." led to another folder, or when the top frame has no descriptor itself
        // because its own reopening failed.
        if (!parent.fd.isValid()) {
            parent.fd = reopenFromRoot(parentIndex);
        }
        if (parent.fd.isValid()) {
            ++m_openCount;
            m_firstOpen = parentIndex;
            limitOpenDirectories();
            return;
        }
        // The folder is gone from where it was: its remaining items vanished.
        report(m_path.left(parent.pathLength), parent.depth, ENOENT);
        // Marks the frame as used up, so run() pops it next instead of reading items through an
        // invalid descriptor.
        parent.next = parent.entries.size();
        m_firstOpen = parentIndex;
    }

    // Goes down by the stored names, one level at a time, and gives up at the first folder that is
    // missing or differs from its frame.
    UniqueFd reopenFromRoot(std::size_t targetIndex) const
    {
        UniqueFd current;
        int currentFd = m_stack.front().fd.get();
        for (std::size_t i = 1; i <= targetIndex; ++i) {
            UniqueFd next(::openat(currentFd, m_stack[i].name.constData(), directoryFlags));
            if (!next.isValid() || !sameDirectory(next.get(), m_stack[i])) {
                return {};
            }
            // Closes the previous level, which had to stay open until `next` was opened relative
            // to it.
            current = std::move(next);
            currentFd = current.get();
        }
        return current;
    }

    int fault(WalkStep step, const QString &path) const
    {
        return m_faults ? m_faults(step, path) : 0;
    }

    void report(const QString &path, int depth, int errorNumber, WalkStep step = WalkStep::openDirectory)
    {
        if (m_onError) {
            m_onError(WalkError{path, depth, PlatformError::fromErrno(errorNumber, path), step});
        }
    }

    // References are enough: the object lives only inside walk(), whose arguments outlast it.
    const FileWalker::FaultInjector &m_faults;
    const WalkOptions &m_options;
    const FileWalker::Visitor &m_visit;
    const FileWalker::ErrorHandler &m_onError;
    QString m_rootPath;
    QString m_path;
    std::vector<Frame> m_stack;
    std::set<std::pair<quint64, quint64>> m_onPath;
    std::size_t m_firstOpen = 1;
    int m_openCount = 0;
};

} // namespace

WalkEnd FileWalker::walk(const QString &root, const WalkOptions &options, const Visitor &visit,
                         const ErrorHandler &onError, std::stop_token stop) const
{
    // All changing state sits in this local object, which lets several threads call the const
    // walk() on one walker.
    WalkRun run(m_faults, options, visit, onError);
    return run.run(root, stop);
}
