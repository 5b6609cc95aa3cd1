#pragma once

#include "core/Models.h"
#include "ui/kit/ResultFocus.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppViewModel;
class ApplicationIconCache;
class ContentUnavailableView;
class Divider;
class LeftoverRow;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class SelectablePathText;

// The right-hand pane of the uninstaller: the inspected application's
// heading, how its leftovers are matched, the analysis with one checkbox per
// possible support file, and the bar that leads to the removal review. A
// placeholder while no listed application is inspected. It keeps no state of
// its own and redraws from the state object.
class ApplicationInspectorView final : public QWidget {
    Q_OBJECT

public:
    ApplicationInspectorView(AppViewModel &viewModel, ApplicationIconCache &icons, QWidget *parent = nullptr);

    // The inspected application while it is still listed.
    std::optional<InstalledApplication> shownApplication() const;

    bool showsPlaceholder() const;
    ContentUnavailableView *placeholder() const { return m_placeholder; }
    QLabel *nameLabel() const { return m_name; }
    SelectablePathText *identifierText() const { return m_identifier; }
    // "Version 1.2 • Applications" as shown (the version part only when present).
    QString detailLine() const;
    QWidget *lockNotice() const { return m_lock; }
    QWidget *analyzingIndicator() const { return m_analyzing; }
    QStringList shownIssues() const;
    QWidget *leftoverSection() const { return m_section; }
    QLabel *noLeftoversLabel() const { return m_noLeftovers; }
    QList<LeftoverRow *> leftoverRows() const { return m_rows; }
    QList<Divider *> leftoverDividers() const { return m_dividers; }
    QLabel *statusLabel() const { return m_status; }
    // The state object's message while no application is inspected: what
    // the last uninstall did.
    QLabel *placeholderStatusLabel() const { return m_placeholderStatus; }
    // The next message after now takes the focus to the line showing it;
    // `holder` keeps the focus until then.
    void focusNextResult(QWidget *holder);
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *moveToTrashButton() const { return m_moveToTrash; }

    // "App only", or "App + N support item(s)".
    static QString selectionSummary(qsizetype count);

private:
    QWidget *buildDetails();
    QWidget *applicationHeading();
    QWidget *matchingNote();
    QWidget *analysisPart();
    QWidget *leftoverSectionCard();
    QWidget *uninstallBar();

    void refresh();
    void showHeading(const InstalledApplication &application);
    void showAnalysis();
    void rebuildIssues(const QStringList &issues);
    void rebuildLeftovers(const QList<ApplicationLeftover> &leftovers);
    void orderRowTabs();
    void showSelection();

    AppViewModel &m_viewModel;
    ApplicationIconCache &m_icons;
    QStackedLayout *m_pages = nullptr;
    ContentUnavailableView *m_placeholder = nullptr;
    QWidget *m_placeholderPage = nullptr;
    QLabel *m_placeholderStatus = nullptr;
    ResultFocus m_resultFocus{this};
    QWidget *m_details = nullptr;

    QWidget *m_icon = nullptr;
    QString m_iconPath;
    QLabel *m_name = nullptr;
    SelectablePathText *m_identifier = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_location = nullptr;
    QWidget *m_lock = nullptr;

    QWidget *m_analyzing = nullptr;
    QWidget *m_issueBox = nullptr;
    QVBoxLayout *m_issues = nullptr;
    QWidget *m_section = nullptr;
    QLabel *m_noLeftovers = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<LeftoverRow *> m_rows;
    QList<Divider *> m_dividers;
    std::optional<QList<ApplicationLeftover>> m_shownLeftovers;
    QStringList m_shownIssues;

    QLabel *m_status = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_reveal = nullptr;
    QPushButton *m_moveToTrash = nullptr;
};
