#include "ui/cleanup/FindingListModel.h"

#include "state/AppViewModel.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array categoryOrder{
    CleanupCategory::developerCaches,
    CleanupCategory::diagnosticReports,
    CleanupCategory::applicationLogs,
    CleanupCategory::downloadedInstallers,
};

// Finding items carry their section's row + 1; sections carry 0.
constexpr quintptr sectionTag = 0;

} // namespace

FindingListModel::FindingListModel(AppViewModel &viewModel, QObject *parent)
    : QAbstractItemModel(parent), m_viewModel(viewModel)
{
    using Member = AppViewModel::Member;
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

void FindingListModel::rebuild()
{
    m_sections.clear();
    m_positions.clear();
    for (const CleanupCategory category : categoryOrder) {
        QList<CleanupFinding> shown = m_viewModel.findings(category);
        if (shown.isEmpty()) {
            continue;
        }
        Section section{category, std::move(shown), 0};
        for (int row = 0; row < section.findings.size(); ++row) {
            section.total += section.findings[row].size;
            m_positions.insert(section.findings[row].id, {int(m_sections.size()), row});
        }
        m_sections.append(std::move(section));
    }
    m_allSelected = QList<std::optional<bool>>(m_sections.size());
    m_inspected = m_viewModel.inspectedFindingID();
}

void FindingListModel::selectionChanged()
{
    m_allSelected.fill(std::nullopt);
    // A category tick changes the selection once per finding; the views
    // hear of it once, after the last one.
    if (!m_selectionPending) {
        m_selectionPending = true;
        QMetaObject::invokeMethod(
            this, [this] { publishSelection(); }, Qt::QueuedConnection);
    }
}

void FindingListModel::publishSelection()
{
    m_selectionPending = false;
    if (m_sections.isEmpty()) {
        return;
    }
    const QList<int> roles{Qt::CheckStateRole};
    const int last = int(m_sections.size()) - 1;
    Q_EMIT dataChanged(index(0, 0), index(last, 0), roles);
    for (int s = 0; s <= last; ++s) {
        const QModelIndex parent = index(s, 0);
        Q_EMIT dataChanged(index(0, 0, parent), index(rowCount(parent) - 1, 0, parent), roles);
    }
}

void FindingListModel::inspectionChanged()
{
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

bool FindingListModel::isSection(const QModelIndex &index) const
{
    return index.isValid() && index.internalId() == sectionTag;
}

const FindingListModel::Section *FindingListModel::section(const QModelIndex &index) const
{
    if (!isSection(index) || index.row() >= m_sections.size()) {
        return nullptr;
    }
    return &m_sections[index.row()];
}

const CleanupFinding *FindingListModel::finding(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == sectionTag) {
        return nullptr;
    }
    const auto s = qsizetype(index.internalId() - 1);
    if (s >= m_sections.size() || index.row() >= m_sections[s].findings.size()) {
        return nullptr;
    }
    return &m_sections[s].findings[index.row()];
}

QModelIndex FindingListModel::sectionIndex(CleanupCategory category) const
{
    for (int s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].category == category) {
            return index(s, 0);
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
    return createIndex(found->second, 0, quintptr(found->first) + 1);
}

bool FindingListModel::isSelected(const CleanupFinding &finding) const
{
    return m_viewModel.selectedFindingIDs().contains(finding.id);
}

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

QModelIndex FindingListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row < m_sections.size() ? createIndex(row, 0, sectionTag) : QModelIndex();
    }
    if (!isSection(parent) || parent.row() >= m_sections.size()
        || row >= m_sections[parent.row()].findings.size()) {
        return {};
    }
    return createIndex(row, 0, quintptr(parent.row()) + 1);
}

QModelIndex FindingListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == sectionTag) {
        return {};
    }
    return createIndex(int(child.internalId() - 1), 0, sectionTag);
}

int FindingListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        return int(m_sections.size());
    }
    if (const Section *s = section(parent)) {
        return int(s->findings.size());
    }
    return 0;
}

int FindingListModel::columnCount(const QModelIndex &) const { return 1; }

bool FindingListModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QVariant FindingListModel::data(const QModelIndex &index, int role) const
{
    if (const Section *s = section(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return title(s->category);
        case Qt::ToolTipRole:
            return subtitle(s->category);
        case Qt::CheckStateRole:
            return allSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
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
    const CleanupFinding *f = finding(index);
    if (f == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return f->displayName;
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
    const bool selected = value.toInt() == Qt::Checked;
    if (const Section *s = section(index)) {
        // Copied: the selection change may come back to this model.
        const CleanupCategory category = s->category;
        m_viewModel.setCategory(category, selected);
        return true;
    }
    if (const CleanupFinding *f = finding(index)) {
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
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    if (!isSection(index)) {
        result |= Qt::ItemNeverHasChildren;
    }
    return result;
}
