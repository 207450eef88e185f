#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>
#include <vector>

// Lays its items left to right at their own sizes and starts a new line
// when the next one would not fit the width offered: `spacing` between
// neighbours on a line, `lineSpacing` between lines. Its height follows
// its width.
class FlowRow final : public QLayout {
public:
    // Where each child goes (top-left, relative to the row's corner) and the
    // size the row reports. With no width every child shares one row; a
    // child is never shrunk, and one wider than the width gets a row of its
    // own (the reported width stays capped at the width).
    struct Flow {
        std::vector<QPointF> origins;
        QSizeF size;
    };
    static Flow flow(const std::vector<QSizeF>& sizes, std::optional<double> width, double spacing, double lineSpacing);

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
    // The items' flow in a width (none: unbounded), skipping hidden ones.
    Flow arrange(std::optional<double> width, std::vector<QLayoutItem*>* shown) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    int lineSpacing_;
};
