/*
 * Binds the shared receipt history to clean-up receipts and their file name, and forwards each
 * call to it.
 */
#include "core/ReceiptStore.h"

#include "platform/StandardLocations.h"

using namespace Qt::StringLiterals;

ReceiptStore::ReceiptStore()
    : ReceiptStore(StandardLocations::applicationSupport())
{
}

ReceiptStore::ReceiptStore(std::optional<QString> applicationSupport)
    : m_history(ReceiptFile(std::move(applicationSupport), u"cleanup-receipts.json"_s))
{
}

QList<CleanupReceipt> ReceiptStore::load() const { return m_history.load(); }

void ReceiptStore::add(const QList<CleanupReceipt> &receipts, const QHash<QUuid, qsizetype> &places)
{
    // A failed save is not reported here: the history keeps the change in memory and tries it
    // again with the next add or remove.
    m_history.add(receipts, places);
}

void ReceiptStore::remove(const QList<QUuid> &ids) { m_history.remove(ids); }
