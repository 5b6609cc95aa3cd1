/*
 * Builds one row with an icon and two texts entirely in the constructor; the class keeps no
 * pointers and offers no setters.
 */
#include "ui/overview/VelmorCapability.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>

VelmorCapability::VelmorCapability(const QString &symbol, const QString &title,
                                   const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    auto *icon = new SymbolView(symbol, 15, KitColor::purple, this);
    icon->setTile(30, 8, 0.1);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(title, systemFont(13.5, QFont::DemiBold), KitColor::primaryText, this));
    auto *body = makeLabel(text, systemFont(12.5), KitColor::secondaryText, this);
    body->setWordWrap(true);
    texts->addWidget(body);
    // The stretch takes any spare height, so title and body stay together at the top, level with
    // the top-aligned icon.
    texts->addStretch(1);
    row->addLayout(texts, 1);
}
