/*
 * Paints one process row and answers for its height and the place of its reveal button.
 * columnsOf() divides the row into cells, and paint() draws the symbol, texts and button into
 * them. sizeHint(), revealButtonRect() and paint() must agree on the insets and the separator
 * pixel, so a change to one has to be carried into the others. The busy marks decide whether a
 * third line is counted and drawn.
 */
#include "ui/performance/ProcessRow.h"

#include "core/Formatting.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SymbolIcon.h"

#include <QLocale>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int inset = 5;
constexpr int symbolSize = 16;

QFont nameFont() { return systemFont(13.5, QFont::Medium); }
QFont identifierFont() { return monospacedFont(11.5); }
QFont badgeFont() { return systemFont(10.5, QFont::Medium); }
QFont figureFont() { return monospacedFont(12.5); }


// The columns right of the name, from the trailing edge.
struct Columns {
    QRect name;
    QRect cpu;
    QRect memory;
    QRect reveal;
};

// Works leftwards from the trailing edge, and the name takes what remains, down to width 0.
// right() + 1 is the true edge, since QRect::right() is left + width - 1: a row 600 wide from 0
// gives 599, then 600.
Columns columnsOf(const QRect &content)
{
    Columns c;
    const int right = content.right() + 1;
    const int revealLeft = right - ProcessRow::menuWidth - ProcessRow::spacing - ProcessRow::revealButtonSize;
    c.reveal = QRect(revealLeft, content.top(), ProcessRow::revealButtonSize, content.height());
    const int memoryLeft = revealLeft - ProcessRow::spacing - ProcessRow::memoryWidth;
    c.memory = QRect(memoryLeft, content.top(), ProcessRow::memoryWidth, content.height());
    const int cpuLeft = memoryLeft - ProcessRow::spacing - ProcessRow::cpuWidth;
    c.cpu = QRect(cpuLeft, content.top(), ProcessRow::cpuWidth, content.height());
    const int nameLeft = content.left() + ProcessRow::iconWidth + ProcessRow::spacing;
    c.name = QRect(nameLeft, content.top(), qMax(0, cpuLeft - ProcessRow::spacing - nameLeft), content.height());
    return c;
}

} // namespace

QString ProcessRow::cpuText(double cpuPercent)
{
    return QLocale().toString(cpuPercent, 'f', 1) + u'%';
}

QRect ProcessRow::revealButtonRect(const QRect &row, const QModelIndex &index) const
{
    const ResourceProcess *process = valueAt<ResourceProcess>(index);
    // Without a process or an executable path there is no button, which the empty rectangle tells
    // the caller.
    if (process == nullptr || !process->executablePath) {
        return {};
    }
    const QRect content = row.adjusted(0, inset, 0, -inset - (isLastRow(index) ? 0 : 1));
    const QRect slot = columnsOf(content).reveal;
    // QRect::center() rounds down, so the 1 restores the middle for even heights: a slot 40 high
    // from 0 has its centre at 19, and the button is centred on 20.
    return QRect(slot.left(), slot.center().y() - revealButtonSize / 2 + 1, revealButtonSize,
                 revealButtonSize);
}

QSize ProcessRow::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const ResourceProcess *process = valueAt<ResourceProcess>(index);
    // The same lines and gaps as stackHeight in paint(), plus the inset above and below. Without
    // the badge term that follows, the third line would not fit.
    int height = inset + lineHeight(nameFont()) + 2 + lineHeight(identifierFont()) + inset;
    if (process != nullptr && isBusy(process->processID)) {
        height += 2 + lineHeight(badgeFont());
    }
    if (!isLastRow(index)) {
        height += 1;
    }
    return {0, height};
}

void ProcessRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ResourceProcess *process = valueAt<ResourceProcess>(index);
    if (process == nullptr) {
        return;
    }
    const QWidget *widget = option.widget;
    const AppTheme theme = appTheme(widget);
    const bool last = isLastRow(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect content = option.rect.adjusted(0, inset, 0, -inset - (last ? 0 : 1));
    const Columns columns = columnsOf(content);

    const qreal ratio = widget != nullptr ? widget->devicePixelRatioF() : 1.0;
    const QPixmap icon = symbolPixmap(u"app.dashed", symbolSize, kitColor(KitColor::blue, theme), ratio);
    painter->drawPixmap(QPointF(content.left() + (iconWidth - symbolSize) / 2.0,
                                content.center().y() - symbolSize / 2.0 + 0.5),
                        icon);

    const bool busy = isBusy(process->processID);
    const int stackHeight = lineHeight(nameFont()) + 2 + lineHeight(identifierFont())
        + (busy ? 2 + lineHeight(badgeFont()) : 0);
    // Splits spare height evenly: content 60 high with a stack of 52 starts 4 below the top.
    int y = content.top() + (content.height() - stackHeight) / 2;
    // Each call moves y past the line and its gap of 2, so the calls must come in top-to-bottom
    // order.
    const auto line = [&](const QString &text, const QFont &font, KitColor colour) {
        const int h = lineHeight(font);
        paintLine(*painter, widget, QRect(columns.name.left(), y, columns.name.width(), h), text, font,
                  kitColor(colour, theme), Qt::AlignLeft);
        y += h + 2;
    };
    line(process->name, nameFont(), KitColor::primaryText);
    line(u"PID %1"_s.arg(process->processID), identifierFont(), KitColor::secondaryText);
    if (busy) {
        line(u"Busy across 3 readings"_s, badgeFont(), KitColor::orange);
    }

    paintLine(*painter, widget, columns.cpu, cpuText(process->cpuPercent), figureFont(),
              kitColor(KitColor::primaryText, theme), Qt::AlignRight);
    paintLine(*painter, widget, columns.memory, fileSize(process->memoryBytes), figureFont(),
              kitColor(KitColor::primaryText, theme), Qt::AlignRight);
    if (process->executablePath) {
        // Takes the whole row, not content, because revealButtonRect() removes the insets itself.
        paintRevealButton(*painter, revealButtonRect(option.rect, index), widget);
    }
    if (!last) {
        // The separator fills the bottom pixel that content left out.
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                          kitColor(KitColor::separator, theme));
    }
    painter->restore();
}
