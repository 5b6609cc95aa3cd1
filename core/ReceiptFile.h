#pragma once

#include "core/ModelsJson.h"
#include "core/Receipts.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"

#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <variant>

// What one save changes in a history: receipts to add, newest first (one
// whose id the file already holds only adds the outcomes it lacks there, at
// the places `places` tells), and the ids of receipts to take out.
template <typename Receipt>
struct ReceiptChange final {
    QList<Receipt> added;
    QSet<QUuid> removed;
    QHash<QUuid, qsizetype> places;
};

// One history file of receipts in "Orvelo Velmor" under Application Support:
// a compact JSON array, read newest first. Shared by the clean-up and the
// uninstall history, which differ only in file name and record type.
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

    // Applies `change` to what the file holds now, never to what this copy
    // read earlier: another copy of the application may have saved since.
    // The store's lock is held from the read to the rename, so two savers
    // take turns and neither loses the other's receipts. True when the file
    // holds the change, and when there is no store folder at all.
    template <typename Receipt>
    bool apply(const ReceiptChange<Receipt> &change) const
    {
        const std::optional<QString> path = storeURL();
        if (!path) {
            return true;
        }
        const std::optional<FileLock> lock = lockStore();
        if (!lock) {
            return false;
        }
        const AtomicFile::ReadResult current = read();
        // A file that exists but does not decode would be read as an empty
        // history; writing over it would lose every receipt it still holds,
        // so it is kept beside the new file instead.
        const auto decodes = [](const QByteArray &bytes) { return decode<Receipt>(bytes).has_value(); };
        if (!AtomicFile::setAsideIfUnusable(*path, current, decodes)) {
            return false;
        }
        const auto *bytes = std::get_if<QByteArray>(&current);
        QList<Receipt> held = bytes ? decode<Receipt>(*bytes).value_or(QList<Receipt>()) : QList<Receipt>();
        return write(*path, encode(merged(std::move(held), change)));
    }

    // The new receipts first, then what the file held, less the removed: a
    // save's change, and the history the state object joins the same way.
    template <typename Receipt>
    static QList<Receipt> merged(QList<Receipt> held, const ReceiptChange<Receipt> &change)
    {
        QHash<QUuid, qsizetype> known;
        for (qsizetype index = 0; index < held.size(); ++index) {
            known.insert(held.at(index).id, index);
        }
        QList<Receipt> result;
        QSet<QUuid> added;
        for (const Receipt &receipt : change.added) {
            if (change.removed.contains(receipt.id) || added.contains(receipt.id)) {
                continue;
            }
            if (const auto found = known.constFind(receipt.id); found != known.cend()) {
                joinOutcomes(held[*found], receipt, change.places);
            } else {
                added.insert(receipt.id);
                result.append(receipt);
            }
        }
        held.removeIf([&](const Receipt &receipt) { return change.removed.contains(receipt.id); });
        return result + held;
    }

    // Removes what a save ended before its rename left beside the file,
    // with the store's lock held: no save is running then.
    void removeStaleTemporaries() const;

private:
    // Missing without a store folder.
    AtomicFile::ReadResult read() const;
    static bool write(const QString &path, const QByteArray &contents);
    // The lock file beside the store, taken and waited for; none when the
    // folder or the lock file cannot be made.
    std::optional<FileLock> lockStore() const;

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

    // The compact JSON array, made a receipt at a time: the same text as the
    // whole list made at once, without holding all of it as JSON values.
    template <typename Receipt>
    static QByteArray encode(const QList<Receipt> &receipts)
    {
        QByteArray text = "[";
        for (const Receipt &receipt : receipts) {
            if (text.size() > 1) {
                text += ',';
            }
            text += QJsonDocument(toJson(receipt)).toJson(QJsonDocument::Compact);
        }
        return text + ']';
    }

    std::optional<QString> m_applicationSupport;
    QString m_fileName;
};

// A receipt history that is told what changed and never overwritten with a
// list: each change goes to the file at once, and a change that could not
// be written is kept and goes again with the next one.
template <typename Receipt>
class ReceiptHistory final {
public:
    explicit ReceiptHistory(ReceiptFile file) : m_file(std::move(file)) {}

    // Newest first; empty when the file is missing or does not decode.
    QList<Receipt> load() const { return m_file.load<Receipt>(); }

    // Newest first, in one write; `places` as a change's.
    void add(const QList<Receipt> &receipts, const QHash<QUuid, qsizetype> &places = {})
    {
        m_unsaved.added = receipts + m_unsaved.added;
        m_unsaved.places.insert(places);
        save();
    }

    void removeStaleTemporaries() const { m_file.removeStaleTemporaries(); }

    // Takes these receipts out; any that another copy of the application
    // added meanwhile stay.
    void remove(const QList<QUuid> &ids)
    {
        for (const QUuid &id : ids) {
            m_unsaved.removed.insert(id);
        }
        m_unsaved.added.removeIf([&](const Receipt &receipt) { return m_unsaved.removed.contains(receipt.id); });
        save();
    }

private:
    void save()
    {
        if (m_file.apply(m_unsaved)) {
            m_unsaved = {};
        }
    }

    ReceiptFile m_file;
    ReceiptChange<Receipt> m_unsaved;
};
