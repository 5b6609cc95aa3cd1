#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The application's bundle values ("CFBundleIdentifier", the version keys,
// ...), looked up by key. A value may be missing or of another type than
// text, as in a hand-edited property list, so callers get a QVariant.
class BundleInfo final {
public:
    static inline const QString identifierKey = QStringLiteral("CFBundleIdentifier");
    static inline const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
    static inline const QString versionKey = QStringLiteral("CFBundleVersion");

    // The values the build defines.
    BundleInfo();
    explicit BundleInfo(QVariantMap values);

    // The running application's bundle.
    static const BundleInfo &main();

    // Invalid when the key is missing.
    QVariant value(const QString &key) const;
    // The value only when it is text.
    std::optional<QString> text(const QString &key) const;
    std::optional<QString> identifier() const { return text(identifierKey); }

private:
    QVariantMap m_values;
};
