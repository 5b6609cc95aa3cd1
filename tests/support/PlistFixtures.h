#pragma once

#include <QByteArray>
#include <QVariant>

// Property-list bytes for fixtures: XML written by hand around a body, and
// binary written from Qt values.
namespace plistfixtures {

QByteArray xml(const QByteArray &body);
// Maps, lists, QString, bool, qint64/int, double, QByteArray and QDateTime.
QByteArray binary(const QVariant &value);

} // namespace plistfixtures
