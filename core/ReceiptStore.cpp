#include "core/ReceiptStore.h"

#include "platform/StandardLocations.h"

using namespace Qt::StringLiterals;

ReceiptStore::ReceiptStore()
    : ReceiptStore(StandardLocations::applicationSupport())
{
}

ReceiptStore::ReceiptStore(std::optional<QString> applicationSupport)
    : m_file(std::move(applicationSupport), u"cleanup-receipts.json"_s)
{
}

QList<CleanupReceipt> ReceiptStore::load() const
{
    return m_file.load<CleanupReceipt>();
}

void ReceiptStore::save(const QList<CleanupReceipt> &receipts) const
{
    m_file.save(receipts);
}
