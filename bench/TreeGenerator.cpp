// Builds the seeded benchmark trees:
//   D1  2,000 files of 1–4 MiB, 10% in duplicate sets of 2–4, among 40,000
//       small files of 4–64 KiB that are walked but below the threshold
//   D2  1,000 files of exactly 4 MiB: 50 duplicate pairs, the rest differing
//       from another file only in their first or only in their last byte
//   D3  6 files of 0.5–1 GiB with 2 duplicate pairs
//   D4  D1 with 290 of the 2,000 files in duplicate sets (97 sets, 713 MiB):
//       the tree of many small files that the two-core runs are timed on
//   L1  200,000 small files in 10,000 folders, 0.1% sparse files of 100–500 MiB
// Counts (D1, D2, L1) or sizes (D3) follow the scale factor, which shrinks by
// itself when the disk is short. Beside the tree it writes what a correct
// scan must find: expected-groups.txt (one group per line, paths joined by a
// tab, both sorted) for D*, expected-large.txt (sorted paths) for L1.
//
// usage: orvelo-bench-tree D1|D2|D3|D4|L1 OUTPUT_DIR [--scale S] [--seed N]

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t MiB = 1024 * KiB;
constexpr std::int64_t GiB = 1024 * MiB;
// Left free on the disk whatever the scale.
constexpr std::int64_t diskReserve = 2 * GiB;

// splitmix64: tiny, seedable and the same on every platform, unlike the
// standard distributions.
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::int64_t between(std::int64_t low, std::int64_t high) // inclusive
    {
        return low + std::int64_t(next() % std::uint64_t(high - low + 1));
    }
};

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "orvelo-bench-tree: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void makeFolders(const std::string &path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        errno = error.value();
        fail(path);
    }
}

// Writes `size` bytes of the stream that `contentSeed` defines; equal seeds
// give equal content.
void writeFile(const std::string &path, std::int64_t size, std::uint64_t contentSeed)
{
    const auto slash = path.rfind('/');
    makeFolders(path.substr(0, slash));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail(path);
    }
    static std::vector<std::uint64_t> buffer(MiB / 8);
    Random random{contentSeed};
    std::int64_t left = size;
    while (left > 0) {
        for (auto &word : buffer) {
            word = random.next();
        }
        const std::int64_t chunk = std::min<std::int64_t>(left, MiB);
        if (::write(fd, buffer.data(), size_t(chunk)) != chunk) {
            fail(path);
        }
        left -= chunk;
    }
    ::close(fd);
}

void flipByte(const std::string &path, std::int64_t offset)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    unsigned char byte = 0;
    if (fd < 0 || ::pread(fd, &byte, 1, offset) != 1) {
        fail(path);
    }
    byte ^= 0xFF;
    if (::pwrite(fd, &byte, 1, offset) != 1) {
        fail(path);
    }
    ::close(fd);
}

void writeSparse(const std::string &path, std::int64_t size)
{
    const auto slash = path.rfind('/');
    makeFolders(path.substr(0, slash));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "x", 1) != 1 || ::ftruncate(fd, size) != 0) {
        fail(path);
    }
    ::close(fd);
}

struct Workload {
    std::string root;
    Random random;
    std::vector<std::vector<std::string>> groups; // expected duplicate sets
    std::vector<std::string> large;               // expected large files
};

std::int64_t scaled(std::int64_t count, double scale, std::int64_t minimum)
{
    return std::max<std::int64_t>(minimum, std::llround(double(count) * scale));
}

// Bytes a workload writes at a scale, to fit it on the disk.
std::int64_t estimatedBytes(const std::string &name, double scale)
{
    if (name == "D1" || name == "D4") {
        return scaled(2000, scale, 4) * 5 * MiB / 2 + scaled(40000, scale, 40) * 40 * KiB;
    }
    if (name == "D2") {
        return scaled(1000, scale, 10) * 4 * MiB;
    }
    if (name == "D3") {
        return std::int64_t(6 * 0.75 * double(GiB) * scale) + 12 * MiB;
    }
    return scaled(200000, scale, 200) * 8 * KiB; // sparse files take no room
}

// `duplicatedPerMille` of the large files are in duplicate sets.
void generateD1(Workload &w, double scale, std::int64_t duplicatedPerMille)
{
    const std::int64_t largeCount = scaled(2000, scale, 4);
    const std::int64_t smallCount = scaled(40000, scale, 40);
    const std::int64_t folders = scaled(400, scale, 4);
    const std::int64_t duplicated = std::max<std::int64_t>(2, largeCount * duplicatedPerMille / 1000);
    auto randomFolder = [&]() {
        const std::int64_t f = std::int64_t(w.random.next() % std::uint64_t(folders));
        return w.root + "/area" + std::to_string(f % 20) + "/folder" + std::to_string(f);
    };
    std::int64_t written = 0;
    std::int64_t index = 0;
    while (written < duplicated) {
        const std::int64_t members = std::min<std::int64_t>(w.random.between(2, 4), duplicated - written);
        if (members < 2) {
            break;
        }
        const std::int64_t size = w.random.between(MiB, 4 * MiB);
        const std::uint64_t seed = w.random.next();
        std::vector<std::string> group;
        for (std::int64_t m = 0; m < members; ++m) {
            const std::string path = randomFolder() + "/copy" + std::to_string(index) + ".bin";
            ++index;
            writeFile(path, size, seed);
            group.push_back(path);
        }
        w.groups.push_back(group);
        written += members;
    }
    for (; index < largeCount; ++index) {
        writeFile(randomFolder() + "/file" + std::to_string(index) + ".bin",
                  w.random.between(MiB, 4 * MiB), w.random.next());
    }
    for (std::int64_t i = 0; i < smallCount; ++i) {
        writeFile(randomFolder() + "/small" + std::to_string(i) + ".dat", w.random.between(4 * KiB, 64 * KiB),
                  w.random.next());
    }
}

void generateD2(Workload &w, double scale)
{
    const std::int64_t count = scaled(1000, scale, 10);
    const std::int64_t pairs = std::max<std::int64_t>(1, count / 20);
    const std::int64_t size = 4 * MiB;
    std::int64_t index = 0;
    auto pathOf = [&](std::int64_t i) {
        return w.root + "/batch" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".bin";
    };
    for (std::int64_t p = 0; p < pairs; ++p) {
        const std::uint64_t seed = w.random.next();
        std::vector<std::string> group{pathOf(index), pathOf(index + 1)};
        writeFile(group[0], size, seed);
        writeFile(group[1], size, seed);
        w.groups.push_back(group);
        index += 2;
    }
    // Near twins: equal size, equal content but for the first or the last byte.
    bool first = true;
    while (index + 1 < count) {
        const std::uint64_t seed = w.random.next();
        writeFile(pathOf(index), size, seed);
        writeFile(pathOf(index + 1), size, seed);
        flipByte(pathOf(index + 1), first ? 0 : size - 1);
        first = !first;
        index += 2;
    }
    if (index < count) {
        writeFile(pathOf(index), size, w.random.next());
    }
}

void generateD3(Workload &w, double scale)
{
    const std::int64_t low = std::max<std::int64_t>(std::llround(0.5 * double(GiB) * scale), MiB + MiB / 2);
    const std::int64_t high = std::max<std::int64_t>(std::llround(1.0 * double(GiB) * scale), 2 * low);
    for (int pair = 0; pair < 2; ++pair) {
        const std::int64_t size = w.random.between(low, high);
        const std::uint64_t seed = w.random.next();
        std::vector<std::string> group;
        for (int copy = 0; copy < 2; ++copy) {
            group.push_back(w.root + "/media" + std::to_string(copy) + "/movie" + std::to_string(pair) + ".bin");
            writeFile(group.back(), size, seed);
        }
        w.groups.push_back(group);
    }
    for (int single = 0; single < 2; ++single) {
        writeFile(w.root + "/media" + std::to_string(single) + "/single" + std::to_string(single) + ".bin",
                  w.random.between(low, high) | 1, w.random.next());
    }
}

void generateL1(Workload &w, double scale)
{
    const std::int64_t files = scaled(200000, scale, 200);
    const std::int64_t folderCount = scaled(10000, scale, 10);
    const std::int64_t sparse = std::max<std::int64_t>(1, files / 1000);
    // A random tree: each folder hangs below an earlier one.
    std::vector<std::string> folders{w.root};
    for (std::int64_t f = 1; f < folderCount; ++f) {
        const std::string &parent = folders[size_t(w.random.next() % std::uint64_t(folders.size()))];
        folders.push_back(parent + "/dir" + std::to_string(f));
    }
    for (const auto &folder : folders) {
        makeFolders(folder);
    }
    for (std::int64_t i = 0; i < files; ++i) {
        const std::string &folder = folders[size_t(w.random.next() % std::uint64_t(folders.size()))];
        if (i % (files / sparse) == 0 && std::int64_t(w.large.size()) < sparse) {
            const std::string path = folder + "/image" + std::to_string(i) + ".img";
            writeSparse(path, w.random.between(100 * MiB, 500 * MiB));
            w.large.push_back(path);
            continue;
        }
        const std::string path = folder + "/note" + std::to_string(i) + ".txt";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string text(size_t(w.random.between(1, 2048)), 'a' + char(i % 26));
        if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size())) {
            fail(path);
        }
        ::close(fd);
    }
}

void writeLines(const std::string &path, std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    FILE *out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        fail(path);
    }
    for (const auto &line : lines) {
        std::fprintf(out, "%s\n", line.c_str());
    }
    std::fclose(out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s D1|D2|D3|D4|L1 OUTPUT_DIR [--scale S] [--seed N]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const std::string output = std::filesystem::absolute(argv[2]).lexically_normal().string();
    double scale = 1.0;
    std::uint64_t seed = 20240601;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--scale") {
            scale = std::atof(argv[i + 1]);
        } else if (option == "--seed") {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        }
    }
    if (name != "D1" && name != "D2" && name != "D3" && name != "D4" && name != "L1") {
        std::fprintf(stderr, "unknown workload %s\n", name.c_str());
        return 2;
    }
    makeFolders(output);
    struct statvfs disk {};
    if (::statvfs(output.c_str(), &disk) == 0) {
        const std::int64_t available = std::int64_t(disk.f_bavail) * std::int64_t(disk.f_frsize) - diskReserve;
        const std::int64_t needed = estimatedBytes(name, scale);
        if (needed > available) {
            const double reduced = available <= 0 ? 0.001 : scale * double(available) / double(needed) * 0.9;
            std::fprintf(stderr, "orvelo-bench-tree: %s needs %lld MiB, %lld MiB free: scale %.4f -> %.4f\n",
                         name.c_str(), (long long)(needed / MiB), (long long)(available / MiB), scale, reduced);
            scale = std::max(reduced, 0.001);
        }
    }
    Workload workload{output + "/tree", Random{seed}, {}, {}};
    std::filesystem::remove_all(workload.root);
    makeFolders(workload.root);
    if (name == "D1") {
        generateD1(workload, scale, 100);
    } else if (name == "D4") {
        generateD1(workload, scale, 145);
    } else if (name == "D2") {
        generateD2(workload, scale);
    } else if (name == "D3") {
        generateD3(workload, scale);
    } else {
        generateL1(workload, scale);
    }
    if (name == "L1") {
        writeLines(output + "/expected-large.txt", workload.large);
    } else {
        std::vector<std::string> lines;
        for (auto &group : workload.groups) {
            std::sort(group.begin(), group.end());
            std::string line;
            for (const auto &path : group) {
                line += (line.empty() ? "" : "\t") + path;
            }
            lines.push_back(line);
        }
        writeLines(output + "/expected-groups.txt", lines);
    }
    std::printf("%s %s scale %.4f\n", name.c_str(), workload.root.c_str(), scale);
    return 0;
}
