/*
 * Records what the flip-timer controller asks of its clock and moment windows: frames, alpha,
 * ordering, faces, labels and moments shown, with a counter for several kinds of call. An
 * animation only stores its target and completion. finishAnimation() then applies the target frame
 * and alpha and runs the completion, while stopAnimation() drops it without calling it. The
 * factory keeps raw pointers to the latest clock and moment panels and keeps the clock's host. The
 * text measure gives a fixed width per character.
 */
#pragma once

#include "flip_timer/FlipTextMeasure.h"
#include "flip_timer/FlipTimerPanel.h"

#include <memory>
#include <string>
#include <vector>

// Windows that record what the controller asks of them. An animation lands
// only when the test calls finishAnimation(), as a frame would; a stopped
// one never calls back.
class FakeFlipTimerPanel final : public FlipTimerPanel {
public:
    ScreenRect frame() const override { return frame_; }
    void setFrame(const ScreenRect& frame) override
    {
        frame_ = frame;
        ++frameSets;
    }
    void setAlpha(double alpha) override { this->alpha = alpha; }
    void orderFront() override
    {
        visible = true;
        ++fronts;
    }
    void orderOut() override
    {
        visible = false;
        ++outs;
    }
    bool isVisible() const override { return visible; }
    std::optional<ScreenRect> screenFrame() const override { return screen; }
    // A new animation replaces any pending completion without calling it.
    void animate(const ScreenRect& frame, double alpha, Seconds duration, std::function<void()> done) override
    {
        animating = true;
        animationTarget = frame;
        animationAlpha = alpha;
        animationDuration = duration;
        animationDone = std::move(done);
    }
    void stopAnimation() override
    {
        animating = false;
        animationDone = nullptr;
    }
    void setFaces(const std::vector<ScreenRect>& faces) override
    {
        this->faces = faces;
        ++faceSets;
    }
    void setLabel(const std::string& label) override { this->label = label; }
    // Returns one fixed size whatever the moment.
    Size showMoment(FlipMoments::Moment moment) override
    {
        moments.push_back(moment);
        return {248, 104};
    }

    // The running animation lands.
    void finishAnimation()
    {
        if (!animating) return;
        animating = false;
        frame_ = animationTarget;
        alpha = animationAlpha;
        // The completion is moved out after animating is cleared, so a completion that starts
        // another animation keeps its new target and completion.
        if (auto done = std::move(animationDone)) done();
    }

    bool visible = false;
    double alpha = 1;
    int fronts = 0, outs = 0, frameSets = 0, faceSets = 0;
    std::vector<ScreenRect> faces;
    std::string label;
    std::vector<FlipMoments::Moment> moments;
    std::optional<ScreenRect> screen;
    bool animating = false;
    ScreenRect animationTarget;
    double animationAlpha = 0;
    Seconds animationDuration{0};
    std::function<void()> animationDone;

private:
    ScreenRect frame_;
};

class FakeFlipTimerPanels final : public FlipTimerPanels {
public:
    std::unique_ptr<FlipTimerPanel> makeClock(FlipTimerModel&, Host host) override
    {
        this->host = std::move(host);
        auto panel = std::make_unique<FakeFlipTimerPanel>();
        // The pointer stays valid only while the caller keeps the returned panel; a second clock
        // replaces it and raises clocksMade.
        clock = panel.get();
        ++clocksMade;
        return panel;
    }
    std::unique_ptr<FlipTimerPanel> makeMoment() override
    {
        auto panel = std::make_unique<FakeFlipTimerPanel>();
        moment = panel.get();
        return panel;
    }

    Host host;
    FakeFlipTimerPanel* clock = nullptr;
    FakeFlipTimerPanel* moment = nullptr;
    int clocksMade = 0;
};

// Every character 6 points wide at any size, plus its kerning.
class FakeFlipTextMeasure final : public FlipTextMeasure {
public:
    // Example: "12:34" with kerning 1 measures 5 × (6 + 1) = 35; font size and weight are ignored.
    // The width counts bytes, so a character that takes several bytes is counted more than once.
    double width(const std::string& text, double, Weight, double kerning) const override
    {
        return static_cast<double>(text.size()) * (perCharacter + kerning);
    }
    double perCharacter = 6;
};
