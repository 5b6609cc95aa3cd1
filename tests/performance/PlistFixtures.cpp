/*
 * Builds property-list bytes for tests in two ways. The XML form wraps a hand-written body in the
 * standard header and footer without checking it, so tests can also pass broken markup. The binary
 * form turns a QVariant tree into libplist nodes recursively, serialises them and copies the
 * result into a QByteArray.
 */
#include "PlistFixtures.h"

#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdlib>

namespace plistfixtures {

namespace {

// Returns a node that the caller owns. Once put into a dictionary or array it belongs to that
// container, so freeing the root frees the whole tree.
plist_t node(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_dict_set_item(dict, it.key().toUtf8().constData(), node(it.value()));
        }
        return dict;
    }
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList()) {
            plist_array_append_item(array, node(item));
        }
        return array;
    }
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        // A negative number travels as its 64-bit pattern: -3 is passed as 2^64 - 3.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    default:
        // Types without a case of their own are written as their string form.
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

} // namespace

QByteArray xml(const QByteArray &body)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
)") + body + "\n</plist>\n";
}

QByteArray binary(const QVariant &value)
{
    plist_t root = node(value);
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // Copies the bytes, so the library's buffer can be freed next.
    QByteArray result(bytes, qsizetype(length));
    std::free(bytes);
    plist_free(root);
    return result;
}

} // namespace plistfixtures
