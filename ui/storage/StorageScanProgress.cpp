#include "ui/storage/StorageScanProgress.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/ResultFocus.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>

using namespace Qt::StringLiterals;

StorageScanProgress::StorageScanProgress(const QString &title, const QString &detail,
                                         QWidget *parent)
    : QWidget(parent), m_title(makeLabel(title, systemFont(16, QFont::DemiBold))),
      m_detail(makeLabel(detail, systemFont(13), KitColor::secondaryText))
{
    setObjectName(u"storageScanProgress"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(13);
    column->addStretch(1);
    auto *busy = new QProgressBar;
    busy->setObjectName(u"busyIndicator"_s);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    // The large control size.
    busy->setFixedSize(220, 8);
    column->addWidget(busy, 0, Qt::AlignHCenter);
    m_title->setAlignment(Qt::AlignHCenter);
    // The Scan that started it is disabled meanwhile, and nothing else on
    // the page could hold the focus until the results take it.
    makeResultLine(m_title);
    m_detail->setAlignment(Qt::AlignHCenter);
    m_detail->setWordWrap(true);
    // As wide as its text, so that its focus ring rings the text alone.
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addWidget(m_detail);
    column->addStretch(1);
}

QString StorageScanProgress::title() const { return m_title->text(); }

QString StorageScanProgress::detail() const { return m_detail->text(); }
