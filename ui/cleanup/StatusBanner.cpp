/*
 * Shows a message beside a check mark on a green tint. The label itself holds the text, so
 * message() and setMessage() go straight to it and no second copy can differ.
 */
#include "ui/cleanup/StatusBanner.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/ResultFocus.h"
#include "ui/kit/TintedFrame.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

StatusBanner::StatusBanner(const QString &message, QWidget *parent)
    : QWidget(parent),
      m_message(makeLabel(message, systemFont(13.5, QFont::Medium), KitColor::green))
{
    m_message->setWordWrap(true);
    makeResultLine(m_message);
    // The symbol follows the font's line height: a line of 16 pixels gives a symbol of 14.
    const int iconSize = qRound(QFontMetrics(m_message->font()).height() * 0.9);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    // Aligned to the top, so the check mark stays beside the first line when the message wraps.
    row->addWidget(new SymbolView(u"checkmark.circle.fill"_s, iconSize, KitColor::green), 0,
                   Qt::AlignTop);
    row->addWidget(m_message, 1);
}

QString StatusBanner::message() const { return m_message->text(); }

void StatusBanner::setMessage(const QString &message) { m_message->setText(message); }

void StatusBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTinted(painter, QRectF(rect()), kitColor(KitColor::green, appTheme(this)), 0.09, 10);
}
