// Replays a fuzzing corpus through the fuzz target's own entry point, built
// with the normal compiler: a reader change that breaks a known case fails
// here. A target's check that fails ends the process with its reason; the
// file it was reading is printed first.
//   replay <corpus folder>...

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList files;
    for (const QString &folder : QCoreApplication::arguments().mid(1)) {
        QDirIterator found(folder, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            files.append(found.next());
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "replay: no corpus files found\n");
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(path));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    }
    std::printf("replayed %lld corpus files\n", static_cast<long long>(files.size()));
    return 0;
}
