/*
 * Stands in for the coach's card windows. Each FakeCoachPanelWindow stores its frame and logs
 * visibility, presentation, keyboard focus, fades and shadow refreshes, and a test fires its move
 * callback through moveTo(). The factory gives each new window the fitting size in `nextFitting`
 * and keeps a raw pointer plus the shared closed flag. That way a test can still see that a window
 * was closed after its owner destroyed it.
 */
#pragma once

#include "coach/CoachPanelWindow.h"

#include <vector>

// Card windows that keep what they were told. The content's fitting size is
// set by the test; moves and resizes are sent by the test through `events`.
class FakeCoachPanelWindow final : public CoachPanelWindow {
public:
    explicit FakeCoachPanelWindow(double pill, Events e) : pillWidth(pill), events(std::move(e)) {}

    std::pair<double, double> fittingSize() const override { return fitting; }
    ScreenRect frame() const override { return rect; }
    // Holds maxY in place. If maxY is 500 and the new height is 200, y becomes 300, so a height
    // change moves only the other edge.
    void setContentSize(double width, double height) override
    {
        const double top = rect.maxY();
        rect.width = width, rect.height = height, rect.y = top - height;
    }
    // y is stored as p.y minus the current height, which matches setContentSize treating maxY as
    // the top edge.
    void setTopLeft(ScreenPoint p) override { rect.x = p.x, rect.y = p.y - rect.height; }
    void setShown(bool on) override { shownLog.push_back(on); }
    void present(bool takeKeyboard) override { presented = true, keyboard = takeKeyboard; }
    void takeKeyboard() override { keyboard = true; }
    bool pointerInside() const override { return pointerIn; }
    void fadeOut(Seconds seconds) override { fade = seconds; }
    void close() override { *closed = true; }
    void invalidateShadow() override { ++shadows; }

    // The user drags the window to `topLeft`; a program's move sends false.
    void moveTo(ScreenPoint topLeft, bool byDrag)
    {
        setTopLeft(topLeft);
        events.moved(byDrag);
    }

    double pillWidth;
    Events events;
    std::pair<double, double> fitting{656, 200};
    ScreenRect rect;
    std::vector<bool> shownLog;
    bool presented = false;
    bool keyboard = false;
    bool pointerIn = false;
    Seconds fade{0};
    // Shared with the factory's closedFlags, so the flag outlives the window.
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);
    int shadows = 0;
};

class FakeCoachPanelWindows final : public CoachPanelWindows {
public:
    std::unique_ptr<CoachPanelWindow> open(double pillWidth, CoachPanelWindow::Events events) override
    {
        auto w = std::make_unique<FakeCoachPanelWindow>(pillWidth, std::move(events));
        w->fitting = nextFitting;
        made.push_back(w.get());
        closedFlags.push_back(w->closed);
        return w;
    }
    bool reduceMotion() const override { return reduce; }

    // Raw pointers into windows owned by whoever called open().
    std::vector<FakeCoachPanelWindow*> made; // valid until closed
    std::vector<std::shared_ptr<bool>> closedFlags;
    std::pair<double, double> nextFitting{656, 200};
    bool reduce = false;
};
