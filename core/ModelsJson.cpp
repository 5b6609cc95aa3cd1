/*
 * Converts clean-up findings, outcomes and receipts to JSON objects and back. The toJson()
 * overloads write fields under fixed keys; the fromJson() specialisations read the same keys
 * through one FieldReader per object and pass the built record to finished(), which discards it if
 * any read failed. Both directions must agree on keys and on forms: UUIDs as text, dates as
 * seconds since the reference date, enums as raw values. A changed key or form on one side makes
 * stored records unreadable or silently drops an optional field.
 */
#include "core/ModelsJson.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Reads fields of one object; the first failure sticks, so a decoder can read
// every field and check `ok` once at the end.
class FieldReader final {
public:
    // A value that is no object fails from the start; toObject() then gives an empty object, so
    // the later reads still run harmlessly.
    explicit FieldReader(const QJsonValue &value)
        : m_ok(value.isObject())
        , m_object(value.toObject())
    {
    }

    bool ok() const { return m_ok; }

    // A missing key yields an undefined value, which fails the type check just as a wrong type
    // does. The returned text is then empty and must not be used before ok() is checked.
    QString string(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        require(value.isString());
        return value.toString();
    }

    // A missing key and an explicit null both mean "no value" and are no failure; a value of
    // another type, such as a number, fails the record.
    std::optional<QString> optionalString(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        require(value.isString());
        return value.toString();
    }

    bool boolean(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        require(value.isBool());
        return value.toBool();
    }

    qint64 integer(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        // toInteger gives its fallback for fractions and out-of-range numbers;
        // two different fallbacks tell those apart from a real value.
        const qint64 first = value.toInteger(0);
        // For 2.5 the two calls give 0 and 1, which differ, so the field fails; a stored 0 gives 0
        // both times and passes.
        require(value.isDouble() && first == value.toInteger(1));
        return first;
    }

    QUuid uuid(QLatin1StringView key)
    {
        // A field that is not text fails in string() already; text that is no plain UUID fails in
        // the check below. The null UUID returned then is a filler that finished() throws away.
        const std::optional<QUuid> parsed = uuidFromText(string(key));
        require(parsed.has_value());
        return parsed.value_or(QUuid());
    }

    Date date(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        require(value.isDouble());
        return Date{value.toDouble()};
    }

    std::optional<Date> optionalDate(QLatin1StringView key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        require(value.isDouble());
        return Date{value.toDouble()};
    }

    // Raw text that matches no value of E fails the record instead of falling back to a default;
    // E{} merely fills the field until the record is dropped.
    template <typename E>
    E rawValueOf(QLatin1StringView key)
    {
        const std::optional<E> parsed = fromRawValue<E>(string(key));
        require(parsed.has_value());
        return parsed.value_or(E{});
    }

    template <typename Record>
    QList<Record> list(QLatin1StringView key)
    {
        // A list that cannot be decoded fails the record that holds it, so a receipt never comes
        // back with its outcomes replaced by an empty list.
        std::optional<QList<Record>> parsed = listFromJson<Record>(m_object.value(key));
        require(parsed.has_value());
        return parsed.value_or(QList<Record>());
    }

    // Finding locations are coded as absolute file URL text.
    QString fileUrlPath(QLatin1StringView key)
    {
        const QUrl url(string(key), QUrl::StrictMode);
        require(url.isValid() && url.isLocalFile());
        return url.toLocalFile();
    }

private:
    // Can turn m_ok from true to false but never back, so a good field after a bad one does not
    // hide the failure.
    void require(bool condition) { m_ok = m_ok && condition; }

    bool m_ok;
    QJsonObject m_object;
};

// Call this after the last read: ok() covers just the reads made so far. It is the step that keeps
// filler values from reaching callers.
template <typename Record>
std::optional<Record> finished(const FieldReader &reader, Record record)
{
    if (!reader.ok()) {
        return std::nullopt;
    }
    return record;
}

// Leaves the key out when there is no value, which optionalString() reads back as nullopt. A
// present but empty text is still written.
void insertOptional(QJsonObject &object, QLatin1StringView key, const std::optional<QString> &text)
{
    if (text) {
        object.insert(key, *text);
    }
}

} // namespace

// Gives the 36-character dashed form that uuidFromText() requires; that function takes either
// letter case, so the upper case survives a round trip.
QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(QStringView text)
{
    // QUuid also takes braces and other lengths; only the plain form counts.
    if (text.size() != 36) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The dashes of the 8-4-4-4-12 grouping sit at these indexes.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')
            || (c >= u'A' && c <= u'F');
        // A dash position takes nothing but a dash, and other positions nothing but a hex digit,
        // so a dash at index 9 is refused.
        if (dash ? c != u'-' : !hex) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

QJsonObject toJson(const CleanupFinding &finding)
{
    QJsonObject object{
        {"id"_L1, uuidText(finding.id)},
        {"category"_L1, rawValue(finding.category)},
        {"displayName"_L1, finding.displayName},
        {"url"_L1, QUrl::fromLocalFile(finding.url).toString(QUrl::FullyEncoded)},
        {"size"_L1, finding.size},
        {"reason"_L1, finding.reason},
        {"recommendation"_L1, rawValue(finding.recommendation)},
        {"fileCount"_L1, finding.fileCount},
    };
    // Without a date the key is left out, and optionalDate() reads that as no date.
    if (finding.modifiedAt) {
        object.insert("modifiedAt"_L1, finding.modifiedAt->secondsSinceReferenceDate);
    }
    return object;
}

// Unlike a finding's location, the paths here are written as plain text and read back with
// string() and optionalString(), not as URLs.
QJsonObject toJson(const CleanupOutcome &outcome)
{
    QJsonObject object{
        {"id"_L1, uuidText(outcome.id)},
        {"displayName"_L1, outcome.displayName},
        {"originalPath"_L1, outcome.originalPath},
        {"size"_L1, outcome.size},
        {"succeeded"_L1, outcome.succeeded},
        {"message"_L1, outcome.message},
    };
    insertOptional(object, "trashedPath"_L1, outcome.trashedPath);
    return object;
}

QJsonObject toJson(const CleanupReceipt &receipt)
{
    return QJsonObject{
        {"id"_L1, uuidText(receipt.id)},
        {"createdAt"_L1, receipt.createdAt.secondsSinceReferenceDate},
        {"outcomes"_L1, toJsonArray(receipt.outcomes)},
    };
}

QJsonObject toJson(const UninstallOutcome &outcome)
{
    QJsonObject object{
        {"id"_L1, uuidText(outcome.id)},
        {"displayName"_L1, outcome.displayName},
        {"originalPath"_L1, outcome.originalPath},
        {"succeeded"_L1, outcome.succeeded},
        {"message"_L1, outcome.message},
    };
    insertOptional(object, "trashedPath"_L1, outcome.trashedPath);
    return object;
}

QJsonObject toJson(const UninstallReceipt &receipt)
{
    return QJsonObject{
        {"id"_L1, uuidText(receipt.id)},
        {"applicationName"_L1, receipt.applicationName},
        {"bundleIdentifier"_L1, receipt.bundleIdentifier},
        {"createdAt"_L1, receipt.createdAt.secondsSinceReferenceDate},
        {"outcomes"_L1, toJsonArray(receipt.outcomes)},
    };
}

template <>
std::optional<CleanupFinding> fromJson<CleanupFinding>(const QJsonValue &value)
{
    FieldReader reader(value);
    // Fields are looked up by key, so their order in the JSON does not matter and unknown keys are
    // ignored. The designators must follow the member order of the struct. A missing "modifiedAt"
    // is accepted; a missing "size" fails the finding.
    CleanupFinding finding{
        .id = reader.uuid("id"_L1),
        .category = reader.rawValueOf<CleanupCategory>("category"_L1),
        .displayName = reader.string("displayName"_L1),
        .url = reader.fileUrlPath("url"_L1),
        .size = reader.integer("size"_L1),
        .modifiedAt = reader.optionalDate("modifiedAt"_L1),
        .reason = reader.string("reason"_L1),
        .recommendation = reader.rawValueOf<FindingRecommendation>("recommendation"_L1),
        .fileCount = reader.integer("fileCount"_L1),
    };
    return finished(reader, std::move(finding));
}

template <>
std::optional<CleanupOutcome> fromJson<CleanupOutcome>(const QJsonValue &value)
{
    FieldReader reader(value);
    CleanupOutcome outcome{
        .id = reader.uuid("id"_L1),
        .displayName = reader.string("displayName"_L1),
        .originalPath = reader.string("originalPath"_L1),
        .trashedPath = reader.optionalString("trashedPath"_L1),
        .size = reader.integer("size"_L1),
        .succeeded = reader.boolean("succeeded"_L1),
        .message = reader.string("message"_L1),
    };
    return finished(reader, std::move(outcome));
}

template <>
std::optional<CleanupReceipt> fromJson<CleanupReceipt>(const QJsonValue &value)
{
    // One outcome list that fails to decode loses the whole receipt, its id and date included.
    FieldReader reader(value);
    CleanupReceipt receipt{
        .id = reader.uuid("id"_L1),
        .createdAt = reader.date("createdAt"_L1),
        .outcomes = reader.list<CleanupOutcome>("outcomes"_L1),
    };
    return finished(reader, std::move(receipt));
}

template <>
std::optional<UninstallOutcome> fromJson<UninstallOutcome>(const QJsonValue &value)
{
    // Has no size to read, unlike a CleanupOutcome; a "size" key in the object would be ignored.
    FieldReader reader(value);
    UninstallOutcome outcome{
        .id = reader.uuid("id"_L1),
        .displayName = reader.string("displayName"_L1),
        .originalPath = reader.string("originalPath"_L1),
        .trashedPath = reader.optionalString("trashedPath"_L1),
        .succeeded = reader.boolean("succeeded"_L1),
        .message = reader.string("message"_L1),
    };
    return finished(reader, std::move(outcome));
}

template <>
std::optional<UninstallReceipt> fromJson<UninstallReceipt>(const QJsonValue &value)
{
    FieldReader reader(value);
    UninstallReceipt receipt{
        .id = reader.uuid("id"_L1),
        .applicationName = reader.string("applicationName"_L1),
        .bundleIdentifier = reader.string("bundleIdentifier"_L1),
        .createdAt = reader.date("createdAt"_L1),
        .outcomes = reader.list<UninstallOutcome>("outcomes"_L1),
    };
    // The move leaves the local receipt unusable, so nothing may read it after this call.
    return finished(reader, std::move(receipt));
}
