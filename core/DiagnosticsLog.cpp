/*
 * Keeps a history of app events in memory, mirrors it to a JSON file and turns it into a
 * plain-text report. Construction loads the file; after that, recording drops expired events,
 * appends the new one, cuts the list to its limit and saves the whole list again. A report also
 * drops expired events first, and saves only if some went. These steps share the event list
 * without a lock, so recording, reporting and clearing must happen on the thread that built the
 * log. Without a file path the log works the same but lives in memory only.
 */
#include "core/DiagnosticsLog.h"

#include "platform/AtomicFile.h"
#include "platform/StandardLocations.h"

#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

template <>
struct RawValueTable<DiagnosticsLog::ErrorCategory> {
    static constexpr std::array entries{
        std::pair{DiagnosticsLog::ErrorCategory::network, "network"},
        std::pair{DiagnosticsLog::ErrorCategory::file, "file"},
        std::pair{DiagnosticsLog::ErrorCategory::system, "system"},
        std::pair{DiagnosticsLog::ErrorCategory::app, "app"},
    };
};

namespace {

const QString fallbackBundleIdentifier = u"com.orvelo.velmor"_s;
const QString stagingBundleIdentifier = u"com.orvelo.velmor.staging"_s;
const QString unknownValue = u"unknown"_s;
const QString middleDot = u" \u00B7 "_s;

namespace key {
// encode and decode share these names. A renamed required key makes existing files unreadable,
// while a renamed optional one is silently read as absent.
const QString time = u"time"_s;
const QString action = u"action"_s;
const QString outcome = u"outcome"_s;
const QString results = u"results"_s;
const QString issues = u"issues"_s;
const QString errorCategory = u"errorCategory"_s;
const QString errorCode = u"errorCode"_s;
} // namespace key

// The internet date-time form in UTC, whole seconds. Times from a tampered
// file are pinned to years 1...9999 so the form stays four-digit.
QString isoDateTime(Date date)
{
    constexpr double earliest = -63'113'904'000.0; // 0001-01-01T00:00:00Z
    constexpr double latest = 252'423'993'599.0;   // 9999-12-31T23:59:59Z
    // Floor rather than a cast, so times before 2001 round the same way as later ones: -0.5
    // becomes -1, which prints as 2000-12-31T23:59:59Z.
    double seconds = std::floor(date.secondsSinceReferenceDate);
    if (!(seconds >= earliest)) { // also catches NaN
        seconds = earliest;
    }
    seconds = std::min(seconds, latest);
    const qint64 unixSeconds = qint64(seconds) + qint64(Date::referenceDateUnixSeconds);
    return QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC).toString(Qt::ISODate);
}

// A missing key (or null) is absent; anything but a whole number that fits
// a 64-bit integer makes the file unreadable.
bool readOptionalInteger(const QJsonObject &object, const QString &name, std::optional<qint64> &out)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isDouble()) {
        return false;
    }
    // toInteger gives back its default when the number is not a whole 64-bit value, so two
    // different defaults tell a real 0 from a misfit: 2.5 yields 0 and then 1 and is rejected,
    // while 0 yields 0 twice and passes.
    const qint64 integer = value.toInteger(0);
    if (integer == 0 && value.toInteger(1) != 0) {
        return false;
    }
    out = integer;
    return true;
}

template <typename E>
bool readRequiredRaw(const QJsonObject &object, const QString &name, E &out)
{
    const QJsonValue value = object.value(name);
    if (!value.isString()) {
        return false;
    }
    const std::optional<E> parsed = fromRawValue<E>(value.toString());
    if (!parsed) {
        return false;
    }
    out = *parsed;
    return true;
}

template <typename E>
bool readOptionalRaw(const QJsonObject &object, const QString &name, std::optional<E> &out)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    E parsed{};
    if (!readRequiredRaw(object, name, parsed)) {
        return false;
    }
    out = parsed;
    return true;
}

} // namespace

// The first caller's thread becomes the owner, so the first call has to come from the thread that
// will go on using the log.
DiagnosticsLog &DiagnosticsLog::shared()
{
    static DiagnosticsLog log(defaultFile());
    return log;
}

DiagnosticsLog::DiagnosticsLog(std::optional<QString> file, BundleInfo bundle,
                               SystemInfo::OperatingSystemVersion system)
    : m_file(std::move(file)), m_bundle(std::move(bundle)), m_system(std::move(system)),
      m_owner(QThread::currentThread())
{
    load();
}

void DiagnosticsLog::requireOwnerThread() const
{
    if (QThread::currentThread() != m_owner) {
        qFatal("the diagnostics log was touched off the thread that owns it");
    }
}

std::optional<QString> DiagnosticsLog::defaultFile()
{
    const bool testRun = SystemInfo::environmentContains(u"XCTestConfigurationFilePath"_s)
        || SystemInfo::environmentContains(u"XCTestSessionIdentifier"_s);
    // A test run gets no file, so tests neither load nor overwrite the user's saved events.
    if (testRun) {
        return std::nullopt;
    }
    return defaultFile(false, StandardLocations::applicationSupport(), BundleInfo::main());
}

std::optional<QString> DiagnosticsLog::defaultFile(bool testRun,
                                                   const std::optional<QString> &applicationSupport,
                                                   const BundleInfo &bundle)
{
    if (testRun || !applicationSupport) {
        return std::nullopt;
    }
    QString folder = bundle.identifier().value_or(fallbackBundleIdentifier);
    // An empty identifier would put the folder straight into the base.
    if (folder.isEmpty()) {
        folder = fallbackBundleIdentifier;
    }
    return QString(*applicationSupport + u'/' + folder + u"/Diagnostics/recent-events.json");
}

// Only the category and code of an error are kept; its description is dropped. Age is measured
// from `at`, not from the clock, so an `at` far ahead would expire older events.
void DiagnosticsLog::record(DiagnosticAction action, DiagnosticOutcome outcome,
                            std::optional<qint64> results, std::optional<qint64> issues,
                            const std::optional<PlatformError> &error, Date at)
{
    requireOwnerThread();
    trim(at);
    Event event;
    event.time = at;
    event.action = action;
    event.outcome = outcome;
    event.results = results;
    event.issues = issues;
    if (error) {
        event.errorCategory = categoryOf(*error);
        event.errorCode = error->code;
    }
    m_events.push_back(event);
    keepNewest();
    persist();
}

// Failures decide first: 5 moved and 0 failed is completed, and so is 0 and 0; 0 moved and 3
// failed is failed; 2 moved and 1 failed stays partial.
void DiagnosticsLog::recordRemoval(DiagnosticAction action, qint64 moved, qint64 failed)
{
    DiagnosticOutcome outcome = DiagnosticOutcome::partial;
    if (failed == 0) {
        outcome = DiagnosticOutcome::completed;
    } else if (moved == 0) {
        outcome = DiagnosticOutcome::failed;
    }
    record(action, outcome, moved, failed, std::nullopt, Date::now());
}

QString DiagnosticsLog::report(Date at)
{
    requireOwnerThread();
    // Expired events must leave the file as well as the report; with nothing removed, the file
    // needs no new save.
    if (trim(at) > 0) {
        persist();
    }

    const QString shortVersion = m_bundle.text(BundleInfo::shortVersionKey).value_or(unknownValue);
    const QString build = m_bundle.text(BundleInfo::versionKey).value_or(unknownValue);
    // A bundle without an identifier compares unequal and so reports as Main.
    const QString channel =
        m_bundle.identifier() == stagingBundleIdentifier ? u"Staging"_s : u"Main"_s;
    const QString systemVersion = QString::number(m_system.major) + u'.'
        + QString::number(m_system.minor) + u'.' + QString::number(m_system.patch);

    QStringList lines{
        u"Orvelo diagnostic report"_s + middleDot + u"format 1"_s,
        u"Generated "_s + isoDateTime(at),
        u"App "_s + shortVersion + u" (build "_s + build + u')' + middleDot + channel,
        m_system.name + u' ' + systemVersion + middleDot + m_system.architecture,
        QString(),
        u"Recent events (UTC)"_s,
    };
    for (const Event &event : m_events) {
        lines.append(eventLine(event));
    }
    if (m_events.empty()) {
        lines.append(u"No recent events."_s);
    }
    return lines.join(u'\n') + u'\n';
}

void DiagnosticsLog::clear()
{
    requireOwnerThread();
    m_events.clear();
    // Writes an empty array over the old events; without this save they would return at the next
    // load.
    persist();
}

DiagnosticsLog::ErrorCategory DiagnosticsLog::categoryOf(const PlatformError &error)
{
    switch (error.domain) {
    case PlatformError::Domain::network:
        return ErrorCategory::network;
    case PlatformError::Domain::file:
        return ErrorCategory::file;
    case PlatformError::Domain::posix:
        return ErrorCategory::system;
    case PlatformError::Domain::app:
    case PlatformError::Domain::cancelled:
        break;
    }
    return ErrorCategory::app;
}

// Fields are split by two spaces and absent ones are left out, so a removal at reference second 0
// reads "2001-01-01T00:00:00Z  uninstall  partial  results=2  issues=1".
QString DiagnosticsLog::eventLine(const Event &event)
{
    QString line = isoDateTime(event.time) + u"  "_s + rawValue(event.action) + u"  "_s
        + rawValue(event.outcome);
    if (event.results) {
        line += u"  results="_s + QString::number(*event.results);
    }
    if (event.issues) {
        line += u"  issues="_s + QString::number(*event.issues);
    }
    // A loaded file may hold one without the other; a category or code alone is not printed.
    if (event.errorCategory && event.errorCode) {
        line += u"  "_s + rawValue(*event.errorCategory) + u'=' + QString::number(*event.errorCode);
    }
    return line;
}

// All or nothing: one event that cannot be read rejects the whole file, rather than giving a
// history with gaps. Keys it does not know are ignored.
std::optional<std::vector<DiagnosticsLog::Event>> DiagnosticsLog::decode(const QByteArray &data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = document.array();
    std::vector<Event> events;
    events.reserve(std::size_t(array.size()));
    for (const QJsonValue &element : array) {
        if (!element.isObject()) {
            return std::nullopt;
        }
        const QJsonObject object = element.toObject();
        Event event;
        const QJsonValue time = object.value(key::time);
        if (!time.isDouble()) {
            return std::nullopt;
        }
        event.time = Date::fromSecondsSinceReferenceDate(time.toDouble());
        const bool readable = readRequiredRaw(object, key::action, event.action)
            && readRequiredRaw(object, key::outcome, event.outcome)
            && readOptionalInteger(object, key::results, event.results)
            && readOptionalInteger(object, key::issues, event.issues)
            && readOptionalRaw(object, key::errorCategory, event.errorCategory)
            && readOptionalInteger(object, key::errorCode, event.errorCode);
        if (!readable) {
            return std::nullopt;
        }
        events.push_back(event);
    }
    return events;
}

// Absent values get no key at all, which decode reads back as absent. The time goes in as the raw
// double, so its fraction survives.
QByteArray DiagnosticsLog::encode(const std::vector<Event> &events)
{
    QJsonArray array;
    for (const Event &event : events) {
        QJsonObject object{
            {key::time, event.time.secondsSinceReferenceDate},
            {key::action, rawValue(event.action)},
            {key::outcome, rawValue(event.outcome)},
        };
        if (event.results) {
            object.insert(key::results, *event.results);
        }
        if (event.issues) {
            object.insert(key::issues, *event.issues);
        }
        if (event.errorCategory) {
            object.insert(key::errorCategory, rawValue(*event.errorCategory));
        }
        if (event.errorCode) {
            object.insert(key::errorCode, *event.errorCode);
        }
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void DiagnosticsLog::load()
{
    if (!m_file) {
        return;
    }
    // Left by a save ended before its rename; nothing saves before the load.
    AtomicFile::removeStaleTemporaries(*m_file);
    const AtomicFile::ReadResult read = AtomicFile::readBounded(*m_file, maximumFileBytes);
    const QByteArray *data = std::get_if<QByteArray>(&read);
    // With no bytes to decode the log starts empty, and the next successful save replaces whatever
    // is there.
    if (!data) {
        return;
    }
    if (std::optional<std::vector<Event>> decoded = decode(*data)) {
        m_events = std::move(*decoded);
        // The file may hold more events than the limit. Age is not checked here: expired events
        // stay until the next record or report.
        keepNewest();
    }
}

qsizetype DiagnosticsLog::trim(Date at)
{
    const Date cutoff = at.addingSeconds(-retentionSeconds);
    // Checks the whole list, since callers choose `at` and the events need not be in time order.
    // An event exactly at the cutoff stays.
    const auto removed = std::erase_if(m_events, [&](const Event &event) {
        return event.time < cutoff;
    });
    return qsizetype(removed);
}

void DiagnosticsLog::keepNewest()
{
    if (qsizetype(m_events.size()) > maximumEvents) {
        // New events go in at the back, so the surplus is cut from the front: the oldest by
        // arrival, not by their time.
        m_events.erase(m_events.begin(), m_events.end() - maximumEvents);
    }
}

void DiagnosticsLog::persist()
{
    if (!m_file) {
        return;
    }
    // writeStore returns a value on failure, so m_canPersist tells whether the latest save worked.
    // A failed save leaves the events in memory, and the next one writes the full list again. The
    // modes limit access to the owner.
    m_canPersist = !AtomicFile::writeStore(*m_file, encode(m_events), 0600, 0700).has_value();
}
