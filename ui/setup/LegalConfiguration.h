#pragma once

#include "core/RawValue.h"
#include "platform/BundleInfo.h"

#include <QString>
#include <QUrl>

#include <optional>

// The public pages (privacy, terms, licence, support, website, safety) come
// from the application's property list, never from the code. Only https
// addresses with a host are taken; anything else leaves the page absent.
struct LegalConfiguration final {
    enum class DistributionChannel {
        direct,
        appStore,
    };

    static inline const QString distributionChannelKey = QStringLiteral("OrveloDistributionChannel");
    static inline const QString appleStandardEULAURLKey = QStringLiteral("OrveloAppleStandardEULAURL");
    static inline const QString customEULAURLKey = QStringLiteral("OrveloCustomEULAURL");
    static inline const QString privacyPolicyURLKey = QStringLiteral("OrveloPrivacyPolicyURL");
    static inline const QString privacyChoicesURLKey = QStringLiteral("OrveloPrivacyChoicesURL");
    static inline const QString websiteTermsURLKey = QStringLiteral("OrveloWebsiteTermsURL");
    static inline const QString supportURLKey = QStringLiteral("OrveloSupportURL");
    static inline const QString websiteURLKey = QStringLiteral("OrveloWebsiteURL");
    static inline const QString safetyURLKey = QStringLiteral("OrveloSafetyURL");

    DistributionChannel distributionChannel = DistributionChannel::direct;
    std::optional<QUrl> appleStandardEULAURL;
    std::optional<QUrl> customEULAURL;
    std::optional<QUrl> privacyPolicyURL;
    std::optional<QUrl> privacyChoicesURL;
    std::optional<QUrl> websiteTermsURL;
    std::optional<QUrl> supportURL;
    std::optional<QUrl> websiteURL;
    std::optional<QUrl> safetyURL;

    // The direct channel with every address absent.
    LegalConfiguration() = default;
    // One key per field; never fails.
    explicit LegalConfiguration(const BundleInfo &bundle);

    // Made from the application's bundle the first time it is asked for;
    // the property list is not read again.
    static const LegalConfiguration &shared();

    // The value under `key` when it is text that parses as a URL whose
    // scheme, lower-cased, is "https" and which has a host.
    static std::optional<QUrl> httpsURL(const BundleInfo &bundle, const QString &key);

    // The address behind "EULA": the store's standard agreement stands in
    // for our own only on the store channel.
    std::optional<QUrl> eulaURL() const;
};

template <>
struct RawValueTable<LegalConfiguration::DistributionChannel> {
    static constexpr std::array entries{
        std::pair{LegalConfiguration::DistributionChannel::direct, "direct"},
        std::pair{LegalConfiguration::DistributionChannel::appStore, "appStore"},
    };
};
