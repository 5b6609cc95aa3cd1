#include "ui/setup/ApplicationBundle.h"

#include "platform/PropertyList.h"

#include <QFile>

// The property list is compiled into the static UI library; without this
// reference the linker drops it. Q_INIT_RESOURCE must be outside any namespace.
static std::optional<QVariant> readShippedPropertyList()
{
    Q_INIT_RESOURCE(resources);
    QFile file(QStringLiteral(":/Info.plist"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > PropertyList::maximumFileSize) {
        return std::nullopt;
    }
    return PropertyList::parse(file.readAll());
}

BundleInfo bundleWithPropertyList(const std::optional<QVariant> &propertyList)
{
    QVariantMap values;
    if (propertyList && propertyList->typeId() == QMetaType::QVariantMap) {
        values = propertyList->toMap();
    }
    // The build's identifier and version win, so a stale list cannot
    // contradict the binary it ships with.
    const BundleInfo built;
    for (const QString &key :
         {BundleInfo::identifierKey, BundleInfo::shortVersionKey, BundleInfo::versionKey}) {
        values.insert(key, built.value(key));
    }
    return BundleInfo(std::move(values));
}

const BundleInfo &applicationBundle()
{
    static const BundleInfo bundle = bundleWithPropertyList(readShippedPropertyList());
    return bundle;
}
