/*
 * Builds the top of a full-window screen in two steps: the first function makes a header bar that
 * has no parent yet, and the second puts it into the screen's column, whose layout makes the
 * screen its parent.
 */
#include "ui/kit/ScreenHeader.h"

#include "ui/kit/FilledArea.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/Divider.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

ScreenHeader makeScreenHeader(const QString &title, const QString &subtitle, const ScreenHeaderStyle &style)
{
    ScreenHeader header{};
    header.bar = new FilledArea(&barMaterial);
    header.bar->setObjectName(u"header"_s);
    header.row = new QHBoxLayout(header.bar);
    header.row->setContentsMargins(style.margins);
    header.row->setSpacing(style.spacing);

    header.titles = new QVBoxLayout;
    header.titles->setSpacing(style.titleSpacing);
    header.title = makeLabel(title, systemFont(22, QFont::DemiBold));
    header.titles->addWidget(header.title);
    header.subtitle = makeLabel(subtitle, systemFont(style.subtitleSize), KitColor::secondaryText);
    header.subtitle->setWordWrap(true);
    header.titles->addWidget(header.subtitle);
    // Stretch 1 gives the titles the spare width, so controls added to the row afterwards without
    // a stretch sit at its far end. Adding the layout also makes both labels children of the bar.
    header.row->addLayout(header.titles, 1);
    return header;
}

QVBoxLayout *screenColumn(QWidget *screen, QWidget *header)
{
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(new Divider);
    return column;
}
