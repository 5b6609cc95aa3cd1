#pragma once

#include <QString>

class QMessageBox;
class QPushButton;
class QWidget;

// An alert in the kit's look, for every screen: the kit's warning symbol
// (never the desktop's stock icon, which differs from desktop to desktop),
// the title in the headline style, and a message column wide enough that
// neither the title bar nor the message is squeezed. Texts are plain text.
// The caller adds the buttons and opens it with open(); it is deleted
// when closed.
struct AlertText final {
    QString title;
    QString message = {};
    // The warning symbol, for alerts about a change that cannot be undone
    // from here; plain alerts show none.
    bool warning = true;
};

QMessageBox *makeAlert(QWidget *parent, const AlertText &text);

// The pair every confirming alert has: "Cancel", which Escape and Return
// press, and the destructive action in a red fill, which reads in every
// theme (red text on a dark button does not). Returns the action's button.
QPushButton *addCancelAndDestructive(QMessageBox *alert, const QString &action);
