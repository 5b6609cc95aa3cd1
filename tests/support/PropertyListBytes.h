#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QVariant>

// Property-list bytes for fixtures, written the way the platform's own
// writer lays them out. Maps, lists, QString, bool, int/qint64 (integers),
// quint64 (UIDs), double, QByteArray and QDateTime.
namespace testsupport {

QByteArray bigEndian(quint64 value, int width);

// The marker of a counted object (data, strings, arrays, dictionaries):
// the count in the low nibble, or from 15 on in the integer after it.
QByteArray countedMarker(quint8 kind, quint64 count);

// A binary list whose objects lie in `objectArea` (from byte 8, right after
// the header) at the given offsets, as a crafted file may place them.
QByteArray binaryListAt(const QByteArray &objectArea, const QList<quint64> &offsets, int offsetSize,
                        int referenceSize, quint64 top = 0);

// A binary list of the given raw objects in table order, `top` on top;
// every reference in them is `referenceSize` bytes.
QByteArray binaryListOf(const QByteArrayList &objects, int referenceSize = 1, quint64 top = 0);

QByteArray binaryPropertyList(const QVariant &value);
QByteArray xmlPropertyList(const QVariant &value);

} // namespace testsupport
