#pragma once

#include "core/Models.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

class AppViewModel;

// The findings of the clean-up review as one flat list: for each category
// that has findings to show (in the fixed category order) its section row,
// then, while the section is expanded, one row per shown finding. The check
// state of a section is ticked only when all of its shown findings are
// selected; setting it changes only those. A finding's check state is its
// selection.
//
// Whether a section is expanded is view state kept here: a section that
// stays through a new result or filter keeps what the user chose, one that
// disappears and comes back starts expanded.
class FindingListModel final : public QAbstractListModel {
    Q_OBJECT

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
        bool expanded = true;
        // The section's own row.
        int row = 0;
    };

    explicit FindingListModel(AppViewModel &viewModel, QObject *parent = nullptr);

    AppViewModel &viewModel() const { return m_viewModel; }
    const QList<Section> &sections() const { return m_sections; }

    bool isSection(const QModelIndex &index) const;
    const Section *section(const QModelIndex &index) const;
    // The section a section or finding row belongs to, as an index into sections().
    int sectionOf(const QModelIndex &index) const;
    const CleanupFinding *finding(const QModelIndex &index) const;
    // The last row of a section's card: its last finding, or the section
    // row itself while it is collapsed.
    bool closesCard(const QModelIndex &index) const;
    QModelIndex sectionIndex(CleanupCategory category) const;
    // The row of a shown finding; invalid while its section is collapsed.
    QModelIndex findingIndex(const QUuid &id) const;
    bool allSelected(int section) const;
    bool isSelected(const CleanupFinding &finding) const;

    bool isSectionExpanded(CleanupCategory category) const;
    void setSectionExpanded(CleanupCategory category, bool expanded);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row {
        int section = 0;
        // -1 for the section row.
        int finding = -1;
    };

    void rebuild();
    void placeRows();
    void selectionChanged();
    void publishSelection();
    void inspectionChanged();

    AppViewModel &m_viewModel;
    QList<Section> m_sections;
    QList<Row> m_rows;
    // Where each shown finding sits: section, position in it.
    QHash<QUuid, std::pair<int, int>> m_positions;
    QSet<int> m_collapsed;
    mutable QList<std::optional<bool>> m_allSelected;
    std::optional<QUuid> m_inspected;
    bool m_selectionPending = false;
};
