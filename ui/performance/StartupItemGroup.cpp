/*
 * Filters startup items by a search text and gathers items into named groups, each function
 * returning a new list and leaving its input as it was.
 */
#include "ui/performance/StartupItemGroup.h"

#include "core/Formatting.h"

#include <QHash>

#include <algorithm>

QString StartupItemGroup::otherServices() { return QStringLiteral("Other services"); }

QList<StartupItem> filteredStartupItems(const QList<StartupItem> &items, const QString &search)
{
    const QString query = search.trimmed();
    if (query.isEmpty()) {
        return items;
    }
    const auto contains = [&query](const QString &text) { return text.contains(query, Qt::CaseInsensitive); };
    QList<StartupItem> kept;
    for (const StartupItem &item : items) {
        if (contains(item.label) || contains(item.configurationURL)
            || (item.executable && contains(*item.executable)) || contains(rawValue(item.scope))
            || (item.ownerName && contains(*item.ownerName))) {
            kept.append(item);
        }
    }
    return kept;
}

QList<StartupItemGroup> groupedStartupItems(const QList<StartupItem> &items)
{
    QList<StartupItemGroup> groups;
    // Holds positions rather than pointers, since appending to groups may move its elements. An
    // item whose owner is itself called Other services shares the group of the items without one.
    QHash<QString, qsizetype> indexByName;
    for (const StartupItem &item : items) {
        const QString name = item.ownerName.value_or(StartupItemGroup::otherServices());
        qsizetype index = indexByName.value(name, -1);
        if (index < 0) {
            index = groups.size();
            indexByName.insert(name, index);
            groups.append(StartupItemGroup{name, {}});
        }
        groups[index].items.append(item);
    }
    const QCollator order = localizedStandardCollator();
    const QString other = StartupItemGroup::otherServices();
    // The check on a comes first so that comparing the group with itself gives false, as a sort's
    // order must. Names the collator treats as equal stay in order of first appearance.
    std::stable_sort(groups.begin(), groups.end(), [&](const StartupItemGroup &a, const StartupItemGroup &b) {
        if (a.name == other) {
            return false;
        }
        if (b.name == other) {
            return true;
        }
        return order.compare(a.name, b.name) < 0;
    });
    return groups;
}
