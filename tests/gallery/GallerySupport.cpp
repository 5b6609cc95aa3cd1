/*
 * Keeps the list of gallery screens and the helpers that screen setups use to bring a widget into
 * the state to be pictured. Namespace-scope registrations fill the list before main() reads it.
 * Where a helper returns null, the setup hands that on and the run counts the screen as failed.
 */
#include "gallery/GalleryScreen.h"

#include "ui/review/RemovalReviewListModel.h"
#include "ui/review/RemovalReviewListView.h"
#include "ui/review/RemovalReviewSheet.h"
#include "ui/shell/RootView.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using shellfixture::Shell;

std::vector<GalleryScreen> &galleryScreens()
{
    // A function-local list, so registrations from any file find it built.
    static std::vector<GalleryScreen> screens;
    return screens;
}

GalleryRegistration::GalleryRegistration(std::initializer_list<GalleryScreen> screens)
{
    // Appending keeps a file's own order; the order between files follows their static
    // initialisation.
    galleryScreens().insert(galleryScreens().end(), screens.begin(), screens.end());
}

// `shown` as a keyboard user sees it with the focus on `focused`: its window
// active and the kit's focus ring around the control.
QWidget *withFocusOn(QWidget *shown, QWidget *focused)
{
    if (shown == nullptr || focused == nullptr) {
        return nullptr;
    }
    // Qt gives a widget keyboard focus only in the active window, so a wait that times out yields
    // null, not a picture without focus.
    focused->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(focused->window())) {
        return nullptr;
    }
    // Reached by Tab, even when the window gave it the focus already.
    focused->clearFocus();
    focused->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    return shown;
}

QWidget *mainWindow(Shell &shell)
{
    return &shell.app->mainWindow();
}

QWidget *destinationWith(Shell &shell, SidebarDestination destination,
                         const std::function<void(AppViewModel &)> &setup)
{
    shell.viewModel().setDestination(destination);
    setup(shell.viewModel());
    return mainWindow(shell);
}

QWidget *scrolledTo(QWidget *sheet, const QString &name)
{
    if (sheet == nullptr) {
        return nullptr;
    }
    QApplication::processEvents();
    auto *scroll = sheet->findChild<QScrollArea *>();
    const QWidget *child = scroll->widget()->findChild<QWidget *>(name);
    // The child's offset within the content is the scroll value that brings it to the top; the bar
    // clamps a value past its maximum.
    scroll->verticalScrollBar()->setValue(child->mapTo(scroll->widget(), QPoint()).y());
    return sheet;
}

QWidget *scrolledToKeptCopies(QWidget *sheet)
{
    auto *review = qobject_cast<RemovalReviewSheet *>(sheet);
    if (review == nullptr) {
        return nullptr;
    }
    QApplication::processEvents();
    const auto *rows = qobject_cast<const RemovalReviewListModel *>(review->list()->model());
    review->list()->scrollTo(rows->keptHeadingIndex(), QAbstractItemView::PositionAtTop);
    return sheet;
}

RemovalReviewSheet *removalReview(Shell &shell, RemovalReviewKind kind,
                                  const QList<RemovalReviewItem> &items,
                                  const QList<RemovalReviewItem> &kept)
{
    auto *sheet = new RemovalReviewSheet(kind, items, kept, [] {}, &shell.app->mainWindow());
    // The callback holds the shell by reference, so the shell has to outlive its use by the sheet.
    sheet->setReveal([&shell](const QString &path) { shell.viewModel().revealItem(path); });
    sheet->open();
    // A click toggles, so both boxes must exist and start unticked to end up ticked.
    for (const QString &name : {u"reviewedSelection"_s, u"understandsRisk"_s}) {
        sheet->findChild<QCheckBox *>(name)->click();
    }
    return sheet;
}
