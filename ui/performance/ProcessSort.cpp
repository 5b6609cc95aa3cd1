/*
 * Picks the processes that match a search text and returns them as a sorted copy, by CPU, memory
 * or name.
 */
#include "ui/performance/ProcessSort.h"

#include "core/Formatting.h"

#include <algorithm>

namespace {

// The query must be trimmed already. Digits match anywhere in the identifier, so 12 finds both 12
// and 3124; a process without a path is judged by name and identifier alone.
bool matches(const ResourceProcess &process, const QString &query)
{
    return process.name.contains(query, Qt::CaseInsensitive)
        || QString::number(process.processID).contains(query)
        || (process.executablePath && process.executablePath->contains(query, Qt::CaseInsensitive));
}

} // namespace

QList<ResourceProcess> filteredProcesses(const QList<ResourceProcess> &processes, const QString &search,
                                         ProcessSort sort)
{
    // Blanks alone count as no search, so the whole list is kept.
    const QString query = search.trimmed();
    QList<ResourceProcess> kept;
    if (query.isEmpty()) {
        kept = processes;
    } else {
        for (const ResourceProcess &process : processes) {
            if (matches(process, query)) {
                kept.append(process);
            }
        }
    }
    switch (sort) {
    case ProcessSort::cpu:
        // Both numeric orders put the largest first and settle equal values by the other figure:
        // at 5 percent each, 300 bytes come before 200.
        std::stable_sort(kept.begin(), kept.end(), [](const ResourceProcess &a, const ResourceProcess &b) {
            return a.cpuPercent != b.cpuPercent ? a.cpuPercent > b.cpuPercent : a.memoryBytes > b.memoryBytes;
        });
        break;
    case ProcessSort::memory:
        std::stable_sort(kept.begin(), kept.end(), [](const ResourceProcess &a, const ResourceProcess &b) {
            return a.memoryBytes != b.memoryBytes ? a.memoryBytes > b.memoryBytes : a.cpuPercent > b.cpuPercent;
        });
        break;
    case ProcessSort::name: {
        const QCollator order = localizedStandardCollator();
        std::stable_sort(kept.begin(), kept.end(), [&order](const ResourceProcess &a, const ResourceProcess &b) {
            return order.compare(a.name, b.name) < 0;
        });
        break;
    }
    }
    return kept;
}
