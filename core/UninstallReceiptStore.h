#pragma once

#include "core/ReceiptFile.h"
#include "core/Receipts.h"

#include <QList>
#include <QString>

#include <optional>

// The uninstall history in "uninstall-receipts.json", beside the clean-up
// history. Never reports a failure.
class UninstallReceiptStore final {
public:
    UninstallReceiptStore();
    explicit UninstallReceiptStore(std::optional<QString> applicationSupport);

    QList<UninstallReceipt> load() const;
    // An outcome joining a receipt the file holds goes to its place in
    // `places`, where it tells one.
    void add(const QList<UninstallReceipt> &receipts, const QHash<QUuid, qsizetype> &places = {});
    void add(const UninstallReceipt &receipt) { add(QList<UninstallReceipt>{receipt}); }
    void remove(const QList<QUuid> &ids);
    // Removes what a save ended before its rename left beside the file.
    void removeStaleTemporaries() const { m_history.removeStaleTemporaries(); }

private:
    ReceiptHistory<UninstallReceipt> m_history;
};
