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
    for (const QJsonValue &element : stored.toArray()) {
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
    m_values.insert(key, value);
    Q_EMIT valueChanged(key);
}

namespace {
constexpr qint64 maximumDefaultsBytes = 1024 * 1024;
}

FileUserDefaults::FileUserDefaults(QString path, QObject *parent)
    : UserDefaults(parent), m_path(std::move(path))
{
    const AtomicFile::ReadResult read = AtomicFile::readBounded(m_path, maximumDefaultsBytes);
    if (const auto *bytes = std::get_if<QByteArray>(&read)) {
        const QJsonDocument document = QJsonDocument::fromJson(*bytes);
        if (document.isObject()) {
            m_values = document.object();
        }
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
    // A failed write keeps the value for this run; nothing waits on the result.
    AtomicFile::write(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Compact));
    Q_EMIT valueChanged(key);
}
