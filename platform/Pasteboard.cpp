/*
 * Puts text on the system clipboard and confirms it by reading back, or keeps it in memory, where
 * `accepts` can force a refusal.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

Pasteboard::~Pasteboard() = default;

bool SystemPasteboard::setText(const QString &text)
{
    // Without a GUI application there is no clipboard to reach.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->clear();
    clipboard->setText(text);
    return clipboard->text() == text;
}

bool MemoryPasteboard::setText(const QString &value)
{
    // Counted before the check, so refused writes count too, while `text` keeps its previous
    // value.
    ++writes;
    if (!accepts) {
        return false;
    }
    text = value;
    return true;
}
