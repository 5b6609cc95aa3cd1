#pragma once

#include "core/ModelsJson.h"
#include "platform/AtomicFile.h"

#include <QJsonDocument>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <variant>

// One history file of receipts in "Orvelo Velmor" under Application Support:
// a compact JSON array, read newest first, rewritten whole on every save.
// Shared by the clean-up and the uninstall history, which differ only in
// file name and record type.
class ReceiptFile final {
public:
    // `applicationSupport` empty: there is no such folder, so nothing is
    // read or written.
    ReceiptFile(std::optional<QString> applicationSupport, QString fileName);

    std::optional<QString> storeDirectory() const;
    std::optional<QString> storeURL() const;

    template <typename Receipt>
    QList<Receipt> load() const
    {
        const AtomicFile::ReadResult contents = read();
        const auto *bytes = std::get_if<QByteArray>(&contents);
        std::optional<QList<Receipt>> receipts = bytes ? decode<Receipt>(*bytes) : std::nullopt;
        if (!receipts) {
            return {};
        }
        std::stable_sort(receipts->begin(), receipts->end(),
                         [](const Receipt &a, const Receipt &b) { return a.createdAt > b.createdAt; });
        return *receipts;
    }

    template <typename Receipt>
    void save(const QList<Receipt> &receipts) const
    {
        const std::optional<QString> path = storeURL();
        if (!path) {
            return;
        }
        // A file that exists but does not decode loads as an empty history;
        // writing over it would lose every receipt it still holds, so it is
        // kept beside the new file instead.
        const auto decodes = [](const QByteArray &bytes) { return decode<Receipt>(bytes).has_value(); };
        if (!AtomicFile::setAsideIfUnusable(*path, read(), decodes)) {
            return;
        }
        write(*path, QJsonDocument(toJsonArray(receipts)).toJson(QJsonDocument::Compact));
    }

private:
    // Missing without a store folder.
    AtomicFile::ReadResult read() const;
    static void write(const QString &path, const QByteArray &contents);

    template <typename Receipt>
    static std::optional<QList<Receipt>> decode(const QByteArray &contents)
    {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) {
            return std::nullopt;
        }
        return listFromJson<Receipt>(document.array());
    }

    std::optional<QString> m_applicationSupport;
    QString m_fileName;
};
