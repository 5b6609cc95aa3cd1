#pragma once

#include "core/RawValue.h"
#include "features/performance/PerformanceModels.h"

#include <QList>
#include <QString>

// The orders the process list can be shown in.
enum class ProcessSort { cpu, memory, name };

template <>
struct RawValueTable<ProcessSort> {
    static constexpr std::array entries{
        std::pair{ProcessSort::cpu, "CPU"},
        std::pair{ProcessSort::memory, "Memory"},
        std::pair{ProcessSort::name, "Name"},
    };
};

// The processes that match the trimmed `search` (name or path without
// regard to case, or the identifier's digits), in `sort` order; ties keep
// the order of `processes`.
QList<ResourceProcess> filteredProcesses(const QList<ResourceProcess> &processes, const QString &search,
                                         ProcessSort sort);
