#pragma once

#include <QTextEdit>

// A path the user can select and copy whole. A label cannot break a path
// that has no spaces, so a long one would push the row's buttons out of the
// sheet; this wraps anywhere instead and grows in height to show all of it,
// or, given a maximum number of lines, shortens the path in its middle to fit.
class SelectablePathText final : public QTextEdit {
    Q_OBJECT

public:
    explicit SelectablePathText(const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    // 0 shows every line. The tooltip always holds the whole path.
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    // What is on screen: the path, or its shortened form.
    QString shownText() const { return toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int lineCount(const QString &text, int width) const;
    QString fittedText(int width) const;
    void refit();

    QString m_path;
    int m_maximumLines = 0;
};
