#include "core/UninstallReceiptStore.h"

#include "platform/StandardLocations.h"

using namespace Qt::StringLiterals;

UninstallReceiptStore::UninstallReceiptStore()
    : UninstallReceiptStore(StandardLocations::applicationSupport())
{
}

UninstallReceiptStore::UninstallReceiptStore(std::optional<QString> applicationSupport)
    : m_file(std::move(applicationSupport), u"uninstall-receipts.json"_s)
{
}

QList<UninstallReceipt> UninstallReceiptStore::load() const
{
    return m_file.load<UninstallReceipt>();
}

void UninstallReceiptStore::save(const QList<UninstallReceipt> &receipts) const
{
    m_file.save(receipts);
}
