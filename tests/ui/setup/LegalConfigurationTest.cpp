/*
 * Checks how the legal links and the distribution channel are read from a bundle's key and value
 * pairs. Most tests build a bundle from a map and compare the resulting configuration, often
 * through tables that name each case. Unusable values never raise an error: a bad link becomes no
 * link, and an unknown channel becomes the direct one. The last two tests turn to the
 * application's own bundle, where the identifier and version numbers come from the build and the
 * remaining keys from a property list.
 */
#include "ui/setup/ApplicationBundle.h"
#include "ui/setup/LegalConfiguration.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace Qt::StringLiterals;
using Channel = LegalConfiguration::DistributionChannel;

namespace {

const QString key = u"OrveloPrivacyPolicyURL"_s;

BundleInfo bundleWith(const QVariantMap &values) { return BundleInfo(values); }

} // namespace

TEST(LegalConfigurationTest, HttpsURLAcceptsOnlyHttpsTextWithAHost)
{
    struct Case {
        const char *name;
        QVariant value; // invalid = key missing
        std::optional<QString> expected;
    };
    // The rows go from values that are not text, through accepted spellings, to wrong schemes and
    // absent hosts. The scheme is matched without regard to case and comes back in lower case, as
    // QUrl normalises it. Blanks are not forgiven: one inside the host makes the URL invalid, and
    // one in front is not trimmed.
    const QList<Case> cases{
        {"missing", QVariant(), std::nullopt},
        {"number", QVariant(qint64(42)), std::nullopt},
        {"date", QVariant(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), std::nullopt},
        {"dictionary", QVariantMap{{u"url"_s, u"https://orvelo.example"_s}}, std::nullopt},
        {"empty", u""_s, std::nullopt},
        {"https", u"https://orvelo.example/privacy"_s, u"https://orvelo.example/privacy"_s},
        {"capitals", u"HTTPS://orvelo.example/privacy"_s, u"https://orvelo.example/privacy"_s},
        {"mixed capitals", u"HtTpS://orvelo.example/terms?lang=en"_s,
         u"https://orvelo.example/terms?lang=en"_s},
        {"http", u"http://orvelo.example/privacy"_s, std::nullopt},
        {"relative path", u"orvelo.example/privacy"_s, std::nullopt},
        {"mail address", u"mailto:support@orvelo.example"_s, std::nullopt},
        {"file", u"file:///usr/share/doc/orvelo/privacy.html"_s, std::nullopt},
        {"no host, one slash", u"https:/privacy"_s, std::nullopt},
        {"no host, path only", u"https:privacy"_s, std::nullopt},
        {"empty host", u"https:///privacy"_s, std::nullopt},
        {"rejected by the parser", u"https://orvelo example/privacy"_s, std::nullopt},
        {"not trimmed", u" https://orvelo.example/privacy"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap values;
        // An invalid variant is left out of the map altogether, so that row tests an absent key,
        // not a key with an odd value.
        if (c.value.isValid()) {
            values.insert(key, c.value);
        }
        const auto url = LegalConfiguration::httpsURL(bundleWith(values), key);
        // Once both sides agree on having a value, the expected text can be dereferenced whenever
        // there is a URL.
        ASSERT_EQ(url.has_value(), c.expected.has_value());
        if (url) {
            EXPECT_EQ(url->toString(), *c.expected);
        }
    }
}

TEST(LegalConfigurationTest, ABundleWithoutKeysGivesTheDirectChannelAndNoAddresses)
{
    const LegalConfiguration configuration(bundleWith({}));
    EXPECT_EQ(configuration.distributionChannel, Channel::direct);
    // The derived eulaURL() is checked along with the stored fields: with no custom agreement on
    // the direct channel it has nothing to return.
    for (const auto &address :
         {configuration.appleStandardEULAURL, configuration.customEULAURL,
          configuration.privacyPolicyURL, configuration.privacyChoicesURL,
          configuration.websiteTermsURL, configuration.supportURL, configuration.websiteURL,
          configuration.safetyURL, configuration.eulaURL()}) {
        EXPECT_FALSE(address.has_value());
    }
}

TEST(LegalConfigurationTest, EachFieldReadsItsOwnKey)
{
    // Pairs each key with the field that should receive it, by pointer to member. A new link field
    // needs a row here to be covered.
    const QList<std::pair<QString, std::optional<QUrl> LegalConfiguration::*>> fields{
        {u"OrveloAppleStandardEULAURL"_s, &LegalConfiguration::appleStandardEULAURL},
        {u"OrveloCustomEULAURL"_s, &LegalConfiguration::customEULAURL},
        {u"OrveloPrivacyPolicyURL"_s, &LegalConfiguration::privacyPolicyURL},
        {u"OrveloPrivacyChoicesURL"_s, &LegalConfiguration::privacyChoicesURL},
        {u"OrveloWebsiteTermsURL"_s, &LegalConfiguration::websiteTermsURL},
        {u"OrveloSupportURL"_s, &LegalConfiguration::supportURL},
        {u"OrveloWebsiteURL"_s, &LegalConfiguration::websiteURL},
        {u"OrveloSafetyURL"_s, &LegalConfiguration::safetyURL},
    };
    QVariantMap values;
    for (const auto &[name, field] : fields) {
        // Each link carries its own key as the path, for example /OrveloSupportURL. A field that
        // read a neighbour's key would show the wrong path, which equal links would hide.
        values.insert(name, QString(u"https://orvelo.example/"_s + name));
    }
    const LegalConfiguration configuration(bundleWith(values));
    for (const auto &[name, field] : fields) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE((configuration.*field).has_value());
        EXPECT_EQ((configuration.*field)->path(), QString(u'/' + name));
    }
}

TEST(LegalConfigurationTest, ChannelMatchesTheRawValueExactly)
{
    // Only the exact text appStore selects the store channel. Other capitals, numbers, booleans
    // and an absent key all fall back to direct, so a mistake in the setting cannot turn the store
    // channel on.
    const QList<std::pair<QVariant, Channel>> cases{
        {u"appStore"_s, Channel::appStore},
        {u"direct"_s, Channel::direct},
        {u"AppStore"_s, Channel::direct},
        {u"appstore"_s, Channel::direct},
        {u"Direct"_s, Channel::direct},
        {u""_s, Channel::direct},
        {QVariant(qint64(1)), Channel::direct},
        {QVariant(true), Channel::direct},
        {QVariant(), Channel::direct},
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        QVariantMap values;
        if (value.isValid()) {
            values.insert(u"OrveloDistributionChannel"_s, value);
        }
        EXPECT_EQ(LegalConfiguration(bundleWith(values)).distributionChannel, expected);
    }
}

TEST(LegalConfigurationTest, EULAUsesTheStandardAgreementOnlyOnTheStoreChannel)
{
    const QString standard = u"https://store.example/standard-eula"_s;
    const QString custom = u"https://orvelo.example/eula"_s;
    struct Case {
        const char *channel;
        bool hasStandard;
        bool hasCustom;
        std::optional<QString> expected;
    };
    // All eight combinations of channel and available agreements. A custom agreement wins on both
    // channels. The standard one is used only on the store channel and only when there is no
    // custom one, so a direct build with just the standard link has no agreement to show.
    const QList<Case> cases{
        {"direct", false, false, std::nullopt},
        {"direct", true, false, std::nullopt},
        {"direct", false, true, custom},
        {"direct", true, true, custom},
        {"appStore", false, false, std::nullopt},
        {"appStore", true, false, standard},
        {"appStore", false, true, custom},
        {"appStore", true, true, custom},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " standard=" << c.hasStandard
                                        << " custom=" << c.hasCustom);
        QVariantMap values{{u"OrveloDistributionChannel"_s, QString::fromLatin1(c.channel)}};
        // A link that the row does not have is left out of the map, not entered as empty text.
        if (c.hasStandard) {
            values.insert(u"OrveloAppleStandardEULAURL"_s, standard);
        }
        if (c.hasCustom) {
            values.insert(u"OrveloCustomEULAURL"_s, custom);
        }
        const auto eula = LegalConfiguration(bundleWith(values)).eulaURL();
        ASSERT_EQ(eula.has_value(), c.expected.has_value());
        if (eula) {
            EXPECT_EQ(eula->toString(), *c.expected);
        }
    }
}

TEST(LegalConfigurationTest, TheShippedPropertyListHasEveryKeyEmptyAndTheBuildsVersion)
{
    const BundleInfo &bundle = applicationBundle();
    for (const QString &name :
         {u"OrveloAppleStandardEULAURL"_s, u"OrveloCustomEULAURL"_s, u"OrveloPrivacyPolicyURL"_s,
          u"OrveloPrivacyChoicesURL"_s, u"OrveloWebsiteTermsURL"_s, u"OrveloSupportURL"_s,
          u"OrveloWebsiteURL"_s, u"OrveloSafetyURL"_s, u"OrveloSupportEmail"_s}) {
        SCOPED_TRACE(name.toStdString());
        // Expects a present key with empty text, which is not the same as an absent key. Dropping
        // a key from the property list would therefore fail here.
        EXPECT_EQ(bundle.text(name), std::optional<QString>(QString()));
    }
    EXPECT_EQ(bundle.text(u"OrveloDistributionChannel"_s), std::optional<QString>(u"direct"_s));
    // The identifier and both version numbers are compared with the macros the build defines, so
    // they need no change here when the version goes up.
    EXPECT_EQ(bundle.identifier(), std::optional<QString>(QStringLiteral(ORVELO_BUNDLE_IDENTIFIER)));
    EXPECT_EQ(bundle.text(BundleInfo::shortVersionKey),
              std::optional<QString>(QStringLiteral(ORVELO_VERSION)));
    EXPECT_EQ(bundle.text(BundleInfo::versionKey),
              std::optional<QString>(QStringLiteral(ORVELO_BUILD_NUMBER)));

    const LegalConfiguration &shared = LegalConfiguration::shared();
    // The shared configuration has to reflect the same property list: the direct channel, and no
    // links from the empty entries.
    EXPECT_EQ(shared.distributionChannel, Channel::direct);
    EXPECT_FALSE(shared.supportURL.has_value());
    EXPECT_FALSE(shared.eulaURL().has_value());
    // Compares addresses, since repeated calls must return the same object and not an equal copy.
    EXPECT_EQ(&shared, &LegalConfiguration::shared());
}

TEST(LegalConfigurationTest, TheBuildsIdentifierAndVersionWinOverThePropertyList)
{
    // The first three entries clash with values the build supplies, one of them as a number
    // instead of text. The website has no counterpart in the build and must come through
    // unchanged.
    const QVariantMap list{
        {BundleInfo::identifierKey, u"com.example.other"_s},
        {BundleInfo::shortVersionKey, u"9.9"_s},
        {BundleInfo::versionKey, qint64(99)},
        {u"OrveloWebsiteURL"_s, u"https://orvelo.example"_s},
    };
    const BundleInfo merged = bundleWithPropertyList(QVariant(list));
    EXPECT_EQ(merged.identifier(), std::optional<QString>(QStringLiteral(ORVELO_BUNDLE_IDENTIFIER)));
    EXPECT_EQ(merged.text(BundleInfo::shortVersionKey),
              std::optional<QString>(QStringLiteral(ORVELO_VERSION)));
    EXPECT_EQ(merged.text(BundleInfo::versionKey),
              std::optional<QString>(QStringLiteral(ORVELO_BUILD_NUMBER)));
    EXPECT_EQ(merged.text(u"OrveloWebsiteURL"_s), std::optional<QString>(u"https://orvelo.example"_s));

    // A list that is no dictionary, or none at all, adds nothing.
    for (const auto &root : {std::optional<QVariant>(QVariantList{u"a"_s}),
                             std::optional<QVariant>()}) {
        // Both a root of the wrong type and no root at all must still give a usable bundle that
        // carries the build's identifier.
        const BundleInfo bare = bundleWithPropertyList(root);
        EXPECT_FALSE(bare.value(u"OrveloWebsiteURL"_s).isValid());
        EXPECT_EQ(bare.identifier(), std::optional<QString>(QStringLiteral(ORVELO_BUNDLE_IDENTIFIER)));
    }
}
