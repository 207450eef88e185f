/*
 * Runs the coach card's window. open picks a screen and pill width, places the window centred near
 * the top of the screen and presents it. moved, resized and fit keep it centred and sized until
 * the user drags it, and report the card frame through onCardFrame. hide hands the window to
 * fading_ and closes it after the fade through the main queue. Every callback checks its window's
 * generation and a weak view of lifetime_, so late calls do nothing.
 */
#include "coach/FloatingAssistantPanel.h"

#include "coach/AssistantModel.h"

#include <cmath>

namespace {

constexpr double kPanelDefaultPill = 200;
constexpr double kPanelNotchMinimum = 40;
constexpr double kPanelBelowTop = 10;   // the card's top edge sits 8 pt under the bar
constexpr double kPanelMinimumRoom = 120;
constexpr double kPanelSizeSlack = 0.5;
constexpr double kPanelMoveSlack = 1;

// Insets the window frame by kMargin on each side: a 236 by 136 window at (100, 200) gives a 200
// by 100 card at (118, 218).
ScreenRect panelCardFrame(ScreenRect panel)
{
    const double m = FloatingAssistantPanel::kMargin;
    return {panel.x + m, panel.y + m, panel.width - 2 * m, panel.height - 2 * m};
}

} // namespace

FloatingAssistantPanel::FloatingAssistantPanel(AssistantModel& model, CoachPanelWindows& windows, const ScreenInfo& screens, MainQueue& queue)
    : model_(model),
      windows_(windows),
      screens_(screens),
      queue_(queue)
{
    model_.onDismiss = [this] { hide(); };
    model_.pointerIsOverCard = [this] { return window_ && window_->pointerInside(); };
}

// The model outlives the panel, so its hooks are cleared before the windows, live and fading, are
// closed.
FloatingAssistantPanel::~FloatingAssistantPanel()
{
    model_.onDismiss = nullptr;
    model_.pointerIsOverCard = nullptr;
    if (window_) window_->close();
    for (auto& w : fading_) w->close();
}

void FloatingAssistantPanel::show()
{
    // A second show changes nothing but where the keyboard goes.
    if (window_) return window_->takeKeyboard();
    open(true);
}

void FloatingAssistantPanel::showUninvited()
{
    if (window_) return;
    open(false);
}

// The anchor's screen is used only if its frame matches a current screen; otherwise the screen
// under the pointer is used.
std::optional<BarGeometry::Screen> FloatingAssistantPanel::placementScreen() const
{
    if (anchorNow_.screen) {
        for (const auto& screen : screens_.screens()) {
            if (screen.frame == *anchorNow_.screen) return screen;
        }
    }
    return screens_.pointerScreen();
}

std::optional<ScreenRect> FloatingAssistantPanel::cardFrame() const
{
    if (!window_) return std::nullopt;
    return panelCardFrame(window_->frame());
}

void FloatingAssistantPanel::reportFrame(ScreenRect panelFrame)
{
    if (onCardFrame) onCardFrame(panelCardFrame(panelFrame));
}

void FloatingAssistantPanel::open(bool takeKeyboard)
{
    userMoved_ = false;
    anchorNow_ = anchorProvider ? anchorProvider() : CoachAnchor{};
    const auto screen = placementScreen();
    // The clock's shelf width wins, then a notch wider than 40 points, else 200; a 32-point notch
    // gives 200.
    if (anchorNow_.shelfWidth) pillWidth_ = *anchorNow_.shelfWidth;
    else if (screen && screen->notchWidth && *screen->notchWidth > kPanelNotchMinimum) pillWidth_ = *screen->notchWidth;
    else pillWidth_ = kPanelDefaultPill;

    const std::weak_ptr<bool> alive = lifetime_;
    // Bumping the generation makes events from any earlier window fail the check below.
    const int generation = ++generation_;
    CoachPanelWindow::Events events;
    // Each event checks that its window is still the open one.
    events.moved = [this, alive, generation](bool byDrag) {
        if (!alive.expired() && generation == generation_) moved(byDrag);
    };
    events.resized = [this, alive, generation] {
        if (!alive.expired() && generation == generation_) resized();
    };
    events.key = [this, alive, generation](CoachPanelKeys::Press press) {
        return !alive.expired() && generation == generation_ && handleKey(press);
    };
    events.fitting = [this, alive, generation](double w, double h) {
        if (!alive.expired() && generation == generation_) fit(w, h);
    };
    auto window = windows_.open(pillWidth_, std::move(events));
    const auto [w, h] = window->fittingSize();
    window->setContentSize(w, h);
    if (screen) {
        const double top = std::min(screen->frame.maxY() - screen->safeTop, screen->visibleFrame.maxY());
        // Frames have a bottom-left origin, so the window top lands 10 points above top, and the
        // card top, 18 points lower, sits 8 points under it.
        anchor_ = {screen->frame.midX() - window->frame().width / 2, top + kPanelBelowTop};
        window->setTopLeft(anchor_);
        reportFrame(window->frame());
    }
    window_ = std::move(window);
    window_->present(takeKeyboard);
    // The card unfolds from the pill once its window exists.
    queue_.post([this, alive, generation] {
        if (alive.expired() || generation != generation_ || !window_) return;
        window_->setShown(true);
    });
}

void FloatingAssistantPanel::hide()
{
    if (!window_) return;
    auto window = std::move(window_);
    // Advancing the generation makes pending events and the posted unfold for this window do
    // nothing.
    ++generation_;
    if (onCardFrame) onCardFrame(std::nullopt);
    model_.teardown();
    window->setShown(false);
    const Seconds fade = windows_.reduceMotion() ? Seconds{0} : kFade;
    if (fade > Seconds{0}) window->fadeOut(fade);
    CoachPanelWindow* raw = window.get();
    fading_.push_back(std::move(window));
    const std::weak_ptr<bool> alive = lifetime_;
    // Finds the window by address, since fading_ may hold several; if the panel is gone, its
    // destructor has already closed it.
    auto closeIt = [this, alive, raw] {
        if (alive.expired()) return;
        for (auto it = fading_.begin(); it != fading_.end(); ++it) {
            if (it->get() != raw) continue;
            auto gone = std::move(*it);
            fading_.erase(it);
            gone->close();
            return;
        }
    };
    // Finished timer handles are pruned, so closes_ grows only with fades still in progress.
    closes_.remove_if([](const TimerHandle& handle) { return !handle.pending(); });
    if (fade > Seconds{0}) closes_.push_back(queue_.after(fade, std::move(closeIt)));
    else queue_.post(std::move(closeIt));
}

bool FloatingAssistantPanel::announceDrift(DriftOffer offer, std::string label, std::string carrying)
{
    // A summoned conversation with something pending is not interrupted.
    if (window_ && !model_.drift() && !model_.mayRest()) return false;
    if (!window_) showUninvited();
    model_.announceDrift(std::move(offer), std::move(label), carrying);
    return true;
}

void FloatingAssistantPanel::moved(bool byDrag)
{
    if (!window_) return;
    if (byDrag) userMoved_ = true;
    const auto f = window_->frame();
    // The anchor follows the window's top-left; after a drag the clock hears none instead of the
    // frame.
    anchor_ = {f.x, f.maxY()};
    if (!onCardFrame) return;
    if (userMoved_) onCardFrame(std::nullopt);
    else reportFrame(f);
}

void FloatingAssistantPanel::resized()
{
    if (!window_) return;
    const auto f = window_->frame();
    double x = f.x;
    const auto screen = placementScreen();
    // Until the user drags it, a resize recentres the window on the screen and keeps its top edge;
    // shifts of a point or less are skipped.
    if (!userMoved_ && screen) x = screen->frame.midX() - f.width / 2;
    const double y = anchor_.y;
    if (std::abs(f.x - x) <= kPanelMoveSlack && std::abs(f.maxY() - y) <= kPanelMoveSlack) return;
    anchor_ = {x, y};
    window_->setTopLeft(anchor_);
    if (!userMoved_) reportFrame(window_->frame());
}

void FloatingAssistantPanel::fit(double width, double height)
{
    if (!window_) return;
    // Heights of 1 or less are ignored, but the shadow is still refreshed.
    if (height > 1) {
        double h = height;
        const auto screen = placementScreen();
        if (screen) {
            // Room runs from the window top down to the visible frame's bottom, less the margin,
            // and caps the height only when above 120. A top of 900 and a bottom of 25 give 857,
            // so a height of 1000 becomes 857; with room 100 no cap applies.
            const double room = anchor_.y - screen->visibleFrame.y - kMargin;
            if (room > kPanelMinimumRoom) h = std::min(h, room);
        }
        const auto f = window_->frame();
        const bool widthChanged = std::abs(f.width - width) > kPanelSizeSlack;
        if (std::abs(f.height - h) > kPanelSizeSlack || widthChanged) {
            // Only a width change recentres, since the top edge stays fixed at anchor_.y.
            if (!userMoved_ && widthChanged && screen) anchor_.x = screen->frame.midX() - width / 2;
            window_->setContentSize(width, h);
            window_->setTopLeft(anchor_);
            if (!userMoved_) reportFrame(window_->frame());
        }
    }
    window_->invalidateShadow();
}

bool FloatingAssistantPanel::handleKey(CoachPanelKeys::Press press) { return CoachPanelKeys::handle(model_, press); }
