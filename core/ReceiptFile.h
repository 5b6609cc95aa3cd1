#pragma once

#include "core/ModelsJson.h"

#include <QJsonDocument>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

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
        std::optional<QList<Receipt>> receipts = decode<Receipt>(read());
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
        // A file that exists but does not decode loads as an empty history;
        // writing over it would lose every receipt it still holds, so it is
        // kept beside the new file instead.
        const std::optional<QByteArray> existing = read();
        if (existing && !decode<Receipt>(existing) && !setAsideUnreadable()) {
            return;
        }
        write(QJsonDocument(toJsonArray(receipts)).toJson(QJsonDocument::Compact));
    }

private:
    // The file's bytes; nothing when it does not exist. A file that exists
    // but cannot be read gives an empty array, which never decodes.
    std::optional<QByteArray> read() const;
    bool setAsideUnreadable() const;
    void write(const QByteArray &contents) const;

    template <typename Receipt>
    static std::optional<QList<Receipt>> decode(const std::optional<QByteArray> &contents)
    {
        if (!contents) {
            return std::nullopt;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*contents, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) {
            return std::nullopt;
        }
        return listFromJson<Receipt>(document.array());
    }

    std::optional<QString> m_applicationSupport;
    QString m_fileName;
};
