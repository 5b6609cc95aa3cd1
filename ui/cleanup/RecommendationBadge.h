#pragma once

#include "core/AppTheme.h"
#include "core/Models.h"

#include <QWidget>

class QPainter;

// "Recommended" in green or "Review" in orange on a capsule of the same
// colour. The findings list paints it inside its rows; the inspector shows
// it as a widget.
class RecommendationBadge final : public QWidget {
    Q_OBJECT

public:
    explicit RecommendationBadge(FindingRecommendation recommendation, QWidget *parent = nullptr);

    FindingRecommendation recommendation() const { return m_recommendation; }
    void setRecommendation(FindingRecommendation recommendation);
    QString text() const { return title(m_recommendation); }

    static QFont font();
    static QColor colour(FindingRecommendation recommendation, AppTheme theme);
    static QSize sizeFor(FindingRecommendation recommendation);
    static void paint(QPainter &painter, const QRect &rect, FindingRecommendation recommendation,
                      AppTheme theme, const QWidget *widget);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FindingRecommendation m_recommendation;
};
