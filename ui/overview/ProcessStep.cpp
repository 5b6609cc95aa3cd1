/*
 * Lays out a painted number circle beside a title and a wrapping text. The circle is a small
 * private widget that reads the theme each time it paints, so it holds no colour of its own.
 */
#include "ui/overview/ProcessStep.h"

#include "ui/kit/PaintRecorder.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

class StepNumber final : public QWidget {
    Q_OBJECT

public:
    explicit StepNumber(int number, QWidget *parent = nullptr) : QWidget(parent), m_number(number)
    {
        // Equal sides make the ellipse drawn in rect() a circle.
        setFixedSize(27, 27);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An outline would be centred on the edge and half of it cut off by the widget's bounds.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kitColor(KitColor::accentFill, appTheme(this)));
        painter.drawEllipse(QRectF(rect()));
        // Text is drawn with the pen, which was switched off for the circle.
        painter.setPen(Qt::white);
        painter.setFont(systemFont(13, QFont::Bold));
        paintrecord::drawText(painter, this, rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

} // namespace

ProcessStep::ProcessStep(int number, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new StepNumber(number, this), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(makeLabel(title, systemFont(14, QFont::DemiBold), KitColor::primaryText, this));
    auto *body = makeLabel(text, systemFont(12.5), KitColor::secondaryText, this);
    body->setWordWrap(true);
    texts->addWidget(body);
    // Spare height goes below the text, so title and body stay together at the top.
    texts->addStretch(1);
    row->addLayout(texts, 1);
}

#include "ProcessStep.moc"
