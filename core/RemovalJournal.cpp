#include "core/RemovalJournal.h"

#include "core/ModelsJson.h"
#include "platform/AtomicFile.h"
#include "platform/StandardLocations.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

// How many lines are read between two looks at whether to stop.
constexpr qsizetype linesPerStopCheck = 256;

const auto cleanupStore = "cleanup"_L1;
const auto uninstallStore = "uninstall"_L1;

QJsonObject lineObject(const QUuid &run, QLatin1StringView store, QJsonObject outcome,
                       const std::optional<TrashReservation> &intent)
{
    QJsonObject object{
        {"run"_L1, uuidText(run)},
        {"store"_L1, store},
        {"at"_L1, Date::now().secondsSinceReferenceDate},
        {"outcome"_L1, outcome},
    };
    if (intent) {
        object.insert("intent"_L1, true);
        // As text: a JSON number holds 53 bits, an inode 64.
        QJsonObject trashItem{
            {"device"_L1, QString::number(intent->device)},
            {"inode"_L1, QString::number(intent->inode)},
            {"deletionDate"_L1, intent->deletionDate},
        };
        if (intent->fileSystemId) {
            trashItem.insert("fileSystemId"_L1, QString::number(*intent->fileSystemId));
        }
        if (intent->homeTrash) {
            trashItem.insert("home"_L1, true);
        }
        object.insert("trashItem"_L1, trashItem);
    }
    return object;
}

std::optional<quint64> decimal(const QJsonValue &value)
{
    bool ok = false;
    const quint64 number = value.toString().toULongLong(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

// What an intent line says its rename will leave in the Trash; false for a
// "trashItem" not understood.
bool readTrashItem(const QJsonValue &value, const std::optional<QString> &trashedPath,
                   std::optional<TrashReservation> &reservation)
{
    if (value.isUndefined()) {
        return true;
    }
    const QJsonObject object = value.toObject();
    const std::optional<quint64> device = decimal(object.value("device"_L1));
    const std::optional<quint64> inode = decimal(object.value("inode"_L1));
    const QJsonValue date = object.value("deletionDate"_L1);
    const QJsonValue fileSystemId = object.value("fileSystemId"_L1);
    const std::optional<quint64> id = decimal(fileSystemId);
    const QJsonValue home = object.value("home"_L1);
    if (!device || !inode || !date.isString() || date.toString().isEmpty() || (!fileSystemId.isUndefined() && !id)
        || !(home.isUndefined() || home.isBool())) {
        return false;
    }
    if (trashedPath) {
        reservation = TrashReservation{*trashedPath, *device, *inode, date.toString(), id, home.toBool()};
    }
    return true;
}

// One understood line. Intents and results read alike: an item is told by
// its last line, whichever that is.
struct JournalLine {
    QUuid run;
    Date at;
    std::variant<CleanupOutcome, UninstallOutcome> outcome;
    QString applicationName;
    QString bundleIdentifier;
    bool intent = false;
    // What an intent's rename will leave in the Trash; none on a result and
    // on an intent that does not say.
    std::optional<TrashReservation> reservation;
    // The item's place among its run's, when the line tells.
    qsizetype place = -1;

    QUuid item() const
    {
        return std::visit([](const auto &value) { return value.id; }, outcome);
    }
    JournalItem key() const { return {run, item()}; }
    const std::optional<QString> &trashedPath() const
    {
        return std::visit([](const auto &value) -> const std::optional<QString> & { return value.trashedPath; },
                          outcome);
    }
    const QString &originalPath() const
    {
        return std::visit([](const auto &value) -> const QString & { return value.originalPath; }, outcome);
    }
};

// Whether text that does not parse is a line of ours cut short by a kill:
// every line starts an object, and the parser stops where the text ran
// out, or at most at the start of the literal ("false") cut there.
bool isCutShort(QByteArrayView bytes, const QJsonParseError &error)
{
    constexpr qsizetype longestLiteral = 5;
    return bytes.isEmpty()
        || (bytes.front() == '{' && error.error != QJsonParseError::DeepNesting
            && error.offset >= bytes.size() - longestLiteral);
}

// None for a line not understood; `cutShort` then tells whether it was cut
// short by a kill, rather than a line of a later version or of something
// else, which is never dropped.
std::optional<JournalLine> parseLine(QByteArrayView bytes, bool &cutShort)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
    cutShort = error.error != QJsonParseError::NoError && isCutShort(bytes, error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const std::optional<QUuid> run = uuidFromText(object.value("run"_L1).toString());
    const QJsonValue at = object.value("at"_L1);
    if (!run || !at.isDouble()) {
        return std::nullopt;
    }
    const QString store = object.value("store"_L1).toString();
    const QJsonValue outcome = object.value("outcome"_L1);
    JournalLine line{*run, Date{at.toDouble()}, CleanupOutcome{}, {}, {}, object.value("intent"_L1).toBool(), {}};
    if (const QJsonValue place = object.value("place"_L1); place.isDouble() && place.toDouble() >= 0) {
        line.place = qsizetype(place.toDouble());
    }
    if (store == cleanupStore) {
        const std::optional<CleanupOutcome> decoded = fromJson<CleanupOutcome>(outcome);
        if (!decoded) {
            return std::nullopt;
        }
        line.outcome = *decoded;
    } else {
        const QJsonValue name = object.value("applicationName"_L1);
        const QJsonValue identifier = object.value("bundleIdentifier"_L1);
        const std::optional<UninstallOutcome> decoded = fromJson<UninstallOutcome>(outcome);
        if (store != uninstallStore || !name.isString() || !identifier.isString() || !decoded) {
            return std::nullopt;
        }
        line.outcome = *decoded;
        line.applicationName = name.toString();
        line.bundleIdentifier = identifier.toString();
    }
    if (line.intent && !readTrashItem(object.value("trashItem"_L1), line.trashedPath(), line.reservation)) {
        return std::nullopt;
    }
    return line;
}

// A line of the file as this version reads it: none for one cut short by a
// kill or not understood, and for the latter `foreign` turns true.
std::optional<JournalLine> readLine(const AppendOnlyFile::Reader::Line &text, bool &foreign)
{
    bool cutShort = false;
    std::optional<JournalLine> line = text.tooLong ? std::nullopt : parseLine(text.text, cutShort);
    foreign = foreign || (!line && !cutShort);
    return line;
}

// Adds `line` to the receipt of its run in `receipts`, made at its first line.
template <typename Receipt, typename Outcome>
void collect(QList<Receipt> &receipts, QHash<QUuid, qsizetype> &indexes, const JournalLine &line,
             const Outcome &outcome)
{
    auto found = indexes.constFind(line.run);
    if (found == indexes.cend()) {
        Receipt receipt{};
        receipt.id = line.run;
        receipt.createdAt = line.at;
        if constexpr (std::is_same_v<Receipt, UninstallReceipt>) {
            receipt.applicationName = line.applicationName;
            receipt.bundleIdentifier = line.bundleIdentifier;
        }
        receipts.append(receipt);
        found = indexes.insert(line.run, receipts.size() - 1);
    }
    Receipt &receipt = receipts[*found];
    receipt.outcomes.append(outcome);
    receipt.createdAt = std::max(receipt.createdAt, line.at);
}

} // namespace

RemovalJournal::RemovalJournal(std::optional<QString> path) : m_path(std::move(path)) {}

RemovalJournal::~RemovalJournal()
{
    m_syncer.request_stop();
    if (m_syncer.joinable()) {
        m_syncer.join();
    }
    const std::lock_guard lock(m_mutex);
    syncLocked();
}

std::optional<QString> RemovalJournal::pathIn(const std::optional<QString> &applicationSupport)
{
    if (!applicationSupport || applicationSupport->isEmpty()) {
        return std::nullopt;
    }
    return QString(*applicationSupport + u"/Orvelo Velmor/removals.journal"_s);
}

std::optional<QString> RemovalJournal::standardPath()
{
    return pathIn(StandardLocations::applicationSupport());
}

namespace {

// `place` as the line tells it; none when unknown.
QJsonObject placed(QJsonObject line, qsizetype place)
{
    if (place >= 0) {
        line.insert("place"_L1, double(place));
    }
    return line;
}

// Hands each item of one run its place in the order the run first tells of
// it; the watch of a run is heard on that run's worker thread alone.
class ItemPlaces final {
public:
    qsizetype of(const QUuid &item)
    {
        const auto found = m_places.constFind(item);
        return found != m_places.cend() ? *found : *m_places.insert(item, m_places.size());
    }

private:
    QHash<QUuid, qsizetype> m_places;
};

} // namespace

void RemovalJournal::record(const QUuid &run, const CleanupOutcome &outcome,
                            const std::optional<TrashReservation> &intent, qsizetype place)
{
    append(run, placed(lineObject(run, cleanupStore, toJson(outcome), intent), place));
}

void RemovalJournal::record(const QUuid &run, const QString &applicationName, const QString &bundleIdentifier,
                            const UninstallOutcome &outcome, const std::optional<TrashReservation> &intent,
                            qsizetype place)
{
    QJsonObject object = placed(lineObject(run, uninstallStore, toJson(outcome), intent), place);
    object.insert("applicationName"_L1, applicationName);
    object.insert("bundleIdentifier"_L1, bundleIdentifier);
    append(run, object);
}

RemovalWatch<CleanupOutcome> RemovalJournal::watch(const QUuid &run)
{
    const auto places = std::make_shared<ItemPlaces>();
    return {[this, run, places](const CleanupOutcome &outcome, const TrashReservation &reservation) {
                record(run, outcome, reservation, places->of(outcome.id));
            },
            [this, run, places](const CleanupOutcome &outcome) {
                record(run, outcome, std::nullopt, places->of(outcome.id));
            }};
}

RemovalWatch<UninstallOutcome> RemovalJournal::watch(const QUuid &run, const QString &applicationName,
                                                     const QString &bundleIdentifier)
{
    const auto places = std::make_shared<ItemPlaces>();
    return {[=, this](const UninstallOutcome &outcome, const TrashReservation &reservation) {
                record(run, applicationName, bundleIdentifier, outcome, reservation, places->of(outcome.id));
            },
            [=, this](const UninstallOutcome &outcome) {
                record(run, applicationName, bundleIdentifier, outcome, std::nullopt, places->of(outcome.id));
            }};
}

void RemovalJournal::append(const QUuid &run, const QJsonObject &line)
{
    if (!m_path) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    // Before its first line can be read: a fold never takes a run of ours
    // for one an earlier process left.
    m_ownRuns.insert(run);
    if (!m_file) {
        m_file.emplace(*m_path, 0600, 0755);
    }
    // A line that cannot be written leaves the run's receipt to its end.
    // Compact JSON escapes every newline inside its strings.
    if (const std::optional<PlatformError> error =
            m_file->appendLine(QJsonDocument(line).toJson(QJsonDocument::Compact))) {
        noteFailureLocked(run, *error);
        return;
    }
    m_unsyncedRuns.insert(run);
    if (!m_syncer.joinable()) {
        m_syncer = std::jthread([this](std::stop_token stop) { keepSyncing(stop); });
    }
    m_wake.notify_one();
}

bool RemovalJournal::writes(const QUuid &run) const
{
    const std::lock_guard lock(m_mutex);
    return m_ownRuns.contains(run);
}

void RemovalJournal::sync()
{
    const std::lock_guard lock(m_mutex);
    syncLocked();
}

void RemovalJournal::syncLocked()
{
    if (m_file && !m_unsyncedRuns.isEmpty()) {
        if (const std::optional<PlatformError> error = m_file->sync()) {
            for (const QUuid &run : std::as_const(m_unsyncedRuns)) {
                noteFailureLocked(run, *error);
            }
        }
    }
    m_unsyncedRuns.clear();
    m_lastSync = std::chrono::steady_clock::now();
}

void RemovalJournal::noteFailureLocked(const QUuid &run, const PlatformError &error)
{
    if (!m_failures.contains(run)) {
        m_failures.insert(run, error);
    }
}

std::optional<PlatformError> RemovalJournal::takeFailure(const QUuid &run)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_failures.constFind(run);
    if (found == m_failures.cend()) {
        return std::nullopt;
    }
    const PlatformError error = *found;
    m_failures.erase(found);
    return error;
}

void RemovalJournal::keepSyncing(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (m_wake.wait(lock, stop, [this] { return !m_unsyncedRuns.isEmpty(); })) {
        // At most one flush a second, so a run of many small items does not
        // wait on the disk for each.
        m_wake.wait_until(lock, stop, m_lastSync + syncInterval, [] { return false; });
        syncLocked();
    }
}

std::optional<RemovalJournalContents> RemovalJournal::read(const TrashHolds &inTrash,
                                                          const std::function<bool()> &stopped,
                                                          const std::function<bool(const QUuid &)> &wanted) const
{
    if (!m_path) {
        return RemovalJournalContents{};
    }
    // No lock while reading: lines may be appended meanwhile, and a look
    // into a Trash may take long; the journal's writers never wait for it.
    std::variant<AppendOnlyFile::Reader, AtomicFile::ReadFailure> opened = AppendOnlyFile::Reader::open(*m_path);
    auto *reader = std::get_if<AppendOnlyFile::Reader>(&opened);
    if (!reader) {
        return RemovalJournalContents{};
    }
    qsizetype count = 0;
    const auto stopNow = [&stopped, &count] { return stopped && ++count % linesPerStopCheck == 0 && stopped(); };
    RemovalJournalContents result;
    // Every run of the file, read or not.
    QSet<QUuid> runs;
    QHash<QUuid, bool> wantedRuns;
    // Each item's last line, in the order the items first appear.
    QList<JournalLine> items;
    QHash<JournalItem, qsizetype> itemIndexes;
    bool foreign = false;
    while (const std::optional<AppendOnlyFile::Reader::Line> text = reader->next()) {
        if (stopNow()) {
            return std::nullopt;
        }
        std::optional<JournalLine> line = readLine(*text, foreign);
        if (!line) {
            continue;
        }
        runs.insert(line->run);
        auto isWanted = wantedRuns.constFind(line->run);
        if (isWanted == wantedRuns.cend()) {
            isWanted = wantedRuns.insert(line->run, !wanted || wanted(line->run));
        }
        if (!*isWanted) {
            continue;
        }
        result.runs.insert(line->run);
        if (const auto found = itemIndexes.constFind(line->key()); found != itemIndexes.cend()) {
            items[*found] = std::move(*line);
        } else {
            itemIndexes.insert(line->key(), items.size());
            items.append(std::move(*line));
        }
    }
    if (reader->error()) {
        return RemovalJournalContents{};
    }
    QHash<QUuid, qsizetype> cleanupIndexes;
    QHash<QUuid, qsizetype> uninstallIndexes;
    for (const JournalLine &line : std::as_const(items)) {
        if (stopNow()) {
            return std::nullopt;
        }
        // An intent of a journal that does not say what its rename would
        // leave proves nothing.
        if (!line.trashedPath() || (line.intent && !line.reservation)) {
            continue;
        }
        if (line.reservation) {
            const TrashPresence presence = inTrash(*line.reservation, line.originalPath());
            if (presence == TrashPresence::unseen) {
                result.waiting.insert(line.key());
                continue;
            }
            if (presence == TrashPresence::absent) {
                result.unmoved.append(UnmovedItem{line.run, *line.reservation, line.originalPath()});
                continue;
            }
        }
        if (line.place >= 0) {
            result.places.insert(line.item(), line.place);
        }
        if (const auto *outcome = std::get_if<CleanupOutcome>(&line.outcome)) {
            collect(result.cleanupReceipts, cleanupIndexes, line, *outcome);
        } else {
            collect(result.uninstallReceipts, uninstallIndexes, line, std::get<UninstallOutcome>(line.outcome));
        }
    }
    const std::lock_guard lock(m_mutex);
    m_lastRead.reset();
    if (!foreign) {
        m_lastRead = LastRead{reader->stat(), runs};
    }
    return result;
}

void RemovalJournal::forget(const QSet<QUuid> &runs, const QSet<JournalItem> &keeping)
{
    if (!m_path) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    // The file is replaced or removed by name; the next line opens it anew,
    // and what this one was told so far is on the disk first.
    syncLocked();
    m_file.reset();
    if (const std::optional<LastRead> last = std::exchange(m_lastRead, std::nullopt);
        last && keeping.isEmpty() && runs.contains(last->runs)) {
        const FileStatResult now = readFileStat(*m_path);
        if (now.stat && now.stat->sameItemAndContent(last->file)) {
            (void)AppendOnlyFile(*m_path).remove();
            return;
        }
    }
    // Only this journal rewrites its file, and it holds the lock.
    AtomicFile::removeStaleTemporaries(*m_path);

    std::variant<AppendOnlyFile::Reader, AtomicFile::ReadFailure> opened = AppendOnlyFile::Reader::open(*m_path);
    if (const auto *failure = std::get_if<AtomicFile::ReadFailure>(&opened)) {
        if (failure->problem != AtomicFile::ReadProblem::missing) {
            qWarning("The removal journal is no file of the user's own that only the user may write, or"
                     " cannot be read: it is set aside (%s).",
                     qPrintable(failure->error ? failure->error->description : QString()));
            (void)AtomicFile::setAside(*m_path);
        }
        return;
    }
    AppendOnlyFile::Reader &reader = std::get<AppendOnlyFile::Reader>(opened);
    // Made with the first line kept: a journal left with none is removed.
    std::optional<AtomicFile::Writer> kept;
    bool foreign = false;
    while (const std::optional<AppendOnlyFile::Reader::Line> text = reader.next()) {
        const std::optional<JournalLine> line = readLine(*text, foreign);
        if (!line || (runs.contains(line->run) && !keeping.contains(line->key()))) {
            continue;
        }
        if (!kept) {
            std::variant<AtomicFile::Writer, PlatformError> begun = AtomicFile::Writer::begin(*m_path, 0600, 0755);
            if (!std::holds_alternative<AtomicFile::Writer>(begun)) {
                return;
            }
            kept.emplace(std::move(std::get<AtomicFile::Writer>(begun)));
        }
        if (kept->append(text->text) || kept->append("\n")) {
            return;
        }
    }
    if (reader.error()) {
        return;
    }
    // Lines not understood are not this version's to drop: the journal goes
    // aside whole, and only once that copy is on the disk does the journal
    // give way to what this version still needs. A copy rather than a
    // second name: a kill in between would leave a journal with two names,
    // which is no file of its own.
    std::optional<QString> aside;
    if (foreign) {
        const std::variant<QString, PlatformError> copied = AtomicFile::copyAside(*m_path, "not-understood"_L1, 0600);
        if (!std::holds_alternative<QString>(copied)) {
            return;
        }
        aside = std::get<QString>(copied);
    }
    const std::optional<PlatformError> failed = kept ? kept->commit() : AppendOnlyFile(*m_path).remove();
    // The journal is still whole where it was: a copy left beside it would
    // pile up with every start.
    if (failed && aside) {
        QFile::remove(*aside);
    }
}
