#pragma once

#include "core/Models.h"

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// The header of one category's card in the findings list: the select-all
// checkbox, the category's symbol, title and subtitle, the number and total
// size of the findings it was given, and the expand button. The list paints
// it from these values; hit testing uses the same geometry.
struct FindingCategorySection final {
    CleanupCategory category = CleanupCategory::developerCaches;
    int count = 0;
    qint64 total = 0;
    bool allSelected = false;
    bool expanded = true;

    // The space between two cards.
    static constexpr int spacing = 14;

    // Height of the header itself, without the space above the card.
    static int height();
    static QRect checkboxRect(const QRect &header);
    static QRect expandButtonRect(const QRect &header);

    // "3 • 12 KB": the count with no grouping, then the file-style total.
    QString totalsText() const;
    QString expandSymbol() const;

    void paint(QPainter &painter, const QRect &header, bool rowsBelow, const QWidget *widget) const;

};
