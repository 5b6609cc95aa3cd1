/*
 * Hashes regular files in steps of 1 MiB: sha256OfFile opens a source, feeds it into a Sha256 and
 * turns the resulting status into a hex string or an error. HashSource reads by position with
 * pread, so m_offset alone says where feed goes on, and feed moves it only past bytes the hash has
 * taken. Short reads run in a loop on the calling thread; long ones go through feedOverlapped,
 * where a second thread fills two buffers in turn. readAt and endsAt leave m_offset alone.
 */
#include "platform/Sha256.h"

#include <QFile>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <condition_variable>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// From this many bytes left on, a second thread reads ahead: copying a chunk
// out of the page cache costs about a seventh of hashing it.
constexpr qint64 overlapThreshold = 16 * HashSource::chunkSize;

// Fetched once: looking the algorithm up by name for every file costs more
// than hashing a small one.
const EVP_MD *sha256Algorithm()
{
    // A local static is initialized once even when several threads arrive together, and the result
    // is kept for the life of the process.
    static EVP_MD *algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

// Two read chunks in one block aligned to its size, which the kernel may back
// with one huge page: a fresh buffer then costs one page fault, not 512, and
// faults are dear on a virtual machine.
class ChunkPair final {
public:
    static constexpr std::size_t bytes = 2 * std::size_t(HashSource::chunkSize);

    ChunkPair() : m_data(static_cast<char *>(std::aligned_alloc(bytes, bytes)))
    {
        if (m_data == nullptr) {
            throw std::bad_alloc();
        }
        ::madvise(m_data, bytes, MADV_HUGEPAGE); // only a hint
    }
    ~ChunkPair() { std::free(m_data); }
    ChunkPair(const ChunkPair &) = delete;
    ChunkPair &operator=(const ChunkPair &) = delete;

    char *chunk(int which) const { return m_data + (which == 0 ? 0 : HashSource::chunkSize); }

private:
    char *m_data;
};

} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(m_context, sha256Algorithm(), nullptr);
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

Sha256::Sha256(const Sha256 &other) : m_context(EVP_MD_CTX_new())
{
    EVP_MD_CTX_copy_ex(m_context, other.m_context);
}

Sha256 &Sha256::operator=(const Sha256 &other)
{
    if (this != &other) {
        EVP_MD_CTX_copy_ex(m_context, other.m_context);
    }
    return *this;
}

// The source is left with a null context, which EVP_MD_CTX_free accepts, so its destructor frees
// nothing.
Sha256::Sha256(Sha256 &&other) noexcept : m_context(std::exchange(other.m_context, nullptr)) {}

Sha256 &Sha256::operator=(Sha256 &&other) noexcept
{
    std::swap(m_context, other.m_context);
    return *this;
}

void Sha256::update(const char *data, qsizetype size)
{
    EVP_DigestUpdate(m_context, data, static_cast<size_t>(size));
}

// Finalizing ends a context, so it is done on a copy and update can go on with m_context
// afterwards. Each call allocates and frees one context.
QByteArray Sha256::digest() const
{
    EVP_MD_CTX *copy = EVP_MD_CTX_new();
    EVP_MD_CTX_copy_ex(copy, m_context);
    QByteArray result(digestSize, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(copy, reinterpret_cast<unsigned char *>(result.data()), &length);
    EVP_MD_CTX_free(copy);
    return result;
}

QString Sha256::hexDigest() const
{
    return toHex(digest());
}

QString Sha256::toHex(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

// The pair is allocated at a thread's first call and freed when that thread ends, so the pointer
// must not outlive the thread. A feed that does not overlap overwrites buffer 0, so nothing still
// needed may lie there across such a call.
char *HashSource::threadBuffer(int which)
{
    thread_local const ChunkPair buffers;
    return buffers.chunk(which);
}

HashSource::~HashSource()
{
    close();
}

// The moved-from source holds -1, so only one of the two objects closes the descriptor.
HashSource::HashSource(HashSource &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)),
      m_device(other.m_device),
      m_inode(other.m_inode),
      m_size(other.m_size),
      m_offset(other.m_offset),
      m_error(std::move(other.m_error)),
      m_observer(std::move(other.m_observer))
{
}

HashSource &HashSource::operator=(HashSource &&other) noexcept
{
    // Without this test a self-move would close the file it is meant to keep.
    if (this != &other) {
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_device = other.m_device;
        m_inode = other.m_inode;
        m_size = other.m_size;
        m_offset = other.m_offset;
        m_error = std::move(other.m_error);
        m_observer = std::move(other.m_observer);
    }
    return *this;
}

void HashSource::close()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor); // nothing was written: a close error changes nothing
        // Forgetting the number makes a second close a no-op; the system may by then have given it
        // to another file.
        m_descriptor = -1;
    }
}

std::variant<HashSource, PlatformError> HashSource::open(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return PlatformError::fromErrno(errno, path);
    }
    // From here on source owns the descriptor, so the error returns below close it, after errno
    // has been read into the error.
    HashSource source(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return PlatformError::fromErrno(errno, path);
    }
    if (!S_ISREG(status.st_mode)) {
        return PlatformError::fromErrno(EINVAL, path);
    }
    source.m_device = status.st_dev;
    source.m_inode = status.st_ino;
    // A snapshot: feed uses it only to choose how to read. The end of the file is found by
    // reading, so growth or shrinkage after this point is noticed.
    source.m_size = status.st_size;
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return source;
}

HashSource::Status HashSource::feed(Sha256 &hash, const std::stop_token &stop, qint64 limit)
{
    // Both what is left and what is asked for must reach 16 MiB (16 * 1,048,576 bytes). With 20
    // MiB left, no limit or a limit of 16 MiB overlaps, while a limit of 4 MiB stays in the loop
    // below.
    if (m_size - m_offset >= overlapThreshold && (limit < 0 || limit >= overlapThreshold)) {
        return feedOverlapped(hash, stop, limit);
    }
    char *buffer = threadBuffer(0);
    qint64 remaining = limit;
    while (limit < 0 || remaining > 0) {
        if (stop.stop_requested()) {
            return Status::cancelled;
        }
        const qint64 want = limit < 0 ? chunkSize : std::min(chunkSize, remaining);
        const ssize_t got = ::pread(m_descriptor, buffer, static_cast<size_t>(want), m_offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_error = PlatformError::fromErrno(errno);
            return Status::failed;
        }
        if (got == 0) {
            return Status::finished;
        }
        if (m_observer) {
            m_observer(m_offset, got);
        }
        hash.update(buffer, got);
        m_offset += got;
        remaining -= got;
    }
    // The limit is used up. This is the answer even when it falls exactly on the end of the file,
    // which only another read would show.
    return Status::more;
}

HashSource::Status HashSource::readAt(qint64 offset, char *buffer, qint64 length, const std::stop_token &stop)
{
    if (stop.stop_requested()) {
        return Status::cancelled;
    }
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_descriptor, buffer + done, size_t(length - done), offset + done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An end of file before length bytes leaves no errno, so it is reported as EIO.
        if (got <= 0) {
            m_error = PlatformError::fromErrno(got < 0 ? errno : EIO);
            return Status::failed;
        }
        if (m_observer) {
            m_observer(offset + done, got);
        }
        done += got;
    }
    return Status::more;
}

// Probes with a one-byte read: in a 10-byte file offset 9 gives more and offset 10 gives finished.
// The observer is not called for it.
HashSource::Status HashSource::endsAt(qint64 offset, const std::stop_token &stop)
{
    if (stop.stop_requested()) {
        return Status::cancelled;
    }
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::pread(m_descriptor, &byte, 1, offset);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        m_error = PlatformError::fromErrno(errno);
        return Status::failed;
    }
    return got == 0 ? Status::finished : Status::more;
}

std::variant<QString, PlatformError> sha256OfFile(const QString &path, const std::stop_token &stop)
{
    auto opened = HashSource::open(path);
    if (auto *error = std::get_if<PlatformError>(&opened)) {
        return *error;
    }
    HashSource &source = std::get<HashSource>(opened);
    Sha256 hash;
    switch (source.feed(hash, stop)) {
    case HashSource::Status::finished:
        return hash.hexDigest();
    case HashSource::Status::cancelled:
        return PlatformError::cancelledError();
    case HashSource::Status::failed:
        return *source.error();
    // Cannot happen here: both ways of reading return more only when a limit was given.
    case HashSource::Status::more:
        break;
    }
    return PlatformError::fromErrno(EIO, path);
}

// The reader thread fills the two chunks in turn and this thread hashes them in the same order, so
// the bytes reach the hash in file order. filled says who owns a chunk: the reader while it is
// false, the hashing side while it is true. Each side flips it under the mutex once done with the
// chunk, which also makes the other fields visible across the threads. Only the calling thread
// writes m_offset and m_error; the observer runs on the reader thread.
HashSource::Status HashSource::feedOverlapped(Sha256 &hash, const std::stop_token &stop, qint64 limit)
{
    const ChunkPair buffers;
    struct Chunk {
        char *data = nullptr;
        ssize_t got = 0;
        int error = 0;
        bool cancelled = false;
        bool filled = false;
    };
    std::array<Chunk, 2> chunks;
    chunks[0].data = buffers.chunk(0);
    chunks[1].data = buffers.chunk(1);
    std::mutex mutex;
    std::condition_variable changed;

    // The reader ends by itself after a cancellation, an error or the end of
    // the file, each of which it hands over as its last chunk.
    const qint64 end = limit < 0 ? -1 : m_offset + limit;
    std::thread reader([&, offset = m_offset]() mutable {
        for (std::size_t i = 0;; i ^= 1) {
            Chunk &chunk = chunks[i];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&chunk] { return !chunk.filled; });
            }
            const qint64 want = end < 0 ? chunkSize : std::min(chunkSize, end - offset);
            if (stop.stop_requested()) {
                chunk.cancelled = true;
            } else if (want == 0) {
                // The limit is reached: hand over an empty chunk.
                chunk.got = 0;
                chunk.error = 0;
            } else {
                do {
                    chunk.got = ::pread(m_descriptor, chunk.data, size_t(want), offset);
                } while (chunk.got < 0 && errno == EINTR);
                // errno belongs to the thread that made the call, so its value travels in the
                // chunk.
                chunk.error = chunk.got < 0 ? errno : 0;
                if (chunk.got > 0) {
                    if (m_observer) {
                        m_observer(offset, chunk.got);
                    }
                    offset += chunk.got;
                }
            }
            const bool last = chunk.cancelled || chunk.got <= 0;
            {
                std::lock_guard lock(mutex);
                chunk.filled = true;
            }
            changed.notify_all();
            if (last) {
                return;
            }
        }
    });

    Status status = Status::finished;
    for (std::size_t i = 0;; i ^= 1) {
        Chunk &chunk = chunks[i];
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&chunk] { return chunk.filled; });
        }
        // Tested before got, which after a cancellation still holds the count of the slot's
        // previous read.
        if (chunk.cancelled) {
            status = Status::cancelled;
            break;
        }
        if (chunk.got < 0) {
            m_error = PlatformError::fromErrno(chunk.error);
            status = Status::failed;
            break;
        }
        if (chunk.got == 0) {
            // With a limit of 16 MiB, sixteen full reads bring m_offset to end and the seventeenth
            // chunk is empty, which gives more. A file that ends earlier gives finished.
            status = end >= 0 && m_offset == end ? Status::more : Status::finished;
            break;
        }
        hash.update(chunk.data, chunk.got);
        m_offset += chunk.got;
        {
            std::lock_guard lock(mutex);
            chunk.filled = false;
        }
        changed.notify_all();
    }
    // Each way out of the loop follows the reader's last chunk, so the thread is already returning
    // and the join ends. It must come before the return, since the reader uses this function's
    // locals.
    reader.join();
    return status;
}
