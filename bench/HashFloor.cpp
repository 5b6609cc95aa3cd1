// The least CPU a duplicate scan of a tree can take: the walk, and SHA-256 of
// every file whose size another file shares (the bytes the scan must hash),
// both on one thread with a warm cache. The candidates are read into memory
// before the hashing is timed, so the hash figure holds no read or copy.
//
// usage: orvelo-bench-floor ROOT [--min BYTES] [--runs N]
// Prints the walk's CPU and wall time, the candidates and their bytes, and
// the hashing's best CPU time over N runs (3 by default) with its rate.

#include "features/storage/StorageToolsService.h"
#include "platform/Sha256.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROOT [--min BYTES] [--runs N]\n", argv[0]);
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    qint64 minimum = 1'048'576;
    int runs = 3;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--min") {
            minimum = std::atoll(argv[i + 1]);
        } else if (option == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }

    // The walk as the scans do it, on one thread.
    const StorageToolsService service(FileWalker(), {}, 1);
    const double walkCpuStart = processCpuSeconds();
    const double walkWallStart = wallSeconds();
    const auto walked = service.scanLargeFiles({root}, minimum);
    const double walkCpu = processCpuSeconds() - walkCpuStart;
    const double walkWall = wallSeconds() - walkWallStart;
    if (!walked) {
        return 1;
    }

    std::unordered_map<qint64, int> perSize;
    for (const StorageFileItem &file : walked->files) {
        ++perSize[file.size];
    }
    std::vector<QByteArray> contents;
    qint64 bytes = 0;
    for (const StorageFileItem &file : walked->files) {
        if (perSize[file.size] < 2) {
            continue;
        }
        QFile in(file.url);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.url));
            return 1;
        }
        contents.push_back(in.readAll());
        bytes += contents.back().size();
    }

    double best = 0;
    QByteArray check;
    for (int run = 0; run < runs; ++run) {
        const double start = processCpuSeconds();
        QByteArray all;
        for (const QByteArray &content : contents) {
            Sha256 hash;
            hash.update(content);
            all += hash.digest();
        }
        const double spent = processCpuSeconds() - start;
        best = run == 0 ? spent : std::min(best, spent);
        check = all;
    }
    std::printf("files %lld\nwalk_cpu_seconds %.4f\nwalk_wall_seconds %.4f\ncandidates %lld\n"
                "candidate_mib %.1f\nhash_cpu_seconds %.4f\nhash_mib_per_second %.0f\nfloor_cpu_seconds %.4f\n",
                (long long)walked->files.size(), walkCpu, walkWall, (long long)contents.size(),
                double(bytes) / 1048576.0, best, double(bytes) / 1048576.0 / best, walkCpu + best);
    return check.isEmpty() && !contents.empty() ? 1 : 0;
}
