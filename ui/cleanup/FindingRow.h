#pragma once

#include "core/Models.h"

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// One finding in its category's card: the selection checkbox, the name with
// its recommendation badge over the containing folder, the size, and a
// chevron. A click anywhere but the checkbox inspects the finding.
struct FindingRow final {
    const CleanupFinding *finding = nullptr;
    bool selected = false;
    bool inspected = false;
    // The last row of its card has no divider and closes the card.
    bool last = false;

    // Rows below a header start after a divider indented this far.
    static constexpr int dividerInset = 48;

    static int height();
    static QRect checkboxRect(const QRect &row);
    // The folder that contains the item, as a plain path.

    void paint(QPainter &painter, const QRect &row, const QWidget *widget) const;
};
