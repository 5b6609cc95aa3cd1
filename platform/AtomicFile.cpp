/*
 * Replaces whole files so that a crash leaves either the old contents or the new, reads files up
 * to a size limit, and moves or copies files that cannot be used to names of their own. A write
 * passes through a Writer: a temporary file is made beside the target, bytes are appended to it,
 * and a commit flushes it, renames it over the target and flushes the folder, in that order. Until
 * the rename succeeds the Writer owns the temporary file and its destructor removes it. Failures
 * travel back as return values that carry the errno and the path.
 */
#include "platform/AtomicFile.h"

#include "platform/UniqueFd.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace AtomicFile {

// One write call may take fewer bytes than it is given, so the rest is offered again from where it
// stopped: of 10 bytes with 4 taken, the next call starts at offset 4 with 6 left. After an error
// some of the bytes may already be in the file, and undoing that is the caller's part:
// AppendOnlyFile truncates, Writer drops its temporary file.
std::optional<PlatformError> writeAll(int fd, const QByteArray &contents, const QString &path)
{
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(fd, contents.constData() + written, size_t(contents.size() - written));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return PlatformError::fromErrno(errno, path);
        }
        written += count;
    }
    return std::nullopt;
}

// Works upwards until it finds a folder that exists, then makes the missing ones on the way back
// down. With only /a present, /a/b/c first calls itself for /a/b, which finds /a, makes /a/b, and
// then /a/b/c is made. The mode goes to mkdir, so the umask still applies, and folders already
// there keep theirs.
std::optional<PlatformError> makeFolders(const QString &path, mode_t mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    // stat follows links, so a link that leads to a folder counts as a folder here, unlike in
    // ensureRealFolder.
    if (::stat(encoded.constData(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? std::nullopt
                                     : std::optional(PlatformError::fromErrno(ENOTDIR, path));
    }
    if (errno != ENOENT) {
        return PlatformError::fromErrno(errno, path);
    }
    const QString parent = QFileInfo(path).path();
    // The parent of "/" or "." is itself; without this test the recursion would not end there.
    if (parent != path) {
        if (auto error = makeFolders(parent, mode)) {
            return error;
        }
    }
    // Another process may have made it in between; that is fine.
    if (::mkdir(encoded.constData(), mode) != 0 && errno != EEXIST) {
        return PlatformError::fromErrno(errno, path);
    }
    return std::nullopt;
}

// Only the last component must be a folder and not a link; the parents go through makeFolders,
// which accepts links. A folder that was already there keeps its mode.
std::optional<PlatformError> ensureRealFolder(const QString &path, mode_t mode)
{
    if (auto error = makeFolders(QFileInfo(path).path(), mode)) {
        return error;
    }
    const QByteArray encoded = QFile::encodeName(path);
    // mkdir never follows a link in the last component: anything there,
    // even a dangling link, leaves it with EEXIST.
    const bool created = ::mkdir(encoded.constData(), mode) == 0;
    if (!created && errno != EEXIST) {
        return PlatformError::fromErrno(errno, path);
    }
    // EEXIST does not tell what is there, so the open decides: O_DIRECTORY and O_NOFOLLOW let only
    // a real folder through. The mode is then set through this descriptor, so it reaches the
    // folder that was opened even if the name changes meanwhile.
    const UniqueFd fd(::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid()) {
        // ELOOP for a link: report it as what it is, not a folder.
        return PlatformError::fromErrno(errno == ELOOP ? ENOTDIR : errno, path);
    }
    // The umask may have taken bits away; a folder made here gets `mode`.
    if (created && ::fchmod(fd.get(), mode) != 0) {
        return PlatformError::fromErrno(errno, path);
    }
    return std::nullopt;
}

// A new or renamed entry belongs to the folder's data, not the file's, so syncing the file alone
// does not secure its name. False covers both a failed open and a failed sync.
bool syncFolder(const QString &folder)
{
    const UniqueFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.isValid() && ::fsync(fd.get()) == 0;
}

namespace {

// The name a write's temporary file takes beside `path`, less the six
// characters mkostemp fills in.
QByteArray temporaryPrefix(const QFileInfo &info)
{
    // The file name is cut to 200 bytes so that the two dots and the six random characters, 208
    // bytes at most, stay within the usual limit of 255. For "log.json" the prefix is
    // ".log.json.". begin and removeStaleTemporaries must both build it here, or leftovers would
    // no longer be recognised.
    return "." + QFile::encodeName(info.fileName()).left(200) + ".";
}

constexpr int temporarySuffixLength = 6;

} // namespace

Writer::Writer(QString path, QByteArray temporary, UniqueFd fd)
    : m_path(std::move(path)), m_temporary(std::move(temporary)), m_fd(std::move(fd))
{
}

// The source's temporary name is emptied, since a moved-from Writer still runs its destructor and
// would otherwise delete the file the new one is writing.
Writer::Writer(Writer &&other) noexcept
    : m_path(std::move(other.m_path)), m_temporary(std::exchange(other.m_temporary, {})),
      m_fd(std::move(other.m_fd)), m_failure(std::move(other.m_failure))
{
}

Writer::~Writer()
{
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
    }
}

std::variant<Writer, PlatformError> Writer::begin(const QString &path, mode_t fileMode, mode_t folderMode)
{
    const QFileInfo info(path);
    const QString folder = info.path();
    if (auto error = makeFolders(folder, folderMode)) {
        return *error;
    }
    // The temporary file is made with O_EXCL in the same folder, so it is
    // always a new regular file of ours; the final name is only ever renamed
    // onto, never opened.
    QByteArray temporary = QFile::encodeName(folder) + "/" + temporaryPrefix(info)
        + QByteArray(temporarySuffixLength, 'X');
    // mkostemp overwrites the X characters in place, so `temporary` holds the real name only after
    // this call and must not be copied into the Writer earlier.
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.isValid()) {
        return PlatformError::fromErrno(errno, path);
    }
    // From here on each early return destroys the Writer, which removes the temporary file.
    Writer writer(path, temporary, std::move(fd));
    // Set the mode on the temporary file so the final name never exists
    // with looser permissions, even for a moment.
    if (::fchmod(writer.m_fd.get(), fileMode) != 0) {
        return PlatformError::fromErrno(errno, path);
    }
    return writer;
}

// The first failure sticks: later calls write nothing and return it again, and commit refuses with
// it. A caller may therefore append many times and look only at the result of commit.
std::optional<PlatformError> Writer::append(QByteArrayView bytes)
{
    if (!m_failure && !bytes.isEmpty()) {
        // fromRawData wraps the bytes without copying them, which is enough because writeAll is
        // done with them before it returns.
        m_failure = writeAll(m_fd.get(), QByteArray::fromRawData(bytes.data(), bytes.size()), m_path);
    }
    return m_failure;
}

std::optional<PlatformError> Writer::commit()
{
    if (m_failure) {
        return m_failure;
    }
    // The contents must be on disk before the rename; otherwise a power loss could leave the final
    // name pointing at an empty or partial file.
    if (::fsync(m_fd.get()) != 0) {
        return PlatformError::fromErrno(errno, m_path);
    }
    if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0) {
        return PlatformError::fromErrno(errno, m_path);
    }
    // The temporary name no longer exists, so the destructor must not try to remove it. An error
    // returned after this point means that the new contents are already in place but may not
    // outlast a power loss.
    m_temporary.clear();
    m_fd.reset();
    // Without it, a power loss may keep the old name while later writes
    // that rely on the new file reach the disk.
    if (!syncFolder(QFileInfo(m_path).path())) {
        return PlatformError::fromErrno(errno, m_path);
    }
    return std::nullopt;
}

std::optional<PlatformError> write(const QString &path, const QByteArray &contents,
                                   mode_t fileMode, mode_t folderMode)
{
    std::variant<Writer, PlatformError> begun = Writer::begin(path, fileMode, folderMode);
    auto *writer = std::get_if<Writer>(&begun);
    if (!writer) {
        return std::get<PlatformError>(begun);
    }
    if (auto error = writer->append(contents)) {
        return error;
    }
    return writer->commit();
}

// Clears what writes to `path` left behind when their process died before the destructor ran. A
// leftover looks the same as the temporary file of a write still under way, so no such write may
// be running. Failures are passed over in silence.
void removeStaleTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.path());
    const QByteArray prefix = temporaryPrefix(info);
    const UniqueFd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid()) {
        return;
    }
    // closedir closes the descriptor given to fdopendir, so it gets a duplicate and `fd` stays
    // usable for fstatat and unlinkat.
    DIR *directory = ::fdopendir(::dup(fd.get()));
    if (!directory) {
        return;
    }
    // Names are gathered first and removed after the listing, so the folder does not change while
    // readdir walks it.
    QList<QByteArray> stale;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name.size() != prefix.size() + temporarySuffixLength || !name.startsWith(prefix)) {
            continue;
        }
        const QByteArray suffix = name.sliced(prefix.size());
        const bool madeByMkstemp = std::all_of(suffix.cbegin(), suffix.cend(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
        struct stat values {};
        // The entry must also be a regular file of this user; a link of a matching name is judged
        // as a link and left alone.
        if (madeByMkstemp && ::fstatat(fd.get(), name.constData(), &values, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(values.st_mode) && values.st_uid == ::geteuid()) {
            stale.append(name);
        }
    }
    ::closedir(directory);
    for (const QByteArray &name : std::as_const(stale)) {
        ::unlinkat(fd.get(), name.constData(), 0);
    }
}

std::optional<PlatformError> writeStore(const QString &path, const QByteArray &contents,
                                        mode_t fileMode, mode_t folderMode)
{
    struct stat info {};
    // lstat looks at the entry itself, so even a link to a regular file is set aside rather than
    // replaced by the rename. When lstat fails, write goes ahead and reports its own error.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (auto error = setAside(path)) {
            return error;
        }
    }
    return write(path, contents, fileMode, folderMode);
}

namespace {

// "<path>.<reason>-<yyyyMMddTHHmmssZ>", then with -1, -2, ... for the
// attempts after the first.
class AsideNames {
public:
    // The time is taken once, so all attempts share one base and differ only in the number at the
    // end, up to -99.
    AsideNames(const QString &path, QLatin1StringView reason)
        : m_base(path + u'.' + reason + u'-' + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s))
    {
    }
    static constexpr int attempts = 100;
    QString name(int attempt) const { return attempt == 0 ? m_base : QString(m_base + u'-' + QString::number(attempt)); }

private:
    QString m_base;
};

bool isTaken(const PlatformError &error)
{
    const PlatformError *cause = error.underlyingError();
    return cause && cause->code == EEXIST;
}

} // namespace

// Only a taken name leads to another attempt; success and other errors return at once. When all
// 100 names are taken, the last EEXIST error is returned.
std::optional<PlatformError> setAside(const QString &path, QLatin1StringView reason)
{
    const AsideNames names(path, reason);
    // Never replace an earlier copy set aside in the same second.
    std::optional<PlatformError> error;
    for (int attempt = 0; attempt < AsideNames::attempts; ++attempt) {
        error = renameWithoutReplacing(path, names.name(attempt));
        if (!error || !isTaken(*error)) {
            return error;
        }
    }
    return error;
}

namespace {

// Copies what is left to read of `from` to `to`; the error names `path`.
std::optional<PlatformError> copyAll(int from, int to, const QString &path)
{
    char chunk[1 << 16];
    for (;;) {
        const ssize_t count = ::read(from, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return PlatformError::fromErrno(errno, path);
        }
        if (count == 0) {
            return std::nullopt;
        }
        if (auto error = writeAll(to, QByteArray::fromRawData(chunk, count), path)) {
            return error;
        }
    }
}

} // namespace

// Leaves the original where it is and returns the name of the copy. The source is read only once a
// target has been created, and that round always returns, so attempts that met a taken name have
// not moved the read position.
std::variant<QString, PlatformError> copyAside(const QString &path, QLatin1StringView reason, mode_t fileMode)
{
    const UniqueFd source(::open(QFile::encodeName(path).constData(),
                                 O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    struct stat values {};
    if (!source.isValid() || ::fstat(source.get(), &values) != 0) {
        return PlatformError::fromErrno(errno, path);
    }
    // O_NONBLOCK lets a FIFO open at once and a folder can be opened for reading too, so the type
    // is checked on the descriptor.
    if (!S_ISREG(values.st_mode)) {
        return PlatformError::fromErrno(EINVAL, path);
    }
    const AsideNames names(path, reason);
    PlatformError error = PlatformError::fromErrno(EEXIST, path);
    for (int attempt = 0; attempt < AsideNames::attempts; ++attempt) {
        const QString aside = names.name(attempt);
        const QByteArray encoded = QFile::encodeName(aside);
        const UniqueFd fd(::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode));
        if (!fd.isValid()) {
            error = PlatformError::fromErrno(errno, aside);
            if (isTaken(error)) {
                continue;
            }
            return error;
        }
        std::optional<PlatformError> failed = copyAll(source.get(), fd.get(), aside);
        if (!failed && ::fsync(fd.get()) != 0) {
            failed = PlatformError::fromErrno(errno, aside);
        }
        // A partial copy is removed so that it cannot pass for a complete one.
        if (failed) {
            ::unlink(encoded.constData());
            return *failed;
        }
        return aside;
    }
    return error;
}

// True means that `path` is missing, holds contents that `decodes` accepts, or has been moved out
// of the way; false means that something unusable is still there. A file that is too large or
// could not be read is set aside without `decodes` being asked.
bool setAsideIfUnusable(const QString &path, const ReadResult &current,
                        const std::function<bool(const QByteArray &)> &decodes)
{
    if (const auto *failure = std::get_if<ReadFailure>(&current);
        failure && failure->problem == ReadProblem::missing) {
        return true;
    }
    if (const auto *contents = std::get_if<QByteArray>(&current); contents && decodes(*contents)) {
        return true;
    }
    const std::optional<PlatformError> error = setAside(path);
    // Gone since it was read: nothing is left to keep.
    return !error || (error->underlyingError() && error->underlyingError()->code == ENOENT);
}

// A target that exists must give EEXIST on both ways through, since setAside and its isTaken test
// rely on it to try the next name.
std::optional<PlatformError> renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return std::nullopt;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return PlatformError::fromErrno(errno, from);
    }
    // Some file systems lack RENAME_NOREPLACE; check first, accepting the
    // small window that leaves.
    struct stat info {};
    // lstat also finds a dangling link, which stat would report as absent and the rename would
    // then replace.
    if (::lstat(target.constData(), &info) == 0) {
        return PlatformError::fromErrno(EEXIST, to);
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        return PlatformError::fromErrno(errno, from);
    }
    return std::nullopt;
}

// A missing file carries no error because callers may treat it as a normal state; other errno
// values keep theirs.
ReadFailure readFailure(int errnoValue, const QString &path)
{
    if (errnoValue == ENOENT) {
        return ReadFailure{ReadProblem::missing, std::nullopt};
    }
    return ReadFailure{ReadProblem::error, PlatformError::fromErrno(errnoValue, path)};
}

ReadResult readBounded(const QString &path, qint64 maxBytes)
{
    const QByteArray encoded = QFile::encodeName(path);
    const auto failure = [&path](int errnoValue) -> ReadResult { return readFailure(errnoValue, path); };
    struct stat found {};
    // Checking before the open keeps devices and the like from being opened at all, as opening
    // alone can have effects.
    if (::lstat(encoded.constData(), &found) != 0) {
        return failure(errno);
    }
    if (!S_ISREG(found.st_mode)) {
        return failure(EINVAL);
    }
    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO swapped in since the check
    // is neither followed nor waited on; fstat checks what was opened.
    const UniqueFd opened(::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    const int fd = opened.get();
    if (fd < 0) {
        return failure(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return failure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return failure(EINVAL);
    }
    if (info.st_size > maxBytes) {
        return ReadFailure{ReadProblem::tooLarge, std::nullopt};
    }

    // Read until end of file, stopping one byte past the limit so a file
    // that grew since fstat is still refused.
    QByteArray contents;
    // The size was checked against maxBytes above, so this reservation is bounded by it.
    contents.reserve(qsizetype(info.st_size));
    char chunk[65536];
    // At exactly maxBytes one more read is needed to see the end of the file, hence <=. Reads come
    // in chunks, so the contents can pass the limit by up to 65536 bytes before the loop stops:
    // with a limit of 100000, two full reads give 131072 and the file is refused below.
    while (contents.size() <= maxBytes) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(errno);
        }
        if (count == 0) {
            break;
        }
        contents.append(chunk, count);
    }
    if (contents.size() > maxBytes) {
        return ReadFailure{ReadProblem::tooLarge, std::nullopt};
    }
    return contents;
}

} // namespace AtomicFile
