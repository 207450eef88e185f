#pragma once

#include "kit/Hovering.h"

#include <QAbstractButton>
#include <functional>

class QVariantAnimation;

// The square dictation button of the shaping views: "mic.fill" on a card
// face, "stop.fill" on the accent while dictating, a small spinner while a
// recording is turned into text (then it ignores presses). A change of
// `dictating` eases in over a short spring unless the desktop asks for
// less motion. Tooltip and accessible name "Say it". Main thread; its
// animations are children and end with it.
class MicButton final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr int kSide = 34;
    static constexpr int kSpringMs = 200;

    MicButton(bool dictating, bool busy, std::function<void()> action, QWidget* parent = nullptr);

    void setDictating(bool dictating);
    void setBusy(bool busy);
    bool dictating() const { return dictating_; }
    bool busy() const { return busy_; }
    // Whether the face is still easing towards its new state.
    bool easing() const;
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> action_;
    bool dictating_;
    bool busy_;
    QVariantAnimation* ease_;
    QVariantAnimation* spin_;
};
