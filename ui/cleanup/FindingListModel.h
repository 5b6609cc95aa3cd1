#pragma once

#include "core/Models.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

#include <optional>

class AppViewModel;

// The findings of the clean-up review as a tree: one top-level item per
// category that has findings to show (in the fixed category order), with the
// shown findings of that category below it. The check state of a category
// is ticked only when all of its shown findings are selected; setting it
// changes only those. A finding's check state is its selection.
class FindingListModel final : public QAbstractItemModel {
public:
    enum Role {
        IDRole = Qt::UserRole + 1, // a finding's QUuid
        CategoryRole,              // raw value of the category
        SizeRole,                  // a finding's size, a section's total
        CountRole,                 // a section's number of shown findings
        InspectedRole,             // whether the finding is the inspected one
        RecommendationRole,        // raw value of a finding's recommendation
    };

    struct Section {
        CleanupCategory category;
        QList<CleanupFinding> findings;
        qint64 total = 0;
    };

    explicit FindingListModel(AppViewModel &viewModel, QObject *parent = nullptr);

    AppViewModel &viewModel() const { return m_viewModel; }
    const QList<Section> &sections() const { return m_sections; }

    bool isSection(const QModelIndex &index) const;
    const Section *section(const QModelIndex &index) const;
    const CleanupFinding *finding(const QModelIndex &index) const;
    QModelIndex sectionIndex(CleanupCategory category) const;
    QModelIndex findingIndex(const QUuid &id) const;
    bool allSelected(int section) const;
    bool isSelected(const CleanupFinding &finding) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebuild();
    void selectionChanged();
    void publishSelection();
    void inspectionChanged();

    AppViewModel &m_viewModel;
    QList<Section> m_sections;
    // Where each shown finding sits: section, row.
    QHash<QUuid, std::pair<int, int>> m_positions;
    mutable QList<std::optional<bool>> m_allSelected;
    std::optional<QUuid> m_inspected;
    bool m_selectionPending = false;
};
