#include "support/PngBytes.h"

#include "support/PropertyListBytes.h"

// Input pointers to const.
#define ZLIB_CONST
#include <zlib.h>

namespace testsupport {

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian(quint32(data.size()), 4) + type + data + bigEndian(crc32(type + data), 4);
}

QByteArray pngWithData(const PngHeader &header, const QByteArray &data, qsizetype idatSize)
{
    const QByteArray fields = bigEndian(header.width, 4) + bigEndian(header.height, 4) + char(header.depth)
        + char(header.colourType) + '\0' + '\0' + char(header.interlaced ? 1 : 0);
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", fields);
    for (qsizetype at = 0; at < data.size(); at += idatSize) {
        png += pngChunk("IDAT", data.mid(at, idatSize));
    }
    return png + pngChunk("IEND", {});
}

QByteArray deflatedZeros(int mebibytes)
{
    constexpr uInt mebibyte = 1 << 20;
    const QByteArray zeros(mebibyte, '\0');
    QByteArray out(2 * mebibyte, '\0');
    z_stream deflater{};
    deflateInit(&deflater, Z_BEST_COMPRESSION);
    const auto compress = [&](int flush) {
        deflater.next_in = reinterpret_cast<const Bytef *>(zeros.constData());
        deflater.avail_in = flush == Z_FINISH ? 0 : mebibyte;
        deflater.next_out = reinterpret_cast<Bytef *>(out.data());
        deflater.avail_out = uInt(out.size());
        deflate(&deflater, flush);
        return out.first(out.size() - deflater.avail_out);
    };
    // The first holds the stream's header; every later one is the same.
    QByteArray stream = compress(Z_FULL_FLUSH);
    if (mebibytes > 1) {
        stream += compress(Z_FULL_FLUSH).repeated(mebibytes - 1);
    }
    // The end, whose checksum is the one of all the zeros, not of the two
    // MiB deflate saw: a zero byte leaves the sum at 1 and adds it to the
    // second sum.
    stream += compress(Z_FINISH).chopped(4);
    deflateEnd(&deflater);
    const quint64 total = quint64(mebibytes) * mebibyte;
    return stream + bigEndian((total % 65521) << 16 | 1, 4);
}

} // namespace testsupport
