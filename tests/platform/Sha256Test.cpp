/*
 * Checks an incremental SHA-256 hash and the file reader that feeds it. Expected digests come from
 * fixed published values or from Qt's own QCryptographicHash over the same bytes, so the code
 * under test never confirms itself. The file tests write a patterned file into a temporary home,
 * open it as a HashSource and pass it to a Sha256. A read observer records each chunk's offset and
 * length, and a stop token passed along with the reads ends the work early. The results separate a
 * finished file, a stop at a limit, a cancellation and a failure.
 */
#include "platform/Sha256.h"

#include "support/StorageTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using testsupport::TempHome;

TEST(Sha256, KnownDigestsAndIncrementalState)
{
    // Without any update the digest is that of the empty message, so a fresh object is already a
    // valid hash.
    EXPECT_EQ(Sha256().hexDigest(), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);
    Sha256 hash;
    hash.update(QByteArrayLiteral("a"));
    // The copy is taken after "a" and before "bc". The original must then give the digest of "abc"
    // and the copy still that of "a", which fails if the two share their state.
    const Sha256 copy = hash;
    hash.update(QByteArrayLiteral("bc"));
    EXPECT_EQ(hash.hexDigest(), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    // Taking a digest does not end the hash, and a copy goes on on its own.
    EXPECT_EQ(hash.hexDigest(), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    EXPECT_EQ(copy.hexDigest(), u"ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb"_s);
}

TEST(Sha256, FileIsReadInChunksOfOneMebibyte)
{
    TempHome home;
    // The size is three full chunks and a shorter rest: 3 * 1,048,576 + 500,000 = 3,645,728 bytes.
    // The observer must therefore hear four reads, the last of 500,000 bytes, and no extra empty
    // read at the end.
    const QByteArray content = storagetest::pattern(1, 3 * 1'048'576 + 500'000);
    testsupport::makeEntry(home.path(), {u"big.bin"_s, 0, std::nullopt, false, {}, content});
    auto opened = HashSource::open(home.filePath(u"big.bin"_s));
    ASSERT_TRUE(std::holds_alternative<HashSource>(opened));
    HashSource &source = std::get<HashSource>(opened);
    EXPECT_EQ(source.size(), content.size());
    std::vector<qint64> lengths;
    source.setReadObserver([&](qint64, qint64 length) { lengths.push_back(length); });
    Sha256 hash;
    EXPECT_EQ(source.feed(hash, {}), HashSource::Status::finished);
    EXPECT_EQ(lengths, (std::vector<qint64>{1'048'576, 1'048'576, 1'048'576, 500'000}));
    EXPECT_EQ(hash.hexDigest(),
              QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    // The one-call helper must agree with the digest built by hand through HashSource.
    EXPECT_EQ(std::get<QString>(sha256OfFile(home.filePath(u"big.bin"_s), {})), hash.hexDigest());
}

TEST(Sha256, LongFilesReadAheadWithTheSameChunksAndStops)
{
    TempHome home;
    const QByteArray content = storagetest::pattern(2, 17 * 1'048'576 + 123);
    testsupport::makeEntry(home.path(), {u"long.bin"_s, 0, std::nullopt, false, {}, content});
    const QString path = home.filePath(u"long.bin"_s);
    EXPECT_EQ(std::get<QString>(sha256OfFile(path, {})),
              QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));

    // Up to a limit: stops there, ready to go on.
    {
        auto limited = HashSource::open(path);
        HashSource &source = std::get<HashSource>(limited);
        Sha256 hash;
        const qint64 limit = 17 * 1'048'576;
        // The limit lies 123 bytes before the end of the file, so the status is more rather than
        // finished, and the offset stands exactly at the limit.
        EXPECT_EQ(source.feed(hash, {}, limit), HashSource::Status::more);
        EXPECT_EQ(source.offset(), limit);
        EXPECT_EQ(hash.digest(), QCryptographicHash::hash(content.left(limit), QCryptographicHash::Sha256));
        QByteArray rest(123, Qt::Uninitialized);
        // Reading at a given offset reports more even though these 123 bytes reach the end of the
        // file. It tells that the bytes arrived, not whether others follow.
        EXPECT_EQ(source.readAt(limit, rest.data(), rest.size(), {}), HashSource::Status::more);
        EXPECT_EQ(rest, content.mid(limit));
        // One byte beyond what the file holds is a failure, not a short read.
        EXPECT_EQ(source.readAt(limit, rest.data(), 124, {}), HashSource::Status::failed);
    }

    // Cancelled after the third chunk: no read starts after that.
    auto opened = HashSource::open(path);
    ASSERT_TRUE(std::holds_alternative<HashSource>(opened));
    HashSource &source = std::get<HashSource>(opened);
    std::stop_source stop;
    std::vector<qint64> offsets;
    // The observer asks for the stop during the third chunk. A fourth read would trip the first
    // check in here and also add a fourth offset to the list below.
    source.setReadObserver([&](qint64 offset, qint64 length) {
        EXPECT_FALSE(stop.stop_requested());
        EXPECT_EQ(length, 1'048'576);
        offsets.push_back(offset);
        if (offsets.size() == 3) {
            stop.request_stop();
        }
    });
    Sha256 hash;
    EXPECT_EQ(source.feed(hash, stop.get_token()), HashSource::Status::cancelled);
    EXPECT_EQ(offsets, (std::vector<qint64>{0, 1'048'576, 2 * 1'048'576}));
}

TEST(Sha256, OnlyRegularFilesAreOpenedAndCancellationComesFirst)
{
    TempHome home;
    testsupport::makeEntry(home.path(), {u"file.bin"_s, 10});
    testsupport::makeEntry(home.path(), {u"link.bin"_s, 0, std::nullopt, false, home.filePath(u"file.bin"_s)});
    testsupport::makeEntry(home.path(), {u"folder"_s, 0, std::nullopt, true});
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends. A plain
    // open and read would hang on either.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(u"pipe"_s)).constData(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(home.filePath(u"device"_s)).constData()), 0);
    // None of these may block or be read.
    for (const QString &name : {u"link.bin"_s, u"folder"_s, u"pipe"_s, u"device"_s, u"missing"_s}) {
        const auto result = sha256OfFile(home.filePath(name), {});
        EXPECT_TRUE(std::holds_alternative<PlatformError>(result)) << name.toStdString();
    }
    std::stop_source stop;
    // The stop is requested before the call on a file that could be read, so only the cancellation
    // can explain the error.
    stop.request_stop();
    const auto cancelled = sha256OfFile(home.filePath(u"file.bin"_s), stop.get_token());
    ASSERT_TRUE(std::holds_alternative<PlatformError>(cancelled));
    EXPECT_EQ(std::get<PlatformError>(cancelled).domain, PlatformError::Domain::cancelled);
}

TEST(Sha256, EndsAtTellsWhetherTheFileGoesOn)
{
    TempHome home;
    testsupport::makeEntry(home.path(), {u"file.bin"_s, 0, std::nullopt, false, {}, storagetest::pattern(3, 5000)});
    auto opened = HashSource::open(home.filePath(u"file.bin"_s));
    ASSERT_TRUE(std::holds_alternative<HashSource>(opened));
    HashSource &source = std::get<HashSource>(opened);
    EXPECT_EQ(source.endsAt(5000, {}), HashSource::Status::finished);
    EXPECT_EQ(source.endsAt(4999, {}), HashSource::Status::more);
    // Grown since it was opened.
    QFile file(home.filePath(u"file.bin"_s));
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write("x", 1), 1);
    file.close();
    // The source was opened at 5000 bytes. The same question gave finished before the append and
    // gives more now, so the answer must come from the file as it is and not from the size noted
    // at opening.
    EXPECT_EQ(source.endsAt(5000, {}), HashSource::Status::more);
    EXPECT_EQ(source.endsAt(5001, {}), HashSource::Status::finished);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(source.endsAt(5001, stop.get_token()), HashSource::Status::cancelled);
}

} // namespace
