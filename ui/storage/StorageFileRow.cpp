/*
 * Lays out and paints one file row: checkbox, icon, name over folder, size over date, and an
 * optional "Reveal" button. The layout works inward from both ends, and the name and folder get
 * what is left in the middle. The checkbox and button rectangles are static functions of the row
 * rectangle, so the list view can test clicks against the places painted here. The height depends
 * on fonts and constants alone, which makes it the same for all files.
 */
#include "ui/storage/StorageFileRow.h"

#include "core/Formatting.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/RowHighlight.h"
#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/ListCard.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/KitCheckBox.h"

#include <QFontMetrics>
#include <QHash>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int horizontalPadding = 13;
constexpr int verticalPadding = 10;
constexpr int itemSpacing = 12;
constexpr int lineSpacing = 3;
constexpr int iconSide = 30;
constexpr int minimumGap = 8;
constexpr qreal cornerRadius = 11;
constexpr int revealPadding = 9;
constexpr int revealHeight = 22;

QFont nameFont() { return systemFont(13.5, QFont::Medium); }
QFont pathFont() { return systemFont(11.5); }
QFont sizeFont() { return systemFont(13, QFont::DemiBold); }
QFont dateFont() { return systemFont(11); }
// The small control size.
QFont revealFont() { return systemFont(11); }

QString revealTitle() { return u"Reveal"_s; }

int textBlockHeight()
{
    return QFontMetrics(nameFont()).height() + lineSpacing + QFontMetrics(pathFont()).height();
}

} // namespace

// The tallest of icon, text and button decides. A text block of 33 pixels gives 20 + 33 = 53; one
// of 30 or less leaves the icon in charge, for 50.
int StorageFileRow::height()
{
    return 2 * verticalPadding + qMax(iconSide, qMax(textBlockHeight(), revealHeight));
}

// The + 1 makes up for QRect::center() rounding down. In a row 50 high from 0 the centre is 24, so
// a box 16 high starts at 17 and leaves 17 pixels above and below.
QRect StorageFileRow::checkboxRect(const QRect &row)
{
    const QSize size = paintedCheckBoxSize();
    return {QPoint(row.left() + horizontalPadding, row.center().y() - size.height() / 2 + 1), size};
}

// The width is measured in the font the button is painted with, so both have to change together.
// In a row 600 wide from 0, a button 60 wide covers 527 to 586 and leaves the 13 pixels of
// padding.
QRect StorageFileRow::revealButtonRect(const QRect &row)
{
    const int width = QFontMetrics(revealFont()).horizontalAdvance(revealTitle()) + 2 * revealPadding;
    return {row.right() - horizontalPadding - width + 1, row.center().y() - revealHeight / 2 + 1,
            width, revealHeight};
}

QIcon StorageFileRow::fileIcon(const QString &path, const QWidget *widget)
{
    // The theme's icons do not change while the application runs; the
    // fallback follows the widget's theme.
    static QHash<QString, QIcon> themed;
    static const QMimeDatabase types;
    // MatchExtension goes by the file name and does not read the file, which keeps painting free
    // of disk access.
    const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const auto found = themed.constFind(type.name());
    QIcon icon;
    if (found != themed.constEnd()) {
        icon = *found;
    } else {
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        // Stored even when the theme has no icon, so a failed lookup is not repeated for that
        // type. The table has no lock, so calls must stay on one thread.
        themed.insert(type.name(), icon);
    }
    if (!icon.isNull()) {
        return icon;
    }
    // Not put in the table, because its colour depends on the widget's theme.
    return symbolIcon(u"doc", kitColor(KitColor::secondaryText, appTheme(widget)));
}

// The widget may not be null when the button is shown, since its style draws the button.
void StorageFileRow::paint(QPainter &painter, const QRect &row, const QWidget *widget) const
{
    if (file == nullptr) {
        return;
    }
    const AppTheme theme = appTheme(widget);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward puts the middle of the 1 pixel outline on pixel centres, so it stays
    // sharp and inside the row.
    const QRectF frame = QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(outline, listcard::fill(theme));
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (selected) {
        rowhighlight::paintSelectedCard(painter, row, cornerRadius, widget);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(outline, QPen(listcard::outline(theme), 1));
        painter.setRenderHint(QPainter::Antialiasing, false);
        rowhighlight::recordUnselected(painter, row, widget);
    }

    const QRect box = checkboxRect(row);
    paintCheckBox(painter, box, selected, widget);

    // right() + 1 is the first pixel after the box. With a checkbox 16 wide in a row from 0, the
    // box ends at 28, the icon covers 41 to 70 and the text starts at 83.
    const QRect icon(box.right() + 1 + itemSpacing, row.center().y() - iconSide / 2 + 1, iconSide,
                     iconSide);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    fileIcon(file->url, widget).paint(&painter, icon);

    // Without the button the figures take its place at the trailing edge.
    int figuresRight = row.right() + 1 - horizontalPadding;
    if (showsReveal) {
        const QRect reveal = revealButtonRect(row);
        // figuresRight is the edge just past the figures, not their last pixel, so widths can be
        // subtracted from it without a correction.
        figuresRight = reveal.left() - itemSpacing;
        QStyleOptionButton button;
        button.initFrom(widget);
        button.rect = reveal;
        button.text = revealTitle();
        // initFrom took the widget's own metrics; these match the smaller font set on the painter
        // below.
        button.fontMetrics = QFontMetrics(revealFont());
        button.state |= QStyle::State_Raised;
        painter.setFont(revealFont());
        widget->style()->drawControl(QStyle::CE_PushButton, &button, &painter, widget);
        // The style draws the button's text itself, past paintrecord::drawText, so the text is
        // recorded separately.
        paintrecord::recordText(painter, widget, reveal, button.text);
    }

    const QString size = fileSize(file->size);
    const QString date = file->modifiedAt ? abbreviatedDate(file->modifiedAt->toDateTime()) : QString();
    const QFontMetrics sizeMetrics(sizeFont());
    const QFontMetrics dateMetrics(dateFont());
    // Size and date share the wider of their two widths, which is also what the name has to stay
    // clear of.
    const int figuresWidth =
        qMax(sizeMetrics.horizontalAdvance(size), date.isEmpty() ? 0 : dateMetrics.horizontalAdvance(date));
    // Without a date the size stands alone and is centred in the row.
    const int figuresHeight =
        sizeMetrics.height() + (date.isEmpty() ? 0 : lineSpacing + dateMetrics.height());
    const int figuresTop = row.top() + (row.height() - figuresHeight) / 2;
    painter.setFont(sizeFont());
    painter.setPen(kitColor(KitColor::primaryText, theme));
    paintrecord::drawText(painter, widget, QRect(figuresRight - figuresWidth, figuresTop, figuresWidth, sizeMetrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, size);
    if (!date.isEmpty()) {
        painter.setFont(dateFont());
        painter.setPen(kitColor(KitColor::secondaryText, theme));
        paintrecord::drawText(painter, widget, QRect(figuresRight - figuresWidth,
                               figuresTop + sizeMetrics.height() + lineSpacing, figuresWidth,
                               dateMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, date);
    }

    const int textLeft = icon.right() + 1 + itemSpacing;
    // In a row 600 wide without the button, figures 70 wide and text starting at 83 leave 587 - 70
    // - 8 - 83 = 426. A narrow row is clamped to 0.
    const int textWidth = qMax(0, figuresRight - figuresWidth - minimumGap - textLeft);
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics pathMetrics(pathFont());
    // Name and folder are centred as one block, independent of the figures, so the two columns
    // need not share baselines.
    const int textTop = row.top() + (row.height() - textBlockHeight()) / 2;
    painter.setFont(nameFont());
    painter.setPen(kitColor(KitColor::primaryText, theme));
    paintrecord::drawText(painter, widget, QRect(textLeft, textTop, textWidth, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(file->displayName(), Qt::ElideRight, textWidth));
    // The folder is shortened in the middle to keep both its start and its last part readable,
    // while the name loses its end.
    painter.setFont(pathFont());
    painter.setPen(kitColor(KitColor::secondaryText, theme));
    paintrecord::drawText(painter, widget, QRect(textLeft, textTop + nameMetrics.height() + lineSpacing, textWidth,
                           pathMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     pathMetrics.elidedText(containingFolder(file->url), Qt::ElideMiddle,
                                            textWidth));
    painter.restore();
}
