#pragma once

#include "core/Models.h"

#include <QAbstractListModel>
#include <QList>

class AppViewModel;

// The applications the search lets through (`filteredApplications`), in
// their order. Whether a row is the inspected one is a role; while an
// analysis runs every row is disabled.
class ApplicationListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        PathRole = Qt::UserRole + 1, // the bundle's path, the application's id
        SelectedRole,                // whether it is the inspected application
    };

    explicit ApplicationListModel(AppViewModel &viewModel, QObject *parent = nullptr);

    const QList<InstalledApplication> &applications() const { return m_applications; }
    const InstalledApplication *application(const QModelIndex &index) const;

    // The texts of a row, for the painter and for a screen reader alike.
    // "Version " and the version when there is one, else the identifier.
    static QString secondLine(const InstalledApplication &application);
    // The lock's hover help, where the application's folder is not writable.
    static QString lockHelp();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebuild();
    void refreshRows();

    AppViewModel &m_viewModel;
    QList<InstalledApplication> m_applications;
};
