#pragma once

#include <QLayout>
#include <QList>

// Lays its items left to right at their own sizes and starts a new line
// when the next one would not fit the width offered: `spacing` between
// neighbours on a line, `lineSpacing` between lines. Its height follows
// its width.
class FlowRow final : public QLayout {
public:
    FlowRow(int spacing, int lineSpacing, QWidget* parent = nullptr);
    ~FlowRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures when `place` is false) and
    // returns the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    int lineSpacing_;
};
