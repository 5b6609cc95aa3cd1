#pragma once

#include "features/performance/PerformanceModels.h"

#include <QList>
#include <QString>

// The cards of the startup list: items of one owning application, or the
// items without one under "Other services".
struct StartupItemGroup final {
    QString name;
    QList<StartupItem> items;

    static QString otherServices();

    friend bool operator==(const StartupItemGroup &, const StartupItemGroup &) = default;
};

// The items whose label, path, executable, scope or owner contains the
// trimmed `search` without regard to case, in their order.
QList<StartupItem> filteredStartupItems(const QList<StartupItem> &items, const QString &search);

// One group per owner, ordered by name as the file manager orders names,
// "Other services" last; items keep their order.
QList<StartupItemGroup> groupedStartupItems(const QList<StartupItem> &items);
