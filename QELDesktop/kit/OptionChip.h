#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <functional>

// One answer chip: the answer in up to three lines on a full-width soft
// plate that lights up in the accent while the pointer is over it. A click
// first plays the chip cue (when one is given), then runs `tap`. A disabled
// chip ignores clicks and is drawn at half opacity.
class OptionChip final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    OptionChip(const QString& title, bool disabled, std::function<void()> tap, std::function<void()> cue = {},
               QWidget* parent = nullptr);

    QColor fill() const;
    QColor outline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    bool hot() const { return hovering() && isEnabled(); }

    std::function<void()> tap_;
    std::function<void()> cue_;
};
