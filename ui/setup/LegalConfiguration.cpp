/*
 * Fills the configuration from the bundle's property list by walking a table that pairs each key
 * with the field it sets. Every address passes through httpsURL(), so a bad entry costs only its
 * own page. shared() does this once for the application's bundle, and eulaURL() then chooses
 * between two of the stored addresses.
 */
#include "ui/setup/LegalConfiguration.h"

#include "ui/setup/ApplicationBundle.h"

#include <array>

namespace {

using AddressField = std::optional<QUrl> LegalConfiguration::*;

struct AddressKey {
    const QString *key;
    AddressField field;
};

// A new page needs a row here, or its field stays absent. The array size must match the rows: a
// spare element would hold a null key, which the constructor dereferences.
const std::array<AddressKey, 8> &addressKeys()
{
    static const std::array<AddressKey, 8> keys{{
        {&LegalConfiguration::appleStandardEULAURLKey, &LegalConfiguration::appleStandardEULAURL},
        {&LegalConfiguration::customEULAURLKey, &LegalConfiguration::customEULAURL},
        {&LegalConfiguration::privacyPolicyURLKey, &LegalConfiguration::privacyPolicyURL},
        {&LegalConfiguration::privacyChoicesURLKey, &LegalConfiguration::privacyChoicesURL},
        {&LegalConfiguration::websiteTermsURLKey, &LegalConfiguration::websiteTermsURL},
        {&LegalConfiguration::supportURLKey, &LegalConfiguration::supportURL},
        {&LegalConfiguration::websiteURLKey, &LegalConfiguration::websiteURL},
        {&LegalConfiguration::safetyURLKey, &LegalConfiguration::safetyURL},
    }};
    return keys;
}

} // namespace

LegalConfiguration::LegalConfiguration(const BundleInfo &bundle)
{
    // A channel that matches no known name counts as direct.
    distributionChannel = fromRawValue<DistributionChannel>(
                              bundle.text(distributionChannelKey).value_or(QString()))
                              .value_or(DistributionChannel::direct);
    for (const AddressKey &entry : addressKeys()) {
        this->*entry.field = httpsURL(bundle, *entry.key);
    }
}

const LegalConfiguration &LegalConfiguration::shared()
{
    static const LegalConfiguration configuration(applicationBundle());
    return configuration;
}

std::optional<QUrl> LegalConfiguration::httpsURL(const BundleInfo &bundle, const QString &key)
{
    const std::optional<QString> text = bundle.text(key);
    if (!text) {
        return std::nullopt;
    }
    // Strict parsing: the tolerant mode would quietly repair what the
    // platform's parser rejects (spaces, stray percent signs).
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

// A custom agreement wins on both channels. Without one, the store channel yields the standard
// address and the direct channel yields none, even if the standard address is configured.
std::optional<QUrl> LegalConfiguration::eulaURL() const
{
    if (distributionChannel == DistributionChannel::appStore) {
        return customEULAURL ? customEULAURL : appleStandardEULAURL;
    }
    return customEULAURL;
}
