/*
 * Walks a folder tree in parallel and rebuilds the order of a sequential walk. Each job lists one
 * level, keeps the matching files in its node and submits a job for each sub-folder it meets. The
 * job that brings a node's pending count to zero merges the sub-folders' files into that node and
 * goes on to the parent. The root's vector is therefore complete once the pool is idle.
 */
#include "features/storage/StorageWalk.h"

#include "features/storage/WorkerPool.h"
#include "platform/FileStat.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct FolderNode {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    // Null for the root. Stays valid for a running job, since a parent is freed only after its own
    // count, which includes this folder, has reached zero.
    FolderNode *parent = nullptr;
    std::vector<WalkedFile> files;
    // Each sub-folder's files belong between files[position - 1] and files[position].
    std::vector<std::pair<std::size_t, std::unique_ptr<FolderNode>>> children;
    // The folder's own listing plus one per unfinished sub-folder.
    std::atomic<int> pending{1};
};

Date modificationDate(const FileStat &stat)
{
    return Date::fromSecondsSinceReferenceDate(double(stat.modifiedSeconds) - Date::referenceDateUnixSeconds
                                               + double(stat.modifiedNanoseconds) / 1e9);
}

// Keeps references to the walker, the pool and the stop token, so all three must outlive it.
class ParallelRootWalk final {
public:
    ParallelRootWalk(const FileWalker &walker, WorkerPool &pool, qint64 minimumSize, const std::stop_token &stop)
        : m_walker(walker), m_pool(pool), m_minimumSize(minimumSize), m_stop(stop)
    {
    }

    std::optional<RootWalk> run(const QString &root)
    {
        m_root = std::make_unique<FolderNode>();
        m_root->path = root;
        // Needed only so that a bind mount of the root below itself is seen
        // as a loop by the sub-folder listings.
        const FileStatResult rootStat = readFileStat(root);
        if (rootStat.stat) {
            m_root->device = rootStat.stat->device;
            m_root->inode = rootStat.stat->inode;
        }
        // Sub-folder jobs are submitted by running jobs, and wait() covers those too, so no thread
        // touches the tree once it returns. A job of the same pool must not call this: its own
        // unfinished job would keep wait() from ending.
        m_pool.submit([this] { list(*m_root); });
        m_pool.wait();
        // A stop may leave folders unlisted, so a partial tree is dropped rather than returned.
        if (m_stop.stop_requested()) {
            return std::nullopt;
        }
        RootWalk result;
        result.files = std::move(m_root->files);
        result.skipped = m_skipped.load();
        result.rootStatus = m_rootStatus;
        return result;
    }

private:
    void list(FolderNode &node)
    {
        if (!m_stop.stop_requested()) {
            WalkOptions options;
            options.skipHidden = true;
            options.skipPackageDescendants = true;
            options.maxDepth = 1;
            if (node.parent != nullptr) {
                options.expectedRoot = std::pair{node.device, node.inode};
                // A listing of one level knows nothing of the folders above it, so their
                // identities are handed over for loop detection, nearest first.
                for (const FolderNode *above = node.parent; above != nullptr; above = above->parent) {
                    options.ancestors.emplace_back(above->device, above->inode);
                }
            }
            m_walker.walk(
                node.path, options, [this, &node](const WalkItem &item) { return visit(node, item); },
                [this, &node](const WalkError &error) { recordError(node, error); }, m_stop);
        }
        node.path = QString();
        // Runs even when a stop skipped the listing; otherwise the parent's count would never
        // reach zero.
        finish(&node);
    }

    WalkAction visit(FolderNode &node, const WalkItem &item)
    {
        const FileStat &stat = item.stat;
        if (stat.isSymbolicLink()) {
            return WalkAction::skipDescendants;
        }
        if (stat.isRegularFile() && stat.size >= m_minimumSize) {
            node.files.push_back(
                WalkedFile{StorageFileItem{item.path, stat.size, modificationDate(stat)}, stat.device, stat.inode});
        } else if (stat.isDirectory() && !item.isPackage) {
            auto child = std::make_unique<FolderNode>();
            child->path = item.path;
            child->device = stat.device;
            child->inode = stat.inode;
            child->parent = &node;
            FolderNode *raw = child.get();
            // Counted before the job is submitted. A quick child could otherwise take the count to
            // zero and start the merge while this listing still adds files.
            node.pending.fetch_add(1, std::memory_order_relaxed);
            node.children.emplace_back(node.files.size(), std::move(child));
            m_pool.submit([this, raw] { list(*raw); });
        }
        return WalkAction::proceed;
    }

    void recordError(const FolderNode &node, const WalkError &error)
    {
        m_skipped.fetch_add(1, std::memory_order_relaxed);
        // Only the root's own listing can report the root itself.
        if (&node == m_root.get() && error.path == node.path) {
            // Needs no lock: only the root's job writes it, and run() reads it after wait().
            m_rootStatus = FolderReadStatus::classify(error.error);
        }
    }

    // A folder whose listing and sub-folders are all done takes its
    // sub-folders' files in place and lets them go, so only the folders
    // still being walked are held in memory.
    static void finish(FolderNode *node)
    {
        // fetch_sub gives the value before the subtraction, so 1 marks the last finisher. With two
        // sub-folders the count goes 3, 2, 1, 0 and one thread alone merges. Release publishes
        // each finisher's files, and acquire lets the last one see them.
        while (node != nullptr && node->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            if (!node->children.empty()) {
                std::vector<WalkedFile> merged;
                std::size_t total = node->files.size();
                for (const auto &child : node->children) {
                    total += child.second->files.size();
                }
                merged.reserve(total);
                std::size_t taken = 0;
                // Files a, b, c with a sub-folder at position 2 become a, b, the sub-folder's
                // files, c.
                for (auto &[position, child] : node->children) {
                    for (; taken < position; ++taken) {
                        merged.push_back(std::move(node->files[taken]));
                    }
                    for (auto &file : child->files) {
                        merged.push_back(std::move(file));
                    }
                }
                for (; taken < node->files.size(); ++taken) {
                    merged.push_back(std::move(node->files[taken]));
                }
                node->files = std::move(merged);
                node->children.clear();
            }
            node = node->parent;
        }
    }

    const FileWalker &m_walker;
    WorkerPool &m_pool;
    const qint64 m_minimumSize;
    const std::stop_token &m_stop;
    std::unique_ptr<FolderNode> m_root;
    std::atomic<int> m_skipped{0};
    std::optional<FolderReadStatus> m_rootStatus;
};

} // namespace

std::optional<RootWalk> walkStorageRoot(const FileWalker &walker, WorkerPool &pool, const QString &root,
                                        qint64 minimumSize, const std::stop_token &stop)
{
    ParallelRootWalk walk(walker, pool, minimumSize, stop);
    return walk.run(root);
}
