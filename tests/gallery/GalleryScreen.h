#pragma once

#include "ui/support/ShellFixture.h"
#include "ui/review/RemovalReviewKind.h"
#include "core/Models.h"

#include <QList>
#include <QWidget>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;
class RemovalReviewSheet;

// One picture of the screen gallery: the fixture state a screen is put in and
// the widget that is rendered, in each theme.
struct GalleryScreen {
    const char *name;
    // Whether the first-run setup is done before the app starts.
    bool setupDone;
    // Puts the fixture state in place and returns the widget to render.
    std::function<QWidget *(shellfixture::Shell &)> setup;
};

// Each gallery file adds its screens with one of these at namespace scope, so
// screens of different areas live beside each other without one shared list.
struct GalleryRegistration {
    GalleryRegistration(std::initializer_list<GalleryScreen> screens);
};

// Every registered screen, in the order the files registered them.
std::vector<GalleryScreen> &galleryScreens();

QWidget *mainWindow(shellfixture::Shell &shell);

// `shown` as a keyboard user sees it with the focus on `focused`: its window
// active and the kit's focus ring around the control (or a list's around
// its current row).
QWidget *withFocusOn(QWidget *shown, QWidget *focused);

// The main window on `destination` after `setup` has put its state in place.
QWidget *destinationWith(shellfixture::Shell &shell, SidebarDestination destination,
                         const std::function<void(AppViewModel &)> &setup);

// A sheet's scrolled content with the child named `name` at the top (or as
// near as the content allows), once the layout has settled.
QWidget *scrolledTo(QWidget *sheet, const QString &name);

// A removal review with the heading of the copies that stay at the top of
// its list.
QWidget *scrolledToKeptCopies(QWidget *sheet);

// The removal review over the main window with both acknowledgements ticked,
// as the user leaves it for the final confirmation.
RemovalReviewSheet *removalReview(shellfixture::Shell &shell, RemovalReviewKind kind,
                                  const QList<RemovalReviewItem> &items,
                                  const QList<RemovalReviewItem> &kept = {});
