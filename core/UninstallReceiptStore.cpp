/*
 * Binds a ReceiptHistory to the uninstall history's file name and passes loading, adding and
 * removing on to it. The default constructor delegates with the platform's application-support
 * folder, while the other takes a folder, or none, from its caller.
 */
#include "core/UninstallReceiptStore.h"

#include "platform/StandardLocations.h"

using namespace Qt::StringLiterals;

UninstallReceiptStore::UninstallReceiptStore()
    : UninstallReceiptStore(StandardLocations::applicationSupport())
{
}

UninstallReceiptStore::UninstallReceiptStore(std::optional<QString> applicationSupport)
    : m_history(ReceiptFile(std::move(applicationSupport), u"uninstall-receipts.json"_s))
{
}

QList<UninstallReceipt> UninstallReceiptStore::load() const { return m_history.load(); }

void UninstallReceiptStore::add(const QList<UninstallReceipt> &receipts, const QHash<QUuid, qsizetype> &places)
{
    m_history.add(receipts, places);
}

void UninstallReceiptStore::remove(const QList<QUuid> &ids) { m_history.remove(ids); }
