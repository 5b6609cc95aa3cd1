// Runs one of our storage scans on a tree, the way the application does, and
// reports the time, the peak memory and the result in a normalized form that
// other tools' results can be compared with.
//
// usage: orvelo-bench-scan duplicates|large ROOT [--min BYTES] [--threads N]
//                          [--out FILE] [--expect FILE] [--quiet]
//   --out     writes the normalized result: one duplicate group per line
//             (paths sorted and joined by a tab, lines sorted), or the large
//             files' paths sorted, one per line
//   --expect  compares the normalized result with FILE; exit 1 on a mismatch
//   --quiet   prints nothing (for timing runs)

#include "features/storage/StorageToolsService.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

constexpr qint64 duplicateMinimum = 1'048'576;
constexpr qint64 largeMinimum = 104'857'600;
// The memory budget: a base plus a little per candidate file.
constexpr qint64 budgetBaseBytes = 64LL * 1024 * 1024;
constexpr qint64 budgetPerCandidate = 300;

qint64 peakRssBytes()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

QByteArray normalized(QStringList lines)
{
    std::sort(lines.begin(), lines.end());
    QByteArray text;
    for (const QString &line : lines) {
        text += line.toUtf8() + '\n';
    }
    return text;
}

int usage(const char *program)
{
    std::fprintf(stderr,
                 "usage: %s duplicates|large ROOT [--min BYTES] [--threads N] [--out FILE] "
                 "[--expect FILE] [--quiet]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        return usage(argv[0]);
    }
    const std::string mode = argv[1];
    if (mode != "duplicates" && mode != "large") {
        return usage(argv[0]);
    }
    const QString root = QFile::decodeName(argv[2]);
    qint64 minimum = mode == "duplicates" ? duplicateMinimum : largeMinimum;
    int threads = 0;
    QString outPath;
    QString expectPath;
    bool quiet = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--quiet") {
            quiet = true;
        } else if (option == "--min" && hasValue) {
            minimum = std::atoll(argv[++i]);
        } else if (option == "--threads" && hasValue) {
            threads = std::atoi(argv[++i]);
        } else if (option == "--out" && hasValue) {
            outPath = QFile::decodeName(argv[++i]);
        } else if (option == "--expect" && hasValue) {
            expectPath = QFile::decodeName(argv[++i]);
        } else {
            return usage(argv[0]);
        }
    }

    const StorageToolsService service(FileWalker(), {}, threads);
    QStringList lines;
    QStringList issues;
    qint64 reported = 0;
    const auto started = std::chrono::steady_clock::now();
    if (mode == "duplicates") {
        const auto report = service.scanDuplicates({root}, minimum);
        for (const DuplicateFileGroup &group : report->groups) {
            QStringList paths;
            for (const StorageFileItem &file : group.files) {
                paths.append(file.url);
            }
            paths.sort();
            lines.append(paths.join(QLatin1Char('\t')));
        }
        for (const StorageScanIssue &issue : report->issues) {
            issues.append(issue.location + QStringLiteral(": ") + issue.message);
        }
        reported = report->groups.size();
    } else {
        const auto report = service.scanLargeFiles({root}, minimum);
        for (const StorageFileItem &file : report->files) {
            lines.append(file.url);
        }
        for (const StorageScanIssue &issue : report->issues) {
            issues.append(issue.location + QStringLiteral(": ") + issue.message);
        }
        reported = report->files.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const qint64 peak = peakRssBytes();
    const QByteArray result = normalized(lines);

    if (!outPath.isEmpty()) {
        QFile out(outPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(result) != result.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(outPath));
            return 1;
        }
    }
    int status = 0;
    if (!expectPath.isEmpty()) {
        QFile expected(expectPath);
        if (!expected.open(QIODevice::ReadOnly) || expected.readAll() != result) {
            std::fprintf(stderr, "%s: the result differs from %s\n", mode.c_str(), qPrintable(expectPath));
            status = 1;
        }
    }
    if (quiet) {
        return status;
    }
    // Candidates are the files at or above the minimum; counted after the
    // timed run so the count costs neither time nor peak memory there.
    const auto walked = service.scanLargeFiles({root}, minimum);
    const qint64 candidates = walked ? walked->files.size() : 0;
    const qint64 budget = budgetBaseBytes + budgetPerCandidate * candidates;
    std::printf("mode %s\nresults %lld\ncandidates %lld\ntime_seconds %.4f\npeak_rss_kib %lld\n"
                "rss_budget_kib %lld\nrss_within_budget %s\n",
                mode.c_str(), (long long)reported, (long long)candidates, seconds, (long long)(peak / 1024),
                (long long)(budget / 1024), peak <= budget ? "yes" : "no");
    for (const QString &issue : issues) {
        std::printf("issue %s\n", qPrintable(issue));
    }
    return status;
}
