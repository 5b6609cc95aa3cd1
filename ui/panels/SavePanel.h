#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

struct SavePanelOptions final {
    QString proposedName;
    // File-dialog filters, e.g. "Plain text (*.txt)"; the first is offered.
    QStringList nameFilters;
    // Added to a chosen name that has none.
    QString defaultSuffix;
};

// A modal panel that asks where to save one file. The answer arrives through
// `done` (no nested event loop): the chosen path, or nothing when the panel
// was cancelled or gave no location.
class SavePanel {
public:
    using Done = std::function<void(std::optional<QString>)>;

    virtual ~SavePanel();
    virtual void chooseLocation(QWidget *parent, const SavePanelOptions &options, Done done) = 0;
};

// Qt's own file dialog, window-modal over `parent`.
class DialogSavePanel final : public SavePanel {
public:
    void chooseLocation(QWidget *parent, const SavePanelOptions &options, Done done) override;
};

// Answers every request with `answer`, at once.
class ScriptedSavePanel final : public SavePanel {
public:
    void chooseLocation(QWidget *parent, const SavePanelOptions &options, Done done) override;

    std::optional<QString> answer;
    int requests = 0;
    SavePanelOptions lastOptions;
};
