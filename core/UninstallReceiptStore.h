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
    void add(const QList<UninstallReceipt> &receipts);
    void add(const UninstallReceipt &receipt) { add(QList<UninstallReceipt>{receipt}); }
    void remove(const QList<QUuid> &ids);

private:
    ReceiptHistory<UninstallReceipt> m_history;
};
