/*
 * Presents the view model's filtered applications as a flat list, working on its own copy. A
 * change to the applications or the search text runs rebuild(), which resets the model if the copy
 * differs. A change of selection or analysis state leaves the copy alone and only has the rows
 * read again, because data() and flags() take those two live from the view model.
 */
#include "ui/uninstaller/ApplicationListModel.h"

#include "state/AppViewModel.h"

using namespace Qt::StringLiterals;

ApplicationListModel::ApplicationListModel(AppViewModel &viewModel, QObject *parent)
    : QAbstractListModel(parent), m_viewModel(viewModel), m_applications(viewModel.filteredApplications())
{
    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        switch (member) {
        case AppViewModel::Member::installedApplications:
        case AppViewModel::Member::applicationSearch:
            rebuild();
            break;
        case AppViewModel::Member::selectedApplication:
        case AppViewModel::Member::isAnalyzingApplication:
            refreshRows();
            break;
        default:
            break;
        }
    });
}

const InstalledApplication *ApplicationListModel::application(const QModelIndex &index) const
{
    // Rejects an index that is invalid, out of range or from another model, so data() returns an
    // empty value for it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return nullptr;
    }
    // Points into m_applications, so it must not be kept beyond the next rebuild().
    return &m_applications.at(index.row());
}

QString ApplicationListModel::secondLine(const InstalledApplication &application)
{
    // Version 1.2 gives "Version 1.2"; without a version the bundle identifier fills the line.
    return application.version ? QString(u"Version "_s + *application.version) : application.bundleIdentifier;
}

QString ApplicationListModel::lockHelp() { return u"This app\u2019s parent folder is not writable"_s; }

int ApplicationListModel::rowCount(const QModelIndex &parent) const
{
    // List entries have no children, so a valid parent has 0 rows.
    return parent.isValid() ? 0 : int(m_applications.size());
}

QVariant ApplicationListModel::data(const QModelIndex &index, int role) const
{
    const InstalledApplication *shown = application(index);
    if (shown == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown->displayName;
    case Qt::AccessibleDescriptionRole:
        // The second line, and the lock where the row shows one.
        return shown->parentWritable ? secondLine(*shown)
                                     : secondLine(*shown) + QStringLiteral(" \u00B7 ") + lockHelp();
    case PathRole:
        return shown->url;
    case SelectedRole: {
        const std::optional<InstalledApplication> &selected = m_viewModel.selectedApplication();
        return selected && selected->url == shown->url;
    }
    default:
        return {};
    }
}

Qt::ItemFlags ApplicationListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Without ItemIsEnabled the rows cannot be picked while an analysis is running.
    return m_viewModel.isAnalyzingApplication() ? Qt::ItemNeverHasChildren
                                                : Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void ApplicationListModel::rebuild()
{
    QList<InstalledApplication> applications = m_viewModel.filteredApplications();
    // A reset makes views drop their current item and selection, so an unchanged list skips it.
    if (applications == m_applications) {
        return;
    }
    beginResetModel();
    m_applications = std::move(applications);
    endResetModel();
}

void ApplicationListModel::refreshRows()
{
    // An empty list has no last row: the range would end at row -1.
    if (!m_applications.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_applications.size()) - 1));
    }
}
