#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;

// Opens the dialog window-modally and hands its one chosen path to `done`,
// or nothing when it was cancelled or chose nothing.
void openForOnePath(QFileDialog *dialog, std::function<void(std::optional<QString>)> done);

// Points the dialog at the home folder: Qt would start in the working
// directory, which for a program started from a menu is anywhere.
void startAtHome(QFileDialog *dialog);
