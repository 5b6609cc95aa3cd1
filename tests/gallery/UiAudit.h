#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

// One thing a demanding user would trip over on a rendered screen.
struct UiFault {
    QString widget;
    QString check;
    QString figures;

    QString describe() const;
};

// The choices the pickers of audited screens showed, kept from one audit to
// the next: a choice that one picker shortens while another shows it whole
// in a window of the same size had room to show whole, whichever screen was
// audited first.
struct PickerChoices final {
    struct Shown {
        QString place;
        QString picker;
        QSize window;
        bool whole;
    };
    // Names the screen audited next, for the faults that point to it.
    QString place;
    // By the choice's full text.
    QHash<QString, QList<Shown>> shown;
};

// Looks at `root` as it is on screen now (rendering it once) and reports
// clipped texts, overlapping siblings, text below the readable size, text
// contrast below WCAG 2.1 AA, control edges below 3:1, controls the keyboard
// reaches without an accessible name, buttons whose name leaves out the
// text they show, focus indicators below 3:1, focus rings (of the Tab stops
// and of the control holding the focus) reaching out of the window or cut
// by a parent, selected rows that stand out less than 3:1 from unselected
// ones, and picker choices shortened where they are shown whole elsewhere
// (on this screen, or on those audited before with `pickers`). Painted
// widgets and delegates are seen through the PaintRecorder.
QList<UiFault> auditWidget(QWidget *root, PickerChoices *pickers = nullptr);

// WCAG 2.1 contrast ratio of two opaque colours.
double contrastRatio(unsigned int rgbA, unsigned int rgbB);
