#pragma once

#include <QByteArray>

// PNG pieces for fixtures: chunks are laid out as a writer lays them out,
// with their CRC.
namespace testsupport {

QByteArray pngChunk(const QByteArray &type, const QByteArray &data);

// What an IHDR chunk declares (compression and filter method 0).
struct PngHeader {
    quint32 width = 1;
    quint32 height = 1;
    quint8 depth = 8;
    quint8 colourType = 6;
    bool interlaced = false;
};

// A PNG of `header` whose picture data is the zlib stream `data`, cut
// into IDAT chunks of at most `idatSize` bytes.
QByteArray pngWithData(const PngHeader &header, const QByteArray &data, qsizetype idatSize = 1 << 20);

// A zlib stream of `mebibytes` MiB of zero bytes, a thousandth of that in
// size. Made in a moment whatever it inflates to: each MiB is compressed
// once and repeated (a full flush makes its compressed form stand alone).
QByteArray deflatedZeros(int mebibytes);

} // namespace testsupport
