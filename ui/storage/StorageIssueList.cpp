/*
 * Turns the issues of a scan into a column of tinted rows, rebuilt as a whole whenever setIssues()
 * gets a list that differs from the one shown. The label in a row carries an object name, by which
 * rowTexts() finds the texts again. The widget starts hidden and shows while it has rows.
 */
#include "ui/storage/StorageIssueList.h"

#include "ui/kit/KitFont.h"
#include "ui/kit/KitText.h"
#include "ui/kit/TintedFrame.h"
#include "ui/kit/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QWidget *issueRow(const StorageScanIssue &issue)
{
    auto *row = new TintedFrame(KitColor::orange, 0.08, 10, 11);
    row->setObjectName(u"storageIssue"_s);
    row->contentLayout()->setDirection(QBoxLayout::LeftToRight);
    row->contentLayout()->setSpacing(7);
    auto *symbol = new SymbolView(u"exclamationmark.triangle"_s, 13, KitColor::orange);
    row->contentLayout()->addWidget(symbol, 0, Qt::AlignTop);
    // A folder name has no space to break at: it wraps within the name.
    QLabel *text = makeWrappingLabel(issue.location + u": "_s + issue.message, systemFont(12.5),
                                     KitColor::orange);
    text->setObjectName(u"issueText"_s);
    row->contentLayout()->addWidget(text, 1);
    return row;
}

} // namespace

StorageIssueList::StorageIssueList(int spacing, QWidget *parent)
    : QWidget(parent), m_rows(new QVBoxLayout(this))
{
    setObjectName(u"storageIssueList"_s);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(spacing);
    hide();
}

void StorageIssueList::setIssues(const QList<StorageScanIssue> &issues)
{
    // An unchanged list keeps its row widgets, so a page may pass its issues on every refresh
    // without rebuilding them.
    if (issues == m_issues && m_rows->count() == issues.size()) {
        return;
    }
    m_issues = issues;
    // takeAt() hands over the item but not its widget, so both are deleted. Deleting at once,
    // before the new rows are added, keeps old labels out of rowTexts().
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const StorageScanIssue &issue : issues) {
        m_rows->addWidget(issueRow(issue));
    }
    setVisible(!issues.isEmpty());
}

QStringList StorageIssueList::rowTexts() const
{
    QStringList texts;
    for (const QLabel *label : findChildren<QLabel *>(u"issueText"_s)) {
        texts.append(label->text());
    }
    return texts;
}
