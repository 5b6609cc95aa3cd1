#pragma once

#include "platform/AtomicFile.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The small typed settings store ("appTheme", the approved folders, the setup
// flag). Values keep their JSON type exactly, so a stored non-list is never
// read back as a list.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~UserDefaults() override;

    // Undefined when the key is absent.
    virtual QJsonValue value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QJsonValue &value) = 0;

    // False when absent or not a Boolean.
    bool boolValue(const QString &key) const;
    // None unless the value is text.
    std::optional<QString> stringValue(const QString &key) const;
    // None unless the value is an array holding only texts.
    std::optional<QStringList> stringListValue(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);

Q_SIGNALS:
    void valueChanged(const QString &key);
};

class InMemoryUserDefaults final : public UserDefaults {
    Q_OBJECT

public:
    using UserDefaults::UserDefaults;
    QJsonValue value(const QString &key) const override;
    void setValue(const QString &key, const QJsonValue &value) override;

private:
    QJsonObject m_values;
};

// Kept as one JSON object in the user's configuration folder, rewritten
// atomically on every change. An unreadable file reads as empty and is set
// aside before the first change replaces it.
class FileUserDefaults final : public UserDefaults {
    Q_OBJECT

public:
    using Reader = std::function<AtomicFile::ReadResult(const QString &path, qint64 maxBytes)>;

    explicit FileUserDefaults(QString path, QObject *parent = nullptr);
    FileUserDefaults(QString path, Reader reader, QObject *parent = nullptr);
    // $XDG_CONFIG_HOME/<bundle identifier>/defaults.json
    static QString standardPath();

    QJsonValue value(const QString &key) const override;
    void setValue(const QString &key, const QJsonValue &value) override;

private:
    QString m_path;
    Reader m_read;
    QJsonObject m_values;
    // Whether what was at the path before our first save has been dealt with.
    bool m_fileChecked = false;
};
