/*
 * Every function here makes a label and passes it through one helper that sets its format, text,
 * font and colour; the title and caption functions only choose the font and colour. A label made
 * without a parent is the caller's until a layout or parent takes it.
 */
#include "ui/kit/KitText.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/WrappingLabel.h"

#include <QLabel>

namespace {

QLabel *styled(QLabel *label, const QString &text, const QFont &font, KitColor colour)
{
    // Set before the text, so that a string such as "<b>" shows as typed instead of being taken
    // for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    // Primary is the palette's own text colour already.
    if (colour != KitColor::primaryText) {
        setForeground(label, colour);
    }
    return label;
}

} // namespace

QLabel *makeLabel(const QString &text, const QFont &font, KitColor colour, QWidget *parent)
{
    return styled(new QLabel(parent), text, font, colour);
}

QLabel *makeWrappingLabel(const QString &text, const QFont &font, KitColor colour, QWidget *parent)
{
    return styled(new WrappingLabel(QString(), parent), text, font, colour);
}

QLabel *pageTitle(const QString &text, QWidget *parent)
{
    return makeLabel(text, pageTitleFont(), KitColor::primaryText, parent);
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    return makeLabel(text, sectionTitleFont(), KitColor::primaryText, parent);
}

QLabel *inspectorLabel(const QString &text, QWidget *parent)
{
    // The label stores the upper-case string, so its text() does not return what the caller
    // passed.
    return makeLabel(text.toUpper(), inspectorLabelFont(), KitColor::secondaryText, parent);
}
