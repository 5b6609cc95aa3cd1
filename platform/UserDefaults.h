#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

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
// atomically on every change. An unreadable file reads as empty.
class FileUserDefaults final : public UserDefaults {
    Q_OBJECT

public:
    explicit FileUserDefaults(QString path, QObject *parent = nullptr);
    // $XDG_CONFIG_HOME/<bundle identifier>/defaults.json
    static QString standardPath();

    QJsonValue value(const QString &key) const override;
    void setValue(const QString &key, const QJsonValue &value) override;

private:
    QString m_path;
    QJsonObject m_values;
};
