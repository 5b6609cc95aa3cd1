/*
 * Shared setup for the removal review tests: it makes predictable items, owns a sheet wired to
 * recording callbacks, and drives it by clicking its named child widgets. A test builds a
 * SheetFixture, opens the sheet, ticks both boxes, continues, and then reads how often the sheet
 * confirmed. Code that owns its sheet itself can take the same path through
 * confirmThroughTheSheet().
 */
#pragma once

#include "core/Models.h"
#include "ui/support/MessageBoxButtons.h"
#include "ui/review/RemovalReviewSheet.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <memory>

namespace removalreview {

// Equal arguments give equal lists, which tests of unchanged values rely on. sampleItems(2) gives
// file-0.zip with "1 MB · Downloads" and file-1.zip with "2 MB · Downloads"; a count of 0 gives an
// empty list.
inline QList<RemovalReviewItem> sampleItems(int count,
                                            const QString &folder = QStringLiteral(
                                                "/home/user/Downloads"))
{
    QList<RemovalReviewItem> items;
    for (int i = 0; i < count; ++i) {
        items.append({folder + QStringLiteral("/file-%1.zip").arg(i),
                      QStringLiteral("%1 MB · Downloads").arg(i + 1)});
    }
    return items;
}

// A sheet that counts its confirmations and keeps what it revealed.
struct SheetFixture {
    // Both callbacks capture this, so the fixture must stay at one address while the sheet can
    // call them.
    explicit SheetFixture(RemovalReviewKind kind = RemovalReviewKind::cleanup,
                          QList<RemovalReviewItem> items = sampleItems(2),
                          QList<RemovalReviewItem> kept = {})
        : sheet(std::make_unique<RemovalReviewSheet>(kind, items, kept,
                                                     [this] { ++confirmations; }))
    {
        sheet->setReveal([this](const QString &path) { revealed.append(path); });
    }

    template <typename T>
    T *child(const char *name) const
    {
        return sheet->findChild<T *>(QString::fromLatin1(name));
    }

    QCheckBox *reviewed() const { return child<QCheckBox>("reviewedSelection"); }
    QCheckBox *understands() const { return child<QCheckBox>("understandsRisk"); }
    QPushButton *continueButton() const { return child<QPushButton>("continueButton"); }

    void acknowledgeBoth() const
    {
        reviewed()->click();
        understands()->click();
    }

    // The final alert while it is showing, else null.
    QMessageBox *alert() const
    {
        // A closed alert lingers until its deferred deletion.
        const auto boxes = sheet->findChildren<QMessageBox *>(QStringLiteral("finalConfirmation"));
        for (QMessageBox *box : boxes) {
            if (box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    // Dereferences alert(), so it may be called only while the alert is showing.
    QAbstractButton *alertButton(QMessageBox::ButtonRole role) const { return buttonWithRole(*alert(), role); }

    // Opens the sheet, sets both checkboxes and opens the final alert.
    void openAlert() const
    {
        sheet->open();
        acknowledgeBoth();
        continueButton()->click();
    }

    int confirmations = 0;
    QStringList revealed;
    // Declared last and so destroyed first, while the members its callbacks write to still exist.
    std::unique_ptr<RemovalReviewSheet> sheet;
};

// Ticks both acknowledgements, continues and confirms the final alert; false
// when no alert came.
[[nodiscard]] inline bool confirmThroughTheSheet(QWidget &sheet)
{
    // click() toggles, so both boxes must be clear on entry.
    sheet.findChild<QCheckBox *>(QStringLiteral("reviewedSelection"))->click();
    sheet.findChild<QCheckBox *>(QStringLiteral("understandsRisk"))->click();
    sheet.findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
    auto *alert = sheet.findChild<QMessageBox *>(QStringLiteral("finalConfirmation"));
    if (alert == nullptr) {
        return false;
    }
    // The click may run an action that deletes the sheet, so neither the sheet nor the alert is
    // touched after it.
    buttonWithRole(*alert, QMessageBox::DestructiveRole)->click();
    return true;
}

} // namespace removalreview
