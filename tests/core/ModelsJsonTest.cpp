/*
 * Checks the JSON form of the cleanup and uninstall records, in both directions. Sample builders
 * make valid records, toJson writes them, and roundTrip passes them through compact text before
 * fromJson reads them back. Reading is all or nothing: fromJson and listFromJson return an empty
 * optional when a required part is absent or has the wrong type, and a failure in a nested record
 * fails the one around it. The negative tests therefore start from a valid object and spoil a
 * single thing.
 */
#include "core/ModelsJson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Each call makes a new id, so two samples are never equal; a test that compares has to keep the
// record it started from.
CleanupOutcome sampleOutcome(std::optional<QString> trashedPath = std::nullopt)
{
    return CleanupOutcome{.id = QUuid::createUuid(),
                          .displayName = u"Report “crash”.ips"_s,
                          .originalPath = u"/home/u/Library/Logs/a.log"_s,
                          .trashedPath = std::move(trashedPath),
                          .size = 9'007'199'254'740'993, // beyond double precision
                          .succeeded = true,
                          .message = u"Moved to Trash"_s};
}

// The values are chosen to be awkward: the path has spaces, a # and a non-ASCII letter, and the
// date has a fraction that must survive as text.
CleanupFinding sampleFinding()
{
    return CleanupFinding{.id = QUuid::createUuid(),
                          .category = CleanupCategory::downloadedInstallers,
                          .displayName = u"Tool 2.dmg"_s,
                          .url = u"/home/u/Downloads/Tool 2 #1 ü.dmg"_s,
                          .size = 123'456'789,
                          .modifiedAt = Date{757'382'400.123456789},
                          .reason = u"Old installer."_s,
                          .recommendation = FindingRecommendation::recommended,
                          .fileCount = 1};
}

QJsonObject parsed(const QByteArray &json)
{
    // Text that does not parse gives an empty object, which then fails in fromJson for want of its
    // required keys.
    return QJsonDocument::fromJson(json).object();
}

// Through text, as the files are.
template <typename Record>
std::optional<Record> roundTrip(const Record &record)
{
    // Going through text matters: the size 9007199254740993 is 2^53 + 1, and a detour through
    // double would turn it into 9007199254740992.
    const QByteArray text = QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact);
    return fromJson<Record>(QJsonDocument::fromJson(text).object());
}

} // namespace

TEST(ModelsJsonTest, UuidTextIsUpperCase36Characters)
{
    const QUuid id = QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    EXPECT_EQ(uuidText(id), u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
    // Reading accepts lower case, although writing gives upper case.
    EXPECT_EQ(uuidFromText(u"0f8fad5b-d9cb-469f-a165-70867728950e"), id);
    // Only the 36-character form with hyphens is accepted. QUuid's own parser also takes braces,
    // so uuidFromText has to be stricter than it.
    for (const QString &bad : {u"{0F8FAD5B-D9CB-469F-A165-70867728950E}"_s,
                               u"0F8FAD5BD9CB469FA16570867728950E"_s,
                               u"0F8FAD5B-D9CB-469F-A165-70867728950G"_s, u""_s}) {
        EXPECT_FALSE(uuidFromText(bad)) << bad.toStdString();
    }
}

TEST(ModelsJsonTest, RecordsRoundTripExactly)
{
    const CleanupFinding finding = sampleFinding();
    // roundTrip returns an optional, and an empty one is not equal to any record, so a failed read
    // fails this check too.
    EXPECT_EQ(roundTrip(finding), finding);
    CleanupFinding undated = finding;
    undated.modifiedAt.reset();
    EXPECT_EQ(roundTrip(undated), undated);

    // One outcome has a trashed path and the other has none, so both forms pass through the nested
    // list.
    const CleanupReceipt receipt{QUuid::createUuid(), Date{788'000'000.000123},
                                 {sampleOutcome(u"/home/u/.local/share/Trash/files/a.log"_s),
                                  sampleOutcome()}};
    EXPECT_EQ(roundTrip(receipt), receipt);

    // The date is negative, before the reference date, and must keep its sign and fraction.
    const UninstallReceipt uninstall{
        QUuid::createUuid(), u"App"_s, u"com.example.app"_s, Date{-1.5},
        {UninstallOutcome{QUuid::createUuid(), u"App"_s, u"/Applications/App.app"_s,
                          u"/t/App.app"_s, true, u"Moved to Trash"_s},
         UninstallOutcome{QUuid::createUuid(), u"Prefs"_s, u"/p"_s, std::nullopt, false,
                          u"No."_s}}};
    EXPECT_EQ(roundTrip(uninstall), uninstall);
}

TEST(ModelsJsonTest, WritesTheDocumentedKeysAndForms)
{
    const CleanupFinding finding = sampleFinding();
    const QJsonObject object = toJson(finding);
    EXPECT_EQ(object.value("id"_L1).toString(), uuidText(finding.id));
    EXPECT_EQ(object.value("category"_L1).toString(), u"downloadedInstallers"_s);
    EXPECT_EQ(object.value("recommendation"_L1).toString(), u"recommended"_s);
    // Reserved and non-ASCII characters are percent-encoded. An unencoded # would start a
    // fragment, and the path would end at "Tool 2 " when read back.
    EXPECT_EQ(object.value("url"_L1).toString(),
              u"file:///home/u/Downloads/Tool%202%20%231%20%C3%BC.dmg"_s);
    // The exact number of keys catches a field that is added to the format without a change here.
    EXPECT_EQ(object.keys().size(), 9);

    // An absent optional is left out, never written as null.
    const QJsonObject outcome = toJson(sampleOutcome());
    EXPECT_FALSE(outcome.contains("trashedPath"_L1));
    // QJsonObject returns its keys sorted, so this list is alphabetical and not in field order.
    EXPECT_EQ(outcome.keys(), (QStringList{u"displayName"_s, u"id"_s, u"message"_s,
                                           u"originalPath"_s, u"size"_s, u"succeeded"_s}));
    EXPECT_FALSE(toJson(UninstallOutcome{}).contains("size"_L1));
}

TEST(ModelsJsonTest, ReadingIgnoresUnknownKeysAndTakesNullAsAbsent)
{
    // The closing brace is left off on purpose; each use below appends one more key and then the
    // brace.
    const QByteArray base = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","displayName":"a",
        "originalPath":"/a","size":5,"succeeded":false,"message":"m")";
    const auto extra = fromJson<CleanupOutcome>(parsed(base + R"(,"colour":"red"})"));
    ASSERT_TRUE(extra);
    EXPECT_FALSE(extra->trashedPath);
    const auto nullPath = fromJson<CleanupOutcome>(parsed(base + R"(,"trashedPath":null})"));
    ASSERT_TRUE(nullPath);
    EXPECT_FALSE(nullPath->trashedPath);
    // An unknown key and a null optional both leave no trace in the record, so the two results are
    // equal.
    EXPECT_EQ(*extra, *nullPath);
    // An integral number is a fine date.
    const auto receipt = fromJson<CleanupReceipt>(
        parsed(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","createdAt":12,"outcomes":[]})"));
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->createdAt, Date{12});
}

TEST(ModelsJsonTest, EveryDecodingFailureClassFailsTheRecord)
{
    const QJsonObject finding = toJson(sampleFinding());
    struct Case {
        const char *name;
        QLatin1StringView key;
        QJsonValue value; // undefined removes the key
    };
    // Each case changes one key of a valid finding. Values are not converted: "12" is no integer,
    // 1.5 is not rounded, and 1e19 lies above the 64-bit limit of about 9.22e18. An optional field
    // may be absent, but a modifiedAt of the wrong type still fails the record.
    const Case cases[] = {
        {"missing required", "reason"_L1, QJsonValue::Undefined},
        {"null required", "displayName"_L1, QJsonValue::Null},
        {"string for integer", "size"_L1, u"12"_s},
        {"fraction for integer", "fileCount"_L1, 1.5},
        {"integer beyond 64 bits", "size"_L1, 1e19},
        {"number for string", "reason"_L1, 3},
        {"string for date", "modifiedAt"_L1, u"2024-01-01"_s},
        {"bad uuid", "id"_L1, u"not-a-uuid"_s},
        {"uuid with braces", "id"_L1, u"{0F8FAD5B-D9CB-469F-A165-70867728950E}"_s},
        {"unknown category", "category"_L1, u"DeveloperCaches"_s},
        {"unknown recommendation", "recommendation"_L1, u"maybe"_s},
        {"url not a file url", "url"_L1, u"https://example.com/a.dmg"_s},
    };
    for (const Case &c : cases) {
        QJsonObject broken = finding;
        if (c.value.isUndefined()) {
            broken.remove(c.key);
        } else {
            broken.insert(c.key, c.value);
        }
        EXPECT_FALSE(fromJson<CleanupFinding>(broken)) << c.name;
    }
    // The unchanged object must decode; otherwise the failures in the loop would prove nothing
    // about the changed keys.
    EXPECT_TRUE(fromJson<CleanupFinding>(finding));
    EXPECT_FALSE(fromJson<CleanupFinding>(QJsonValue(u"text"_s)));
    // An array holding one valid finding is not unwrapped.
    EXPECT_FALSE(fromJson<CleanupFinding>(QJsonArray{finding}));
}

TEST(ModelsJsonTest, OneBadOutcomeFailsTheReceiptAndTheArray)
{
    QJsonObject badOutcome = toJson(sampleOutcome());
    badOutcome.remove("message"_L1);
    const QJsonObject goodReceipt = toJson(
        CleanupReceipt{QUuid::createUuid(), Date{1}, {sampleOutcome()}});
    QJsonObject badReceipt = goodReceipt;
    // The good outcome comes first, so reading has to go on past it and must not return the part
    // that succeeded.
    badReceipt.insert("outcomes"_L1, QJsonArray{toJson(sampleOutcome()), badOutcome});

    EXPECT_TRUE(listFromJson<CleanupReceipt>(QJsonArray{goodReceipt}));
    EXPECT_FALSE(fromJson<CleanupReceipt>(badReceipt));
    // The valid receipt is not returned on its own: one bad entry fails the whole list.
    EXPECT_FALSE(listFromJson<CleanupReceipt>(QJsonArray{goodReceipt, badReceipt}));
    EXPECT_FALSE(listFromJson<CleanupReceipt>(QJsonObject{}));

    // Outcomes must be an array; an empty object is not taken as an empty list.
    QJsonObject wrongOutcomes = goodReceipt;
    wrongOutcomes.insert("outcomes"_L1, QJsonObject{});
    EXPECT_FALSE(fromJson<CleanupReceipt>(wrongOutcomes));

    QJsonObject uninstall = toJson(UninstallReceipt{QUuid::createUuid(), u"A"_s, u"a"_s,
                                                    Date{1}, {}});
    // An empty list of outcomes is valid, so the failure below comes from the null alone.
    EXPECT_TRUE(fromJson<UninstallReceipt>(uninstall));
    // bundleIdentifier is required, and null counts as absent.
    uninstall.insert("bundleIdentifier"_L1, QJsonValue::Null);
    EXPECT_FALSE(fromJson<UninstallReceipt>(uninstall));
}
