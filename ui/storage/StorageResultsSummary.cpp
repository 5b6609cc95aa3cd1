/*
 * Puts two texts at the left and one at the right over a tinted background that the widget paints
 * itself. The labels start empty and are filled together by setContent(). The getters read the
 * labels back, so they return what is on screen rather than a separate copy.
 */
#include "ui/storage/StorageResultsSummary.h"

#include "core/Formatting.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/TintedFrame.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

StorageResultsSummary::StorageResultsSummary(QWidget *parent)
    : QWidget(parent), m_primary(makeLabel(QString(), systemFont(15, QFont::DemiBold))),
      m_date(makeLabel(QString(), systemFont(12), KitColor::secondaryText)),
      m_secondary(makeLabel(QString(), systemFont(15, QFont::DemiBold)))
{
    setObjectName(u"storageResultsSummary"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_primary);
    texts->addWidget(m_date);
    row->addLayout(texts);
    row->addStretch(1);
    row->addWidget(m_secondary);
}

void StorageResultsSummary::setContent(const QString &primary, const QString &secondary,
                                       const std::optional<Date> &date)
{
    m_primary->setText(primary);
    m_secondary->setText(secondary);
    // Without a date the line still says that the scan is done. The explicit QString gives both
    // branches one type, even where + yields a string builder.
    m_date->setText(date ? QString(u"Scanned "_s + compactDateTime(*date)) : u"Scan complete"_s);
}

QString StorageResultsSummary::primary() const { return m_primary->text(); }

QString StorageResultsSummary::dateLine() const { return m_date->text(); }

QString StorageResultsSummary::secondary() const { return m_secondary->text(); }

void StorageResultsSummary::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A parent paints before its children, so the tint lies under the labels. The colour is looked
    // up on every paint and so follows the theme with the next repaint.
    paintTinted(painter, QRectF(rect()), kitColor(KitColor::quaternaryText, appTheme(this)), 0.35,
                12);
}
