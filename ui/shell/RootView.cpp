#include "ui/shell/RootView.h"

#include "state/AppViewModel.h"
#include "ui/kit/FilledArea.h"
#include "ui/kit/FocusScope.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/SheetPresenter.h"
#include "ui/shell/DestinationScreens.h"
#include "ui/shell/SidebarView.h"
#include "ui/setup/OnboardingView.h"

#include <QBoxLayout>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {


QColor separatorColour(AppTheme theme) { return kitColor(KitColor::separator, theme); }

} // namespace

RootView::RootView(AppViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_sidebar(new SidebarView(viewModel, this)),
      m_screenArea(new FilledArea(&canvas, this)), m_screenScope(new FocusScope(m_screenArea)),
      m_screenLayout(new QVBoxLayout(m_screenScope))
{
    setObjectName(u"rootView"_s);
    // Whatever the window manager would give, the window is titled and sized so.
    setWindowTitle(u"Orvelo Velmor"_s);
    setMinimumSize(960, 700);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    auto *divider = new FilledArea(&separatorColour, this);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    m_screenArea->setObjectName(u"screenArea"_s);
    // A control of the screen that goes away, or the screen itself, leaves
    // the focus on the screen, never to the sidebar.
    auto *scopeLayout = new QVBoxLayout(m_screenArea);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->addWidget(m_screenScope);
    m_screenLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_screenArea, 1);

    connect(&m_viewModel, &AppViewModel::changed, this, [this](AppViewModel::Member member) {
        if (member == AppViewModel::Member::destination) {
            showScreen();
        } else if (member == AppViewModel::Member::showsWelcome) {
            followWelcome();
        }
    });
    showScreen();
}

void RootView::showScreen()
{
    if (m_screen) {
        // The change may come from a button of this very screen, so it goes
        // once control has left it.
        m_screen->hide();
        m_screenLayout->removeWidget(m_screen);
        m_screen->deleteLater();
    }
    m_screen = makeDestinationScreen(m_viewModel.destination(), m_viewModel, m_screenScope);
    m_screenLayout->addWidget(m_screen);
    m_screen->show();
    // A focus the old screen held goes to the new one's first Tab stop.
    FocusScope::pageShown(m_screen);
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A sheet needs its window on screen, and raised, first: whoever shows
    // the window raises it after this returns.
    QMetaObject::invokeMethod(this, &RootView::followWelcome, Qt::QueuedConnection);
}

void RootView::keyPressEvent(QKeyEvent *event)
{
    // Return presses the focused button here as it does in a sheet.
    if (!pressFocusedButton(*this, event)) {
        QWidget::keyPressEvent(event);
    }
}

void RootView::followWelcome()
{
    if (m_viewModel.showsWelcome()) {
        if (!m_welcomeSheet && isVisible()) {
            m_welcomeSheet = new OnboardingView(
                m_viewModel, [this] { m_viewModel.completeWelcome(); }, this);
            m_welcomeSheet->setWindowModality(Qt::WindowModal);
            presentSheet(*m_welcomeSheet, *this);
        }
        return;
    }
    if (m_welcomeSheet) {
        QDialog *sheet = m_welcomeSheet;
        m_welcomeSheet = nullptr;
        sheet->hide();
        sheet->deleteLater();
    }
}
