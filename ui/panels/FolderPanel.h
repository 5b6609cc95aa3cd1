#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct FolderPanelOptions final {
    QString title;
    // The confirm button's text.
    QString prompt;
};

// A modal panel that picks one existing folder: folders only, one at a time,
// no new-folder button. The answer arrives through `done` (no nested event
// loop): the chosen path, or nothing when the panel was cancelled.
class FolderPanel {
public:
    using Done = std::function<void(std::optional<QString>)>;

    virtual ~FolderPanel();
    virtual void chooseFolder(QWidget *parent, const FolderPanelOptions &options, Done done) = 0;
};

// Qt's own file dialog, window-modal over `parent`.
class DialogFolderPanel final : public FolderPanel {
public:
    void chooseFolder(QWidget *parent, const FolderPanelOptions &options, Done done) override;
};

// Answers every request with `answer`, at once; or, with `deferred`, keeps the
// request until answerPending() is called.
class ScriptedFolderPanel final : public FolderPanel {
public:
    void chooseFolder(QWidget *parent, const FolderPanelOptions &options, Done done) override;
    void answerPending();

    std::optional<QString> answer;
    bool deferred = false;
    int requests = 0;
    FolderPanelOptions lastOptions;

private:
    Done m_pending;
};
