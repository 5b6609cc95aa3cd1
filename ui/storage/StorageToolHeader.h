#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class QComboBox;
class QLabel;
class QPushButton;

// The top of a storage page: title, subtitle and scope line, the scope
// picker (only with approved folders), "File Access Setup" and the scan
// button. It shows what setState() was last given; the picker's choice goes
// straight to `chooseFolder` (none for every approved folder).
class StorageToolHeader final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(std::optional<QString>)> chooseFolder;
        std::function<void()> openSetup;
        std::function<void()> scan;
    };

    StorageToolHeader(const QString &title, const QString &subtitle, Actions actions,
                      QWidget *parent = nullptr);

    void setState(const QString &scope, bool isScanning, const QStringList &approvedFolders,
                  const std::optional<QString> &selectedFolder);

    ElidedLabel *scopeLabel() const { return m_scope; }
    QComboBox *scopePicker() const { return m_picker; }
    QPushButton *setupButton() const { return m_setup; }
    QPushButton *scanButton() const { return m_scan; }

private:
    void fillPicker(const QStringList &approvedFolders);

    Actions m_actions;
    ElidedLabel *m_scope = nullptr;
    QComboBox *m_picker = nullptr;
    QPushButton *m_setup = nullptr;
    QPushButton *m_scan = nullptr;
    QStringList m_pickerFolders;
};
