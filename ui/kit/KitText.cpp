#include "ui/kit/KitText.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitTheme.h"

#include <QLabel>

QLabel *makeLabel(const QString &text, const QFont &font, KitColor colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    // Primary is the palette's own text colour already.
    if (colour != KitColor::primaryText) {
        setForeground(label, colour);
    }
    return label;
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
    return makeLabel(text.toUpper(), inspectorLabelFont(), KitColor::secondaryText, parent);
}
