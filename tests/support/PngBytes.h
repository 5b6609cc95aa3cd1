#pragma once

#include <QByteArray>

// PNG pieces for fixtures: chunks are laid out as a writer lays them out,
// with their CRC.
namespace testsupport {

QByteArray pngChunk(const QByteArray &type, const QByteArray &data);

} // namespace testsupport
