// Application icons read the way the uninstaller's list asks for them: many
// at once through the state object, each delivered on the main thread.
// Plain icons against hostile ones: PNGs carrying compressed text chunks
// that inflate to tens of megabytes, an ICNS of 200,000 entries, and
// picture data of 16 MiB of deflated zeros (about 16 GB inflated) behind a
// 1 x 1 or a 4096 x 4096 header, in one chunk, in chunks of 8 KiB or in an
// ICNS. Prints the time until every icon was shown or refused, the CPU
// time per icon and the process's peak memory; asserts nothing. The aim:
// hostile icons take about the time of plain ones, under 256 MiB.
//
//   orvelo-bench-icons [kind] [count]
//
// Without a kind each one runs in a process of its own (so each peak is its
// own), 32 icons at once; kinds: plain, plain-4096 (the largest a header
// may declare, of one colour), text-chunks-10, text-chunks-100,
// icns-entries, idat-zeros-1, idat-zeros-4096, and those two followed by
// -chunks or -icns.

#include "platform/ApplicationIcon.h"
#include "state/AppViewModel.h"
#include "support/AppFixture.h"
#include "support/PngBytes.h"
#include "support/PropertyListBytes.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using testsupport::pngChunk;

namespace {

const QStringList kinds{u"plain"_s,
                        u"plain-4096"_s,
                        u"text-chunks-10"_s,
                        u"text-chunks-100"_s,
                        u"icns-entries"_s,
                        u"idat-zeros-1"_s,
                        u"idat-zeros-4096"_s,
                        u"idat-zeros-1-chunks"_s,
                        u"idat-zeros-4096-chunks"_s,
                        u"idat-zeros-1-icns"_s,
                        u"idat-zeros-4096-icns"_s};

QByteArray bigEndian32(quint32 value)
{
    return testsupport::bigEndian(value, 4);
}

QByteArray plainPng(int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The picture with `chunks` zTXt chunks after its header, each inflating
// to about 7.9 MB, as in the reported icon.
QByteArray textChunkPng(int chunks)
{
    const QByteArray png = plainPng();
    const QByteArray text = qCompress(QByteArray(7'900'000, 'x'), 9).mid(4);
    QByteArray flood;
    for (int i = 0; i < chunks; ++i) {
        flood += pngChunk("zTXt", QByteArray("Comment") + '\0' + '\0' + text);
    }
    return QByteArray(png).insert(8 + 25, flood);
}

// 200,000 entries, each a PNG header declaring 16 x 16 pixels and nothing
// else.
QByteArray manyEntryIcns()
{
    const QByteArray header = QByteArray("\x89PNG\r\n\x1a\n", 8)
        + pngChunk("IHDR", bigEndian32(16) + bigEndian32(16) + QByteArray("\x08\x06\x00\x00\x00", 5));
    const QByteArray entry = "ic04" + bigEndian32(quint32(header.size() + 8)) + header;
    const QByteArray body = entry.repeated(200'000);
    return "icns" + bigEndian32(quint32(body.size() + 8)) + body;
}

// A PNG as large as an icon file may be, nearly all of it deflated zeros
// (1 KiB for each MiB inflated), behind a `side` x `side` RGBA header, its
// data in chunks of `idatSize` bytes.
QByteArray zeroDataPng(quint32 side, qsizetype idatSize)
{
    const qsizetype chunks = ApplicationIcon::maximumFileSize / idatSize + 1;
    const int mebibytes = int((ApplicationIcon::maximumFileSize - 12 * chunks - 1024) / 1040);
    return testsupport::pngWithData({.width = side, .height = side}, testsupport::deflatedZeros(mebibytes),
                                    idatSize);
}

QByteArray icnsOf(const QByteArray &png)
{
    const QByteArray entry = "ic10" + bigEndian32(quint32(png.size() + 8)) + png;
    return "icns" + bigEndian32(quint32(entry.size() + 8)) + entry;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 statusKilobytes(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

int runKind(const QString &kind, int count)
{
    testsupport::AppFixture fixture;
    QByteArray content;
    QString fileName = u"Logo.png"_s;
    if (kind == u"plain") {
        content = plainPng();
    } else if (kind == u"plain-4096") {
        content = plainPng(ApplicationIcon::maximumSide);
    } else if (kind.startsWith(u"idat-zeros-")) {
        const QStringList parts = kind.sliced(11).split(u'-');
        content = zeroDataPng(parts[0].toUInt(), parts.contains(u"chunks") ? 8 << 10 : 16 << 20);
        if (parts.contains(u"icns")) {
            content = icnsOf(content);
            fileName = u"AppIcon.icns"_s;
        }
    } else if (kind.startsWith(u"text-chunks-")) {
        content = textChunkPng(kind.sliced(12).toInt());
    } else if (kind == u"icns-entries") {
        content = manyEntryIcns();
        fileName = u"AppIcon.icns"_s;
    } else {
        std::printf("unknown kind %s\n", qPrintable(kind));
        return 2;
    }
    QStringList bundles;
    for (int i = 0; i < count; ++i) {
        const QString bundle = fixture.path(u"Applications/App%1.app"_s.arg(i));
        const QVariantMap info{{u"CFBundleIdentifier"_s, u"com.example.app%1"_s.arg(i)},
                               {u"CFBundleIconFile"_s, fileName}};
        testsupport::makeTree(bundle, {{.path = u"Contents/Info.plist"_s,
                                        .content = testsupport::xmlPropertyList(info)},
                                       {.path = u"Contents/Resources/"_s + fileName, .content = content}});
        bundles.append(bundle);
    }
    auto model = fixture.makeViewModel();
    const qint64 before = statusKilobytes("VmRSS:");

    QObject receiver;
    int shown = 0;
    int refused = 0;
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuSeconds();
    for (const QString &bundle : std::as_const(bundles)) {
        model->readApplicationIcon(bundle, 108, &receiver, [&](const QImage &image) {
            ++(image.isNull() ? refused : shown);
        });
    }
    if (!QTest::qWaitFor([&] { return shown + refused == count; }, 600'000)) {
        std::printf("%s: not every icon arrived\n", qPrintable(kind));
        return 1;
    }
    const double cpuPerIcon = (cpuSeconds() - cpuBefore) / count;
    std::printf("%-22s %3d icons (%7.1f KB each): %7.0f ms, CPU %7.1f ms an icon, %2d shown, %2d refused, "
                "RSS %4lld MiB before, peak %4lld MiB\n",
                qPrintable(kind), count, double(content.size()) / 1024, double(timer.nsecsElapsed()) / 1e6,
                cpuPerIcon * 1e3, shown, refused, before / 1024, statusKilobytes("VmHWM:") / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int count = arguments.size() > 2 ? arguments[2].toInt() : 32;
    if (arguments.size() > 1) {
        return runKind(arguments[1], count);
    }
    for (const QString &kind : kinds) {
        QProcess child;
        // The decoder's complaints about refused icons would bury the figures.
        child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        child.start(QCoreApplication::applicationFilePath(), {kind, QString::number(count)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            return 1;
        }
    }
    return 0;
}
