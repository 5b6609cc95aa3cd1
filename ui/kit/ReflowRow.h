#pragma once

#include <QLayout>

// A row of texts and controls: the texts lead and the controls trail on one
// line while the texts keep at least `minimumTextWidth`; in a narrower row
// the controls move below the texts, aligned by `stackedAlignment`. Texts
// that wrap keep their line count sensible either way, instead of being
// squeezed into a column of single words.
class ReflowRow final : public QLayout {
    Q_OBJECT

public:
    ReflowRow(int minimumTextWidth, Qt::Alignment stackedAlignment, QWidget *parent = nullptr);
    ~ReflowRow() override;

    // The texts and the controls, each a layout of its own; the row owns them.
    void setTexts(QLayout *texts);
    void setControls(QLayout *controls, Qt::Alignment besideAlignment = Qt::AlignVCenter);
    // Whether the controls stand beside the texts at this width.
    bool besideAt(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    // Places the parts when `apply` is true; returns the height used.
    int arrange(const QRect &rect, bool apply) const;
    static int heightAt(QLayoutItem *item, int width);
    int gap() const { return spacing() > 0 ? spacing() : 0; }

    QLayoutItem *m_texts = nullptr;
    QLayoutItem *m_controls = nullptr;
    int m_minimumTextWidth;
    Qt::Alignment m_stackedAlignment;
    Qt::Alignment m_besideAlignment = Qt::AlignVCenter;
};
