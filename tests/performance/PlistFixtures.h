#pragma once

#include <QByteArray>
#include <QVariant>

// Property-list bytes for fixtures: XML written by hand, binary produced by
// libplist itself from the same Qt values.
namespace plistfixtures {

QByteArray xml(const QByteArray &body);
// Maps, lists, QString, bool, qint64/int, double and QByteArray.
QByteArray binary(const QVariant &value);

} // namespace plistfixtures
