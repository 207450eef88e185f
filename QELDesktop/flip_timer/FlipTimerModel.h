#pragma once

#include "flip_timer/FlipFit.h"
#include "platform/Clock.h"
#include "platform/Signal.h"
#include "records/FlipReading.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

// What every clock view reads. Written only by the flip timer controller;
// each setter notifies once, and only when the value really changed, so
// the views redraw only on real change. Main thread.
class FlipTimerModel {
public:
    using Cards = std::array<std::string, 4>;

    const FlipReading& reading() const { return reading_; }
    // The cards shown before the latest change; only while it flips.
    const std::optional<Cards>& previous() const { return previous_; }
    const std::optional<WallTime>& flipStart() const { return flipStart_; }
    bool reduceMotion() const { return reduceMotion_; }
    // None on a screen without a notch: the pill.
    const std::optional<double>& notchWidth() const { return notchWidth_; }
    double band() const { return band_; }
    // None: the shelf fits its pieces against unlimited room.
    const std::optional<FlipFit::Layout>& layout() const { return layout_; }
    bool grown() const { return grown_; }
    const std::optional<WallTime>& shineStart() const { return shineStart_; }
    bool hovering() const { return hovering_; }
    bool pressed() const { return pressed_; }

    void setReading(const FlipReading& v) { put(reading_, v); }
    // Both at once: a flip starts, or ends, as one change.
    void setFlip(std::optional<Cards> previous, std::optional<WallTime> start);
    void setReduceMotion(bool v) { put(reduceMotion_, v); }
    void setNotchWidth(std::optional<double> v) { put(notchWidth_, v); }
    void setBand(double v) { put(band_, v); }
    void setLayout(std::optional<FlipFit::Layout> v) { put(layout_, std::move(v)); }
    void setGrown(bool v) { put(grown_, v); }
    void setShineStart(std::optional<WallTime> v) { put(shineStart_, v); }
    void setHovering(bool v) { put(hovering_, v); }
    void setPressed(bool v) { put(pressed_, v); }

    [[nodiscard]] Subscription onChanged(std::function<void()> handler) { return changed_.subscribe(std::move(handler)); }

private:
    template <typename T, typename V>
    void put(T& field, V&& value)
    {
        if (field == value) return;
        field = std::forward<V>(value);
        changed_.notify();
    }

    FlipReading reading_;
    std::optional<Cards> previous_;
    std::optional<WallTime> flipStart_;
    bool reduceMotion_ = false;
    std::optional<double> notchWidth_;
    double band_ = 24;
    std::optional<FlipFit::Layout> layout_;
    bool grown_ = false;
    std::optional<WallTime> shineStart_;
    bool hovering_ = false;
    bool pressed_ = false;
    Signal<> changed_;
};
