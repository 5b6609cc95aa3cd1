#include "ui/storage/StorageToolHeader.h"

#include "ui/kit/KitAccessibility.h"
#include "ui/kit/ElidedComboBox.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/KitTheme.h"
#include "ui/kit/KitColor.h"
#include "ui/kit/ReflowRow.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/ScreenHeader.h"
#include "ui/kit/SymbolView.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

constexpr int pickerMaximumWidth = 215;

} // namespace

StorageToolHeader::StorageToolHeader(const QString &title, const QString &subtitle,
                                     Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(u"storageToolHeader"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const ScreenHeader header = makeScreenHeader(title, subtitle, {QMargins(22, 15, 22, 15)});
    outer->addWidget(header.bar);
    // The title keeps its width and the controls theirs: where both do not
    // fit on one line, the controls go below the texts, so the picker never
    // shortens the choice it shows to make room.
    header.title->setMinimumWidth(header.title->sizeHint().width());
    header.row->removeItem(header.titles);
    header.titles->setParent(nullptr);
    auto *reflow = new ReflowRow(header.title->minimumWidth(), Qt::AlignLeft);
    reflow->setSpacing(header.row->spacing());
    reflow->setTexts(header.titles);
    auto *row = new QHBoxLayout;
    row->setSpacing(header.row->spacing());
    reflow->setControls(row);
    header.row->addLayout(reflow, 1);
    auto *scopeRow = new QHBoxLayout;
    scopeRow->setSpacing(5);
    // The secondary style, not the tertiary one: tertiary text is unreadable
    // on the bar in every theme.
    scopeRow->addWidget(new SymbolView(u"folder"_s, 12, KitColor::secondaryText));
    m_scope = new ElidedLabel;
    m_scope->setFont(systemFont(11.5));
    setForeground(m_scope, KitColor::secondaryText);
    m_scope->setObjectName(u"scopeLabel"_s);
    scopeRow->addWidget(m_scope, 1);
    header.titles->addLayout(scopeRow);

    m_picker = new ElidedComboBox;
    m_picker->setObjectName(u"scopePicker"_s);
    kitaccessibility::nameComboBox(m_picker, u"Folders to search"_s);
    m_picker->setMaximumWidth(pickerMaximumWidth);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QVariant folder = m_picker->itemData(index);
        m_actions.chooseFolder(folder.isValid() ? std::optional<QString>(folder.toString())
                                                : std::nullopt);
    });
    row->addWidget(m_picker);

    m_setup = new QPushButton(u"File Access Setup"_s);
    m_setup->setObjectName(u"fileAccessSetupButton"_s);
    styleButton(m_setup, ButtonStyle::bordered);
    connect(m_setup, &QPushButton::clicked, this, [this] { m_actions.openSetup(); });
    row->addWidget(m_setup);

    m_scan = new QPushButton(u"Scan"_s);
    m_scan->setObjectName(u"scanButton"_s);
    styleButton(m_scan, ButtonStyle::prominent);
    m_scan->setIcon(symbolIcon(u"magnifyingglass", Qt::white));
    // Wide enough for either title, so the row does not shift while scanning.
    m_scan->setText(u"Scanning\u2026"_s);
    m_scan->setMinimumWidth(m_scan->sizeHint().width());
    m_scan->setText(u"Scan"_s);
    connect(m_scan, &QPushButton::clicked, this, [this] { m_actions.scan(); });
    row->addWidget(m_scan);
}

void StorageToolHeader::setState(const QString &scope, bool isScanning,
                                 const QStringList &approvedFolders,
                                 const std::optional<QString> &selectedFolder)
{
    m_scope->setFullText(scope);
    if (approvedFolders != m_pickerFolders || m_picker->count() == 0) {
        fillPicker(approvedFolders);
    }
    m_picker->setVisible(!approvedFolders.isEmpty());
    const int chosen = selectedFolder ? m_picker->findData(*selectedFolder) : 0;
    {
        const QSignalBlocker quiet(m_picker);
        // A folder that is no longer approved matches no option: none shows.
        m_picker->setCurrentIndex(chosen);
    }
    m_picker->setToolTip(m_picker->currentText());
    m_picker->setEnabled(!isScanning);
    m_setup->setEnabled(!isScanning);
    m_scan->setEnabled(!isScanning);
    m_scan->setText(isScanning ? u"Scanning\u2026"_s : u"Scan"_s);
}

void StorageToolHeader::fillPicker(const QStringList &approvedFolders)
{
    const QSignalBlocker quiet(m_picker);
    m_pickerFolders = approvedFolders;
    m_picker->clear();
    m_picker->addItem(u"All checked folders"_s);
    for (const QString &folder : approvedFolders) {
        m_picker->addItem(folder, folder);
        m_picker->setItemData(m_picker->count() - 1, folder, Qt::ToolTipRole);
    }
    // The list shows every full path even though the closed picker is narrow.
    m_picker->view()->setMinimumWidth(m_picker->view()->sizeHintForColumn(0) + 24);
}
