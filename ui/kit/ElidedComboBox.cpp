/*
 * Draws the closed combo box in two steps, frame first and label second, so that the label can be
 * given a shortened text. shownText() measures the edit field the style leaves at the present
 * width, and painting uses that same result.
 */
#include "ui/kit/ElidedComboBox.h"

#include "ui/kit/PaintRecorder.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

ElidedComboBox::ElidedComboBox(QWidget *parent) : QComboBox(parent) {}

QString ElidedComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width());
}

void ElidedComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Kept before the option's text is overwritten, because the recorder is given both texts. Only
    // this local option changes; the box's items stay whole.
    const QString full = option.currentText;
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    // Recorded as drawn, so a check of painted texts sees it like any other.
    painter.setPen(palette().color(QPalette::ButtonText));
    paintrecord::recordText(painter, this, field, option.currentText, false, full);
}
