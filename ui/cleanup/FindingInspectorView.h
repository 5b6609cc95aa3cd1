#pragma once

#include "core/Models.h"

#include <QWidget>

#include <optional>

class AppViewModel;
class ContentUnavailableView;
class InspectorMetric;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class RecommendationBadge;
class SelectablePathText;
class SymbolView;

// The right pane of the clean-up review: why the inspected finding was
// found, its size, files and date, its exact path, and the ways to look at
// it; a placeholder while nothing is inspected.
class FindingInspectorView final : public QWidget {
    Q_OBJECT

public:
    explicit FindingInspectorView(AppViewModel &viewModel, QWidget *parent = nullptr);

    const std::optional<CleanupFinding> &finding() const { return m_finding; }
    void setFinding(const std::optional<CleanupFinding> &finding);

    bool showsPlaceholder() const;
    // The metrics shown now, in order.
    QList<InspectorMetric *> shownMetrics() const;
    QString shownName() const;
    QString shownReason() const;
    QString shownPath() const;
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *copyPathButton() const { return m_copyPath; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildDetails();
    void showFinding(const CleanupFinding &finding);

    AppViewModel &m_viewModel;
    std::optional<CleanupFinding> m_finding;
    QStackedLayout *m_pages;
    ContentUnavailableView *m_placeholder;
    QScrollArea *m_scroll = nullptr;
    SymbolView *m_symbol = nullptr;
    SelectablePathText *m_name = nullptr;
    RecommendationBadge *m_badge = nullptr;
    InspectorMetric *m_size = nullptr;
    InspectorMetric *m_files = nullptr;
    InspectorMetric *m_modified = nullptr;
    QLabel *m_reason = nullptr;
    SelectablePathText *m_path = nullptr;
    QPushButton *m_reveal = nullptr;
    QPushButton *m_copyPath = nullptr;
};
