#pragma once

#include "core/AppTheme.h"

#include <QColor>

class QApplication;
class QWidget;

// The keyboard focus, drawn the same way on every control: a ring in the
// accent colour just outside the focused control, which stands out at 3:1
// or more against the canvas, card, sheet and sidebar of every theme (the
// Fusion cues, a shade of the control's own colour, do not). Item views
// show their current row themselves and get no ring. Shown while a window
// is worked with the keyboard (a key press, a focus reached by Tab), hidden
// from the next mouse press: a click's focus is plain to see.
namespace focusring {

inline constexpr int width = 2;
// Between the control and the ring.
inline constexpr int gap = 1;
inline constexpr int margin = width + gap;

// Set (true) on a widget that draws its own focus indicator in colour(),
// over its own background, instead of getting the ring.
inline constexpr char ownIndicatorProperty[] = "orveloFocusIndicator";

QColor colour(AppTheme theme);

// Whether the ring is drawn around `widget` when it has the focus.
bool surrounds(const QWidget *widget);

// Follows the application's focus from now on, ringing it and keeping it
// in view (focusinview::followFocus); a second call does nothing.
void install(QApplication &app);

// The ring while it is shown (tests and the audit), else nullptr.
QWidget *shownRing();

} // namespace focusring
