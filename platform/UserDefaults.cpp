/*
 * Gives typed access to settings stored as JSON values, kept either in memory or in a JSON file.
 * The typed getters and setters go through the virtual value() and setValue(), so a store supplies
 * just those two. The file store loads once, in its constructor, and answers reads from memory
 * afterwards. A change updates memory, then the disk, then emits valueChanged, so listeners read
 * the new value even when saving failed.
 */
#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <variant>

UserDefaults::~UserDefaults() = default;

bool UserDefaults::boolValue(const QString &key) const
{
    const QJsonValue stored = value(key);
    return stored.isBool() && stored.toBool();
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isString()) {
        return std::nullopt;
    }
    return stored.toString();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString &key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    const QJsonArray elements = stored.toArray();
    for (const QJsonValue &element : elements) {
        // One element that is not text rejects the whole list: ["a", 1] gives nothing, not ["a"].
        // An empty array gives an empty list, unlike an absent key.
        if (!element.isString()) {
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

void UserDefaults::setBool(const QString &key, bool value) { setValue(key, QJsonValue(value)); }

void UserDefaults::setString(const QString &key, const QString &value) { setValue(key, QJsonValue(value)); }

void UserDefaults::setStringList(const QString &key, const QStringList &value)
{
    setValue(key, QJsonArray::fromStringList(value));
}

QJsonValue InMemoryUserDefaults::value(const QString &key) const
{
    return m_values.contains(key) ? m_values.value(key) : QJsonValue(QJsonValue::Undefined);
}

void InMemoryUserDefaults::setValue(const QString &key, const QJsonValue &value)
{
    // QJsonObject removes the key when the value is Undefined, so passing that clears a setting.
    m_values.insert(key, value);
    Q_EMIT valueChanged(key);
}

namespace {

// Bounds both the load and the check before the first save, so the two judge the file by the same
// limit.
constexpr qint64 maximumDefaultsBytes = 1024 * 1024;

// Nothing for malformed JSON or for a top level that is not an object, such as [1].
std::optional<QJsonObject> decode(const QByteArray &contents)
{
    const QJsonDocument document = QJsonDocument::fromJson(contents);
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

} // namespace

FileUserDefaults::FileUserDefaults(QString path, QObject *parent)
    : FileUserDefaults(std::move(path), AtomicFile::readBounded, parent)
{
}

FileUserDefaults::FileUserDefaults(QString path, Reader reader, QObject *parent)
    : UserDefaults(parent), m_path(std::move(path)), m_read(std::move(reader))
{
    // Left by a save ended before its rename; nothing saves before the load.
    AtomicFile::removeStaleTemporaries(m_path);
    const AtomicFile::ReadResult read = m_read(m_path, maximumDefaultsBytes);
    if (const auto *bytes = std::get_if<QByteArray>(&read)) {
        m_values = decode(*bytes).value_or(QJsonObject());
    }
}

QString FileUserDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/" ORVELO_BUNDLE_IDENTIFIER "/defaults.json");
}

QJsonValue FileUserDefaults::value(const QString &key) const
{
    return m_values.contains(key) ? m_values.value(key) : QJsonValue(QJsonValue::Undefined);
}

void FileUserDefaults::setValue(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    // A file that read as empty may still hold the approved folders and the
    // setup flag: it is set aside once, and while that fails nothing is
    // saved over it. A failed write keeps the value for this run; nothing
    // waits on the result.
    if (!m_fileChecked) {
        // Reads the file again, so the decision rests on what is there at the first change, not at
        // construction. While this returns false, the next change tries again.
        m_fileChecked = AtomicFile::setAsideIfUnusable(
            m_path, m_read(m_path, maximumDefaultsBytes),
            [](const QByteArray &contents) { return decode(contents).has_value(); });
    }
    if (m_fileChecked) {
        (void)AtomicFile::writeStore(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    }
    Q_EMIT valueChanged(key);
}
