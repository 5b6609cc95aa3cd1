/*
 * Serves bundle values from a map filled by build macros or by the caller; value() hands an entry
 * out as stored, text() filters by type.
 */
#include "platform/BundleInfo.h"

namespace {

QVariantMap builtInValues()
{
    return {
        {BundleInfo::identifierKey, QStringLiteral(ORVELO_BUNDLE_IDENTIFIER)},
        {BundleInfo::shortVersionKey, QStringLiteral(ORVELO_VERSION)},
        {BundleInfo::versionKey, QStringLiteral(ORVELO_BUILD_NUMBER)},
    };
}

} // namespace

BundleInfo::BundleInfo() : m_values(builtInValues()) {}

BundleInfo::BundleInfo(QVariantMap values) : m_values(std::move(values)) {}

const BundleInfo &BundleInfo::main()
{
    static const BundleInfo bundle;
    return bundle;
}

QVariant BundleInfo::value(const QString &key) const
{
    return m_values.value(key);
}

std::optional<QString> BundleInfo::text(const QString &key) const
{
    const QVariant found = m_values.value(key);
    // Nothing is converted: a number 7 comes back from value() but gives none here, as does a
    // missing key.
    if (found.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return found.toString();
}
