#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <functional>

// The small cross that takes a start sheet row out: of this session only,
// or off the work for good (`fromWork`). Invisible until its row is pointed
// at, it is pointed at itself or it has keyboard focus, and it keeps its
// place in the layout meanwhile, so the keyboard still reaches it. Main
// thread.
class RowRemoveButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr int kSide = 24;

    RowRemoveButton(bool rowHovered, bool fromWork, std::function<void()> tap, QWidget* parent = nullptr);

    void setRowHovered(bool hovered);
    // 1 while shown, 0 while invisible.
    double opacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool rowHovered_;
    std::function<void()> tap_;
};
