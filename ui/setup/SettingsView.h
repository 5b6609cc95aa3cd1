#pragma once

#include "core/AppTheme.h"
#include "platform/BundleInfo.h"
#include "ui/setup/LegalConfiguration.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <optional>

class AppViewModel;
class DiagnosticsView;
class OnboardingView;
class QBoxLayout;
class QLabel;
class ThemeSwatch;

// The settings screen, the same in the main window and in the Settings
// window: the colour theme (its only setting of its own), the way back into
// the folder-access setup, the fixed clean-up and performance policies, the
// diagnostics sheet, the public links and the version.
class SettingsView final : public QScrollArea {
    Q_OBJECT

public:

    // "Version S (B) • Local processing"; a missing or non-text value is "—".
    static QString versionLine(const BundleInfo &bundle);

    // The application's links and bundle.
    explicit SettingsView(AppViewModel &viewModel, QWidget *parent = nullptr);
    SettingsView(AppViewModel &viewModel, LegalConfiguration legal, BundleInfo bundle,
                 QWidget *parent = nullptr);
    ~SettingsView() override;

    // The stored raw value, "light" while nothing (or no text) is stored.
    QString themeName() const;
    QList<ThemeSwatch *> swatches() const { return m_swatches; }

    bool showsAccessSetup() const { return m_showsAccessSetup; }
    bool showsDiagnostics() const { return m_showsDiagnostics; }
    void setShowsAccessSetup(bool shows);
    void setShowsDiagnostics(bool shows);
    // The sheets while they are presented.
    OnboardingView *accessSetup() const;
    DiagnosticsView *diagnosticsSheet() const;

private:
    void addItem(QBoxLayout *column, QWidget *item, bool isCard);
    QWidget *appearanceCard();
    QWidget *fileAccessCard();
    QWidget *cleanupPolicyCard();
    QWidget *diagnosticsCard();
    QWidget *performancePolicyCard();
    QWidget *footer();
    void refreshSwatches();

    AppViewModel &m_viewModel;
    LegalConfiguration m_legal;
    BundleInfo m_bundle;

    bool m_showsAccessSetup = false;
    bool m_showsDiagnostics = false;
    QPointer<OnboardingView> m_accessSetup;
    QPointer<DiagnosticsView> m_diagnostics;

    QList<ThemeSwatch *> m_swatches;
    // Whether the item added last was a card (its shadow counts in the gap).
    std::optional<bool> m_lastWasCard;
};
