#pragma once

#include "core/ReceiptFile.h"
#include "core/Receipts.h"

#include <QList>
#include <QString>

#include <optional>

// The clean-up history: receipts of clean-up and storage-tool removals in
// "cleanup-receipts.json". Never reports a failure.
class ReceiptStore final {
public:
    // Under the user's Application Support folder.
    ReceiptStore();
    // Under the given folder instead; none means no folder, so nothing is
    // read or written.
    explicit ReceiptStore(std::optional<QString> applicationSupport);

    // Newest first; empty when the file is missing or does not decode.
    QList<CleanupReceipt> load() const;
    // Adds receipts to what the file holds now, in one write; newest first.
    // An outcome joining a receipt the file holds goes to its place in
    // `places`, where it tells one.
    void add(const QList<CleanupReceipt> &receipts, const QHash<QUuid, qsizetype> &places = {});
    void add(const CleanupReceipt &receipt) { add(QList<CleanupReceipt>{receipt}); }
    // Removes what a save ended before its rename left beside the file.
    void removeStaleTemporaries() const { m_history.removeStaleTemporaries(); }
    // Takes these receipts out of the file; others stay.
    void remove(const QList<QUuid> &ids);

private:
    ReceiptHistory<CleanupReceipt> m_history;
};
