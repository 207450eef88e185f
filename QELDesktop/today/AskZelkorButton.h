#pragma once

#include "kit/Hovering.h"
#include "records/SummonGesture.h"

#include <QAbstractButton>
#include <functional>

// The small outlined "Ask Zelkor" button that opens the coach. While the
// pointer rests on it, it shows the summon gesture in key glyphs; assistive
// tools get the gesture in words as the button's description. Main thread.
class AskZelkorButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Ask Zelkor";

    AskZelkorButton(SummonGesture gesture, std::function<void()> tap, QWidget* parent = nullptr);
    void setGesture(SummonGesture gesture);
    SummonGesture gesture() const { return gesture_; }
    QString hint() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SummonGesture gesture_;
    std::function<void()> tap_;
};
