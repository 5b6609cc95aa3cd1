// One performance capture over a flooded autostart folder: what the user's
// ~/.config/autostart costs when it holds far more than any session starts.
// Prints the time of the capture, the items it listed and its issues;
// asserts nothing. The aim: under 5 s for each kind.
//
//   orvelo-bench-autostart [kind] [count]
//
// Kinds (each alone, or all in turn without one):
//   tryexec           `count` entries (10,000) all naming one missing TryExec
//                     program, looked up on a PATH of 5,000 folders;
//   tryexec-distinct  the same, each entry naming a program of its own;
//   notshowin         `count` hard links (200) of one entry just under
//                     1 MiB whose NotShowIn holds a million ";".

#include "features/performance/PerformanceService.h"
#include "platform/PropertyList.h"
#include "platform/SystemMetrics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int searchPathFolders = 5'000;

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

int run(const QString &kind, int count)
{
    QTemporaryDir root;
    const QString autostart = root.filePath(u"config/autostart"_s);
    if (!root.isValid() || !QDir().mkpath(autostart)) {
        std::printf("cannot make the folders\n");
        return 1;
    }
    AutostartSession session{{u"GNOME"_s}, {}};
    if (kind.startsWith(u"tryexec")) {
        // Empty folders: each look-up of a missing program is one failed
        // stat per folder.
        for (int i = 0; i < searchPathFolders; ++i) {
            const QString folder = root.filePath(u"path/%1"_s.arg(i));
            if (!QDir().mkpath(folder)) {
                return 1;
            }
            session.searchPath.append(folder);
        }
        const bool distinct = kind == u"tryexec-distinct";
        for (int i = 0; i < count; ++i) {
            const QByteArray program = distinct ? "missing-" + QByteArray::number(i) : QByteArray("missing");
            const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Entry " + QByteArray::number(i)
                + "\nExec=" + program + "\nTryExec=" + program + "\n";
            if (!write(autostart + u"/entry-%1.desktop"_s.arg(i), entry)) {
                return 1;
            }
        }
    } else if (kind == u"notshowin") {
        QByteArray entry = "[Desktop Entry]\nType=Application\nName=Flood\nExec=flood\nNotShowIn=";
        entry += QByteArray(PropertyList::maximumFileSize - entry.size() - 1, ';') + '\n';
        const QString first = autostart + u"/flood-0.desktop"_s;
        if (!write(first, entry)) {
            return 1;
        }
        for (int i = 1; i < count; ++i) {
            const QByteArray link = QFile::encodeName(autostart + u"/flood-%1.desktop"_s.arg(i));
            if (::link(QFile::encodeName(first).constData(), link.constData()) != 0) {
                return 1;
            }
        }
    } else {
        std::printf("unknown kind %s\n", qPrintable(kind));
        return 2;
    }

    PerformanceService::Sources sources;
    sources.readProcessTable = [] { return std::optional(ProcessTable{}); };
    sources.readMemoryInformation = &SystemMetrics::readMemInfo;
    sources.autostartSession = session;
    sources.startupFolders = PerformanceService::autostartStartupFolders(autostart, {});
    const PerformanceService service(std::move(sources));
    QElapsedTimer timer;
    timer.start();
    const PerformanceReport report = service.capture();
    std::printf("%-16s %6d entries: %8.0f ms, %5lld listed, issues: %s\n", qPrintable(kind), count,
                double(timer.nsecsElapsed()) / 1e6, qlonglong(report.startupItems.size()),
                report.issues.isEmpty() ? "none" : qPrintable(report.issues.join(u' ')));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QList<std::pair<QString, int>> kinds{
        {u"tryexec"_s, 10'000}, {u"tryexec-distinct"_s, 10'000}, {u"notshowin"_s, 200}};
    for (const auto &[kind, defaultCount] : kinds) {
        if (arguments.size() > 1 && arguments[1] != kind) {
            continue;
        }
        const int count = arguments.size() > 2 ? arguments[2].toInt() : defaultCount;
        if (const int result = run(kind, count); result != 0) {
            return result;
        }
    }
    return 0;
}
