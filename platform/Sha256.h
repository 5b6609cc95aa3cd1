#pragma once

#include "platform/PlatformError.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <stop_token>
#include <variant>

struct evp_md_ctx_st;

// Incremental SHA-256 over OpenSSL's EVP interface. The running state can be
// copied, so a digest of what has been fed so far can be taken while the
// hash goes on (the duplicate scan compares prefixes that way without ever
// reading a byte twice).
class Sha256 final {
public:
    static constexpr qsizetype digestSize = 32;

    Sha256();
    ~Sha256();
    Sha256(const Sha256 &other);
    Sha256 &operator=(const Sha256 &other);
    Sha256(Sha256 &&other) noexcept;
    Sha256 &operator=(Sha256 &&other) noexcept;

    void update(const char *data, qsizetype size);
    void update(const QByteArray &data) { update(data.constData(), data.size()); }

    // The 32-byte digest of everything fed so far; the state itself goes on.
    QByteArray digest() const;
    // The same as 64 lowercase hexadecimal digits.
    QString hexDigest() const;

    static QString toHex(const QByteArray &digest);

private:
    evp_md_ctx_st *m_context = nullptr;
};

// One regular file opened for hashing. Opening never follows a link in the
// last component and never blocks, and anything that is not a regular file is
// refused, so a FIFO or a device swapped in after a walk cannot hang a scan.
class HashSource final {
public:
    // The read size of one chunk.
    static constexpr qint64 chunkSize = 1'048'576;

    enum class Status { finished, more, cancelled, failed };

    HashSource() = default;
    ~HashSource();
    HashSource(const HashSource &) = delete;
    HashSource &operator=(const HashSource &) = delete;
    HashSource(HashSource &&other) noexcept;
    HashSource &operator=(HashSource &&other) noexcept;

    static std::variant<HashSource, PlatformError> open(const QString &path);

    dev_t device() const { return m_device; }
    ino_t inode() const { return m_inode; }
    qint64 size() const { return m_size; }
    // Bytes fed to a hash so far; the next read starts here.
    qint64 offset() const { return m_offset; }

    // Feeds the file from offset() into `hash` until end of file or until
    // `limit` more bytes were read, in reads of at most chunkSize bytes.
    // Cancellation is checked before every read. `finished` means end of file.
    // A long read to the end overlaps the next read with hashing the last.
    Status feed(Sha256 &hash, const std::stop_token &stop, qint64 limit = -1);
    // Reads exactly `length` bytes at `offset` into `buffer` without hashing
    // them, after checking for cancellation: `more` on success, `failed` when
    // the file ends early or the read fails.
    Status readAt(qint64 offset, char *buffer, qint64 length, const std::stop_token &stop);
    // Whether the file ends at `offset`, after checking for cancellation:
    // `finished` when a read there gives nothing, `more` when the file goes
    // on, `failed` when the read fails.
    Status endsAt(qint64 offset, const std::stop_token &stop);
    // Set after `failed`.
    const std::optional<PlatformError> &error() const { return m_error; }

    // Called after every read with its offset and length; tests watch the
    // chunking and cancellation through it.
    void setReadObserver(std::function<void(qint64 offset, qint64 length)> observer)
    {
        m_observer = std::move(observer);
    }

    // One of two chunkSize buffers (`which` 0 or 1) of the calling thread,
    // kept for the thread's life: feed() reads into the first, and a caller
    // comparing two files' chunks can use both without allocating.
    static char *threadBuffer(int which);

    // Moves the read position without reading, for a file opened again to go
    // on with a hash that an earlier open started.
    void seek(qint64 offset) { m_offset = offset; }

private:
    explicit HashSource(int descriptor) : m_descriptor(descriptor) {}
    void close();
    Status feedOverlapped(Sha256 &hash, const std::stop_token &stop, qint64 limit);

    int m_descriptor = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    qint64 m_size = 0;
    qint64 m_offset = 0;
    std::optional<PlatformError> m_error;
    std::function<void(qint64, qint64)> m_observer;
};

// The lowercase hexadecimal SHA-256 of a whole file, read in chunkSize reads
// with cancellation checked before each; an error (or PlatformError's
// cancelled domain) when it cannot be read to the end.
std::variant<QString, PlatformError> sha256OfFile(const QString &path, const std::stop_token &stop);
