#pragma once

#include "app/AssistantCardView.h"
#include "app/FloatingWindow.h"
#include "coach/CoachPanelWindow.h"
#include "kit/Appearance.h"

#include <QObject>
#include <QPointer>
#include <functional>

class AssistantModel;
class CardHostingView;
class TextScale;
class TextSized;

// The coach card's window on this desktop: a managed tool window without
// frame, above other windows, on every desktop and off the taskbar, always
// in the dark look. With a compositor the 18-point margin stays see-through;
// without one the window is shaped to the card. Keys reach the card only
// when their own window is the card's; dragging is the window manager's
// move, started from the card's background, and only such a move counts
// as the user's. An uninvited card does not take the keyboard until it is
// clicked or summoned. Main thread.
class LiveCoachPanelWindow final : public QObject, public CoachPanelWindow {
    Q_OBJECT
public:
    LiveCoachPanelWindow(AssistantModel& model, TextScale& scale, Appearance& look, std::function<AssistantCardView::Parts()> parts,
        double pillWidth, Events events);
    ~LiveCoachPanelWindow() override;

    std::pair<double, double> fittingSize() const override;
    ScreenRect frame() const override;
    void setContentSize(double width, double height) override;
    void setTopLeft(ScreenPoint topLeft) override;
    void setShown(bool shown) override;
    void present(bool takeKeyboard) override;
    void takeKeyboard() override;
    bool pointerInside() const override;
    void fadeOut(Seconds fade) override;
    void close() override;
    void invalidateShadow() override;

    FloatingWindow* window() const { return window_; }
    AssistantCardView* card() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsWidget(QObject* object) const;
    void shape();

    Events events_;
    BarPresence presence_;
    QPointer<FloatingWindow> window_;
    TextSized* sized_ = nullptr;
    CardHostingView* host_ = nullptr;
    bool dragging_ = false;
    bool compositor_ = false;
};

class LiveCoachPanelWindows final : public CoachPanelWindows {
public:
    LiveCoachPanelWindows(AssistantModel& model, TextScale& scale, DisplayOptions& display, std::function<AssistantCardView::Parts()> parts);

    std::unique_ptr<CoachPanelWindow> open(double pillWidth, CoachPanelWindow::Events events) override;
    bool reduceMotion() const override { return display_.reduceMotion(); }

private:
    AssistantModel& model_;
    TextScale& scale_;
    DisplayOptions& display_;
    Appearance dark_;
    std::function<AssistantCardView::Parts()> parts_;
};
