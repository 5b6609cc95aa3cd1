#include "features/storage/DuplicateHashing.h"

#include "features/storage/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

// Enough to tell most different files apart at a fraction of the cost, and
// small enough that a whole bucket's first reads stay cheap.
constexpr qint64 prefixBytes = 65'536;
// Files that share their prefix are then told apart by their last bytes
// (copies that differ only at the end, such as a re-saved document). The tail
// is kept until the hash reaches it, so it is not read twice; the total kept
// is bounded, and past the bound candidates are simply hashed whole.
constexpr qint64 tailBytes = 4096;
constexpr qint64 maxKeptTailBytes = 32 * 1'048'576;
// Files still alike after those checks are read side by side and compared,
// and only the first of them is hashed: comparing costs a fraction of
// SHA-256. Each is held open meanwhile, so a set is taken this many at a time.
constexpr std::size_t maxComparedTogether = 16;

// One file content on disk: a file and its hard links of one size bucket.
struct Unit {
    std::vector<std::size_t> members; // walked files, in walk order
    // Links of this file that could not be opened themselves.
    int failedMembers = 0;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    std::optional<Sha256> hash;
    // Identifies the content read so far: the prefix digest, then with the tail.
    QByteArray prefix;
    qint64 offset = 0;
    // The file's last bytes, fed to the hash once everything before them is.
    QByteArray tail;
    enum class State { waiting, prefixed, complete, unreadable, unique } state = State::waiting;
    QString digest;
};

class CandidateHasher final {
public:
    CandidateHasher(const std::vector<WalkedFile> &files,
                    const std::function<std::variant<HashSource, PlatformError>(const QString &)> &open,
                    WorkerPool &pool, const std::stop_token &stop)
        : m_files(files), m_open(open), m_pool(pool), m_stop(stop)
    {
    }

    std::optional<DuplicateHashes> run()
    {
        buildUnits();
        std::vector<std::size_t> all(m_units.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = i;
        }
        runLargestFirst(all, [this](Unit &unit) { readPrefix(unit); });
        if (m_cancelled) {
            return std::nullopt;
        }
        std::vector<std::size_t> sharing = unitsSharingPrefix();
        if (qint64(sharing.size()) * tailBytes <= maxKeptTailBytes) {
            runLargestFirst(sharing, [this](Unit &unit) { readTail(unit); });
            if (m_cancelled) {
                return std::nullopt;
            }
            sharing = unitsSharingPrefix();
        }
        readRestTogether(sharing);
        if (m_cancelled) {
            return std::nullopt;
        }
        DuplicateHashes result;
        result.keys.resize(m_files.size());
        for (const Unit &unit : m_units) {
            result.unreadable += unit.failedMembers;
            if (unit.state == Unit::State::unreadable) {
                result.unreadable += int(unit.members.size());
            } else if (unit.state == Unit::State::complete) {
                const QString key = QString::number(unit.size) + QLatin1Char(':') + unit.digest;
                for (const std::size_t member : unit.members) {
                    result.keys[member] = key;
                }
            }
        }
        return result;
    }

private:
    // Sizes that one file alone has are dropped: such a file is never opened.
    void buildUnits()
    {
        std::unordered_map<qint64, std::vector<std::size_t>> bySize;
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            bySize[m_files[i].item.size].push_back(i);
        }
        for (auto &[size, members] : bySize) {
            if (members.size() < 2) {
                continue;
            }
            std::map<std::pair<quint64, quint64>, std::size_t> byIdentity;
            const std::size_t bucketStart = m_units.size();
            for (const std::size_t member : members) {
                const WalkedFile &file = m_files[member];
                const auto [found, added] = byIdentity.try_emplace({file.device, file.inode}, m_units.size());
                if (added) {
                    Unit unit;
                    unit.size = size;
                    unit.device = file.device;
                    unit.inode = file.inode;
                    m_units.push_back(std::move(unit));
                }
                m_units[found->second].members.push_back(member);
            }
            m_buckets.emplace_back(bucketStart, m_units.size());
        }
    }

    void runLargestFirst(std::vector<std::size_t> indices, const std::function<void(Unit &)> &step)
    {
        // Largest first, so one big file does not start last and run alone.
        std::stable_sort(indices.begin(), indices.end(),
                         [this](std::size_t a, std::size_t b) { return m_units[a].size > m_units[b].size; });
        m_pool.forEachIndex(indices.size(), [&](std::size_t i) {
            if (goesOn()) {
                step(m_units[indices[i]]);
            }
        });
    }

    // False once the scan is cancelled; the first job to see the request
    // records it for the others.
    bool goesOn()
    {
        if (m_cancelled.load(std::memory_order_relaxed)) {
            return false;
        }
        if (m_stop.stop_requested()) {
            m_cancelled = true;
            return false;
        }
        return true;
    }

    // The file as the walk saw it, or nothing when it cannot be opened or is
    // no longer that file: a key pairs the walked size with the digest, so a
    // file replaced or resized since the walk cannot be vouched for.
    std::optional<HashSource> openPath(const Unit &unit, std::size_t member) const
    {
        auto opened = m_open(m_files[member].item.url);
        auto *source = std::get_if<HashSource>(&opened);
        if (source == nullptr || source->device() != unit.device || source->inode() != unit.inode
            || source->size() != unit.size) {
            return std::nullopt;
        }
        return std::move(*source);
    }

    // Each link is opened (nothing more) so that one that cannot be opened
    // counts as unreadable on its own, as it would if every link were read;
    // the first that opens is the one read.
    std::optional<HashSource> openMembers(Unit &unit) const
    {
        std::optional<HashSource> first;
        std::vector<std::size_t> opened;
        for (const std::size_t member : unit.members) {
            std::optional<HashSource> source = openPath(unit, member);
            if (!source) {
                ++unit.failedMembers;
                continue;
            }
            opened.push_back(member);
            if (!first) {
                first = std::move(source);
            }
        }
        unit.members = std::move(opened);
        return first;
    }

    void readPrefix(Unit &unit)
    {
        std::optional<HashSource> source = openMembers(unit);
        if (!source) {
            unit.state = Unit::State::unreadable;
            return;
        }
        unit.hash.emplace();
        const HashSource::Status status = source->feed(*unit.hash, m_stop, prefixBytes);
        unit.offset = source->offset();
        settle(unit, status);
        if (unit.state == Unit::State::waiting) {
            unit.state = Unit::State::prefixed;
            unit.prefix = unit.hash->digest();
        }
    }

    // The unit's file opened again where its hashing stopped; the unit is
    // unreadable when that fails.
    std::optional<HashSource> reopen(Unit &unit)
    {
        std::optional<HashSource> source = openPath(unit, unit.members.front());
        if (!source) {
            unit.state = Unit::State::unreadable;
            unit.hash.reset();
            return std::nullopt;
        }
        source->seek(unit.offset);
        return source;
    }

    void readTail(Unit &unit)
    {
        std::optional<HashSource> source = reopen(unit);
        if (!source) {
            return;
        }
        if (unit.size - unit.offset <= 2 * tailBytes) {
            // Hardly more than a tail is left: finishing the file costs no more.
            const HashSource::Status status = source->feed(*unit.hash, m_stop);
            unit.offset = source->offset();
            settle(unit, status);
            return;
        }
        unit.tail.resize(tailBytes);
        switch (source->readAt(unit.size - tailBytes, unit.tail.data(), tailBytes, m_stop)) {
        case HashSource::Status::more:
            unit.prefix += unit.tail;
            break;
        case HashSource::Status::cancelled:
            m_cancelled = true;
            break;
        default:
            unit.state = Unit::State::unreadable;
            unit.hash.reset();
            unit.tail.clear();
            break;
        }
    }

    void readRest(Unit &unit)
    {
        std::optional<HashSource> source = reopen(unit);
        if (!source) {
            return;
        }
        if (unit.tail.isEmpty()) {
            const HashSource::Status status = source->feed(*unit.hash, m_stop);
            unit.offset = source->offset();
            settle(unit, status);
            return;
        }
        const qint64 tailOffset = unit.size - unit.tail.size();
        HashSource::Status status = source->feed(*unit.hash, m_stop, tailOffset - unit.offset);
        unit.offset = source->offset();
        if (status == HashSource::Status::more && unit.offset == tailOffset) {
            unit.hash->update(unit.tail);
            unit.offset += unit.tail.size();
            unit.tail.clear();
            status = HashSource::Status::finished;
        }
        settle(unit, status);
    }

    // Units alike so far (same bucket, same prefix and tail) are read in
    // sets; a unit that turns out to differ from its set goes on alone.
    void readRestTogether(const std::vector<std::size_t> &sharing)
    {
        std::vector<std::vector<std::size_t>> sets = setsOfAlikeUnits(sharing);
        std::vector<std::size_t> order(sets.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Largest first, as for single units.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return work(sets[a]) > work(sets[b]); });
        m_pool.forEachIndex(order.size(), [&](std::size_t i) {
            if (!goesOn()) {
                return;
            }
            const std::vector<std::size_t> &set = sets[order[i]];
            if (set.size() == 1) {
                readRest(m_units[set.front()]);
            } else {
                compareAndHash(set);
            }
        });
        if (m_cancelled) {
            return;
        }
        std::vector<std::size_t> parted;
        for (const std::size_t u : sharing) {
            if (m_units[u].state == Unit::State::prefixed) {
                parted.push_back(u);
            }
        }
        runLargestFirst(parted, [this](Unit &unit) { readRest(unit); });
    }

    // Bytes a set of alike units reads.
    qint64 work(const std::vector<std::size_t> &set) const
    {
        return m_units[set.front()].size * qint64(set.size());
    }

    // Sets of at most maxComparedTogether alike units. While there are fewer
    // sets than threads, the largest is halved: an idle core hashing a copy
    // shortens the scan more than the comparison saves.
    std::vector<std::vector<std::size_t>> setsOfAlikeUnits(const std::vector<std::size_t> &sharing) const
    {
        std::map<std::pair<qint64, QByteArray>, std::vector<std::size_t>> alike;
        std::vector<std::vector<std::size_t>> sets;
        for (const std::size_t u : sharing) {
            std::vector<std::size_t> &set = alike[{m_units[u].size, m_units[u].prefix}];
            set.push_back(u);
            if (set.size() == maxComparedTogether) {
                sets.push_back(std::move(set));
                set.clear();
            }
        }
        for (auto &entry : alike) {
            if (!entry.second.empty()) {
                sets.push_back(std::move(entry.second));
            }
        }
        const std::size_t threads = std::size_t(m_pool.threadCount());
        while (sets.size() < threads) {
            auto largest = sets.end();
            for (auto set = sets.begin(); set != sets.end(); ++set) {
                if (set->size() >= 2 && (largest == sets.end() || work(*set) > work(*largest))) {
                    largest = set;
                }
            }
            if (largest == sets.end()) {
                break;
            }
            const auto half = largest->begin() + std::ptrdiff_t(largest->size() / 2);
            std::vector<std::size_t> second(half, largest->end());
            largest->erase(half, largest->end());
            sets.push_back(std::move(second));
        }
        return sets;
    }

    // Reads the set's files chunk by chunk side by side. The first readable
    // one is hashed; every other is compared with it byte for byte, and one
    // that differs takes a copy of the hash as it was before the chunk, adds
    // its own chunk and is left to go on alone. Those that stay equal to the
    // end share the first one's digest: their content is the same.
    void compareAndHash(const std::vector<std::size_t> &set)
    {
        struct Member {
            Unit *unit;
            HashSource source;
        };
        std::vector<Member> members;
        for (const std::size_t u : set) {
            Unit &unit = m_units[u];
            if (std::optional<HashSource> source = reopen(unit)) {
                members.push_back({&unit, std::move(*source)});
            }
        }
        if (members.empty()) {
            return;
        }
        // Alike units stand at the same offset with the same hash and tail.
        const Unit &first = *members.front().unit;
        const QByteArray tail = first.tail;
        const qint64 start = first.offset;
        const qint64 end = first.size - tail.size();
        Sha256 hash = *first.hash;
        char *lead = HashSource::threadBuffer(0);
        char *other = HashSource::threadBuffer(1);
        auto drop = [](Unit &unit) {
            unit.state = Unit::State::unreadable;
            unit.hash.reset();
            unit.tail.clear();
        };
        for (qint64 offset = start; offset < end && !members.empty();) {
            const qint64 length = std::min(HashSource::chunkSize, end - offset);
            const HashSource::Status status = members.front().source.readAt(offset, lead, length, m_stop);
            if (status == HashSource::Status::cancelled) {
                m_cancelled = true;
                return;
            }
            if (status != HashSource::Status::more) {
                drop(*members.front().unit);
                members.erase(members.begin());
                continue; // the next one leads from this chunk on
            }
            for (std::size_t i = 1; i < members.size();) {
                Unit &unit = *members[i].unit;
                switch (members[i].source.readAt(offset, other, length, m_stop)) {
                case HashSource::Status::cancelled:
                    m_cancelled = true;
                    return;
                case HashSource::Status::more:
                    if (std::memcmp(lead, other, std::size_t(length)) == 0) {
                        ++i;
                        continue;
                    }
                    unit.hash = hash;
                    unit.hash->update(other, length);
                    unit.offset = offset + length;
                    break;
                default:
                    drop(unit);
                    break;
                }
                members.erase(members.begin() + std::ptrdiff_t(i));
            }
            hash.update(lead, length);
            offset += length;
        }
        if (!members.empty() && tail.isEmpty()) {
            // Without a kept tail the read went to the walked size only: a
            // file that goes on past it changed since the walk.
            for (std::size_t i = 0; i < members.size();) {
                const HashSource::Status status = members[i].source.endsAt(end, m_stop);
                if (status == HashSource::Status::cancelled) {
                    m_cancelled = true;
                    return;
                }
                if (status != HashSource::Status::finished) {
                    drop(*members[i].unit);
                    members.erase(members.begin() + std::ptrdiff_t(i));
                } else {
                    ++i;
                }
            }
        }
        if (members.empty()) {
            return;
        }
        hash.update(tail);
        const QByteArray digest = hash.digest();
        const QString hex = Sha256::toHex(digest);
        for (Member &member : members) {
            Unit &unit = *member.unit;
            unit.offset = unit.size;
            unit.tail.clear();
            unit.hash.reset();
            unit.prefix = digest;
            unit.digest = hex;
            unit.state = Unit::State::complete;
        }
    }

    void settle(Unit &unit, HashSource::Status status)
    {
        switch (status) {
        case HashSource::Status::cancelled:
            m_cancelled = true;
            break;
        case HashSource::Status::failed:
            unit.state = Unit::State::unreadable;
            unit.hash.reset();
            break;
        case HashSource::Status::finished:
            // A file that ends anywhere but at its walked size changed meanwhile.
            unit.tail.clear();
            if (unit.offset != unit.size) {
                unit.state = Unit::State::unreadable;
            } else {
                unit.state = Unit::State::complete;
                // A file read whole with its prefix is grouped by its digest.
                unit.prefix = unit.hash->digest();
                unit.digest = Sha256::toHex(unit.prefix);
            }
            unit.hash.reset();
            break;
        case HashSource::Status::more:
            break;
        }
    }

    // Within each size bucket, the units whose prefix (and tail, once read)
    // no other file shares are proven unique and read no further.
    std::vector<std::size_t> unitsSharingPrefix()
    {
        std::vector<std::size_t> result;
        for (const auto &[start, end] : m_buckets) {
            std::map<QByteArray, std::size_t> pathsPerPrefix;
            for (std::size_t u = start; u < end; ++u) {
                if (m_units[u].state == Unit::State::prefixed || m_units[u].state == Unit::State::complete) {
                    pathsPerPrefix[m_units[u].prefix] += m_units[u].members.size();
                }
            }
            for (std::size_t u = start; u < end; ++u) {
                Unit &unit = m_units[u];
                if (unit.state != Unit::State::prefixed) {
                    continue;
                }
                if (pathsPerPrefix[unit.prefix] >= 2) {
                    result.push_back(u);
                } else {
                    unit.state = Unit::State::unique;
                    unit.hash.reset();
                    unit.tail.clear();
                }
            }
        }
        return result;
    }

    const std::vector<WalkedFile> &m_files;
    const std::function<std::variant<HashSource, PlatformError>(const QString &)> &m_open;
    WorkerPool &m_pool;
    const std::stop_token &m_stop;
    std::vector<Unit> m_units;
    std::vector<std::pair<std::size_t, std::size_t>> m_buckets;
    std::atomic<bool> m_cancelled{false};
};

} // namespace

std::optional<DuplicateHashes> hashDuplicateCandidates(
    const std::vector<WalkedFile> &files,
    const std::function<std::variant<HashSource, PlatformError>(const QString &)> &open, WorkerPool &pool,
    const std::stop_token &stop)
{
    CandidateHasher hasher(files, open, pool, stop);
    return hasher.run();
}
