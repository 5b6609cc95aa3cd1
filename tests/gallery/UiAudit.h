#pragma once

#include <QList>
#include <QString>

class QWidget;

// One thing a demanding user would trip over on a rendered screen.
struct UiFault {
    QString widget;
    QString check;
    QString figures;

    QString describe() const;
};

// Looks at `root` as it is on screen now (rendering it once) and reports
// clipped texts, overlapping siblings, text below the readable size, text
// contrast below WCAG 2.1 AA, control edges below 3:1, controls the keyboard
// reaches without an accessible name, buttons whose name leaves out the
// text they show, focus indicators below 3:1, and
// selected rows that stand out less than 3:1 from unselected ones. Painted
// widgets and delegates are seen through the PaintRecorder.
QList<UiFault> auditWidget(QWidget *root);

// WCAG 2.1 contrast ratio of two opaque colours.
double contrastRatio(unsigned int rgbA, unsigned int rgbB);
