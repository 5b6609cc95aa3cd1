/*
 * Turns the view model's findings into m_sections, and those into m_rows, the flat list that the
 * views index. New findings or a new search text reset the whole model through rebuild(), while
 * opening or closing a section only runs placeRows() again between the row signals. Ticks travel
 * the other way: setData() hands them to the view model, and its change signal leads back to
 * selectionChanged(). m_sections, m_rows, m_positions and m_allSelected refer to each other by
 * number, so they have to be kept in step.
 */
#include "ui/cleanup/FindingListModel.h"

#include "core/Formatting.h"
#include "state/AppViewModel.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The order of the sections. rebuild() walks only this list, so a category left out of it gets no
// section.
constexpr std::array categoryOrder{
    CleanupCategory::developerCaches,
    CleanupCategory::diagnosticReports,
    CleanupCategory::applicationLogs,
    CleanupCategory::downloadedInstallers,
};

int categoryKey(CleanupCategory category) { return int(category); }

} // namespace

FindingListModel::FindingListModel(AppViewModel &viewModel, QObject *parent)
    : QAbstractListModel(parent), m_viewModel(viewModel)
{
    using Member = AppViewModel::Member;
    // No view can be attached during construction, so the first fill needs no reset signals.
    rebuild();
    connect(&m_viewModel, &AppViewModel::changed, this, [this](Member member) {
        switch (member) {
        case Member::findings:
        case Member::searchText:
            beginResetModel();
            rebuild();
            endResetModel();
            break;
        case Member::selectedFindingIDs:
            selectionChanged();
            break;
        case Member::inspectedFindingID:
            inspectionChanged();
            break;
        default:
            break;
        }
    });
}

// Replaces all sections, so pointers and indexes taken earlier no longer hold. Once views may be
// attached, it has to run between beginResetModel() and endResetModel().
void FindingListModel::rebuild()
{
    m_sections.clear();
    m_positions.clear();
    QSet<int> stillCollapsed;
    for (const CleanupCategory category : categoryOrder) {
        QList<CleanupFinding> shown = m_viewModel.findings(category);
        if (shown.isEmpty()) {
            continue;
        }
        const bool collapsed = m_collapsed.contains(categoryKey(category));
        if (collapsed) {
            stillCollapsed.insert(categoryKey(category));
        }
        Section section{category, std::move(shown), 0, !collapsed, 0};
        for (int position = 0; position < section.findings.size(); ++position) {
            section.total += section.findings[position].size;
            // The section is appended only after this loop, so the current size is the number it
            // will get. The first section's three findings are stored as {0, 0}, {0, 1} and {0,
            // 2}.
            m_positions.insert(section.findings[position].id, {int(m_sections.size()), position});
        }
        m_sections.append(std::move(section));
    }
    // A section that went away comes back expanded.
    m_collapsed = stillCollapsed;
    // One empty entry for each section, meaning not worked out yet. allSelected() indexes this
    // list by section number, so the lengths have to match.
    m_allSelected = QList<std::optional<bool>>(m_sections.size());
    m_inspected = m_viewModel.inspectedFindingID();
    placeRows();
}

// Lays the rows out again from the sections and their expanded flags. With a collapsed section of
// 3 findings and an open one of 2, the rows are {0, -1}, {1, -1}, {1, 0} and {1, 1}, and the
// section rows are 0 and 1.
void FindingListModel::placeRows()
{
    m_rows.clear();
    for (int s = 0; s < m_sections.size(); ++s) {
        Section &section = m_sections[s];
        section.row = int(m_rows.size());
        m_rows.append(Row{s, -1});
        if (section.expanded) {
            for (int position = 0; position < section.findings.size(); ++position) {
                m_rows.append(Row{s, position});
            }
        }
    }
}

bool FindingListModel::isSectionExpanded(CleanupCategory category) const
{
    const QModelIndex index = sectionIndex(category);
    return index.isValid() && m_sections[sectionOf(index)].expanded;
}

void FindingListModel::setSectionExpanded(CleanupCategory category, bool expanded)
{
    const QModelIndex index = sectionIndex(category);
    if (!index.isValid() || m_sections[sectionOf(index)].expanded == expanded) {
        return;
    }
    Section &section = m_sections[sectionOf(index)];
    // The findings sit directly below their section row, so opening and closing concern the same
    // range: for a section in row 4 with 3 findings, rows 5 to 7. A section is never empty, so the
    // range isn't either.
    const int first = section.row + 1;
    const int last = section.row + int(section.findings.size());
    if (expanded) {
        m_collapsed.remove(categoryKey(category));
        // The flag and the rows may change only between the begin and end calls, because views
        // compare the row count before and after.
        beginInsertRows({}, first, last);
        section.expanded = true;
        placeRows();
        endInsertRows();
    } else {
        m_collapsed.insert(categoryKey(category));
        beginRemoveRows({}, first, last);
        section.expanded = false;
        placeRows();
        endRemoveRows();
    }
    // The chevron turns and the card closes or opens below the section.
    Q_EMIT dataChanged(index, index);
}

void FindingListModel::selectionChanged()
{
    // Cleared at once, so a read before the queued signal already gets the new state. Only the
    // signal waits.
    m_allSelected.fill(std::nullopt);
    // A category tick changes the selection once per finding; the views
    // hear of it once, after the last one.
    if (!m_selectionPending) {
        m_selectionPending = true;
        // Runs once control is back in the event loop, so 200 changes in a row lead to one signal.
        // With this object as the context, the call is dropped if the model is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { publishSelection(); }, Qt::QueuedConnection);
    }
}

void FindingListModel::publishSelection()
{
    // Reset before the signal, so a selection change made by a receiver queues a new one.
    m_selectionPending = false;
    // The rows are read now, not when the call was queued; a reset in between may have emptied the
    // list.
    if (!m_rows.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::CheckStateRole});
    }
}

void FindingListModel::inspectionChanged()
{
    // Both rows need a repaint, the one that loses the mark and the one that gains it. m_inspected
    // is updated before the signals because data() compares against it. A finding in a collapsed
    // section has no row and is passed over.
    const std::optional<QUuid> previous = m_inspected;
    m_inspected = m_viewModel.inspectedFindingID();
    for (const std::optional<QUuid> &id : {previous, m_inspected}) {
        if (id) {
            if (const QModelIndex item = findingIndex(*id); item.isValid()) {
                Q_EMIT dataChanged(item, item, {InspectedRole});
            }
        }
    }
}

// Only the row number is checked, not which model the index came from, so callers have to pass
// this model's own indexes.
bool FindingListModel::isSection(const QModelIndex &index) const
{
    return index.isValid() && index.row() < m_rows.size() && m_rows[index.row()].finding < 0;
}

int FindingListModel::sectionOf(const QModelIndex &index) const
{
    return index.isValid() && index.row() < m_rows.size() ? m_rows[index.row()].section : -1;
}

const FindingListModel::Section *FindingListModel::section(const QModelIndex &index) const
{
    // Points into m_sections, so it must not be kept across a rebuild(). The same goes for the
    // pointer from finding().
    return isSection(index) ? &m_sections[m_rows[index.row()].section] : nullptr;
}

const CleanupFinding *FindingListModel::finding(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || m_rows[index.row()].finding < 0) {
        return nullptr;
    }
    const Row &row = m_rows[index.row()];
    return &m_sections[row.section].findings[row.finding];
}

bool FindingListModel::closesCard(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return false;
    }
    const Row &row = m_rows[index.row()];
    const Section &section = m_sections[row.section];
    if (row.finding < 0) {
        return !section.expanded || section.findings.isEmpty();
    }
    // In a section of 3 findings, the one at position 2 closes the card.
    return row.finding == section.findings.size() - 1;
}

QModelIndex FindingListModel::sectionIndex(CleanupCategory category) const
{
    for (const Section &section : m_sections) {
        if (section.category == category) {
            return index(section.row);
        }
    }
    return {};
}

QModelIndex FindingListModel::findingIndex(const QUuid &id) const
{
    const auto found = m_positions.constFind(id);
    if (found == m_positions.cend()) {
        return {};
    }
    const Section &section = m_sections[found->first];
    // The 1 steps over the section row: section row 4 and position 2 give row 7. Findings of a
    // collapsed section stay in m_positions too, hence the test.
    return section.expanded ? index(section.row + 1 + found->second) : QModelIndex();
}

bool FindingListModel::isSelected(const CleanupFinding &finding) const
{
    return m_viewModel.selectedFindingIDs().contains(finding.id);
}

// Works a section's tick out on first use and keeps it until the selection changes or the sections
// are rebuilt. The -1 that sectionOf() returns for an invalid index gives false.
bool FindingListModel::allSelected(int s) const
{
    if (s < 0 || s >= m_sections.size()) {
        return false;
    }
    std::optional<bool> &cached = m_allSelected[s];
    if (!cached) {
        const QSet<QUuid> &selected = m_viewModel.selectedFindingIDs();
        cached = std::all_of(m_sections[s].findings.cbegin(), m_sections[s].findings.cend(),
                             [&](const CleanupFinding &f) { return selected.contains(f.id); });
    }
    return *cached;
}

int FindingListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the invalid root index.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FindingListModel::data(const QModelIndex &index, int role) const
{
    if (const Section *s = section(index)) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return title(s->category);
        case Qt::AccessibleDescriptionRole:
            // What the section shows beside its title.
            return QString(subtitle(s->category) + u" \u00B7 "_s + QString::number(s->findings.size())
                           + (s->findings.size() == 1 ? u" item \u00B7 "_s : u" items \u00B7 "_s)
                           + fileSize(s->total));
        case Qt::ToolTipRole:
            return subtitle(s->category);
        case Qt::CheckStateRole:
            return allSelected(sectionOf(index)) ? Qt::Checked : Qt::Unchecked;
        case CategoryRole:
            return rawValue(s->category);
        case SizeRole:
            return s->total;
        case CountRole:
            return int(s->findings.size());
        default:
            return {};
        }
    }
    // Also null for an invalid or outdated index, since section() returned null for that as well.
    const CleanupFinding *f = finding(index);
    if (f == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return f->displayName;
    case Qt::AccessibleDescriptionRole:
        // The row's size, badge and folder, in the order a reader meets them.
        return QString(fileSize(f->size) + u" \u00B7 "_s + title(f->recommendation) + u" \u00B7 "_s
                       + containingFolder(f->url));
    case Qt::ToolTipRole:
        return f->url;
    case Qt::CheckStateRole:
        return isSelected(*f) ? Qt::Checked : Qt::Unchecked;
    case IDRole:
        return f->id;
    case CategoryRole:
        return rawValue(f->category);
    case SizeRole:
        return f->size;
    case InspectedRole:
        // While nothing is inspected the optional is empty and equals no id, so this is false.
        return m_inspected == f->id;
    case RecommendationRole:
        return rawValue(f->recommendation);
    default:
        return {};
    }
}

bool FindingListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole) {
        return false;
    }
    // Any state other than Checked, a partial one included, clears the selection.
    const bool selected = value.toInt() == Qt::Checked;
    if (const Section *s = section(index)) {
        // Copied: the selection change may come back to this model.
        const CleanupCategory category = s->category;
        // No dataChanged is sent from here; the views hear of the change through
        // selectionChanged().
        m_viewModel.setCategory(category, selected);
        return true;
    }
    if (const CleanupFinding *f = finding(index)) {
        // Copied for the same reason: the pointer leads into m_sections, which a rebuild()
        // replaces.
        const CleanupFinding copy = *f;
        m_viewModel.setSelected(copy, selected);
        return true;
    }
    return false;
}

Qt::ItemFlags FindingListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Rows are not selectable in the view's own sense; the tick carries the selection.
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}
