/*
 * Builds a row from one scan issue, a symbol beside the location and message, and paints an orange
 * tint behind them. The issue is copied when the banner is made and the labels are filled once, so
 * another issue needs a new banner.
 */
#include "ui/cleanup/PermissionBanner.h"

#include "ui/kit/KitColor.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/TintedFrame.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int symbolSize = 16;

} // namespace

PermissionBanner::PermissionBanner(const ScanIssue &issue, QWidget *parent)
    : QWidget(parent), m_issue(issue)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(11);
    // symbol() reads m_issue, which the initialiser list has already set.
    row->addWidget(new SymbolView(symbol(), symbolSize, KitColor::orange), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *location = makeLabel(issue.location, systemFont(13.5, QFont::DemiBold));
    auto *message = makeLabel(issue.message, systemFont(12.5), KitColor::secondaryText);
    location->setWordWrap(true);
    message->setWordWrap(true);
    texts->addWidget(location);
    texts->addWidget(message);
    // The stretch gives the texts all the width the symbol leaves, which the wrapped lines need.
    row->addLayout(texts, 1);
}

QString PermissionBanner::symbol() const
{
    return m_issue.requiresPermission ? u"lock.trianglebadge.exclamationmark"_s
                                      : u"exclamationmark.triangle"_s;
}

void PermissionBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTinted(painter, QRectF(rect()), kitColor(KitColor::orange, appTheme(this)), 0.08, 10);
}
