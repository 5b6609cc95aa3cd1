#pragma once

#include "core/Models.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class SelectablePathText;

// One possible support file of the inspected application: a checkbox, its
// kind and size over its full path, and a button that reveals it. The
// checkbox only reports a toggle; it shows whatever `selected` it is given.
class LeftoverRow final : public QWidget {
    Q_OBJECT

public:
    using SelectionChanged = std::function<void(bool)>;
    using Reveal = std::function<void()>;

    LeftoverRow(ApplicationLeftover leftover, bool selected, SelectionChanged onSelectionChanged,
                Reveal onReveal, QWidget *parent = nullptr);

    const ApplicationLeftover &leftover() const { return m_leftover; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    QCheckBox *checkbox() const { return m_checkbox; }
    QPushButton *revealButton() const { return m_reveal; }
    SelectablePathText *pathText() const { return m_path; }

    // A Reveal button's name: its label, then what it reveals, so a reader
    // tells one from the next.
    static QString revealName(const QString &revealed);

private:
    ApplicationLeftover m_leftover;
    bool m_selected;
    SelectionChanged m_onSelectionChanged;
    QCheckBox *m_checkbox;
    SelectablePathText *m_path;
    QPushButton *m_reveal;
};
