#pragma once

#include "core/RawValue.h"
#include "features/performance/PerformanceModels.h"

#include <QMessageBox>
#include <QPointer>
#include "ui/kit/CoalescedCall.h"

#include <QWidget>

#include <optional>

class AppViewModel;
class PerformanceInsightsView;
class PerformanceRefreshLoop;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class StartupItemsView;

// The two sections of the Performance screen.
enum class PerformanceSection { insights, startup };

template <>
struct RawValueTable<PerformanceSection> {
    static constexpr std::array entries{
        std::pair{PerformanceSection::insights, "Insights"},
        std::pair{PerformanceSection::startup, "Startup Items"},
    };
};

// The Performance screen: the header with the time of the latest reading
// and Refresh, the section picker, and the chosen section in its own scroll
// area. While shown it keeps the readings fresh with its refresh loop.
class PerformanceView final : public QWidget {
    Q_OBJECT

public:
    explicit PerformanceView(AppViewModel &viewModel, QWidget *parent = nullptr);
    ~PerformanceView() override;

    PerformanceRefreshLoop &refreshLoop() const { return *m_loop; }

    PerformanceSection section() const { return m_section; }
    void setSection(PerformanceSection section);

    PerformanceInsightsView *insights() const { return m_insights; }
    StartupItemsView *startupItems() const { return m_startup; }

    // The quit flow: a confirmation while a process is pending, then the
    // result alert. This desktop never offers a quit, but the flow holds.
    const std::optional<ResourceProcess> &processToQuit() const { return m_processToQuit; }
    void setProcessToQuit(std::optional<ResourceProcess> process);
    const std::optional<QString> &quitMessage() const { return m_quitMessage; }
    void setQuitMessage(std::optional<QString> message);
    QMessageBox *quitConfirmation() const { return m_quitConfirmation; }
    QMessageBox *quitResult() const { return m_quitResult; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSectionPicker();
    void refresh();
    void refreshHeader();
    void confirmQuit();
    void styleSegments();

    AppViewModel &m_viewModel;
    PerformanceRefreshLoop *m_loop;
    PerformanceSection m_section = PerformanceSection::insights;
    QLabel *m_updated = nullptr;
    QPushButton *m_refresh = nullptr;
    QButtonGroup *m_sections = nullptr;
    QStackedWidget *m_body = nullptr;
    PerformanceInsightsView *m_insights = nullptr;
    StartupItemsView *m_startup = nullptr;
    std::optional<ResourceProcess> m_processToQuit;
    std::optional<QString> m_quitMessage;
    QPointer<QMessageBox> m_quitConfirmation;
    QPointer<QMessageBox> m_quitResult;
    CoalescedCall m_redraw{this, [this] { refresh(); }};
};
