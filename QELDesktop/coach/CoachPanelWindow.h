#pragma once

#include "coach/CoachPanelKeys.h"
#include "platform/Clock.h"
#include "platform/ScreenRect.h"

#include <functional>
#include <memory>

// One coach card window while it is up: the card grown by 18 points on every
// side, its frame in bottom-left-origin points. The window tells its owner
// of moves (and whether its own drag made them), resizes, keys typed into
// it and the content's new fitting size. Main thread.
class CoachPanelWindow {
public:
    struct Events {
        std::function<void(bool byDrag)> moved;
        std::function<void()> resized;
        std::function<bool(CoachPanelKeys::Press)> key; // true: used, goes no further
        std::function<void(double width, double height)> fitting;
    };

    virtual ~CoachPanelWindow() = default;

    // The content's fitting size, the margin included.
    virtual std::pair<double, double> fittingSize() const = 0;
    virtual ScreenRect frame() const = 0;
    virtual void setContentSize(double width, double height) = 0;
    virtual void setTopLeft(ScreenPoint topLeft) = 0;
    // The card unfolds from its pill (true) or folds back into it.
    virtual void setShown(bool shown) = 0;
    // On screen, taking the keyboard only when asked: an uninvited card
    // never takes it from the program the user types into.
    virtual void present(bool takeKeyboard) = 0;
    virtual void takeKeyboard() = 0;
    virtual bool pointerInside() const = 0;
    virtual void fadeOut(Seconds fade) = 0;
    virtual void close() = 0;
    virtual void invalidateShadow() = 0;
};

// Makes the card windows; the program's one is a frameless tool window.
class CoachPanelWindows {
public:
    virtual ~CoachPanelWindows() = default;
    // A window holding the card, folded into a pill `pillWidth` wide.
    virtual std::unique_ptr<CoachPanelWindow> open(double pillWidth, CoachPanelWindow::Events events) = 0;
    virtual bool reduceMotion() const = 0;
};
