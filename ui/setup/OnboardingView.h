#pragma once

#include "core/DiagnosticModels.h"
#include "core/FolderReadStatus.h"
#include "core/SetupFolder.h"

#include <QDialog>
#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AppViewModel;
class FolderPanel;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TintedFrame;

// The first-run setup: a fixed-size sheet of three steps (welcome, folder
// access, ready) that checks folders and approves or withdraws them through
// the state object. It never closes itself: it ends only by calling
// `onFinish`, and whoever presents it closes it.
class OnboardingView final : public QDialog {
    Q_OBJECT

public:
    static constexpr int stepCount = 3;

    OnboardingView(AppViewModel &model, std::function<void()> onFinish, QWidget *parent = nullptr);
    ~OnboardingView() override;

    // Replaces the file dialog (tests).
    void setFolderPanel(std::shared_ptr<FolderPanel> panel);

    int step() const { return m_step; }
    // The heading of a step's page, which takes the focus when the step changes.
    QLabel *stepHeading(int step) const { return m_stepHeadings[std::size_t(step)]; }
    bool isChecking() const { return m_isChecking; }
    std::optional<SetupFolder> checking() const { return m_checking; }
    const std::map<SetupFolder, FolderReadStatus> &checks() const { return m_checks; }
    const std::optional<QString> &folderMessage() const { return m_folderMessage; }
    qsizetype readableCount() const;
    // Approved folders that are none of the five standard ones, in order.
    QStringList customFolders() const;
    // A row's status: this presentation's check, else readable when approved.
    std::optional<FolderReadStatus> status(SetupFolder folder) const;

    // Records the end of the setup, then calls `onFinish`.
    void finish(DiagnosticOutcome outcome);
    // Checks the folders one after the other, in the order given.
    void check(const QList<SetupFolder> &folders);
    // Lets the user pick a folder, then checks it.
    void addFolder();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    // Escape and the window's close button do nothing.
    void reject() override;

private:
    struct StepItem {
        TintedFrame *frame = nullptr;
        QLabel *symbol = nullptr;
        QLabel *title = nullptr;
    };
    struct FolderRow {
        SetupFolder folder;
        QLabel *status = nullptr;
        QPushButton *checkButton = nullptr;
        QPushButton *removeButton = nullptr;
    };

    static QWidget *title(const QString &title, const QString &subtitle,
                          QLabel **subtitleLabel = nullptr, QLabel **headingLabel = nullptr);
    static QWidget *point(const QString &symbol, const QString &title, const QString &detail);

    QWidget *header();
    QWidget *stepIndicator();
    QWidget *buttonRow();
    QWidget *welcome();
    QWidget *folderAccess();
    QWidget *ready();
    QWidget *folderRow(SetupFolder folder);

    void setStep(int step);
    void startPresentation();
    void checkNext(QList<SetupFolder> folders, qsizetype index);
    void checkLocation(const QString &folder, DiagnosticAction action,
                       std::function<void(FolderReadStatus)> then);
    void addChosenFolder(const QString &chosen);
    void removeStandardFolder(SetupFolder folder);

    void refresh();
    void refreshStepIndicator();
    void holdFocusWhileChecking();
    void keepInView(QWidget *widget);
    void refreshFolderRows();
    void refreshCustomFolders();
    QString readySubtitle() const;

    AppViewModel &m_model;
    std::function<void()> m_onFinish;
    std::shared_ptr<FolderPanel> m_folderPanel;

    int m_step = 0;
    std::map<SetupFolder, FolderReadStatus> m_checks;
    std::optional<SetupFolder> m_checking;
    bool m_isChecking = false;
    // The control that had focus when a check began; it gets it back after.
    QPointer<QWidget> m_focusBeforeCheck;
    std::optional<QString> m_folderMessage;
    // Set while the application quits: only then may the sheet close.
    bool m_quitting = false;

    QLabel *m_stepCaption = nullptr;
    std::array<StepItem, stepCount> m_stepItems;
    QScrollArea *m_scroll = nullptr;
    std::array<QWidget *, stepCount> m_pages{};
    std::array<QLabel *, stepCount> m_stepHeadings{};
    QPushButton *m_backButton = nullptr;
    QPushButton *m_secondaryButton = nullptr;
    QPushButton *m_primaryButton = nullptr;
    QPushButton *m_checkAllButton = nullptr;
    QList<FolderRow> m_folderRows;
    QVBoxLayout *m_customRows = nullptr;
    QStringList m_shownCustomFolders;
    QPushButton *m_addButton = nullptr;
    QLabel *m_messageLabel = nullptr;
    QLabel *m_readySubtitle = nullptr;
};
