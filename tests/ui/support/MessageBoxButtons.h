#pragma once

#include <QAbstractButton>
#include <QMessageBox>

// The alert's first button with the given role, or null.
inline QAbstractButton *buttonWithRole(const QMessageBox &box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton *button : box.buttons()) {
        if (box.buttonRole(button) == role) {
            return button;
        }
    }
    return nullptr;
}
